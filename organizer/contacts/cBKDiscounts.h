#pragma once
// cBKDiscounts: the header discounts and surcharges that earlier versions of the Organizer kept in the plug-in's
// document tree of a project ("calc_disounts", with "calc_total" beside it). The host now has a header
// calculation of its own; at project load the controller reads the old list, moves it into the host's header
// calculation of the current basket and then removes the old nodes. TBKDiscounts is the list, TBKDiscount one line.
//
// Used by the controller's project load. Depends on the document access (cVANTBasketDOM), the host's type library
// (the live basket calculation and its HeaderCalculation at their pinned slots), the parsing helpers and the
// logger; no Qt Widgets.
//
// Stored form, below the plug-in's data root: "calc_disounts" (spelt so) with a child "count" and one child
// "discount" per line, each holding "index" (position from 0), "relative" ("1": the percentage is the given value),
// "type" (TBKDiscountType), "label", "value" (the amount), "total" (the running total) and "percent"; numbers
// with "." as decimal separator. Unreadable numbers read as 0; an "index" that is missing, no number, negative or
// kMaxStoredIndex or more puts nothing into the list.
//
// Failure policy: a failing host call throws com::EOleException out of transferToXQBCalculation; the list holds
// nothing the caller must release.

#include "organizer/framework/cVANTBasketDOM.h"
#include "platform/com/ComPtr.h"
#include "typelibs/WYICOM_TLB.h"

#include <QString>

#include <memory>
#include <vector>

enum TBKDiscountType : int { bdtEmpty, bdtSurCharge, bdtDiscount };

class TBKDiscounts;

class TBKDiscount {
public:
    explicit TBKDiscount(TBKDiscounts* pOwner);

    // All numbers 0, IsAbsolute false, bdtEmpty, the owner's default text.
    void clear();

    TBKDiscounts* FOwner;
    double Absolut = 0;
    double Percent = 0;
    bool IsAbsolute = false;
    TBKDiscountType Typ = bdtEmpty;
    double Total = 0;
    QString Text;
    int DiscountBase = 0;
};

class TBKDiscounts {
public:
    // Stored indices run from 0 to the stored count - 1; one at or above this bound is damage, not a position
    // (it would make the list allocate that many lines).
    static constexpr int kMaxStoredIndex = 1000;
    // Header calculation groups of the two kinds and the kind of line written into them.
    static constexpr LONG kDiscountGroup = WYICOM::HEADER_GROUP_DISCOUNTS;
    static constexpr LONG kSurchargeGroup = WYICOM::HEADER_GROUP_SURCHARGES;
    static constexpr LONG kHeaderLineKind = 16;

    // An empty list, both precisions 2. Set BasketDOM before loading.
    TBKDiscounts();
    TBKDiscounts(const TBKDiscounts&) = delete;
    TBKDiscounts& operator=(const TBKDiscounts&) = delete;

    TVANTBasketDOM* BasketDOM() const { return FBskDOM; }
    void setBasketDOM(TVANTBasketDOM* pDOM) { FBskDOM = pDOM; }
    const QString& CurrencySymbol() const { return FCurrencySymbol; }
    void setCurrencySymbol(const QString& pValue) { FCurrencySymbol = pValue; }
    int CurrencyPrecision() const { return FCurrencyPrecision; }
    void setCurrencyPrecision(int pValue) { FCurrencyPrecision = pValue; }
    int PercentPrecision() const { return FPercentPrecision; }
    void setPercentPrecision(int pValue) { FPercentPrecision = pValue; }
    const QString& DefaultDiscountText() const { return FDefaultDiscountText; }
    void setDefaultDiscountText(const QString& pValue) { FDefaultDiscountText = pValue; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TBKDiscount& Items(int pIndex) { return *FItems.at(static_cast<std::size_t>(pIndex)); }
    const TBKDiscount& Items(int pIndex) const { return *FItems.at(static_cast<std::size_t>(pIndex)); }
    // Appends a new empty line and returns it.
    TBKDiscount& Add();
    // Removes every line.
    void Clear() { FItems.clear(); }

    // The lines in list order.
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Replaces the list with the stored one. Without "calc_disounts" the list stays empty and nothing is removed.
    // pCanCreate: a stored index beyond the list appends empty lines up to it (else such a line is skipped).
    // pRemoveDicountsNodes: removeDiscountsNodes afterwards.
    void loadDiscounts(bool pCanCreate, bool pRemoveDicountsNodes);
    // Removes "calc_disounts" and, only when that was there, "calc_total"; true when "calc_disounts" was there.
    bool removeDiscountsNodes();

    // Writes the list into the header calculation of pBasket's live calculation: the discounts to lines 0, 1, ...
    // of the discount group, then the surcharges to lines 0, 1, ... of the surcharge group (bdtEmpty and unknown
    // types nowhere). A line below the group's count is overwritten, otherwise one is appended. Returns the number
    // of lines written; 0 and nothing changed when the calculation offers no header calculation. pOffered (may be
    // null) tells whether it offered one, so a caller can tell "nothing to write" from "nowhere to write".
    int transferToXQBCalculation(WYICOM::_Basket* pBasket, bool* pOffered = nullptr);

private:
    void writeLine(WYICOM::HeaderCalculation* pCalc, LONG pGroup, LONG pLine, const TBKDiscount& pItem);

    std::vector<std::unique_ptr<TBKDiscount>> FItems;
    QString FCurrencySymbol;
    int FCurrencyPrecision = 2;
    int FPercentPrecision = 2;
    QString FDefaultDiscountText;
    TVANTBasketDOM* FBskDOM = nullptr;
};
