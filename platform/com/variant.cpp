#include "platform/com/variant.h"

#include "platform/com/safearray.h"
#include "platform/com/variant_p.h"

#include <cstring>

namespace com::detail {

bool isScalarType(VARTYPE base)
{
    switch (base) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL:
    case VT_ERROR:
    case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

bool isValidVariantType(VARTYPE vt)
{
    const VARTYPE base = vt & VT_TYPEMASK;
    const VARTYPE modifiers = vt & ~VT_TYPEMASK;
    if (modifiers & ~(VT_ARRAY | VT_BYREF))
        return false;
    if (base == VT_EMPTY || base == VT_NULL)
        return modifiers == 0;
    if (base == VT_VARIANT)
        return modifiers != 0;
    return isScalarType(base) || base == VT_BSTR || base == VT_UNKNOWN || base == VT_DISPATCH;
}

HRESULT copyVariantValue(VARIANT* out, const VARIANT* in)
{
    std::memcpy(out, in, sizeof(VARIANT));
    const VARTYPE vt = in->vt;
    if (vt & VT_BYREF)
        return S_OK;
    if (vt & VT_ARRAY) {
        out->parray = nullptr;
        const HRESULT hr = SafeArrayCopy(in->parray, &out->parray);
        if (FAILED(hr))
            out->vt = VT_EMPTY;
        return hr;
    }
    switch (vt) {
    case VT_BSTR:
        if (in->bstrVal) {
            out->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(in->bstrVal),
                                                 SysStringByteLen(in->bstrVal));
            if (!out->bstrVal) {
                out->vt = VT_EMPTY;
                return E_OUTOFMEMORY;
            }
        }
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (in->punkVal)
            in->punkVal->AddRef();
        return S_OK;
    default:
        return S_OK;
    }
}

} // namespace com::detail

using com::detail::copyVariantValue;
using com::detail::isValidVariantType;

namespace {

std::size_t scalarSize(VARTYPE base)
{
    switch (base) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    default:
        return 8;
    }
}

} // namespace

extern "C" {

void VariantInit(VARIANT* v)
{
    if (!v)
        return;
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (!isValidVariantType(v->vt))
        return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (v->punkVal)
                v->punkVal->Release();
        }
    }
    v->vt = VT_EMPTY;
    v->llVal = 0;
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    if (!isValidVariantType(source->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy;
    HRESULT hr = copyVariantValue(&copy, source);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    std::memcpy(dest, &copy, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (!isValidVariantType(source->vt))
        return DISP_E_BADVARTYPE;
    if (!(source->vt & VT_BYREF))
        return VariantCopy(dest, source);
    if (!source->byref)
        return E_INVALIDARG;
    const VARTYPE vt = source->vt & ~VT_BYREF;
    VARIANT value;
    VariantInit(&value);
    if (vt == VT_VARIANT) {
        if (source->pvarVal->vt & VT_BYREF)
            return E_INVALIDARG;
        value = *source->pvarVal;
    } else if (vt & VT_ARRAY) {
        value.vt = vt;
        value.parray = *source->pparray;
    } else if (vt == VT_DECIMAL) {
        value.decVal = *source->pdecVal;
        value.vt = VT_DECIMAL;
    } else {
        value.vt = vt;
        std::memcpy(&value.llVal, source->byref, vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH
                                                      ? sizeof(void*)
                                                      : scalarSize(vt));
    }
    // value borrows the referenced contents; copyVariantValue makes them our own.
    VARIANT copy;
    HRESULT hr = copyVariantValue(&copy, &value);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    std::memcpy(dest, &copy, sizeof(VARIANT));
    return S_OK;
}

} // extern "C"
