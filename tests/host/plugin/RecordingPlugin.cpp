// A small plug-in for the host's black-box tests: it records every host call it receives into the file named by
// RECORDING_PLUGIN_LOG (one line each, in order), and offers actions that drive the host through its interfaces:
// "test::discounts" writes discount lines into the selected articles the way the Organizer does, "test::fail"
// fails with error info, "test::ask" asks a question in a message box owned by the host window, "test::property"
// sets a host property. Built as an in-process COM server (ProgID "recording.Plugin").

#include "platform/com/com.h"
#include "platform/win/WidgetWindows.h"
#include "platform/win/winuser.h"
#include "tests/support/TestPlugin.h"
#include "typelibs/XQBServer_TLB.h"

#include <QMessageBox>

#include <functional>
#include <string>
#include <vector>

using namespace XQBServer;
using namespace WYICOM;

namespace {

// Runs a complete plug-in object together with the sinks through which it listens to the host.
// Initialize builds the actions and connects the sinks; after that the host enters through
// Activated or a sink method, and the outcome shows up as log lines, returned HRESULTs or changes
// in the project. Plugin holds the actions, the sinks and their connections, and some callbacks
// stored in them capture its pointer. Its destructor therefore detaches the actions and drops the
// connections before it logs its release. The view sink is replaced whenever the current view
// changes.
constexpr CLSID CLSID_RecordingPlugin = com::guidLiteral("{3CC2E8F3-F120-4583-8D44-82D356DD6469}");
constexpr GUID LIBID_Recording = com::guidLiteral("{8D199AD9-058A-4D61-B36A-F109948ED08F}");

void record(const std::string& line)
{
    testplugin::appendLine("RECORDING_PLUGIN_LOG", line);
}

std::string text(BSTR value)
{
    return com::BStr::copyOf(value).toUtf8();
}

// Runs a method body and gives back an HRESULT, because a C++ exception must not cross a COM
// interface. Bodies can therefore throw freely, through OleCheck or directly, and the error
// carries "recording.Plugin" as its source. Being noexcept, it would end the process if anything
// still escaped.
template <class Body>
HRESULT guard(Body&& body) noexcept
{
    return com::comGuard(com::ErrorSource{GUID_NULL, u"recording.Plugin"}, std::forward<Body>(body));
}

class Plugin;

class Action final : public com::NoDispatch<com::ComObject<Action, IAction, IConnectionPointContainer>> {
public:
    // The IActionEvents connection point is added here, so it exists before the host can ask for
    // it and fire can use the result of find without a test.
    Action(std::string key, std::function<void()> run) : m_key(std::move(key)), m_run(std::move(run))
    {
        m_points.add(com::iidOf<IActionEvents>());
    }
    const std::string& key() const { return m_key; }
    // Empties the callback, which may hold a pointer to the Plugin. The host can keep its
    // reference to the action longer than the plug-in lives; Activated then finds no callback and
    // reports an error instead of calling into a destroyed object.
    void detach() { m_run = {}; }

    // Sends one StateChanged to each connected sink. The variants and the key live in this scope,
    // so they are valid only during the call. Old and new value come from the caller; the action
    // itself stores no state to compare them with.
    void fire(LONG kind, bool oldValue, bool newValue)
    {
        const com::BStr key = com::BStr::fromUtf8(m_key);
        m_points.find(com::iidOf<IActionEvents>())->forEachSink<IActionEvents>([&](IActionEvents* sink) {
            com::Variant o(oldValue);
            com::Variant n(newValue);
            sink->StateChanged(key.get(), kind, *o.get(), *n.get());
        });
    }

