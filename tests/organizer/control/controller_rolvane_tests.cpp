// The Organizer's contact-manager action with the real rolvane.so: the maintenance window opens on the
// Organizer's contact database, modal, with the hourglass gone, and the host's answerer closes it.
#include "tests/organizer/control/controller_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>

using namespace ctltest;

namespace {

// Notes the override cursor and the modality when the contact manager's window shows.
class WindowWatch : public QObject {
public:
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    bool shown = false;
    bool overrideCursor = true;
    bool modal = false;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show && pWatched->objectName() == u"TRvln_MainForm") {
            shown = true;
            overrideCursor = QApplication::overrideCursor() != nullptr;
            modal = static_cast<QWidget*>(pWatched)->isModal();
        }
        return false;
    }
};

class ShowRolvaneTest : public ControllerTest {};

TEST_F(ShowRolvaneTest, TheWindowOpensOnTheOrganizersDatabase)
{
    ASSERT_EQ(initialized, S_OK);
    WindowWatch watch;
    EXPECT_EQ(activate(QStringLiteral("plugin::organizer::ShowRolvane")), S_OK);
    EXPECT_TRUE(watch.shown);
    EXPECT_FALSE(watch.overrideCursor);
    EXPECT_TRUE(watch.modal);
    ASSERT_EQ(dialogs->records().size(), 1u);
    EXPECT_EQ(dialogs->records().back().title, QStringLiteral("Rolvane - ") + ControllerEnvironment::sampleDatabase());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Another run makes a fresh window.
    EXPECT_EQ(activate(QStringLiteral("plugin::organizer::ShowRolvane")), S_OK);
    EXPECT_EQ(dialogs->records().size(), 2u);
}

} // namespace
