/*
 * Puts a chain of wrapper objects in front of a host application, so that a test can record what a
 * client passes to the host and make chosen parts of the host answer differently. makeHostSpy
 * wraps the application; its basket module, the module's basket and view, and the basket's
 * calculation and articles come back wrapped in turn, down to each article's item calculation.
 * What a wrapper does not change goes on to the real object it holds. The wrappers that record or
 * alter answers share the test's TSpyState by reference and look at it on each call, so a test can
 * change its settings between calls.
 */
#include "tests/organizer/client_hostspy.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Safecall.h"
#include "platform/com/ocidl.h"

using com::ComPtr;
using namespace WYICOM;
using XQBServer::_BasketModule;
using XQBServer::XQSApplication;
using XQBServer::XQSApplication2;

namespace clienttest {

namespace {

// Defines one method that passes its arguments on to FReal, which the class must have. Params and
// Args carry their own parentheses, so their commas do not split the macro arguments: (LONG i,
// BSTR* t) and (i, t) become the signature and the call.
#define SPY_FORWARD(Name, Params, Args)                                                                           \
    HRESULT Name Params override { return FReal->Name Args; }

// Stores the pointer with a reference for the caller, as COM expects of an out parameter. pObject
// keeps its own reference, so a wrapper passed in as a temporary outlives the call. A null pointer
// is handed out as null with S_OK.
template <class Out, class Object>
HRESULT handOut(const ComPtr<Object>& pObject, Out** pOut)
{
    *pOut = pObject.get();
    if (*pOut)
        (*pOut)->AddRef();
    return S_OK;
}

// What the real object hands out, behind a spy of type Spy; failures and nulls pass through as they are.
template <class Spy, class Out, class Get>
HRESULT spyOn(Get&& pGet, TSpyState& pState, Out** pOut)
{
    // real owns the reference the host gave and drops it on return; the new wrapper holds one of
    // its own. A wrapper is made on every call, so two calls for the same host object return
    // different pointers. *pOut is cleared before the check, so failures leave it null.
    ComPtr<Out> real;
    const HRESULT hr = pGet(real.put());
    *pOut = nullptr;
    if (FAILED(hr) || !real)
        return hr;
    return handOut(com::make<Spy>(real, pState), pOut);
}

// Notes the VARIANT's type, not its value: a double (VT_R8, which is 5) set for customer discount
// 0 gives "customer 0 VT 5".
QString variantTypeText(const char* pKind, LONG pIndex, const VARIANT& pValue)
{
    return QStringLiteral("%1 %2 VT %3").arg(QLatin1String(pKind)).arg(pIndex).arg(pValue.vt);
}

// The two setters that take a discount value as a VARIANT are written out so that they can note
// its type; the other members are passed on unchanged.
class TSpyCalc final : public com::NoDispatch<com::ComObject<TSpyCalc, WYICOM::ItemCalculation>> {
public:
    TSpyCalc(ComPtr<WYICOM::ItemCalculation> pReal, TSpyState& pState) : FReal(std::move(pReal)), FState(pState) {}

    SPY_FORWARD(get_ListPrice, (VARIANT * p), (p))
    SPY_FORWARD(PurchasePrice, (VARIANT_BOOL g, VARIANT* p), (g, p))
    SPY_FORWARD(get_PurchaseConditions, (VARIANT * p), (p))
    SPY_FORWARD(get_SalesConditions, (VARIANT * p), (p))
    SPY_FORWARD(customerDiscountCount, (LONG * c), (c))
    SPY_FORWARD(getCustomerDiscountText, (LONG i, BSTR* t), (i, t))
    SPY_FORWARD(setCustomerDiscountText, (LONG i, BSTR t), (i, t))
    SPY_FORWARD(getCustomerDiscountVisible, (LONG i, VARIANT_BOOL* v), (i, v))
    SPY_FORWARD(setCustomerDiscountVisible, (LONG i, VARIANT_BOOL v), (i, v))
    SPY_FORWARD(getCustomerDiscountValue, (LONG i, VARIANT* v), (i, v))
    SPY_FORWARD(removeCustomerDiscount, (LONG i), (i))
    SPY_FORWARD(addCustomerDiscount, (LONG i), (i))
    SPY_FORWARD(prepareCustomerDiscounts, (), ())
    SPY_FORWARD(vendorDiscountCount, (LONG * c), (c))
    SPY_FORWARD(setVendorDiscountText, (LONG i, BSTR t), (i, t))
    SPY_FORWARD(getVendorDiscountText, (LONG i, BSTR* t), (i, t))
    SPY_FORWARD(setVendorDiscountVisible, (LONG i, VARIANT_BOOL v), (i, v))
    SPY_FORWARD(getVendorDiscountVisible, (LONG i, VARIANT_BOOL* v), (i, v))
    SPY_FORWARD(getVendorDiscountValue, (LONG i, VARIANT* v), (i, v))
    SPY_FORWARD(addVendorDiscount, (LONG i), (i))
    SPY_FORWARD(removeVendorDiscount, (LONG i), (i))
    SPY_FORWARD(prepareVendorDiscounts, (), ())