    HRESULT get_Key(BSTR* key) override
    {
        // detach gives up ownership of the string, since a COM caller frees the BSTR it receives
        // through an out parameter.
        return guard([&] { *key = com::BStr::fromUtf8(m_key).detach(); });
    }
    HRESULT get_IsEnabled(VARIANT_BOOL* value) override { return yes(value); }
    HRESULT get_IsVisible(VARIANT_BOOL* value) override { return yes(value); }
    HRESULT get_IsOn(VARIANT_BOOL* value) override { return yes(value); }
    HRESULT Activated() override
    {
        return guard([&] {
            // Logged before the callback is tested and run, so the log shows the activation even
            // when the action then fails.
            record("Activated(" + m_key + ")");
            if (!m_run)
                throw com::EOleException(E_UNEXPECTED, u"the plug-in is gone");
            m_run();
        });
    }
    HRESULT Toggled() override { return S_OK; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        return m_points.EnumConnectionPoints(points);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override
    {
        return m_points.FindConnectionPoint(riid, point);
    }

private:
    static HRESULT yes(VARIANT_BOOL* value)
    {
        *value = VARIANT_TRUE;
        return S_OK;
    }
    std::string m_key;
    std::function<void()> m_run;
    // Built with this object's own unknown, the container to which its connection points belong.
    // It is declared last and so is set up after the key and the callback.
    com::ConnectionPoints m_points{unknown()};
};

class Actions final : public com::NoDispatch<com::ComObject<Actions, IActions>> {
public:
    std::vector<com::ComPtr<Action>> list;
    // Tells whether the basket module is the active one. UpdateState accepts an empty function and
    // then counts the basket as not active.
    std::function<bool()> basketActive;

    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        *enumerator = nullptr;
        return S_OK;
    }
    HRESULT get_Count(LONG* count) override
    {
        *count = static_cast<LONG>(list.size());
        return S_OK;
    }
    // Compares the wanted key as text with each action's key, so actions are found by name and not
    // by position. A key that matches nothing leaves the result null without raising an error.
    HRESULT Item(VARIANT key, IAction** action) override
    {
        return guard([&] {
            *action = nullptr;
            const std::string wanted = com::Variant(key).toUtf8();
            for (const auto& a : list)
                if (a->key() == wanted)
                    com::ComPtr<IAction>(a.get()).copy_to(action);
        });
    }
    HRESULT UpdateState() override
    {
        return guard([&] {
            // Asked once per call, so that all actions are told the same state even if the active
            // module were to change while the sinks run.
            const bool active = basketActive && basketActive();
            record(std::string("UpdateState(") + (active ? "basket" : "other") + ")");
            for (const auto& a : list) {
                // The old values are fixed and not remembered from the last call. With the basket
                // active, "test::ask" is sent enabled true to true and visible false to true; with
                // another module active it gets true to false and false to false.
                a->fire(ACTION_STATE_ENABLED, true, active);
                // "test::hidden" is reported as not visible even while the basket is active, which
                // gives the tests one action whose state differs from the others.
                a->fire(ACTION_STATE_VISIBLE, false, active && a->key() != "test::hidden");
            }
        });
    }
};

class ModuleSink final : public com::NoDispatch<com::ComObject<ModuleSink, IBasketModuleEvents>> {
public:
    std::function<void(_BasketView*)> onView;
    // Logs first and then passes the view on, so this line precedes whatever the new view's sink
    // records. A null view is passed on too, because followView must then let go of the old one.
    HRESULT CurrentViewChanged(_BasketView* view) override
    {
        return guard([&] {
            record(std::string("CurrentViewChanged(") + (view ? "view" : "null") + ")");
            if (onView)
                onView(view);
        });
    }
};

class ViewSink final : public com::NoDispatch<com::ComObject<ViewSink, IBasketViewEvents>> {
public:
    _BasketView* view = nullptr; // the view this sink is connected to; not counted

