/*
 * Carries out the contact manager's COM calls around two pieces of state: the path of the active
 * database and the ids of the last search. selectActiveDB sets the path that the windows, the
 * discount and contact reads and new text managers work on; a confirmed showSearchGUI sets the ids
 * that the contact reads look up. A caller therefore selects a database, runs the search and then
 * reads contact data. The work runs inside comGuard, which turns what it throws into a failure
 * code; the two window methods report that as -1.
 */
#include "contacts/com/Rolvane_IMPL.h"

#include "contacts/data/DiscountReader.h"
#include "contacts/com/ComBoundary_p.h"
#include "contacts/com/Discount_IMPL.h"
#include "contacts/com/TextMan_IMPL.h"
#include "contacts/ui/QtOpenFileDialog.h"
#include "contacts/ui/rvlnManagerGUI.h"
#include "contacts/ui/rvlnSearchGUI.h"
#include "foundation/qzvGetText.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

namespace {

// Must be called inside a comGuard body, since it reports the null pointer by throwing. Callers
// run it before they write to the pointer or start a read.
void requireOut(const void* out)
{
    if (!out)
        throw com::EOleException(E_POINTER);
}

// The four texts are passed by position and share one type, so a swapped pair would still compile
// and then match the wrong article fields.
discount::ArticleIdentity articleOf(BSTR manufacturer, BSTR series, BSTR baseArticle, BSTR variantCode)
{
    return {com::toQString(manufacturer), com::toQString(series), com::toQString(baseArticle),
            com::toQString(variantCode)};
}

// Replaces an [in, out] VARIANT: what the caller passed in is freed first.
void replaceVariant(VARIANT* target, com::SafeArrayHolder&& array)
{
    // The array gets its local owner before the target is cleared, so if VariantClear fails the
    // array is still owned here and is not lost.
    com::Variant value(std::move(array));
    com::OleCheck(VariantClear(target));
    value.detach(target);
}

} // namespace

TRolvane::TRolvane() : FToday(&discount::today), FManagerGUI(std::make_unique<rvln::TManagerGUI>()) {}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// TManagerGUI, which the header only declares.
TRolvane::~TRolvane() = default;

com::ErrorSource TRolvane::errorSource()
{
    return {Rolvane::IID_IRolvane, Rolvane::kRolvaneProgID};
}

void TRolvane::setFileDialog(std::unique_ptr<rvln::IOpenFileDialog> pDialog)
{
    FFileDialog = std::move(pDialog);
}

void TRolvane::setToday(std::function<discount::DayNumber()> pToday)
{
    FToday = std::move(pToday);
}

std::int32_t TRolvane::showManagerGUI(VARIANT_BOOL pStandAlone)
{
    std::int32_t result = -1;
    // No error channel but the thread's error object: -1 tells the caller to look there.
    const HRESULT hr = com::comGuard(errorSource(), [&] {
        if (!pStandAlone) {
            result = FManagerGUI->runModal(FActiveDB);
            return;
        }
        // The object stays alive while its window runs, whatever the caller releases meanwhile.
        const com::ComPtr<TRolvane> self(this);
        FManagerGUI->runStandAlone(FActiveDB);
        // Reached only when runStandAlone returns without throwing. The modal branch passes on the
        // result of runModal instead.
        result = 1;
    });
    return FAILED(hr) ? -1 : result;
}

std::int32_t TRolvane::showSearchGUI(std::uint32_t pParentWindow, BSTR* pContactUID, VARIANT_BOOL* pResult)
{
    // No error channel but the thread's error object: -1 tells the caller to look there.
    const HRESULT hr = com::comGuard(errorSource(), [&] {
        requireOut(pContactUID);
        requireOut(pResult);
        // The former pick is dropped before the window opens, so a cancelled or failing search
        // does not leave the previous contact in place for later reads. A call with a null out
        // pointer fails above this line and keeps the former pick.
        FSearch = {};
        *pContactUID = nullptr;
        *pResult = VARIANT_FALSE;
        // Window handles travel as 32 bits through the interface.
        const HWND parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(pParentWindow));
        const rvln::TSearchPick pick = rvln::runSearchGUI(parent, FActiveDB);
        if (!pick.Confirmed)
            return;
        // The ids stay in this object for readContactData and readTypedContactData; the caller
        // receives only the UID text.
        FSearch = {pick.ContactID, pick.AddressID, pick.PersonID};
        *pContactUID = com::newBstr(pick.ContactUID);
        *pResult = VARIANT_TRUE;
    });
    // A cancelled search returns 0 as well; the caller tells it from a pick by pResult.
    return FAILED(hr) ? -1 : 0;
}

