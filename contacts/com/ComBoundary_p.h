#pragma once
// What the contact manager's COM objects share where a call crosses into them: the guard of the interfaces that
// report failures without a description. Private to contacts/com; texts cross with platform/qtcom/QStringBstr.h.

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"

#include <utility>

// IDiscount and ITextManager report every failure as E_UNEXPECTED with the thread's error slot emptied, never
// filled: their callers were written against servers that give no description.
template <class Body>
HRESULT quietGuard(Body&& body) noexcept
{
    const HRESULT hr = com::comGuard(std::forward<Body>(body));
    if (FAILED(hr)) {
        com::clearErrorInfo();
        return E_UNEXPECTED;
    }
    return hr;
}
