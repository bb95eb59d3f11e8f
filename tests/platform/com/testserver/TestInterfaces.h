#pragma once
// Interfaces of the small COM server the COM tests build and activate: one dual interface called through its vtable
// and by name, one event interface fired through a connection point. Shared by the server and the tests.

#include "platform/com/dispatch.h"

namespace testserver {

inline constexpr GUID LIBID_TestServer = com::guidLiteral("{6A0C1F2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B}");
inline constexpr CLSID CLSID_Calculator = com::guidLiteral("{6A0C1F2E-3B4D-4E5F-8A9B-0C1D2E3F4A01}");
inline constexpr CLSID CLSID_Helper = com::guidLiteral("{6A0C1F2E-3B4D-4E5F-8A9B-0C1D2E3F4A02}");
// In the type library, but the server registers no factory for it.
inline constexpr CLSID CLSID_Unregistered = com::guidLiteral("{6A0C1F2E-3B4D-4E5F-8A9B-0C1D2E3F4A03}");

struct ICalculatorEvents : IUnknown {
    virtual HRESULT OnResult(LONG value) = 0;

protected:
    ~ICalculatorEvents() = default;
};
COM_INTERFACE(ICalculatorEvents, IUnknown, "{6A0C1F2E-3B4D-4E5F-8A9B-0C1D2E3F4A12}");

struct ICalculator : IDispatch {
    // Fires OnResult(a + b) to every connected sink and returns the sum.
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
    // Fails with the message as its error description (through the safecall guard).
    virtual HRESULT Fail(BSTR message) = 0;
    // Fails with the given HRESULT and no description of its own.
    virtual HRESULT FailWith(HRESULT code) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;

protected:
    ~ICalculator() = default;
};
COM_INTERFACE(ICalculator, IDispatch, "{6A0C1F2E-3B4D-4E5F-8A9B-0C1D2E3F4A11}");

} // namespace testserver
