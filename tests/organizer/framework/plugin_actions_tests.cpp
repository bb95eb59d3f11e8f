// TXQBBaseAction and TXQBActions as the host sees them: the fixed Is* answers, the state events and their sinks,
// activation with and without a plug-in, lookups by key, refused duplicates and the list's counted references.

#include "tests/organizer/framework/plugin_fixture.h"

#include <stdexcept>

using namespace plugintest;
using namespace XQBServer;
using com::ComPtr;

namespace {

// Drives one action and one action list directly, without a running host application. Each test
// gets a fresh pair from the fixture, reads them through the COM-style getters or the list's Item,
// and compares keys as text, so a missing action shows up as "<null>". State changes travel from a
// setter through the action's connection point to recording sinks; activation travels from the
// action to the plug-in that the list has handed on to it. The pair starts unconnected, so a test
// that needs a lookup or a plug-in first calls addAction or setPlugin itself.
const QString kKey = QStringLiteral("plugin::organizer::ShowDialog");

class ActionTest : public ::testing::Test {
protected:
    // A miss is also S_OK, with a null pointer, so callers tell a hit from a miss by the returned
    // pointer and not by the HRESULT.
    ComPtr<IAction> item(const VARIANT& key, HRESULT expected = S_OK)
    {
        ComPtr<IAction> found;
        EXPECT_EQ(list->Item(key, found.put()), expected);
        return found;
    }

    // Declared first so that the class-level handlers are cleared before the action and the list
    // exist, and cleared again only after both members are gone.
    ClassHandlerScope handlers;
    ComPtr<TXQBBaseAction> action = com::make<TXQBBaseAction>(kKey);
    ComPtr<TXQBActions> list = com::make<TXQBActions>();
};

TEST_F(ActionTest, ANewActionAnswersTrueWhateverItsFlags)
{
    EXPECT_TRUE(action->enabled());
    EXPECT_FALSE(action->visible());
    // The outputs start as VARIANT_FALSE, so a getter that returned S_OK without writing anything
    // would be noticed.
    VARIANT_BOOL enabled = VARIANT_FALSE, visible = VARIANT_FALSE, on = VARIANT_FALSE;
    EXPECT_EQ(action->get_IsEnabled(&enabled), S_OK);
    EXPECT_EQ(action->get_IsVisible(&visible), S_OK);
    EXPECT_EQ(action->get_IsOn(&on), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(visible, VARIANT_TRUE);
    EXPECT_EQ(on, VARIANT_TRUE);
    // Clears only the flag behind enabled(); the getter the host reads goes on answering
    // VARIANT_TRUE.
    action->setEnabled(false);
    EXPECT_EQ(action->get_IsEnabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(keyOf(action.get()), kKey);
    EXPECT_EQ(action->Toggled(), S_OK);
}

TEST_F(ActionTest, EverySetterSendsAnEventEvenWithoutAChange)
{
    auto recorder = com::make<ActionEventRecorder>();
    com::AdviseHolder advise(action->unknown(), com::iidOf<IActionEvents>(), recorder->unknown());
    action->setEnabled(true);
    action->setEnabled(false);
    action->setVisible(true);
    action->setVisible(true);
    // Kind 1 comes from setEnabled, kind 2 from setVisible. A new action is enabled but not
    // visible, so setEnabled(true) reports true to true, the first setVisible(true) false to true,
    // and the second true to true.
    EXPECT_EQ(recorder->events, (std::vector<StateEvent>{{kKey, 1, true, true},
                                                         {kKey, 1, true, false},
                                                         {kKey, 2, false, true},
                                                         {kKey, 2, true, true}}));
    EXPECT_FALSE(action->enabled());
    EXPECT_TRUE(action->visible());

    advise.reset();
    action->setEnabled(true);
    EXPECT_EQ(recorder->events.size(), 4u) << "an unadvised sink hears nothing";
}

TEST_F(ActionTest, AFailingSinkDoesNotKeepTheChangeFromTheOthers)
{
    auto first = com::make<ActionEventRecorder>();
    // The recorder stores the event before it answers E_FAIL, so its own count reaches 1 as well.
    // It is connected between the other two, so whichever end the calls start from, one sink still
    // comes after the failure.
    auto failing = com::make<ActionEventRecorder>(E_FAIL);
    auto last = com::make<ActionEventRecorder>();
    com::AdviseHolder a(action->unknown(), com::iidOf<IActionEvents>(), first->unknown());
    com::AdviseHolder b(action->unknown(), com::iidOf<IActionEvents>(), failing->unknown());
    com::AdviseHolder c(action->unknown(), com::iidOf<IActionEvents>(), last->unknown());
    // Taken after the three connections are made, so the references those hold are part of the
    // baseline. A reference left over from sending the event would make a later count higher.
    const ULONG refs[] = {refCount(first.get()), refCount(failing.get()), refCount(last.get())};

    action->setVisible(true);
    EXPECT_EQ(first->events.size(), 1u);
    EXPECT_EQ(failing->events.size(), 1u);
    EXPECT_EQ(last->events.size(), 1u);
    EXPECT_EQ(refCount(first.get()), refs[0]) << "every enumerated connection is released";
    EXPECT_EQ(refCount(failing.get()), refs[1]);
    EXPECT_EQ(refCount(last.get()), refs[2]);
}

TEST_F(ActionTest, TheContainerOffersOnlyTheActionEvents)
{
    const auto container = com::try_query<IConnectionPointContainer>(static_cast<IAction*>(action.get()));
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(com::iidOf<IActionEvents>(), point.put()), S_OK);
    EXPECT_TRUE(point);
    ComPtr<IConnectionPoint> other;
    EXPECT_EQ(container->FindConnectionPoint(com::iidOf<WYICOM::IBasketViewEvents>(), other.put()),
              CONNECT_E_NOCONNECTION);
    // A sink without IActionEvents cannot connect.
    auto notASink = com::make<TXQBViewEventListener>();
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(notASink->unknown(), &cookie), CONNECT_E_CANNOTCONNECT);
}

TEST_F(ActionTest, ActivatedNeedsAPlugin)
{
    // Without a plug-in the call fails, and the description left with the HRESULT contains the
    // action's key.
    const HRESULT hr = action->Activated();
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_TRUE(errorText(hr).contains(kKey));

    auto plugin = com::make<TXQBPlugin>();
    QStringList ran;
    // Returns false on purpose: Activated must still give S_OK below.
    plugin->OnActionExecute = [&](const QString& key) {
        ran << key;
        return false;
    };
    // The list already has its plug-in when the action is added, and addAction passes it on to the
    // action.
    list->setPlugin(plugin.get());
    list->addAction(action.get());
    EXPECT_EQ(action->plugin(), plugin.get());
    EXPECT_EQ(action->Activated(), S_OK) << "the handler's answer is not passed on";
    EXPECT_EQ(ran, QStringList{kKey});

    // Clearing the plug-in also reaches actions already in the list: the same action fails again,
    // and the handler has still run only once.
    list->setPlugin(nullptr);
    EXPECT_EQ(action->Activated(), E_UNEXPECTED);
    EXPECT_EQ(ran.size(), 1);
}

TEST_F(ActionTest, ItemFindsByTheKeyAsTextExactly)
{
    list->addAction(action.get());
    list->addAction(com::make<TXQBBaseAction>(QStringLiteral("42")).get());
    LONG count = 0;
    EXPECT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);

