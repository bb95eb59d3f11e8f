// The data module: edits, stores and reloads turn into the basket manager's project-changed flag, and each change
// of the flag into one posted 400; progress reports go to the wait dialog.
#include "organizer/control/frmDM.h"

#include "foundation/frmStandBy.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "platform/sys/process.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <memory>
#include <vector>

namespace {

// Stands in for the event loop, delivering posted events in several rounds so that what their
// handlers post in turn is delivered too.
void runPosted()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// Puts a data module between a sender and a recording listener on one message bus. The manager's
// flag shows what the data module made of a message, and m_seen keeps the IDs that reached the
// listener, in order of arrival.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The INI files are read from an empty init folder: every setting takes its default.
        platform::sys::setProcessCommandLine("vanthost -init_path " + m_registry.dir().path().string());
        // Needs the command line set above, and comes before the data module, which works on the
        // basket manager reached through these globals.
        m_globals = std::make_unique<TORGGlobalUnit>();
        m_dm = std::make_unique<TDM>();
        m_listener = std::make_unique<TAppEvents>(); // after the data module on the bus
        m_listener->setOnMessage([this](TAppEvents*, TAppMessage& pMsg) {
            m_seen.push_back(pMsg.ID);
            return true;
        });
    }
    void TearDown() override
    {
        // Takes down in reverse order. Messages still posted are delivered while the globals exist
        // but after the listener is gone, so they no longer reach m_seen.
        m_listener.reset();
        m_dm.reset();
        runPosted();
        m_globals.reset();
        platform::sys::setProcessCommandLine(std::nullopt);
    }

    TPluginBasketManager& manager() { return *ORGGlobal()->BskMan(); }
    // The 400s delivered by now.
    int changedPosts()
    {
        // The 400 is posted and not sent, so it has to be delivered before counting. The count
        // runs over the whole of m_seen: a second call without a new change gives the same number
        // again.
        runPosted();
        int n = 0;
        for (std::uint32_t id : m_seen)
            n += id == APPMSG_PROJECT_CHANGED ? 1 : 0;
        return n;
    }

    testenv::ScopedRegistry m_registry;
    std::unique_ptr<TORGGlobalUnit> m_globals;
    std::unique_ptr<TDM> m_dm;
    TAppEvents m_sender;   // an editor's component
    std::unique_ptr<TAppEvents> m_listener;
    std::vector<std::uint32_t> m_seen;
};

TEST_F(DataModule, EditsMarkTheProjectChangedAndAnnounceItOnce)
{
    ASSERT_FALSE(manager().ProjectChanged());
    m_sender.sendMessage(APPMSG_SETTINGS_EDITED);
    EXPECT_TRUE(manager().ProjectChanged());
    EXPECT_EQ(changedPosts(), 1);

    m_sender.sendMessage(APPMSG_SETTINGS_EDITED);
    EXPECT_EQ(changedPosts(), 1) << "already changed: nothing is posted";
    EXPECT_TRUE(manager().ProjectChanged());
}

TEST_F(DataModule, StoredAndReloadedDataClearTheFlag)
{
    struct Case {
        const char* name;
        bool changedBefore;
        std::uint32_t id;
        bool changedAfter;
        int posts;
    } cases[] = {
        {"stored after an edit", true, APPMSG_PROJECT_SETTINGS_STORED, false, 1},
        {"reloaded after an edit", true, APPMSG_LOAD_PROJECT_SETTINGS, false, 1},
        {"reloaded while unchanged", false, APPMSG_LOAD_PROJECT_SETTINGS, false, 0},
        {"stored while unchanged", false, APPMSG_PROJECT_SETTINGS_STORED, false, 0},
        {"store request is not a store", true, APPMSG_STORE_PROJECT_SETTINGS, true, 0},
        {"id outside the table", true, 1234, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turning the flag on posts a 400 of its own, which is delivered and dropped before the
        // message under test. In the first case the later switch from true to false is thus the
        // one post counted.
        manager().setProjectChanged(c.changedBefore);
        runPosted();
        m_seen.clear();

        EXPECT_EQ(m_sender.sendMessage(c.id), 0);
        EXPECT_EQ(manager().ProjectChanged(), c.changedAfter);
        EXPECT_EQ(changedPosts(), c.posts);
        // sendMessage has returned before the 400 is delivered, so the sent ID stands first.
        ASSERT_FALSE(m_seen.empty());
        EXPECT_EQ(m_seen.front(), c.id) << "the message goes on to the other listeners";
    }
}

TEST_F(DataModule, EveryChangeOfTheFlagPostsWithoutTextOrData)
{
    TAppMessage posted;
    // Replaces the recording handler with one that also keeps a copy of the last message; it still
    // fills m_seen, on which changedPosts counts.
    m_listener->setOnMessage([&](TAppEvents*, TAppMessage& pMsg) {
        posted = pMsg;
        m_seen.push_back(pMsg.ID);
        return true;
    });
    manager().setProjectChanged(true);
    EXPECT_EQ(changedPosts(), 1);
    EXPECT_TRUE(posted.Text.isEmpty());
    EXPECT_EQ(posted.Data, nullptr);
    manager().setProjectChanged(false);
    EXPECT_EQ(changedPosts(), 2);

    // The host's project state change reaches the same handler.
    ASSERT_TRUE(manager().OnProjectChanged());
    // Called directly, the handler posts although the flag keeps its value, which makes the third
    // 400.
    manager().OnProjectChanged()(nullptr);
    EXPECT_EQ(changedPosts(), 3);
}

TEST_F(DataModule, ReconnectingAfterTheManagerWasDetached)
{
    manager().destroyBasket(); // plug-in finalisation clears the notification
    // The flag itself still changes; with no handler set, nothing is posted.
    manager().setProjectChanged(true);
    EXPECT_EQ(changedPosts(), 0);
    m_dm->connectBasketManager();
    manager().setProjectChanged(false);
    EXPECT_EQ(changedPosts(), 1);

    // A data module that goes leaves no notification into freed memory.
    m_dm.reset();
    EXPECT_FALSE(manager().OnProjectChanged());
    manager().setProjectChanged(true);
}

TEST_F(DataModule, ProgressIsShownInTheWaitDialogUntilDone)
{
    // Looks for a visible dialog, because a closed one may still exist until its deferred
    // deletion.
    auto standby = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<TDlgStandby*>(w); dlg && dlg->isVisible())
                return dlg;
        return static_cast<TDlgStandby*>(nullptr);
    };
    TAppEventMng* bus = getAppEventMng();
    EXPECT_TRUE(bus->sendProgress(40, false));
    TDlgStandby* dlg = standby();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->ProgressBar->value(), 40);
    EXPECT_TRUE(dlg->ProgressBar->isVisible());

    // A value beyond the range counts as done: 250 takes the dialog away.
    EXPECT_TRUE(bus->sendProgress(250));
    EXPECT_EQ(standby(), nullptr) << "at 100 the wait dialog goes";
    // Deferred deletions are run by naming their event type, since no event loop is there to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
