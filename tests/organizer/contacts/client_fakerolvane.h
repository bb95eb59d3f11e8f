#pragma once
// A recording IRolvane for the contact-list tests: every call is logged in order with its arguments
// ("selectActiveDB(/db.sqb)"), answers are set per test, and any method can be made to fail. Also builders for the
// arrays the contact manager returns (ContactDataArray, DiscountArray of IDiscount objects).

#include "organizer/contacts/cBasketRolvane.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "typelibs/Rolvane_TLB.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace clienttest {

struct TDiscountData {
    QString caption;
    double value = 0;
    bool visible = true;
};

// VT_ARRAY|VT_VARIANT, zero-based, each element the IUnknown of an IDiscount (bounds 0..-1 when empty).
com::Variant makeDiscounts(const std::vector<TDiscountData>& pLines);
// VT_ARRAY|VT_BSTR rows [1..n] by columns [1..2].
com::Variant makeContactData(const QList<QPair<QString, QString>>& pPairs);

class TFakeRolvane final : public com::NoDispatch<com::ComObject<TFakeRolvane, Rolvane::IRolvane>> {
public:
    std::int32_t showManagerGUI(VARIANT_BOOL pStandAlone) override;
    std::int32_t showSearchGUI(std::uint32_t pParentWindow, BSTR* pContactUID, VARIANT_BOOL* pResult) override;
    HRESULT readDiscounts(BSTR pContactUID, BSTR pArticleManufacturerID, BSTR pArticleSeriesID,
                          BSTR pBaseArticleNumber, BSTR pArticleVariantCode, VARIANT* pDiscount) override;
    HRESULT readVendorDiscounts(BSTR pArticleManufacturerID, BSTR pArticleSeriesID, BSTR pBaseArticleNumber,
                                BSTR pArticleVariantCode, VARIANT* pDiscount) override;
    HRESULT selectActiveDB(BSTR pDBName) override;
    HRESULT getActiveDB(BSTR* Result) override;
    HRESULT getTextManager(Rolvane::ITextManager** Result) override;
    HRESULT setGUILanguage(BSTR pLang) override;
    HRESULT readContactData(VARIANT* pData, VARIANT_BOOL* Result) override;
    HRESULT readTypedContactData(Rolvane::AddressType pType, VARIANT* pData, VARIANT_BOOL* Result) override;

    // A factory for TBasketRolvane that hands out this object and counts how often it was asked.
    TBasketRolvane::TRolvaneFactory factory();

    QStringList calls;
    int creations = 0;
    // Method name -> failure it answers (with an error description).
    std::map<QString, HRESULT> failures;

    std::int32_t searchResult = 0;
    bool searchFound = true;
    QString searchUID = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    com::Variant contactData;
    bool contactFound = true;
    com::Variant typedData;
    bool typedFound = true;
    com::Variant customerDiscounts = makeDiscounts({});
    com::Variant vendorDiscounts = makeDiscounts({});

private:
    // Logs the call; the failure set for it, else S_OK.
    HRESULT record(const QString& pMethod, const QStringList& pArgs = {});
};

} // namespace clienttest
