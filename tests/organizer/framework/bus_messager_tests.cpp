// The plug-in message bus between real modules: two probe modules (each with its own copy of the bus unit) and
// this test program (a third copy) exchange messages through their hidden windows.
#include "tests/organizer/framework/bus_probe.h"

#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"
#include "organizer/framework/xqb_pluginmessager.h"
#include "platform/sys/process.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds a window handle from a plain number. No window is created for it; the tests need such
// values only to tell one host from another.
HWND handle(std::uintptr_t pValue)
{
    return reinterpret_cast<HWND>(pValue);
}

const HWND kHost = handle(0x5000);
const HWND kOtherHost = handle(0x5002);
const char* const kResponsibility = "VANT-Discounts:checkDiscountsResponsibility";

// A probe module opened as the COM runtime opens a server: its own symbols only.
class TProbeModule {
public:
    // RTLD_LOCAL keeps the symbols of each module to itself, so A, B and this program each have
    // their own bus state. RTLD_NOW resolves the functions at once, so a missing one fails here
    // and not in the middle of a test.
    explicit TProbeModule(const char* pPath) : FHandle(dlopen(pPath, RTLD_NOW | RTLD_LOCAL))
    {
        if (!FHandle)
            throw std::runtime_error(dlerror());
        // The entry point is exported with C linkage, so it can be looked up by its plain name.
        auto* entry = reinterpret_cast<const TBusProbeApi* (*)()>(dlsym(FHandle, "busProbeApi"));
        if (!entry)
            throw std::runtime_error("busProbeApi missing");
        // The table lies inside the module, so the pointer is valid only while the module stays
        // loaded.
        FApi = entry();
    }
    ~TProbeModule() { dlclose(FHandle); }
    // A copy would close the same library handle a second time in its destructor.
    TProbeModule(const TProbeModule&) = delete;
    TProbeModule& operator=(const TProbeModule&) = delete;

    const TBusProbeApi* operator->() const { return FApi; }
    const TBusProbeApi* api() const { return FApi; }

private:
    void* FHandle;
    const TBusProbeApi* FApi = nullptr;
};

// Guards g_journal, because a probe may write from the thread of TBusThread while the test runs on
// its own.
std::mutex g_journalLock;
std::vector<std::string> g_journal;

// The probes take a plain C function pointer, which can carry no state, so the journal has to be
// global.
void journal(const char* pEntry)
{
    std::lock_guard lock(g_journalLock);
    g_journal.emplace_back(pEntry);
}

std::vector<std::string> journalEntries()
{
    std::lock_guard lock(g_journalLock);
    // The copy is made under the lock, so the caller can compare it while listeners go on writing.
    return g_journal;
}

using Journal = std::vector<std::string>;

class PluginBusTest : public ::testing::Test {
protected:
    // The modules are opened once for the whole suite, so their static state lasts from test to
    // test and SetUp has to reset it.
    static void SetUpTestSuite()
    {
        s_a = new TProbeModule(BUS_PROBE_A);
        s_b = new TProbeModule(BUS_PROBE_B);
    }
    static void TearDownTestSuite()
    {
        delete s_a;
        delete s_b;
        s_a = s_b = nullptr;
    }

    void SetUp() override
    {
        {
            std::lock_guard lock(g_journalLock);
            g_journal.clear();
        }
        // setup replaces the whole probe state, so answers given in an earlier test are gone.
        a()->setup("A", &journal);
        b()->setup("B", &journal);
    }
    void TearDown() override
    {
        // Some tests have stopped a participant already or never started it, so stopping must also
        // work when nothing is running. This program's own bus is stopped too, so no window is
        // left to receive the next test's messages.
        a()->stop();
        b()->stop();
        donePluginMessager();
    }

    static const TProbeModule& a() { return *s_a; }
    static const TProbeModule& b() { return *s_b; }

private:
    static inline TProbeModule* s_a = nullptr;
    static inline TProbeModule* s_b = nullptr;
};