    HRESULT setCustomerDiscountValue(LONG i, VARIANT v) override
    {
        // Noted before the call is passed on, so a value the host refuses is in the list too.
        FState.valueTypes.append(variantTypeText("customer", i, v));
        return FReal->setCustomerDiscountValue(i, v);
    }
    HRESULT setVendorDiscountValue(LONG i, VARIANT v) override
    {
        FState.valueTypes.append(variantTypeText("vendor", i, v));
        return FReal->setVendorDiscountValue(i, v);
    }

private:
    ComPtr<WYICOM::ItemCalculation> FReal;
    // A reference, not a copy: the test's state must outlive the wrappers that hold it, including
    // those a client still keeps.
    TSpyState& FState;
};

class TSpyArticle final : public com::NoDispatch<com::ComObject<TSpyArticle, BasketArticle>> {
public:
    TSpyArticle(ComPtr<BasketArticle> pReal, TSpyState& pState) : FReal(std::move(pReal)), FState(pState) {}

    SPY_FORWARD(get_BaseArticleNumber, (BSTR * v), (v))
    SPY_FORWARD(get_Quantity, (double* v), (v))
    SPY_FORWARD(get_VariantCode, (BSTR * v), (v))
    SPY_FORWARD(get_ManufacturerId, (BSTR * v), (v))
    SPY_FORWARD(get_ArticleNumber, (LONG k, BSTR* v), (k, v))
    SPY_FORWARD(get_SeriesId, (BSTR * v), (v))
    SPY_FORWARD(get_ShortText, (BSTR * v), (v))
    SPY_FORWARD(get_LongText, (BSTR * v), (v))
    SPY_FORWARD(get_VariantText, (BSTR * v), (v))

    HRESULT ItemCalculation(LONG flags, WYICOM::ItemCalculation** calculation) override
    {
        // flags go to the host unchanged. The type is written with its namespace because inside
        // this class the plain name ItemCalculation means the method.
        return spyOn<TSpyCalc>(
            [&](WYICOM::ItemCalculation** pReal) { return FReal->ItemCalculation(flags, pReal); }, FState,
            calculation);
    }

private:
    ComPtr<BasketArticle> FReal;
    TSpyState& FState;
};

// The connection points of the real object, for a spy that stands in for it.
HRESULT realConnectionPoints(IUnknown* pReal, REFIID pRiid, void** pObject)
{
    // Clients that connect event sinks get the real object's connection points, so the host's own
    // events reach them. Any other interface is refused here, since handing out the real one would
    // let the client go past the wrapper.
    if (!IsEqualGUID(pRiid, com::iidOf<IConnectionPointContainer>()))
        return E_NOINTERFACE;
    return pReal->QueryInterface(pRiid, pObject);
}

class TSpyBasketCalc final
    : public com::NoDispatch<com::ComObject<TSpyBasketCalc, BasketCalculation, HeaderCalculation>> {
public:
    // FHeader is queried from FReal because pReal has already been moved from. This relies on
    // FReal being declared before FHeader, as members are initialized in the order of declaration.
    TSpyBasketCalc(ComPtr<BasketCalculation> pReal, TSpyState& pState)
        : FReal(std::move(pReal)), FHeader(FReal.try_query<HeaderCalculation>()), FState(pState)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // The class implements HeaderCalculation, so the interface has to be refused by hand,
        // either when the test wants a host without it or when the real object lacks it. The
        // second case also keeps clients that ask here away from the header members, which use
        // FHeader unchecked.
        if (IsEqualGUID(riid, com::iidOf<HeaderCalculation>()) && (FState.refuseHeaderCalculation || !FHeader)) {
            if (object)
                *object = nullptr;
            return E_NOINTERFACE;
        }
        return NoDispatch::QueryInterface(riid, object);
    }

