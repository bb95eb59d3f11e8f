// The host's COM objects as a plug-in sees them: the project events in their documented order, vetoable actions
// with their result, the road from the view's selection to an article's discount lines, the document trees, the
// currencies and the header calculation, and what a plug-in meets after the host shut down.
#include "tests/host/HostTestSupport.h"

#include "tests/support/TestEnv.h"

#include "platform/com/com.h"
#include "typelibs/XQBServer_TLB.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using namespace XQBServer;
using namespace WYICOM;
using hosttest::qs;

namespace {

// A null project gives "null", which keeps it apart from a project without a name: a new project
// is recorded as "ProjectLoaded()".
QString name(WYICOM::Project* project)
{
    com::BStr value;
    if (!project)
        return "null";
    com::OleCheck(project->get_Name(value.put()));
    return qs(value.get());
}

// Records the events of the project manager, the basket module and the application as a plug-in would receive
// them; it follows the current view like the Organizer's module sink does.
class Recorder final : public com::NoDispatch<com::ComObject<Recorder, IProjectManagerEvents, IBasketModuleEvents,
                                                             IBasketViewEvents, XQSApplicationEvents>> {
public:
    QStringList events;
    // The number written to an action's Result when its key matches vetoKey. The tests use -1 to
    // stop an action and 0 as an answer that lets it go on.
    long vetoAnswer = 1; // 1: do not answer
    QString vetoKey;     // only this key gets the answer (empty: all)

    HRESULT ProjectLoaded(WYICOM::Project* p) override { return add("ProjectLoaded(" + name(p) + ")"); }
    HRESULT ProjectClosed(WYICOM::Project* p) override { return add("ProjectClosed(" + name(p) + ")"); }
    HRESULT ProjectStateChanged(WYICOM::Project* p) override { return add("ProjectStateChanged(" + name(p) + ")"); }
    HRESULT ProjectNameChanged(WYICOM::Project* p) override { return add("ProjectNameChanged(" + name(p) + ")"); }
    HRESULT ProjectSaved(WYICOM::Project* p) override { return add("ProjectSaved(" + name(p) + ")"); }
    HRESULT ProjectAboutToBeSaved(WYICOM::Project* p) override
    {
        return add("ProjectAboutToBeSaved(" + name(p) + ")");
    }
    // The old view's connection is dropped before the new one is made, so events of a view that is
    // no longer current are not recorded. A null view, as sent when a project closes, leaves the
    // recorder connected to none. The cast picks one of the several event interfaces the recorder
    // implements.
    HRESULT CurrentViewChanged(_BasketView* view) override
    {
        m_view.reset();
        if (view)
            m_view = com::AdviseHolder(view, com::iidOf<IBasketViewEvents>(), static_cast<IBasketViewEvents*>(this));
        return add(QString("CurrentViewChanged(") + (view ? "view" : "null") + ")");
    }
    HRESULT ViewActivated() override { return S_OK; }
    HRESULT SelectionChanged() override { return add("SelectionChanged"); }
    HRESULT ViewRefreshed() override { return S_OK; }
    // The id is a view id, not an item key, and the flags are recorded as a decimal number, so
    // ITEM_UPDATED_CALCULATION appears as 16.
    HRESULT ItemUpdated(BSTR id, LONG flags) override
    {
        return add(QString("ItemUpdated(%1, %2)").arg(qs(id)).arg(flags));
    }
    HRESULT ItemsRemoved(VARIANT) override { return S_OK; }
    HRESULT TreeItemAdded(BSTR id, BSTR father, BSTR before) override
    {
        return add(QString("TreeItemAdded(%1, %2, %3)").arg(qs(id), qs(father), qs(before)));
    }
    HRESULT ColumnChanged(LONG) override { return S_OK; }
    HRESULT CellChanged(LONG, LONG, LONG) override { return S_OK; }
    HRESULT TableItemAdded(BSTR id, BSTR before) override
    {
        return add(QString("TableItemAdded(%1, %2)").arg(qs(id), qs(before)));
    }
    HRESULT SortChanged(LONG) override { return S_OK; }
    HRESULT ItemsMoved(VARIANT, LONG) override { return S_OK; }
    HRESULT Minimized() override { return S_OK; }
    HRESULT Maximized() override { return S_OK; }
    HRESULT Normalized() override { return S_OK; }
    HRESULT Shown() override { return add("Shown"); }
    HRESULT Hidden() override { return S_OK; }
    // Result is read before the recorder writes its own answer, so the recorded number is what the
    // host handed in. A vetoed close is therefore still recorded as "Vetoable(project::Close, 1)";
    // the answer itself has to be looked up in the host's vetoable log.
    HRESULT VetoableAction(VetoableActionInfo* info) override
    {
        com::BStr key;
        com::BStr oldValue;
        com::BStr newValue;
        LONG result = 0;
        com::OleCheck(info->get_Key(key.put()));
        com::OleCheck(info->get_OldValue(oldValue.put()));
        com::OleCheck(info->get_NewValue(newValue.put()));
        com::OleCheck(info->get_Result(&result));
        if (vetoAnswer != 1 && (vetoKey.isEmpty() || vetoKey == qs(key.get())))
            com::OleCheck(info->put_Result(vetoAnswer));
        return add(QString("Vetoable(%1, %2)").arg(qs(key.get())).arg(result));
    }

    // Ends the view connection, which the recorder holds itself and which clearing the fixture's
    // advises does not touch.
    void stopFollowing() { m_view.reset(); }

private:
    // Returns S_OK so that a handler can record its event and report success in one statement.
    HRESULT add(const QString& event)
    {
        events << event;
        return S_OK;
    }
    com::AdviseHolder m_view;
};

// The interface pointers declared here are destroyed before the HostFixture base, so they are
// released while the ComHost, the application and the store still exist.
class HostComTest : public ::testing::Test, protected hosttest::HostFixture {
protected:
    void SetUp() override
    {
        // Here com is the ComHost pointer inherited from HostFixture. In front of :: the language
        // looks up only namespaces and types, so com::OleCheck still means the namespace although
        // the member has the same name.
        application = com->application();
        com::OleCheck(application->get_ProjectManager(manager.put()));
        com::OleCheck(application->get_BasketModule(module.put()));
        recorder = com::make<Recorder>();
        // The recorder has an IUnknown base through each event interface, so a direct conversion
        // would be ambiguous and the cast goes through one of them. The same pointer serves the
        // three connections below; the interface id tells which events are wanted.
        IUnknown* sink = static_cast<IProjectManagerEvents*>(recorder.get());
        advises.emplace_back(manager.get(), com::iidOf<IProjectManagerEvents>(), sink);
        advises.emplace_back(module.get(), com::iidOf<IBasketModuleEvents>(), sink);
        advises.emplace_back(application.get(), com::iidOf<XQSApplicationEvents>(), sink);
    }
    void TearDown() override
    {
        // The recorder's own view connection goes first, then those to the manager, the module and
        // the application, before any member is destroyed.
        recorder->stopFollowing();
        advises.clear();
    }

