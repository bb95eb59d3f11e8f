/*
 * Implements the ownership rules of the BSTR, VARIANT and SAFEARRAY holders. Copy assignment
 * builds a temporary first and then moves it in, so a failed copy throws while the target still
 * has its old value. Moves and detach() leave the source empty, which keeps two holders from
 * freeing the same resource. Variant's conversions all go through changedTo(), while array
 * elements are read through SafeArrayView and written with SafeArrayPutElement, which stores its
 * own copy.
 */
#include "platform/com/Holders.h"

#include "platform/com/SafeArrayView.h"
#include "platform/com/Safecall.h"
#include "platform/registry/utf.h"

#include <cstring>
#include <vector>

namespace com {

// The registry's converters are the platform's one implementation of UTF-8 <-> UTF-16 (with the same U+FFFD
// rule for malformed input); BSTR text goes through them too.
std::u16string utf8ToUtf16(std::string_view text)
{
    // The leading :: picks the global converter; without it this function would call itself
    // without end.
    return ::utf8ToUtf16(text);
}

std::string utf16ToUtf8(std::u16string_view text)
{
    return ::utf16ToUtf8(text);
}

// ---- BStr -----------------------------------------------------------------------------------------------------

BStr::BStr(std::u16string_view text)
{
    // The explicit length preserves embedded nulls. Empty text still allocates a zero-length BSTR,
    // so a null result means failure.
    m_str = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!m_str)
        throw EOleException(E_OUTOFMEMORY);
}

BStr& BStr::operator=(const BStr& other)
{
    // Copying a holder whose pointer is null gives an allocated empty string, because the copy is
    // made from view().
    if (this != &other)
        *this = BStr(other);
    return *this;
}

BStr& BStr::operator=(BStr&& other) noexcept
{
    if (this != &other)
        attach(other.detach());
    return *this;
}

void BStr::reset() noexcept
{
    attach(nullptr);
}

// Takes ownership of text, which must not be the pointer already held, since that one is freed
// here.
void BStr::attach(BSTR text) noexcept
{
    BSTR old = m_str;
    m_str = text;
    SysFreeString(old);
}

BSTR BStr::detach() noexcept
{
    BSTR s = m_str;
    m_str = nullptr;
    return s;
}

BSTR* BStr::put() noexcept
{
    // The callee overwrites the slot without freeing it, so an old string left there would leak.
    reset();
    return &m_str;
}

BSTR BStr::copy() const
{
    return BStr(view()).detach();
}

// ---- Variant --------------------------------------------------------------------------------------------------

Variant::Variant(const VARIANT& other)
{
    // VariantCopy clears its destination before writing, so m_v must already be a valid VARIANT
    // rather than raw memory.
    VariantInit(&m_v);
    OleCheck(VariantCopy(&m_v, &other));
}

Variant::Variant(Variant&& other) noexcept
{
    m_v = other.m_v;
    // The bitwise copy took over any string, array or interface pointer; marking the source
    // VT_EMPTY keeps its destructor from releasing it a second time.
    VariantInit(&other.m_v);
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other)
        *this = Variant(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        VariantClear(&m_v);
        m_v = other.m_v;
        VariantInit(&other.m_v);
    }
    return *this;
}

Variant::Variant(LONG value) noexcept : Variant()
{
    m_v.vt = VT_I4;
    m_v.lVal = value;
}

Variant::Variant(SHORT value) noexcept : Variant()
{
    m_v.vt = VT_I2;
    m_v.iVal = value;
}

Variant::Variant(LONGLONG value) noexcept : Variant()
{
    m_v.vt = VT_I8;
    m_v.llVal = value;
}

Variant::Variant(double value) noexcept : Variant()
{
    m_v.vt = VT_R8;
    m_v.dblVal = value;
}

