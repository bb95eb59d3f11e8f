/*
 * Presents one action to the host. A trigger comes in through Activated and goes to the plug-in
 * with the action's key; state goes out as events, since setEnabled, setVisible and updateState
 * all end in fireStateChanged, which walks the sinks connected through the connection-point
 * container. The stored flags feed those events, while the host's property getters do not read
 * them. Without a plug-in the action refuses activation, and updateState reports it disabled and
 * hidden.
 */
#include "organizer/framework/xqb_baseaction.h"

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <exception>

using namespace XQBServer;

namespace {

const com::ErrorSource kErrorSource{com::iidOf<IAction>(), u"xqbplugin.XQBAction"};

// A base action is always enabled, visible and on.
HRESULT answerTrue(VARIANT_BOOL* value)
{
    if (!value)
        return E_POINTER;
    *value = VARIANT_TRUE;
    return S_OK;
}

} // namespace

TXQBBaseAction::TXQBBaseAction(const QString& pActionKey)
    : FActionKey(pActionKey), FConnectionPoints(std::make_unique<TXQBConnectionPoints>(unknown()))
{
    FConnectionPoint = &FConnectionPoints->add(
        com::iidOf<IActionEvents>(), TXQBConnectionPoint::Kind::Multiple,
        [this](IUnknown* pSink, bool pConnected) { eventSinkChanged(pSink, pConnected); });
}

TXQBBaseAction::~TXQBBaseAction()
{
    // The container owns the point, so the raw pointer is cleared first; fireStateChanged returns
    // at once when it finds it null.
    FConnectionPoint = nullptr;
    FConnectionPoints.reset();
}

HRESULT TXQBBaseAction::get_Key(BSTR* key)
{
    return com::comGuard(kErrorSource, [&]() -> HRESULT {
        if (!key)
            return E_POINTER;
        *key = com::newBstr(FActionKey);
        return S_OK;
    });
}

HRESULT TXQBBaseAction::get_IsEnabled(VARIANT_BOOL* value)
{
    return answerTrue(value);
}

HRESULT TXQBBaseAction::get_IsVisible(VARIANT_BOOL* value)
{
    return answerTrue(value);
}

HRESULT TXQBBaseAction::get_IsOn(VARIANT_BOOL* value)
{
    return answerTrue(value);
}

HRESULT TXQBBaseAction::Activated()
{
    // The handler's result is dropped, so the host sees a failure only when something in here
    // throws.
    return com::comGuard(kErrorSource, [&] {
        if (!FPlugin)
            throw com::EOleException(E_UNEXPECTED,
                                     u"The action \"" + FActionKey.toStdU16String() + u"\" belongs to no plug-in.");
        // A keep-alive for the call: the handler may make the host drop its last reference to this action.
        const com::ComPtr<TXQBBaseAction> self(this);
        (void)FPlugin->doActionExecute(FActionKey);
    });
}

HRESULT TXQBBaseAction::Toggled()
{
    return S_OK;
}

HRESULT TXQBBaseAction::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return FConnectionPoints->EnumConnectionPoints(points);
}

HRESULT TXQBBaseAction::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    return FConnectionPoints->FindConnectionPoint(riid, point);
}

void TXQBBaseAction::setEnabled(bool pEnabled)
{
    // The old value is saved for the event and the new one stored before sending, so the flag
    // stands whatever the sinks do.
    const bool old = FEnabled;
    FEnabled = pEnabled;
    fireStateChanged(ACTION_STATE_ENABLED, old, pEnabled);
}

void TXQBBaseAction::setVisible(bool pVisible)
{
    const bool old = FVisible;
    FVisible = pVisible;
    fireStateChanged(ACTION_STATE_VISIBLE, old, pVisible);
}

void TXQBBaseAction::updateState()
{
    // Example: with FEnabled true and the module inactive, the sinks get enabled true to false,
    // then visible going to false, and FEnabled stays true. Once the module is active again, they
    // get enabled true to true and visible false to true.
    const bool active = FPlugin && FPlugin->isBasketModuleActive();
    // "Old enabled" is the stored flag, which this never changes: the host compares against what it was told.
    fireStateChanged(ACTION_STATE_ENABLED, FEnabled, active && FEnabled);
    setVisible(active);
}

void TXQBBaseAction::fireStateChanged(LONG pKind, bool pOld, bool pNew) noexcept
{
    if (!FConnectionPoint)
        return;
    // This function is noexcept, so even a failure while building the key or the values has to be
    // caught here, or the process would end.
    try {
        com::ComPtr<IEnumConnections> connections;
        if (FAILED(FConnectionPoint->EnumConnections(connections.put())) || !connections)
            return;
        const com::BStr key = com::toBStr(FActionKey);
        const com::Variant oldValue(pOld);
        const com::Variant newValue(pNew);
        for (;;) {
            CONNECTDATA data{};
            ULONG fetched = 0;
            const HRESULT hr = connections->Next(1, &data, &fetched);
            com::ComPtr<IUnknown> sink;
            if (fetched == 1)
                sink.attach(data.pUnk); // every fetched connection is released, whatever happens below
            // Next answers S_FALSE with nothing fetched once the sinks are used up, which is the
            // normal way out of the loop.
            if (hr != S_OK || fetched != 1)
                break;
            if (!sink)
                continue;
            // One sink's failure must not keep the change from the others.
            try {
                const auto events = sink.query<IActionEvents>();
                // A failed HRESULT becomes an exception here and is swallowed just below, so the
                // loop moves on to the next sink.
                com::OleCheck(events->StateChanged(key.get(), pKind, *oldValue.get(), *newValue.get()));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
        // Events are notifications: the caller's change stands whatever the sinks do.
    }
}

void TXQBBaseAction::eventSinkChanged(IUnknown* pSink, bool pConnected)
{
    FEvents = pConnected ? com::try_query<IActionEvents>(pSink) : nullptr;
}
