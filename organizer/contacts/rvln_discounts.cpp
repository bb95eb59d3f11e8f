#include "organizer/contacts/rvln_discounts.h"

#include "foundation/fCursors.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "platform/com/Holders.h"
#include "platform/com/SafeArrayView.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <QStringList>

#include <vector>

using com::BStr;
using com::ComPtr;
using com::OleCheck;
using com::toBStr;
using com::toQString;

namespace {

// The host's item type of text items; they carry no article and get no discounts.
constexpr LONG kTextItemType = 14;

// The selected view ids. A view without selection may answer VT_EMPTY or a value that is no array: both are an
// empty selection. Arrays of texts and of variants are read alike; more than one dimension has no meaning here.
QStringList selectionIds(const com::Variant& pSelection)
{
    const com::SafeArrayView ids = com::SafeArrayView::of(pSelection);
    if (ids.dims() == 0)
        return {};
    if (ids.dims() > 1)
        throw com::EOleException(E_INVALIDARG, u"The selection of the basket view has more than one dimension.");
    QStringList result;
    for (LONG i = ids.lowerBound(1); i <= ids.upperBound(1); ++i)
        result.append(toQString(ids.text({i})));
    return result;
}

struct TDiscountLine {
    BStr caption;
    double value = 0;
    bool visible = true;
};

// The IDiscount objects of a DiscountArray, read completely before the first line is written, so a malformed
// answer raises before the host's lines change.
std::vector<TDiscountLine> discountLines(const com::Variant& pDiscounts)
{
    const com::SafeArrayView elements = com::SafeArrayView::of(pDiscounts);
    if (elements.content() == com::SafeArrayView::Content::Nothing)
        return {};
    if (elements.dims() != 1)
        throw com::EOleException(DISP_E_TYPEMISMATCH, u"The discounts of the contact manager are no list.");
    std::vector<TDiscountLine> lines;
    for (LONG i = elements.lowerBound(1); i <= elements.upperBound(1); ++i) {
        const com::Variant element = elements.element({i});
        IUnknown* object = nullptr;
        if (element.vt() == VT_UNKNOWN)
            object = element.get()->punkVal;
        else if (element.vt() == VT_DISPATCH)
            object = element.get()->pdispVal;
        if (!object)
            throw com::EOleException(DISP_E_TYPEMISMATCH, u"A discount of the contact manager is no object.");
        const ComPtr<Rolvane::IDiscount> discount = com::query<Rolvane::IDiscount>(object);
        TDiscountLine line;
        OleCheck(discount->get_Caption(line.caption.put()));
        OleCheck(discount->get_Value(&line.value));
        VARIANT_BOOL visible = VARIANT_TRUE;
        OleCheck(discount->get_Visible(&visible));
        line.visible = visible != VARIANT_FALSE;
        lines.push_back(std::move(line));
    }
    return lines;
}

struct TArticleIds {
    QString baseArticleNumber;
    QString variantCode;
    QString seriesId;
    QString manufacturerId;
};

TArticleIds articleIds(WYICOM::BasketArticle& pArticle)
{
    TArticleIds ids;
    BStr text;
    OleCheck(pArticle.get_BaseArticleNumber(text.put()));
    ids.baseArticleNumber = toQString(text);
    OleCheck(pArticle.get_VariantCode(text.put()));
    ids.variantCode = toQString(text);
    OleCheck(pArticle.get_SeriesId(text.put()));
    ids.seriesId = toQString(text);
    OleCheck(pArticle.get_ManufacturerId(text.put()));
    ids.manufacturerId = toQString(text);
    return ids;
}

} // namespace

ComPtr<XQBServer::_BasketModule> TRolvaneDiscounts::basketModule() const
{
    ComPtr<XQBServer::_BasketModule> module;
    if (FApp)
        OleCheck(FApp->get_BasketModule(module.put()));
    return module;
}

ComPtr<WYICOM::_BasketView> TRolvaneDiscounts::currentView(XQBServer::_BasketModule* pModule) const
{
    ComPtr<WYICOM::_BasketView> view;
    if (pModule)
        OleCheck(pModule->get_CurrentView(view.put()));
    return view;
}

