/*
 * Builds the parts of a run on top of each other, each getting a reference to the one below, and
 * takes them down in reverse.
 */
#include "host/app/HostSession.h"

#include "platform/win/WidgetWindows.h"

#include <QFileInfo>
#include <QWidget>

namespace host::app {

HostSession::HostSession(QWidget& mainWindow, MenuConfig menu, const QString& exePath) : m_app(m_store)
{
    m_app.exeName = exePath;
    mainWindow.setWindowTitle(m_app.name);
    m_app.mainWindow = reinterpret_cast<std::uintptr_t>(win::handleOf(&mainWindow));
    m_com = std::make_unique<ComHost>(m_app);
    m_plugins = std::make_unique<PluginHost>(*m_com, std::move(menu));
}

// The callback runs while the model and the plug-ins can still be reached; then the plug-ins go
// before the COM host they refer to.
HostSession::~HostSession()
{
    if (beforeShutdown)
        beforeShutdown();
    m_plugins.reset();
    m_com.reset();
}

QString defaultMenuFile(const QString& exePath)
{
    return QFileInfo(exePath).absolutePath() + QStringLiteral("/vanthost.menu");
}

MenuConfig readRunMenu(const QString& menuFile, const QString& exePath)
{
    return menuFile.isEmpty() ? MenuConfig::read(defaultMenuFile(exePath), false) : MenuConfig::read(menuFile, true);
}

} // namespace host::app
