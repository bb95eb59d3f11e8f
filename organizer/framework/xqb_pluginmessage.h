#pragma once
// xqb_pluginmessage: the binary contract of the plug-in message bus, shared by every module of the process that
// takes part (the Organizer, other plug-ins, test modules): the window message number, the window-class name and
// the two records a sender hands to the receivers by pointer. Modules are built separately, so nothing here may
// change without all of them changing together: the number, the name and the layout are fixed.
//
// The records keep the historical field order with natural LP64 alignment (the 32-bit layout of 16 and 20 bytes
// cannot carry 64-bit pointers); the static_asserts below pin every offset and size. Window handles travel as
// 32-bit values, which the window emulation guarantees they fit.
//
// Header-only; depends on the Windows base types only (no Qt), so any module can include it.

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bus message: wParam 0, lParam points to a TPMSendDispatchData. Answered with 1 by every bus window.
inline constexpr UINT WM_PLUGINMESSAGE = 5735; // 0x1667

// Every module's bus window has a class of this name (registered per module instance; compared ignoring case).
inline constexpr const char16_t* PLUGINMESSAGER_CLASS = u"xqb_pluginmessager";

// What receivers see. All receivers share one record: each finds the Result left by those before it.
struct TPMDispatchData {
    // Zero-terminated 8-bit text; the 32-bit word before the first character holds its length (counted string).
    const char* Msg;
    // The sender's host top-level window; receivers attached to another host window ignore the message.
    DWORD BKHandle;
    // Message-specific data, null when the message has none. Valid for the duration of the send only.
    void* Data;
    // The answer, 0 when sent; a message nobody answers returns 0.
    INT Result;
};
using PPMDispatchData = TPMDispatchData*;

// What the sender passes as lParam.
struct TPMSendDispatchData {
    const char16_t* WndClass; // PLUGINMESSAGER_CLASS, zero-terminated
    TPMDispatchData Msg;
};

static_assert(sizeof(void*) == 8, "the bus records are laid out for LP64");
static_assert(offsetof(TPMDispatchData, Msg) == 0);
static_assert(offsetof(TPMDispatchData, BKHandle) == 8);
static_assert(offsetof(TPMDispatchData, Data) == 16);
static_assert(offsetof(TPMDispatchData, Result) == 24);
static_assert(sizeof(TPMDispatchData) == 32 && alignof(TPMDispatchData) == 8);
static_assert(offsetof(TPMSendDispatchData, WndClass) == 0);
static_assert(offsetof(TPMSendDispatchData, Msg) == 8);
static_assert(sizeof(TPMSendDispatchData) == 40);
static_assert(sizeof(DWORD) == 4 && sizeof(INT) == 4);

// The message text up to its terminator; empty for a record without text.
inline std::string_view pluginMessageText(const TPMDispatchData& pData)
{
    return pData.Msg ? std::string_view(pData.Msg) : std::string_view();
}

// A window handle as the 32-bit value the records carry.
template <typename Handle>
inline DWORD pluginMessageHandle(Handle pWnd)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(pWnd));
}