bool TRolvaneDiscounts::updateDiscountsSelected()
{
    const IAutoCursor cursor = autoWaitCursor();
    if (!FRolvane || FRolvane->Database().isEmpty())
        return false;
    const ComPtr<XQBServer::_BasketModule> module = basketModule();
    const ComPtr<WYICOM::_BasketView> view = currentView(module.get());
    if (!view)
        return false;
    com::Variant selection;
    OleCheck(view->get_Selection(selection.put()));
    bool result = true;
    for (const QString& id : selectionIds(selection))
        result = updateDiscountsSpecific(id) && result;
    return result;
}

bool TRolvaneDiscounts::updateDiscountsSpecific(const QString& pItemID)
{
    if (!FRolvane)
        return false;
    const ComPtr<XQBServer::_BasketModule> module = basketModule();
    const ComPtr<WYICOM::_BasketView> view = currentView(module.get());
    if (!view)
        return false;

    ComPtr<WYICOM::BasketViewItem> viewItem;
    OleCheck(view->Item(toBStr(pItemID).get(), viewItem.put()));
    // A selected id the view no longer shows, or a row without data, fails alone; the rest of the run goes on.
    if (!viewItem)
        return false;
    if (const auto shown = viewItem.try_query<WYICOM::BasketItem>()) {
        LONG type = 0;
        OleCheck(shown->get_ItemType(&type));
        if (type == kTextItemType)
            return false;
    }
    ComPtr<IDispatch> data;
    OleCheck(viewItem->get_ItemData(data.put()));
    if (!data)
        return false;
    BStr key;
    OleCheck(data.query<WYICOM::BasketItemData>()->get_Id(key.put()));

    ComPtr<WYICOM::_Basket> basket;
    OleCheck(module->get_Basket(basket.put()));
    if (!basket)
        return false;
    ComPtr<IDispatch> basketItem;
    OleCheck(basket->Item(key.get(), basketItem.put()));
    const ComPtr<WYICOM::BasketArticle> article = basketItem.try_query<WYICOM::BasketArticle>();
    if (!article)
        return false;
    ComPtr<WYICOM::ItemCalculation> calc;
    OleCheck(article->ItemCalculation(0, calc.put()));
    if (!calc)
        throw com::EOleException(E_POINTER, u"The article has no item calculation.");

    if (!FRolvane->ActiveContactUID().isEmpty()) {
        OleCheck(calc->prepareCustomerDiscounts());
        const TArticleIds ids = articleIds(*article);
        const std::vector<TDiscountLine> lines = discountLines(
            FRolvane->readDiscounts(ids.manufacturerId, ids.seriesId, ids.baseArticleNumber, ids.variantCode));
        LONG k = 0;
        for (const TDiscountLine& line : lines) {
            OleCheck(calc->addCustomerDiscount(k));
            // A new line is visible; only hidden ones are set.
            if (!line.visible)
                OleCheck(calc->setCustomerDiscountVisible(k, VARIANT_FALSE));
            OleCheck(calc->setCustomerDiscountValue(k, *com::Variant(line.value).get()));
            OleCheck(calc->setCustomerDiscountText(k, line.caption.get()));
            ++k;
        }
    }

    OleCheck(calc->prepareVendorDiscounts());
    // Only the first vendor line (index 0) stays; the contact manager's lines are appended after it, so applying
    // twice gives the same lines.
    LONG n = 0;
    OleCheck(calc->vendorDiscountCount(&n));
    while (n > 1) {
        OleCheck(calc->removeVendorDiscount(1));
        --n;
    }
    const TArticleIds ids = articleIds(*article);
    const std::vector<TDiscountLine> lines = discountLines(
        FRolvane->readVendorDiscounts(ids.manufacturerId, ids.seriesId, ids.baseArticleNumber, ids.variantCode));
    for (const TDiscountLine& line : lines) {
        LONG i = 0;
        OleCheck(calc->vendorDiscountCount(&i));
        OleCheck(calc->addVendorDiscount(i));
        if (!line.visible)
            OleCheck(calc->setVendorDiscountVisible(i, VARIANT_FALSE));
        OleCheck(calc->setVendorDiscountValue(i, *com::Variant(line.value).get()));
        OleCheck(calc->setVendorDiscountText(i, line.caption.get()));
    }
    return true;
}