Variant::Variant(bool value) noexcept : Variant()
{
    m_v.vt = VT_BOOL;
    m_v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(std::u16string_view text) : Variant()
{
    // Allocated before the type is set: if this throws, the destructor sees VT_EMPTY and not a
    // VT_BSTR without a valid pointer.
    BStr s(text);
    m_v.vt = VT_BSTR;
    m_v.bstrVal = s.detach();
}

Variant::Variant(IUnknown* unknown) noexcept : Variant()
{
    m_v.vt = VT_UNKNOWN;
    m_v.punkVal = unknown;
    // Balances the Release that VariantClear performs in the destructor. A null pointer still
    // gives VT_UNKNOWN, not VT_EMPTY.
    if (unknown)
        unknown->AddRef();
}

Variant::Variant(IDispatch* dispatch) noexcept : Variant()
{
    m_v.vt = VT_DISPATCH;
    m_v.pdispVal = dispatch;
    if (dispatch)
        dispatch->AddRef();
}

Variant::Variant(SafeArrayHolder&& array) : Variant()
{
    // An empty holder yields VT_EMPTY rather than an array type with a null pointer.
    if (!array)
        return;
    // Must be read before detach() empties the holder; if it throws, the array still belongs to
    // the caller's holder. For strings the final type is VT_ARRAY | VT_BSTR, 0x2000 | 8 = 0x2008.
    const VARTYPE element = array.elementType();
    m_v.vt = VT_ARRAY | element;
    m_v.parray = array.detach();
}

Variant Variant::date(DATE value) noexcept
{
    Variant v;
    v.m_v.vt = VT_DATE;
    v.m_v.date = value;
    return v;
}

Variant Variant::currency(LONGLONG scaledBy10000) noexcept
{
    Variant v;
    v.m_v.vt = VT_CY;
    // VT_CY is a fixed-point integer with four decimals: 12.5 is passed as 125000.
    v.m_v.cyVal.int64 = scaledBy10000;
    return v;
}

Variant Variant::error(SCODE code) noexcept
{
    Variant v;
    v.m_v.vt = VT_ERROR;
    v.m_v.scode = code;
    return v;
}

Variant Variant::null() noexcept
{
    Variant v;
    v.m_v.vt = VT_NULL;
    return v;
}

Variant Variant::attached(VARIANT& source) noexcept
{
    Variant v;
    v.m_v = source;
    VariantInit(&source);
    return v;
}

void Variant::clear()
{
    // VariantClear can fail, for instance on a locked array, which is why clear() and put() may
    // throw while the destructor ignores the result.
    OleCheck(VariantClear(&m_v));
}

VARIANT* Variant::put()
{
    clear();
    return &m_v;
}

void Variant::detach(VARIANT* out) noexcept
{
    *out = m_v;
    VariantInit(&m_v);
}

Variant Variant::changedTo(VARTYPE vt, USHORT flags) const
{
    // The conversion writes to a separate Variant, so this value stays unchanged whether it
    // succeeds or throws.
    Variant result;
    OleCheck(VariantChangeType(result.get(), &m_v, flags, vt));
    return result;
}

std::u16string Variant::toU16() const
{
    // The view points into the temporary returned by changedTo(), which lives until the end of the
    // full expression; the string must therefore be copied within it.
    return std::u16string(BStr::view(changedTo(VT_BSTR).m_v.bstrVal));
}

LONG Variant::toInt() const
{
    return changedTo(VT_I4).m_v.lVal;
}

double Variant::toDouble() const
{
    return changedTo(VT_R8).m_v.dblVal;
}

bool Variant::toBool() const
{
    return changedTo(VT_BOOL).m_v.boolVal != VARIANT_FALSE;
}

DATE Variant::toDate() const
{
    return changedTo(VT_DATE).m_v.date;
}

// ---- SafeArrayHolder ------------------------------------------------------------------------------------------

SafeArrayHolder::SafeArrayHolder(VARTYPE vt, std::initializer_list<SAFEARRAYBOUND> bounds)
{
    // SafeArrayCreate takes a non-const pointer, while the elements of an initializer_list are
    // const.
    std::vector<SAFEARRAYBOUND> b(bounds);
    m_psa = SafeArrayCreate(vt, static_cast<UINT>(b.size()), b.data());
    // SafeArrayCreate only returns null, so the code is inferred: no dimensions is an invalid
    // argument, anything else is reported as out of memory.
    if (!m_psa)
        throw EOleException(b.empty() ? E_INVALIDARG : E_OUTOFMEMORY);
}

SafeArrayHolder SafeArrayHolder::vector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    // SAFEARRAYBOUND puts the count before the lower bound, the reverse of the parameters here:
    // lowerBound 1 with 3 elements gives indices 1 to 3.
    return SafeArrayHolder(vt, {SAFEARRAYBOUND{elements, lowerBound}});
}