    HRESULT ViewActivated() override { return S_OK; }
    // Logs the number of selected rows, which is read back from the view because the event carries
    // no arguments. Without a view the count stays 0 and "SelectionChanged(0)" is written.
    HRESULT SelectionChanged() override
    {
        return guard([&] {
            LONG count = 0;
            if (view) {
                com::ComPtr<BasketView2> v2 = com::ComPtr<_BasketView>(view).query<BasketView2>();
                com::OleCheck(v2->get_SelectionCount(&count));
            }
            record("SelectionChanged(" + std::to_string(count) + ")");
        });
    }
    HRESULT ViewRefreshed() override { return S_OK; }
    HRESULT ItemUpdated(BSTR id, LONG flags) override
    {
        record("ItemUpdated(" + text(id) + "," + std::to_string(flags) + ")");
        return S_OK;
    }
    HRESULT ItemsRemoved(VARIANT) override { return S_OK; }
    HRESULT TreeItemAdded(BSTR id, BSTR father, BSTR) override
    {
        record("TreeItemAdded(" + text(id) + "," + text(father) + ")");
        return S_OK;
    }
    HRESULT ColumnChanged(LONG) override { return S_OK; }
    HRESULT CellChanged(LONG, LONG, LONG) override { return S_OK; }
    HRESULT TableItemAdded(BSTR id, BSTR) override
    {
        record("TableItemAdded(" + text(id) + ")");
        return S_OK;
    }
    HRESULT SortChanged(LONG) override { return S_OK; }
    HRESULT ItemsMoved(VARIANT, LONG) override { return S_OK; }
};

// A null project gives an empty name, so an event without a project is logged as, for example,
// "ProjectClosed()".
std::string projectName(WYICOM::Project* project)
{
    com::BStr name;
    if (project)
        com::OleCheck(project->get_Name(name.put()));
    return name.toUtf8();
}

class ProjectSink final : public com::NoDispatch<com::ComObject<ProjectSink, IProjectManagerEvents>> {
public:
    HRESULT ProjectLoaded(WYICOM::Project* project) override
    {
        return guard([&] {
            record("ProjectLoaded(" + projectName(project) + ")");
            markSeen(project);
        });
    }
    HRESULT ProjectClosed(WYICOM::Project* project) override { return note("ProjectClosed", project); }
    HRESULT ProjectStateChanged(WYICOM::Project* project) override { return note("ProjectStateChanged", project); }
    HRESULT ProjectNameChanged(WYICOM::Project* project) override { return note("ProjectNameChanged", project); }
    HRESULT ProjectSaved(WYICOM::Project* project) override { return note("ProjectSaved", project); }
    HRESULT ProjectAboutToBeSaved(WYICOM::Project* project) override
    {
        return note("ProjectAboutToBeSaved", project);
    }

private:
    // Shared by the events that only need logging: the event name and the project name become one
    // line, such as "ProjectSaved(name)". A failure to read the name turns into the returned
    // HRESULT, and no line is written.
    HRESULT note(const char* event, WYICOM::Project* project)
    {
        return guard([&] { record(std::string(event) + "(" + projectName(project) + ")"); });
    }

