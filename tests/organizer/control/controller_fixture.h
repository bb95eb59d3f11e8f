#pragma once
// Shared pieces of the controller tests. The Organizer under test is the real marvolt.so, created through COM from
// a test registry in which the host's type libraries, marvolt.so and rolvane.so are registered and the Organizer's
// contact database points at a sample database. The host is the stand-in host's model and COM face in this
// process, with a main window to be found by title. The test itself takes part in the plug-in message bus with its
// own copy of the bus unit (as a second plug-in would): it records every text the Organizer sends and answers the
// responsibility question as told.
//
// The module is loaded once per process and reads its settings at load, so the registry and the sample database
// are made once for the whole run (ControllerEnvironment); each test gets a fresh host and plug-in object.

#include "host/app/DialogAnswerer.h"
#include "host/com/ComHost.h"
#include "host/file/ProjectFile.h"
#include "host/model/HostApplication.h"
#include "organizer/framework/xqb_pluginmessager.h"
#include "platform/com/ComPtr.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"
#include "typelibs/XQBServer_TLB.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ctltest {

inline const QString kOrganizerProgId = QStringLiteral("xqbplugin.Organizer");
inline const QString kResponderProgId = QStringLiteral("busresponder.Plugin");

// The process-wide registry and sample database.
class ControllerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static const testenv::ScopedRegistry& registry();
    // The sample contact database the Organizer's settings name.
    static QString sampleDatabase();
    static QString workDir();
};

// A value of the Organizer's registry settings (the store's identity as the globals set it up).
void setOrganizerSetting(const QString& pSection, const QString& pKey, const QString& pValue);
QString organizerSetting(const QString& pSection, const QString& pKey);
void removeOrganizerSetting(const QString& pSection, const QString& pKey);
// A fixed contact of the Organizer's registry ("dealer", "consultant"): its field values, or the whole key removed.
void setOrganizerContact(const QString& pKey, const QList<QPair<QString, QString>>& pFields);
void removeOrganizerContact(const QString& pKey);

// A run of a program of the build with the test registry; standard output and error kept apart.
using ProcessRun = testenv::ProgramRun;
using testenv::runProgram;

// One host with the Organizer initialised in it, and the test's seat on the plug-in message bus.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Activates an Organizer action as the host does; the HRESULT of Activated.
    HRESULT activate(const QString& pKey);
    com::ComPtr<XQBServer::IAction> action(const QString& pKey);
    void openSample();
    // Drains posted window messages and queued calls, as the host's loop would between events.
    static void pump();
    // The application object the plug-in is initialised with; a test may put a spy in front of the host's.
    virtual com::ComPtr<XQBServer::XQSApplication> applicationForPlugin();

    // What the test's bus listener saw, in order.
    QStringList busTexts;
    // The answer to the responsibility question; nothing set: no answer.
    std::optional<int> responsibility;
    // Runs inside the listener when the responsibility question arrives (after answering).
    std::function<void()> onResponsibility;

    QWidget mainWindow;
    std::unique_ptr<host::app::DialogAnswerer> dialogs;
    host::ProjectFile store;
    std::unique_ptr<host::HostApplication> app;
    std::unique_ptr<host::ComHost> comHost;
    com::ComPtr<XQBServer::XQBPlugin> plugin;
    HRESULT initialized = E_FAIL;

private:
    static void onBusMessage(void* pObject, const PPMDispatchData& pData, bool& pHandled);
};

// The text below the Organizer's data root at a slash-separated path, or nullopt when a step is missing.
std::optional<QString> orgText(const host::Project& pProject, const QString& pPath);
// The element names of the children of the node at pPath (empty path: the data root itself), in order.
QStringList orgChildren(const host::Project& pProject, const QString& pPath);

// "text value" (plus " (hidden)") per discount line.
QStringList discountLines(const std::vector<host::DiscountLine>& pLines);

} // namespace ctltest
