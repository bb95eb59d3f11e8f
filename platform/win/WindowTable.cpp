/*
 * Keeps the process-wide registry of windows and window classes, with the text and module helpers
 * used around it. Handles are the numeric keys of the window map, and one mutex guards both maps
 * and the handle counter. newHandle and findLocked expect the caller to hold that mutex, while
 * find and remove take it themselves and must not be called with it held.
 */
#include "platform/win/WindowTable_p.h"

#include "platform/sys/process.h"

#include <QString>

#include <dlfcn.h>

#include <algorithm>

namespace win::detail {

WindowTable& WindowTable::instance()
{
    // Never destroyed: threads that end during process exit still remove their windows from it.
    static WindowTable* table = new WindowTable;
    return *table;
}

HWND WindowTable::newHandle()
{
    // Even values that stay below 2^32 for two billion windows; never reused, so a stale handle finds nothing.
    const std::uintptr_t value = m_next;
    m_next += 2;
    return reinterpret_cast<HWND>(value);
}

std::shared_ptr<Window> WindowTable::findLocked(HWND hWnd) const
{
    const auto it = windows.find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it == windows.end() ? nullptr : it->second;
}

// The returned pointer keeps the record alive even if another thread removes the window right
// afterwards.
std::shared_ptr<Window> WindowTable::find(HWND hWnd)
{
    std::lock_guard lock(mutex);
    return findLocked(hWnd);
}

void WindowTable::remove(HWND hWnd)
{
    std::lock_guard lock(mutex);
    const auto it = windows.find(reinterpret_cast<std::uintptr_t>(hWnd));
    // A handle already removed ends here, so its class is not counted down twice.
    if (it == windows.end())
        return;
    // Widget windows belong to no registered class and were never counted.
    if (!it->second->isWidget) {
        const auto cls = classes.find({it->second->classKey, it->second->classInstance});
        if (cls != classes.end())
            --cls->second.windowCount;
    }
    windows.erase(it);
}

// Case folding gives "Main" and "MAIN" the same class key; null folds to the empty string.
std::u16string foldClassName(LPCWSTR name)
{
    return QString::fromStdU16String(toU16(name)).toCaseFolded().toStdU16String();
}

std::u16string toU16(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

DWORD currentThreadId()
{
    return platform::sys::currentThreadId();
}

INT copyText(const std::u16string& text, LPWSTR buffer, INT maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    // "Hello" with maxCount 4 copies min(5, 3) = 3 characters, writes the zero at index 3 and
    // returns 3. The check above keeps maxCount - 1 from going negative and wrapping in the
    // unsigned cast.
    const INT count = static_cast<INT>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1)));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

} // namespace win::detail

HINSTANCE win::moduleInstance(const void* addressInModule)
{
    Dl_info info{};
    if (!addressInModule || dladdr(addressInModule, &info) == 0)
        return nullptr;
    // The load address of the module, hence the same value for every address inside it.
    return static_cast<HINSTANCE>(info.dli_fbase);
}
