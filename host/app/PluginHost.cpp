/*
 * Loads COM plug-ins, finds their actions by key, tracks the state of these actions and activates
 * them. load creates and initialises a plug-in, gives it one event sink and then looks up the
 * configured keys; the sink writes later state changes into the same PluginAction records that the
 * getters filled. addKnownKey and activate can add further actions to plug-ins already loaded. A
 * failing COM call mostly surfaces as PluginError through check.
 */
#include "host/app/PluginHost.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/com/combase.h"
#include "platform/qtcom/QStringBstr.h"
#include "platform/registry/RegKey.h"

using namespace XQBServer;

namespace host::app {

namespace {

// Receives the StateChanged events of one plug-in's actions.
class ActionEventsSink final : public com::NoDispatch<com::ComObject<ActionEventsSink, IActionEvents>> {
public:
    explicit ActionEventsSink(std::function<void(const QString&, LONG, bool)> onChange)
        : m_onChange(std::move(onChange))
    {
    }
    HRESULT StateChanged(BSTR key, LONG kind, VARIANT, VARIANT newValue) override
    {
        return com::comGuard([&] {
            const bool value = com::Variant(newValue).toBool();
            if (m_onChange)
                m_onChange(com::toQString(key), kind, value);
        });
    }
    // Drops the callback, which holds raw pointers to the host and the plug-in record; a plug-in
    // may keep its reference to the sink longer than those live.
    void detach() { m_onChange = {}; }

private:
    std::function<void(const QString&, LONG, bool)> m_onChange;
};

// The message draws on the thread's error info, so call this straight after the COM call, before
// another one can replace that info.
void check(const QString& what, HRESULT hr)
{
    if (FAILED(hr))
        throw PluginError(failureText(what, hr).toStdString());
}

} // namespace

QString failureText(const QString& what, HRESULT hr)
{
    // The cast to an unsigned 32-bit value gives eight hex digits for a negative HRESULT:
    // -2147467259 is shown as 0x80004005.
    return QStringLiteral("%1: %2 (0x%3)")
        .arg(what, errorDescription(hr))
        .arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

PluginHost::PluginHost(ComHost& host, MenuConfig menu) : m_host(host), m_menu(std::move(menu)) {}

PluginHost::~PluginHost()
{
    // Last loaded goes first. Within a plug-in the order matters too: connections end and actions
    // are released before the sink is cut off, and the plug-in object itself goes last.
    while (!m_plugins.empty()) {
        auto& plugin = *m_plugins.back();
        plugin.actions.clear(); // unadvises, releases the actions
        if (plugin.sink)
            static_cast<ActionEventsSink*>(plugin.sink.get())->detach();
        plugin.plugin = nullptr;
        m_plugins.pop_back();
    }
}

void PluginHost::addKnownKey(const QString& key)
{
    if (m_extraKeys.contains(key))
        return;
    // Remembered for plug-ins loaded later; the loop serves those already here.
    m_extraKeys << key;
    for (auto& plugin : m_plugins)
        lookUp(*plugin, key, key);
}

void PluginHost::load(const QString& progId)
{
    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->progId = progId;
    CLSID clsid{};
    const HRESULT found = CLSIDFromProgID(progId.toStdU16String().c_str(), &clsid);
    if (FAILED(found))
        throw PluginError(QStringLiteral("%1: the plug-in is not registered (0x%2)")
                              .arg(progId)
                              .arg(static_cast<quint32>(found), 8, 16, QLatin1Char('0'))
                              .toStdString());
    // The ProgID stands in when the registry has no default value for it, or an empty one.
    loaded->name = progId;
    try {
        if (const RegKey key = RegKey::tryOpen(HKEY_CLASSES_ROOT, progId.toStdU16String()))
            if (const auto name = key.tryReadString(u""); name && !name->empty())
                loaded->name = QString::fromStdU16String(*name);
    } catch (const RegistryError&) {
        // The name only titles a menu; the ProgID does as well.
    }
    check(progId + QStringLiteral(": creating the plug-in failed"),
          CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<XQBPlugin>(),
                           loaded->plugin.put_void()));
    check(progId + QStringLiteral(": Initialize failed"), loaded->plugin->Initialize(m_host.application().get()));

    // The record lives on the heap, so this pointer stays valid when the unique_ptr moves into
    // m_plugins and when that vector grows.
    LoadedPlugin* raw = loaded.get();
    auto sink = com::make<ActionEventsSink>([this, raw](const QString& key, LONG kind, bool value) {
        for (auto& action : raw->actions) {
            if (action->key != key)
                continue;
            if (kind == ACTION_STATE_ENABLED)
                action->enabled = value;
            else if (kind == ACTION_STATE_VISIBLE)
                action->visible = value;
        }
        // Runs for events of other kinds or unknown keys as well, so a listener must not take the
        // call as proof of a change.
        if (onStateChanged)
            onStateChanged();
    });
    loaded->sink = com::ComPtr<IActionEvents>(sink.get());

    com::ComPtr<IActions> actions;
    check(progId + QStringLiteral(": reading the action list failed"), loaded->plugin->get_Actions(actions.put()));
    if (actions)
        check(progId + QStringLiteral(": counting the actions failed"), actions->get_Count(&loaded->actionCount));
    // Stored before the lookup, so that the destructor takes the plug-in down in its order even if
    // a lookup throws.
    m_plugins.push_back(std::move(loaded));
    lookUpActions(*raw);
}

void PluginHost::lookUpActions(LoadedPlugin& plugin)
{
    // Menu entries go first: lookUp ignores a key it already has, so the menu's caption and
    // selection mark win over the bare key.
    for (const auto& entry : m_menu.entriesOf(plugin.progId))
        lookUp(plugin, entry.key, entry.caption, entry.needsSelection);
    for (const auto& key : m_extraKeys)
        lookUp(plugin, key, key);
}

void PluginHost::lookUp(LoadedPlugin& plugin, const QString& key, const QString& caption, bool needsSelection)
{
    for (const auto& action : plugin.actions)
        if (action->key == key)
            return;
    com::ComPtr<IAction> action;
    const com::BStr name = com::toBStr(key);
    check(plugin.progId + QStringLiteral(": GetAction(%1) failed").arg(key),
          plugin.plugin->GetAction(name.get(), action.put()));
    // A null action with a success code means the plug-in does not know the key, which is no
    // error; a failure code has thrown above.
    if (!action)
        return;
    auto entry = std::make_unique<PluginAction>();
    entry->key = key;
    entry->caption = caption;
    entry->needsSelection = needsSelection;
    // A getter that fails leaves the action enabled or visible, the defaults of PluginAction.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    VARIANT_BOOL visible = VARIANT_TRUE;
    if (SUCCEEDED(action->get_IsEnabled(&enabled)))
        entry->enabled = enabled != VARIANT_FALSE;
    if (SUCCEEDED(action->get_IsVisible(&visible)))
        entry->visible = visible != VARIANT_FALSE;
    try {
        entry->events = com::AdviseHolder(action.get(), com::iidOf<IActionEvents>(), plugin.sink.get());
    } catch (const com::EOleException&) {
        // An action without events keeps the state its getters gave.
    }
    entry->action = std::move(action);
    plugin.actions.push_back(std::move(entry));
}

void PluginHost::updateStates()
{
    // Nothing is read back here: new states arrive through the StateChanged events. A plug-in
    // without an action list is skipped.
    for (const auto& plugin : m_plugins) {
        com::ComPtr<IActions> actions;
        check(plugin->progId + QStringLiteral(": reading the action list failed"),
              plugin->plugin->get_Actions(actions.put()));
        if (actions)
            check(plugin->progId + QStringLiteral(": UpdateState failed"), actions->UpdateState());
    }
}

void PluginHost::activate(const QString& key)
{
    for (const auto& plugin : m_plugins) {
        // Looks the key up on demand, so a key outside the menu file works too; once found, the
        // action stays in the plug-in's list. Plug-ins are asked in load order, and the search
        // ends at the first match. The enabled and visible flags are not consulted.
        lookUp(*plugin, key, key);
        for (const auto& action : plugin->actions) {
            if (action->key == key) {
                check(plugin->progId + QStringLiteral(": action %1 failed").arg(key), action->action->Activated());
                return;
            }
        }
    }
    throw PluginError(QStringLiteral("no plug-in has the action \"%1\"").arg(key).toStdString());
}

} // namespace host::app
