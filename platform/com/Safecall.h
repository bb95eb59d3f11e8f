#pragma once
// The one guard between exceptions inside and HRESULTs outside. Every COM method the system implements ends in
// comGuard: an EOleException becomes its own HRESULT, std::bad_alloc E_OUTOFMEMORY, any other std::exception
// E_UNEXPECTED, and in each case the thread's error object is set to the message (with the source and interface
// the method names). An exception of any other type is a programming error and is not mapped to a guessed code:
// the guard is noexcept, so it ends the process.
// On the calling side OleCheck turns a failure HRESULT back into an EOleException that carries the callee's error
// description, or the system text of the code when the callee left none.
// Used by both servers, the host and the tests. Depends on errorinfo.h and OleException.h.

#include "platform/com/OleException.h"
#include "platform/com/errorinfo.h"

#include <exception>
#include <new>
#include <string_view>
#include <type_traits>

namespace com {

// Who reports an error: the interface whose method failed and the source text (the ProgID, by convention).
struct ErrorSource {
    IID iid = GUID_NULL;
    std::u16string_view source;
};

// Sets the thread's error object; E_OUTOFMEMORY when it cannot be created. An empty description is stored empty.
HRESULT setErrorInfo(const ErrorSource& from, std::u16string_view description, std::u16string_view helpFile = {},
                     DWORD helpContext = 0) noexcept;
// Empties the thread's error-info slot.
void clearErrorInfo() noexcept;

// The HRESULT for the exception being handled, with the thread's error info set from it. Call only inside a catch.
HRESULT errorFromCaughtException(const ErrorSource& from) noexcept;

// Runs body; returns S_OK (body returning void), body's HRESULT, or the failure from an escaping exception. The
// thread's error info is emptied first, so a caller never reads a stale error of an earlier call.
template <class Body>
HRESULT comGuard(const ErrorSource& from, Body&& body) noexcept
{
    clearErrorInfo();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            return S_OK;
        } else {
            return body();
        }
    } catch (const std::exception&) {
        return errorFromCaughtException(from);
    }
}

template <class Body>
HRESULT comGuard(Body&& body) noexcept
{
    return comGuard(ErrorSource{}, std::forward<Body>(body));
}

// Throws EOleException for a failure HRESULT: description, source and help from the thread's error object, which
// is consumed; the system text of hr when there is none. Success codes (S_FALSE too) pass.
void OleCheck(HRESULT hr);

} // namespace com
