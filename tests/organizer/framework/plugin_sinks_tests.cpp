// The basket module and view sinks on their own: the events without an action, the forwarded ones, a detached
// sink, and a handler's error on its way back to the host.

#include "tests/organizer/framework/plugin_fixture.h"
#include "tests/organizer/bare_view.h"

#include <functional>
#include <stdexcept>

using namespace plugintest;
using com::ComPtr;

namespace {

// Calls the sinks directly, with no host and a plug-in that is not initialised. Each handler adds
// a word to seen, so a test can read which events got through and in what order.
class SinkTest : public ::testing::Test {
protected:
    SinkTest()
    {
        // These two sinks are separate from the pair that the plug-in creates for itself.
        // setPlugin links them to it, and passing null cuts the link again.
        viewSink->setPlugin(plugin.get());
        moduleSink->setPlugin(plugin.get());
        plugin->OnViewChanged = [this](WYICOM::_BasketView*, bool) { seen << QStringLiteral("view"); };
        plugin->OnSelectionChanged = [this](TXQBBasePlugin*) { seen << QStringLiteral("selection"); };
        plugin->OnAddTableItem = [this](const QString&, const QString&) { seen << QStringLiteral("table"); };
        plugin->OnAddTreeItem = [this](const QString&, const QString&, const QString&) {
            seen << QStringLiteral("tree");
        };
        plugin->OnUpdateItem = [this](const QString& id, int flags) {
            seen << QStringLiteral("update %1 %2").arg(id).arg(flags);
        };
    }

    // Declared first and therefore destroyed last, after the plug-in and the sinks have been
    // released.
    ClassHandlerScope handlers;
    ComPtr<TXQBPlugin> plugin = com::make<TXQBPlugin>();
    ComPtr<TXQBViewEventListener> viewSink = com::make<TXQBViewEventListener>();
    ComPtr<TXQBModuleEventListener> moduleSink = com::make<TXQBModuleEventListener>();
    QStringList seen;
};

// A view that offers no connection points.
using ViewWithoutEvents = orgtest::TBareView;

// Names a call and keeps it as a function, so the same list can be run against an attached and a
// detached sink.
struct SinkCall {
    const char* name;
    std::function<HRESULT(WYICOM::IBasketViewEvents*)> call;
};

// The events that the plug-in has no use for. The arguments are arbitrary, since nothing is
// expected to come of them.
std::vector<SinkCall> callsWithoutAction()
{
    return {
        {"ViewActivated", [](WYICOM::IBasketViewEvents* s) { return s->ViewActivated(); }},
        {"ViewRefreshed", [](WYICOM::IBasketViewEvents* s) { return s->ViewRefreshed(); }},
        {"ItemsRemoved", [](WYICOM::IBasketViewEvents* s) { return s->ItemsRemoved(*com::Variant(LONG{3}).get()); }},
        {"ColumnChanged", [](WYICOM::IBasketViewEvents* s) { return s->ColumnChanged(2); }},
        {"CellChanged", [](WYICOM::IBasketViewEvents* s) { return s->CellChanged(1, 2, 3); }},
        {"SortChanged", [](WYICOM::IBasketViewEvents* s) { return s->SortChanged(4); }},
        {"ItemsMoved", [](WYICOM::IBasketViewEvents* s) { return s->ItemsMoved(*com::Variant(u"V1").get(), 5); }},
    };
}

std::vector<SinkCall> forwardedCalls()
{
    // Static, because the functions run after this one has returned. It also lets the lambdas use
    // the strings without capturing them.
    static const com::BStr id(u"V1"), father(u"V0"), before(u"");
    return {
        {"SelectionChanged", [](WYICOM::IBasketViewEvents* s) { return s->SelectionChanged(); }},
        {"ItemUpdated", [](WYICOM::IBasketViewEvents* s) { return s->ItemUpdated(id.get(), 0x10); }},
        {"TreeItemAdded",
         [](WYICOM::IBasketViewEvents* s) { return s->TreeItemAdded(id.get(), father.get(), before.get()); }},
        {"TableItemAdded", [](WYICOM::IBasketViewEvents* s) { return s->TableItemAdded(id.get(), before.get()); }},
    };
}

TEST_F(SinkTest, EventsWithoutAnActionSucceedAndCallNothingAttachedOrDetached)
{
    // The link to the plug-in makes no difference here: these events answer S_OK even when
    // detached, unlike the forwarded ones.
    for (const bool attached : {true, false}) {
        viewSink->setPlugin(attached ? plugin.get() : nullptr);
        for (const auto& c : callsWithoutAction()) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.call(viewSink.get()), S_OK);
        }
    }
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(SinkTest, ForwardedEventsReachThePluginAndFailOnceDetached)
{
    for (const auto& c : forwardedCalls())
        EXPECT_EQ(c.call(viewSink.get()), S_OK) << c.name;
    // The order follows forwardedCalls(), and the flags 0x10 arrive as 16. The view handler is set
    // as well but stays silent, because view changes come through the module sink.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("selection"), QStringLiteral("update V1 16"),
                                 QStringLiteral("tree"), QStringLiteral("table")}));

    seen.clear();
    // From here on the sink has nobody to forward to. It must refuse with an error text and not
    // use the old plug-in, which is still alive and would fill seen.
    viewSink->setPlugin(nullptr);
    for (const auto& c : forwardedCalls()) {
        SCOPED_TRACE(c.name);
        const HRESULT hr = c.call(viewSink.get());
        EXPECT_EQ(hr, E_UNEXPECTED);
        EXPECT_FALSE(errorText(hr).isEmpty());
    }
    moduleSink->setPlugin(nullptr);
    // A nil view is refused as well, although an attached plug-in accepts one without calling a
    // handler.
    EXPECT_EQ(moduleSink->CurrentViewChanged(nullptr), E_UNEXPECTED);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(SinkTest, AHandlersErrorGoesBackToTheHostAsAFailure)
{
    // The message includes the id, so the text checked below also shows that the argument reached
    // the handler.
    plugin->OnAddTableItem = [](const QString& id, const QString&) {
        throw std::runtime_error("cannot add " + id.toStdString());
    };
    const com::BStr id(u"V7");
    // A null BSTR stands for an empty text in COM, so the missing second argument does not keep
    // the handler from being called.
    const HRESULT hr = viewSink->TableItemAdded(id.get(), nullptr);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(errorText(hr), QStringLiteral("cannot add V7"));
}

TEST_F(SinkTest, AViewWithoutEventsIsFollowedSilentlyAndAFailingViewHandlerIsReported)
{
    // The sink cannot connect to this view. That must not count as a failure, and the view still
    // becomes the current one and is reported.
    auto view = com::make<ViewWithoutEvents>();
    bool first = false;
    // This handler refers to locals of the test. The one set further down replaces it before those
    // locals go out of scope.
    plugin->OnViewChanged = [&](WYICOM::_BasketView* v, bool f) {
        EXPECT_EQ(v, view.get());
        first = f;
    };
    EXPECT_EQ(moduleSink->CurrentViewChanged(view.get()), S_OK);
    EXPECT_EQ(plugin->currentView(), view.get());
    // The flag is true although the plug-in was not initialised: it depends on the handler calls
    // made so far and nothing else.
    EXPECT_TRUE(first);

    plugin->OnViewChanged = [](WYICOM::_BasketView*, bool) { throw std::runtime_error("no view"); };
    // The same view is announced again and the handler is called again. This time its exception
    // comes back as the result of the sink call.
    const HRESULT hr = moduleSink->CurrentViewChanged(view.get());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(errorText(hr), QStringLiteral("no view"));
}

} // namespace
