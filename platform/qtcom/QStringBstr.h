#pragma once
// The one conversion between Qt's QString and the COM boundary's UTF-16 texts: BSTR arguments, BStr holders, plain
// char16_t buffers of the platform API, and VARIANT values as text. Both sides are UTF-16, so every conversion copies
// the code units as they are (no normalisation, lone surrogates kept). A null BSTR is the empty text, as COM
// defines it.
//
// Header-only, for every unit above platform/com that speaks QString (foundation, both servers, the host). It lives
// beside platform/com, which stays free of Qt. Depends on the COM holders and QtCore.

#include "platform/com/Holders.h"

#include <QString>

#include <cstddef>
#include <string_view>

namespace com {

// ---- into QString -------------------------------------------------------------------------------------------------

inline QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// By the BSTR's length prefix, so embedded zeros are kept.
inline QString toQString(BSTR text)
{
    return toQString(BStr::view(text));
}

inline QString toQString(const BStr& text)
{
    return toQString(text.view());
}

// A VARIANT's value as text (VariantChangeType to VT_BSTR); throws EOleException (DISP_E_TYPEMISMATCH ...) when it
// has none.
inline QString textOfVariant(const VARIANT& value)
{
    return toQString(Variant(value).changedTo(VT_BSTR).get()->bstrVal);
}

inline QString textOfVariant(const Variant& value)
{
    return textOfVariant(*value.get());
}

// ---- out of QString -----------------------------------------------------------------------------------------------

// The text's own code units, valid while the QString lives unchanged. constData, not utf16(): utf16() detaches a
// string that wraps a literal, which would move a caller's constant.
inline std::u16string_view u16view(const QString& text)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()),
                               static_cast<std::size_t>(text.size()));
}

// A BSTR holder with the text (for an [in] argument: `toBStr(text).get()`).
inline BStr toBStr(const QString& text)
{
    return BStr(u16view(text));
}

// A new BSTR the caller owns: for an [out] BSTR* parameter.
inline BSTR newBstr(const QString& text)
{
    return toBStr(text).detach();
}

// A VT_BSTR variant with the text.
inline Variant toVariant(const QString& text)
{
    return Variant(u16view(text));
}

} // namespace com