SafeArrayHolder SafeArrayHolder::copyOf(SAFEARRAY* psa)
{
    SafeArrayHolder h;
    OleCheck(SafeArrayCopy(psa, h.put()));
    return h;
}

SafeArrayHolder& SafeArrayHolder::operator=(const SafeArrayHolder& other)
{
    if (this != &other)
        *this = copyOf(other.m_psa);
    return *this;
}

SafeArrayHolder& SafeArrayHolder::operator=(SafeArrayHolder&& other) noexcept
{
    if (this != &other)
        attach(other.detach());
    return *this;
}

void SafeArrayHolder::reset() noexcept
{
    attach(nullptr);
}

void SafeArrayHolder::attach(SAFEARRAY* psa) noexcept
{
    SAFEARRAY* old = m_psa;
    m_psa = psa;
    SafeArrayDestroy(old);
}

SAFEARRAY* SafeArrayHolder::detach() noexcept
{
    SAFEARRAY* p = m_psa;
    m_psa = nullptr;
    return p;
}

SAFEARRAY** SafeArrayHolder::put() noexcept
{
    reset();
    return &m_psa;
}

// Reading goes through the one read-only view.
VARTYPE SafeArrayHolder::elementType() const
{
    return SafeArrayView(m_psa).elementType();
}

LONG SafeArrayHolder::lowerBound(UINT dim) const
{
    return SafeArrayView(m_psa).lowerBound(dim);
}

LONG SafeArrayHolder::upperBound(UINT dim) const
{
    return SafeArrayView(m_psa).upperBound(dim);
}

namespace {

std::vector<LONG> indexVector(SAFEARRAY* psa, std::initializer_list<LONG> indices)
{
    // SafeArrayPutElement reads cDims indices from a bare pointer, so a shorter list would be read
    // past its end. One index for a two-dimensional array throws here, as does a null array.
    if (!psa || indices.size() != psa->cDims)
        throw EOleException(DISP_E_BADINDEX);
    return std::vector<LONG>(indices);
}

} // namespace

void SafeArrayHolder::put(std::initializer_list<LONG> indices, const Variant& value)
{
    auto idx = indexVector(m_psa, indices);
    // SafeArrayPutElement takes an untyped pointer and interprets it by the array's element type,
    // so a VARIANT passed to another kind of array would be misread.
    if (elementType() != VT_VARIANT)
        throw EOleException(DISP_E_TYPEMISMATCH);
    OleCheck(SafeArrayPutElement(m_psa, idx.data(), const_cast<VARIANT*>(value.get())));
}

void SafeArrayHolder::putBStr(std::initializer_list<LONG> indices, std::u16string_view text)
{
    auto idx = indexVector(m_psa, indices);
    if (elementType() != VT_BSTR)
        throw EOleException(DISP_E_TYPEMISMATCH);
    BStr s(text);
    // For VT_BSTR the BSTR itself is passed, not its address. The array stores a copy, and s frees
    // its own string on return.
    OleCheck(SafeArrayPutElement(m_psa, idx.data(), s.get()));
}

Variant SafeArrayHolder::getVariant(std::initializer_list<LONG> indices) const
{
    return SafeArrayView(m_psa).element(indices);
}

std::u16string SafeArrayHolder::getU16(std::initializer_list<LONG> indices) const
{
    // Works for element types other than text too, as toU16() converts: a VT_I4 element of 42
    // comes back as "42".
    return getVariant(indices).toU16();
}

} // namespace com