    // Returns the HRESULT unchecked, because the tests also open files that must fail and compare
    // the code.
    HRESULT open(const QString& path)
    {
        return manager->OpenProject(com::BStr(path.toStdU16String()).get());
    }
    // The call succeeds with a null view when no project is open, so the result must be tested
    // before it is used.
    com::ComPtr<_BasketView> currentView()
    {
        com::ComPtr<_BasketView> view;
        com::OleCheck(module->get_CurrentView(view.put()));
        return view;
    }
    // Goes from the module's basket through the item's dispatch interface to its article and that
    // article's calculation. The argument is an item key such as I-1002, not a view id such as V2.
    com::ComPtr<ItemCalculation> calculationOf(const char16_t* key)
    {
        com::ComPtr<_Basket> basket;
        com::OleCheck(module->get_Basket(basket.put()));
        com::ComPtr<IDispatch> item;
        com::OleCheck(basket->Item(com::BStr(key).get(), item.put()));
        com::ComPtr<ItemCalculation> calc;
        com::OleCheck(item.query<BasketArticle>()->ItemCalculation(0, calc.put()));
        return calc;
    }
    // Empties the record as it hands it out, so each comparison covers just the events since the
    // previous call. Call it after a setup step whose events do not matter, or they turn up in the
    // next comparison.
    QStringList takeEvents()
    {
        QStringList out = recorder->events;
        recorder->events.clear();
        return out;
    }

    com::ComPtr<XQSApplication> application;
    com::ComPtr<_ProjectManager> manager;
    com::ComPtr<_BasketModule> module;
    com::ComPtr<Recorder> recorder;
    std::vector<com::AdviseHolder> advises;
};

} // namespace

