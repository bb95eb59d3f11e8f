#pragma once
// HostSession: everything one vanthost run sets up, in the order it must exist and go away: the application model
// with its project file store, the main window (its handle and title are what plug-ins look for), the COM face
// of the host, and the plug-ins. The plug-ins go first when the session ends, the model last. GUI thread only.

#include "host/app/MenuConfig.h"
#include "host/app/PluginHost.h"
#include "host/com/ComHost.h"
#include "host/file/ProjectFile.h"
#include "host/model/HostApplication.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace host::app {

class HostSession {
public:
    // mainWindow: the host's top-level window (kept by the caller, outliving the session); it is titled with the
    // application name here.
    HostSession(QWidget& mainWindow, MenuConfig menu, const QString& exePath);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Called first when the session ends, while everything still exists (the main window lets go of it).
    std::function<void()> beforeShutdown;

    HostApplication& app() noexcept { return m_app; }
    ComHost& com() noexcept { return *m_com; }
    PluginHost& plugins() noexcept { return *m_plugins; }

private:
    ProjectFile m_store;
    HostApplication m_app;
    std::unique_ptr<ComHost> m_com;
    std::unique_ptr<PluginHost> m_plugins;
};

// The vanthost menu file beside the program.
QString defaultMenuFile(const QString& exePath);
// The menu a run shows: the file named on the command line (which must exist), else the default file beside the
// program (which may be absent). Throws as MenuConfig::read does.
MenuConfig readRunMenu(const QString& menuFile, const QString& exePath);

} // namespace host::app
