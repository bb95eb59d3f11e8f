/*
 * Ties one plug-in object to its host: two listeners made in the constructor receive module and
 * view events once Initialize and currentViewChanged subscribe them. A subscription is a pair of
 * source pointer and cookie, so each one is ended while its source pointer is still held.
 * Initialize can be rolled back completely and then tried again. Calls from the host go through
 * comGuard where code may throw, while the load-time check at the end works without any plug-in
 * object.
 */
#include "organizer/framework/xqb_plugin.h"

#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/com/combase.h"
#include "typelibs/xqbplugin_TLB.h"

#include <cstdlib>

using namespace XQBServer;

namespace {

const com::ErrorSource kErrorSource{com::iidOf<XQBPlugin>(), xqbplugin::kOrganizerProgID};

// Subscribes a listener; 0 when the source refuses, and the plug-in then goes without those events.
DWORD adviseListener(IUnknown* pSource, REFIID pEvents, IUnknown* pListener) noexcept
{
    // Cookie 0 stands for "not subscribed" throughout, which lets unadviseListener be called
    // without knowing whether the subscription succeeded.
    DWORD cookie = 0;
    if (FAILED(com::advise_nothrow(pSource, pEvents, pListener, &cookie)))
        return 0;
    return cookie;
}

// Ends a listener's subscription, if it has one, and forgets its cookie.
void unadviseListener(IUnknown* pSource, REFIID pEvents, DWORD& pCookie) noexcept
{
    if (pSource && pCookie != 0)
        com::unadvise_nothrow(pSource, pEvents, pCookie);
    pCookie = 0;
}

} // namespace

TXQBPlugin::TXQBPlugin()
    : FBskModL(com::make<TXQBModuleEventListener>()), FBskViewL(com::make<TXQBViewEventListener>())
{
    FBskModL->setPlugin(this);
    FBskViewL->setPlugin(this);
}

TXQBPlugin::~TXQBPlugin()
{
    // The count is 0 here; handlers and hosts may still take and drop references while the object goes, and
    // must not start a second destruction.
    AddRef();
    // Without FApp there is nothing to disconnect: either Initialize never succeeded or
    // undoInitialize has already cleaned up.
    if (FApp) {
        unadviseListener(FBskMod.get(), com::iidOf<IBasketModuleEvents>(), FBskModLCookie);
        unadviseListener(FBskView.get(), com::iidOf<WYICOM::IBasketViewEvents>(), FBskViewLCookie);
        FBskMod = nullptr;
        if (FActions) {
            // Actions the host still holds must not reach this object any more.
            FActions->setPlugin(nullptr);
            FActions = nullptr;
        }
    }
    FBskModL->setPlugin(nullptr);
    FBskModL = nullptr;
    FBskViewL->setPlugin(nullptr);
    FBskViewL = nullptr;
    // Called here and not left to the base destructor, because virtual calls made by the handler
    // still reach this class. FApp is still set at this point, but Actions() is already null.
    finalizePlugin();
}

HRESULT TXQBPlugin::get_Actions(IActions** actions)
{
    if (!actions)
        return E_POINTER;
    *actions = FActions.get();
    // The caller receives a reference of its own and has to release it.
    if (*actions)
        (*actions)->AddRef();
    return S_OK;
}

HRESULT TXQBPlugin::Initialize(XQSApplication* app)
{
    return com::comGuard(kErrorSource, [&] {
        // Both checks stand before the try block, so a refused second call does not run
        // undoInitialize and tear down the working first attachment.
        if (FApp)
            throw com::EOleException(E_UNEXPECTED, u"The plug-in is already initialised.");
        if (!app)
            throw com::EOleException(E_POINTER, u"Initialize needs the host application.");
        FApp = com::ComPtr<XQSApplication>(app);
        FBskModLCookie = 0;
        try {
            FActions = com::make<TXQBActions>();
            FActions->setPlugin(this);
            com::OleCheck(FApp->get_BasketModule(FBskMod.put()));
            if (FBskMod)
                FBskModLCookie = adviseListener(FBskMod.get(), com::iidOf<IBasketModuleEvents>(), FBskModL->unknown());
            // Last step, so the handler finds the application, the action list and the module
            // subscription in place. An exception from it undoes them all.
            notifyPluginInitialized();
        } catch (...) {
            undoInitialize();
            throw;
        }
    });
}

void TXQBPlugin::undoInitialize() noexcept
{
    unadviseListener(FBskMod.get(), com::iidOf<IBasketModuleEvents>(), FBskModLCookie);
    // A view change may have arrived while the initialised handler ran.
    unadviseListener(FBskView.get(), com::iidOf<WYICOM::IBasketViewEvents>(), FBskViewLCookie);
    FBskView = nullptr;
    // The first view after a later, successful Initialize is then reported as the first again.
    FFirstViewInit = true;
    FBskMod = nullptr;
    if (FActions) {
        FActions->setPlugin(nullptr);
        FActions = nullptr;
    }
    FApp = nullptr;
}

HRESULT TXQBPlugin::GetAction(BSTR key, IAction** action)
{
    return com::comGuard(kErrorSource, [&]() -> HRESULT {
        if (!action)
            return E_POINTER;
        *action = nullptr;
        if (!FActions)
            return S_OK;
        const com::Variant variantKey(com::BStr::view(key));
        return FActions->Item(*variantKey.get(), action);
    });
}

void TXQBPlugin::currentViewChanged(WYICOM::_BasketView* pNewView)
{
    // The old view is unsubscribed before FBskView changes, since its cookie means nothing to
    // another view. With a null pNewView the object ends up without view and subscription, and the
    // handler is not called.
    unadviseListener(FBskView.get(), com::iidOf<WYICOM::IBasketViewEvents>(), FBskViewLCookie);
    FBskView = com::ComPtr<WYICOM::_BasketView>(pNewView);
    if (FBskView)
        FBskViewLCookie = adviseListener(FBskView.get(), com::iidOf<WYICOM::IBasketViewEvents>(), FBskViewL->unknown());
    // The first-view flag is used up only when a handler is really called. With a handler set, the
    // changes null, A, null, B give the calls (A, true) and (B, false).
    if (OnViewChanged && FBskView) {
        const bool firstInit = FFirstViewInit;
        // Cleared before the call, so a view change triggered from inside the handler is not
        // reported as the first one too.
        FFirstViewInit = false;
        OnViewChanged(FBskView.get(), firstInit);
    }
}

bool TXQBPlugin::isBasketModuleActive()
{
    if (!FApp)
        return false;
    com::ComPtr<IDispatch> module;
    com::OleCheck(FApp->GetActiveModule(module.put()));
    // The basket module is recognised by the interface it supports, not by a name or an identity
    // comparison.
    return static_cast<bool>(module.try_query<_BasketModule>());
}

bool hostInterfacesRegistered()
{
    for (const auto& import : xqbplugin::typeLibrary().imports)
        if (!com::isTypeLibRegistered(import.libid, import.majorVersion, import.minorVersion))
            return false;
    return true;
}

void requireHostInterfaces()
{
    if (hostInterfacesRegistered())
        return;
    showError(translateText(QStringLiteral("Required VANT interfaces not found. Register server application first.")),
              MB_OK);
    // At once: the module is half loaded, so no finalisation of it may run.
    std::_Exit(1);
}
