#pragma once
// cPluginBskManager: TPluginBasketManager, the plug-in's single point of access to the host application object
// and its project manager. It attaches to the application object the host gave the plug-in, subscribes to the
// application's and the project manager's events and relays the six project events to its own handlers, keeps
// the plug-in's flag that its project data changed, hands out the host's basket, basket configuration, current
// view, basket calculation and project settings with fixed failure texts, and finds the host's top-level window.
// Also the two client objects it attaches through: TApplicationWrapper and TProjectManagerWrapper.
//
// One instance per module, owned by the globals object; the controller attaches it at plug-in start and detaches
// it (destroyBasket) when the plug-in is finalised, because the relays and the vetoable-action handler point
// into the controller. Depends on the host type libraries, the COM helpers, the window emulation and the
// message-box and translation layers; no Qt Widgets. User-interface thread only: host events arrive there.
//
// Lifecycle: detached (created) -> attached (initBasket succeeded) -> detached (destroyBasket). While detached
// nothing is subscribed and no host reference is held; a failed attach leaves the manager detached.

#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/win/winuser.h"
#include "typelibs/WYICOM_TLB.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

using TApplicationEvent = std::function<void()>;
using TProjectEvent = std::function<void(WYICOM::Project* pProject)>;
// The handler sets the info's result to answer; a failure HRESULT of the info raises.
using TVetoableActionEvent = std::function<void(XQBServer::VetoableActionInfo* pInfo)>;

// A getter of the manager failed; the message is one of the fixed texts (translated).
class EBasketManagerError : public std::runtime_error {
public:
    explicit EBasketManagerError(const QString& pMessage);
};

// What each of the two wrappers below holds while connected: the host object, the wrapper's event sink (owned by
// the reference kept here) and the sink's subscription. The host may keep the sink after the wrapper let go of it,
// so letting go also cuts the sink off from its wrapper. Defined beside the wrappers; nothing else uses it.
template <typename Intf, typename Sink>
class TWrapperConnection {
public:
    TWrapperConnection() = default;
    TWrapperConnection(const TWrapperConnection&) = delete;
    TWrapperConnection& operator=(const TWrapperConnection&) = delete;

    // Subscribes a new sink of pOwner to pSource's events pEvents, then holds pSource; throws
    // com::EOleException when pSource is null or the subscription fails, then holding nothing. Connecting again
    // first lets go of the previous connection.
    template <typename Owner>
    void connect(Owner* pOwner, Intf* pSource, const IID& pEvents);
    // Unsubscribes, cuts the sink off and releases the host object.
    void reset();
    Intf* get() const { return FIntf.get(); }

private:
    com::ComPtr<Intf> FIntf;
    com::ComPtr<IUnknown> FSinkRef;
    Sink* FSink = nullptr; // owned by FSinkRef
    com::AdviseHolder FConnection;
};

// Client of the host's application object: holds XQSApplication while connected and receives its events.
// Handlers run on the thread the host fires on; an exception from one becomes the event's failure HRESULT.
class TApplicationWrapper {
public:
    TApplicationWrapper();
    ~TApplicationWrapper();
    TApplicationWrapper(const TApplicationWrapper&) = delete;
    TApplicationWrapper& operator=(const TApplicationWrapper&) = delete;

    // Holds pApp and subscribes to its events; throws com::EOleException when either fails, then holding
    // nothing. Connecting again first disconnects.
    void ConnectTo(XQBServer::XQSApplication* pApp);
    // Unsubscribes and releases the application. An event already on its way reaches no handler.
    void Disconnect();
    XQBServer::XQSApplication* DefaultInterface() const { return FConnection.get(); }
    bool Connected() const { return FConnection.get() != nullptr; }

    TApplicationEvent OnMinimized;
    TApplicationEvent OnMaximized;
    TApplicationEvent OnNormalized;
    TApplicationEvent OnShown;
    TApplicationEvent OnHidden;
    TVetoableActionEvent OnVetoableAction;

private:
    class TEventSink;
    TWrapperConnection<XQBServer::XQSApplication, TEventSink> FConnection;
};

// Client of the host's project manager: holds it while connected and receives its six events.
class TProjectManagerWrapper {
public:
    TProjectManagerWrapper();
    ~TProjectManagerWrapper();
    TProjectManagerWrapper(const TProjectManagerWrapper&) = delete;
    TProjectManagerWrapper& operator=(const TProjectManagerWrapper&) = delete;

    void ConnectTo(WYICOM::_ProjectManager* pManager);
    void Disconnect();
    WYICOM::_ProjectManager* DefaultInterface() const { return FConnection.get(); }

    TProjectEvent OnProjectLoaded;
    TProjectEvent OnProjectClosed;
    TProjectEvent OnProjectStateChanged;
    TProjectEvent OnProjectNameChanged;
    TProjectEvent OnProjectSaved;
    TProjectEvent OnProjectAboutToBeSaved;

private:
    class TEventSink;
    TWrapperConnection<WYICOM::_ProjectManager, TEventSink> FConnection;
};

// The record handed to the window enumeration of getXQBWindow.
struct TXQBWinHelpFinder {
    QString Title;
    const char16_t* WndClass = nullptr;
    HWND Wnd = nullptr;
};

