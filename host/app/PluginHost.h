#pragma once
// PluginHost: the plug-ins of a vanthost run. Each is created by ProgID through COM activation (the class the
// registry names) and initialised with the host's application object; the host then looks up the actions its menu
// file names (and any key a batch step names), listens to each action's StateChanged events and asks the action
// lists for their state. Activating an action calls its Activated. Plug-in failures become PluginError with the
// description of the error info the plug-in left. Plug-ins are released in reverse order of loading.

#include "host/app/MenuConfig.h"
#include "host/com/ComHost.h"

#include "platform/com/ConnectionPoint.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace host::app {

class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PluginAction {
    QString key;
    QString caption;
    bool needsSelection = false; // its menu entry works on the selected items
    bool enabled = true; // as the last StateChanged said; the action's own getters until then
    bool visible = true;
    com::ComPtr<XQBServer::IAction> action;
    com::AdviseHolder events;
};

struct LoadedPlugin {
    QString progId;
    QString name; // the registered name of its class (the default value of its ProgID key), else the ProgID
    com::ComPtr<XQBServer::XQBPlugin> plugin;
    LONG actionCount = 0; // IActions.Count after initialisation
    std::vector<std::unique_ptr<PluginAction>> actions;
    com::ComPtr<XQBServer::IActionEvents> sink; // the host's receiver of the actions' events
};

class PluginHost {
public:
    PluginHost(ComHost& host, MenuConfig menu);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // A key every plug-in is asked for (besides its menu entries); before or after loading.
    void addKnownKey(const QString& key);
    // Creates, initialises and looks up the actions of a plug-in. Throws PluginError.
    void load(const QString& progId);
    // IActions.UpdateState of every plug-in. Throws PluginError.
    void updateStates();
    // Activates the action of the first plug-in that has it. Throws PluginError (also for an unknown key).
    void activate(const QString& key);

    const std::vector<std::unique_ptr<LoadedPlugin>>& plugins() const noexcept { return m_plugins; }
    // Told after a StateChanged event changed an action's state.
    std::function<void()> onStateChanged;

private:
    void lookUpActions(LoadedPlugin& plugin);
    void lookUp(LoadedPlugin& plugin, const QString& key, const QString& caption, bool needsSelection = false);

    ComHost& m_host;
    MenuConfig m_menu;
    QStringList m_extraKeys;
    std::vector<std::unique_ptr<LoadedPlugin>> m_plugins;
};

// "what failed: description (0x80004005)" from a failure HRESULT and the thread's error info.
QString failureText(const QString& what, HRESULT hr);

} // namespace host::app
