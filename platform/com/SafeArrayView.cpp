/*
 * Classifies a VARIANT once, in of(), and then reads the array behind it through the SafeArray
 * calls. The bounds, element and type readers send each failing HRESULT through check, which
 * throws it as an EOleException. elements() builds on dims(), the bounds and element(), so one
 * element is copied per step and the array itself is not changed.
 */
#include "platform/com/SafeArrayView.h"

#include <vector>

namespace com {

namespace {

// A failing array call carries the platform's own code; the thread's error object belongs to whoever set it, so it
// is neither taken into the exception nor consumed.
void check(HRESULT pHr)
{
    if (FAILED(pHr))
        throw EOleException(pHr);
}

} // namespace

SafeArrayView SafeArrayView::of(const VARIANT& value) noexcept
{
    const VARIANT* v = &value;
    // Follows references to other variants until a value of another type turns up; a null link on
    // the way counts as Nothing.
    while (v->vt == (VT_BYREF | VT_VARIANT)) {
        if (!v->pvarVal)
            return SafeArrayView(nullptr, Content::Nothing);
        v = v->pvarVal;
    }
    if (v->vt == VT_EMPTY || v->vt == VT_NULL)
        return SafeArrayView(nullptr, Content::Nothing);
    if (!(v->vt & VT_ARRAY))
        return SafeArrayView(nullptr, Content::NotAnArray);
    // With VT_BYREF the variant holds the address of the array pointer, so there are two pointers
    // that may be null.
    SAFEARRAY* psa = (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
    return SafeArrayView(psa, psa ? Content::Array : Content::Nothing);
}

VARTYPE SafeArrayView::elementType() const
{
    VARTYPE vt = VT_EMPTY;
    check(SafeArrayGetVartype(m_psa, &vt));
    return vt;
}

LONG SafeArrayView::lowerBound(UINT dim) const
{
    LONG value = 0;
    check(m_psa ? SafeArrayGetLBound(m_psa, dim, &value) : DISP_E_BADINDEX);
    return value;
}

LONG SafeArrayView::upperBound(UINT dim) const
{
    LONG value = 0;
    check(m_psa ? SafeArrayGetUBound(m_psa, dim, &value) : DISP_E_BADINDEX);
    return value;
}

Variant SafeArrayView::element(std::initializer_list<LONG> indices) const
{
    // SafeArrayGetElement reads one index per dimension from a bare pointer, so a shorter list
    // would be read past its end.
    if (!m_psa || indices.size() != m_psa->cDims)
        throw EOleException(DISP_E_BADINDEX);
    // The call wants a non-const LONG*, which an initializer_list cannot give.
    std::vector<LONG> idx(indices);
    const VARTYPE vt = elementType();
    Variant result;
    if (vt == VT_VARIANT) {
        check(SafeArrayGetElement(m_psa, idx.data(), result.put()));
        return result;
    }
    // Any other element type lands in the union member of its own type.
    VARIANT* v = result.put();
    check(SafeArrayGetElement(m_psa, idx.data(), vt == VT_DECIMAL ? static_cast<void*>(&v->decVal)
                                                                      : static_cast<void*>(&v->llVal)));
    // Set after the copy: a DECIMAL covers the whole VARIANT, including the bytes of vt, and would
    // overwrite a type written earlier.
    v->vt = vt;
    return result;
}

std::vector<Variant> SafeArrayView::elements() const
{
    std::vector<Variant> result;
    if (dims() != 1)
        return result;
    const LONG low = lowerBound(1);
    const LONG high = upperBound(1);
    // Bounds 2 to 5 reserve 4 places; the bounds 0 to -1 of an empty dimension reserve none.
    result.reserve(static_cast<std::size_t>(high >= low ? high - low + 1 : 0));
    for (LONG i = low; i <= high; ++i)
        result.push_back(element({i}));
    return result;
}

} // namespace com
