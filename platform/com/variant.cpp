/*
 * Manages the life of a VARIANT: initializing it, clearing it, and copying it directly or through
 * a VT_BYREF source. Both copy functions build a complete duplicate in a local VARIANT with
 * copyVariantValue and then pass it to replaceVariant, which clears the destination and moves the
 * duplicate in. A failed duplication therefore leaves the destination untouched. The helpers in
 * com::detail hold the rules on valid type codes, value sizes and ownership that these functions
 * rest on.
 */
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

// VT_VARIANT alone is refused because a VARIANT does not directly hold another one; it needs
// VT_ARRAY or VT_BYREF. VT_EMPTY and VT_NULL are the reverse: valid alone, refused with a
// modifier.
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
    // Tested before VT_ARRAY, since VT_ARRAY | VT_BYREF holds a SAFEARRAY** that is borrowed, not
    // an array to duplicate.
    if (vt & VT_BYREF)
        return S_OK;
    if (vt & VT_ARRAY) {
        // The memcpy left the source's array pointer in out; it is dropped so that two variants
        // never own one array. On failure the tag becomes VT_EMPTY, so clearing out frees nothing.
        out->parray = nullptr;
        const HRESULT hr = SafeArrayCopy(in->parray, &out->parray);
        if (FAILED(hr))
            out->vt = VT_EMPTY;
        return hr;
    }
    switch (vt) {
    case VT_BSTR: {
        const HRESULT hr = copyBstr(in->bstrVal, &out->bstrVal);
        if (FAILED(hr))
            out->vt = VT_EMPTY;
        return hr;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (in->punkVal)
            in->punkVal->AddRef();
        return S_OK;
    default:
        return S_OK;
    }
}

// The contents move bytewise without a new reference or allocation, so the caller must not clear
// value afterwards, whether the call succeeds or fails.
HRESULT replaceVariant(VARIANT* dest, VARIANT* value)
{
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(value);
        return hr;
    }
    std::memcpy(dest, value, sizeof(VARIANT));
    return S_OK;
}

std::size_t valueSize(VARTYPE vt)
{
    switch (vt) {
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
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

HRESULT copyBstr(BSTR text, BSTR* copy)
{
    *copy = nullptr;
    if (!text)
        return S_OK;
    *copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
    return *copy ? S_OK : E_OUTOFMEMORY;
}

} // namespace com::detail

using com::detail::copyVariantValue;
using com::detail::isValidVariantType;
using com::detail::replaceVariant;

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
            // A locked array ends the call here, with vt and parray unchanged, so v still owns it.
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
    // Duplicated before dest is cleared, because source may lie inside something dest owns, such
    // as an element of its array.
    VARIANT copy;
    const HRESULT hr = copyVariantValue(&copy, source);
    if (FAILED(hr))
        return hr;
    return replaceVariant(dest, &copy);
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
        // One level of indirection is followed; a referenced VARIANT that is itself VT_BYREF is
        // refused.
        if (source->pvarVal->vt & VT_BYREF)
            return E_INVALIDARG;
        value = *source->pvarVal;
    } else if (vt & VT_ARRAY) {
        value.vt = vt;
        value.parray = *source->pparray;
    } else if (vt == VT_DECIMAL) {
        // decVal overlays the first 16 bytes of the VARIANT, vt included, so the tag must be
        // written after it.
        value.decVal = *source->pdecVal;
        value.vt = VT_DECIMAL;
    } else {
        value.vt = vt;
        std::memcpy(&value.llVal, source->byref, com::detail::valueSize(vt));
    }
    // value borrows the referenced contents; copyVariantValue makes them our own.
    VARIANT copy;
    const HRESULT hr = copyVariantValue(&copy, &value);
    if (FAILED(hr))
        return hr;
    return replaceVariant(dest, &copy);
}

} // extern "C"