    SPY_FORWARD(get_NetTotal, (VARIANT * v), (v))
    SPY_FORWARD(get_GrossTotal, (VARIANT * v), (v))

#define SPY_HEADER(Name, Params, Args)                                                                            \
    HRESULT Name Params override { return refused(u## #Name) ? E_FAIL : FHeader->Name Args; }
    SPY_HEADER(GetLineCount, (LONG g, LONG* c), (g, c))
    SPY_HEADER(GetLineKind, (LONG g, LONG i, LONG* k), (g, i, k))
    SPY_HEADER(GetLineLabel, (LONG g, LONG i, BSTR* l), (g, i, l))
    SPY_HEADER(SetLineLabel, (LONG g, LONG i, BSTR l), (g, i, l))
    SPY_HEADER(SetLineKind, (LONG g, LONG i, LONG k), (g, i, k))
    SPY_HEADER(GetLineAmount, (LONG g, LONG i, VARIANT* v), (g, i, v))
    SPY_HEADER(GetLineTotal, (LONG g, LONG i, VARIANT* v), (g, i, v))
    SPY_HEADER(SetLineAmount, (LONG g, LONG i, VARIANT v), (g, i, v))
    SPY_HEADER(SetLineTotal, (LONG g, LONG i, VARIANT v), (g, i, v))
    SPY_HEADER(AddLine, (LONG g, LONG i), (g, i))
    SPY_HEADER(RemoveLine, (LONG g, LONG i), (g, i))
#undef SPY_HEADER

private:
    // True (with the error info set as a host would) when the test made this member fail.
    bool refused(std::u16string_view pMember) const
    {
        // failingHeaderCall holds a member's plain name. With "AddLine" in it, AddLine answers
        // E_FAIL without reaching the host, while the other header members are still passed on.
        if (FState.failingHeaderCall != QString::fromStdU16String(std::u16string(pMember)))
            return false;
        com::setErrorInfo({com::iidOf<HeaderCalculation>(), u"vanthost"}, kSpyHeaderFailure.toStdU16String());
        return true;
    }

    ComPtr<BasketCalculation> FReal;
    ComPtr<HeaderCalculation> FHeader;
    TSpyState& FState;
};

class TSpyBasket final : public com::NoDispatch<com::ComObject<TSpyBasket, Basket2, BasketConfig>> {
public:
    TSpyBasket(ComPtr<_Basket> pReal, TSpyState& pState)
        : FReal(std::move(pReal)), FReal2(FReal.try_query<Basket2>()), FConfig(FReal.try_query<BasketConfig>()),
          FState(pState)
    {
    }

    SPY_FORWARD(get_ItemCount, (LONG * c), (c))
    SPY_FORWARD(get_IsModified, (VARIANT_BOOL * v), (v))
    SPY_FORWARD(get_ItemKeys, (VARIANT * k), (k))

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Basket2 can be refused by the test or for want of a real one, BasketConfig just for want
        // of a real one. The out pointer is cleared along with E_NOINTERFACE, as COM requires.
        if ((IsEqualGUID(riid, com::iidOf<Basket2>()) && (FState.refuseBasket2 || !FReal2))
            || (IsEqualGUID(riid, com::iidOf<BasketConfig>()) && !FConfig)) {
            if (object)
                *object = nullptr;
            return E_NOINTERFACE;
        }
        return NoDispatch::QueryInterface(riid, object);
    }

    HRESULT Calculation(VARIANT_BOOL copy, BasketCalculation** calculation) override
    {
        return spyOn<TSpyBasketCalc>(
            [&](BasketCalculation** pReal) { return FReal->Calculation(copy, pReal); }, FState, calculation);
    }

    // Articles come back behind the spy; anything else as the host gave it.
    HRESULT Item(BSTR key, IDispatch** item) override
    {
        ComPtr<IDispatch> real;
        const HRESULT hr = FReal->Item(key, real.put());
        *item = nullptr;
        if (FAILED(hr))
            return hr;
        // The query decides what the item is: one that offers BasketArticle is wrapped so that its
        // calculation can be watched.
        if (const auto article = real.try_query<BasketArticle>())
            return handOut(com::make<TSpyArticle>(article, FState), item);
        return handOut(real, item);
    }

    // The currency list and the basket's configuration as the host has them (Basket2 may be refused above).
    HRESULT get_CurrencyList(CurrencyList** list) override { return FReal2->get_CurrencyList(list); }
    // FConfig is used unchecked here: QueryInterface refuses BasketConfig when it is empty, so a
    // client that asked there has a real configuration behind these calls.
    HRESULT get_Currency(BSTR* code) override { return FConfig->get_Currency(code); }
    HRESULT put_Currency(BSTR code) override { return FConfig->put_Currency(code); }
    HRESULT get_VAT(VARIANT* value) override { return FConfig->get_VAT(value); }

private:
    ComPtr<_Basket> FReal;
    ComPtr<Basket2> FReal2;
    ComPtr<BasketConfig> FConfig;
    TSpyState& FState;
};

// A view item whose data is missing: get_ItemData succeeds with a null pointer, while id, text,
// quantity and the rest still come from the real item. It changes nothing by the test's settings
// and so takes no state.
class TSpyViewItem final : public com::NoDispatch<com::ComObject<TSpyViewItem, BasketViewItem, WYICOM::BasketItem>> {
public:
    explicit TSpyViewItem(ComPtr<BasketViewItem> pReal)
        : FReal(std::move(pReal)), FShown(FReal.query<WYICOM::BasketItem>())
    {
    }