class TPluginBasketManager {
public:
    // True while the module's application is terminating; then initBasket attaches nothing.
    using TTerminatingCheck = std::function<bool()>;

    // pTerminating: empty checks whether the Qt application is shutting down.
    explicit TPluginBasketManager(TTerminatingCheck pTerminating = {});
    ~TPluginBasketManager();
    TPluginBasketManager(const TPluginBasketManager&) = delete;
    TPluginBasketManager& operator=(const TPluginBasketManager&) = delete;

    // Attaches to pApp: False while terminating; True at once when attached already (nothing else happens);
    // otherwise connects the application wrapper, queries XQSApplication2 and connects the project-manager
    // wrapper with the six relays. Any failure there undoes all of it (the relay targets set before stay), shows
    // the error box "XQB server could not be initialized." and returns False.
    bool initBasket(XQBServer::XQSApplication* pApp);
    // Null: True when attached. Otherwise True when pIntf as a variant is not empty.
    bool checkBasket(IDispatch* pIntf = nullptr) const;
    bool checkBasketVersion(const QString& pVer) const;
    // Detaches: unsubscribes both wrappers, releases every host reference and clears the six relay targets and
    // the application wrapper's handlers, which belong to the controller that is going.
    void destroyBasket();

    // Each throws when detached; failure texts as documented per getter (EBasketManagerError), host failures
    // as com::EOleException.
    com::ComPtr<WYICOM::_Basket> getBasket() const;
    // "Get current basket config failed." when the basket has no BasketConfig.
    com::ComPtr<WYICOM::BasketConfig> getBasketConfig() const;
    // "Get current basket view failed." without a view, "Get IBasketView2 failed." without BasketView2.
    com::ComPtr<WYICOM::BasketView2> getBasketView() const;
    com::ComPtr<WYICOM::BasketCalculation> getBasketCalc(bool pCopy) const;
    // Null without a current project or without its settings object; "Get current basket project settings
    // failed." when the settings lack ProjectSettings2.
    com::ComPtr<WYICOM::ProjectSettings2> getProjectSettings() const;
    // The project manager's current project; null while detached or without a project.
    com::ComPtr<WYICOM::Project> currentProject() const;

    // The first top-level window of the calling thread whose class name is "QWidget" (any letter case) and
    // whose non-empty title equals pWndText exactly; 0 when none.
    HWND getXQBWindow(const QString& pWndText) const;
    // The same with the application's ApplicationName; 0 when detached.
    HWND getXQBWindow() const;

    bool ProjectChanged() const { return FContentChanged; }
    // A different value is stored and announced to OnProjectChanged with the current project (null while
    // detached or without a project); an equal value does nothing.
    void setProjectChanged(bool pValue);

    // The attached objects; null while detached. The controller sets its handlers on BskApp().
    TApplicationWrapper* BskApp() const { return FBskApp.get(); }
    TProjectManagerWrapper* BskPM() const { return FBskPM.get(); }
    XQBServer::XQSApplication2* BasketAppInt() const { return FBasketAppInt.get(); }

    const TProjectEvent& OnProjectLoaded() const { return FOnProjectLoaded; }
    void setOnProjectLoaded(TProjectEvent pValue) { FOnProjectLoaded = std::move(pValue); }
    const TProjectEvent& OnProjectClosed() const { return FOnProjectClosed; }
    void setOnProjectClosed(TProjectEvent pValue) { FOnProjectClosed = std::move(pValue); }
    // Also told about a change of ProjectChanged.
    const TProjectEvent& OnProjectChanged() const { return FOnProjectChanged; }
    void setOnProjectChanged(TProjectEvent pValue) { FOnProjectChanged = std::move(pValue); }
    const TProjectEvent& OnProjectNameChanged() const { return FOnProjectNameChanged; }
    void setOnProjectNameChanged(TProjectEvent pValue) { FOnProjectNameChanged = std::move(pValue); }
    const TProjectEvent& OnProjectSaved() const { return FOnProjectSaved; }
    void setOnProjectSaved(TProjectEvent pValue) { FOnProjectSaved = std::move(pValue); }
    const TProjectEvent& OnProjectAboutToBeSaved() const { return FOnProjectAboutToBeSaved; }
    void setOnProjectAboutToBeSaved(TProjectEvent pValue) { FOnProjectAboutToBeSaved = std::move(pValue); }

private:
    void attach(XQBServer::XQSApplication* pApp);
    // Disconnects both wrappers and releases every host reference; the relay targets stay.
    void detach();
    void connectRelays();
    XQBServer::XQSApplication2& requireApp() const;
    com::ComPtr<XQBServer::_BasketModule> basketModule() const;

    TTerminatingCheck FTerminating;
    std::unique_ptr<TApplicationWrapper> FBskApp;
    com::ComPtr<XQBServer::XQSApplication2> FBasketAppInt;
    std::unique_ptr<TProjectManagerWrapper> FBskPM;
    TProjectEvent FOnProjectLoaded;
    TProjectEvent FOnProjectClosed;
    TProjectEvent FOnProjectChanged;
    TProjectEvent FOnProjectNameChanged;
    TProjectEvent FOnProjectSaved;
    TProjectEvent FOnProjectAboutToBeSaved;
    bool FContentChanged = false;
};
