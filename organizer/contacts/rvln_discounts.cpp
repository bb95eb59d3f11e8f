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

// What one request fetches once and shares between its items: the basket module, its current view, and the basket
// (fetched when the first item needs it).
struct TRolvaneDiscounts::TRequest {
    ComPtr<XQBServer::_BasketModule> module;
    ComPtr<WYICOM::_BasketView> view;
    ComPtr<WYICOM::_Basket> basket;
    bool basketFetched = false;
};

// An article's host objects: the article and its item calculation.
struct TRolvaneDiscounts::TArticle {
    ComPtr<WYICOM::BasketArticle> article;
    ComPtr<WYICOM::ItemCalculation> calc;
};

TRolvaneDiscounts::TRequest TRolvaneDiscounts::startRequest() const
{
    TRequest request;
    if (FApp)
        OleCheck(FApp->get_BasketModule(request.module.put()));
    if (request.module)
        OleCheck(request.module->get_CurrentView(request.view.put()));
    return request;
}

bool TRolvaneDiscounts::updateDiscountsSelected()
{
    const IAutoCursor cursor = autoWaitCursor();
    if (!FRolvane || FRolvane->Database().isEmpty())
        return false;
    TRequest request = startRequest();
    if (!request.view)
        return false;
    com::Variant selection;
    OleCheck(request.view->get_Selection(selection.put()));
    bool result = true;
    for (const QString& id : selectionIds(selection))
        result = applyToItem(request, id) && result;
    return result;
}

bool TRolvaneDiscounts::updateDiscountsSpecific(const QString& pItemID)
{
    if (!FRolvane)
        return false;
    TRequest request = startRequest();
    if (!request.view)
        return false;
    return applyToItem(request, pItemID);
}

bool TRolvaneDiscounts::applyToItem(TRequest& pRequest, const QString& pItemID)
{
    const TArticle item = resolveArticle(pRequest, pItemID);
    if (!item.article)
        return false;
    if (!FRolvane->ActiveContactUID().isEmpty())
        writeCustomerLines(*item.article, *item.calc);
    writeVendorLines(*item.article, *item.calc);
    return true;
}

TRolvaneDiscounts::TArticle TRolvaneDiscounts::resolveArticle(TRequest& pRequest, const QString& pItemID) const
{
    ComPtr<WYICOM::BasketViewItem> viewItem;
    OleCheck(pRequest.view->Item(toBStr(pItemID).get(), viewItem.put()));
    // A selected id the view no longer shows, or a row without data, fails alone; the rest of the run goes on.
    if (!viewItem)
        return {};
    if (const auto shown = viewItem.try_query<WYICOM::BasketItem>()) {
        LONG type = 0;
        OleCheck(shown->get_ItemType(&type));
        if (type == kTextItemType)
            return {};
    }
    ComPtr<IDispatch> data;
    OleCheck(viewItem->get_ItemData(data.put()));
    if (!data)
        return {};
    BStr key;
    OleCheck(data.query<WYICOM::BasketItemData>()->get_Id(key.put()));

    if (!pRequest.basketFetched) {
        OleCheck(pRequest.module->get_Basket(pRequest.basket.put()));
        pRequest.basketFetched = true;
    }
    if (!pRequest.basket)
        return {};
    ComPtr<IDispatch> basketItem;
    OleCheck(pRequest.basket->Item(key.get(), basketItem.put()));
    TArticle item;
    item.article = basketItem.try_query<WYICOM::BasketArticle>();
    if (!item.article)
        return {};
    OleCheck(item.article->ItemCalculation(0, item.calc.put()));
    if (!item.calc)
        throw com::EOleException(E_POINTER, u"The article has no item calculation.");
    return item;
}

void TRolvaneDiscounts::writeCustomerLines(WYICOM::BasketArticle& pArticle, WYICOM::ItemCalculation& pCalc) const
{
    OleCheck(pCalc.prepareCustomerDiscounts());
    const TArticleIds ids = articleIds(pArticle);
    const std::vector<TDiscountLine> lines = discountLines(
        FRolvane->readDiscounts(ids.manufacturerId, ids.seriesId, ids.baseArticleNumber, ids.variantCode));
    LONG k = 0;
    for (const TDiscountLine& line : lines) {
        OleCheck(pCalc.addCustomerDiscount(k));
        // A new line is visible; only hidden ones are set.
        if (!line.visible)
            OleCheck(pCalc.setCustomerDiscountVisible(k, VARIANT_FALSE));
        OleCheck(pCalc.setCustomerDiscountValue(k, *com::Variant(line.value).get()));
        OleCheck(pCalc.setCustomerDiscountText(k, line.caption.get()));
        ++k;
    }
}

void TRolvaneDiscounts::writeVendorLines(WYICOM::BasketArticle& pArticle, WYICOM::ItemCalculation& pCalc) const
{
    OleCheck(pCalc.prepareVendorDiscounts());
    // Only the first vendor line (index 0) stays; the contact manager's lines are appended after it, so applying
    // twice gives the same lines.
    LONG n = 0;
    OleCheck(pCalc.vendorDiscountCount(&n));
    while (n > 1) {
        OleCheck(pCalc.removeVendorDiscount(1));
        --n;
    }
    const TArticleIds ids = articleIds(pArticle);
    const std::vector<TDiscountLine> lines = discountLines(
        FRolvane->readVendorDiscounts(ids.manufacturerId, ids.seriesId, ids.baseArticleNumber, ids.variantCode));
    for (const TDiscountLine& line : lines) {
        LONG i = 0;
        OleCheck(pCalc.vendorDiscountCount(&i));
        OleCheck(pCalc.addVendorDiscount(i));
        if (!line.visible)
            OleCheck(pCalc.setVendorDiscountVisible(i, VARIANT_FALSE));
        OleCheck(pCalc.setVendorDiscountValue(i, *com::Variant(line.value).get()));
        OleCheck(pCalc.setVendorDiscountText(i, line.caption.get()));
    }
}
