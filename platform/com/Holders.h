#pragma once
// RAII holders for the COM value types, so that every BSTR, VARIANT and SAFEARRAY has an owner from the line that
// creates it: BStr (SysFreeString), Variant (VariantClear), SafeArrayHolder (SafeArrayDestroy). Each has put() for
// out parameters (frees what it held first), detach() to hand ownership on, and copy and move with the value
// semantics of the type (deep copies). Conversions to and from std::u16string and UTF-8 std::string, free of Qt.
// Failures of the underlying functions throw EOleException. Depends on oleauto.h and OleException.h.

#include "platform/com/OleException.h"
#include "platform/com/oleauto.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace com {

// Malformed input (bad UTF-8, lone surrogates) becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

class BStr {
public:
    BStr() noexcept = default;
    BStr(std::u16string_view text);
    BStr(const char16_t* text) : BStr(text ? std::u16string_view(text) : std::u16string_view()) {}
    static BStr fromUtf8(std::string_view text) { return BStr(utf8ToUtf16(text)); }
    // Copies a BSTR the caller keeps.
    static BStr copyOf(BSTR text) { return BStr(view(text)); }
    // Takes over a BSTR the caller owned.
    static BStr attached(BSTR text) noexcept
    {
        BStr b;
        b.m_str = text;
        return b;
    }

    BStr(const BStr& other) : BStr(other.view()) {}
    BStr(BStr&& other) noexcept : m_str(other.detach()) {}
    BStr& operator=(const BStr& other);
    BStr& operator=(BStr&& other) noexcept;
    ~BStr() { reset(); }

    void reset() noexcept;
    void attach(BSTR text) noexcept;
    [[nodiscard]] BSTR detach() noexcept;
    // Frees what was held and hands out the slot for an out parameter.
    BSTR* put() noexcept;
    // A new BSTR with the same text for an out parameter the callee fills (the caller keeps this one).
    BSTR copy() const;

    BSTR get() const noexcept { return m_str; }
    UINT length() const noexcept { return SysStringLen(m_str); }
    bool empty() const noexcept { return length() == 0; }
    std::u16string_view view() const noexcept { return view(m_str); }
    std::u16string toU16() const { return std::u16string(view()); }
    std::string toUtf8() const { return utf16ToUtf8(view()); }

    static std::u16string_view view(BSTR text) noexcept
    {
        return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
    }

private:
    BSTR m_str = nullptr;
};

class SafeArrayHolder;

class Variant {
public:
    Variant() noexcept { VariantInit(&m_v); }
    Variant(const VARIANT& other);  // deep copy
    Variant(const Variant& other) : Variant(other.m_v) {}
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { VariantClear(&m_v); }

    // Typed constructors: VT_I4, VT_I2, VT_R8, VT_BOOL, VT_BSTR, VT_UNKNOWN/VT_DISPATCH (AddRef'd), VT_I8.
    Variant(LONG value) noexcept;
    Variant(SHORT value) noexcept;
    Variant(LONGLONG value) noexcept;
    Variant(double value) noexcept;
    Variant(bool value) noexcept;
    Variant(std::u16string_view text);
    Variant(const char16_t* text) : Variant(text ? std::u16string_view(text) : std::u16string_view()) {}
    Variant(IUnknown* unknown) noexcept;
    Variant(IDispatch* dispatch) noexcept;
    // Takes over the array (VT_ARRAY | its element type).
    Variant(SafeArrayHolder&& array);
    static Variant fromUtf8(std::string_view text) { return Variant(std::u16string_view(utf8ToUtf16(text))); }
    static Variant date(DATE value) noexcept;
    static Variant currency(LONGLONG scaledBy10000) noexcept;
    static Variant error(SCODE code) noexcept;
    static Variant null() noexcept;
    // Takes over a VARIANT the caller owned; source is left VT_EMPTY.
    static Variant attached(VARIANT& source) noexcept;

    void clear();
    // Clears and hands out the VARIANT for an out parameter.
    VARIANT* put();
    // Moves the value into an out parameter (which must hold nothing that needs freeing); this one becomes empty.
    void detach(VARIANT* out) noexcept;

    VARIANT* get() noexcept { return &m_v; }
    const VARIANT* get() const noexcept { return &m_v; }
    VARTYPE vt() const noexcept { return m_v.vt; }
    bool isEmpty() const noexcept { return m_v.vt == VT_EMPTY; }
    bool isNull() const noexcept { return m_v.vt == VT_NULL; }

    // VariantChangeType to the target; throws EOleException (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW ...).
    Variant changedTo(VARTYPE vt, USHORT flags = 0) const;
    std::u16string toU16() const;
    std::string toUtf8() const { return utf16ToUtf8(toU16()); }
    LONG toInt() const;
    double toDouble() const;
    bool toBool() const;
    DATE toDate() const;

private:
    VARIANT m_v;
};

class SafeArrayHolder {
public:
    SafeArrayHolder() noexcept = default;
    // A new array; throws EOleException(E_OUTOFMEMORY or E_INVALIDARG) when SafeArrayCreate fails.
    SafeArrayHolder(VARTYPE vt, std::initializer_list<SAFEARRAYBOUND> bounds);
    static SafeArrayHolder vector(VARTYPE vt, LONG lowerBound, ULONG elements);
    static SafeArrayHolder attached(SAFEARRAY* psa) noexcept
    {
        SafeArrayHolder h;
        h.m_psa = psa;
        return h;
    }
    static SafeArrayHolder copyOf(SAFEARRAY* psa);

    SafeArrayHolder(const SafeArrayHolder& other) : SafeArrayHolder(copyOf(other.m_psa)) {}
    SafeArrayHolder(SafeArrayHolder&& other) noexcept : m_psa(other.detach()) {}
    SafeArrayHolder& operator=(const SafeArrayHolder& other);
    SafeArrayHolder& operator=(SafeArrayHolder&& other) noexcept;
    ~SafeArrayHolder() { reset(); }

    void reset() noexcept;
    void attach(SAFEARRAY* psa) noexcept;
    [[nodiscard]] SAFEARRAY* detach() noexcept;
    SAFEARRAY** put() noexcept;

    SAFEARRAY* get() const noexcept { return m_psa; }
    explicit operator bool() const noexcept { return m_psa != nullptr; }
    UINT dims() const noexcept { return SafeArrayGetDim(m_psa); }
    VARTYPE elementType() const;
    // Bounds of dimension dim (1-based); throw EOleException(DISP_E_BADINDEX) for a dimension that does not exist.
    LONG lowerBound(UINT dim = 1) const;
    LONG upperBound(UINT dim = 1) const;

    // Element access by indices, first dimension first; each throws on a bad index or type.
    void put(std::initializer_list<LONG> indices, const Variant& value);  // for VT_VARIANT arrays
    void putBStr(std::initializer_list<LONG> indices, std::u16string_view text);  // for VT_BSTR arrays
    Variant getVariant(std::initializer_list<LONG> indices) const;  // any element type, as a Variant
    std::u16string getU16(std::initializer_list<LONG> indices) const;

private:
    SAFEARRAY* m_psa = nullptr;
};

} // namespace com