TEST_F(HostComTest, ProjectEventsComeInTheDocumentedOrder)
{
    testenv::TempDir dir;
    const QString copy = QString::fromStdString(dir.file("copy.xqb"));

    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    // The question comes before anything happens, and the view is announced before the project, so
    // a plug-in handling ProjectLoaded is already following the new view.
    EXPECT_EQ(takeEvents(), QStringList({"Vetoable(project::Open, 1)", "CurrentViewChanged(view)",
                                         "ProjectLoaded(sample-project.xqb)", "ProjectNameChanged(sample-project.xqb)"}));

    // The first change after the load reports the state once.
    com::ComPtr<WYICOM::Project> project;
    com::OleCheck(manager->get_CurrentProject(project.put()));
    com::ComPtr<IDispatch> settings;
    com::OleCheck(project->get_Settings(settings.put()));
    auto header = settings.query<ProjectSettings2>();
    // Two settings are changed but one event is expected: the first change turns the unmodified
    // project into a modified one, and the second finds it modified already.
    com::OleCheck(header->put_ProjectName(com::BStr(u"Renamed").get()));
    com::OleCheck(header->put_Description(com::BStr(u"Changed").get()));
    EXPECT_EQ(takeEvents(), QStringList({"ProjectStateChanged(sample-project.xqb)"}));

    ASSERT_EQ(manager->SaveProjectAs(com::BStr(copy.toStdU16String()).get()), S_OK);
    // ProjectAboutToBeSaved still carries the old name and the events after it the new one. The
    // state event comes last, since the save ends the modified state that the two settings brought
    // about.
    EXPECT_EQ(takeEvents(), QStringList({"Vetoable(project::SaveAs, 1)", "ProjectAboutToBeSaved(sample-project.xqb)",
                                         "ProjectNameChanged(copy.xqb)", "ProjectSaved(copy.xqb)",
                                         "ProjectStateChanged(copy.xqb)"}));
    // Nothing has changed since the save above, so this one reports no state change. The project
    // pointer was fetched before SaveProjectAs and still leads to the current project under its
    // new name.
    ASSERT_EQ(project->Save(), S_OK);
    EXPECT_EQ(takeEvents(),
              QStringList({"Vetoable(project::Save, 1)", "ProjectAboutToBeSaved(copy.xqb)", "ProjectSaved(copy.xqb)"}));

    ASSERT_EQ(manager->NewProject(), S_OK);
    // The old project is closed and its view withdrawn before the new one is announced, so a
    // plug-in sees null between two views. The empty parentheses are the missing name of the new
    // project.
    EXPECT_EQ(takeEvents(), QStringList({"Vetoable(project::New, 1)", "ProjectClosed(copy.xqb)",
                                         "CurrentViewChanged(null)", "CurrentViewChanged(view)", "ProjectLoaded()",
                                         "ProjectNameChanged()"}));
    // A new project has no file to save to.
    EXPECT_EQ(manager->SaveProject(), E_FAIL);
    // Discards what the failed save recorded, so the comparison after CloseProject starts from an
    // empty list.
    takeEvents();

    ASSERT_EQ(manager->CloseProject(), S_OK);
    EXPECT_EQ(takeEvents(),
              QStringList({"Vetoable(project::Close, 1)", "ProjectClosed()", "CurrentViewChanged(null)"}));
    // The pointer still holds the project from the start of the test. The getter must succeed and
    // put null there, not leave the old value.
    com::OleCheck(manager->get_CurrentProject(project.put()));
    EXPECT_FALSE(project);
    EXPECT_FALSE(currentView());
}

TEST_F(HostComTest, AVetoStopsTheActionAndTheResultIsReadBack)
{
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    takeEvents();
    recorder->vetoAnswer = -1;
    // Limits the veto to closing; other keys stay unanswered even though vetoAnswer is set.
    recorder->vetoKey = "project::Close";
    EXPECT_EQ(manager->CloseProject(), E_ABORT);
    // The question is the sole event of a vetoed close: neither ProjectClosed nor a view change
    // may follow, since the project stays open.
    EXPECT_EQ(takeEvents(), QStringList({"Vetoable(project::Close, 1)"}));
    EXPECT_NE(app.currentProject(), nullptr);

    // The host asks about actions the plug-in answers 0, and about ones it leaves alone.
    recorder->vetoAnswer = 0;
    recorder->vetoKey = "basket::BasketCalculation::setNetPrice";
    EXPECT_EQ(app.vetoable("basket::BasketCalculation::setNetPrice", "100", "90"), 0);
    // This key differs from vetoKey, so the recorder leaves Result alone and the host must report
    // the action as not answered, which a plain 0 would hide.
    EXPECT_EQ(app.vetoable("some::other::action", "a", "b"), VETOABLE_NOT_ANSWERED);
    // The four entries are, by index, 0 the open, 1 the vetoed close, 2 setNetPrice and 3 the
    // unanswered action. The log keeps the result after the plug-in's answer, hence -1 at index 1,
    // where the recorder noted 1.
    ASSERT_EQ(app.vetoableLog().size(), 4u);
    EXPECT_EQ(app.vetoableLog()[1].result, -1);
    EXPECT_EQ(app.vetoableLog()[2].oldValue, "100");
}

