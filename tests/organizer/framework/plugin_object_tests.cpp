// TXQBPlugin against the stand-in host: the action list before and after Initialize, Initialize and its
// refusals and undoing, following the host's current view, the routing of handlers, UpdateState's events and the
// destruction sequence.

#include "tests/organizer/framework/plugin_fixture.h"

#include <stdexcept>

using namespace plugintest;
using namespace XQBServer;
using com::ComPtr;

namespace {

// The text under which the call log records the fetch of the basket module. Initialize is checked
// against a log holding just this entry, so a second host call made there fails the test.
const QString kGetBasketModule = QStringLiteral("XQSApplication.get_BasketModule()");

// What the class-level handlers saw; they are plain functions, so they report here.
struct ClassCalls {
    static inline QStringList log;
    // Kept for comparing addresses. After destruction it still holds the old address, so it must
    // not be dereferenced then.
    static inline TXQBBasePlugin* plugin = nullptr;
    static inline bool hadApp = false;
    static inline bool hadActions = false;
    // The fields are static and outlive each fixture, so every test has to start from this state.
    static void reset()
    {
        log.clear();
        plugin = nullptr;
        hadApp = false;
        hadActions = false;
    }
};

// App and Actions are sampled while the handler runs, because a check after Initialize returns
// could not tell whether they were set before or after the call. The downcast holds because the
// plug-ins in these tests are made as TXQBPlugin.
void classInitialized(TXQBBasePlugin* pPlugin)
{
    ClassCalls::log << QStringLiteral("class initialized");
    ClassCalls::plugin = pPlugin;
    ClassCalls::hadApp = pPlugin->App() != nullptr;
    ClassCalls::hadActions = static_cast<TXQBPlugin*>(pPlugin)->Actions() != nullptr;
}

void classFinalize(TXQBBasePlugin* pPlugin)
{
    ClassCalls::log << QStringLiteral("class finalize");
    ClassCalls::plugin = pPlugin;
}

// Answers true so that it can be told from the false that doActionExecute gives when no handler is
// set.
bool classExecute(const QString& pKey)
{
    ClassCalls::log << QStringLiteral("class execute ") + pKey;
    return true;
}

// A record with nothing but its key set, which is enough for tests that follow events and not item
// data.
host::ItemRecord item(const QString& key)
{
    host::ItemRecord record;
    record.key = key;
    return record;
}

class PluginTest : public HostFixture {
protected:
    // Both ends reset. The destructor body runs before the plugin member is released, so a class
    // finalize handler still set at that moment writes to the log after that reset, and the next
    // constructor clears it.
    PluginTest() { ClassCalls::reset(); }
    ~PluginTest() override { ClassCalls::reset(); }

    // Returns an empty pointer while the plug-in has no list. That case also answers S_OK, so
    // callers have to test the pointer and not count on a failure here.
    ComPtr<IActions> actionList()
    {
        ComPtr<IActions> actions;
        EXPECT_EQ(plugin->get_Actions(actions.put()), S_OK);
        return actions;
    }
    // Adds an action to the initialised plug-in's list and returns it.
    ComPtr<TXQBBaseAction> addAction(const QString& key)
    {
        auto action = com::make<TXQBBaseAction>(key);
        // Needs a successful Initialize first: until then Actions() is null and this line would
        // dereference it.
        plugin->Actions()->addAction(action.get());
        return action;
    }
    void recordViews()
    {
        // Stores the bare view address without taking a reference. Tests that compare it hold the
        // view through hostView(), so the address cannot be reused by another view in the
        // meantime.
        plugin->OnViewChanged = [this](WYICOM::_BasketView* view, bool first) { views.emplace_back(view, first); };
    }