    // Writes <seen>loaded</seen> below the plug-in's own data root.
    static void markSeen(WYICOM::Project* project)
    {
        com::ComPtr<IDispatch> settings;
        com::OleCheck(project->get_Settings(settings.put()));
        auto settings2 = settings.query<ProjectSettings2>();
        com::ComPtr<IDispatch> rootDispatch;
        com::OleCheck(settings2->GetPluginData(com::BStr(u"T-TEST").get(), rootDispatch.put()));
        auto root = rootDispatch.query<DomNode>();
        // In the DOM a node belongs to the document that created it, so the new nodes are made by
        // the root's own document.
        com::ComPtr<DomDocument> document;
        com::OleCheck(root->get_ownerDocument(document.put()));
        com::ComPtr<DomElement> seen;
        com::OleCheck(document->createElement(com::BStr(u"seen").get(), seen.put()));
        com::ComPtr<DomCharacterData> textNode;
        com::OleCheck(document->createTextNode(com::BStr(u"loaded").get(), textNode.put()));
        com::OleCheck(seen->appendChild(textNode.get(), nullptr));
        // The element is attached last, when its text is already in place, so the tree receives it
        // complete. No earlier <seen> is looked for: each load adds another one.
        com::OleCheck(root->appendChild(seen.get(), nullptr));
    }
};

class ApplicationSink final : public com::NoDispatch<com::ComObject<ApplicationSink, XQSApplicationEvents>> {
public:
    HRESULT Minimized() override { return S_OK; }
    HRESULT Maximized() override { return S_OK; }
    HRESULT Normalized() override { return S_OK; }
    HRESULT Shown() override { return S_OK; }
    HRESULT Hidden() override { return S_OK; }
    // The old and new value are read only to check that the host can deliver them; the log line
    // holds just the key. "test::veto" sets the result to -1 and "test::allow" to 0, while for any
    // other key the result stays as the host passed it in.
    HRESULT VetoableAction(VetoableActionInfo* info) override
    {
        return guard([&] {
            com::BStr key;
            com::BStr oldValue;
            com::BStr newValue;
            com::OleCheck(info->get_Key(key.put()));
            com::OleCheck(info->get_OldValue(oldValue.put()));
            com::OleCheck(info->get_NewValue(newValue.put()));
            record("VetoableAction(" + key.toUtf8() + ")");
            if (key.toUtf8() == "test::veto")
                com::OleCheck(info->put_Result(-1));
            else if (key.toUtf8() == "test::allow")
                com::OleCheck(info->put_Result(0));
        });
    }
};

class Plugin final : public com::NoDispatch<com::ComObject<Plugin, XQBPlugin>> {
public:
    Plugin() { record("Created"); }
    // The order matters: the actions lose their callbacks first, then the connections go, and
    // "Released" is logged last. A test that finds that line knows that the plug-in has already
    // let go of the host's events.
    ~Plugin() override
    {
        if (m_actions)
            for (auto& action : m_actions->list)
                action->detach();
        m_viewAdvise.reset();
        m_moduleAdvise.reset();
        m_projectAdvise.reset();
        m_applicationAdvise.reset();
        record("Released");
    }

    // Before Initialize there is no list yet, and the host gets null with S_OK.
    HRESULT get_Actions(IActions** actions) override
    {
        *actions = nullptr;
        if (m_actions)
            com::ComPtr<IActions>(m_actions.get()).copy_to(actions);
        return S_OK;
    }

    // Sets up the whole plug-in in one go. The actions come before the connections, so an event
    // that arrives during connecting already finds them. The first failing call ends the method
    // with its error; what was set up until then stays in the members.
    HRESULT Initialize(XQSApplication* app) override
    {
        return guard([&] {
            // Stored first, because the callbacks created below reach the host through this member
            // when they run later.
            m_app = com::ComPtr<XQSApplication>(app);
            com::BStr name;
            com::OleCheck(app->get_ApplicationName(name.put()));
            record("Initialize(" + name.toUtf8() + ")");
            // The window is looked up by the application's name. Not finding it is no error here:
            // the next line logs "missing", and ask then shows its box without an owner.
            m_hostWindow = testplugin::findHostWindow(name.toU16());
            record(std::string("HostWindow(") + (m_hostWindow ? "found" : "missing") + ")");

            m_actions = com::make<Actions>();
            // Evaluated anew on each UpdateState. A failing GetActiveModule counts as "not the
            // basket", as does a module that does not offer _BasketModule.
            m_actions->basketActive = [this] {
                com::ComPtr<IDispatch> module;
                return SUCCEEDED(m_app->GetActiveModule(module.put())) && module.try_query<_BasketModule>();
            };
            m_actions->list.push_back(com::make<Action>("test::discounts", [this] { applyDiscounts(); }));
            // Throws a plain standard exception and not a COM one, so the test covers how guard
            // translates errors that carry no HRESULT of their own.
            m_actions->list.push_back(com::make<Action>("test::fail", [] {
                throw std::runtime_error("deliberate failure");
            }));
            m_actions->list.push_back(com::make<Action>("test::ask", [this] { ask(); }));
            m_actions->list.push_back(com::make<Action>("test::property", [this] {
                auto app2 = m_app.query<XQSApplication2>();
                com::OleCheck(app2->SetProperty(com::BStr(u"test.key").get(), com::BStr(u"42").get()));
            }));
            // An empty lambda still makes a callable std::function, so activating this action
            // succeeds and does not run into the "gone" error of Activated.
            m_actions->list.push_back(com::make<Action>("test::hidden", [] {}));

            com::ComPtr<_BasketModule> module;
            com::OleCheck(app->get_BasketModule(module.put()));
            m_moduleSink = com::make<ModuleSink>();
            // Set before the sink is connected; otherwise a view change arriving in between would
            // be logged but not followed.
            m_moduleSink->onView = [this](_BasketView* view) { followView(view); };
            m_moduleAdvise = com::AdviseHolder(module.get(), com::iidOf<IBasketModuleEvents>(), m_moduleSink->unknown());
            com::ComPtr<_ProjectManager> manager;
            com::OleCheck(app->get_ProjectManager(manager.put()));
            m_projectSink = com::make<ProjectSink>();
            m_projectAdvise =
                com::AdviseHolder(manager.get(), com::iidOf<IProjectManagerEvents>(), m_projectSink->unknown());
            m_applicationSink = com::make<ApplicationSink>();
            m_applicationAdvise =
                com::AdviseHolder(app, com::iidOf<XQSApplicationEvents>(), m_applicationSink->unknown());
        });
    }

