#pragma once
// xqb_pluginmessager: the plug-in message bus of this module. Plug-ins living in one host process exchange short
// texts with a data pointer and an integer answer without knowing each other: each participating module owns one
// hidden window of the class "xqb_pluginmessager", and a sender delivers the message synchronously to every window
// of that class in the process, its own included. A receiver offers a message to its listeners only when the
// sender is attached to the same host top-level window as itself. The record layout and message number are in
// xqb_pluginmessage.h, shared with the other plug-ins.
//
// Module state (one per module, as the foundation is linked into each): the host window given at start, the bus
// window and the listener list. Started by the controller's initialisation, stopped when the module unloads.
// Used by the Organizer controller. Depends on the window emulation, the listener lists and the module logger;
// no Qt Widgets. Runs on the thread that started it (the host's user-interface thread).
//
// Lifecycle: not started -> started (initPluginMessager; a second start keeps the window and the class, takes the
// new host window and adds the listener unless it is registered) -> stopped (donePluginMessager destroys the
// window and unregisters the class, so the bus can be started again).
//
// A host window of 0 means the host window was not found: modules without a host window would otherwise all
// count as attached to "the same" host, so such messages reach the window procedure but no listener (logged).

#include "foundation/cDispatch.h"
#include "organizer/framework/xqb_pluginmessage.h"
#include "platform/win/winuser.h"

#include <stdexcept>
#include <string_view>

// A listener receives the pointer to the shared record (it may change Result) and a handled flag; setting the
// flag stops the dispatch to this module's later listeners only.
using TPMDispatcher = TDispatcher<PPMDispatchData>;

// An operating-system call failed; the code is the thread's last error at that moment.
class EOSError : public std::runtime_error {
public:
    explicit EOSError(DWORD pErrorCode);
    DWORD ErrorCode() const noexcept { return FErrorCode; }

private:
    DWORD FErrorCode;
};

// Starts the bus for this module with the host window pWnd and, when pProc is set, that listener first. Throws
// EOSError when the window class cannot be registered or the window cannot be created; nothing is left started
// by a failing first start.
void initPluginMessager(HWND pWnd, const TPMDispatcher::TDPProc& pProc = {});

// Sends pMsg with pData to every bus window of the process, in window order, and returns the Result left by the
// last receiver (0 when nobody answers), or -1 when the window enumeration itself fails. Receivers on other
// threads run there while the caller waits.
INT sendPluginMessage(std::string_view pMsg, void* pData = nullptr);

// The window procedure of this module's bus windows.
LRESULT pluginMessagerWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Stops the bus: destroys the window, unregisters the class, frees the listener list. Runs again at module unload
// (then on whatever thread unloads); harmless when not started.
void donePluginMessager();

// The listener list while started, else null. Owners of a listener remove it here before they go.
TPMDispatcher* getPluginMessageDispatcher();
// This module's bus window, 0 while not started.
HWND pluginMessagerWindow();
