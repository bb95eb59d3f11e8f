/*
 * Registers window classes, creates windows from them and routes messages to their procedures,
 * with the table from WindowTable::instance() as shared state. CreateWindowEx needs a registered
 * class, whose procedure it copies into a new Window; SendMessage then finds that window by handle
 * and either dispatches on the calling thread or hands the call to the owner. DefWindowProc
 * supplies the fallback behaviour and calls back into the functions here. Messages and enumeration
 * callbacks run with the table mutex released, so that they may call these functions again.
 */
#include "platform/win/winuser.h"

#include "platform/win/WindowTable_p.h"
#include "platform/win/lasterror.h"

#include <unistd.h>

#include <vector>

using namespace win::detail;

namespace {

constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorInvalidParameter = 87;

// Runs from 0xC000 to 0xFFFF and then starts over, so a WORD overflow can never produce 0, which
// RegisterClass returns for failure. Values repeat after 0x4000 registrations.
WORD g_nextAtom = 0xC000; // guarded by the table mutex

// A class registered by this module instance, else a global class of that name.
WindowClass* findClassLocked(WindowTable& table, const std::u16string& key, HINSTANCE instance)
{
    // The exact name and instance pair goes first, so a module's own class hides a global class of
    // the same name. The returned pointer refers into the map and may be used only while the lock
    // is held.
    if (const auto it = table.classes.find({key, instance}); it != table.classes.end())
        return &it->second;
    for (auto& [k, cls] : table.classes) {
        if (k.first == key && (cls.style & CS_GLOBALCLASS))
            return &cls;
    }
    return nullptr;
}

// The shared_ptr keeps the Window object alive even if another thread takes it out of the table
// meanwhile; its presence in the table may therefore be out of date by the time the caller uses
// it.
std::shared_ptr<Window> findOrFail(HWND hWnd)
{
    auto window = WindowTable::instance().find(hWnd);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

// findOrFail for a caller that holds the table's lock.
std::shared_ptr<Window> findLockedOrFail(const WindowTable& table, HWND hWnd)
{
    auto window = table.findLocked(hWnd);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

bool ownedByCallingThread(const Window& window)
{
    return window.thread->threadId == currentThreadId();
}

// Collects matching handles under the lock, then calls proc without it. Windows created by a
// callback are not in the snapshot and so are not visited in this run.
BOOL enumerate(bool allThreads, DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) {
        SetLastError(kErrorInvalidParameter);
        return FALSE;
    }
    syncWidgetWindows();
    auto& table = WindowTable::instance();
    std::vector<HWND> snapshot;
    {
        std::lock_guard lock(table.mutex);
        for (const auto& [value, window] : table.windows) {
            if (window->parent || !window->topLevel)
                continue;
            if (allThreads || window->thread->threadId == threadId)
                snapshot.push_back(window->handle);
        }
    }
    // With no match, a thread enumeration answers FALSE without calling proc, while an enumeration
    // over all threads falls through the empty loop and answers TRUE.
    if (!allThreads && snapshot.empty())
        return FALSE;
    for (HWND hWnd : snapshot) {
        // An earlier callback or another thread may have removed this window since the snapshot
        // was taken.
        if (!table.find(hWnd))
            continue;
        if (!proc(hWnd, lParam))
            return FALSE;
    }
    return TRUE;
}

// Expects DestroyWindow to have set the destroying flag. The window hears WM_DESTROY before its
// children go and WM_NCDESTROY after they have been handled.
void destroyTree(const std::shared_ptr<Window>& window)
{
    const HWND hWnd = window->handle;
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    auto& table = WindowTable::instance();
    std::vector<HWND> children;
    {
        // Children are collected only after WM_DESTROY has returned, so the list reflects what
        // that handler created or destroyed. Handles are gathered first because DestroyWindow
        // changes the table and must not run inside this loop.
        std::lock_guard lock(table.mutex);
        for (const auto& [value, child] : table.windows) {
            if (child->parent == hWnd)
                children.push_back(child->handle);
        }
    }
    for (HWND child : children)
        DestroyWindow(child);
    SendMessage(hWnd, WM_NCDESTROY, 0, 0);
    // Comes last because SendMessage looks the handle up in the table; removed earlier, the window
    // would not receive WM_NCDESTROY.
    table.remove(hWnd);
}

} // namespace

extern "C" ATOM RegisterClass(const WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    auto& table = WindowTable::instance();
    const auto key = foldClassName(lpWndClass->lpszClassName);
    std::lock_guard lock(table.mutex);
    // The check and the emplace below share one lock, so two threads cannot both register the same
    // name for the same instance.
    if (table.classes.count({key, lpWndClass->hInstance})) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass cls;
    cls.name = toU16(lpWndClass->lpszClassName);
    cls.style = lpWndClass->style;
    cls.proc = lpWndClass->lpfnWndProc;
    cls.instance = lpWndClass->hInstance;
    table.classes.emplace(std::make_pair(key, lpWndClass->hInstance), std::move(cls));
    const ATOM atom = g_nextAtom;
    g_nextAtom = g_nextAtom == 0xFFFF ? 0xC000 : g_nextAtom + 1;
    return atom;
}

extern "C" BOOL UnregisterClass(LPCWSTR lpClassName, HINSTANCE hInstance)
{
    auto& table = WindowTable::instance();
    const auto key = foldClassName(lpClassName);
    std::lock_guard lock(table.mutex);
    const auto it = table.classes.find({key, hInstance});
    if (it == table.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // CreateWindowEx raises this count for each window it makes from the class; the class stays
    // registered while the count is above zero.
    if (it->second.windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    table.classes.erase(it);
    return TRUE;
}

extern "C" BOOL GetClassInfo(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpClassName) {
        SetLastError(kErrorInvalidParameter);
        return FALSE;
    }
    auto& table = WindowTable::instance();
    std::lock_guard lock(table.mutex);
    const WindowClass* cls = findClassLocked(table, foldClassName(lpClassName), hInstance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpWndClass = WNDCLASS{};
    // Only these four fields are filled; the others stay zero. The name is the caller's own
    // pointer, not the registered spelling, so it lives only as long as the caller's string.
    lpWndClass->style = cls->style;
    lpWndClass->lpfnWndProc = cls->proc;
    lpWndClass->hInstance = cls->instance;
    lpWndClass->lpszClassName = lpClassName;
    return TRUE;
}

extern "C" HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, INT x,
                               INT y, INT nWidth, INT nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                               LPVOID lpParam)
{
    if (!lpClassName) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const auto state = currentThread();
    ensureReceiver(*state);
    auto& table = WindowTable::instance();
    auto window = std::make_shared<Window>();
    {
        // Class lookup, parent check, insertion and the window count form one step under the lock,
        // so UnregisterClass cannot remove the class in between.
        std::lock_guard lock(table.mutex);
        WindowClass* cls = findClassLocked(table, foldClassName(lpClassName), hInstance);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (hWndParent && !findLockedOrFail(table, hWndParent))
            return nullptr;
        window->handle = table.newHandle();
        window->className = cls->name;
        // The folded name and the class's own instance together give the key under which the class
        // is registered. For a global class that instance can differ from the caller's hInstance.
        window->classKey = foldClassName(lpClassName);
        window->classInstance = cls->instance;
        // The window gets its own copy of the procedure, so replacing it through SetWindowLongPtr
        // affects this window and not the class.
        window->proc = cls->proc;
        window->text = toU16(lpWindowName);
        window->parent = hWndParent;
        window->style = dwStyle;
        window->exStyle = dwExStyle;
        window->thread = state;
        ++cls->windowCount;
        table.windows.emplace(reinterpret_cast<std::uintptr_t>(window->handle), window);
    }
    const HWND hWnd = window->handle;
    // The members are in CREATESTRUCT order, with height before width and y before x. The
    // structure lives on this stack frame and holds the caller's string pointers, so a procedure
    // must not keep its address.
    CREATESTRUCT cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, y, x,
                    static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    // The window is already in the table here, since SendMessage has to find it. A refusal at this
    // point removes it without any destroy messages.
    if (!SendMessage(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        table.remove(hWnd);
        return nullptr;
    }
    // After a successful WM_NCCREATE, a failure goes through DestroyWindow, so the procedure gets
    // WM_DESTROY and WM_NCDESTROY and can release what it set up.
    if (SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    return hWnd;
}

extern "C" BOOL DestroyWindow(HWND hWnd)
{
    const auto window = findOrFail(hWnd);
    if (!window)
        return FALSE;
    if (window->isWidget || !ownedByCallingThread(*window)) {
        SetLastError(kErrorAccessDenied);
        return FALSE;
    }
    {
        // Testing and setting the flag under one lock lets the teardown start once only: a
        // procedure that calls DestroyWindow again while handling WM_DESTROY gets FALSE instead of
        // recursing.
        std::lock_guard lock(WindowTable::instance().mutex);
        if (window->destroying)
            return FALSE;
        window->destroying = true;
    }
    destroyTree(window);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND hWnd)
{
    // Uses find directly rather than findOrFail, so testing a stale handle leaves the last-error
    // code alone.
    return hWnd && WindowTable::instance().find(hWnd) ? TRUE : FALSE;
}

extern "C" BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    return enumerate(true, 0, lpEnumFunc, lParam);
}

extern "C" BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
    return enumerate(false, dwThreadId, lpfn, lParam);
}

extern "C" INT GetClassName(HWND hWnd, LPWSTR lpClassName, INT nMaxCount)
{
    const auto window = findOrFail(hWnd);
    return window ? copyText(window->className, lpClassName, nMaxCount) : 0;
}

extern "C" INT GetWindowText(HWND hWnd, LPWSTR lpString, INT nMaxCount)
{
    auto& table = WindowTable::instance();
    std::u16string text;
    {
        // The text is copied out under the lock because WM_SETTEXT may replace it on the owning
        // thread; the caller's buffer is filled after the lock is released.
        std::lock_guard lock(table.mutex);
        const auto window = findLockedOrFail(table, hWnd);
        if (!window) {
            copyText(u"", lpString, nMaxCount);
            return 0;
        }
        text = window->text;
    }
    return copyText(text, lpString, nMaxCount);
}

extern "C" INT GetWindowTextLength(HWND hWnd)
{
    auto& table = WindowTable::instance();
    std::lock_guard lock(table.mutex);
    const auto window = findLockedOrFail(table, hWnd);
    if (!window)
        return 0;
    // Counts UTF-16 units without the terminating zero, so a buffer for GetWindowText needs one
    // more.
    return static_cast<INT>(window->text.size());
}

extern "C" BOOL SetWindowText(HWND hWnd, LPCWSTR lpString)
{
    if (!findOrFail(hWnd))
        return FALSE;
    // Goes through the window procedure on the owning thread, so a procedure can intercept the
    // change; the stored text changes when WM_SETTEXT reaches DefWindowProc.
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

extern "C" DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    const auto window = findOrFail(hWnd);
    if (!window)
        return 0;
    if (lpdwProcessId)
        *lpdwProcessId = static_cast<DWORD>(::getpid());
    return window->thread->threadId;
}

extern "C" LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // An unknown handle gives 0, which a procedure may also return as its answer; only the
    // last-error code tells the two apart.
    const auto window = findOrFail(hWnd);
    if (!window)
        return 0;
    if (ownedByCallingThread(*window))
        return dispatchMessage(hWnd, Msg, wParam, lParam);
    return sendToThread(window->thread, hWnd, Msg, wParam, lParam);
}

extern "C" BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const auto window = findOrFail(hWnd);
    if (!window)
        return FALSE;
    // TRUE means that the message was queued, not that it has been handled.
    if (!postToThread(*window->thread, hWnd, Msg, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto& table = WindowTable::instance();
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE: {
        const auto window = table.find(hWnd);
        if (!window)
            return 0;
        if (window->isWidget)
            closeWidget(window);
        else
            DestroyWindow(hWnd);
        return 0;
    }
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength(hWnd);
    case WM_GETTEXT:
        return GetWindowText(hWnd, reinterpret_cast<LPWSTR>(lParam), static_cast<INT>(wParam));
    case WM_SETTEXT: {
        const auto text = toU16(reinterpret_cast<LPCWSTR>(lParam));
        std::shared_ptr<Window> window;
        {
            std::lock_guard lock(table.mutex);
            window = table.findLocked(hWnd);
            if (!window)
                return FALSE;
            // A widget's title is not written here but passed to setWidgetTitle, which is called
            // after the lock has been released.
            if (!window->isWidget)
                window->text = text;
        }
        return window->isWidget ? (setWidgetTitle(window, text) ? TRUE : FALSE) : TRUE;
    }
    default:
        return 0;
    }
}

extern "C" LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure at once on the current thread, with no handle lookup or hand-over to the
    // owner. A replacement procedure uses it to pass messages on to the one SetWindowLongPtr
    // returned.
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

extern "C" LONG_PTR GetWindowLongPtr(HWND hWnd, INT nIndex)
{
    auto& table = WindowTable::instance();
    std::lock_guard lock(table.mutex);
    const auto window = findLockedOrFail(table, hWnd);
    if (!window)
        return 0;
    // A stored value of 0 looks like a failure, and success does not reset the last-error code. A
    // caller that must tell them apart sets the code to 0 beforehand.
    switch (nIndex) {
    case GWLP_USERDATA:
        return window->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->proc);
    default:
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
}

extern "C" LONG_PTR SetWindowLongPtr(HWND hWnd, INT nIndex, LONG_PTR dwNewLong)
{
    auto& table = WindowTable::instance();
    std::lock_guard lock(table.mutex);
    const auto window = findLockedOrFail(table, hWnd);
    if (!window)
        return 0;
    LONG_PTR previous = 0;
    switch (nIndex) {
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = dwNewLong;
        return previous;
    case GWLP_WNDPROC:
        // Widget windows keep their procedure, and a null procedure is refused for every window.
        if (window->isWidget || !dwNewLong) {
            SetLastError(kErrorAccessDenied);
            return 0;
        }
        previous = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return previous;
    default:
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
}
