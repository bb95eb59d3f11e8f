#pragma once
// TRolvane, the contact manager's one creatable COM class behind IRolvane: it remembers the active database and
// the contact, address and person picked in its last search, reads contact data, customer and vendor discounts,
// hands out text managers and switches the module's language. Its discount reads share one read-only connection
// to the active database, reopened when the database or the file changes. Every method ends in the shared guard, so
// no C++ exception crosses the vtable; failures carry the error text in the thread's error object (interface
// IRolvane, source "Rolvane.Rolvane"). Created by the module's class factory, one object per creation. Depends on
// the readers of this folder, rvln_util and the COM helpers; the windows come from their own units
// (rvlnSearchGUI, rvlnManagerGUI), reached without widgets in this header.

#include "contacts/data/ContactDataReader.h"
#include "contacts/data/DiscountMatch.h"
#include "contacts/data/DiscountReader.h"
#include "contacts/db/rvln_util.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "typelibs/Rolvane_TLB.h"

#include <QString>

#include <functional>
#include <memory>

namespace rvln {
class TManagerGUI;
}

class TRolvane final : public com::NoDispatch<com::ComObject<TRolvane, Rolvane::IRolvane>> {
public:
    TRolvane();
    ~TRolvane() override;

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

    // For tests in the module: the file dialog of selectActiveDB (none: the Qt dialog when the process has a
    // QApplication) and the day the discount reads take as today.
    void setFileDialog(std::unique_ptr<rvln::IOpenFileDialog> pDialog);
    void setToday(std::function<discount::DayNumber()> pToday);
    // For tests in the module: the ids a confirmed search row gives.
    void setSearchIds(const contactdata::SearchIds& pIds) { FSearch = pIds; }

private:
    static com::ErrorSource errorSource();

    contactdata::SearchIds FSearch; // FSearchContactID, FSearchAddressID, FSearchPersonID
    QString FActiveDB;
    // The discount reads' read-only connection to FActiveDB, kept while it names the same unchanged file.
    discount::DiscountConnection FDiscounts;
    std::unique_ptr<rvln::IOpenFileDialog> FFileDialog;
    std::function<discount::DayNumber()> FToday;
    // The maintenance window of this object's showManagerGUI calls.
    std::unique_ptr<rvln::TManagerGUI> FManagerGUI;
};

// The ContactDataArray of the pairs: BSTR rows [1..n] by columns [1..2] (key, value).
com::SafeArrayHolder makeContactDataArray(const QList<QPair<QString, QString>>& pPairs);
