#pragma once
// Probes the COM tests take of objects they do not own: an object's reference count, and the sinks connected at
// one of its connection points, read without changing either. Plus the text conversions at BSTR boundaries the
// tests need. Depends on the COM stand-in and QtCore only.

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/com/ocidl.h"

#include <QString>

#include <string_view>
#include <vector>

namespace comprobe {

// The present reference count of an object.
inline ULONG refCount(IUnknown* pObject)
{
    pObject->AddRef();
    return pObject->Release();
}

// The cookies of the sinks connected at pSource's connection point for pEventIid, in enumeration order. Throws
// com::EOleException when pSource has no such point, so probing the wrong object never reads as "none connected".
inline std::vector<DWORD> connectedCookies(IUnknown* pSource, REFIID pEventIid)
{
    const auto container = com::ComPtr<IUnknown>(pSource).query<IConnectionPointContainer>();
    com::ComPtr<IConnectionPoint> point;
    com::OleCheck(container->FindConnectionPoint(pEventIid, point.put()));
    com::ComPtr<IEnumConnections> connections;
    com::OleCheck(point->EnumConnections(connections.put()));
    std::vector<DWORD> cookies;
    CONNECTDATA data{};
    while (connections->Next(1, &data, nullptr) == S_OK) {
        com::ComPtr<IUnknown> sink;
        sink.attach(data.pUnk);
        cookies.push_back(data.dwCookie);
    }
    return cookies;
}

inline com::BStr bstr(const QString& pText)
{
    return com::BStr(pText.toStdU16String());
}

inline QString qstring(BSTR pText)
{
    const std::u16string_view v = com::BStr::view(pText);
    return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size()));
}

} // namespace comprobe
