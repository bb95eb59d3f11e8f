/*
 * Moves header discounts and surcharges from the stored basket document into memory, and from
 * there into the host's header calculation. loadDiscounts resets the items, fills them by stored
 * index and can then remove the stored nodes; transferToXQBCalculation later writes them line by
 * line through writeLine. The items are the only link between the two steps, so loading must come
 * first. Percent and IsAbsolute are loaded but not passed on to the calculation.
 */
#include "organizer/contacts/cBKDiscounts.h"

#include "foundation/fAppLogInt.h"
#include "foundation/fParse.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <utility>

using com::ComPtr;
using com::OleCheck;
using WYICOM::DomNode;

namespace {

const QString kLogFacility = QStringLiteral("cBKDiscounts");
const QString kDiscountNode = QStringLiteral("discount");

// The text of pParent's child pName; empty when there is none.
QString childText(TVANTBasketDOM& pDOM, DomNode* pParent, const QString& pName)
{
    return pDOM.getNodeText(pDOM.findFirstNode(pParent, pName).get(), QString());
}

// A decimal integer, pDefault when the text is none.
int decimalOr(const QString& pText, int pDefault)
{
    // The whole text must be a number: "12a" gives the default, not 12.
    bool ok = false;
    const int value = pText.toInt(&ok, 10);
    return ok ? value : pDefault;
}

void removeFromParent(DomNode* pNode)
{
    ComPtr<DomNode> parent;
    OleCheck(pNode->get_parentNode(parent.put()));
    // A node without a parent is already detached, so there is nothing to remove.
    if (!parent)
        return;
    ComPtr<DomNode> removed;
    OleCheck(parent->removeChild(pNode, removed.put()));
}

} // namespace

// ---- TBKDiscount ----

TBKDiscount::TBKDiscount(TBKDiscounts* pOwner) : FOwner(pOwner)
{
    clear();
}

void TBKDiscount::clear()
{
    Absolut = 0;
    Percent = 0;
    IsAbsolute = false;
    Typ = bdtEmpty;
    Total = 0;
    // The default label comes from the owner; an item without an owner starts with an empty one.
    Text = FOwner ? FOwner->DefaultDiscountText() : QString();
    DiscountBase = 0;
}

// ---- TBKDiscounts ----

TBKDiscounts::TBKDiscounts() = default;

// The item is held by unique_ptr, so the returned reference stays valid when more items are added.
TBKDiscount& TBKDiscounts::Add()
{
    FItems.push_back(std::make_unique<TBKDiscount>(this));
    return *FItems.back();
}

void TBKDiscounts::loadDiscounts(bool pCanCreate, bool pRemoveDicountsNodes)
{
    // Runs before the document is checked, so without a document or stored discounts the items end
    // up reset instead of keeping old values. Their number does not shrink.
    for (const auto& item : FItems)
        item->clear();
    if (!FBskDOM)
        return;
    TVANTBasketDOM& dom = *FBskDOM;
    const ComPtr<DomNode> stored = dom.findFirstNode(nullptr, OrgPaths::CalcDiscountsNode);
    if (!stored)
        return;

    for (const auto& child : TVANTBasketDOM::childNodes(stored.get())) {
        if (TVANTBasketDOM::nodeName(child.get()) != kDiscountNode)
            continue;
        // A missing or unreadable index becomes -1, which adds no items below and is then skipped.
        int index = decimalOr(childText(dom, child.get(), QStringLiteral("index")), -1);
        // This limit also bounds the loop that adds items, so one huge stored index cannot create
        // a huge list.
        if (index >= kMaxStoredIndex) {
            appLog(QStringLiteral("A stored header discount has the index %1; indices from %2 on are skipped.")
                       .arg(index)
                       .arg(kMaxStoredIndex),
                   omtWarning, kLogFacility);
            index = -1;
        }
        if (pCanCreate)
            while (Count() <= index)
                Add();
        if (index < 0 || index >= Count())
            continue;
        TBKDiscount& item = Items(index);
        item.Percent = pointStrToFloat(childText(dom, child.get(), QStringLiteral("percent")));
        item.Absolut = pointStrToFloat(childText(dom, child.get(), QStringLiteral("value")));
        item.Total = pointStrToFloat(childText(dom, child.get(), QStringLiteral("total")));
        // Only the exact text "1" means relative; a missing or different value makes the discount
        // absolute.
        item.IsAbsolute = childText(dom, child.get(), QStringLiteral("relative")) != QLatin1String("1");
        const int type = decimalOr(childText(dom, child.get(), QStringLiteral("type")), 0);
        if (type < bdtEmpty || type > bdtDiscount)
            appLog(QStringLiteral("The stored header discount %1 has the unknown type %2; it is not transferred.")
                       .arg(index)
                       .arg(type),
                   omtWarning, kLogFacility);
        item.Typ = static_cast<TBKDiscountType>(type);
        item.Text = childText(dom, child.get(), QStringLiteral("label"));
    }

    // Removal waits until the loop has read all children of the stored node.
    if (pRemoveDicountsNodes)
        removeDiscountsNodes();
}

