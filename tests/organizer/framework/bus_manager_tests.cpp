// TPluginBasketManager against the stand-in host: attaching and detaching, the six relays, the vetoable-action
// handler, ProjectChanged, and the getters with their failure texts.
#include "tests/organizer/framework/bus_hostfixture.h"

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"

#include <QStringList>

using com::ComPtr;
using com::OleCheck;
using namespace XQBServer;
using namespace WYICOM;

namespace {

// Readable failure messages for texts.
std::string text(const QStringList& pLines)
{
    // The separator keeps adjacent entries apart, so two events in a failure message cannot read
    // as one.
    return pLines.join(QStringLiteral(" | ")).toStdString();
}

ComPtr<IUnknown> identity(IUnknown* pObject)
{
    // COM guarantees a stable pointer per object only for IUnknown, so two pointers of other
    // interface types must be taken through this query before they are compared. A null input
    // gives a null result without a query.
    return pObject ? ComPtr<IUnknown>(pObject).query<IUnknown>() : nullptr;
}

class RelayTest : public BasketManagerTest {
protected:
    // Every relay target records "<event>[<project name>]".
    void recordAllRelays()
    {
        // Each handler keeps the pEvent pointer itself and not a copy of the text, so callers have
        // to pass string literals or something that lives as long as the manager's handlers.
        const auto to = [this](const char* pEvent) {
            return [this, pEvent](Project* pProject) {
                events.append(QString::fromLatin1(pEvent) + u'[' + projectName(pProject) + u']');
            };
        };
        manager.setOnProjectLoaded(to("loaded"));
        manager.setOnProjectClosed(to("closed"));
        manager.setOnProjectChanged(to("changed"));
        manager.setOnProjectNameChanged(to("nameChanged"));
        manager.setOnProjectSaved(to("saved"));
        manager.setOnProjectAboutToBeSaved(to("aboutToBeSaved"));
    }

    // Stays empty unless a test calls recordAllRelays; the entries are in the order in which the
    // host raised the events.
    QStringList events;
};

} // namespace

