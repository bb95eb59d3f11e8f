// The controller's dialog actions and its new project, with the controller in this process (installed on a plug-in
// object initialised on the stand-in host, whose main window is a test window): the Organizer dialog shown as the
// globals' MainForm and owned by the host window, OK writing the header and the dates, the close box, the mark
// cleared on every way out, "project::SaveAs" vetoed while the dialog is open, the settings dialog, and a new
// project taking the dealer and the sales person with the project-changed flag ending cleared.

#include "tests/organizer/ui/dialogs_fixture.h"

#include "foundation/AppEvent.h"
#include "organizer/control/frmDM.h"
#include "organizer/control/organizercontrol.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/xqb_plugin.h"
#include "organizer/ui/frameTextChooser.h"
#include "organizer/ui/org_dialog.h"
#include "organizer/ui/setup.h"
#include "platform/com/Holders.h"
#include "platform/win/WidgetWindows.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace K = ContactFieldKeys;

namespace {

using dialogtest::DialogsTest;
using frametest::WhenModal;

class ControllerDialogs : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        mainWindow.setWindowTitle(host->app.name);
        host->app.mainWindow = reinterpret_cast<std::uintptr_t>(win::handleOf(&mainWindow));
        // The controller attaches the globals' basket manager itself.
        detach();
        installOrganizerController();
        plugin = com::make<TXQBPlugin>();
        ASSERT_EQ(plugin->Initialize(host->comHost.application().get()), S_OK);
        controller = PluginController();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override
    {
        plugin = nullptr;
        uninstallOrganizerController();
        DialogsTest::TearDown();
    }

    QWidget mainWindow;
    com::ComPtr<TXQBPlugin> plugin;
    TORGPluginController* controller = nullptr;
};

TEST_F(ControllerDialogs, OkWritesTheHeaderAndTheDatesAndClearsTheMark)
{
    controller->OrgPrjSettings().Date = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    controller->OrgPrjSettings().State = QStringLiteral("Offer");
    WhenModal<TfrmOrganizerDialog> organizer([&](TfrmOrganizerDialog& pDialog) {
        EXPECT_EQ(global().MainForm(), &pDialog);
        EXPECT_EQ(pDialog.parentWidget(), &mainWindow) << "owned by the host's window";
        type(part<QLineEdit>(&pDialog, "edtPrjName"), QStringLiteral("Office Keller"));
        part<TfrmTextChooser>(&pDialog, "frmEndText")->editor()->setPlainText(QStringLiteral("Bye"));
        QTest::mouseClick(part<QPushButton>(&pDialog, "tbtnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(controller->showOrganizerDialog());
    EXPECT_TRUE(organizer.ran());
    EXPECT_EQ(global().MainForm(), nullptr);
    EXPECT_EQ(project().settings.projectName, QStringLiteral("Office Keller"));
    EXPECT_EQ(node("/project/date/value"), QStringLiteral("2024-03-01"));
    EXPECT_EQ(node("/project/projectstate/text"), QStringLiteral("Offer"));
    EXPECT_EQ(node("/texts/end_text_ph"), QStringLiteral("Bye"));
}

TEST_F(ControllerDialogs, TheCloseBoxKeepsTheHeaderButStoresTheTexts)
{
    project().settings.projectName = QStringLiteral("Before");
    WhenModal<TfrmOrganizerDialog> organizer([&](TfrmOrganizerDialog& pDialog) {
        type(part<QLineEdit>(&pDialog, "edtPrjName"), QStringLiteral("After"));
        part<TfrmTextChooser>(&pDialog, "frmFrontText")->editor()->setPlainText(QStringLiteral("Hi"));
        pDialog.close();
    });
    EXPECT_FALSE(controller->showOrganizerDialog());
    EXPECT_EQ(global().MainForm(), nullptr);
    EXPECT_EQ(project().settings.projectName, QStringLiteral("Before"));
    EXPECT_EQ(node("/project/date/value"), std::nullopt);
    EXPECT_EQ(node("/texts/front_text_ph"), QStringLiteral("Hi"));
}

TEST_F(ControllerDialogs, WithoutAProjectTheDialogReportsTheHostsErrorAndDoesNotOpen)
{
    ASSERT_TRUE(host->app.closeProject());
    WhenModal<TfrmOrganizerDialog> organizer([](TfrmOrganizerDialog& pDialog) { pDialog.reject(); });
    const com::ComPtr<XQBServer::IAction> action = [&] {
        com::ComPtr<XQBServer::IAction> found;
        EXPECT_EQ(plugin->GetAction(com::BStr(u"plugin::organizer::ShowDialog").get(), found.put()), S_OK);
        return found;
    }();
    ASSERT_TRUE(action);
    EXPECT_TRUE(FAILED(action->Activated()));
    QTest::qWait(50);
    EXPECT_FALSE(organizer.ran());
    EXPECT_EQ(global().MainForm(), nullptr);
    // A new project's silent update, which makes its form owned by the mark, runs on a mark that is gone.
    ASSERT_TRUE(host->app.newProject());
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

TEST_F(ControllerDialogs, SaveAsIsVetoedWhileTheDialogIsOpen)
{
    const auto saveAs = [&] {
        return host->app.vetoable(QStringLiteral("project::SaveAs"), QStringLiteral("a.xqb"), QStringLiteral("b.xqb"));
    };
    long whileOpen = 0;
    WhenModal<TfrmOrganizerDialog> organizer([&](TfrmOrganizerDialog& pDialog) {
        whileOpen = saveAs();
        pDialog.reject();
    });
    controller->showOrganizerDialog();
    EXPECT_EQ(whileOpen, -1);
    EXPECT_EQ(saveAs(), 0);
}

TEST_F(ControllerDialogs, TheSettingsDialogIsOwnedByTheHostWindow)
{
    WhenModal<TfrmORGSetup> settings([&](TfrmORGSetup& pDialog) {
        EXPECT_EQ(pDialog.parentWidget(), &mainWindow);
        EXPECT_EQ(global().MainForm(), nullptr);
        QTest::mouseClick(part<QPushButton>(&pDialog, "tbtnApply"), Qt::LeftButton);
    });
    EXPECT_TRUE(controller->showOrganizerSettings());
    EXPECT_TRUE(settings.ran());
    EXPECT_FALSE(controller->AutoApplyDiscounts());
    EXPECT_EQ(setting("setup", "autoApplyDiscounts"), QStringLiteral("0"));
}

TEST_F(ControllerDialogs, ANewProjectTakesTheDealerAndTheSalesPersonAndEndsUnchanged)
{
    storeContact(ContactKeys::dealer, {{K::organization, "Handel AG"}});
    storeContact(ContactKeys::consultant, {{K::firstname, "Anna"}, {K::lastname, "Muster"}, {K::customerID, "S-1"}});
    getAppEventMng()->sendAppMessage(APPMSG_SETTINGS_EDITED);
    ASSERT_TRUE(global().BskMan()->ProjectChanged());

    ASSERT_TRUE(host->app.newProject());
    EXPECT_EQ(node("/addresses/dealer/organization"), QStringLiteral("Handel AG"));
    EXPECT_EQ(node("/addresses/consultant/lastname"), QStringLiteral("Muster"));
    EXPECT_EQ(project().settings.personInCharge, QStringLiteral("Anna Muster"));
    EXPECT_EQ(project().settings.address.lastName, QStringLiteral("Muster"));
    EXPECT_FALSE(global().BskMan()->ProjectChanged());
}

} // namespace