    // Uses the same lookup as Actions::Item. Before Initialize, or for an unknown key, the host
    // gets null.
    HRESULT GetAction(BSTR key, IAction** action) override
    {
        return guard([&] {
            *action = nullptr;
            if (m_actions)
                com::OleCheck(m_actions->Item(*com::Variant(com::BStr::view(key)).get(), action));
        });
    }

private:
    void followView(_BasketView* view)
    {
        // The old connection is dropped before its sink is released, and before the new one is
        // made. When the view changes from one to another, events of the first no longer reach the
        // log; when it changes to null, the method stops here without a sink.
        m_viewAdvise.reset();
        m_viewSink = nullptr;
        if (!view)
            return;
        m_viewSink = com::make<ViewSink>();
        // Set before connecting, so that a SelectionChanged sent right away can already read its
        // count from the view.
        m_viewSink->view = view;
        m_viewAdvise = com::AdviseHolder(view, com::iidOf<IBasketViewEvents>(), m_viewSink->unknown());
    }

    // The Organizer's road: the current view's selection, each view item's data object, its basket item, the
    // article's calculation; text items are skipped.
    void applyDiscounts()
    {
        com::ComPtr<_BasketModule> module;
        com::OleCheck(m_app->get_BasketModule(module.put()));
        com::ComPtr<_BasketView> view;
        com::OleCheck(module->get_CurrentView(view.put()));
        com::ComPtr<_Basket> basket;
        com::OleCheck(module->get_Basket(basket.put()));
        com::Variant selection;
        com::OleCheck(view->get_Selection(selection.put()));
        const auto ids = com::SafeArrayHolder::copyOf(selection.get()->parray);
        // The bounds of a SAFEARRAY are inclusive, and the lower one need not be 0. An empty array
        // has an upper bound below the lower one, so the loop does not run at all.
        for (LONG i = ids.lowerBound(); i <= ids.upperBound(); ++i) {
            const com::BStr id(ids.getU16({i}));
            com::ComPtr<BasketViewItem> row;
            com::OleCheck(view->Item(id.get(), row.put()));
            LONG type = 0;
            com::OleCheck(row.query<BasketItem>()->get_ItemType(&type));
            // Such a row leaves a "Skipped" line, whereas an item that is no BasketArticle is
            // passed over further down without any line.
            if (type == 14) {
                record("Skipped(" + id.toUtf8() + ")");
                continue;
            }
            com::ComPtr<IDispatch> data;
            com::OleCheck(row->get_ItemData(data.put()));
            com::BStr key;
            // The row's id belongs to the view; the basket is asked with the id from the data
            // object instead. The two can differ, which is why "Skipped" shows the view's id and
            // "Discounted" the basket's.
            com::OleCheck(data.query<BasketItemData>()->get_Id(key.put()));
            com::ComPtr<IDispatch> item;
            com::OleCheck(basket->Item(key.get(), item.put()));
            auto article = item.try_query<BasketArticle>();
            if (!article)
                continue;
            com::BStr manufacturer;
            com::OleCheck(article->get_ManufacturerId(manufacturer.put()));
            com::ComPtr<ItemCalculation> calc;
            com::OleCheck(article->ItemCalculation(0, calc.put()));
            com::OleCheck(calc->prepareCustomerDiscounts());
            com::OleCheck(calc->addCustomerDiscount(0));
            com::OleCheck(calc->setCustomerDiscountValue(0, *com::Variant(5.0).get()));
            com::OleCheck(calc->setCustomerDiscountText(0, com::BStr(u"Test customer").get()));
            com::OleCheck(calc->prepareVendorDiscounts());
            LONG count = 0;
            com::OleCheck(calc->vendorDiscountCount(&count));
            // Keeps only the vendor line at index 0. With three lines, index 1 is removed twice,
            // as the last one moves up after the first removal; with one line or none nothing is
            // removed.
            for (; count > 1; --count)
                com::OleCheck(calc->removeVendorDiscount(1));
            // Read again because the loop counts only down to 1 and the new line must go to the
            // end. With one line left the count is 1, so the new line is added at index 1 and the
            // setters below address it there.
            com::OleCheck(calc->vendorDiscountCount(&count));
            com::OleCheck(calc->addVendorDiscount(count));
            com::OleCheck(calc->setVendorDiscountVisible(count, VARIANT_FALSE));
            com::OleCheck(calc->setVendorDiscountValue(count, *com::Variant(7.5).get()));
            com::OleCheck(calc->setVendorDiscountText(count, com::BStr(u"Test vendor " + manufacturer.toU16()).get()));
            // Written only after every call for this article has succeeded. A failing call leaves
            // the loop by exception, so the remaining rows are not visited.
            record("Discounted(" + key.toUtf8() + ")");
        }
    }