TEST_F(HostComTest, AMalformedFileIsReportedThroughErrorInfo)
{
    testenv::TempDir dir;
    const std::string broken = dir.file("broken.xqb");
    {
        // The inner block ends the QFile, which flushes and closes it before the host opens the
        // same path.
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<project version=\"1\">\n  <settings>\n    <projectName>x</projectName>\n");
    }
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    takeEvents();
    const HRESULT hr = open(QString::fromStdString(broken));
    EXPECT_EQ(hr, E_FAIL);
    try {
        // OleCheck turns the failed result into an exception with the description from the error
        // info. COM keeps that information per thread for the latest failure, so no other COM call
        // should come between open() and this one.
        com::OleCheck(hr);
    } catch (const com::EOleException& e) {
        EXPECT_TRUE(QString::fromStdU16String(e.description()).contains("broken.xqb:3:"))
            << com::utf16ToUtf8(e.description());
    }
    // The file is read before the current project is given up: a failed open brings no
    // ProjectClosed, and the sample project stays current.
    EXPECT_EQ(takeEvents(), QStringList({"Vetoable(project::Open, 1)"}));
    EXPECT_EQ(app.currentProject()->name(), "sample-project.xqb");
}

TEST_F(HostComTest, SelectionLeadsToTheArticlesAndTheirDiscountLines)
{
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    auto view = currentView();
    ASSERT_TRUE(view);
    // Ids the view does not have are refused and nothing is reported.
    com::OleCheck(view.query<BasketView2>()->SelectAll());
    takeEvents();
    // V1 exists and "nope" does not, so the call is refused as a whole. The selection read next
    // must still span the four rows chosen by SelectAll, not V1 alone.
    EXPECT_EQ(view->put_Selection(*hosttest::textArrayFor({u"V1", u"nope"}).get()), E_INVALIDARG);
    EXPECT_TRUE(takeEvents().isEmpty());

    com::Variant selection;
    com::OleCheck(view->get_Selection(selection.put()));
    const auto ids = com::SafeArrayHolder::copyOf(selection.get()->parray);
    ASSERT_EQ(ids.lowerBound(), 0);
    ASSERT_EQ(ids.upperBound(), 3);
    QStringList articles;
    for (LONG i = ids.lowerBound(); i <= ids.upperBound(); ++i) {
        // From here each view id leads to its row, the row to its item type and item data, and the
        // data to the item key and, for an article, the manufacturer.
        const com::BStr id(ids.getU16({i}));
        com::ComPtr<BasketViewItem> row;
        com::OleCheck(view->Item(id.get(), row.put()));
        LONG type = 0;
        com::OleCheck(row.query<BasketItem>()->get_ItemType(&type));
        com::ComPtr<IDispatch> data;
        com::OleCheck(row->get_ItemData(data.put()));
        com::BStr key;
        com::OleCheck(data.query<BasketItemData>()->get_Id(key.put()));
        EXPECT_NE(qs(key.get()), qs(id.get())); // view ids are not item keys
        // A text item has data but is no article, so the interface is asked for with try_query,
        // which gives an empty pointer instead of an error. Of the four selected rows three are
        // articles.
        const auto article = data.try_query<BasketArticle>();
        if (type == host::kTextItemType) {
            EXPECT_FALSE(article);
            continue;
        }
        ASSERT_TRUE(article);
        com::BStr manufacturer;
        com::OleCheck(article->get_ManufacturerId(manufacturer.put()));
        articles << qs(key.get()) + ":" + qs(manufacturer.get());
    }
    EXPECT_EQ(articles, QStringList({"I-1001:NORDWERK", "I-1002:SEDIA", "I-1004:NORDWERK"}));

    // The Organizer's writes on the chair: customer lines replaced, vendor lines cut to the first and appended.
    auto calc = calculationOf(u"I-1002");
    // Cleared after calculationOf, so the first four ItemCalculation entries compared below are
    // the writes that start here.
    app.callLog().clear();
    // Preparing the customer lines empties them, so the line added at 0 is the only one
    // afterwards.
    com::OleCheck(calc->prepareCustomerDiscounts());
    com::OleCheck(calc->addCustomerDiscount(0));
    com::OleCheck(calc->setCustomerDiscountVisible(0, VARIANT_FALSE));
    com::OleCheck(calc->setCustomerDiscountValue(0, *com::Variant(12.5).get()));
    com::OleCheck(calc->setCustomerDiscountText(0, com::BStr(u"Contract").get()));
    // Unlike the customer side, preparing the vendor lines keeps the two that are there. Removing
    // index 1 leaves the base line at 0, and adding at 1, then equal to the count, appends the new
    // one.
    com::OleCheck(calc->prepareVendorDiscounts());
    LONG count = 0;
    com::OleCheck(calc->vendorDiscountCount(&count));
    EXPECT_EQ(count, 2);
    com::OleCheck(calc->removeVendorDiscount(1));
    com::OleCheck(calc->addVendorDiscount(1));
    com::OleCheck(calc->setVendorDiscountValue(1, *com::Variant(u"8.25").get())); // converts from text
    com::OleCheck(calc->setVendorDiscountText(1, com::BStr(u"Series").get()));
    EXPECT_EQ(calc->setVendorDiscountValue(1, *com::Variant(u"eight").get()), DISP_E_TYPEMISMATCH);
    // A number the project file could not keep or the totals could not add up is refused.
    for (const double bad : {std::nan(""), HUGE_VAL, 1e308, -2e12})
        EXPECT_EQ(calc->setVendorDiscountValue(1, *com::Variant(bad).get()), E_INVALIDARG) << bad;
    // There are two vendor lines and one customer line at this point, so index 5 is past the place
    // for appending and index 3 names no line.
    EXPECT_EQ(calc->addVendorDiscount(5), E_INVALIDARG);
    EXPECT_EQ(calc->setCustomerDiscountText(3, com::BStr(u"x").get()), E_INVALIDARG);

    const auto& lines = app.currentProject()->basket.item("I-1002")->calculation;
    ASSERT_EQ(lines.customerDiscounts.size(), 1u);
    EXPECT_EQ(lines.customerDiscounts[0].text, "Contract");
    EXPECT_FALSE(lines.customerDiscounts[0].visible);
    EXPECT_DOUBLE_EQ(lines.customerDiscounts[0].value, 12.5);
    ASSERT_EQ(lines.vendorDiscounts.size(), 2u);
    EXPECT_EQ(lines.vendorDiscounts[0].text, "Dealer base discount");
    EXPECT_EQ(lines.vendorDiscounts[1].text, "Series");
    EXPECT_TRUE(lines.vendorDiscounts[1].visible); // a new line is visible
    EXPECT_DOUBLE_EQ(lines.vendorDiscounts[1].value, 8.25);
    // The calls in the order made (the events they caused add calls of the recorder in between).
    EXPECT_EQ(app.callLog().lines().filter(QRegularExpression("^ItemCalculation\\.")).mid(0, 4),
              QStringList({"ItemCalculation.prepareCustomerDiscounts()", "ItemCalculation.addCustomerDiscount(0)",
                           "ItemCalculation.setCustomerDiscountVisible(0, false)",
                           "ItemCalculation.setCustomerDiscountValue(0, 12.5)"}));
    EXPECT_TRUE(app.currentProject()->isModified());
}