    ComPtr<TXQBPlugin> plugin = com::make<TXQBPlugin>();
    std::vector<std::pair<WYICOM::_BasketView*, bool>> views;
};

TEST_F(PluginTest, BeforeInitializeTheListIsNilAndNothingIsFound)
{
    EXPECT_FALSE(actionList());
    ComPtr<IAction> action;
    // An unknown key is not an error: the call succeeds and leaves the out pointer empty.
    // E_POINTER is kept for a missing out pointer, as the get_Actions check below shows.
    EXPECT_EQ(plugin->GetAction(bstr(QStringLiteral("plugin::organizer::ShowDialog")).get(), action.put()), S_OK);
    EXPECT_FALSE(action);
    // Without an application the answer is false and the host is not asked, which the empty call
    // log at the end confirms.
    EXPECT_FALSE(plugin->isBasketModuleActive());
    EXPECT_EQ(plugin->get_Actions(nullptr), E_POINTER);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(PluginTest, ReleaseWithoutInitializeMakesNoHostCallAndFreesBothSinks)
{
    ClassOnPluginFinalize = &classFinalize;
    // Both sinks are created together with the plug-in and not by Initialize, so one of each is
    // alive already.
    EXPECT_EQ(TXQBModuleEventListener::liveInstances(), 1);
    EXPECT_EQ(TXQBViewEventListener::liveInstances(), 1);
    // Taken before the release because the finalize handler reports the plug-in's address, and
    // plugin is null by the time the two are compared.
    TXQBBasePlugin* const raw = plugin.get();
    plugin = nullptr;
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(TXQBModuleEventListener::liveInstances(), 0);
    EXPECT_EQ(TXQBViewEventListener::liveInstances(), 0);
    // The finalize handler runs even for a plug-in that was not initialised, so a handler cannot
    // take a preceding initialized call for granted.
    EXPECT_EQ(ClassCalls::log, QStringList{QStringLiteral("class finalize")});
    EXPECT_EQ(ClassCalls::plugin, raw);
    EXPECT_EQ(TXQBBasePlugin::liveInstances(), 0);
}

TEST_F(PluginTest, InitializeAttachesToTheHostAndDestructionGivesBackWhatItTook)
{
    ClassOnPluginInitialized = &classInitialized;
    // The test's own reference keeps the module alive past the plug-in, so its count can be read
    // again after destruction.
    const auto module = basketModule();
    const ULONG moduleRefs = refCount(module.get());
    // Empties the log after the setup, so the exact comparison after Initialize sees that call's
    // entries alone.
    clearCalls();

    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    EXPECT_EQ(calls(), QStringList{kGetBasketModule});
    EXPECT_EQ(plugin->App(), hostApp());
    EXPECT_EQ(refCount(module.get()), moduleRefs + 1) << "one extra reference, held until destruction";
    EXPECT_EQ(ClassCalls::log, QStringList{QStringLiteral("class initialized")});
    EXPECT_EQ(ClassCalls::plugin, plugin.get());
    EXPECT_TRUE(ClassCalls::hadApp);
    EXPECT_TRUE(ClassCalls::hadActions) << "the handler adds its actions to the list";

    const auto actions = actionList();
    ASSERT_TRUE(actions);
    // The cast puts both sides on the IActions interface. An object with several bases can have a
    // different address for each of them.
    EXPECT_EQ(actions.get(), static_cast<IActions*>(plugin->Actions()));
    // Starts at -1 so that the 0 expected below must have been written by get_Count.
    LONG count = -1;
    EXPECT_EQ(actions->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(moduleCookies().size(), 1u) << "the module sink is connected";
    EXPECT_TRUE(plugin->currentView() == nullptr) << "the view sink waits for the first view change";

    clearCalls();
    plugin = nullptr;
    EXPECT_TRUE(calls().isEmpty()) << "destruction uses the module it kept, it fetches none";
    // The count is back at its value from before Initialize, so the extra reference was released
    // once, neither kept nor dropped twice.
    EXPECT_EQ(refCount(module.get()), moduleRefs);
    EXPECT_TRUE(moduleCookies().empty());
}

TEST_F(PluginTest, SecondInitializeIsRefusedAndChangesNothing)
{
    ClassOnPluginInitialized = &classInitialized;
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    // Remembered to show that the refused call keeps the existing list. A new list would lose the
    // actions added so far and leave a host that holds the old one with stale data.
    TXQBActions* const list = plugin->Actions();
    clearCalls();

    const HRESULT hr = plugin->Initialize(hostApp());
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_FALSE(errorText(hr).isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(plugin->Actions(), list);
    // Still the one entry from the first call: the refusal comes before the initialized handler is
    // called.
    EXPECT_EQ(ClassCalls::log.size(), 1);
    EXPECT_EQ(moduleCookies().size(), 1u);
}

TEST_F(PluginTest, InitializeWithoutApplicationFailsAndALaterOneWorks)
{
    // A null application leaves the plug-in uninitialised, so the next call is accepted and not
    // refused with E_UNEXPECTED like a second Initialize.
    EXPECT_EQ(plugin->Initialize(nullptr), E_POINTER);
    EXPECT_FALSE(actionList());
    EXPECT_EQ(plugin->Initialize(hostApp()), S_OK);
    EXPECT_TRUE(actionList());
}

TEST_F(PluginTest, FailingInitializeUndoesWhatItDid)
{
    // The handler runs when the application and the list are already set, as the attach test
    // shows, so throwing here makes Initialize fail with work to undo. The exception must not
    // cross the COM boundary: it comes back as a failed HRESULT carrying its text.
    ClassOnPluginInitialized = [](TXQBBasePlugin*) { throw std::runtime_error("the controller cannot start"); };
    recordViews();
    const auto module = basketModule();
    const ULONG moduleRefs = refCount(module.get());

    const HRESULT hr = plugin->Initialize(hostApp());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(errorText(hr), QStringLiteral("the controller cannot start"));
    EXPECT_FALSE(actionList());
    EXPECT_EQ(plugin->App(), nullptr);
    EXPECT_TRUE(moduleCookies().empty());
    EXPECT_EQ(refCount(module.get()), moduleRefs);
    // A new project makes the host announce a new current view. A module sink left connected would
    // pass it on and fill views.
    app.newProject();
    EXPECT_TRUE(views.empty()) << "no module sink, no view events";

    // The throwing handler has to go first, or the second attempt would fail in the same way.
    ClassOnPluginInitialized = nullptr;
    EXPECT_EQ(plugin->Initialize(hostApp()), S_OK) << "the object is as before the failed call";
    EXPECT_EQ(moduleCookies().size(), 1u);
}

// Follows the plug-in through a view, no view and another view. The module sink hears of each
// change, the plug-in moves its view sink along, and the handler gets the view with a flag that is
// true for the first one reported.
TEST_F(PluginTest, ViewChangesMoveTheViewSinkAndReportTheFirstOnlyOnce)
{
    recordViews();
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);

    app.newProject();
    const auto first = hostView();
    ASSERT_TRUE(first);
    // currentView() and the one cookie on the view belong together: the plug-in has recorded the
    // view and connected its sink to it.
    EXPECT_EQ(plugin->currentView(), first.get());
    EXPECT_EQ(viewCookies(first.get()).size(), 1u);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0], std::make_pair(first.get(), true));

    // Closing the project announces a nil view. The sink has to leave the old view here, since no
    // later view may follow to trigger it.
    app.closeProject();
    EXPECT_EQ(views.size(), 1u) << "a nil view calls no handler";
    EXPECT_TRUE(viewCookies(first.get()).empty());
    EXPECT_EQ(plugin->currentView(), nullptr);

    app.newProject();
    const auto second = hostView();
    ASSERT_TRUE(second);
    // The addresses must differ because first still holds a reference to the old view, so its
    // memory cannot have been reused.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(viewCookies(second.get()).size(), 1u);
    ASSERT_EQ(views.size(), 2u);
    // The flag was used up by the first view. The nil view in between does not set it again.
    EXPECT_EQ(views[1], std::make_pair(second.get(), false));
    EXPECT_TRUE(comHost.sinkFailures().empty());
}

TEST_F(PluginTest, TheSameViewAgainReconnectsWithANewCookie)
{
    recordViews();
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    app.newProject();
    const auto view = hostView();
    const auto before = viewCookies(view.get());
    ASSERT_EQ(before.size(), 1u);

    // Announces the view that is already current, with no change of project.
    comHost.currentViewChanged(&app.currentProject()->view);
    const auto after = viewCookies(view.get());
    ASSERT_EQ(after.size(), 1u);
    // A new cookie shows that the sink was disconnected and connected again, not left alone
    // because the view is the same. The count of one above rules out a second connection beside
    // the old one, which would deliver each event twice.
    EXPECT_NE(after[0], before[0]);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1], std::make_pair(view.get(), false));
}

