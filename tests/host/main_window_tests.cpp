// The window mode, driven with clicks under the offscreen platform: the main window the plug-ins find, the basket
// table and its selection, plug-in actions in the menus with the state their events give, and a plug-in dialog
// owned by the main window.
#include "tests/host/HostTestSupport.h"

#include "tests/support/TestEnv.h"

#include "host/app/HostSession.h"
#include "host/app/MainWindow.h"

#include "platform/com/combase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

using namespace host::app;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* module = dlopen(RECORDING_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
        ASSERT_EQ(entry(), S_OK);
        dlclose(module);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));

        MenuConfig menu;
        menu.add({"recording.Plugin", "test::discounts", "Apply test discounts"});
        menu.add({"recording.Plugin", "test::ask", "Ask"});
        menu.add({"recording.Plugin", "test::hidden", "Hidden action"});
        window = std::make_unique<MainWindow>();
        session = std::make_unique<HostSession>(*window, std::move(menu), VANTHOST);
        session->plugins().load("recording.Plugin");
        window->attach(*session);
        session->app().openProject(hosttest::sampleProject());
        session->plugins().updateStates();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        table = window->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        session.reset();
        window.reset();
        CoUninitialize();
    }

    QStringList log() const
    {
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
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = table->visualItemRect(table->item(row, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    testenv::ScopedRegistry registry;
    std::string logPath = registry.dir().file("plugin.log");
    testenv::ScopedEnv logEnv{"RECORDING_PLUGIN_LOG", logPath};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<HostSession> session;
    QTableWidget* table = nullptr;
};

} // namespace

TEST_F(MainWindowTest, ThePlugInFindsTheMainWindowAndSeesTheBasket)
{
    EXPECT_EQ(window->windowTitle(), "tKal.basket");
    EXPECT_TRUE(log().contains("HostWindow(found)"));
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(2, 2)->text(), "Delivery and assembly included.");

    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(session->app().currentProject()->view.selection(), QStringList({"V1", "V2"}));
    EXPECT_EQ(log().last(), "SelectionChanged(2)");

    clickMenu("recording.Plugin", "Apply test discounts");
    EXPECT_TRUE(log().contains("Discounted(I-1002)"));
    EXPECT_FALSE(log().contains("Discounted(I-1004)"));
    EXPECT_EQ(table->item(0, 7)->text(), "Test customer 5%");
    EXPECT_EQ(table->item(3, 7)->text(), "");
}

TEST_F(MainWindowTest, ActionStateFollowsTheActiveModule)
{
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
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        owner = box->parentWidget();
        for (auto* button : box->findChildren<QPushButton*>())
            if (button->text().remove('&') == "No")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    clickMenu("recording.Plugin", "Ask");
    EXPECT_EQ(owner, window.get());
    EXPECT_TRUE(log().contains("Answer(No)(owned)"));
}