// An item read without vendor lines gets its base vendor line 0 when a plug-in prepares them, once.
TEST_F(HostComTest, PreparingVendorDiscountsGivesTheBaseLine)
{
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    auto calc = calculationOf(u"I-1004");
    ASSERT_TRUE(app.currentProject()->basket.item("I-1004")->calculation.vendorDiscounts.empty());
    // The first round adds the base line to an empty list, and the second finds it and must not
    // add another, so the count is 1 both times.
    for (int round = 0; round < 2; ++round) {
        com::OleCheck(calc->prepareVendorDiscounts());
        LONG count = 0;
        com::OleCheck(calc->vendorDiscountCount(&count));
        EXPECT_EQ(count, 1);
    }
    const auto& lines = app.currentProject()->basket.item("I-1004")->calculation.vendorDiscounts;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "");
    EXPECT_TRUE(lines[0].visible);
    EXPECT_EQ(lines[0].value, 0);
    EXPECT_TRUE(app.currentProject()->isModified());
}

TEST_F(HostComTest, ViewEventsReachTheConnectedSink)
{
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    takeEvents();
    // V1 and V2 come out of order and with a repeat, and are stored as V1, V2. The next call names
    // that same set and so must not raise a second SelectionChanged.
    app.setSelection({"V2", "V1", "V2"});
    app.setSelection({"V1", "V2"}); // the same selection again: no event
    EXPECT_EQ(app.currentProject()->view.selection(), QStringList({"V1", "V2"}));
    host::ItemRecord added;
    added.key = "I-2000";
    added.type = 1;
    app.addItem(added, {"V9", "I-2000", {}}, "V3");
    host::ItemRecord child;
    child.key = "I-2001";
    // With V9 as its parent and no row to stand before, the child is reported as TreeItemAdded
    // with an empty last part, while the row without a parent came as TableItemAdded.
    app.addItem(child, {"V10", "I-2001", "V9"});
    // The call takes the item key I-2000, but the view's event must carry the id of the row
    // showing it, V9. The state event comes once, ahead of the first added row, since the later
    // changes find the project modified already.
    app.itemUpdated("I-2000", ITEM_UPDATED_CALCULATION);
    EXPECT_EQ(takeEvents(), QStringList({"SelectionChanged", "ProjectStateChanged(sample-project.xqb)",
                                         "TableItemAdded(V9, V3)", "TreeItemAdded(V10, V9, )",
                                         "ItemUpdated(V9, 16)"}));
    // V9 stands before V3 as asked. V10 goes to the end and not next to its parent V9: the list
    // keeps the order of adding, and the tree exists in the parent ids alone.
    EXPECT_EQ(app.currentProject()->view.rowIds(), QStringList({"V1", "V2", "V9", "V3", "V4", "V10"}));
    // The same view object every time, so a plug-in can compare it with the one it follows.
    EXPECT_EQ(currentView().get(), currentView().get());
}

