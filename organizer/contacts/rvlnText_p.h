#pragma once
// Texts across the contact manager's COM interface, for the contact-manager client units (cBasketRolvane,
// rvln_discounts): a QString as a BSTR holder and back, by content. QtCore and the COM holders only.

#include "platform/com/Holders.h"

#include <QString>

#include <string_view>

namespace rvlntext {

inline com::BStr bstr(const QString& pText)
{
    return com::BStr(pText.toStdU16String());
}

inline QString qstring(const com::BStr& pText)
{
    const std::u16string_view v = pText.view();
    return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size()));
}

} // namespace rvlntext
