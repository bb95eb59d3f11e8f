#include "platform/com/Holders.h"

#include "platform/com/Safecall.h"

#include <cstring>
#include <vector>

namespace com {

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        auto continuation = [&](std::size_t k) {
            return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        };
        auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F); };
        if (b0 < 0x80) {
            cp = b0;
        } else if (b0 >= 0xC2 && b0 < 0xE0 && continuation(1)) {
            cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
            length = 2;
        } else if (b0 >= 0xE0 && b0 < 0xF0 && continuation(1) && continuation(2)) {
            const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                cp = c;
                length = 3;
            }
        } else if (b0 >= 0xF0 && b0 < 0xF5 && continuation(1) && continuation(2) && continuation(3)) {
            const char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                cp = c;
                length = 4;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// ---- BStr -----------------------------------------------------------------------------------------------------

BStr::BStr(std::u16string_view text)
{
    m_str = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!m_str)
        throw EOleException(E_OUTOFMEMORY);
}

BStr& BStr::operator=(const BStr& other)
{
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
    VariantInit(&m_v);
    OleCheck(VariantCopy(&m_v, &other));
}

Variant::Variant(Variant&& other) noexcept
{
    m_v = other.m_v;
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
    BStr s(text);
    m_v.vt = VT_BSTR;
    m_v.bstrVal = s.detach();
}

Variant::Variant(IUnknown* unknown) noexcept : Variant()
{
    m_v.vt = VT_UNKNOWN;
    m_v.punkVal = unknown;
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
    if (!array)
        return;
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
    Variant result;
    OleCheck(VariantChangeType(result.get(), &m_v, flags, vt));
    return result;
}

std::u16string Variant::toU16() const
{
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
    std::vector<SAFEARRAYBOUND> b(bounds);
    m_psa = SafeArrayCreate(vt, static_cast<UINT>(b.size()), b.data());
    if (!m_psa)
        throw EOleException(b.empty() ? E_INVALIDARG : E_OUTOFMEMORY);
}

SafeArrayHolder SafeArrayHolder::vector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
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

VARTYPE SafeArrayHolder::elementType() const
{
    VARTYPE vt = VT_EMPTY;
    OleCheck(SafeArrayGetVartype(m_psa, &vt));
    return vt;
}

LONG SafeArrayHolder::lowerBound(UINT dim) const
{
    LONG value = 0;
    OleCheck(SafeArrayGetLBound(m_psa, dim, &value));
    return value;
}

LONG SafeArrayHolder::upperBound(UINT dim) const
{
    LONG value = 0;
    OleCheck(SafeArrayGetUBound(m_psa, dim, &value));
    return value;
}

namespace {

std::vector<LONG> indexVector(SAFEARRAY* psa, std::initializer_list<LONG> indices)
{
    if (!psa || indices.size() != psa->cDims)
        throw EOleException(DISP_E_BADINDEX);
    return std::vector<LONG>(indices);
}

} // namespace

void SafeArrayHolder::put(std::initializer_list<LONG> indices, const Variant& value)
{
    auto idx = indexVector(m_psa, indices);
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
    OleCheck(SafeArrayPutElement(m_psa, idx.data(), s.get()));
}

Variant SafeArrayHolder::getVariant(std::initializer_list<LONG> indices) const
{
    auto idx = indexVector(m_psa, indices);
    const VARTYPE vt = elementType();
    Variant result;
    if (vt == VT_VARIANT) {
        OleCheck(SafeArrayGetElement(m_psa, idx.data(), result.put()));
        return result;
    }
    // Any other element type lands in the union member of its own type.
    VARIANT* v = result.put();
    OleCheck(SafeArrayGetElement(m_psa, idx.data(), vt == VT_DECIMAL ? static_cast<void*>(&v->decVal)
                                                                      : static_cast<void*>(&v->llVal)));
    v->vt = vt;
    return result;
}

std::u16string SafeArrayHolder::getU16(std::initializer_list<LONG> indices) const
{
    return getVariant(indices).toU16();
}

} // namespace com
