// The windows of top-level widgets: found by class "QWidget" and title, following title changes, gone with the
// widget, and turned back into the widget that parents a dialog.
#include "platform/win/WidgetWindows.h"
#include "platform/win/winuser.h"
#include "platform/sys/process.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <thread>

namespace {

struct Finder {
    std::u16string title;
    HWND found = nullptr;
};

// The host-window search of the plug-ins: the calling thread's top-level windows, class compared ignoring case,
// title compared exactly.
HWND findTopLevel(const std::u16string& title)
{
    Finder finder{title};
    const DWORD thread = platform::sys::currentThreadId();
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Finder*>(lp);
            char16_t cls[256];
            const int n = GetClassName(h, cls, 256);
            if (QString::fromStdU16String(std::u16string(cls, n)).compare("qwidget", Qt::CaseInsensitive) != 0)
                return TRUE;
            char16_t text[256];
            const int m = GetWindowText(h, text, 256);
            if (m > 0 && std::u16string(text, m) == f->title) {
                f->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&finder));
    return finder.found;
}

} // namespace

TEST(WidgetWindows, TheMainWindowIsFoundByClassAndExactTitle)
{
    auto main = std::make_unique<QWidget>();
    main->setWindowTitle("tKal.basket");
    // No handle requested yet: the enumeration itself picks up the application's top-level widgets.
    HWND found = findTopLevel(u"tKal.basket");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, win::handleOf(main.get()));
    EXPECT_EQ(findTopLevel(u"TKAL.BASKET"), nullptr);

    char16_t cls[16];
    EXPECT_EQ(std::u16string(cls, GetClassName(found, cls, 16)), u"QWidget");

    main->setWindowTitle("renamed");
    EXPECT_EQ(findTopLevel(u"tKal.basket"), nullptr);
    EXPECT_EQ(findTopLevel(u"renamed"), found);
    EXPECT_EQ(SetWindowText(found, u"tKal.basket"), TRUE);
    EXPECT_EQ(main->windowTitle(), QString("tKal.basket"));

    // The handle turns back into the widget; message windows and stale handles give none.
    EXPECT_EQ(win::widgetOf(found), main.get());
    main.reset();
    EXPECT_FALSE(IsWindow(found));
    EXPECT_EQ(win::widgetOf(found), nullptr);
    EXPECT_EQ(findTopLevel(u"tKal.basket"), nullptr);
}

TEST(WidgetWindows, OnlyWindowsHaveHandlesAndOnlyOnTheGuiThread)
{
    QWidget window;
    auto* child = new QLineEdit(&window);
    EXPECT_EQ(win::handleOf(child), nullptr);
    EXPECT_EQ(win::handleOf(nullptr), nullptr);

    QWidget fresh;
    HWND fromWorker = reinterpret_cast<HWND>(1);
    HWND known = win::handleOf(&window);
    HWND knownFromWorker = nullptr;
    std::thread worker([&] {
        fromWorker = win::handleOf(&fresh);
        knownFromWorker = win::handleOf(&window);
    });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
    EXPECT_EQ(knownFromWorker, known);

    // A widget window is not destroyed through the window functions; its owner deletes the widget.
    EXPECT_FALSE(DestroyWindow(known));
    EXPECT_TRUE(IsWindow(known));
}

TEST(WidgetWindows, ActiveWindowAndFocusAnswerTheTopLevelWindow)
{
    QWidget window;
    window.setWindowTitle("active");
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QApplication::processEvents();

    EXPECT_EQ(GetActiveWindow(), win::handleOf(&window));
    EXPECT_EQ(GetFocus(), win::handleOf(&window));

    HWND fromWorker = reinterpret_cast<HWND>(1);
    std::thread worker([&] { fromWorker = GetActiveWindow(); });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
}
