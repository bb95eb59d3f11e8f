/*
 * Keeps zeroed memory blocks in one process-wide table under a mutex and hands out table keys as
 * handles. Callers allocate, lock to get a pointer, unlock, and free. The lock count only decides
 * what GlobalUnlock returns; GlobalFree does not consult it, so pointers into the block end with
 * that call.
 */
#include "platform/print/globalmem.h"

#include "platform/win/lasterror.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr DWORD NoError = 0;
constexpr DWORD InvalidHandle = 6;    // ERROR_INVALID_HANDLE
constexpr DWORD NotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY

struct Block {
    std::vector<std::uint8_t> bytes;
    unsigned locks = 0;
};

struct BlockTable {
    std::mutex lock;
    std::map<std::uintptr_t, Block> blocks;
    std::uintptr_t next = 0x1000;
};

BlockTable& table()
{
    static BlockTable t;
    return t;
}

std::uintptr_t key(HGLOBAL pHandle)
{
    return reinterpret_cast<std::uintptr_t>(pHandle);
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    BlockTable& t = table();
    std::lock_guard guard(t.lock);
    try {
        Block block;
        block.bytes.resize(dwBytes); // always zeroed; GMEM_ZEROINIT promises no more than that
        (void)uFlags;
        // Incremented before use, so the first handle is 0x1010 and none of the early ones looks
        // like null.
        const std::uintptr_t handle = (t.next += 0x10);
        t.blocks.emplace(handle, std::move(block));
        return reinterpret_cast<HGLOBAL>(handle);
    } catch (const std::bad_alloc&) {
        SetLastError(NotEnoughMemory);
        return nullptr;
    }
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    BlockTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(key(hMem));
    if (it == t.blocks.end() || it->second.bytes.empty()) {
        SetLastError(InvalidHandle);
        return nullptr;
    }
    ++it->second.locks;
    // The bytes are not resized after allocation, and map nodes stay put, so the pointer holds
    // until GlobalFree.
    return it->second.bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    BlockTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(key(hMem));
    if (it == t.blocks.end()) {
        SetLastError(InvalidHandle);
        return FALSE;
    }
    if (it->second.locks > 0)
        --it->second.locks;
    // FALSE with NoError means fully unlocked, so callers must read the last error to tell it from
    // an unknown handle.
    if (it->second.locks == 0) {
        SetLastError(NoError);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    BlockTable& t = table();
    std::lock_guard guard(t.lock);
    if (t.blocks.erase(key(hMem)) == 0) {
        SetLastError(InvalidHandle);
        return hMem;
    }
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    BlockTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(key(hMem));
    return it == t.blocks.end() ? 0 : it->second.bytes.size();
}

} // extern "C"
