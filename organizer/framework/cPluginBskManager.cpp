/*
 * Keeps the COM connection to the host application, passes its project events to handlers and
 * hands out the current basket, view, calculation and settings. initBasket comes first: it builds
 * an application wrapper and a project-manager wrapper, each with a sink object the host fires
 * into. A project event runs from the sink through relay to the wrapper's handler and on to the
 * manager's own handler. The basket and settings getters ask the host at each call and raise when
 * it is not attached, while currentProject gives null. detach undoes the attachment but keeps the
 * manager's handlers; destroyBasket clears those too.
 */
#include "organizer/framework/cPluginBskManager.h"

#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "platform/sys/process.h"

#include <QCoreApplication>

using com::ComPtr;
using com::OleCheck;
using namespace XQBServer;
using namespace WYICOM;

namespace {

// Both sinks use the same source name, so the interface id is what tells their errors apart.
const com::ErrorSource kApplicationSinkSource{com::iidOf<XQSApplicationEvents>(), u"xqbplugin.PluginBasketManager"};
const com::ErrorSource kProjectSinkSource{com::iidOf<IProjectManagerEvents>(), u"xqbplugin.PluginBasketManager"};

QString resText(const char* pText)
{
    return translateResourceString(QString::fromLatin1(pText));
}

// Runs the handler held at this moment, if any. The copy keeps the handler alive should it replace itself or
// detach its owner while it runs.
template <typename Handler, typename... Args>
void runHandler(const Handler& pHandler, Args... pArgs)
{
    const Handler handler = pHandler;
    if (handler)
        handler(pArgs...);
}

// An event of a wrapper's sink: the handler the wrapper holds now, none once the sink is cut off.
template <typename Owner, typename Handler, typename... Args>
HRESULT relay(const com::ErrorSource& pSource, Owner* pOwner, Handler Owner::*pHandler, Args... pArgs)
{
    // The owner is tested and its handler read at the time of the event, so a handler may be set,
    // replaced or cleared while the sink stays connected. An event without owner or handler does
    // nothing.
    return com::comGuard(pSource, [&] {
        if (pOwner)
            runHandler(pOwner->*pHandler, pArgs...);
    });
}

// Callback of EnumThreadWindows: TRUE goes on to the next window, FALSE ends the search. lParam
// carries the address of the finder, which lives on the stack of getXQBWindow for the whole
// enumeration.
BOOL findXQBWindow(HWND hWnd, LPARAM lParam)
{
    auto* finder = reinterpret_cast<TXQBWinHelpFinder*>(lParam);
    char16_t className[256] = {};
    const INT classLength = GetClassName(hWnd, className, 256);
    if (QString::fromUtf16(className, classLength).compare(QString::fromUtf16(finder->WndClass), Qt::CaseInsensitive)
        != 0)
        return TRUE;
    char16_t text[256] = {};
    const INT textLength = GetWindowText(hWnd, text, 256);
    // Unlike the class name, the title must match exactly, including case. The length test keeps
    // an untitled window from matching an empty search title.
    if (textLength > 0 && QString::fromUtf16(text, textLength) == finder->Title) {
        finder->Wnd = hWnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// The text is stored as UTF-8, so what() has to be read back as UTF-8 for translated messages to
// survive.
EBasketManagerError::EBasketManagerError(const QString& pMessage) : std::runtime_error(pMessage.toStdString()) {}

// ---- wrapper connection ---------------------------------------------------------------------------------------

template <typename Intf, typename Sink>
template <typename Owner>
void TWrapperConnection<Intf, Sink>::connect(Owner* pOwner, Intf* pSource, const IID& pEvents)
{
    // An earlier connection is dropped first, even if the new source turns out to be null.
    reset();
    if (!pSource)
        throw com::EOleException(E_POINTER);
    auto sink = com::make<Sink>(pOwner);
    // This step can throw. The members are set only after it, so a failed connection leaves the
    // wrapper empty, and the local sink is released on the way out.
    com::AdviseHolder connection(pSource, pEvents, sink->unknown());
    FIntf = ComPtr<Intf>(pSource);
    // A plain pointer, kept only to reach detach. It stays valid because FSinkRef on the next line
    // holds a reference to the same object.
    FSink = sink.get();
    FSinkRef = ComPtr<IUnknown>(sink->unknown());
    FConnection = std::move(connection);
}

template <typename Intf, typename Sink>
void TWrapperConnection<Intf, Sink>::reset()
{
    // Order matters: first the host is unsubscribed, then the sink is cut off from its owner in
    // case someone still holds it, and only then are the references released. Releasing FSinkRef
    // before detach could leave FSink dangling. A second call finds everything empty and does
    // nothing.
    FConnection.reset();
    if (FSink)
        FSink->detach();
    FSink = nullptr;
    FSinkRef = nullptr;
    FIntf = nullptr;
}

// ---- application wrapper ----------------------------------------------------------------------------------------

class TApplicationWrapper::TEventSink final
    : public com::NoDispatch<com::ComObject<TApplicationWrapper::TEventSink, XQSApplicationEvents>> {
public:
    explicit TEventSink(TApplicationWrapper* pOwner) : FOwner(pOwner) {}
    // The host may still hold this sink (or be firing to it) after the wrapper went.
    void detach() { FOwner = nullptr; }

    HRESULT Minimized() override { return relay(kApplicationSinkSource, FOwner, &TApplicationWrapper::OnMinimized); }
    HRESULT Maximized() override { return relay(kApplicationSinkSource, FOwner, &TApplicationWrapper::OnMaximized); }
    HRESULT Normalized() override
    {
        return relay(kApplicationSinkSource, FOwner, &TApplicationWrapper::OnNormalized);
    }
    HRESULT Shown() override { return relay(kApplicationSinkSource, FOwner, &TApplicationWrapper::OnShown); }
    HRESULT Hidden() override { return relay(kApplicationSinkSource, FOwner, &TApplicationWrapper::OnHidden); }
    HRESULT VetoableAction(VetoableActionInfo* info) override
    {
        // The handler gets the host's own structure, not a copy, so what it writes there is
        // visible to the host.
        return relay(kApplicationSinkSource, FOwner, &TApplicationWrapper::OnVetoableAction, info);
    }

private:
    // Not owned. Null after detach, which relay takes as "no handler".
    TApplicationWrapper* FOwner;
};

TApplicationWrapper::TApplicationWrapper() = default;

TApplicationWrapper::~TApplicationWrapper()
{
    // Cuts the sink off while the handlers still exist; a sink that outlives the wrapper then
    // holds no pointer to it.
    Disconnect();
}

void TApplicationWrapper::ConnectTo(XQSApplication* pApp)
{
    FConnection.connect(this, pApp, com::iidOf<XQSApplicationEvents>());
}

void TApplicationWrapper::Disconnect()
{
    FConnection.reset();
}

// ---- project-manager wrapper ------------------------------------------------------------------------------------

class TProjectManagerWrapper::TEventSink final
    : public com::NoDispatch<com::ComObject<TProjectManagerWrapper::TEventSink, IProjectManagerEvents>> {
public:
    explicit TEventSink(TProjectManagerWrapper* pOwner) : FOwner(pOwner) {}
    void detach() { FOwner = nullptr; }

    HRESULT ProjectLoaded(Project* project) override
    {
        return relay(kProjectSinkSource, FOwner, &TProjectManagerWrapper::OnProjectLoaded, project);
    }
    HRESULT ProjectClosed(Project* project) override
    {
        return relay(kProjectSinkSource, FOwner, &TProjectManagerWrapper::OnProjectClosed, project);
    }
    HRESULT ProjectStateChanged(Project* project) override
    {
        return relay(kProjectSinkSource, FOwner, &TProjectManagerWrapper::OnProjectStateChanged, project);
    }
    HRESULT ProjectNameChanged(Project* project) override
    {
        return relay(kProjectSinkSource, FOwner, &TProjectManagerWrapper::OnProjectNameChanged, project);
    }
    HRESULT ProjectSaved(Project* project) override
    {
        return relay(kProjectSinkSource, FOwner, &TProjectManagerWrapper::OnProjectSaved, project);
    }
    HRESULT ProjectAboutToBeSaved(Project* project) override
    {
        return relay(kProjectSinkSource, FOwner, &TProjectManagerWrapper::OnProjectAboutToBeSaved, project);
    }

private:
    TProjectManagerWrapper* FOwner;
};

TProjectManagerWrapper::TProjectManagerWrapper() = default;

TProjectManagerWrapper::~TProjectManagerWrapper()
{
    Disconnect();
}

void TProjectManagerWrapper::ConnectTo(_ProjectManager* pManager)
{
    FConnection.connect(this, pManager, com::iidOf<IProjectManagerEvents>());
}

void TProjectManagerWrapper::Disconnect()
{
    FConnection.reset();
}

// ---- manager ------------------------------------------------------------------------------------------------

TPluginBasketManager::TPluginBasketManager(TTerminatingCheck pTerminating) : FTerminating(std::move(pTerminating))
{
    // An empty check is replaced here, so initBasket can call FTerminating without testing it.
    if (!FTerminating)
        FTerminating = [] { return QCoreApplication::closingDown(); };
}

TPluginBasketManager::~TPluginBasketManager()
{
    destroyBasket();
}

bool TPluginBasketManager::initBasket(XQSApplication* pApp)
{
    if (FTerminating())
        return false;
    // Already attached: the existing connection stays and pApp is not looked at.
    if (checkBasket())
        return true;
    try {
        // Must exist before attach, which uses it without a test. From here on checkBasket()
        // answers true, even while attach is still running.
        FBskApp = std::make_unique<TApplicationWrapper>();
    } catch (...) {
        FBskApp.reset();
        return false;
    }
    try {
        attach(pApp);
    } catch (const std::exception&) {
        // Nothing of a half attach may stay: a subscription left behind would call into whoever set handlers.
        detach();
        showError(resText("XQB server could not be initialized."));
        return false;
    }
    return true;
}

void TPluginBasketManager::attach(XQSApplication* pApp)
{
    // The steps build on each other: the application wrapper supplies the interface that is
    // queried next and then asked for the project manager. Any failure raises and leaves the parts
    // made so far for initBasket to remove through detach. A null project manager is caught by
    // ConnectTo, which raises E_POINTER.
    FBskApp->ConnectTo(pApp);
    FBasketAppInt = ComPtr<XQSApplication>(FBskApp->DefaultInterface()).try_query<XQSApplication2>();
    if (!FBasketAppInt)
        throw EBasketManagerError(resText("Get XQSApplication2 failed."));
    ComPtr<_ProjectManager> manager;
    OleCheck(FBskApp->DefaultInterface()->get_ProjectManager(manager.put()));
    FBskPM = std::make_unique<TProjectManagerWrapper>();
    FBskPM->ConnectTo(manager.get());
    connectRelays();
}

void TPluginBasketManager::connectRelays()
{
    // The targets are looked up at each event, so handlers set after attaching are reached.
    const auto to = [this](TProjectEvent TPluginBasketManager::*pTarget) {
        // Captures the address of the member, not the handler in it. The captured this stays valid
        // because the manager owns FBskPM and drops it in detach.
        return [this, pTarget](Project* pProject) { runHandler(this->*pTarget, pProject); };
    };
    FBskPM->OnProjectLoaded = to(&TPluginBasketManager::FOnProjectLoaded);
    FBskPM->OnProjectClosed = to(&TPluginBasketManager::FOnProjectClosed);
    // The host's state change shares its target with setProjectChanged, so that handler is called
    // from both sides.
    FBskPM->OnProjectStateChanged = to(&TPluginBasketManager::FOnProjectChanged);
    FBskPM->OnProjectNameChanged = to(&TPluginBasketManager::FOnProjectNameChanged);
    FBskPM->OnProjectSaved = to(&TPluginBasketManager::FOnProjectSaved);
    FBskPM->OnProjectAboutToBeSaved = to(&TPluginBasketManager::FOnProjectAboutToBeSaved);
}

bool TPluginBasketManager::checkBasket(IDispatch* pIntf) const
{
    // Without an interface, the question is whether an application wrapper exists; with one,
    // whether a variant made from it holds a value.
    if (!pIntf)
        return FBskApp != nullptr;
    try {
        const com::Variant value(pIntf);
        return !value.isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

bool TPluginBasketManager::checkBasketVersion(const QString&) const
{
    return true;
}

void TPluginBasketManager::detach()
{
    // Takes things down in the reverse order of attach. Each part is tested, so this works after
    // an attach that stopped half way and when called twice. The manager's own handlers stay,
    // which lets a later initBasket use them again.
    if (FBskPM)
        FBskPM->Disconnect();
    FBskPM.reset();
    FBasketAppInt = nullptr;
    if (FBskApp)
        FBskApp->Disconnect();
    FBskApp.reset();
}

void TPluginBasketManager::destroyBasket()
{
    // Events are cut off before the handlers are cleared, so none arrives while they are being
    // removed.
    detach();
    // The targets belong to the controller of the plug-in object that is going.
    FOnProjectLoaded = nullptr;
    FOnProjectClosed = nullptr;
    FOnProjectChanged = nullptr;
    FOnProjectNameChanged = nullptr;
    FOnProjectSaved = nullptr;
    FOnProjectAboutToBeSaved = nullptr;
}

XQSApplication2& TPluginBasketManager::requireApp() const
{
    // The reference returned is valid only while attached; detach releases the interface behind
    // it.
    if (!FBasketAppInt)
        throw EBasketManagerError(resText("XQB server is not attached."));
    return *FBasketAppInt;
}

ComPtr<_BasketModule> TPluginBasketManager::basketModule() const
{
    ComPtr<_BasketModule> module;
    OleCheck(requireApp().get_BasketModule(module.put()));
    // A call may succeed and still deliver no object. That case is turned into an error here, so
    // callers can use the result without a test.
    if (!module)
        throw com::EOleException(E_POINTER);
    return module;
}

ComPtr<Project> TPluginBasketManager::currentProject() const
{
    ComPtr<Project> project;
    // No attachment and no open project both give null; only a failing host call raises. Callers
    // have to test the result.
    if (FBskPM && FBskPM->DefaultInterface())
        OleCheck(FBskPM->DefaultInterface()->get_CurrentProject(project.put()));
    return project;
}

ComPtr<_Basket> TPluginBasketManager::getBasket() const
{
    ComPtr<_Basket> basket;
    OleCheck(basketModule()->get_Basket(basket.put()));
    if (!basket)
        throw com::EOleException(E_POINTER);
    return basket;
}

ComPtr<BasketConfig> TPluginBasketManager::getBasketConfig() const
{
    auto config = getBasket().try_query<BasketConfig>();
    if (!config)
        throw EBasketManagerError(resText("Get current basket config failed."));
    return config;
}

ComPtr<BasketView2> TPluginBasketManager::getBasketView() const
{
    ComPtr<_BasketView> view;
    OleCheck(basketModule()->get_CurrentView(view.put()));
    if (!view)
        throw EBasketManagerError(resText("Get current basket view failed."));
    // The host hands out the older view interface; the newer one has to be queried and may be
    // absent, which has its own message.
    auto view2 = view.try_query<BasketView2>();
    if (!view2)
        throw EBasketManagerError(resText("Get IBasketView2 failed."));
    return view2;
}

ComPtr<BasketCalculation> TPluginBasketManager::getBasketCalc(bool pCopy) const
{
    ComPtr<BasketCalculation> calc;
    // pCopy is passed on as the host's own flag. A successful call that delivers nothing comes
    // back as a null pointer.
    OleCheck(getBasket()->Calculation(pCopy ? VARIANT_TRUE : VARIANT_FALSE, calc.put()));
    return calc;
}

ComPtr<ProjectSettings2> TPluginBasketManager::getProjectSettings() const
{
    // Called for its exception alone: without it, a missing attachment would look like a missing
    // project, since currentProject gives null for both. Null from here therefore means no project
    // or no settings, while settings without the needed interface raise.
    requireApp();
    const ComPtr<Project> project = currentProject();
    if (!project)
        return nullptr;
    ComPtr<IDispatch> settings;
    OleCheck(project->get_Settings(settings.put()));
    if (!settings)
        return nullptr;
    auto settings2 = settings.try_query<ProjectSettings2>();
    if (!settings2)
        throw EBasketManagerError(resText("Get current basket project settings failed."));
    return settings2;
}

HWND TPluginBasketManager::getXQBWindow(const QString& pWndText) const
{
    TXQBWinHelpFinder finder;
    finder.Title = pWndText;
    finder.WndClass = u"QWidget";
    finder.Wnd = nullptr;
    // Only windows of the calling thread are searched, so the call has to come from the thread
    // that owns the host's window. The first match wins; without one, Wnd keeps the null set
    // above.
    EnumThreadWindows(platform::sys::currentThreadId(), &findXQBWindow, reinterpret_cast<LPARAM>(&finder));
    return finder.Wnd;
}

HWND TPluginBasketManager::getXQBWindow() const
{
    // Gives null instead of raising when not attached, unlike the getters that go through
    // requireApp.
    if (!FBasketAppInt)
        return nullptr;
    com::BStr name;
    OleCheck(FBasketAppInt->get_ApplicationName(name.put()));
    // The application name serves as the window title: a window matches only if its whole title
    // equals that name.
    return getXQBWindow(com::toQString(name));
}

void TPluginBasketManager::setProjectChanged(bool pValue)
{
    // Only a change is reported: setting true twice calls the handler once.
    if (pValue == FContentChanged)
        return;
    // Stored before the handler runs, so a handler that sets the same value again returns at once
    // instead of recursing.
    FContentChanged = pValue;
    // The handler is called on a copy, so it may replace FOnProjectChanged meanwhile. The project
    // pointer comes from a temporary that lives until the call returns; a handler that keeps it
    // needs its own reference. It is null when nothing is attached or open.
    if (const TProjectEvent handler = FOnProjectChanged)
        handler(checkBasket() ? currentProject().get() : nullptr);
}
