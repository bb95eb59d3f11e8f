/*
 * Holds one discount's caption, value and visibility behind COM accessors, and packs a list of
 * discount lines into a VARIANT vector of such objects. The packing fills each object through the
 * same put methods that a COM caller uses.
 */
#include "contacts/com/Discount_IMPL.h"

#include "contacts/com/ComBoundary_p.h"
#include "platform/qtcom/QStringBstr.h"

HRESULT TDiscount::get_Caption(BSTR* Value)
{
    return quietGuard([&] {
        if (!Value)
            return E_UNEXPECTED;
        *Value = com::BStr(FCaption).detach();
        return S_OK;
    });
}

HRESULT TDiscount::put_Caption(BSTR Value)
{
    return quietGuard([&] { FCaption = com::BStr::view(Value); });
}

HRESULT TDiscount::get_Value(double* Value)
{
    if (!Value)
        return E_UNEXPECTED;
    *Value = FValue;
    return S_OK;
}

HRESULT TDiscount::put_Value(double Value)
{
    FValue = Value;
    return S_OK;
}

HRESULT TDiscount::get_Visible(VARIANT_BOOL* Value)
{
    if (!Value)
        return E_UNEXPECTED;
    *Value = FVisible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT TDiscount::put_Visible(VARIANT_BOOL Value)
{
    // Any nonzero value counts as true: a caller that passes 1 still reads back VARIANT_TRUE,
    // which is -1.
    FVisible = Value != 0;
    return S_OK;
}

com::SafeArrayHolder makeDiscountArray(const QList<discount::DiscountLine>& lines)
{
    com::SafeArrayHolder array = com::SafeArrayHolder::vector(VT_VARIANT, 0, ULONG(lines.size()));
    LONG index = 0;
    for (const discount::DiscountLine& line : lines) {
        com::ComPtr<TDiscount> item = com::make<TDiscount>();
        // put_Caption turns an exception into an HRESULT, so without this check a caption that
        // could not be stored would go unnoticed.
        com::OleCheck(item->put_Caption(com::toBStr(line.caption).get()));
        com::OleCheck(item->put_Value(line.value));
        com::OleCheck(item->put_Visible(line.visible ? VARIANT_TRUE : VARIANT_FALSE));
        array.put({index++}, com::Variant(item->unknown()));
    }
    return array;
}
