/*
 * Drives TDispatcher<int> with listeners that append their letter to a shared string, so the order
 * of calls can be compared as text. A Listener may then run an action that marks the message as
 * handled or changes the dispatcher's list in mid-dispatch. Trio registers A, B and C in that
 * order and can read the list back through a second dispatch. CountingOwner shows how many
 * references the dispatcher holds on its owner.
 */
#include "foundation/cDispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Dispatcher = TDispatcher<int>;

// A listener object that records its calls and may act on the dispatcher while it is called.
struct Listener {
    Listener(std::string pName, std::string* pTrace) : name(std::move(pName)), trace(pTrace) {}
    std::string name;
    std::string* trace;
    std::function<void(bool&)> action;
    // Stays false once a call arrives with the message already handled.
    bool sawHandledFalse = true;
    bool quiet = false;

    void onMessage(const int&, bool& pHandled)
    {
        sawHandledFalse = sawHandledFalse && !pHandled;
        *trace += name;
        // The letter is logged before the action runs, so a listener that removes itself still
        // shows in the trace.
        if (action && !quiet)
            action(pHandled);
    }
    Dispatcher::TDPProc proc() { return Dispatcher::method<&Listener::onMessage>(this); }
};

struct Trio {
    std::string trace;
    // The listeners keep the address of trace, and disp gets procs bound to the listeners. A
    // copied Trio would still point into the original, so tests use it in place.
    Listener a{"A", &trace}, b{"B", &trace}, c{"C", &trace};
    Dispatcher disp;
    Trio()
    {
        disp.addListener(a.proc());
        disp.addListener(b.proc());
        disp.addListener(c.proc());
    }
    // The list's order, read by a dispatch with every action switched off.
    std::string order()
    {
        Listener* all[] = {&a, &b, &c};
        for (Listener* l : all)
            l->quiet = true;
        // Sets the test's trace aside and restores it on return. After a dispatch that logged
        // "ACB", order() can return "CBA" and leave "ACB" in place.
        const std::string saved = std::exchange(trace, std::string());
        disp.callDispProcs(0);
        for (Listener* l : all)
            l->quiet = false;
        return std::exchange(trace, saved);
    }
};

// A COM object that only counts its references.
struct CountingOwner : IUnknown {
    int refs = 0;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
};

} // namespace

TEST(CoreDispatch, RegistrationRules)
{
    std::string trace;
    Listener a{"A", &trace}, b{"B", &trace};
    Dispatcher disp;
    EXPECT_FALSE(disp.callDispProcs(1)); // empty list
    EXPECT_TRUE(disp.addListener(a.proc()));
    EXPECT_FALSE(disp.addListener(a.proc())); // same method and object
    EXPECT_TRUE(disp.addListener(b.proc()));  // same method, other object
    EXPECT_TRUE(disp.isListener(b.proc()));
    // Both listeners run but neither sets the handled flag, so the result is false.
    EXPECT_FALSE(disp.callDispProcs(1));
    EXPECT_EQ(trace, "AB");

    EXPECT_FALSE(disp.makeFirst(a.proc())); // already first
    Listener stranger{"X", &trace};
    EXPECT_FALSE(disp.makeFirst(stranger.proc()));
    EXPECT_FALSE(disp.delListener(stranger.proc()));
    EXPECT_TRUE(disp.delListener(a.proc()));
    EXPECT_FALSE(disp.isListener(a.proc()));
    EXPECT_EQ(disp.count(), 1);
    disp.clear();
    EXPECT_EQ(disp.count(), 0);
}

TEST(CoreDispatch, FirstHandlerStopsTheDispatch)
{
    Trio t;
    t.b.action = [](bool& h) { h = true; };
    EXPECT_TRUE(t.disp.callDispProcs(7));
    EXPECT_EQ(t.trace, "AB");
    EXPECT_TRUE(t.a.sawHandledFalse && t.b.sawHandledFalse);
}

TEST(CoreDispatch, MakeFirstExchangesWithTheFirst)
{
    Trio t;
    // The first and the named entry swap places: ABC becomes CBA, not CAB.
    EXPECT_TRUE(t.disp.makeFirst(t.c.proc()));
    EXPECT_EQ(t.order(), "CBA");
}

// Listeners that change the list while a dispatch runs: each listener present is called at most once, none is
// skipped, and one added during the dispatch is still reached.
TEST(CoreDispatch, ListChangesDuringADispatch)
{
    // called is the trace of the dispatch during which the list changes; nextOrder is the list it
    // leaves behind.
    struct Case {
        const char* name;
        std::function<void(Trio&)> arrange;
        const char* called;
        const char* nextOrder;
    };
    // In the first case A has run when the list becomes CBA; C and B are still due and follow in
    // list order, giving ACB. When B removes A, the entries move up but C is still reached.
    const Case cases[] = {
        {"A moves C first", [](Trio& t) { t.a.action = [&t](bool&) { t.disp.makeFirst(t.c.proc()); }; }, "ACB",
         "CBA"},
        {"B removes itself", [](Trio& t) { t.b.action = [&t](bool&) { t.disp.delListener(t.b.proc()); }; }, "ABC",
         "AC"},
        {"B removes A", [](Trio& t) { t.b.action = [&t](bool&) { t.disp.delListener(t.a.proc()); }; }, "ABC", "BC"},
        {"A removes C", [](Trio& t) { t.a.action = [&t](bool&) { t.disp.delListener(t.c.proc()); }; }, "AB", "AB"},
        {"B moves itself first", [](Trio& t) { t.b.action = [&t](bool&) { t.disp.makeFirst(t.b.proc()); }; }, "ABC",
         "BAC"},
        {"C moves itself first", [](Trio& t) { t.c.action = [&t](bool&) { t.disp.makeFirst(t.c.proc()); }; }, "ABC",
         "CBA"},
        {"A removes and re-adds itself",
         [](Trio& t) {
             t.a.action = [&t](bool&) {
                 // Re-adding puts A at the end, where the running dispatch meets it again but must
                 // not call it twice.
                 t.disp.delListener(t.a.proc());
                 t.disp.addListener(t.a.proc());
             };
         },
         "ABC", "BCA"},
    };
    for (const auto& c : cases) {
        Trio t;
        c.arrange(t);
        EXPECT_FALSE(t.disp.callDispProcs(0)) << c.name;
        EXPECT_EQ(t.trace, c.called) << c.name;
        EXPECT_EQ(t.order(), c.nextOrder) << c.name;
    }

    Trio t;
    // D joins at the end while B runs, so it comes after C in the same dispatch.
    Listener d{"D", &t.trace};
    t.b.action = [&](bool&) { t.disp.addListener(d.proc()); };
    t.disp.callDispProcs(0);
    EXPECT_EQ(t.trace, "ABCD");
}

TEST(CoreDispatch, OwnerIsCountedPerListener)
{
    CountingOwner owner;
    std::string trace;
    Listener a{"A", &trace}, b{"B", &trace};
    {
        Dispatcher disp(&owner);
        EXPECT_EQ(owner.refs, 0); // held weakly
        disp.addListener(a.proc());
        // A refused duplicate must not take a reference: three calls, two entries, two references.
        disp.addListener(a.proc());
        disp.addListener(b.proc());
        EXPECT_EQ(owner.refs, 2);
        disp.delListener(a.proc());
        EXPECT_EQ(owner.refs, 1);
        // Back to two entries, so the destructor at the end of this block has two references to
        // release.
        disp.addListener(a.proc());
    }
    EXPECT_EQ(owner.refs, 0); // destruction releases once per remaining entry
}