    SPY_FORWARD(get_Id, (BSTR * v), (v))
    SPY_FORWARD(get_ParentId, (BSTR * v), (v))
    HRESULT get_ItemData(IDispatch** data) override
    {
        *data = nullptr;
        return S_OK;
    }
    HRESULT get_PositionNumber(BSTR* v) override { return FShown->get_PositionNumber(v); }
    HRESULT get_Text(BSTR* v) override { return FShown->get_Text(v); }
    HRESULT get_Quantity(double* v) override { return FShown->get_Quantity(v); }
    HRESULT get_ItemType(LONG* v) override { return FShown->get_ItemType(v); }

private:
    ComPtr<BasketViewItem> FReal;
    ComPtr<WYICOM::BasketItem> FShown;
};

class TSpyView final : public com::NoDispatch<com::ComObject<TSpyView, _BasketView>> {
public:
    TSpyView(ComPtr<_BasketView> pReal, TSpyState& pState) : FReal(std::move(pReal)), FState(pState) {}

    SPY_FORWARD(get_Name, (BSTR * v), (v))
    SPY_FORWARD(get_ItemCount, (LONG * c), (c))
    SPY_FORWARD(get_ItemIds, (VARIANT * v), (v))
    SPY_FORWARD(put_Selection, (VARIANT v), (v))

