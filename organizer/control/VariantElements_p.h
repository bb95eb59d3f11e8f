#pragma once
// The elements of a one-dimensional array that a host or contact-manager call returned in a VARIANT (also by
// reference), for the currency list and the text composer's keys. Header-only; the COM holders only.

#include "platform/com/Holders.h"

#include <optional>
#include <vector>

namespace orgvariant {

// Low to high bound; nullopt for a variant that holds no array or one of more than one dimension.
inline std::optional<std::vector<com::Variant>> arrayElements(const com::Variant& pValue)
{
    const VARIANT* v = pValue.get();
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    SAFEARRAY* psa = nullptr;
    if ((v->vt & VT_ARRAY) && (v->vt & VT_BYREF))
        psa = v->pparray ? *v->pparray : nullptr;
    else if (v->vt & VT_ARRAY)
        psa = v->parray;
    if (!psa || SafeArrayGetDim(psa) != 1)
        return std::nullopt;
    const com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(psa);
    std::vector<com::Variant> elements;
    for (LONG i = array.lowerBound(1); i <= array.upperBound(1); ++i)
        elements.push_back(array.getVariant({i}));
    return elements;
}

} // namespace orgvariant
