#pragma once
// TDiscount, the small reference-counted object behind IDiscount (caption, value in percent, visibility), and the
// DiscountArray that the contact manager's discount reads return: a zero-based VARIANT vector whose elements hold
// the IUnknown of one TDiscount each, with the bounds 0..-1 when nothing applies. Used by TRolvane. Depends on the
// COM declarations and the discount reader's line type.

#include "contacts/data/DiscountReader.h"
#include "platform/com/ComObject.h"
#include "platform/com/Holders.h"
#include "typelibs/Rolvane_TLB.h"

#include <QList>
#include <QString>

class TDiscount final : public com::ComObject<TDiscount, Rolvane::IDiscount> {
public:
    TDiscount() = default;

    // Failures (a null out pointer, no memory) return E_UNEXPECTED without an error description.
    HRESULT get_Caption(BSTR* Value) override;
    HRESULT put_Caption(BSTR Value) override;
    HRESULT get_Value(double* Value) override;
    HRESULT put_Value(double Value) override;
    HRESULT get_Visible(VARIANT_BOOL* Value) override;
    HRESULT put_Visible(VARIANT_BOOL Value) override;

private:
    std::u16string FCaption;
    double FValue = 0;
    bool FVisible = false;
};

// The DiscountArray of the lines, in their order.
com::SafeArrayHolder makeDiscountArray(const QList<discount::DiscountLine>& lines);
