#pragma once
// xqb_plugin: TXQBPlugin, the plug-in object the host creates (coclass "Organizer", interface XQBPlugin). It adds
// to TXQBBasePlugin the action list, the two event sinks and the following of the host's current basket view:
// Initialize attaches to the host (application, action list, one kept reference on the basket module, the module
// sink) and runs the initialised handler; each view change moves the view sink to the new view; destruction
// disconnects, detaches and releases everything in the reverse order before the finalise handler runs.
// Also the load-time check that the host's type libraries are registered.
//
// Used by the module entry (factory of "Organizer"), the controller (action list, FApp) and the tests. Depends on
// the other framework units, the host type libraries, the COM helpers and the dialog layer. Host UI thread only.

#include "organizer/framework/xqb_ModuleEventListener.h"
#include "organizer/framework/xqb_ViewEventListener.h"
#include "organizer/framework/xqb_actions.h"
#include "organizer/framework/xqb_baseplugin.h"

class TXQBPlugin final : public TXQBBasePlugin {
public:
    TXQBPlugin();
    ~TXQBPlugin() override;

    // XQBPlugin. Every failure is an HRESULT with the thread's error info set; the object stays usable.
    // Null (and success) before Initialize.
    HRESULT get_Actions(XQBServer::IActions** actions) override;
    // E_UNEXPECTED for a second call, E_POINTER without an application; both change nothing. A failing call
    // undoes what it did, so the object is as before the call.
    HRESULT Initialize(XQBServer::XQSApplication* app) override;
    // Null (and success) when no action has the key, before Initialize too.
    HRESULT GetAction(BSTR key, XQBServer::IAction** action) override;

    void currentViewChanged(WYICOM::_BasketView* pNewView) override;
    // False without FApp; a failing host call throws com::EOleException.
    bool isBasketModuleActive() override;

    // The action list, null before Initialize. The controller adds its actions here.
    TXQBActions* Actions() const noexcept { return FActions.get(); }
    // The view the view sink follows, or null.
    WYICOM::_BasketView* currentView() const noexcept { return FBskView.get(); }

private:
    void undoInitialize() noexcept;

    com::ComPtr<TXQBModuleEventListener> FBskModL;
    com::ComPtr<TXQBViewEventListener> FBskViewL;
    com::ComPtr<WYICOM::_BasketView> FBskView;
    // The one extra reference taken in Initialize; destruction releases exactly this one.
    com::ComPtr<XQBServer::_BasketModule> FBskMod;
    DWORD FBskModLCookie = 0;
    DWORD FBskViewLCookie = 0;
    com::ComPtr<TXQBActions> FActions;
    bool FFirstViewInit = true;
};

// True when every host type library that the plug-in's library imports is registered.
bool hostInterfacesRegistered();
// At load, before the sinks' factories: without the host's type libraries the plug-in cannot work, so the user is
// told ("Required VANT interfaces not found. Register server application first.", through the dialog layer's
// listeners first) and the process ends at once with exit code 1.
void requireHostInterfaces();
