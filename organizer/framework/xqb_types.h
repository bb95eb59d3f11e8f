#pragma once
// xqb_types: named access to the host's value arrays. The host hands amounts, calculation lines and article
// features to plug-ins as one-dimensional variant arrays whose elements sit at fixed positions (WYICOM_TLB.h lists
// them); each wrapper here holds its own deep copy of one such array and reads its positions by name. Used by the
// legacy header discounts and the SOX export. Depends on the COM value helpers and QtCore; no Qt Widgets.
//
// Rules every wrapper keeps:
// - SetVariant copies the value (a held array is duplicated, a by-reference value dereferenced), so a later change
//   of the caller's array changes nothing here. A subclass's SetVariant fills its fields from that copy.
// - Arrays of VARIANT and of typed elements (the host hands texts as VT_ARRAY | VT_BSTR) read alike. A value that
//   is no one-dimensional array has no positions: every read gives an empty element, every write is ignored, and
//   the numbers and texts of the wrapper read 0 and empty. A position outside the array behaves the same.
// - An element that does not convert to what its position holds raises com::EOleException with the platform's
//   conversion code (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) and its message; nothing here catches it.
//
// Ordinals of both enumerations are the host's values; the spellings are the stored ones.

#include "platform/com/Holders.h"

#include <QString>

enum TCalcEntryState : int { cesEmtpy, cesRdOnly, cesRdWr, cesEdited };

enum TCalcItemType : int {
    citUndef,
    citDiscount,
    citAddCharge,
    citNetPrice,
    citVAT,
    citGrossPrice,
    citVendorDiscount,
    citMargin,
    citTotalNetDiscount,
    citTotalGrossDiscount,
    citTotalVAT,
    citPurchasePrice,
    citSalesPrice,
    citGrossPurchasePrice,
};

class TXQBOleVarWrapper {
public:
    // A new array with positions 0 to 2, all empty.
    TXQBOleVarWrapper();
    explicit TXQBOleVarWrapper(const VARIANT& pVariant);
    virtual ~TXQBOleVarWrapper() = default;
    TXQBOleVarWrapper(const TXQBOleVarWrapper&) = default;
    TXQBOleVarWrapper& operator=(const TXQBOleVarWrapper&) = default;

    // Clears the held value and takes a copy of pValue.
    virtual void SetVariant(const VARIANT& pValue);
    const com::Variant& Variant() const { return FVariant; }

    // The positions of the held array, lowest to highest; none (0 and -1) for a value that is no array. The lists
    // the host hands out (features, condition lines) are walked with them.
    LONG LowBound() const;
    LONG HighBound() const;
    // The element at pIdx (a copy); empty outside the array.
    com::Variant getVarElem(LONG pIdx) const;
    // Stores pValue at pIdx, converted to the element type of a typed array; nothing outside the array.
    void setVarElem(LONG pIdx, const com::Variant& pValue);

protected:
    // The element at pIdx converted; the element types the positions hold.
    double elemDouble(LONG pIdx) const;
    QString elemText(LONG pIdx) const;
    LONG elemInt(LONG pIdx) const;
    bool elemBool(LONG pIdx) const;

    com::Variant FVariant;
};

// [0] amount, [1] currency symbol or unit.
class TXQBCurreny : public TXQBOleVarWrapper {
public:
    TXQBCurreny() = default;
    explicit TXQBCurreny(const VARIANT& pVariant) : TXQBOleVarWrapper(pVariant) {}

    void Assign(const TXQBCurreny& pOther) { SetVariant(*pOther.Variant().get()); }
    // The amount as text (the platform's locale-independent form, "." as decimal separator).
    QString ValueText() const { return elemText(0); }
    double Value() const { return elemDouble(0); }
    void setValue(double pValue) { setVarElem(0, com::Variant(pValue)); }
    QString Symbol() const { return elemText(1); }
    void setSymbol(const QString& pValue);
};

// [0] state (TCalcEntryState), [1] the amount, a currency array.
class TXQBCalcEntry : public TXQBOleVarWrapper {
public:
    TXQBCalcEntry() = default;
    explicit TXQBCalcEntry(const VARIANT& pVariant) { SetVariant(pVariant); }

    void SetVariant(const VARIANT& pValue) override;
    TCalcEntryState State() const { return FState; }
    const TXQBCurreny& Currency() const { return FCur; }

private:
    TCalcEntryState FState = cesEmtpy;
    TXQBCurreny FCur;
};

// [0] line type (TCalcItemType), [1] shown, [2] relative discount or tax, [3] single value, [4] sum; the last
// three are calculation entries.
class TXQBCalcItem : public TXQBOleVarWrapper {
public:
    TXQBCalcItem() = default;
    explicit TXQBCalcItem(const VARIANT& pVariant) { SetVariant(pVariant); }

    void SetVariant(const VARIANT& pValue) override;
    TCalcItemType ItemType() const { return FType; }
    bool Show() const { return FShow; }
    const TXQBCalcEntry& RelDisTax() const { return FRelDisTax; }
    const TXQBCalcEntry& Single() const { return FSingle; }
    const TXQBCalcEntry& Sum() const { return FSum; }

private:
    TCalcItemType FType = citUndef;
    bool FShow = false;
    TXQBCalcEntry FRelDisTax;
    TXQBCalcEntry FSingle;
    TXQBCalcEntry FSum;
};

// [0] feature name key, [1] feature name, [2] value key, [3] value text.
class TXQBArticleFeature : public TXQBOleVarWrapper {
public:
    TXQBArticleFeature() = default;
    explicit TXQBArticleFeature(const VARIANT& pVariant) { TXQBArticleFeature::SetVariant(pVariant); }

    void SetVariant(const VARIANT& pValue) override;
    const QString& NameKey() const { return FNameKey; }
    const QString& NameStr() const { return FNameStr; }
    const QString& ValueKey() const { return FValueKey; }
    const QString& ValueStr() const { return FValueStr; }

private:
    QString FNameKey;
    QString FNameStr;
    QString FValueKey;
    QString FValueStr;
};

// As TXQBArticleFeature, and [4] flags (32-bit integer).
class TXQBArticleFeature2 : public TXQBArticleFeature {
public:
    TXQBArticleFeature2() = default;
    explicit TXQBArticleFeature2(const VARIANT& pVariant) { SetVariant(pVariant); }

    void SetVariant(const VARIANT& pValue) override;
    LONG Flags() const { return FFlags; }

private:
    LONG FFlags = 0;
};
