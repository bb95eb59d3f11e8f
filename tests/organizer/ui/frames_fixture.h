#pragma once
// Shared fixture of the Organizer's window tests: in this process the plug-in's globals (an empty init folder, so
// every INI setting takes its default, and a fresh registry file), the stand-in host with one new project attached
// to the globals' basket manager and document access, COM initialised, every message box answered and recorded,
// every message on the module message bus recorded, and a test dialog to hold the frame under test. The frames
// and dialogs are driven with QTest under the offscreen platform; a picture of each goes to build/screenshots/.
// The contact manager is either the fake (tests/organizer/fakecm) or the real rolvane.so, each registered by
// vendrak into the test's registry.

#include "tests/organizer/fakecm/FakeContactManager.h"
#include "tests/organizer/host_fixture.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include "foundation/AppEvent.h"
#include "organizer/framework/global.h"
#include "typelibs/XQBServer_TLB.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace frametest {

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The basket manager and the document access on pApp (by default the stand-in host's own application).
    void attach(XQBServer::XQSApplication* pApp = nullptr);
    void detach();

    // The test dialog, shown, with pFrame as its only content.
    QDialog& hostDialog(QWidget* pFrame);

    // The ids the bus carried since the last clear, and how many were 300 (project data edited).
    const std::vector<std::uint32_t>& busMessages() const { return FBusMessages; }
    int editedCount() const;
    void clearBus() { FBusMessages.clear(); }
    QStringList boxTexts() const;

    TORGGlobal& global() const { return *ORGGlobal(); }
    host::Project& project() { return host->project(); }

    // Registers a server into the test's registry with vendrak.
    static bool registerModule(const QString& pModule);
    static QString rolvaneModule() { return QStringLiteral(BIN_DIR "/rolvane.so"); }

    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    testenv::MsgBoxAnswer boxes;
    std::unique_ptr<orgtest::THostSession> host;
    std::unique_ptr<TORGGlobalUnit> globals;
    std::unique_ptr<QDialog> dialog;

private:
    std::unique_ptr<TAppEvents> FBus;
    std::vector<std::uint32_t> FBusMessages;
    bool FComInitialized = false;
};

// While in scope: the first modal window of type T that opens (a dialog with its own event loop, opened by a
// click) gets pSteps run on it from that loop, once. The steps end the window themselves.
template <class T>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T&)> pSteps) : FSteps(std::move(pSteps))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window || FRan)
                return;
            FRan = true;
            FTimer.stop();
            FSteps(*window);
        });
        FTimer.start();
    }
    bool ran() const { return FRan; }

private:
    std::function<void(T&)> FSteps;
    QTimer FTimer;
    bool FRan = false;
};

// While in scope: every modal file dialog that opens is cancelled (empty file) or confirmed with pFile, the way a
// user's typing the name and confirming would end it but without the dialog's own checks, so a name that cannot
// be read or written reaches the caller. The name is confirmed once the dialog gives it as its selection.
class FileDialogDriver {
public:
    explicit FileDialogDriver(QString pFile = QString());
    int count() const { return FCount; }
    // The selection the last dialog was confirmed with.
    const QStringList& confirmed() const { return FConfirmed; }

private:
    QString FFile;
    QTimer FTimer;
    QPointer<QDialog> FLast;
    int FCount = 0;
    QStringList FConfirmed;
};

// Processes the event loop until pDone holds or the timeout passes; the final state of pDone.
bool waitFor(const std::function<bool()>& pDone, int pTimeoutMs = 5000);

} // namespace frametest

