// A program that raises in a slot of a real window, with the bug report as its handler of unhandled errors; the
// report is closed as soon as its details are built. Prints "went on" when the program continues afterwards.
#include "foundation/ExceptDlg.h"
#include "foundation/ExceptGuard.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fDialogsUI.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installMessageBoxScreen();
    installExceptionHook();
    setModuleAppTitle(QStringLiteral("Probe"));

    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        TExceptionDialog* report = TExceptionDialog::ActiveReportDialog();
        if (report == nullptr)
            return;
        auto* details = report->findChild<QPushButton*>(QStringLiteral("DetailsBtn"));
        if (details && details->isEnabled())
            report->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    closer.start(20);

    QPushButton window(QStringLiteral("Raise"));
    window.show();
    connectGuarded(&window, &QPushButton::clicked, &window, [] { throw std::runtime_error("probe failure"); });
    QTimer::singleShot(0, [&] {
        window.click();
        std::puts("went on");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
