#pragma once
// Window emulation: the Win32 window functions that the servers call, Windows-shaped, over a window table kept once
// per process in libplatform.so. Windows here are hidden message windows (a class with a window procedure, a text,
// an owning thread) and, beside them, one window for each top-level QWidget of the process (class name "QWidget",
// title = the widget's window title; see WidgetWindows.h for the Qt side). Used by the plug-in message bus, the
// module message bus, the host-window finder and the parented dialogs. This header needs no Qt.
//
// Rules kept from Windows because callers rely on them:
// - A window belongs to the thread that created it. SendMessage on that thread calls the window procedure directly;
//   from another thread it hands the call over and blocks until the owner has run it, processing messages sent to
//   its own windows meanwhile (so two threads sending to each other do not deadlock).
// - PostMessage queues the message on the owning thread; it is delivered by that thread's Qt event loop (a posted
//   Qt event), in posting order. Messages for a window destroyed before delivery are dropped.
// - Window classes are registered per module instance (hInstance): two modules may each register a class of the
//   same name; the same module registering it twice fails with ERROR_CLASS_ALREADY_EXISTS. Class names compare
//   ignoring case.
// - Handles are opaque and fit in 32 bits (records of other plug-ins carry them as 32-bit values); a handle is never
//   reused within the process, so a stale handle never reaches a newer window.
// - EnumWindows lists the top-level windows (no parent) in creation order, oldest first.
// - When a thread ends, its remaining windows are removed without messages and pending senders get 0.
//
// Child controls have no handles of their own: GetFocus answers the top-level window that holds the focused widget.

#include "platform/wintypes.h"

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using ATOM = WORD;

using WNDPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
using WNDENUMPROC = BOOL (*)(HWND hWnd, LPARAM lParam);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    INT cy;
    INT cx;
    INT y;
    INT x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Class style: the class is found by CreateWindowEx whatever hInstance the caller passes.
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Message numbers: Windows' values.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_USER = 0x0400;

// GetWindowLongPtr / SetWindowLongPtr indices.
constexpr INT GWLP_WNDPROC = -4;
constexpr INT GWLP_USERDATA = -21;

// Last-error codes of the window functions: Windows' values.
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;

extern "C" {

// 0 on failure (GetLastError tells why); the atom is only a non-zero token here.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
BOOL UnregisterClass(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASS* lpWndClass);

// Sends WM_NCCREATE and WM_CREATE (lParam: CREATESTRUCT) on the calling thread; a FALSE from WM_NCCREATE or -1 from
// WM_CREATE destroys the window again and returns 0. Position, size, menu and styles are kept but mean nothing.
HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, INT x, INT y,
                    INT nWidth, INT nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// Only the owning thread may destroy a window (ERROR_ACCESS_DENIED otherwise); sends WM_DESTROY, WM_NCDESTROY.
// Windows of top-level widgets are not destroyed through here (the widget's owner deletes the widget).
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// The callback may create and destroy windows; a window destroyed before its turn is skipped. FALSE when the
// callback stopped the enumeration.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);

// Both copy at most nMaxCount - 1 characters and a terminating zero; the result is the number copied.
INT GetClassName(HWND hWnd, LPWSTR lpClassName, INT nMaxCount);
INT GetWindowText(HWND hWnd, LPWSTR lpString, INT nMaxCount);
INT GetWindowTextLength(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCWSTR lpString);

// The owning thread's id (the id GetCurrentThreadId gives on that thread); *lpdwProcessId := this process's id.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// WM_CLOSE destroys the window (closes a widget window), WM_GETTEXT/WM_GETTEXTLENGTH/WM_SETTEXT work on the window
// text; every other message answers 0.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

LONG_PTR GetWindowLongPtr(HWND hWnd, INT nIndex);
// Returns the previous value; GWLP_WNDPROC replaces the window procedure (not for widget windows).
LONG_PTR SetWindowLongPtr(HWND hWnd, INT nIndex, LONG_PTR dwNewLong);

// The calling thread's active top-level widget window and the top-level window holding the focused widget; 0 on
// a thread without widgets or when none is active.
HWND GetActiveWindow();
HWND GetFocus();

} // extern "C"

inline HWND CreateWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, INT x, INT y, INT nWidth,
                         INT nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu,
                          hInstance, lpParam);
}

namespace win {

// The instance handle of the module (executable or shared object) that holds the given address: the module's load
// address, as on Windows. A server passes the address of one of its own functions to get its own instance.
HINSTANCE moduleInstance(const void* addressInModule);

} // namespace win