TEST_F(HostComTest, DocumentTreeEditsGoIntoTheProjectFile)
{
    testenv::TempDir dir;
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    com::ComPtr<WYICOM::Project> project;
    com::OleCheck(manager->get_CurrentProject(project.put()));
    com::ComPtr<IDispatch> settings;
    com::OleCheck(project->get_Settings(settings.put()));
    auto settings2 = settings.query<ProjectSettings2>();
    com::ComPtr<IDispatch> rootDispatch;
    // The plug-in's tree is reached by its id, and the edits below work on the project's own
    // nodes, so saving the project is enough to write them.
    com::OleCheck(settings2->GetPluginData(com::BStr(u"T-ORG").get(), rootDispatch.put()));
    auto root = rootDispatch.query<DomNode>();

    // Walk the children by name, as the document access does (names compared ignoring case).
    com::ComPtr<DomNodeList> children;
    com::OleCheck(root->get_childNodes(children.put()));
    LONG length = 0;
    com::OleCheck(children->get_length(&length));
    ASSERT_EQ(length, 2);
    com::ComPtr<DomNode> addresses;
    com::OleCheck(root->get_firstChild(addresses.put()));
    com::BStr nodeName;
    com::OleCheck(addresses->get_nodeName(nodeName.put()));
    EXPECT_EQ(qs(nodeName.get()), "addresses");

    com::ComPtr<DomDocument> document;
    com::OleCheck(root->get_ownerDocument(document.put()));
    com::ComPtr<DomElement> texts;
    // A created node belongs to the document but hangs nowhere until it is appended. The tree is
    // put together from the inside out: the text into front_text, that into texts, and texts into
    // the root. The null second argument says that the returned node is not wanted.
    com::OleCheck(document->createElement(com::BStr(u"texts").get(), texts.put()));
    com::OleCheck(texts->setAttribute(com::BStr(u"lang").get(), com::BStr(u"de").get()));
    com::ComPtr<DomCharacterData> front;
    // The ampersand has to be escaped in the XML file; the comparison after reloading shows that
    // it comes back as a plain character.
    com::OleCheck(document->createTextNode(com::BStr(u"Sehr geehrte Damen & Herren").get(), front.put()));
    com::ComPtr<DomElement> frontText;
    com::OleCheck(document->createElement(com::BStr(u"front_text").get(), frontText.put()));
    com::OleCheck(frontText->appendChild(front.get(), nullptr));
    com::OleCheck(texts->appendChild(frontText.get(), nullptr));
    com::OleCheck(root->appendChild(texts.get(), nullptr));
    // The same node comes back as the same object, and its attribute map shows the attribute.
    com::ComPtr<DomNode> last;
    com::OleCheck(root->get_lastChild(last.put()));
    // Both sides are compared as DomElement, because pointers to different interfaces of one
    // object need not be equal.
    EXPECT_EQ(last.query<DomElement>().get(), texts.get());
    com::ComPtr<DomNamedNodeMap> attributes;
    com::OleCheck(last->get_attributes(attributes.put()));
    com::ComPtr<DomNode> lang;
    com::OleCheck(attributes->getNamedItem(com::BStr(u"lang").get(), lang.put()));
    com::BStr langValue;
    com::OleCheck(lang.query<DomAttr>()->get_value(langValue.put()));
    EXPECT_EQ(qs(langValue.get()), "de");

    // Refused: a name that is no XML name, a node of another plug-in's tree, a node below itself.
    com::ComPtr<DomElement> bad;
    // An XML name cannot contain braces, so a GUID in its usual written form does not do as an
    // element name.
    EXPECT_EQ(document->createElement(com::BStr(u"{GUID}").get(), bad.put()), E_INVALIDARG);
    com::ComPtr<IDispatch> otherRoot;
    com::OleCheck(settings2->GetPluginData(com::BStr(u"T-OTHER").get(), otherRoot.put()));
    // texts already hangs in the T-ORG tree, and a node cannot move to another plug-in's tree.
    EXPECT_EQ(otherRoot.query<DomNode>()->appendChild(texts.get(), nullptr), E_INVALIDARG);
    // The root is the parent of texts, so appending it there would close a ring that a walk
    // through the tree or a save could not leave.
    EXPECT_EQ(texts->appendChild(root.get(), nullptr), E_INVALIDARG);

    // Removing all children of a node, first child first.
    com::ComPtr<DomNode> first;
    // Each pass asks for the first child anew, as removing a node takes it out of the sibling
    // chain. The loop ends when the call succeeds with a null child.
    while (SUCCEEDED(addresses->get_firstChild(first.put())) && first)
        com::OleCheck(addresses->removeChild(first.get(), nullptr));
    VARIANT_BOOL has = VARIANT_TRUE;
    com::OleCheck(addresses->hasChildNodes(&has));
    EXPECT_EQ(has, VARIANT_FALSE);

    const QString saved = QString::fromStdString(dir.file("edited.xqb"));
    ASSERT_EQ(manager->SaveProjectAs(com::BStr(saved.toStdU16String()).get()), S_OK);
    // A second store reads the file from disk, so the checks rest on what was written and not on
    // the nodes still in memory.
    host::ProjectFile store2;
    const auto reloaded = store2.load(saved);
    const auto tree = reloaded->pluginData("T-ORG", false);
    // The two children found at the start plus texts make three. The emptied addresses keeps its
    // place at index 0, and texts, appended last, is at index 2.
    ASSERT_EQ(tree->children().size(), 3u);
    EXPECT_TRUE(tree->children()[0]->children().empty());
    EXPECT_EQ(tree->children()[2]->name(), "texts");
    EXPECT_EQ(tree->children()[2]->attribute("lang"), "de");
    EXPECT_EQ(tree->children()[2]->children()[0]->childText(), "Sehr geehrte Damen & Herren");
    EXPECT_TRUE(reloaded->pluginData("T-OTHER", false)); // asked for, so kept (empty)
}