TEST_F(PluginTest, TheFirstViewFlagWaitsForAHandler)
{
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    // The first view arrives while no handler is set, so nobody has been told of it and the flag
    // stays unused.
    app.newProject();
    EXPECT_TRUE(plugin->currentView() != nullptr) << "the sink follows the view with or without a handler";
    recordViews();
    app.newProject();
    ASSERT_EQ(views.size(), 1u);
    // This is the second view of the host but the first one reported, and the flag goes by
    // reports.
    EXPECT_TRUE(views[0].second);
}

TEST_F(PluginTest, ViewEventsReachOnlyTheInstanceHandlersWithTheirArgumentsUnchanged)
{
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    app.newProject();
    // Without handlers every event ends at the plug-in, successfully.
    app.addItem(item(QStringLiteral("K0")), host::ViewRow{QStringLiteral("V0"), {}, {}});
    // A selection event with no handler must also end well, because a failing sink would show up
    // in sinkFailures.
    app.setSelection({QStringLiteral("V0")});
    EXPECT_TRUE(comHost.sinkFailures().empty());

    QStringList seen;
    plugin->OnSelectionChanged = [&](TXQBBasePlugin* sender) {
        // The comparison is a bool, which arg() prints as 1 or 0, so "selection 1" means that the
        // sender was this plug-in.
        seen << QStringLiteral("selection %1").arg(sender == plugin.get());
    };
    plugin->OnAddTableItem = [&](const QString& id, const QString& before) {
        seen << QStringLiteral("table %1 [%2]").arg(id, before);
    };
    plugin->OnAddTreeItem = [&](const QString& id, const QString& father, const QString& before) {
        seen << QStringLiteral("tree %1 %2 [%3]").arg(id, father, before);
    };
    plugin->OnUpdateItem = [&](const QString& id, int flags) { seen << QStringLiteral("update %1 %2").arg(id).arg(flags); };

    // A row without a father is reported as a table item. The last argument names the row it goes
    // in front of, here V0, which gives "table V1 [V0]".
    app.addItem(item(QStringLiteral("K1")), host::ViewRow{QStringLiteral("V1"), {}, {}},
                QStringLiteral("V0"));
    // The third member of the row is its father. V2 under V1 is therefore reported as a tree item,
    // with an empty text for the row it would go before.
    app.addItem(item(QStringLiteral("K2")),
                host::ViewRow{QStringLiteral("V2"), {}, QStringLiteral("V1")});
    // Two rows are selected in one step and give one event. The handler gets no row ids, just the
    // plug-in.
    app.setSelection({QStringLiteral("V1"), QStringLiteral("V2")});
    // The host is told the item's key K1, but the handler receives the row id V1. The flags pass
    // through as a number: 0x11 is printed as 17.
    app.itemUpdated(QStringLiteral("K1"), 0x11);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("table V1 [V0]"), QStringLiteral("tree V2 V1 []"),
                                 QStringLiteral("selection 1"), QStringLiteral("update V1 17")}));
    EXPECT_TRUE(comHost.sinkFailures().empty());
}

