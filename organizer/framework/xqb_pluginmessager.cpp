/*
 * Carries messages between modules of one process by window messages. sendPluginMessage builds one
 * record on the sender's side, EnumWindows hands each top-level window to sendToBusWindow, and
 * matching windows get the record through SendMessage. On the receiving side pluginMessagerWndProc
 * compares host windows and passes the record to the module's dispatcher, whose listeners write
 * their answer into it. initPluginMessager must have run before this module can receive, and the
 * state it fills is shared by all functions here.
 */
#include "organizer/framework/xqb_pluginmessager.h"

#include "foundation/ExceptGuard.h"
#include "foundation/fAppLogInt.h"
#include "platform/win/lasterror.h"

#include <QString>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString kFacility = QStringLiteral("xqb_pluginmessager");

struct TPMModuleState {
    HWND BKHandle = nullptr;
    HWND Wnd = nullptr;
    bool ClassRegistered = false;
    // Shared so that a listener stopping the bus during a dispatch does not free the list under the dispatch.
    std::shared_ptr<TPMDispatcher> Dispatcher;

    // The unit's finalisation: the module is unloading, so no window may keep this module's procedure.
    ~TPMModuleState() { stop(); }

    void stop()
    {
        // The window goes first because Windows does not unregister a class that still has
        // windows. Each part is reset once released, so a repeated call finds nothing left to do.
        if (Wnd) {
            DestroyWindow(Wnd);
            Wnd = nullptr;
        }
        if (ClassRegistered) {
            UnregisterClass(PLUGINMESSAGER_CLASS, moduleInstance());
            ClassRegistered = false;
        }
        Dispatcher.reset();
        BKHandle = nullptr;
    }

    static HINSTANCE moduleInstance()
    {
        // The address of the window procedure identifies the module containing this code, which
        // need not be the executable. The class is registered for that instance, so several
        // modules can use the same class name.
        return win::moduleInstance(reinterpret_cast<const void*>(&pluginMessagerWndProc));
    }
};

TPMModuleState& state()
{
    static TPMModuleState s;
    return s;
}

// The text as the sender's counted string: a 32-bit length, the characters, a terminating zero.
class TCountedText {
public:
    // For "ping" the buffer has 4 + 4 + 1 = 9 bytes: the length 4, the four characters and the
    // zero. text() points at byte 4, just behind the length.
    explicit TCountedText(std::string_view pText) : FBuffer(sizeof(std::int32_t) + pText.size() + 1, '\0')
    {
        const auto length = static_cast<std::int32_t>(pText.size());
        std::memcpy(FBuffer.data(), &length, sizeof length);
        if (!pText.empty())
            std::memcpy(FBuffer.data() + sizeof length, pText.data(), pText.size());
    }
    const char* text() const { return FBuffer.data() + sizeof(std::int32_t); }

private:
    std::vector<char> FBuffer;
};

BOOL sendToBusWindow(HWND hWnd, LPARAM lParam)
{
    auto* send = reinterpret_cast<TPMSendDispatchData*>(lParam);
    // The enumeration also delivers windows of other processes. They are skipped because lParam is
    // a pointer that has meaning only in this address space.
    DWORD processId = 0;
    GetWindowThreadProcessId(hWnd, &processId);
    if (processId != static_cast<DWORD>(::getpid()))
        return TRUE;
    char16_t className[256] = {};
    const INT length = GetClassName(hWnd, className, 256);
    const QString name = QString::fromUtf16(className, length);
    if (name.compare(QString::fromUtf16(send->WndClass), Qt::CaseInsensitive) == 0)
        SendMessage(hWnd, WM_PLUGINMESSAGE, 0, lParam);
    return TRUE; // every bus window gets the message
}

} // namespace

EOSError::EOSError(DWORD pErrorCode)
    : std::runtime_error("System Error. Code: " + std::to_string(pErrorCode) + "."), FErrorCode(pErrorCode)
{
}

void initPluginMessager(HWND pWnd, const TPMDispatcher::TDPProc& pProc)
{
    TPMModuleState& s = state();
    const HINSTANCE instance = TPMModuleState::moduleInstance();
    // Remembers whether this call registered the class, so a failure further down does not remove
    // a registration made by an earlier start.
    bool registeredNow = false;
    if (!s.ClassRegistered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = &pluginMessagerWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = PLUGINMESSAGER_CLASS;
        if (!RegisterClass(&wc))
            throw EOSError(GetLastError());
        s.ClassRegistered = true;
        registeredNow = true;
    }
    if (!s.Wnd || !IsWindow(s.Wnd)) {
        // A window removed behind our back (its thread ended) is replaced.
        s.Wnd = CreateWindowEx(0, PLUGINMESSAGER_CLASS, u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
        if (!s.Wnd) {
            // Read before the cleanup, as UnregisterClass may overwrite the thread's last error.
            const DWORD error = GetLastError();
            if (registeredNow) {
                UnregisterClass(PLUGINMESSAGER_CLASS, instance);
                s.ClassRegistered = false;
            }
            throw EOSError(error);
        }
    }
    // Stored only after the window exists, so a failing call leaves the previous host window in
    // force.
    s.BKHandle = pWnd;
    if (!s.Dispatcher)
        s.Dispatcher = std::make_shared<TPMDispatcher>();
    if (pProc.Code)
        s.Dispatcher->addListener(pProc);
}

INT sendPluginMessage(std::string_view pMsg, void* pData)
{
    // The record points into this buffer, which therefore has to outlive the enumeration. That
    // suffices because SendMessage returns only after the receiver has finished.
    const TCountedText text(pMsg);
    auto send = std::make_unique<TPMSendDispatchData>();
    send->WndClass = PLUGINMESSAGER_CLASS;
    send->Msg.Msg = text.text();
    // Before a start this is 0. Receivers with a host window then ignore the message and those
    // without one do not dispatch it, so the result stays 0.
    send->Msg.BKHandle = pluginMessageHandle(state().BKHandle);
    send->Msg.Data = pData;
    send->Msg.Result = 0;
    if (!EnumWindows(&sendToBusWindow, reinterpret_cast<LPARAM>(send.get())))
        return -1;
    return send->Msg.Result;
}

LRESULT pluginMessagerWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_PLUGINMESSAGE)
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    auto* send = reinterpret_cast<TPMSendDispatchData*>(lParam);
    if (!send)
        return 1;
    TPMModuleState& s = state();
    // Both sides are compared in the 32-bit form that the record carries.
    const DWORD own = pluginMessageHandle(s.BKHandle);
    if (send->Msg.BKHandle != own)
        return 1;
    if (own == 0) {
        appLog(QStringLiteral("Plug-in message \"%1\" not dispatched: no host window")
                   .arg(QString::fromUtf8(pluginMessageText(send->Msg))),
               omtWarning, kFacility);
        return 1;
    }
    // The sender is another module's code: nothing of ours may unwind into it.
    if (const std::shared_ptr<TPMDispatcher> dispatcher = s.Dispatcher)
        guarded([&] { dispatcher->callDispProcs(&send->Msg); });
    // The return value says nothing about whether a listener acted; the answer travels in
    // Msg.Result.
    return 1;
}

void donePluginMessager()
{
    state().stop();
}

// The pointer is borrowed. donePluginMessager gives up the module's share of the list, so ask
// again after a stop instead of keeping it.
TPMDispatcher* getPluginMessageDispatcher()
{
    return state().Dispatcher.get();
}

HWND pluginMessagerWindow()
{
    return state().Wnd;
}