TEST_F(HostComTest, CurrenciesAndTheHeaderCalculation)
{
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    com::ComPtr<_Basket> basket;
    com::OleCheck(module->get_Basket(basket.put()));
    com::ComPtr<CurrencyList> list;
    com::OleCheck(basket.query<Basket2>()->get_CurrencyList(list.put()));
    com::Variant codes;
    com::OleCheck(list->get_Codes(codes.put()));
    const auto array = com::SafeArrayHolder::copyOf(codes.get()->parray);
    // The array starts at 0, so an upper bound of 2 means three codes, with CHF in the middle.
    EXPECT_EQ(array.upperBound(), 2);
    EXPECT_EQ(array.getU16({1}), u"CHF");

    com::ComPtr<WYICOM::Locale> locale;
    com::OleCheck(application.query<XQSApplication2>()->get_Locale(locale.put()));
    VARIANT_BOOL restrict = VARIANT_FALSE;
    com::OleCheck(locale.query<LocaleCurrencyOptions>()->get_RestrictCurrencies(&restrict));
    EXPECT_EQ(restrict, VARIANT_TRUE);

    auto config = basket.query<BasketConfig>();
    com::OleCheck(config->put_Currency(com::BStr(u"CHF").get()));
    com::BStr currency;
    com::OleCheck(config->get_Currency(currency.put()));
    EXPECT_EQ(qs(currency.get()), "CHF");
    EXPECT_EQ(config->put_Currency(com::BStr(u"Swiss").get()), E_INVALIDARG);

    // Header lines as the legacy discounts are transferred: append at the count, then kind, total, amount, label.
    com::ComPtr<BasketCalculation> calculation;
    // With VARIANT_FALSE the calculation is the basket's own, so the lines written below appear in
    // the model; the VARIANT_TRUE call further down gives a copy instead.
    com::OleCheck(basket->Calculation(VARIANT_FALSE, calculation.put()));
    auto header = calculation.query<HeaderCalculation>();
    LONG count = -1;
    com::OleCheck(header->GetLineCount(HEADER_GROUP_DISCOUNTS, &count));
    ASSERT_EQ(count, 0);
    com::OleCheck(header->AddLine(HEADER_GROUP_DISCOUNTS, count));
    com::OleCheck(header->SetLineKind(HEADER_GROUP_DISCOUNTS, 0, 16));
    com::OleCheck(header->SetLineTotal(HEADER_GROUP_DISCOUNTS, 0, *com::Variant(900.0).get()));
    com::OleCheck(header->SetLineAmount(HEADER_GROUP_DISCOUNTS, 0, *com::Variant(100.0).get()));
    com::OleCheck(header->SetLineLabel(HEADER_GROUP_DISCOUNTS, 0, com::BStr(u"Old discount").get()));
    EXPECT_EQ(header->SetLineKind(HEADER_GROUP_SURCHARGES, 0, 16), E_INVALIDARG);
    EXPECT_EQ(header->GetLineCount(10, &count), E_INVALIDARG);
    const auto& lines = app.currentProject()->basket.header[HEADER_GROUP_DISCOUNTS];
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, 16);
    EXPECT_EQ(lines[0].label, "Old discount");

    // Totals: [1][0] of the entry; the discount line lowers the net total by its amount.
    com::Variant net;
    com::OleCheck(calculation->get_NetTotal(net.put()));
    // The total is an array inside an array: element 1 of the outer one holds another array, whose
    // element 0 is the number. It is compared with the model's own total, so the sample's prices
    // are not repeated here.
    const auto entry = com::SafeArrayHolder::copyOf(net.get()->parray);
    const auto amount = com::SafeArrayHolder::copyOf(entry.getVariant({1}).get()->parray);
    EXPECT_DOUBLE_EQ(amount.getVariant({0}).toDouble(), app.currentProject()->basket.totals().net);

    // A copy does not change the basket.
    com::ComPtr<BasketCalculation> copy;
    com::OleCheck(basket->Calculation(VARIANT_TRUE, copy.put()));
    // Adding at 0 succeeds because the group is empty in the copy too, and the basket's own group
    // must stay empty afterwards.
    com::OleCheck(copy.query<HeaderCalculation>()->AddLine(HEADER_GROUP_SURCHARGES, 0));
    EXPECT_TRUE(app.currentProject()->basket.header[HEADER_GROUP_SURCHARGES].empty());
}

TEST_F(HostComTest, ObjectsOutliveTheHostSafely)
{
    ASSERT_EQ(open(hosttest::sampleProject()), S_OK);
    auto view = currentView();
    // The connections are undone while the host's COM side still exists, because ending one needs
    // the object it was made to.
    recorder->stopFollowing();
    advises.clear();
    // Destroys the ComHost alone; the application model and the store live on in the fixture. The
    // view and the application object are now kept by the test's references, and calls on them
    // must return E_UNEXPECTED rather than reach into the host.
    com.reset();
    LONG count = 0;
    EXPECT_EQ(view->get_ItemCount(&count), E_UNEXPECTED);
    com::BStr name;
    EXPECT_EQ(application->get_ApplicationName(name.put()), E_UNEXPECTED);
}
