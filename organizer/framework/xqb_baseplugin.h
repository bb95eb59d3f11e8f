#pragma once
// xqb_baseplugin: TXQBBasePlugin, the host-neutral half of a plug-in object. It holds the host application
// reference and the event handlers, and decides who handles what: an instance handler when one is set, otherwise
// (for action execution, initialisation and finalisation only) the class-level handler that the plug-in's
// controller unit stores at load. It knows nothing of the Organizer, so the framework serves other plug-ins too.
//
// Used by TXQBPlugin (which adds the action list and the sinks), the actions (execution, module test), the sinks
// (forwarded view events) and the controller (FApp, handlers). Depends on the host type libraries and the COM
// helpers; no Qt Widgets. Host user-interface thread only.

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "typelibs/WYICOM_TLB.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>

#include <functional>

class TXQBBasePlugin;

using TOnActionExecute = std::function<bool(const QString& pActionKey)>;
using TPluginNotifyEvent = std::function<void(TXQBBasePlugin* Sender)>;
using TOnViewChanged = std::function<void(WYICOM::_BasketView* pView, bool pFirstInit)>;
using TOnAddTableItem = std::function<void(const QString& pItemId, const QString& pBeforeId)>;
using TOnAddTreeItem = std::function<void(const QString& pItemId, const QString& pFatherId, const QString& pBeforeId)>;
using TOnUpdateItem = std::function<void(const QString& pItemId, int pFlags)>;

// Class-level handlers: plain code pointers, so they are constant-initialised and a unit that stores them at load
// can never run before they exist. Unset (null) until the controller unit's initialisation stores them.
using TClassOnActionExecute = bool (*)(const QString& pActionKey);
using TClassOnPluginEvent = void (*)(TXQBBasePlugin* pPlugin);

inline TClassOnActionExecute ClassOnActionExecute = nullptr;
inline TClassOnPluginEvent ClassOnPluginInitialized = nullptr;
inline TClassOnPluginEvent ClassOnPluginFinalize = nullptr;

// The XQBPlugin members are the derived class's; the host binds them through the vtable.
class TXQBBasePlugin : public com::NoDispatch<com::ComObject<TXQBBasePlugin, XQBServer::XQBPlugin>> {
public:
    // Runs the instance OnPluginInitialized, else ClassOnPluginInitialized, with this object.
    virtual void notifyPluginInitialized();
    TXQBBasePlugin();
    // The host's current basket view changed (pNewView may be null).
    virtual void currentViewChanged(WYICOM::_BasketView* pNewView) = 0;
    // Forwarded view events: only the instance handler, when set; no class-level fallback.
    virtual void selectionChanged();
    virtual void addTableItem(const QString& pItemId, const QString& pBeforeId);
    virtual void addTreeItem(const QString& pItemId, const QString& pFatherId, const QString& pBeforeId);
    virtual void updateItem(const QString& pItemId, int pFlags);
    // The instance OnActionExecute when set, else ClassOnActionExecute when set, else false.
    virtual bool doActionExecute(const QString& pActionKey);
    // True when the host's active module is the basket module.
    virtual bool isBasketModuleActive() = 0;

    // The host application received in Initialize; null before it.
    XQBServer::XQSApplication* App() const noexcept { return FApp.get(); }

    TOnActionExecute OnActionExecute;
    TPluginNotifyEvent OnPluginInitialized;
    TPluginNotifyEvent OnPluginFinalize;
    TOnViewChanged OnViewChanged;
    TPluginNotifyEvent OnSelectionChanged;
    TOnAddTableItem OnAddTableItem;
    TOnAddTreeItem OnAddTreeItem;
    TOnUpdateItem OnUpdateItem;

protected:
    ~TXQBBasePlugin() override;

    // The base destruction: the finalise handler, then the release of FApp. Runs once; a derived destructor
    // calls it last, while the object is still whole, so the handler may use every part of it.
    void finalizePlugin() noexcept;

    com::ComPtr<XQBServer::XQSApplication> FApp;

private:
    bool FFinalized = false;
};
