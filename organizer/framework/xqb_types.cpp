#include "organizer/framework/xqb_types.h"

#include "platform/com/OleException.h"
#include "platform/com/SafeArrayView.h"
#include "platform/qtcom/QStringBstr.h"

namespace {

constexpr LONG kNewWrapperPositions = 3;

// The one place that reads and writes the elements of a wrapper's array in place. It takes arrays of VARIANT and
// of typed elements alike; a value that is no one-dimensional array has no positions. The wrapper owns the array
// (its own copy, never by reference), so this view only borrows it for one call; reading goes through the
// platform's array view.
class TElementArray {
public:
    explicit TElementArray(const VARIANT& pValue) : FView(com::SafeArrayView::of(pValue))
    {
        if (FView.dims() != 1)
            return;
        try {
            FType = FView.elementType();
            FLow = FView.lowerBound(1);
            FHigh = FView.upperBound(1);
            FArray = FView.get();
        } catch (const com::EOleException&) {
            FArray = nullptr;
        }
    }

    bool holds(LONG pIdx) const { return FArray && pIdx >= FLow && pIdx <= FHigh; }
    LONG low() const { return FArray ? FLow : 0; }
    LONG high() const { return FArray ? FHigh : -1; }

    com::Variant get(LONG pIdx) const
    {
        if (!holds(pIdx))
            return {};
        com::Variant element = FView.element({pIdx});
        if (!(element.vt() & VT_BYREF))
            return element;
        // An element held by reference reads as the value it points to.
        com::Variant value;
        check(VariantCopyInd(value.put(), element.get()));
        return value;
    }

    void put(LONG pIdx, const com::Variant& pValue)
    {
        if (!holds(pIdx))
            return;
        LONG index = pIdx;
        if (FType == VT_VARIANT) {
            check(SafeArrayPutElement(FArray, &index, const_cast<VARIANT*>(pValue.get())));
            return;
        }
        com::Variant typed;
        check(VariantChangeType(typed.get(), pValue.get(), 0, FType));
        VARIANT* v = typed.get();
        void* value = nullptr;
        switch (FType) {
        case VT_BSTR:
            value = v->bstrVal;
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            value = v->punkVal;
            break;
        case VT_DECIMAL:
            value = &v->decVal;
            break;
        default:
            value = &v->llVal;
            break;
        }
        check(SafeArrayPutElement(FArray, &index, value));
    }

private:
    // The platform's own code and text; the thread's error object belongs to whoever set it, not to us.
    static void check(HRESULT pHr)
    {
        if (FAILED(pHr))
            throw com::EOleException(pHr);
    }

    com::SafeArrayView FView;
    SAFEARRAY* FArray = nullptr;
    VARTYPE FType = VT_EMPTY;
    LONG FLow = 0;
    LONG FHigh = -1;
};

com::Variant converted(const com::Variant& pValue, VARTYPE pType)
{
    com::Variant result;
    const HRESULT hr = VariantChangeType(result.get(), pValue.get(), 0, pType);
    if (FAILED(hr))
        throw com::EOleException(hr);
    return result;
}

} // namespace

// ---- TXQBOleVarWrapper ----

TXQBOleVarWrapper::TXQBOleVarWrapper()
    : FVariant(com::SafeArrayHolder::vector(VT_VARIANT, 0, kNewWrapperPositions))
{
}

TXQBOleVarWrapper::TXQBOleVarWrapper(const VARIANT& pVariant) : TXQBOleVarWrapper()
{
    TXQBOleVarWrapper::SetVariant(pVariant);
}

void TXQBOleVarWrapper::SetVariant(const VARIANT& pValue)
{
    // Copied aside first: pValue may be (part of) what FVariant holds.
    com::Variant copy;
    const HRESULT hr = VariantCopyInd(copy.get(), &pValue);
    if (FAILED(hr))
        throw com::EOleException(hr);
    FVariant = std::move(copy);
}

LONG TXQBOleVarWrapper::LowBound() const
{
    return TElementArray(*FVariant.get()).low();
}

LONG TXQBOleVarWrapper::HighBound() const
{
    return TElementArray(*FVariant.get()).high();
}

com::Variant TXQBOleVarWrapper::getVarElem(LONG pIdx) const
{
    return TElementArray(*FVariant.get()).get(pIdx);
}

void TXQBOleVarWrapper::setVarElem(LONG pIdx, const com::Variant& pValue)
{
    TElementArray(*FVariant.get()).put(pIdx, pValue);
}

double TXQBOleVarWrapper::elemDouble(LONG pIdx) const
{
    return converted(getVarElem(pIdx), VT_R8).get()->dblVal;
}

QString TXQBOleVarWrapper::elemText(LONG pIdx) const
{
    return com::toQString(converted(getVarElem(pIdx), VT_BSTR).get()->bstrVal);
}

LONG TXQBOleVarWrapper::elemInt(LONG pIdx) const
{
    return converted(getVarElem(pIdx), VT_I4).get()->lVal;
}

bool TXQBOleVarWrapper::elemBool(LONG pIdx) const
{
    return converted(getVarElem(pIdx), VT_BOOL).get()->boolVal != VARIANT_FALSE;
}

// ---- subclasses ----

void TXQBCurreny::setSymbol(const QString& pValue)
{
    setVarElem(1, com::toVariant(pValue));
}

void TXQBCalcEntry::SetVariant(const VARIANT& pValue)
{
    TXQBOleVarWrapper::SetVariant(pValue);
    FCur.SetVariant(*getVarElem(1).get());
    FState = static_cast<TCalcEntryState>(elemInt(0));
}

void TXQBCalcItem::SetVariant(const VARIANT& pValue)
{
    TXQBOleVarWrapper::SetVariant(pValue);
    FType = static_cast<TCalcItemType>(elemInt(0));
    FShow = elemBool(1);
    FRelDisTax.SetVariant(*getVarElem(2).get());
    FSingle.SetVariant(*getVarElem(3).get());
    FSum.SetVariant(*getVarElem(4).get());
}

void TXQBArticleFeature::SetVariant(const VARIANT& pValue)
{
    TXQBOleVarWrapper::SetVariant(pValue);
    FNameKey = elemText(0);
    FNameStr = elemText(1);
    FValueKey = elemText(2);
    FValueStr = elemText(3);
}

void TXQBArticleFeature2::SetVariant(const VARIANT& pValue)
{
    TXQBArticleFeature::SetVariant(pValue);
    FFlags = elemInt(4);
}
