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
    // (an empty selection too). A false item does not stop the run; an exception does.
    bool updateDiscountsSelected();
    // One item by its view id; true when it is an article and its discounts were written.
    bool updateDiscountsSpecific(const QString& pItemID);

private:
    com::ComPtr<XQBServer::_BasketModule> basketModule() const;
    com::ComPtr<WYICOM::_BasketView> currentView(XQBServer::_BasketModule* pModule) const;

    com::ComPtr<XQBServer::XQSApplication> FApp;
    TBasketRolvane* FRolvane = nullptr;
};
