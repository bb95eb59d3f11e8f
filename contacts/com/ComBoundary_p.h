#pragma once
// What the contact manager's COM objects share where a call crosses into them: BSTR arguments as QString, and the
// guard of the interfaces that report failures without a description. Private to contacts/com.

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"

#include <QString>

#include <utility>

// The text of a BSTR argument; a null BSTR is the empty text, as COM defines it.
inline QString qstringOf(BSTR text)
{
    const std::u16string_view view = com::BStr::view(text);
    return QString(reinterpret_cast<const QChar*>(view.data()), qsizetype(view.size()));
}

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
