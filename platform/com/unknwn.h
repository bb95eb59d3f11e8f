#pragma once
// IUnknown and IClassFactory with Windows' vtable order and IIDs. Every interface of the system derives from
// IUnknown; servers hand out IClassFactory from DllGetClassObject. Abstract classes only: implementations live in
// ComObject.h (objects) and ServerKit.h (factories). Depends on guid.h and hresult.h only.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Interfaces are released, never deleted through the interface.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = com::guidLiteral("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = com::guidLiteral("{00000001-0000-0000-C000-000000000046}");

COM_INTERFACE(IUnknown, IUnknown, "{00000000-0000-0000-C000-000000000046}");
COM_INTERFACE(IClassFactory, IUnknown, "{00000001-0000-0000-C000-000000000046}");
