#pragma once
// rvln_discounts: TRolvaneDiscounts, which writes the discounts kept in the contact manager into basket items: the
// customer discounts of the project's active contact and the vendor discounts of each article's manufacturer, into
// the item calculation's customer and vendor discount lines. It runs for the current view's selection or for one
// item; the controller decides whether it runs at all, the contact list does the reading from the contact manager.
//
// Used by the controller's discount request. Depends on the host's type libraries (the members at their pinned
// vtable slots), the contact list and the COM helpers; shows the hourglass cursor (foundation cursor scopes).
//
// Failure policy: "not applicable" (no database, no current view, a text item, an item that is no article, a
// selected id without item or data object) gives false without a message; a failing host or contact-manager call
// throws com::EOleException to the caller, which reports the action as failed.

#include "platform/com/ComPtr.h"
#include "typelibs/WYICOM_TLB.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>

class TBasketRolvane;

class TRolvaneDiscounts {
public:
    TRolvaneDiscounts() = default;
    TRolvaneDiscounts(const TRolvaneDiscounts&) = delete;
    TRolvaneDiscounts& operator=(const TRolvaneDiscounts&) = delete;

    // The host application; one reference is held.
    XQBServer::XQSApplication* XQSApp() const { return FApp.get(); }
    void setXQSApp(XQBServer::XQSApplication* pApp) { FApp = com::ComPtr<XQBServer::XQSApplication>(pApp); }
    // The globals' contact list, not owned.
    TBasketRolvane* Rolvane() const { return FRolvane; }
    void setRolvane(TBasketRolvane* pRolvane) { FRolvane = pRolvane; }

    // Every item of the current view's selection, in selection order; true when all of them got their discounts
    // (an empty selection too). A false item does not stop the run; an exception does. The basket module, the
    // view and the basket are fetched once for the whole selection.
    bool updateDiscountsSelected();
    // One item by its view id; true when it is an article and its discounts were written.
    bool updateDiscountsSpecific(const QString& pItemID);

private:
    struct TRequest;
    struct TArticle;

    // The basket module and its current view (none without application, module or view).
    TRequest startRequest() const;
    // One item of a request: resolve it to an article, then write its customer lines (only with an active
    // contact) and its vendor lines. False when the item is no article.
    bool applyToItem(TRequest& pRequest, const QString& pItemID);
    // The article and item calculation behind a view id; empty for an id without row or data, a text item, or an
    // item that is no article.
    TArticle resolveArticle(TRequest& pRequest, const QString& pItemID) const;
    // Prepares the customer lines and writes the active contact's customer discounts for the article.
    void writeCustomerLines(WYICOM::BasketArticle& pArticle, WYICOM::ItemCalculation& pCalc) const;
    // Prepares the vendor lines, keeps the first, and appends the manufacturer's vendor discounts.
    void writeVendorLines(WYICOM::BasketArticle& pArticle, WYICOM::ItemCalculation& pCalc) const;

    com::ComPtr<XQBServer::XQSApplication> FApp;
    TBasketRolvane* FRolvane = nullptr;
};
