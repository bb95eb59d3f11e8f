/*
 * Runs one batch from start to end on the calling thread and returns the exit code. The menu file
 * and the screenshot folder are dealt with first, then a session with a hidden main window is set
 * up, and plug-ins, project, selection, steps and save follow in that order. The local exitCode
 * steers the rest: once a plug-in failure makes it non-zero, later stages are skipped, but the
 * report is still printed. Errors of the menu, folder, project or selection return at once,
 * without a report.
 */
#include "host/app/BatchRun.h"

#include "host/app/DialogAnswerer.h"
#include "host/app/HostSession.h"
#include "host/app/StateReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QWidget>

#include <cstdio>

namespace host::app {

namespace {

// Messages go to standard error, so that standard output holds nothing but the JSON of --print.
void complain(const QString& message)
{
    std::fprintf(stderr, "vanthost: %s\n", message.toUtf8().constData());
}

// Posted window messages and queued calls of the plug-ins run between the steps, as a message loop would run them.
void pumpEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Turns the --select text into view ids: "all" takes every row of the view, while "7, 9,," gives
// "7" and "9".
QStringList selectionOf(const QString& select, const Project& project)
{
    if (select == QLatin1String("all"))
        return project.view.rowIds();
    QStringList ids;
    for (const auto& id : select.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.trimmed();
    return ids;
}

} // namespace

int runBatch(const Options& options, const QString& exePath)
{
    MenuConfig menu;
    try {
        menu = readRunMenu(options.menuFile, exePath);
    } catch (const std::exception& e) {
        complain(QString::fromStdString(e.what()));
        return kExitFileError;
    }

    if (!options.screenshots.isEmpty() && !QDir().mkpath(options.screenshots)) {
        complain(QStringLiteral("--screenshots: cannot create the folder %1").arg(options.screenshots));
        return kExitFileError;
    }

    // Locals are destroyed in reverse order, so the session ends while the window and the answerer
    // still exist; a dialog opened during shutdown is still answered.
    QWidget mainWindow; // never shown: it is there to be found by title and to own the plug-ins' dialogs
    DialogAnswerer answerer(options.answers);
    // The absolute path keeps the pictures in one folder even if the current directory changes
    // during the run.
    if (!options.screenshots.isEmpty())
        answerer.setScreenshotFolder(QDir(options.screenshots).absolutePath());
    HostSession session(mainWindow, std::move(menu), exePath);
    HostApplication& app = session.app();
    PluginHost& plugins = session.plugins();
    for (const auto& step : options.steps)
        if (step.kind == BatchStep::Kind::Action)
            plugins.addKnownKey(step.key);

    // The report holds pointers to the live lists, so dialogs and event failures that come later
    // are in it when it is printed.
    RunReport report;
    report.app = &app;
    report.plugins = &plugins;
    report.dialogs = &answerer.records();
    report.sinkFailures = &session.com().sinkFailures();

    int exitCode = 0;
    const auto pluginFailed = [&](const QString& message) {
        complain(message);
        report.errors << message;
        exitCode = kExitPluginFailure;
    };

    // The first plug-in that fails ends the loading, and the state update is skipped with it.
    try {
        for (const auto& progId : options.plugins) {
            plugins.load(progId);
            pumpEvents();
        }
        plugins.updateStates();
    } catch (const PluginError& e) {
        pluginFailed(QString::fromStdString(e.what()));
    }

    if (exitCode == 0) {
        try {
            app.openProject(options.project);
        } catch (const std::exception& e) {
            complain(QString::fromStdString(e.what()));
            return kExitFileError;
        }
        pumpEvents();
        try {
            plugins.updateStates();
        } catch (const PluginError& e) {
            pluginFailed(QString::fromStdString(e.what()));
        }
    }

    if (exitCode == 0 && !options.select.isEmpty() && app.currentProject()) {
        try {
            app.setSelection(selectionOf(options.select, *app.currentProject()));
        } catch (const ModelError& e) {
            complain(QStringLiteral("--select: ") + QString::fromStdString(e.what()));
            return kExitFileError;
        }
        pumpEvents();
    }

    // Only a PluginError from activate stops the steps. Failures inside events are collected by
    // the COM side and looked at after the loop, so they do not stop later steps, but they do
    // prevent the save.
    for (const auto& step : options.steps) {
        if (exitCode != 0)
            break;
        if (step.kind == BatchStep::Kind::Vetoable) {
            app.vetoable(step.key, step.oldValue, step.newValue);
        } else {
            try {
                plugins.activate(step.key);
            } catch (const PluginError& e) {
                pluginFailed(QString::fromStdString(e.what()));
            }
        }
        pumpEvents();
    }

    // The index lives outside the lambda, so each call prints only the failures added since the
    // call before.
    std::size_t failuresSeen = 0;
    const auto checkSinkFailures = [&] {
        const auto& failures = session.com().sinkFailures();
        for (; failuresSeen < failures.size(); ++failuresSeen) {
            const auto& failure = failures[failuresSeen];
            complain(QStringLiteral("a plug-in failed in the event %1: %2").arg(failure.event, failure.description));
            // This replaces a code set earlier: if saving fails with 1 and a plug-in also fails in
            // an event of that save, the run ends with 2.
            exitCode = kExitPluginFailure;
        }
    };
    checkSinkFailures();

    if (exitCode == 0 && !options.save.isEmpty()) {
        try {
            if (!app.saveProject(options.save))
                complain(QStringLiteral("saving was vetoed by a plug-in"));
        } catch (const std::exception& e) {
            complain(QString::fromStdString(e.what()));
            exitCode = kExitFileError;
        }
        pumpEvents();
        checkSinkFailures();
    }

    if (options.print) {
        const QByteArray json = QJsonDocument(stateReport(report)).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
        std::fflush(stdout);
    }
    return exitCode;
}

} // namespace host::app
