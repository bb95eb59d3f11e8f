// SendMessage and PostMessage across threads: direct calls on the owner, blocking hand-over from other threads
// without deadlock, posted messages in order on the owner's Qt event loop, and what happens to messages for
// windows and threads that go away.
#include "platform/sys/process.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x5000);
constexpr UINT WM_ASK = WM_USER + 1;        // answers wParam * 2 and the thread it ran on in *lParam
constexpr UINT WM_ASK_BACK = WM_USER + 2;   // sends WM_ASK to g_mainWindow from the receiving thread
constexpr UINT WM_RECORD = WM_USER + 3;     // appends wParam to g_posted

HWND g_mainWindow = nullptr;
std::mutex g_mutex;
std::vector<std::pair<WPARAM, DWORD>> g_posted; // value, thread it was delivered on

LRESULT testProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ASK:
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = platform::sys::currentThreadId();
        return static_cast<LRESULT>(wParam * 2);
    case WM_ASK_BACK:
        return SendMessage(g_mainWindow, WM_ASK, wParam, lParam) + 1;
    case WM_RECORD: {
        std::lock_guard lock(g_mutex);
        g_posted.emplace_back(wParam, platform::sys::currentThreadId());
        return 0;
    }
    default:
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
}

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = testProc;
        wc.hInstance = kModule;
        wc.lpszClassName = u"msgtest";
        ASSERT_NE(RegisterClass(&wc), 0);
        g_mainWindow = CreateWindow(u"msgtest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, kModule, nullptr);
        ASSERT_NE(g_mainWindow, nullptr);
        g_posted.clear();
    }
    void TearDown() override
    {
        DestroyWindow(g_mainWindow);
        EXPECT_TRUE(UnregisterClass(u"msgtest", kModule));
    }
};

// A thread with a window of its own and a running Qt event loop.
class Worker {
public:
    Worker()
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        m_thread = std::thread([this, &ready] {
            QEventLoop loop;
            m_loop = &loop;
            m_window = CreateWindow(u"msgtest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, kModule, nullptr);
            m_threadId = platform::sys::currentThreadId();
            ready.set_value();
            loop.exec();
            DestroyWindow(m_window);
        });
        started.wait();
    }
    ~Worker()
    {
        QMetaObject::invokeMethod(m_loop, [loop = m_loop] { loop->quit(); }, Qt::QueuedConnection);
        m_thread.join();
    }
    HWND window() const { return m_window; }
    DWORD threadId() const { return m_threadId; }

private:
    std::thread m_thread;
    QEventLoop* m_loop = nullptr;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
};

} // namespace

TEST_F(MessageTest, SendOnTheOwningThreadCallsTheProcedureDirectly)
{
    DWORD ranOn = 0;
    EXPECT_EQ(SendMessage(g_mainWindow, WM_ASK, 21, reinterpret_cast<LPARAM>(&ranOn)), 42);
    EXPECT_EQ(ranOn, platform::sys::currentThreadId());
}

TEST_F(MessageTest, SendFromAnotherThreadRunsOnTheOwnerAndWaitsForTheAnswer)
{
    Worker worker;
    DWORD ranOn = 0;
    EXPECT_EQ(SendMessage(worker.window(), WM_ASK, 5, reinterpret_cast<LPARAM>(&ranOn)), 10);
    EXPECT_EQ(ranOn, worker.threadId());
    EXPECT_NE(ranOn, platform::sys::currentThreadId());
}

TEST_F(MessageTest, ASendBackToTheWaitingSenderDoesNotDeadlock)
{
    Worker worker;
    // The worker's procedure sends to our window while we wait for it; we serve that call while waiting.
    DWORD ranOn = 0;
    EXPECT_EQ(SendMessage(worker.window(), WM_ASK_BACK, 4, reinterpret_cast<LPARAM>(&ranOn)), 9);
    EXPECT_EQ(ranOn, platform::sys::currentThreadId());
}

TEST_F(MessageTest, PostedMessagesArriveInOrderFromTheEventLoop)
{
    for (WPARAM i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostMessage(g_mainWindow, WM_RECORD, i, 0));
    EXPECT_TRUE(g_posted.empty()); // nothing before the loop runs
    QCoreApplication::processEvents();
    const DWORD me = platform::sys::currentThreadId();
    EXPECT_EQ(g_posted, (std::vector<std::pair<WPARAM, DWORD>>{{1, me}, {2, me}, {3, me}}));
}

TEST_F(MessageTest, MessagesPostedToADestroyedWindowAreDropped)
{
    HWND doomed = CreateWindow(u"msgtest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, kModule, nullptr);
    ASSERT_TRUE(PostMessage(doomed, WM_RECORD, 1, 0));
    ASSERT_TRUE(PostMessage(g_mainWindow, WM_RECORD, 2, 0));
    DestroyWindow(doomed);
    EXPECT_FALSE(PostMessage(doomed, WM_RECORD, 3, 0));
    QCoreApplication::processEvents();
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].first, 2u);
}

TEST_F(MessageTest, MessagesPostedToAnotherThreadRunOnThatThread)
{
    Worker worker;
    ASSERT_TRUE(PostMessage(worker.window(), WM_RECORD, 7, 0));
    ASSERT_TRUE(PostMessage(worker.window(), WM_RECORD, 8, 0));
    // A send after the posts returns once the worker's loop has run; the posts were queued before it.
    SendMessage(worker.window(), WM_ASK, 0, 0);
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(g_mutex);
            if (g_posted.size() == 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(g_mutex);
    EXPECT_EQ(g_posted, (std::vector<std::pair<WPARAM, DWORD>>{{7, worker.threadId()}, {8, worker.threadId()}}));
}

TEST_F(MessageTest, ASenderWaitingForAnEndingThreadGetsZero)
{
    std::promise<HWND> created;
    std::promise<void> mayEnd;
    std::atomic<bool> ran{false};
    auto mayEndFuture = mayEnd.get_future();
    // This thread never runs an event loop: a message sent to its window waits until the thread ends.
    std::thread owner([&] {
        HWND h = CreateWindow(u"msgtest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, kModule, nullptr);
        created.set_value(h);
        mayEndFuture.wait();
    });
    HWND target = created.get_future().get();
    std::promise<LRESULT> answer;
    std::thread sender([&] {
        DWORD ranOn = 0;
        answer.set_value(SendMessage(target, WM_ASK, 50, reinterpret_cast<LPARAM>(&ranOn)));
        ran = ranOn != 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mayEnd.set_value();
    owner.join();
    EXPECT_EQ(answer.get_future().get(), 0);
    sender.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(IsWindow(target));
}
