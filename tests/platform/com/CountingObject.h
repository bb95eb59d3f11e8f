#pragma once
// A test object that proves ownership claims: it counts live instances (ComObject's liveInstances) and exposes its
// reference count, so a test can show that every AddRef a helper made was met by a Release.

#include "platform/com/ComObject.h"
#include "platform/com/dispatch.h"

namespace comtest {

class Counted final : public com::ComObject<Counted, IDispatch> {
public:
    ULONG refs() const { return refCount(); }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The value property answers 42, so conversions that ask an IDispatch for its value can be checked.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (member != DISPID_VALUE || !result)
            return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_I4;
        result->lVal = 42;
        return S_OK;
    }
};

} // namespace comtest