TEST_F(PluginBusTest, TwoModulesExchangeThroughTheirWindows)
{
    a()->start(kHost);
    b()->start(kHost);
    ASSERT_NE(a()->window(), nullptr);
    ASSERT_NE(b()->window(), nullptr);
    EXPECT_NE(a()->window(), b()->window());

    // A gives no answer, so the 2 that send returns can come only from B, through a window of
    // another module.
    b()->answer(kResponsibility, 2, false);
    EXPECT_EQ(a()->send(kResponsibility, nullptr), 2);
    // The sender's own window is among the receivers.
    EXPECT_EQ(journalEntries(), (Journal{"A.1:VANT-Discounts:checkDiscountsResponsibility@0",
                                         "B.1:VANT-Discounts:checkDiscountsResponsibility@0"}));

    // A message that nobody answers returns 0.
    EXPECT_EQ(b()->send("VANT-RM:configure -hideTextTab", nullptr), 0);
}

TEST_F(PluginBusTest, TheReceiverEnumeratedLastWins)
{
    // Windows are enumerated oldest first; each receiver sees the Result its predecessors left.
    struct Row {
        bool aFirst;
        INT expected;
        Journal journal;
    };
    // With A first, A enters with 0 and sets 10, then B enters with 10 and overwrites it with 20,
    // which send returns. Starting B first turns this round: B sets 20, A sees 20 and leaves 10.
    const Row rows[] = {
        {true, 20, {"A.1:ask@0", "B.1:ask@10"}},
        {false, 10, {"B.1:ask@0", "A.1:ask@20"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.aFirst ? "A started first" : "B started first");
        {
            // SetUp clears the journal once per test, but each row compares it from the start.
            std::lock_guard lock(g_journalLock);
            g_journal.clear();
        }
        const TProbeModule& first = row.aFirst ? a() : b();
        const TProbeModule& second = row.aFirst ? b() : a();
        first->start(kHost);
        second->start(kHost);
        a()->answer("ask", 10, false);
        b()->answer("ask", 20, false);
        EXPECT_EQ(a()->send("ask", nullptr), row.expected);
        EXPECT_EQ(journalEntries(), row.journal);
        // Both windows must go, so that the next row's start order alone decides the order of
        // enumeration.
        a()->stop();
        b()->stop();
    }
}

WNDPROC g_originalProc = nullptr;
int g_busMessagesSeen = 0;

// Counts bus messages reaching a window and passes each one on to the replaced procedure, so the
// module behaves as before. A window procedure has no object of its own, hence the two globals.
LRESULT countingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PLUGINMESSAGE)
        ++g_busMessagesSeen;
    return CallWindowProc(g_originalProc, hWnd, uMsg, wParam, lParam);
}

TEST_F(PluginBusTest, AModuleOfAnotherHostWindowCallsNoListener)
{
    a()->start(kHost);
    b()->start(kOtherHost);
    a()->answer("ask", 3, false);
    b()->answer("ask", 5, false);
    g_busMessagesSeen = 0;
    // Replaces the procedure of B's window and keeps the old one for forwarding. This separates a
    // message that never arrived from one that arrived and was ignored.
    g_originalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(b()->window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingProc)));
    ASSERT_NE(g_originalProc, nullptr);

    // B would have answered 5. The result 3 together with one counted message shows that B's
    // window was reached but its listener was not called.
    EXPECT_EQ(a()->send("ask", nullptr), 3);
    EXPECT_EQ(g_busMessagesSeen, 1);
    EXPECT_EQ(journalEntries(), (Journal{"A.1:ask@0"}));
}