// Also removes the stored total, but only when the discounts node exists; the result tells whether
// that node was found.
bool TBKDiscounts::removeDiscountsNodes()
{
    if (!FBskDOM)
        return false;
    const ComPtr<DomNode> stored = FBskDOM->findFirstNode(nullptr, OrgPaths::CalcDiscountsNode);
    if (!stored)
        return false;
    removeFromParent(stored.get());
    if (const ComPtr<DomNode> total = FBskDOM->findFirstNode(nullptr, OrgPaths::CalcTotalNode))
        removeFromParent(total.get());
    return true;
}

int TBKDiscounts::transferToXQBCalculation(WYICOM::_Basket* pBasket, bool* pOffered)
{
    // Set to true only once a header calculation is found, so a caller can tell a result of 0 for
    // lack of items from one for lack of a calculation.
    if (pOffered)
        *pOffered = false;
    if (!pBasket)
        return 0;
    // The live calculation: a copy would take the lines and forget them.
    ComPtr<WYICOM::BasketCalculation> calculation;
    OleCheck(pBasket->Calculation(VARIANT_FALSE, calculation.put()));
    if (!calculation)
        return 0;
    const auto header = calculation.try_query<WYICOM::HeaderCalculation>();
    if (!header)
        return 0;
    if (pOffered)
        *pOffered = true;

    int written = 0;
    const std::pair<TBKDiscountType, LONG> order[] = {{bdtDiscount, kDiscountGroup}, {bdtSurCharge, kSurchargeGroup}};
    for (const auto& [type, group] : order) {
        LONG line = 0;
        for (const auto& item : FItems) {
            if (item->Typ != type)
                continue;
            writeLine(header.get(), group, line++, *item);
            ++written;
        }
    }
    return written;
}

void TBKDiscounts::writeLine(WYICOM::HeaderCalculation* pCalc, LONG pGroup, LONG pLine, const TBKDiscount& pItem)
{
    LONG count = 0;
    OleCheck(pCalc->GetLineCount(pGroup, &count));
    LONG line = pLine;
    if (line >= count) {
        OleCheck(pCalc->AddLine(pGroup, count));
        line = count;
    }
    OleCheck(pCalc->SetLineKind(pGroup, line, kHeaderLineKind));
    com::Variant total(pItem.Total);
    OleCheck(pCalc->SetLineTotal(pGroup, line, *total.get()));
    com::Variant amount(pItem.Absolut);
    OleCheck(pCalc->SetLineAmount(pGroup, line, *amount.get()));
    const com::BStr label = com::toBStr(pItem.Text);
    OleCheck(pCalc->SetLineLabel(pGroup, line, label.get()));
}