    // The box is modal, so Activated returns to the host only after the answer. Every answer but
    // Yes is logged as "No", and the ending tells whether a Qt widget was found for the host
    // window, for example "Answer(Yes)(owned)".
    void ask()
    {
        QWidget* owner = win::widgetOf(m_hostWindow);
        const auto answer = QMessageBox::question(owner, QStringLiteral("Recording plug-in"), QStringLiteral("Go on?"));
        record(std::string("Answer(") + (answer == QMessageBox::Yes ? "Yes" : "No") + ")" +
               (owner ? "(owned)" : "(unowned)"));
    }

    com::ComPtr<XQSApplication> m_app;
    HWND m_hostWindow = nullptr;
    com::ComPtr<Actions> m_actions;
    com::ComPtr<ModuleSink> m_moduleSink;
    com::ComPtr<ViewSink> m_viewSink;
    com::ComPtr<ProjectSink> m_projectSink;
    com::ComPtr<ApplicationSink> m_applicationSink;
    // The connections are declared after the sinks. Members are destroyed in reverse order, so a
    // connection ends before the sink it points to, even without the resets in the destructor.
    com::AdviseHolder m_moduleAdvise;
    com::AdviseHolder m_viewAdvise;
    com::AdviseHolder m_projectAdvise;
    com::AdviseHolder m_applicationAdvise;
};

// The temporary pointer holds the first reference and QueryInterface adds the caller's. If the
// requested interface is not supported, the object dies at the end of the statement, and the log
// shows "Created" directly followed by "Released".
const com::ClassRegistration pluginFactory(CLSID_RecordingPlugin, [](REFIID riid, void** object) {
    return com::make<Plugin>()->QueryInterface(riid, object);
});

} // namespace

// Defines a function of the com namespace, so it has to stand outside the unnamed one. The class
// id must be the one given to pluginFactory, or the description would name a class that this
// server does not create.
com::TypeLibDescription com::serverTypeLibrary()
{
    return testplugin::pluginTypeLibrary(
        u"recording", LIBID_Recording, u"Recording test plug-in", CLSID_RecordingPlugin);
}
