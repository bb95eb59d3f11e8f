#pragma once
// SafeArrayView: a read-only look at the array a VARIANT holds, without copying the array. It is the one place that
// decides what a value means when a caller expects an array, so every reader treats an empty or null value alike:
//
//   - an array, also through VT_BYREF | VT_ARRAY and through VT_BYREF | VT_VARIANT at any depth: the view shows it
//     (content() Array; an array may have dimensions without elements, bounds 0 to -1);
//   - VT_EMPTY, VT_NULL, or an array type whose array pointer is null: content() Nothing, no dimensions;
//   - anything else (a scalar, an object): content() NotAnArray, no dimensions.
//
// What a caller makes of Nothing and NotAnArray is its own rule (an empty list, or an error); a caller that needs a
// shape checks dims(). The view does not own the array: it is valid while the VARIANT it came from is unchanged.
// Elements are read one at a time as copies (Variant), so nothing the caller does can change the array. A failing
// read throws EOleException with the platform's code alone (the thread's error object is left to its owner). Used
// by the plug-in's readers of host and contact-manager answers, its host value wrappers, the holders of
// Holders.h and the host's COM objects. Qt-free; depends on Holders.h.

#include "platform/com/Holders.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace com {

class SafeArrayView {
public:
    enum class Content { Array, Nothing, NotAnArray };

    static SafeArrayView of(const VARIANT& value) noexcept;
    static SafeArrayView of(const Variant& value) noexcept { return of(*value.get()); }
    // A view of an array someone else owns; null gives Nothing.
    explicit SafeArrayView(SAFEARRAY* psa) noexcept : m_psa(psa), m_content(psa ? Content::Array : Content::Nothing) {}

    Content content() const noexcept { return m_content; }
    bool isArray() const noexcept { return m_content == Content::Array; }
    SAFEARRAY* get() const noexcept { return m_psa; }
    // 0 unless content() is Array.
    UINT dims() const noexcept { return m_psa ? SafeArrayGetDim(m_psa) : 0; }
    VARTYPE elementType() const;
    // Bounds of dimension dim (1-based); throw EOleException(DISP_E_BADINDEX) for a dimension that does not exist.
    LONG lowerBound(UINT dim = 1) const;
    LONG upperBound(UINT dim = 1) const;

    // A copy of one element (indices first dimension first), of any element type, as a Variant; throws
    // EOleException(DISP_E_BADINDEX) for a wrong number of indices or an index outside the bounds.
    Variant element(std::initializer_list<LONG> indices) const;
    // The element as text (VariantChangeType to VT_BSTR).
    std::u16string text(std::initializer_list<LONG> indices) const { return element(indices).toU16(); }
    // Every element of a one-dimensional array from the low to the high bound, as copies; none for any other value
    // (Nothing, NotAnArray, another number of dimensions).
    std::vector<Variant> elements() const;

private:
    SafeArrayView(SAFEARRAY* psa, Content content) noexcept : m_psa(psa), m_content(content) {}

    SAFEARRAY* m_psa;
    Content m_content;
};

} // namespace com
