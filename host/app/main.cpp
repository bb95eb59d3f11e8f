// vanthost, the stand-in host: registers its type libraries, or runs plug-ins on a project in a window or as a
// batch. See host/README.md.
#include "host/app/BatchRun.h"
#include "host/app/CommandLine.h"
#include "host/app/HostSession.h"
#include "host/app/MainWindow.h"
#include "host/app/TypeLibRegistration.h"

#include "platform/com/combase.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace host::app;

namespace {

QString programPath(const char* argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString resolved = self.symLinkTarget();
    return resolved.isEmpty() ? QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath() : resolved;
}

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform != "offscreen" && platform != "minimal";
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// Why there is no display, for the user who asked for a window.
QByteArray noDisplayReason()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return "the platform \"" + platform + "\" (QT_QPA_PLATFORM) has no display";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

int runWindow(const Options& options, const QString& exePath)
{
    MenuConfig menu;
    try {
        menu = readRunMenu(options.menuFile, exePath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vanthost: %s\n", e.what());
        return kExitFileError;
    }
    MainWindow window;
    HostSession session(window, std::move(menu), exePath);
    for (const auto& progId : options.plugins) {
        try {
            session.plugins().load(progId);
        } catch (const PluginError& e) {
            QMessageBox::warning(&window, session.app().name, QString::fromStdString(e.what()));
        }
    }
    window.attach(session);
    if (!options.project.isEmpty()) {
        try {
            session.app().openProject(options.project);
        } catch (const std::exception& e) {
            QMessageBox::warning(&window, session.app().name, QString::fromStdString(e.what()));
        }
    }
    try {
        session.plugins().updateStates();
    } catch (const PluginError& e) {
        QMessageBox::warning(&window, session.app().name, QString::fromStdString(e.what()));
    }
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options options;
    try {
        options = parseCommandLine(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vanthost: %s\n%s", e.what(), usageText().toUtf8().constData());
        return EXIT_FAILURE;
    }
    const QString exePath = programPath(argv[0]);

    switch (options.mode) {
    case Options::Mode::Help:
        std::fputs(usageText().toUtf8().constData(), stdout);
        return EXIT_SUCCESS;
    case Options::Mode::Register:
    case Options::Mode::Unregister:
        try {
            if (options.mode == Options::Mode::Register)
                registerHostTypeLibraries(exePath);
            else
                unregisterHostTypeLibraries();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vanthost: %s\n", e.what());
            return EXIT_FAILURE;
        }
        return EXIT_SUCCESS;
    case Options::Mode::Run:
        break;
    }

    const bool batch = options.batch() || !displayAvailable();
    if (!options.batch()) {
        // Window mode was asked for, but there is no screen to show it on.
        if (batch && options.project.isEmpty()) {
            std::fprintf(stderr, "vanthost: no window mode: %s; a batch run needs --project FILE\n%s",
                         noDisplayReason().constData(), usageText().toUtf8().constData());
            return EXIT_FAILURE;
        }
        if (batch)
            std::fprintf(stderr, "vanthost: no window mode: %s; running as a batch run\n",
                         noDisplayReason().constData());
    }
    // A batch run has nobody at the screen: its windows stay off it unless a platform was chosen explicitly.
    if (batch && qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is handed none of the arguments: every one is vanthost's own (Qt would take "--plugin" for its
    // "-plugin" option).
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    // The COM library of the GUI thread for the whole run.
    const com::Apartment apartment;
    return batch ? runBatch(options, exePath) : runWindow(options, exePath);
}