TEST_F(PluginBusTest, TextsArriveUnchangedAndAreMatchedExactly)
{
    a()->start(kHost);
    b()->start(kHost);
    b()->answer("RMEvent::MakePersistent", 7, false);

    // This program takes part too, to look at the record itself.
    struct Seen {
        // The start values cannot be mistaken for a received record: the length is -1 until the
        // listener has run.
        std::string text;
        std::int32_t countedLength = -1;
        void* data = nullptr;
    } seen;
    const auto inspect = [](void* pObject, const PPMDispatchData& pData, bool&) {
        auto* out = static_cast<Seen*>(pObject);
        out->text = std::string(pluginMessageText(*pData));
        // The character count lies in the four bytes directly before the text. It is copied out
        // bytewise, so the address need not be aligned for an integer.
        std::memcpy(&out->countedLength, pData->Msg - sizeof(std::int32_t), sizeof(std::int32_t));
        out->data = pData->Data;
    };
    initPluginMessager(kHost, TPMDispatcher::proc(inspect, &seen));

    int payload = 42;
    // B's answer is stored under a text with capitals, so this spelling finds none and the result
    // stays 0.
    EXPECT_EQ(a()->send("rmevent::makepersistent", &payload), 0);
    EXPECT_EQ(seen.text, "rmevent::makepersistent");
    // rmevent has 7 characters, the two colons 2 and makepersistent 14, which makes 23; the
    // terminating null is not counted.
    EXPECT_EQ(seen.countedLength, 23);
    // The receiver sees the sender's own address: the data is handed over as a pointer and not as
    // a copy.
    EXPECT_EQ(seen.data, &payload);

    EXPECT_EQ(a()->send("RMEvent::MakePersistent", nullptr), 7);
    EXPECT_EQ(seen.data, nullptr);
    EXPECT_EQ(journalEntries(), (Journal{"A.1:rmevent::makepersistent@0", "B.1:rmevent::makepersistent@0",
                                         "A.1:RMEvent::MakePersistent@0", "B.1:RMEvent::MakePersistent@0"}));
}

TEST_F(PluginBusTest, TheHandledFlagStopsOnlyItsOwnModulesLaterListeners)
{
    a()->start(kHost);
    // Has to follow start, because the probe adds the listener to the running bus and does nothing
    // when there is no dispatcher.
    a()->addSecondListener();
    b()->start(kHost);
    b()->addSecondListener();
    a()->answer("ask", 1, true);

    EXPECT_EQ(b()->send("ask", nullptr), 1);
    // A.1 sets the handled flag, so A.2 is missing. B.1 still runs, enters with the 1 that A left,
    // and gives no answer, so B.2 runs as well and send returns 1.
    EXPECT_EQ(journalEntries(), (Journal{"A.1:ask@0", "B.1:ask@1", "B.2:ask"}));
}

TEST_F(PluginBusTest, StartingTwiceKeepsOneWindowAndOneListenerAndStoppingUnregisters)
{
    // Window classes are registered per module, so the lookup needs the instance that contains
    // this program's copy of the window procedure.
    const HINSTANCE self = win::moduleInstance(reinterpret_cast<const void*>(&pluginMessagerWndProc));
    int calls = 0;
    const auto count = [](void* pObject, const PPMDispatchData&, bool&) { ++*static_cast<int*>(pObject); };
    const auto listener = TPMDispatcher::proc(count, &calls);

    initPluginMessager(kHost, listener);
    const HWND window = pluginMessagerWindow();
    ASSERT_NE(window, nullptr);
    // The second start passes the same listener; the count of 1 and the single call below show
    // that it was not added again.
    ASSERT_NO_THROW(initPluginMessager(kHost, listener));
    EXPECT_EQ(pluginMessagerWindow(), window);
    EXPECT_EQ(getPluginMessageDispatcher()->count(), 1);
    sendPluginMessage("ask");
    EXPECT_EQ(calls, 1);

    WNDCLASS info{};
    EXPECT_TRUE(GetClassInfo(self, PLUGINMESSAGER_CLASS, &info));
    donePluginMessager();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(pluginMessagerWindow(), nullptr);
    EXPECT_EQ(getPluginMessageDispatcher(), nullptr);
    EXPECT_FALSE(GetClassInfo(self, PLUGINMESSAGER_CLASS, &info));
    // Sending with no bus running is allowed and reaches nobody, so the counter stays at 1.
    sendPluginMessage("ask");
    EXPECT_EQ(calls, 1);

    // The class of another module is not ours to lose: module A keeps its bus while this one stops and restarts.
    a()->start(kHost);
    initPluginMessager(kHost, listener);
    EXPECT_NE(pluginMessagerWindow(), window);
    donePluginMessager();
    EXPECT_EQ(a()->send("ask", nullptr), 0);
    // A appears once, because the earlier sends took place before it was started.
    EXPECT_EQ(journalEntries(), (Journal{"A.1:ask@0"}));
}