// A handler set on the instance replaces the class-level one, it does not run in addition to it.
// The log shows which of them ran and the result shows whose answer was used.
TEST_F(PluginTest, InstanceHandlersBeatClassHandlers)
{
    struct Case {
        const char* name;
        int instance; // -1 unset, 0 answers false, 1 answers true
        bool classLevel;
        bool result;
        QStringList ran;
    };
    // The fourth case matters most: the instance answers false and the class handler, which would
    // answer true, is still not asked. False is a final answer and not a request to try the next
    // handler.
    const Case cases[] = {
        {"neither", -1, false, false, {}},
        {"class only", -1, true, true, {QStringLiteral("class execute k")}},
        {"instance only", 1, false, true, {QStringLiteral("instance execute k")}},
        {"both, instance says false", 0, true, false, {QStringLiteral("instance execute k")}},
        {"both, instance says true", 1, true, true, {QStringLiteral("instance execute k")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassCalls::reset();
        ClassOnActionExecute = c.classLevel ? &classExecute : nullptr;
        // The plug-in is shared by all cases, so the instance handler of the case before has to be
        // removed for the -1 cases to mean unset.
        plugin->OnActionExecute = nullptr;
        if (c.instance >= 0)
            plugin->OnActionExecute = [answer = c.instance == 1](const QString& key) {
                ClassCalls::log << QStringLiteral("instance execute ") + key;
                return answer;
            };
        // Works without Initialize, since choosing and calling a handler needs neither the host
        // nor the list.
        EXPECT_EQ(plugin->doActionExecute(QStringLiteral("k")), c.result);
        EXPECT_EQ(ClassCalls::log, c.ran);
    }

    // The same rule for initialisation and finalisation.
    ClassCalls::reset();
    ClassOnPluginInitialized = &classInitialized;
    ClassOnPluginFinalize = &classFinalize;
    // The instance handlers write to the static log, which is still there when finalize runs
    // during the plug-in's destruction.
    plugin->OnPluginInitialized = [](TXQBBasePlugin*) { ClassCalls::log << QStringLiteral("instance initialized"); };
    plugin->OnPluginFinalize = [](TXQBBasePlugin*) { ClassCalls::log << QStringLiteral("instance finalize"); };
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    plugin = nullptr;
    EXPECT_EQ(ClassCalls::log,
              (QStringList{QStringLiteral("instance initialized"), QStringLiteral("instance finalize")}));
}

TEST_F(PluginTest, ActivatedRunsTheActionThroughThePlugin)
{
    ClassOnActionExecute = &classExecute;
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    addAction(QStringLiteral("plugin::organizer::ShowDialog"));
    ComPtr<IAction> action;
    ASSERT_EQ(plugin->GetAction(bstr(QStringLiteral("plugin::organizer::ShowDialog")).get(), action.put()), S_OK);
    ASSERT_TRUE(action);
    // The action passes its activation to the plug-in, which hands the key to the execute handler.
    // The handler sees the full key, unchanged.
    EXPECT_EQ(action->Activated(), S_OK);
    EXPECT_EQ(ClassCalls::log, QStringList{QStringLiteral("class execute plugin::organizer::ShowDialog")});

    ComPtr<IAction> unknown;
    // The same key in lower case is not found: keys are compared with case.
    EXPECT_EQ(plugin->GetAction(bstr(QStringLiteral("plugin::organizer::showdialog")).get(), unknown.put()), S_OK);
    EXPECT_FALSE(unknown);
}

TEST_F(PluginTest, UpdateStateSendsTheExactTuplesForInactiveAndActiveBasketModule)
{
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    const auto a = addAction(QStringLiteral("a"));
    const auto b = addAction(QStringLiteral("b"));
    auto recorder = com::make<ActionEventRecorder>();
    // Connects one recorder to both actions, so events holds their events in the order in which
    // they were sent. The holders keep the connections for the rest of the test.
    com::AdviseHolder adviseA(a->unknown(), com::iidOf<IActionEvents>(), recorder->unknown());
    com::AdviseHolder adviseB(b->unknown(), com::iidOf<IActionEvents>(), recorder->unknown());
    // b is stored as disabled, so it has to stay disabled even while the basket module is active.
    b->setEnabled(false);
    recorder->events.clear();
    const auto actions = actionList();
    // Clears both logs before each update, so a run returns just its own events and the call count
    // below is not raised by earlier questions.
    const auto run = [&] {
        recorder->events.clear();
        clearCalls();
        EXPECT_EQ(actions->UpdateState(), S_OK);
        return recorder->events;
    };
    const auto q = [](const char* s) { return QString::fromLatin1(s); };

    app.setActiveModule(host::Module::Other);
    EXPECT_FALSE(plugin->isBasketModuleActive());
    // Entries numbered 1 carry the stored flag, then that flag combined with the module's state: a
    // gives true, false here and true, true once the basket is active, while b stays false, false.
    // Entries numbered 2 carry the value sent by the previous update, then the module's state now.
    EXPECT_EQ(run(), (std::vector<StateEvent>{{q("a"), 1, true, false}, {q("a"), 2, false, false},
                                              {q("b"), 1, false, false}, {q("b"), 2, false, false}}));
    // Two questions for a list of two actions. The one asked by isBasketModuleActive above does
    // not count, as run() cleared the log after it.
    EXPECT_EQ(calls().count(QStringLiteral("XQSApplication.GetActiveModule()")), 2);
    EXPECT_TRUE(a->enabled()) << "the stored flag is only masked, never changed";

    app.setActiveModule(host::Module::Basket);
    EXPECT_TRUE(plugin->isBasketModuleActive());
    EXPECT_EQ(run(), (std::vector<StateEvent>{{q("a"), 1, true, true}, {q("a"), 2, false, true},
                                              {q("b"), 1, false, false}, {q("b"), 2, false, true}}));
    // The same update again with nothing changed: events are still sent, and in the entries
    // numbered 2 the earlier value is now true, because the run before sent true.
    EXPECT_EQ(run(), (std::vector<StateEvent>{{q("a"), 1, true, true}, {q("a"), 2, true, true},
                                              {q("b"), 1, false, false}, {q("b"), 2, true, true}}));
}

// What the finalise handler saw of the plug-in on its way out.
struct FinalizeView {
    static inline TXQBBasePlugin* plugin = nullptr;
    static inline bool hadApp = false;
    // Starts at -1 so that the 0 expected later shows that the handler ran and counted.
    static inline long moduleSinks = -1;
    static inline long viewSinks = -1;
    // Set by the test before it releases the plug-in. These are bare pointers, so the test has to
    // hold its own references while the handler runs.
    static inline IUnknown* module = nullptr;
    static inline IUnknown* view = nullptr;
};

// Runs in the middle of the plug-in's destruction and records the state at that moment. A check
// after the release could show that everything is gone, but not in which order.
void finalizeObserver(TXQBBasePlugin* pPlugin)
{
    FinalizeView::plugin = pPlugin;
    FinalizeView::hadApp = pPlugin->App() != nullptr;
    FinalizeView::moduleSinks = TXQBModuleEventListener::liveInstances();
    FinalizeView::viewSinks = TXQBViewEventListener::liveInstances();
    // Checked inside the handler, because a sink still connected here could receive a host event
    // while the plug-in is being taken apart.
    EXPECT_TRUE(connectedCookies(FinalizeView::module, com::iidOf<IBasketModuleEvents>()).empty());
    EXPECT_TRUE(connectedCookies(FinalizeView::view, com::iidOf<WYICOM::IBasketViewEvents>()).empty());
    // A reference taken and dropped here must not start a second destruction.
    const ComPtr<XQBPlugin> keep(pPlugin);
}

TEST_F(PluginTest, DestructionDisconnectsAndDetachesBeforeTheFinaliseHandlerRuns)
{
    ClassOnPluginFinalize = &finalizeObserver;
    ASSERT_EQ(plugin->Initialize(hostApp()), S_OK);
    addAction(QStringLiteral("a"));
    app.newProject();
    const auto module = basketModule();
    const auto view = hostView();
    // Makes sure that a view connection exists, otherwise finding none later would prove nothing.
    ASSERT_EQ(viewCookies(view.get()).size(), 1u);
    FinalizeView::module = module.get();
    FinalizeView::view = view.get();
    // This reference outlives the plug-in, as happens when a host keeps an action it was given.
    ComPtr<IAction> held;
    ASSERT_EQ(plugin->GetAction(bstr(QStringLiteral("a")).get(), held.put()), S_OK);
    TXQBBasePlugin* const raw = plugin.get();
    clearCalls();

    plugin = nullptr;
    EXPECT_EQ(FinalizeView::plugin, raw);
    EXPECT_TRUE(FinalizeView::hadApp) << "the application goes after the finalise handler";
    EXPECT_EQ(FinalizeView::moduleSinks, 0);
    EXPECT_EQ(FinalizeView::viewSinks, 0);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(moduleCookies().empty());
    EXPECT_TRUE(viewCookies(view.get()).empty());
    // The plug-in and its list are gone although an action is still held, so an action must not
    // own a reference to either of them.
    EXPECT_EQ(TXQBBasePlugin::liveInstances(), 0);
    EXPECT_EQ(TXQBActions::liveInstances(), 0);

    // The host still holds an action: it stays valid and refuses activation cleanly.
    EXPECT_EQ(keyOf(held.get()), QStringLiteral("a"));
    // Destruction cut the action's link to the plug-in. The action notices this and reports an
    // error where it would otherwise call into a destroyed object.
    const HRESULT hr = held->Activated();
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_TRUE(errorText(hr).contains(QStringLiteral("no plug-in")));
    EXPECT_EQ(TXQBBaseAction::liveInstances(), 1);
    held = nullptr;
    // The held reference was the last one, so the action goes with it.
    EXPECT_EQ(TXQBBaseAction::liveInstances(), 0);
}

} // namespace
