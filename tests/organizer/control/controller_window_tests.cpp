// The Organizer's dialogs in the stand-in host's window mode, in this process as vanthost runs it: the real
// marvolt.so (registered by vendrak) loaded by the host's plug-in host, its menu entries clicked in the main
// window. Both dialogs open as windows of the main window; a picture of each page goes to build/screenshots/.

#include "tests/organizer/control/controller_fixture.h"

#include "host/app/HostSession.h"
#include "host/app/MainWindow.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace ctltest;

namespace {

const QString kMenu = QStringLiteral("xqbplugin.Organizer");
// The title of the Organizer's menu: the registered name of its class.
const QString kMenuTitle = QStringLiteral("XQB Organizer plugin");

// Runs a host session and its main window in the test process and works them by mouse clicks. A
// test registers its handler with whenModalShown first and calls clickMenu after it, since the
// click does not return while the dialog is open.
class OrganizerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::app::MenuConfig menu;
        // Both entries name the same menu, which is why clickMenu can look for either under one
        // title.
        menu.add({kMenu, QStringLiteral("plugin::organizer::ShowDialog"), QStringLiteral("Organizer...")});
        menu.add({kMenu, QStringLiteral("plugin::organizer::ShowOrganizerSettings"),
                  QStringLiteral("Organizer settings...")});
        window = std::make_unique<host::app::MainWindow>();
        session = std::make_unique<host::app::HostSession>(*window, std::move(menu), QStringLiteral(VANTHOST));
        session->plugins().load(kOrganizerProgId);
        window->attach(*session);
        ASSERT_TRUE(session->app().openProject(QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb")));
        session->plugins().updateStates();
        window->show();
        // The clicks are aimed at positions in the menu bar, so the window has to be on screen
        // before the first one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The session was built on a reference to the window and so goes first.
        session.reset();
        window.reset();
    }

    // Compares captions without their mnemonic marks: "&Organizer..." is found as "Organizer...".
    // The first match wins, and nullptr means that no action has this caption.
    static QAction* withCaption(const QList<QAction*>& pActions, const QString& pCaption)
    {
        for (QAction* a : pActions)
            if (a->text().remove(u'&') == pCaption)
                return a;
        return nullptr;
    }
    // Opens the Organizer's menu and clicks the entry; returns once what it opened has closed.
    void clickMenu(const QString& pEntry)
    {
        QMenuBar* bar = window->menuBar();
        QAction* menuAction = withCaption(bar->actions(), kMenuTitle);
        ASSERT_NE(menuAction, nullptr);
        // Menu entries are actions and not widgets of their own, so the click goes to the bar, at
        // the centre of the entry's rectangle.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        QMenu* menu = menuAction->menu();
        // The popup has to be on screen before its entries' positions are read and clicked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* target = withCaption(menu->actions(), pEntry);
        ASSERT_NE(target, nullptr) << pEntry.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
    }

    std::unique_ptr<host::app::MainWindow> window;
    std::unique_ptr<host::app::HostSession> session;
};

} // namespace

TEST_F(OrganizerWindowTest, TheOrganizerDialogIsAWindowOfTheMainWindow)
{
    bool shown = false;
    bool numbersShown = false;
    // The handler runs inside the dialog's modal loop, during clickMenu below. It has to close the
    // dialog itself, here by the click on tbtnOK, or clickMenu would not return.
    testenv::whenModalShown([&](QWidget* pDialog) {
        shown = true;
        EXPECT_TRUE(pDialog->inherits("TfrmOrganizerDialog"));
        EXPECT_EQ(pDialog->parentWidget(), window.get());
        EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Organizer"));
        auto* pages = pDialog->findChild<QTabWidget*>(QStringLiteral("pcMain"));
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            testenv::saveScreenshot(pDialog, QStringLiteral("vanthost-organizer-") + pages->widget(i)->objectName());
        }
        pages->setCurrentIndex(0);
        // Registered before the click on btnSetupPrjNum, because the numbers dialog opens on top
        // of this one and holds up that click until tbtnCancel closes it.
        testenv::whenModalShown([&](QWidget* pNumbers) {
            numbersShown = pNumbers->inherits("TfrmSetPrjNum");
            EXPECT_EQ(pNumbers->parentWidget(), pDialog);
            testenv::saveScreenshot(pNumbers, QStringLiteral("vanthost-setprjnum"));
            QTest::mouseClick(pNumbers->findChild<QPushButton*>(QStringLiteral("tbtnCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(pDialog->findChild<QToolButton*>(QStringLiteral("btnSetupPrjNum")), Qt::LeftButton);
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("tbtnOK")), Qt::LeftButton);
    });
    clickMenu(QStringLiteral("Organizer..."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(numbersShown);
    // After the OK click the project holds today's date in ISO form, such as 2024-03-05.
    EXPECT_EQ(orgText(*session->app().currentProject(), "project/date/value"),
              QDate::currentDate().toString("yyyy-MM-dd"));
}

TEST_F(OrganizerWindowTest, TheSettingsDialogIsAWindowOfTheMainWindow)
{
    bool shown = false;
    testenv::whenModalShown([&](QWidget* pDialog) {
        shown = true;
        EXPECT_TRUE(pDialog->inherits("TfrmORGSetup"));
        EXPECT_EQ(pDialog->parentWidget(), window.get());
        auto* tree = pDialog->findChild<QTreeWidget*>(QStringLiteral("tvSetup"));
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            // visualItemRect gives viewport coordinates, so the click goes to the viewport and not
            // to the tree itself.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(tree->topLevelItem(i)).center());
            // Items count from 0 and pictures from 1, which names them vanthost-settings-1 to
            // vanthost-settings-3.
            testenv::saveScreenshot(pDialog, QStringLiteral("vanthost-settings-%1").arg(i + 1));
        }
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("tbtnCancel")), Qt::LeftButton);
    });
    clickMenu(QStringLiteral("Organizer settings..."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }));
}