TEST_F(PluginBusTest, WithoutAHostWindowNothingIsDispatchedAndTheDropIsLogged)
{
    testenv::TempDir dir;
    const QString logFile = QString::fromStdString(dir.file("bus.log"));
    setAppLogger(std::make_unique<TLogger>(logFile));
    int calls = 0;
    const auto count = [](void* pObject, const PPMDispatchData&, bool&) { ++*static_cast<int*>(pObject); };
    // This program and A both start without a host window, while B has one, so the test covers
    // senders without a host and a receiver that would otherwise be reachable.
    initPluginMessager(nullptr, TPMDispatcher::proc(count, &calls));
    a()->start(nullptr);
    a()->answer("ask", 9, false);
    b()->start(kHost);

    EXPECT_EQ(a()->send("ask", nullptr), 0);
    EXPECT_EQ(sendPluginMessage("ask"), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(journalEntries().empty());
    // Otherwise the global logger would go on using a file in this test's temporary folder after
    // the test has ended.
    setAppLogger(nullptr);

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // Two sends were made without a host window, one by A and one by this program, and each leaves
    // one entry.
    EXPECT_EQ(log.count(QStringLiteral("Plug-in message \"ask\" not dispatched: no host window")), 2) << log.toStdString();
}

// A module whose bus window lives on another thread, with that thread's event loop running.
class TBusThread final : public QThread {
public:
    TBusThread(const TBusProbeApi* pApi, HWND pHost) : FApi(pApi), FHost(pHost) {}
    void waitStarted() { FStarted.acquire(); }
    DWORD threadId() const { return FThreadId; }

protected:
    void run() override
    {
        // Written before the semaphore is released, so a caller returning from waitStarted reads a
        // complete value.
        FThreadId = platform::sys::currentThreadId();
        // A window belongs to the thread that creates it and has to be destroyed there, so both
        // start and stop are called inside run.
        FApi->start(FHost);
        FStarted.release();
        // The loop lets this thread handle messages sent from other threads; without it a sender
        // would wait for an answer that never comes.
        exec();
        FApi->stop();
    }

private:
    const TBusProbeApi* FApi;
    HWND FHost;
    QSemaphore FStarted;
    DWORD FThreadId = 0;
};

TEST_F(PluginBusTest, AReceiverOnAnotherThreadAnswersWhileTheSenderWaits)
{
    a()->start(kHost);
    // Stored before the thread starts, so the answers are not changed while the other thread reads
    // them.
    b()->answer("ask", 4, false);
    TBusThread thread(b().api(), kHost);
    thread.start();
    thread.waitStarted();

    EXPECT_EQ(a()->send("ask", nullptr), 4);
    EXPECT_EQ(journalEntries(), (Journal{"A.1:ask@0", "B.1:ask@0"}));
    EXPECT_EQ(b()->lastThread(), thread.threadId());
    EXPECT_NE(b()->lastThread(), platform::sys::currentThreadId());

    thread.quit();
    thread.wait();
    // The loop has ended and run has stopped B's bus, so B's 4 is gone and A alone receives the
    // message, without an answer.
    EXPECT_EQ(a()->send("ask", nullptr), 0);
}

} // namespace
