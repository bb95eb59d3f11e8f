#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

// Memory layout of a BSTR: [DWORD byte count][characters][two zero bytes]; the BSTR points at the characters.
// The byte count excludes the terminator, so SysStringLen is count / 2 and embedded zeros survive.

namespace {

constexpr std::size_t kPrefix = sizeof(DWORD);

BSTR allocateBytes(UINT byteLength)
{
    // Room for the prefix, the bytes, and a wide terminator even after an odd byte count.
    const std::size_t total = kPrefix + static_cast<std::size_t>(byteLength) + sizeof(OLECHAR) + 1;
    if (byteLength > std::numeric_limits<DWORD>::max() - 16)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(total));
    if (!block)
        return nullptr;
    const DWORD length = byteLength;
    std::memcpy(block, &length, kPrefix);
    std::memset(block + kPrefix + byteLength, 0, total - kPrefix - byteLength);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

char* blockOf(BSTR text)
{
    return reinterpret_cast<char*>(text) - kPrefix;
}

std::size_t lengthOf(LPCOLESTR text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

extern "C" {

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(lengthOf(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (length > std::numeric_limits<UINT>::max() / 2 - 16)
        return nullptr;
    BSTR result = allocateBytes(length * sizeof(OLECHAR));
    if (result) {
        // Without a text Windows leaves the characters undefined; zeros are the safe undefined.
        if (text)
            std::memcpy(result, text, length * sizeof(OLECHAR));
        else
            std::memset(result, 0, length * sizeof(OLECHAR));
    }
    return result;
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength)
{
    BSTR result = allocateBytes(byteLength);
    if (result) {
        if (bytes)
            std::memcpy(result, bytes, byteLength);
        else
            std::memset(result, 0, byteLength);
    }
    return result;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(blockOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    DWORD length;
    std::memcpy(&length, blockOf(text), kPrefix);
    return length;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (!target)
        return FALSE;
    // The new text may lie inside the old string, so the copy is made before the old one is freed.
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* target, LPCOLESTR text)
{
    return SysReAllocStringLen(target, text, text ? static_cast<UINT>(lengthOf(text)) : 0);
}

} // extern "C"
