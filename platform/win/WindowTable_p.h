#pragma once
// Internal to platform/win: the process-wide window table (classes and windows) and the per-thread message
// machinery behind SendMessage and PostMessage. Only the sources of platform/win include this.
//
// Locking: one mutex guards the table; no window procedure, Qt call or wait runs while it is held. Each thread's
// state has its own mutex for its incoming sent messages. Lock order, when both are needed: table, then thread.

#include "platform/win/winuser.h"

#include <QPointer>
#include <QWidget>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;

namespace win::detail {

struct ThreadState;

// A message handed from one thread to a window of another; the sender waits until done.
struct SentMessage {
    HWND hWnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false; // guarded by sender->mutex
    std::shared_ptr<ThreadState> sender;
};

struct ThreadState {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable cv; // signalled when a reply arrives or a message is sent to this thread
    std::deque<std::shared_ptr<SentMessage>> incoming;
    bool alive = true;
    QObject* receiver = nullptr; // lives in this thread; receives posted messages and wake-ups
};

struct WindowClass {
    std::u16string name; // as registered
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    int windowCount = 0;
};

struct Window {
    HWND handle = nullptr;
    std::u16string className;
    std::u16string classKey; // folded name, the key of classes together with classInstance
    HINSTANCE classInstance = nullptr;
    WNDPROC proc = nullptr;
    std::u16string text;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    bool destroying = false; // DestroyWindow is running; a nested call for the same window does nothing
    std::shared_ptr<ThreadState> thread;
    // Widget windows: no procedure of their own; the pointer is only dereferenced on the GUI thread.
    bool isWidget = false;
    bool topLevel = true;
    QPointer<QWidget> widget;
};

class WindowTable {
public:
    static WindowTable& instance();

    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<Window>> windows; // handle order = creation order
    std::map<std::pair<std::u16string, HINSTANCE>, WindowClass> classes;

    // Under mutex.
    HWND newHandle();
    std::shared_ptr<Window> findLocked(HWND hWnd) const;

    std::shared_ptr<Window> find(HWND hWnd);
    void remove(HWND hWnd);

private:
    std::uintptr_t m_next = 0x00010000;
};

std::u16string foldClassName(LPCWSTR name);
std::u16string toU16(LPCWSTR text);
DWORD currentThreadId();

// The calling thread's state, created on first use; ensureReceiver also creates the Qt receiver of the thread.
std::shared_ptr<ThreadState> currentThread();
void ensureReceiver(ThreadState& state);

// Runs the window's procedure on the calling thread (DefWindowProc for widget windows); 0 for a gone window.
LRESULT dispatchMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT sendToThread(const std::shared_ptr<ThreadState>& target, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool postToThread(ThreadState& target, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Brings the table in line with the application's top-level widgets; does nothing off the GUI thread.
void syncWidgetWindows();
// Closes the widget of a widget window (GUI thread only).
void closeWidget(const std::shared_ptr<Window>& window);
bool setWidgetTitle(const std::shared_ptr<Window>& window, const std::u16string& text);

// Copies at most maxCount - 1 characters and a zero; returns the number copied (0 for a null or empty buffer).
INT copyText(const std::u16string& text, LPWSTR buffer, INT maxCount);

} // namespace win::detail
