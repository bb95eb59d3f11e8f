// The host-window finder: top-level windows of the calling thread, class "QWidget" in any letter case, the
// title exactly.
#include "tests/organizer/framework/bus_hostfixture.h"

#include "platform/win/WidgetWindows.h"

#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Leaves every message to the default handling. Its address also tells self() which module the
// test code lives in.
LRESULT plainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// Registering, creating and unregistering must all use this same handle, because a window class
// belongs to the module that registered it.
HINSTANCE self()
{
    return win::moduleInstance(reinterpret_cast<const void*>(&plainProc));
}

// A window class of this test program for the scope of one case.
class TScopedClass {
public:
    // Keeps only the pointer, so the name must outlive the object; the string literals in the test
    // rows do.
    explicit TScopedClass(const char16_t* pName) : FName(pName)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = &plainProc;
        wc.hInstance = self();
        wc.lpszClassName = FName;
        // RegisterClass returns 0 on failure, for example when the name is still registered from
        // an earlier row.
        EXPECT_NE(RegisterClass(&wc), 0);
    }
    // Windows of the class must be destroyed first, as a class with live windows cannot be
    // unregistered. Each row therefore declares its TScopedClass before its window.
    ~TScopedClass() { UnregisterClass(FName, self()); }
    TScopedClass(const TScopedClass&) = delete;
    TScopedClass& operator=(const TScopedClass&) = delete;

private:
    const char16_t* FName;
};

// Without a parent the window is top-level, and it belongs to the thread that makes this call. It
// has no size and is never shown.
HWND createWindow(const char16_t* pClass, const char16_t* pTitle)
{
    return CreateWindowEx(0, pClass, pTitle, 0, 0, 0, 0, 0, nullptr, nullptr, self(), nullptr);
}

// A window owned by a thread of its own, alive until the object goes.
class TForeignWindow {
public:
    TForeignWindow(const char16_t* pClass, const char16_t* pTitle)
        : FThread([this, pClass, pTitle] {
              // Creation and DestroyWindow both run in this thread, because a window can only be
              // destroyed by the thread that owns it.
              const HWND hWnd = createWindow(pClass, pTitle);
              std::unique_lock lock(FLock);
              FWnd = hWnd;
              FCreated = true;
              FChanged.notify_all();
              // Keeps the thread alive while the test searches, since its window would vanish with
              // it.
              FChanged.wait(lock, [this] { return FDone; });
              DestroyWindow(hWnd);
          })
    {
        // Returns only after the creation attempt, so window() can read FWnd without the lock.
        // FCreated is set even if creation failed, which leaves FWnd null but does not hang here.
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FCreated; });
    }
    ~TForeignWindow()
    {
        {
            std::lock_guard lock(FLock);
            FDone = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    HWND window() const { return FWnd; }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FCreated = false;
    bool FDone = false;
    HWND FWnd = nullptr;
    // Must stay the last member: the thread starts as soon as this is constructed and uses the
    // mutex, the condition and the flags at once.
    std::thread FThread;
};

} // namespace

using WindowFinderTest = BasketManagerTest;

TEST_F(WindowFinderTest, ClassIgnoresCaseTitleMustMatchExactlyOnThisThread)
{
    struct Row {
        const char* name;
        const char16_t* windowClass;
        const char16_t* title;
        bool otherThread;
        QString searched;
        bool found;
    };
    // In the "empty title" row both titles are empty and would match exactly, yet nothing may be
    // found: an empty search text finds no window.
    const Row rows[] = {
        {"class in lower case", u"qwidget", u"Finder Host", false, QStringLiteral("Finder Host"), true},
        {"class in upper case", u"QWIDGET", u"Finder Host", false, QStringLiteral("Finder Host"), true},
        {"title differs in case", u"QWidget", u"Finder Host", false, QStringLiteral("finder host"), false},
        {"title is longer", u"QWidget", u"Finder Host 2", false, QStringLiteral("Finder Host"), false},
        {"another class", u"QWidgetX", u"Finder Host", false, QStringLiteral("Finder Host"), false},
        {"empty title", u"QWidget", u"", false, QString(), false},
        {"window of another thread", u"QWidget", u"Finder Host", true, QStringLiteral("Finder Host"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TScopedClass windowClass(row.windowClass);
        if (row.otherThread) {
            // Destroyed before windowClass at the end of the row, so the thread has ended and its
            // window is gone when the class is unregistered.
            TForeignWindow foreign(row.windowClass, row.title);
            ASSERT_NE(foreign.window(), nullptr);
            EXPECT_EQ(manager.getXQBWindow(row.searched), nullptr);
        } else {
            const HWND hWnd = createWindow(row.windowClass, row.title);
            ASSERT_NE(hWnd, nullptr);
            EXPECT_EQ(manager.getXQBWindow(row.searched), row.found ? hWnd : nullptr);
            DestroyWindow(hWnd);
        }
    }
}

TEST_F(WindowFinderTest, FindsTheHostsMainWidgetByTheApplicationName)
{
    app.name = QStringLiteral("tKal.basket finder test");
    // Its title is the beginning of the application's name, so a search that compared only
    // prefixes could pick this widget.
    QWidget decoy;
    decoy.setWindowTitle(QStringLiteral("tKal.basket"));
    QWidget mainWindow;
    mainWindow.setWindowTitle(app.name);

    EXPECT_EQ(manager.getXQBWindow(), nullptr); // detached: no application name to look for
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    const HWND found = manager.getXQBWindow();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, win::handleOf(&mainWindow));
    // A title passed in takes precedence over the application's name, even while the manager is
    // attached.
    EXPECT_EQ(manager.getXQBWindow(QStringLiteral("tKal.basket")), win::handleOf(&decoy));
}
