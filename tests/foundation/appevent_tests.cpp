// The module message bus: synchronous sends, posted messages and calls on the manager's own queue, kills, progress
// and the manager's life with its components.
#include "foundation/AppEvent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives the bus through the manager that getAppEventMng() returns and compares a log of "name:id"
// entries with the expected order of delivery. A component is on the bus from its construction to
// its destruction, so the scope of the locals decides who listens and how long the manager and its
// queue live. A send delivers before it returns, while posted messages and calls wait until
// runPosted() hands out Qt's posted events. The tests therefore post, run the queue and then read
// the log.
void runPosted()
{
    // Repeating the pass gives work that a delivery posts anew its turn without an event loop. A
    // pass with nothing queued does nothing.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// A component that records what it receives as "name:id".
struct Recorder {
    // The log is kept by reference and must outlive the Recorder, which is why the tests declare
    // it first. With pHandles set the handler records the message and then ends its way through
    // the listeners.
    Recorder(std::string pName, std::vector<std::string>& pLog, bool pHandles = false)
        : events(std::make_unique<TAppEvents>()), name(std::move(pName))
    {
        // The handler holds the address of this object, so a Recorder must stay where it was
        // built. It is set in the body, when name already exists.
        events->setOnMessage([this, &pLog, pHandles](TAppEvents*, TAppMessage& pMsg) {
            pLog.push_back(name + ":" + std::to_string(pMsg.ID));
            return !pHandles;
        });
    }
    // Members are destroyed in reverse order: the component leaves the bus after name is gone, so
    // nothing may be delivered in between.
    std::unique_ptr<TAppEvents> events;
    std::string name;
};

using Log = std::vector<std::string>;

TEST(AppEventBus, PostingWithKillPredecessorDeliversOnce)
{
    Log log;
    Recorder a("a", log);
    // Posting through the component replaces a queued message of the same id: three posts of 400
    // leave one entry in the queue and one line in the log.
    for (int i = 0; i < 3; ++i)
        a.events->postMessage(400);
    EXPECT_TRUE(log.empty()) << "posted messages wait for the event loop";
    EXPECT_TRUE(getAppEventMng()->isMessagesQueued(400));
    EXPECT_FALSE(getAppEventMng()->isMessagesQueued(401));
    runPosted();
    EXPECT_EQ(log, (Log{"a:400"}));
    EXPECT_FALSE(getAppEventMng()->isMessagesQueued(400));

    // Without kill-predecessor every copy is delivered.
    for (int i = 0; i < 2; ++i)
        getAppEventMng()->postMessage(400, QString(), nullptr, false);
    // The two copies add two entries to the one already logged, which makes three.
    runPosted();
    EXPECT_EQ(log, (Log{"a:400", "a:400", "a:400"}));
}

TEST(AppEventBus, TargetedKillRemovesOnlyThatListenersMessages)
{
    Log log;
    Recorder a("a", log), b("b", log); // the same method of two objects
    TAppEventMng* mng = getAppEventMng();
    mng->postMessage(7, QString(), nullptr, false, a.events->listener());
    mng->postMessage(7, QString(), nullptr, false, b.events->listener());
    mng->postMessage(8, QString(), nullptr, false, a.events->listener());
    mng->postMessage(7, QString(), nullptr, false);
    mng->postMessage(9, QString(), nullptr, false);
    mng->postMessage(7, QString(), nullptr, false, a.events->listener());

    // Six messages are queued: 7 to a, 7 to b, 8 to a, 7 to all, 9 to all, 7 to a. The kill takes
    // the first and the last. The 7 without a target stays and still reaches a, because a kill
    // with a target compares the target as well as the id.
    mng->killMessages(7, a.events->listener());
    runPosted();
    EXPECT_EQ(log, (Log{"b:7", "a:8", "a:7", "b:7", "a:9", "b:9"}));

    // Without a target every message of the id goes, targeted or not.
    log.clear();
    mng->postMessage(7, QString(), nullptr, false, b.events->listener());
    mng->postMessage(7, QString(), nullptr, false);
    mng->postMessage(8, QString(), nullptr, false);
    mng->killMessages(7);
    runPosted();
    EXPECT_EQ(log, (Log{"a:8", "b:8"}));
}

TEST(AppEventBus, PostedMessagesAndCallsShareOneQueueInOrder)
{
    Log log;
    Recorder a("a", log);
    TAppEventMng* mng = getAppEventMng();
    mng->postMessage(1, QString(), nullptr, false);
    // True means that the call was queued rather than run on the spot.
    EXPECT_TRUE(mng->postCall([&] { log.push_back("call"); }));
    mng->postMessage(2, QString(), nullptr, false);
    runPosted();
    EXPECT_EQ(log, (Log{"a:1", "call", "a:2"}));
}

TEST(AppEventBus, SendStopsAtTheFirstHandlerAndSkipsDisabledComponents)
{
    // One row describes three components that join in the order first, second, third. The same
    // expected log serves for the send and for the posted message.
    struct Case {
        const char* name;
        bool firstDisabled;
        bool firstHandles;
        bool secondHasHandler;
        Log expected;
    };
    const Case cases[] = {
        {"all listen", false, false, true, {"first:5", "second:5", "third:5"}},
        {"first handles", false, true, true, {"first:5"}},
        {"disabled first sees nothing", true, true, true, {"second:5", "third:5"}},
        {"no handler leaves it unhandled", false, false, false, {"first:5", "third:5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        Recorder first("first", log, c.firstHandles), second("second", log), third("third", log);
        first.events->setEnabled(!c.firstDisabled);
        // A component without a handler counts as not having handled the message, so third still
        // gets it.
        if (!c.secondHasHandler)
            second.events->setOnMessage(nullptr);
        EXPECT_EQ(first.events->sendMessage(5), 0);
        EXPECT_EQ(log, c.expected);

        // The disabled component does not see posted messages either.
        log.clear();
        // Posting through a disabled component works: in the third row first is the sender, yet
        // second and third receive the message.
        first.events->postMessage(5);
        runPosted();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(AppEventBus, SendReturnsTheResultTheListenersLeave)
{
    EXPECT_EQ(getAppEventMng()->sendAppMessage(12, QStringLiteral("nobody")), 0) << "no component joined";

    TAppEvents events;
    int seenData = 0;
    // Data is an untyped pointer that the handler casts back, so sender and listener must agree on
    // the type. A local may be passed here because the send is over before it goes out of scope.
    events.setOnMessage([&](TAppEvents*, TAppMessage& pMsg) {
        seenData = *static_cast<int*>(pMsg.Data);
        pMsg.Result = pMsg.Text == QStringLiteral("double") ? 2 * seenData : -1;
        return false;
    });
    int data = 21;
    EXPECT_EQ(events.sendMessage(3, QStringLiteral("double"), &data), 42);
    EXPECT_EQ(seenData, 21);

    // This overload works on the caller's own message, so the result can be read from the return
    // value and from msg.Result.
    TAppMessage msg{3, 0, &data, QStringLiteral("other")};
    EXPECT_EQ(events.sendMessage(msg), -1);
    EXPECT_EQ(msg.Result, -1);
    TAppEventMng::resetMsg(msg);
    EXPECT_EQ(msg.ID, 0u);
    EXPECT_EQ(msg.Data, nullptr);
    EXPECT_TRUE(msg.Text.isEmpty());
}

TEST(AppEventBus, MakeFirstPutsTheComponentInFront)
{
    Log log;
    Recorder a("a", log), b("b", log), c("c", log);
    // The list a, b, c becomes c, b, a: c and a change places, and a does not move up behind c as
    // it would if c were inserted in front.
    c.events->makeFirst();
    getAppEventMng()->sendAppMessage(1);
    EXPECT_EQ(log, (Log{"c:1", "b:1", "a:1"})) << "exchanged with the first entry";

    // Progress follows the component list, which is exchanged the same way.
    log.clear();
    for (Recorder* r : {&a, &b, &c})
        r->events->setOnProgress([&log, r](TAppEvents*, int) {
            log.push_back(r->name);
            return true;
        });
    getAppEventMng()->sendProgress(10);
    EXPECT_EQ(log, (Log{"c", "b", "a"}));
}

TEST(AppEventBus, ProgressAsksEnabledComponentsUntilOneCancels)
{
    Log log;
    Recorder a("a", log), b("b", log), c("c", log), d("d", log);
    TAppEventMng* mng = getAppEventMng();
    // The returned handler copies name and go, as both parameters are gone when it runs. The log
    // is taken by reference and lives in the test.
    auto answer = [&log](const char* name, bool go) {
        return [&log, name, go](TAppEvents*, int pVal) {
            log.push_back(std::string(name) + ":" + std::to_string(pVal));
            return go;
        };
    };
    a.events->setOnProgress(answer("a", true));
    b.events->setOnProgress(answer("b", true));
    b.events->setEnabled(false);
    // c has no progress handler: it goes on.
    d.events->setOnProgress(answer("d", true));
    // With false as second argument the run is not reported as finished. b is disabled and is not
    // asked, so the log goes from a to d.
    EXPECT_TRUE(mng->sendProgress(30, false));
    EXPECT_FALSE(mng->ProgressFinished());
    EXPECT_EQ(log, (Log{"a:30", "d:30"}));

    log.clear();
    // Cancelling sets the flag that the next line reads, so c answers false and sendProgress()
    // stops and returns false.
    c.events->setOnProgress([&](TAppEvents*, int) {
        mng->cancelProgress();
        return !mng->ProgressCancelled();
    });
    EXPECT_FALSE(mng->sendProgress(60));
    EXPECT_TRUE(mng->ProgressFinished());
    EXPECT_EQ(log, (Log{"a:60"})) << "d is not asked after c cancelled";
}

TEST(AppEventBus, PostedCallsRunNestedCallsAtOnce)
{
    TAppEvents events; // keeps the manager
    TAppEventMng* mng = getAppEventMng();
    Log log;
    // Starts as true so that the false checked below can come only from the nested postCall().
    bool nestedResult = true;
    EXPECT_TRUE(mng->postCall([&] {
        log.push_back("outer begins");
        // While a posted call is running, a further one is executed inside postCall(), which then
        // returns false. Its captures by reference are therefore still valid.
        nestedResult = mng->postCall([&] { log.push_back("nested"); });
        log.push_back("outer ends");
    }));
    EXPECT_TRUE(log.empty());
    runPosted();
    EXPECT_EQ(log, (Log{"outer begins", "nested", "outer ends"}));
    EXPECT_FALSE(nestedResult);

    // After the call has run (even when it failed) calls are queued again.
    EXPECT_TRUE(mng->postCall([] { throw std::runtime_error("call failed"); }));
    runPosted();
    EXPECT_TRUE(mng->postCall([&] { log.push_back("queued"); }));
    EXPECT_EQ(log.back(), "outer ends");
    runPosted();
    EXPECT_EQ(log.back(), "queued");
}

TEST(AppEventBus, CallsWithAnIdReplaceTheirPredecessor)
{
    TAppEvents events;
    TAppEventMng* mng = getAppEventMng();
    Log log;
    // Counts the closures that are alive: every queued call made by call() holds one copy of the
    // pointer.
    auto token = std::make_shared<int>(0);
    auto call = [&log, &token](const char* name) {
        return [&log, token, name] { log.push_back(name); };
    };
    EXPECT_TRUE(mng->postCallKillPredecessor(call("x1"), QStringLiteral("x")));
    EXPECT_TRUE(mng->postCallKillPredecessor(call("y1"), QStringLiteral("y")));
    EXPECT_TRUE(mng->postCall(call("plain")));
    mng->postMessage(5, QString(), nullptr, false);
    // The token itself plus x1, y1 and plain make 4. Replacing x1 by x2 removes one copy and adds
    // one, so the count stays.
    EXPECT_EQ(token.use_count(), 4);
    EXPECT_TRUE(mng->postCallKillPredecessor(call("x2"), QStringLiteral("x")));
    EXPECT_EQ(token.use_count(), 4) << "the discarded call is released";
    EXPECT_TRUE(mng->isMessagesQueued(5)) << "messages are not calls";
    runPosted();
    // x2 goes to the end of the queue and does not take the place of x1.
    EXPECT_EQ(log, (Log{"y1", "plain", "x2"}));
    EXPECT_EQ(token.use_count(), 1);
}

TEST(AppEventBus, ListenerErrorsStayInsideTheDelivery)
{
    Log log;
    Recorder a("a", log);
    TAppEvents failing;
    failing.setOnMessage([](TAppEvents*, TAppMessage& pMsg) -> bool {
        if (pMsg.ID == 1)
            throw std::runtime_error("listener failed");
        return true;
    });
    // failing must stand before a: its throw on id 1 then ends that delivery before a is reached,
    // which is why "a:1" is absent. Message 2 is delivered normally.
    failing.makeFirst();
    getAppEventMng()->postMessage(1, QString(), nullptr, false);
    getAppEventMng()->postMessage(2, QString(), nullptr, false);
    EXPECT_NO_THROW(runPosted());
    EXPECT_EQ(log, (Log{"a:2"}));

    // A synchronous send hands the error to its caller.
    EXPECT_THROW(getAppEventMng()->sendAppMessage(1), std::runtime_error);
}

TEST(AppEventBus, TargetThatLeftBeforeDeliveryIsNotCalled)
{
    Log log;
    Recorder a("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    getAppEventMng()->postMessage(3, QString(), nullptr, false, b->events->listener());
    getAppEventMng()->postMessage(4, QString(), nullptr, false, a.events->listener());
    // The message for b is still queued and names a listener that no longer exists. It is dropped,
    // and the one behind it is delivered as usual.
    b.reset();
    runPosted();
    EXPECT_EQ(log, (Log{"a:4"}));
}

TEST(AppEventBus, LastComponentLeavingFreesTheManagerAndItsQueue)
{
    Log log;
    auto token = std::make_shared<int>(0);
    {
        Recorder a("a", log);
        a.events->postMessage(400);
        // The closure copies the token, so the count of 2 shows that the queue owns the call. It
        // falls back to 1 without the call having run.
        getAppEventMng()->postCall([token] {});
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1) << "queued entries are freed with the manager";

    Recorder b("b", log);
    EXPECT_FALSE(getAppEventMng()->isMessagesQueued(400)) << "a new manager starts empty";
    b.events->postMessage(401);
    runPosted();
    EXPECT_EQ(log, (Log{"b:401"})) << "the old manager's message is never delivered";
}

// A plain listener that removes itself while it is being called.
void removeSelf(void* pLog, const PAppMessage& pMsg, bool&)
{
    static_cast<Log*>(pLog)->push_back("removed at " + std::to_string(pMsg->ID));
    // The listener is found again by the pair of function and object pointer, so both must equal
    // those given to addListener().
    getAppEventMng()->delListener(TAppMsgDispatcher::proc(&removeSelf, pLog));
}

TEST(AppEventBus, LastComponentLeavingInsideADispatchIsSafe)
{
    Log log;
    // A posted call destroys the last component: the manager goes once the delivery has unwound, with the
    // message still queued behind the call.
    auto doomed = std::make_unique<TAppEvents>();
    doomed->setOnMessage([&](TAppEvents*, TAppMessage&) {
        log.push_back("must not arrive");
        return true;
    });
    // The call and message 2 are queued while doomed is the only component. Running the call
    // removes it, and message 2 goes with the manager's queue instead of reaching the handler.
    getAppEventMng()->postCall([&] {
        log.push_back("call");
        doomed.reset();
    });
    getAppEventMng()->postMessage(2, QString(), nullptr, false);
    runPosted();
    EXPECT_EQ(log, (Log{"call"}));

    // The last listener leaving inside a synchronous send.
    ASSERT_TRUE(getAppEventMng()->addListener(TAppMsgDispatcher::proc(&removeSelf, &log)));
    EXPECT_EQ(getAppEventMng()->sendAppMessage(3), 0);
    EXPECT_EQ(log, (Log{"call", "removed at 3"}));

    // A component that joins afterwards must find a working bus again.
    Recorder next("next", log);
    next.events->postMessage(4);
    runPosted();
    EXPECT_EQ(log, (Log{"call", "removed at 3", "next:4"}));
}

TEST(AppEventBus, ComponentsLeaveWithTheirOwner)
{
    Log log;
    auto owner = std::make_unique<QObject>();
    // Not deleted here: the parent QObject owns the component and destroys it in owner.reset(),
    // which also takes it off the bus. The second send thus reaches other alone.
    auto* events = new TAppEvents(owner.get());
    events->setOnMessage([&](TAppEvents*, TAppMessage&) {
        log.push_back("owned");
        return true;
    });
    Recorder other("other", log);
    getAppEventMng()->sendAppMessage(1);
    owner.reset();
    getAppEventMng()->sendAppMessage(1);
    EXPECT_EQ(log, (Log{"owned", "other:1", "other:1"}));
}

} // namespace