    HRESULT get_Selection(VARIANT* ids) override
    {
        // Without a selection set by the test, the real one is returned. Otherwise a fresh VARIANT
        // is built and detached into ids, so the caller owns it and the test's value stays for the
        // next call. put_Selection still goes to the real view and does not change the test's
        // value.
        if (!FState.selection)
            return FReal->get_Selection(ids);
        com::Variant(*FState.selection).detach(ids);
        return S_OK;
    }
    HRESULT Item(BSTR viewId, BasketViewItem** item) override
    {
        *item = nullptr;
        // Three outcomes: an id in idsWithoutItem succeeds with null and the host is not asked, an
        // id in idsWithoutData gets an item without data, and any other gets the real item
        // unwrapped. An id in both lists counts as having no item.
        const QString id = QString::fromStdU16String(std::u16string(com::BStr::view(viewId)));
        if (FState.idsWithoutItem.contains(id))
            return S_OK;
        ComPtr<BasketViewItem> real;
        const HRESULT hr = FReal->Item(viewId, real.put());
        if (FAILED(hr))
            return hr;
        if (FState.idsWithoutData.contains(id))
            return handOut(com::make<TSpyViewItem>(real), item);
        return handOut(real, item);
    }

private:
    ComPtr<_BasketView> FReal;
    TSpyState& FState;
};

class TSpyModule final : public com::NoDispatch<com::ComObject<TSpyModule, _BasketModule>> {
public:
    TSpyModule(ComPtr<_BasketModule> pReal, TSpyState& pState) : FReal(std::move(pReal)), FState(pState) {}

    HRESULT get_Basket(_Basket** basket) override
    {
        return spyOn<TSpyBasket>([&](_Basket** pReal) { return FReal->get_Basket(pReal); }, FState, basket);
    }
    HRESULT get_CurrentView(_BasketView** view) override
    {
        return spyOn<TSpyView>([&](_BasketView** pReal) { return FReal->get_CurrentView(pReal); }, FState, view);
    }

protected:
    HRESULT queryOtherInterface(REFIID riid, void** object) override
    {
        return realConnectionPoints(FReal.get(), riid, object);
    }

private:
    ComPtr<_BasketModule> FReal;
    TSpyState& FState;
};

class TSpyApplication final : public com::NoDispatch<com::ComObject<TSpyApplication, XQSApplication2>> {
public:
    TSpyApplication(ComPtr<XQSApplication> pReal, TSpyState& pState)
        : FReal(std::move(pReal)), FReal2(FReal.try_query<XQSApplication2>()), FState(pState)
    {
    }

    // The project manager and the active module are the host's own objects, not wrapped. A basket
    // reached through them is neither recorded nor altered; the way to the wrappers is
    // get_BasketModule.
    SPY_FORWARD(get_ApplicationName, (BSTR * v), (v))
    SPY_FORWARD(get_ExeName, (BSTR * v), (v))
    SPY_FORWARD(get_ProjectManager, (_ProjectManager * *m), (m))
    SPY_FORWARD(GetActiveModule, (IDispatch * *m), (m))
    SPY_FORWARD(get_MainWindow, (LONG * h), (h))
    HRESULT SetProperty(BSTR k, BSTR v) override { return FReal2 ? FReal2->SetProperty(k, v) : E_NOTIMPL; }
    // XQSApplication2 is implemented even if the real application lacks it; its members then
    // answer E_NOTIMPL instead of using an empty FReal2.
    HRESULT GetProperty(BSTR k, BSTR* v) override { return FReal2 ? FReal2->GetProperty(k, v) : E_NOTIMPL; }
    HRESULT get_Locale(Locale** l) override { return FReal2 ? FReal2->get_Locale(l) : E_NOTIMPL; }

    HRESULT get_BasketModule(_BasketModule** module) override
    {
        return spyOn<TSpyModule>([&](_BasketModule** pReal) { return FReal->get_BasketModule(pReal); }, FState, module);
    }

protected:
    HRESULT queryOtherInterface(REFIID riid, void** object) override
    {
        return realConnectionPoints(FReal.get(), riid, object);
    }

private:
    ComPtr<XQSApplication> FReal;
    ComPtr<XQSApplication2> FReal2;
    TSpyState& FState;
};

#undef SPY_FORWARD

} // namespace

ComPtr<XQSApplication> makeHostSpy(XQSApplication* pReal, TSpyState& pState)
{
    const auto spy = com::make<TSpyApplication>(ComPtr<XQSApplication>(pReal), pState);
    // The returned pointer needs its own reference, because spy gives up its one when this
    // function ends.
    return ComPtr<XQSApplication>(static_cast<XQSApplication*>(spy.get()));
}

} // namespace clienttest
