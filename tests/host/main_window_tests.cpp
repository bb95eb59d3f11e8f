// The window mode, driven with clicks under the offscreen platform: the main window the plug-ins find, the basket
// table and its selection, plug-in actions in the menus with the state their events give, and a plug-in dialog
// owned by the main window.
#include "tests/host/HostTestSupport.h"

#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include "host/app/HostSession.h"
#include "host/app/MainWindow.h"

#include "platform/com/combase.h"
#include "platform/win/WidgetWindows.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>

using namespace host::app;

namespace {

// The registered name of the test plug-in's class: the title of its menu.
const QString kPluginMenu = QStringLiteral("Recording test plug-in");

// Each test gets its own registry, log file, window and session, built in SetUp and dropped in
// TearDown. The tests drive the window through real mouse clicks and then check three places: the
// widgets, the session's project and the lines the plug-in wrote to its log.
class MainWindowTest : public ::testing::Test {
protected:
    // The menu file's entries; a test fixture may ask for others.
    virtual MenuConfig testMenu() const
    {
        // SetUp calls this, not a constructor, so an override in a derived fixture takes effect.
        // The entries differ in the state the plug-in gives them: the tests expect the first
        // enabled and the third invisible.
        MenuConfig menu;
        menu.add({"recording.Plugin", "test::discounts", "Apply test discounts"});
        menu.add({"recording.Plugin", "test::ask", "Ask"});
        menu.add({"recording.Plugin", "test::hidden", "Hidden action"});
        return menu;
    }
    // The project the window opens.
    virtual QString projectFile() const { return hosttest::sampleProject(); }

