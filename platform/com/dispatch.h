#pragma once
// IDispatch, late binding by name and DISPID, with Windows' vtable order, structures and flags; ITypeInfo is
// declared only as far as IDispatch::GetTypeInfo names it (nobody in the system reads type information at run
// time: the type libraries are tables compiled into each server, see ServerKit.h).
// Implemented through DispatchTable.h where a caller binds by name. Depends on variant.h.

#include "platform/com/variant.h"

struct ITypeInfo : IUnknown {
protected:
    ~ITypeInfo() = default;
};

struct DISPPARAMS {
    VARIANTARG* rgvarg;  // arguments in reverse order: rgvarg[cArgs - 1] is the first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

inline constexpr IID IID_IDispatch = com::guidLiteral("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeInfo = com::guidLiteral("{00020401-0000-0000-C000-000000000046}");

COM_INTERFACE(IDispatch, IUnknown, "{00020400-0000-0000-C000-000000000046}");
COM_INTERFACE(ITypeInfo, IUnknown, "{00020401-0000-0000-C000-000000000046}");