    struct Case {
        const char* name;
        com::Variant key;
        QString found;
    };
    // Keys are compared as text and case matters. The numbers 42 as LONG and as SHORT both become
    // "42" and find the second action, while an empty variant is an ordinary miss.
    const Case cases[] = {
        {"exact text", com::Variant(kKey.toStdU16String()), kKey},
        {"other case", com::Variant(u"plugin::organizer::showdialog"), QStringLiteral("<null>")},
        {"unknown", com::Variant(u"plugin::organizer::Nothing"), QStringLiteral("<null>")},
        {"integer", com::Variant(LONG{42}), QStringLiteral("42")},
        {"short", com::Variant(SHORT{42}), QStringLiteral("42")},
        {"empty", com::Variant(), QStringLiteral("<null>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyOf(item(*c.key.get()).get()), c.found);
    }

    // A key that cannot become text is the caller's error, not a miss.
    const com::Variant object(static_cast<IUnknown*>(list->unknown()));
    // item() is not used here because it expects one exact HRESULT, and any failure will do.
    ComPtr<IAction> none;
    EXPECT_TRUE(FAILED(list->Item(*object.get(), none.put())));
    EXPECT_FALSE(none);
}

TEST_F(ActionTest, TheListIsNotEnumerable)
{
    list->addAction(action.get());
    // A non-null dummy that is never dereferenced: the null checked below must have been written
    // by get__NewEnum.
    IUnknown* enumerator = reinterpret_cast<IUnknown*>(this);
    EXPECT_EQ(list->get__NewEnum(&enumerator), S_OK);
    EXPECT_EQ(enumerator, nullptr);
}

TEST_F(ActionTest, ADuplicateKeyIsRefusedAndTheFirstActionStays)
{
    auto plugin = com::make<TXQBPlugin>();
    list->setPlugin(plugin.get());
    list->addAction(action.get());
    // A separate object with the same key, so the refusal depends on the key and not on the
    // object's identity.
    auto duplicate = com::make<TXQBBaseAction>(kKey);
    EXPECT_THROW(list->addAction(duplicate.get()), std::invalid_argument);
    EXPECT_THROW(list->addAction(nullptr), std::invalid_argument);
    EXPECT_EQ(duplicate->plugin(), nullptr) << "a refused action is left as it was";
    LONG count = 0;
    EXPECT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    const auto found = item(*com::Variant(kKey.toStdU16String()).get());
    // Compares the pointers, since the key alone could not tell the first action from the
    // duplicate.
    EXPECT_EQ(found.get(), static_cast<IAction*>(action.get()));
}

TEST_F(ActionTest, TheListHoldsCountedReferences)
{
    list->addAction(action.get());
    list->addAction(com::make<TXQBBaseAction>(QStringLiteral("other")).get());
    // Drops the fixture's reference, which leaves the list's as the only one on this action.
    action = nullptr;
    EXPECT_EQ(TXQBBaseAction::liveInstances(), 2) << "the list keeps its actions alive";

    // Takes a second reference to one of the two actions before the list goes. The count then
    // falls from 2 to 1 instead of 0, and the held action still answers with its key.
    const auto held = item(*com::Variant(kKey.toStdU16String()).get());
    list = nullptr;
    EXPECT_EQ(TXQBBaseAction::liveInstances(), 1) << "the list frees what only it held";
    EXPECT_EQ(keyOf(held.get()), kKey);
}

} // namespace
