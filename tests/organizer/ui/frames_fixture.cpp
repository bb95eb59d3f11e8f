/*
 * Builds and tears down the environment the frame tests run in: COM, a host session, the
 * Organizer's globals attached to that host, and an event bus that records message IDs. A test
 * then puts its frame into a shown dialog and may attach another application object in place of
 * the host's own. Teardown goes in the reverse direction, because the dialog's frame and the
 * globals work on objects created before them. A timer-based driver answers file dialogs while
 * they block the test.
 */
#include "tests/organizer/ui/frames_fixture.h"

#include "foundation/AppEvent.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "platform/com/combase.h"
#include "platform/sys/process.h"
#include "tests/support/ProgramRun.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace frametest {

void FramesTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Googletest runs TearDown even after a failed assertion in SetUp, so this flag keeps
    // CoUninitialize paired with a successful CoInitialize.
    FComInitialized = true;
    // The INI files are read from an empty init folder: every setting takes its default.
    platform::sys::setProcessCommandLine("vanthost -init_path \"" + dir.path().string() + "/\"");
    host = std::make_unique<orgtest::THostSession>();
    globals = std::make_unique<TORGGlobalUnit>();
    FBus = std::make_unique<TAppEvents>();
    FBus->setOnMessage([this](TAppEvents*, TAppMessage& pMsg) {
        FBusMessages.push_back(pMsg.ID);
        return true;
    });
    attach();
}

void FramesTest::TearDown()
{
    dialog.reset();
    FBus.reset();
    if (globals)
        detach();
    globals.reset();
    host.reset();
    platform::sys::setProcessCommandLine(std::nullopt);
    if (FComInitialized) {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
}

void FramesTest::attach(XQBServer::XQSApplication* pApp)
{
    const com::ComPtr<XQBServer::XQSApplication> app = pApp ? com::ComPtr<XQBServer::XQSApplication>(pApp)
                                                             : host->comHost.application();
    // Dropping the current basket first lets a test call attach() again after SetUp has already
    // attached the host.
    global().BskMan()->destroyBasket();
    ASSERT_TRUE(global().BskMan()->initBasket(app.get()));
    global().BskDOM()->setBasket(app.get());
}

void FramesTest::detach()
{
    global().BskMan()->destroyBasket();
    global().BskDOM()->setBasket(nullptr);
}

QDialog& FramesTest::hostDialog(QWidget* pFrame)
{
    dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog.get());
    // Adding the frame to the dialog's layout makes the dialog its parent, so resetting the dialog
    // also deletes the frame.
    layout->addWidget(pFrame);
    dialog->resize(pFrame->sizeHint().expandedTo(QSize(600, 200)));
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Best effort: the tests do not depend on the window being active, key and mouse events go to the widgets.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(dialog.get(), 1000);
    return *dialog;
}

int FramesTest::editedCount() const
{
    int n = 0;
    for (std::uint32_t id : FBusMessages)
        n += id == 300 ? 1 : 0;
    return n;
}

QStringList FramesTest::boxTexts() const
{
    QStringList texts;
    for (const TMsgDlgRec& request : boxes.requests())
        texts.append(request.Text);
    return texts;
}

bool FramesTest::registerModule(const QString& pModule)
{
    return testenv::runProgram(QStringLiteral(BIN_DIR "/vendrak"), {pModule}, {}, 60000).exitCode == 0;
}

FileDialogDriver::FileDialogDriver(QString pFile) : FFile(std::move(pFile))
{
    FTimer.setInterval(10);
    // A modal dialog blocks the test in its own event loop, where this timer still ticks.
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // One dialog can take several ticks, so it is counted only when first seen.
        if (dialog != FLast) {
            FLast = dialog;
            ++FCount;
            if (FFile.isEmpty()) {
                dialog->reject();
                return;
            }
        }
        // As the user types it: the dialog's selectFile leaves a focused name field alone while the folder loads.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(FFile);
        else
            dialog->selectFile(FFile);
        const QStringList selected = dialog->selectedFiles();
        // A prefix is enough, so "list" also accepts "list.csv" when the dialog appends a suffix.
        if (selected.size() != 1 || !QFileInfo(selected.front()).fileName().startsWith(QFileInfo(FFile).fileName()))
            return; // confirmed on a later tick, once the dialog reads it
        FConfirmed = selected;
        // The qualified call bypasses QFileDialog's own accept and its checks on the file.
        dialog->QDialog::accept();
    });
    FTimer.start();
}

bool waitFor(const std::function<bool()>& pDone, int pTimeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!pDone() && elapsed.elapsed() < pTimeoutMs)
        QTest::qWait(10);
    // Asked once more, so a condition met during the last wait still counts.
    return pDone();
}

} // namespace frametest