TEST_F(RelayTest, AttachingSubscribesOnceAndASecondAttachAddsNothing)
{
    EXPECT_FALSE(manager.checkBasket());
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    EXPECT_TRUE(manager.checkBasket());
    EXPECT_TRUE(manager.checkBasket(hostApp.get()));
    EXPECT_TRUE(manager.checkBasketVersion(QStringLiteral("any")));
    // Kept so that the second initBasket can be shown to leave this wrapper in place and not build
    // a new one.
    TApplicationWrapper* const wrapper = manager.BskApp();
    EXPECT_EQ(appSinks(), 1);
    EXPECT_EQ(projectSinks(), 1);

    EXPECT_TRUE(manager.initBasket(hostApp.get()));
    EXPECT_EQ(manager.BskApp(), wrapper);
    // A count of 2 would mean that the second attach subscribed again, and each host event would
    // then arrive twice.
    EXPECT_EQ(appSinks(), 1);
    EXPECT_EQ(projectSinks(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RelayTest, TheSixProjectEventsReachTheirTargetsWithTheirProject)
{
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    // Targets set after attaching are reached: the controller installs them after initBasket.
    recordAllRelays();
    testenv::TempDir dir;

    ASSERT_TRUE(app.newProject());
    app.projectChanged();
    ASSERT_TRUE(app.saveProject(QString::fromStdString(dir.file("offer.xqb"))));
    ASSERT_TRUE(app.closeProject());

    // Order and names both matter: aboutToBeSaved comes while the project name is still empty, and
    // nameChanged, saved and changed follow with offer.xqb once the save has given the project its
    // name.
    EXPECT_EQ(events, (QStringList{"loaded[]", "nameChanged[]", "changed[]", "aboutToBeSaved[]",
                                   "nameChanged[offer.xqb]", "saved[offer.xqb]", "changed[offer.xqb]",
                                   "closed[offer.xqb]"}))
        << text(events);
    // A relay target that threw would be recorded as a sink failure, so an empty list also proves
    // that no target failed while reading the project name.
    EXPECT_TRUE(comHost.sinkFailures().empty());
}

TEST_F(RelayTest, TheVetoableHandlerAnswersTheHost)
{
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    QStringList keys;
    // This handler is a member of the wrapper and not of the manager, so it can be set only once
    // initBasket has succeeded.
    manager.BskApp()->OnVetoableAction = [&keys](VetoableActionInfo* pInfo) {
        com::BStr key;
        OleCheck(pInfo->get_Key(key.put()));
        keys.append(QString::fromStdU16String(key.toU16()));
        // The value put here is what app.vetoable returns: 0 in this case, which differs from the
        // 1 returned when a handler throws or none is installed.
        OleCheck(pInfo->put_Result(0));
    };
    EXPECT_EQ(app.vetoable(QStringLiteral("project::Open"), QString(), QStringLiteral("b.xqb")), 0);
    EXPECT_EQ(keys, QStringList{QStringLiteral("project::Open")});

    // A handler that fails is reported to the host as the event's failure, not swallowed.
    manager.BskApp()->OnVetoableAction = [](VetoableActionInfo*) { throw std::runtime_error("handler broke"); };
    // The handler throws before it puts a result, so the host returns 1, and the text of the
    // exception becomes the description of the single recorded failure.
    EXPECT_EQ(app.vetoable(QStringLiteral("project::Close"), QString(), QString()), 1);
    ASSERT_EQ(comHost.sinkFailures().size(), 1u);
    EXPECT_EQ(comHost.sinkFailures()[0].description, QStringLiteral("handler broke"));
}

TEST_F(RelayTest, DetachingDropsHandlersSubscriptionsAndHostReferences)
{
    // Both counts are taken before attaching. Finding the same numbers after destroyBasket shows
    // that each reference taken in between was released again.
    const ULONG appRefs = refCount(hostApp.get());
    const ULONG managerRefs = refCount(projectManager.get());
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    // Without this check the equal counts further down would prove nothing, because an attach that
    // took no references would pass as well.
    EXPECT_GT(refCount(hostApp.get()), appRefs);

    // The handlers stand for the controller: what they capture must not outlive the detach.
    const auto controller = std::make_shared<int>(0);
    {
        // The lambda owns a reference too, so the block has to end before use_count can fall back
        // to 1, which stands for the local variable alone.
        const auto handler = [controller](Project*) { ++*controller; };
        manager.setOnProjectLoaded(handler);
        manager.setOnProjectClosed(handler);
        manager.setOnProjectChanged(handler);
        manager.setOnProjectNameChanged(handler);
        manager.setOnProjectSaved(handler);
        manager.setOnProjectAboutToBeSaved(handler);
    }
    // The seventh holder of the pointer. Its answer of -1 would be recognisable if the handler
    // still ran after the detach, where the test expects 1.
    manager.BskApp()->OnVetoableAction = [controller](VetoableActionInfo* pInfo) {
        ++*controller;
        OleCheck(pInfo->put_Result(-1));
    };

    manager.destroyBasket();
    EXPECT_EQ(controller.use_count(), 1);
    expectDetached();
    EXPECT_EQ(refCount(hostApp.get()), appRefs);
    EXPECT_EQ(refCount(projectManager.get()), managerRefs);

    // The host goes on raising events after the detach; the counter staying at 0 proves that none
    // of them reaches a former handler.
    EXPECT_TRUE(app.newProject());
    EXPECT_EQ(app.vetoable(QStringLiteral("project::Close"), QString(), QString()), 1);
    EXPECT_EQ(*controller, 0);

    // Attaching again (the next plug-in object) works from scratch.
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    EXPECT_EQ(appSinks(), 1);
    EXPECT_EQ(projectSinks(), 1);
}

// Each row breaks the attach at a different step. In both cases the manager must return false,
// show exactly one error box and hold nothing of the host afterwards.
TEST_F(RelayTest, AFailedAttachUndoesEverythingAndShowsTheBox)
{
    struct Row {
        const char* name;
        TScript script;
    };
    const Row rows[] = {
        {"without XQSApplication2", TScript{false, false, {}}},
        {"project manager fails", TScript{true, true, {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto scripted = scriptedApplication(hostApp.get(), row.script);
        // Taken after the scripted application has been built on hostApp, so whatever that object
        // holds is already part of the baseline.
        const ULONG appRefs = refCount(hostApp.get());
        // Made anew for each row, so its count starts at 0 and the expected 1 belongs to this
        // attach alone.
        testenv::MsgBoxAnswer box(IDOK);

        EXPECT_FALSE(manager.initBasket(scripted.get()));
        ASSERT_EQ(box.count(), 1);
        EXPECT_EQ(box.last().Text, QStringLiteral("XQB server could not be initialized."));
        // The mask strips the button and modality bits, so only the icon is compared.
        EXPECT_EQ(box.last().Flags & MB_ICONMASK, MB_ICONERROR);
        expectDetached();
        // The remaining reference is the local variable scripted; a higher count would mean that
        // the failed attach kept the application.
        EXPECT_EQ(refCount(scripted.get()), 1u);
        EXPECT_EQ(refCount(hostApp.get()), appRefs);
    }
    // The same manager has failed twice by now and must still be able to attach to a working host.
    EXPECT_TRUE(manager.initBasket(hostApp.get()));
}

TEST_F(RelayTest, NothingIsAttachedWhileTheApplicationTerminates)
{
    // A manager of its own is needed because the termination check is passed to the constructor.
    // Refusing to attach for this reason is silent, unlike the failures above, which show a box.
    TPluginBasketManager terminating([] { return true; });
    EXPECT_FALSE(terminating.initBasket(hostApp.get()));
    EXPECT_FALSE(terminating.checkBasket());
    EXPECT_EQ(appSinks(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RelayTest, ProjectChangedNotifiesOnlyRealChangesWithTheCurrentProject)
{
    ASSERT_TRUE(app.newProject());
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    // Holds references to the identities, so an address cannot be reused by another object before
    // it is compared.
    std::vector<ComPtr<IUnknown>> notified;
    manager.setOnProjectChanged([&notified](Project* pProject) { notified.push_back(identity(pProject)); });
    ComPtr<Project> current;
    OleCheck(projectManager->get_CurrentProject(current.put()));

    EXPECT_FALSE(manager.ProjectChanged());
    // Of the four assignments in this test two change the flag: false to false and true to true
    // notify nobody, while false to true and true to false notify once each, which gives 2 in the
    // end.
    manager.setProjectChanged(false);
    EXPECT_TRUE(notified.empty());
    manager.setProjectChanged(true);
    manager.setProjectChanged(true);
    EXPECT_TRUE(manager.ProjectChanged());
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], identity(current.get()));
    manager.setProjectChanged(false);
    EXPECT_EQ(notified.size(), 2u);
}

TEST_F(RelayTest, ProjectChangedWhileDetachedAnnouncesNoProject)
{
    ASSERT_TRUE(app.newProject());
    // Comparing the log size before and after shows that the notification was made without asking
    // the host for a current project.
    const int calls = static_cast<int>(app.callLog().calls().size());
    std::vector<Project*> notified;
    manager.setOnProjectChanged([&notified](Project* pProject) { notified.push_back(pProject); });
    manager.setProjectChanged(true);
    // The handler is still called exactly once, with null in place of a project, so handlers have
    // to accept a null pointer.
    EXPECT_EQ(notified, std::vector<Project*>{nullptr});
    EXPECT_EQ(static_cast<int>(app.callLog().calls().size()), calls);
}

TEST_F(RelayTest, GettersHandOutTheHostsObjects)
{
    ASSERT_TRUE(app.newProject());
    ASSERT_TRUE(manager.initBasket(hostApp.get()));
    EXPECT_TRUE(manager.getBasket());
    EXPECT_TRUE(manager.getBasketConfig());
    EXPECT_TRUE(manager.getBasketView());
    EXPECT_TRUE(manager.getProjectSettings());
    // Cleared so that the two Calculation calls found below can come only from the two
    // getBasketCalc calls that follow.
    app.callLog().clear();
    EXPECT_TRUE(manager.getBasketCalc(true));
    EXPECT_TRUE(manager.getBasketCalc(false));
    EXPECT_EQ(app.callLog().callsOf(QStringLiteral("_Basket.Calculation")).size(), 2u);
    EXPECT_TRUE(app.callLog().lines().contains(QStringLiteral("_Basket.Calculation(true)"))) << text(app.callLog().lines());
    EXPECT_TRUE(app.callLog().lines().contains(QStringLiteral("_Basket.Calculation(false)")));

    ASSERT_TRUE(app.closeProject());
    // With no project open the two getters differ: the settings come back empty without an error,
    // while the view getter throws its fixed text.
    EXPECT_FALSE(manager.getProjectSettings());
    EXPECT_EQ(failureOf([&] { manager.getBasketView(); }), "Get current basket view failed.");
}

TEST_F(RelayTest, GettersFailWithTheirFixedTexts)
{
    ASSERT_TRUE(app.newProject());
    // With this script the config getter fails outright, while the view getter gets as far as
    // asking for IBasketView2, which gives a different text from the one it reports when no
    // project is open.
    const auto scripted = scriptedApplication(hostApp.get(), TScript{true, false, bareBasketModule()});
    ASSERT_TRUE(manager.initBasket(scripted.get()));
    EXPECT_EQ(failureOf([&] { manager.getBasketConfig(); }), "Get current basket config failed.");
    EXPECT_EQ(failureOf([&] { manager.getBasketView(); }), "Get IBasketView2 failed.");

    // Detached, every getter fails with a clear error instead of touching a missing host.
    manager.destroyBasket();
    const std::function<void()> getters[] = {
        [&] { manager.getBasket(); },           [&] { manager.getBasketConfig(); },
        [&] { manager.getBasketView(); },       [&] { manager.getBasketCalc(false); },
        [&] { manager.getProjectSettings(); },
    };
    for (const auto& getter : getters)
        EXPECT_EQ(failureOf(getter), "XQB server is not attached.");
    // The window getter is left out of the list above because it returns null when detached and
    // does not throw.
    EXPECT_EQ(manager.getXQBWindow(), nullptr);
}
