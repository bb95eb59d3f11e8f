/*
 * Keeps the plug-in's actions and serves them to the host by key. addAction gives a new action the
 * current plug-in, setPlugin passes a later change on to the actions already held, and UpdateState
 * makes them send their state. Item and addAction share one key search, so a key is refused as a
 * duplicate exactly when the lookup would find it.
 */
#include "organizer/framework/xqb_actions.h"

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <stdexcept>

using namespace XQBServer;

namespace {

const com::ErrorSource kErrorSource{com::iidOf<IActions>(), u"xqbplugin.XQBActions"};

} // namespace

TXQBActions::TXQBActions() = default;

TXQBActions::~TXQBActions() = default;

HRESULT TXQBActions::get__NewEnum(IUnknown** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    return S_OK;
}

HRESULT TXQBActions::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<LONG>(FActionMap.size());
    return S_OK;
}

HRESULT TXQBActions::Item(VARIANT key, IAction** action)
{
    return com::comGuard(kErrorSource, [&]() -> HRESULT {
        if (!action)
            return E_POINTER;
        *action = nullptr;
        const QString text = com::textOfVariant(key);
        if (TXQBBaseAction* found = find(text)) {
            *action = found;
            // The caller gets a counted reference of its own beside the list's and has to release
            // it.
            found->AddRef();
        }
        return S_OK;
    });
}

HRESULT TXQBActions::UpdateState()
{
    return com::comGuard(kErrorSource, [&] {
        // A copy: a sink may make the controller change the list while the events go out.
        const auto actions = FActionMap;
        for (const auto& action : actions)
            action->updateState();
    });
}

void TXQBActions::setPlugin(TXQBBasePlugin* pPlugin)
{
    FPlugin = pPlugin;
    for (const auto& action : FActionMap)
        action->setPlugin(pPlugin);
}

void TXQBActions::addAction(TXQBBaseAction* pAction)
{
    if (!pAction)
        throw std::invalid_argument("addAction: no action");
    // The key is read and checked before anything changes, so a refused action keeps the plug-in
    // it had.
    com::BStr key;
    com::OleCheck(pAction->get_Key(key.put()));
    const QString text = com::toQString(key);
    if (find(text))
        throw std::invalid_argument("addAction: the action list already has an action \"" + text.toStdString() +
                                    "\"");
    pAction->setPlugin(FPlugin);
    FActionMap.emplace_back(pAction);
}

TXQBBaseAction* TXQBActions::find(const QString& pKey) const noexcept
{
    // Case counts: with "Export" in the list, "export" finds nothing and could be added beside it.
    for (const auto& action : FActionMap)
        if (action->actionKey() == pKey)
            return action.get();
    return nullptr;
}