    void SetUp() override
    {
        // The library is opened here just to run its registration and is closed again. The session
        // later loads the plug-in by its registered name, so this must come before load().
        void* module = dlopen(RECORDING_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
        ASSERT_EQ(entry(), S_OK);
        dlclose(module);
        // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already
        // initialised. TearDown balances this call.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));

        window = std::make_unique<MainWindow>();
        // The session is given a reference to the window, so the window has to exist first and
        // outlive it.
        session = std::make_unique<HostSession>(*window, testMenu(), VANTHOST);
        session->plugins().load("recording.Plugin");
        window->attach(*session);
        session->app().openProject(projectFile());
        // The states are refreshed once the project is open, so a test can read enabled and
        // visible flags before it clicks anything.
        session->plugins().updateStates();
        window->show();
        // Clicks are aimed at widget geometry, so the window must be on screen and laid out before
        // a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        table = window->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the session goes before the window it refers to, and COM is closed
        // last, when both are gone.
        session.reset();
        window.reset();
        CoUninitialize();
    }

    QStringList log() const
    {
        // The file is read anew on each call, so a test sees lines written by the click just
        // before. A missing file gives an empty list, and last() needs at least one line.
        QFile file(QString::fromStdString(logPath));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

    // The last of the actions whose text without its shortcut marker is caption; null when none.
    static QAction* withCaption(const QList<QAction*>& actions, const QString& caption)
    {
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (a->text().remove('&') == caption)
                found = a;
        return found;
    }

    // Opens a menu of the menu bar and clicks one of its entries.
    void clickMenu(const QString& menuTitle, const QString& entry)
    {
        // The click goes through the menu bar as a user's would, so the entry's position is taken
        // only after the menu is visible. A failed ASSERT here leaves just this helper; the
        // calling test goes on with the failure recorded.
        QMenuBar* bar = window->menuBar();
        QAction* menuAction = withCaption(bar->actions(), menuTitle);
        ASSERT_NE(menuAction, nullptr) << menuTitle.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        QMenu* menu = menuAction->menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* target = withCaption(menu->actions(), entry);
        ASSERT_NE(target, nullptr) << entry.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
    }

    QAction* menuEntry(const QString& text) const
    {
        // Searches the window's whole object tree, so an entry can be inspected without opening
        // its menu. Unlike withCaption, it compares the text as it stands, shortcut marker
        // included, and takes the first match.
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // visualItemRect gives viewport coordinates, which is why the click is sent to the
        // viewport and not to the table. The row needs an item in column 2.
        const QRect rect = table->visualItemRect(table->item(row, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // The order of these members matters: the log path lies in the registry's directory, and the
    // environment variable takes that path. All three are ready before SetUp loads the plug-in.
    testenv::ScopedRegistry registry;
    std::string logPath = registry.dir().file("plugin.log");
    testenv::ScopedEnv logEnv{"RECORDING_PLUGIN_LOG", logPath};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<HostSession> session;
    // Owned by the window, so it is invalid once TearDown has reset the window.
    QTableWidget* table = nullptr;
};

} // namespace

TEST_F(MainWindowTest, ThePlugInFindsTheMainWindowAndSeesTheBasket)
{
    // The window text plug-ins look for is the application's name; the title has room for the changed mark.
    char16_t text[64] = {};
    const int length = GetWindowText(win::handleOf(window.get()), text, 64);
    EXPECT_EQ(QString::fromUtf16(text, length), "tKal.basket");
    // Qt keeps the [*] placeholder in windowTitle() and shows an asterisk there only while the
    // window is marked modified. The native text read above comes without it.
    EXPECT_EQ(window->windowTitle(), "tKal.basket[*]");
    EXPECT_TRUE(log().contains("HostWindow(found)"));
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(2, 2)->text(), "Delivery and assembly included.");

    clickRow(0);
    // Control adds the second row to the selection instead of replacing the first, hence V1 and V2
    // and a logged count of 2.
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(session->app().currentProject()->view.selection(), QStringList({"V1", "V2"}));
    EXPECT_EQ(log().last(), "SelectionChanged(2)");

    clickMenu(kPluginMenu, "Apply test discounts");
    // The discount follows the selection: row 0 is selected and gets the text in column 7, while
    // row 3 is not and stays empty.
    EXPECT_TRUE(log().contains("Discounted(I-1002)"));
    EXPECT_FALSE(log().contains("Discounted(I-1004)"));
    EXPECT_EQ(table->item(0, 7)->text(), "Test customer 5%");
    EXPECT_EQ(table->item(3, 7)->text(), "");
}

TEST_F(MainWindowTest, ActionStateFollowsTheActiveModule)
{
    // The same two action objects are kept through the test, so the later checks show that a
    // module change updates them in place.
    QAction* discounts = menuEntry("Apply test discounts");
    QAction* hidden = menuEntry("Hidden action");
    ASSERT_TRUE(discounts && hidden);
    EXPECT_TRUE(discounts->isEnabled());
    EXPECT_FALSE(hidden->isVisible());

    clickMenu("Module", "Catalog");
    EXPECT_EQ(session->app().activeModule(), host::Module::Other);
    EXPECT_EQ(log().last(), "UpdateState(other)");
    EXPECT_FALSE(discounts->isEnabled());

    clickMenu("Module", "Basket");
    EXPECT_TRUE(discounts->isEnabled());
}

TEST_F(MainWindowTest, APlugInDialogIsOwnedByTheMainWindow)
{
    QWidget* owner = nullptr;
    // A modal box blocks inside the click that opens it, so the answer has to be queued
    // beforehand. The box's own event loop then runs this timer. If no modal box is up when it
    // fires, owner stays null and the check below fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The parent is read before the click, because the click closes the box.
        owner = box->parentWidget();
        for (auto* button : box->findChildren<QPushButton*>())
            if (button->text().remove('&') == "No")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    clickMenu(kPluginMenu, "Ask");
    EXPECT_EQ(owner, window.get());
    EXPECT_TRUE(log().contains("Answer(No)(owned)"));
}

namespace {

// Clicks the button of the next message box that opens and keeps its text.
void answerNextBox(const QString& button, QString* text)
{
    // The caption is captured by value because this function returns before the timer fires. The
    // text pointer must stay valid until then. With no box open the text is left untouched, which
    // lets a test prove that nothing was asked.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *text = box->text();
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text().remove('&') == button)
                QTest::mouseClick(b, Qt::LeftButton);
    });
}

// The window on a copy of the sample project, which a test may save.
class ChangedProjectTest : public MainWindowTest {
protected:
    QString projectFile() const override
    {
        const QString copy = QString::fromStdString(registry.dir().file("project.xqb"));
        // QFile::copy does not overwrite an existing file, so an old copy is removed first.
        QFile::remove(copy);
        QFile::copy(hosttest::sampleProject(), copy);
        return copy;
    }
    QByteArray onDisk() const
    {
        QFile file(QString::fromStdString(registry.dir().file("project.xqb")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Actions that work on the selection, as the host's own menus mark them.
class SelectionMenuTest : public MainWindowTest {
protected:
    MenuConfig testMenu() const override
    {
        // This replaces the base fixture's menu instead of adding to it. The fourth value, true,
        // marks the entry as one that works on the selection.
        MenuConfig menu;
        menu.add({"recording.Plugin", "test::discounts", "Apply test discounts", true});
        return menu;
    }
};

} // namespace

TEST_F(ChangedProjectTest, QuittingAChangedProjectAsksWhetherToSave)
{
    EXPECT_EQ(window->isWindowModified(), session->app().currentProject()->isModified());
    clickRow(0);
    clickMenu(kPluginMenu, "Apply test discounts");
    ASSERT_TRUE(session->app().currentProject()->isModified());
    EXPECT_TRUE(window->isWindowModified()) << "the title shows the change";
    // Taken after the discount but before any save, so the file still holds the sample's content
    // while the project in memory has changed.
    const QByteArray original = onDisk();

    // Cancel keeps the window and the project; No quits without saving; Yes saves, then quits.
    QString question;
    answerNextBox("Cancel", &question);
    clickMenu("Project", "Quit");
    EXPECT_EQ(question, "Save changes to \"project.xqb\"?");
    EXPECT_TRUE(window->isVisible());

    // Cleared so that a non-empty text afterwards can only come from the second box.
    question.clear();
    answerNextBox("No", &question);
    window->close();
    EXPECT_FALSE(question.isEmpty()) << "the close box asks as well";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(onDisk(), original);

    // Closing only hid the window, and the fixture still owns it, so it can be shown again. The
    // project was left modified by No, so the next close asks once more.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    answerNextBox("Yes", &question);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(onDisk(), original);
    EXPECT_TRUE(onDisk().contains("Test customer"));
    EXPECT_FALSE(window->isWindowModified());

    // An unchanged project quits without a word.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    question.clear();
    // Cancel is the telling answer here: if a box did open, the question would be filled and the
    // window would stay visible, failing both checks.
    answerNextBox("Cancel", &question);
    window->close();
    EXPECT_TRUE(question.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SelectionMenuTest, AnActionOnTheSelectionWaitsForOneAndTheSelectionStays)
{
    QMenuBar* bar = window->menuBar();
    EXPECT_TRUE(withCaption(bar->actions(), kPluginMenu)) << "the menu has the plug-in's name";
    QAction* discounts = menuEntry("Apply test discounts");
    ASSERT_TRUE(discounts);
    // Opening a project selects nothing, which is the starting point the disabled state depends
    // on.
    ASSERT_TRUE(session->app().currentProject()->view.selection().isEmpty());
    EXPECT_FALSE(discounts->isEnabled()) << "nothing selected";

    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    EXPECT_TRUE(discounts->isEnabled());
    clickMenu(kPluginMenu, "Apply test discounts");
    EXPECT_EQ(table->item(0, 7)->text(), "Test customer 5%");
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows() promises no order, so the rows are sorted before they are compared with 0 and
    // 1.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, QList<int>({0, 1})) << "the updated rows stay selected";

    // Every column is at least as wide as its title.
    const QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString title = table->horizontalHeaderItem(c)->text();
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    testenv::saveScreenshot(window.get(), QStringLiteral("vanthost-main-window"));

    // Control on a selected row takes it out of the selection, so these two clicks empty it and
    // the action is disabled again.
    clickRow(0, Qt::ControlModifier);
    clickRow(1, Qt::ControlModifier);
    EXPECT_TRUE(session->app().currentProject()->view.selection().isEmpty());
    EXPECT_FALSE(discounts->isEnabled());
}