HRESULT TRolvane::readDiscounts(BSTR pContactUID, BSTR pArticleManufacturerID, BSTR pArticleSeriesID,
                                BSTR pBaseArticleNumber, BSTR pArticleVariantCode, VARIANT* pDiscount)
{
    return com::comGuard(errorSource(), [&] {
        requireOut(pDiscount);
        const QList<discount::DiscountLine> lines = FDiscounts.readCustomerDiscounts(
            FActiveDB, com::toQString(pContactUID),
            articleOf(pArticleManufacturerID, pArticleSeriesID, pBaseArticleNumber, pArticleVariantCode), FToday());
        // The caller's VARIANT is written in the last step, so a failing read or a failing array
        // build does not leave half a result in it.
        com::Variant(makeDiscountArray(lines)).detach(pDiscount);
    });
}

HRESULT TRolvane::readVendorDiscounts(BSTR pArticleManufacturerID, BSTR pArticleSeriesID, BSTR pBaseArticleNumber,
                                      BSTR pArticleVariantCode, VARIANT* pDiscount)
{
    return com::comGuard(errorSource(), [&] {
        requireOut(pDiscount);
        const QList<discount::DiscountLine> lines = FDiscounts.readVendorDiscounts(
            FActiveDB, articleOf(pArticleManufacturerID, pArticleSeriesID, pBaseArticleNumber, pArticleVariantCode),
            FToday());
        com::Variant(makeDiscountArray(lines)).detach(pDiscount);
    });
}

HRESULT TRolvane::selectActiveDB(BSTR pDBName)
{
    return com::comGuard(errorSource(), [&] {
        FActiveDB = com::toQString(pDBName);
        // Selecting the same path again keeps the discount connection open; another path closes it
        // here, without waiting for the next discount read.
        if (FActiveDB != FDiscounts.path())
            FDiscounts.close();
        // An existing file is accepted without a dialog. Otherwise a cancelled choice is no
        // failure: FActiveDB keeps the given path, and getActiveDB returns it although no file is
        // there.
        if (QFileInfo(FActiveDB).isFile())
            return;
        // No initial folder: the given path names nothing that exists.
        QString chosen;
        // A dialog set through setFileDialog goes first and also works in a process without a
        // QApplication.
        if (FFileDialog) {
            if (rvln::chooseDatabaseFile(chosen, *FFileDialog))
                FActiveDB = chosen;
            return;
        }
        // A caller without a user interface (no QApplication) has nothing to show: the choice counts as cancelled.
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || !app->inherits("QApplication"))
            return;
        rvln::TQtOpenFileDialog dialog;
        if (rvln::chooseDatabaseFile(chosen, dialog))
            FActiveDB = chosen;
    });
}

HRESULT TRolvane::getActiveDB(BSTR* Result)
{
    return com::comGuard(errorSource(), [&] {
        requireOut(Result);
        *Result = com::newBstr(FActiveDB);
    });
}

HRESULT TRolvane::getTextManager(Rolvane::ITextManager** Result)
{
    return com::comGuard(errorSource(), [&] {
        requireOut(Result);
        *Result = nullptr;
        // The holder keeps the new manager until its database is open. If the open throws, the
        // holder releases the object and the caller's pointer stays null.
        com::ComPtr<TTextManager> manager = com::make<TTextManager>();
        manager->openTextDatabase(FActiveDB);
        *Result = manager.detach();
    });
}

HRESULT TRolvane::setGUILanguage(BSTR pLang)
{
    return com::comGuard(errorSource(), [&] { useLanguage(com::toQString(pLang)); });
}

HRESULT TRolvane::readContactData(VARIANT* pData, VARIANT_BOOL* Result)
{
    // With atNone the read uses the address and person picked in the search, not the first address
    // of some type.
    return readTypedContactData(Rolvane::atNone, pData, Result);
}

HRESULT TRolvane::readTypedContactData(Rolvane::AddressType pType, VARIANT* pData, VARIANT_BOOL* Result)
{
    return com::comGuard(errorSource(), [&] {
        requireOut(pData);
        requireOut(Result);
        *Result = VARIANT_FALSE;
        const contactdata::ContactData data = contactdata::readTypedContactData(FActiveDB, FSearch, pType);
        if (!data.found)
            return; // pData stays as the caller passed it
        replaceVariant(pData, makeContactDataArray(data.pairs));
        *Result = VARIANT_TRUE;
    });
}

com::SafeArrayHolder makeContactDataArray(const QList<QPair<QString, QString>>& pPairs)
{
    // Each bound is a count followed by a lower bound. Three pairs give {3, 1} and {2, 1}, so the
    // value of the second pair is stored at {2, 2}; row has to start at 1 to match.
    com::SafeArrayHolder array(VT_BSTR, {{ULONG(pPairs.size()), 1}, {2, 1}});
    LONG row = 1;
    for (const auto& [key, value] : pPairs) {
        array.putBStr({row, 1}, com::u16view(key));
        array.putBStr({row, 2}, com::u16view(value));
        ++row;
    }
    return array;
}
