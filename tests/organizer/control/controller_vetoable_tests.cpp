// The Organizer's answers to the host's vetoable actions, read back from the host.
#include "tests/organizer/control/controller_fixture.h"

#include <QDialog>
#include <QTimer>

using namespace ctltest;

namespace {

class VetoableTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // A failed initialisation ends the set-up here, and GoogleTest then skips the test body,
        // so no question is put to a plug-in that did not start.
        ASSERT_EQ(initialized, S_OK);
        openSample();
    }
};

struct VetoCase {
    const char* key;
    const char* oldValue;
    const char* newValue;
    long result; // 1: nobody answered
};

} // namespace

TEST_F(VetoableTest, ProjectAndChangedPriceActionsAreAllowedOthersLeftAlone)
{
    // A price action is answered when the two values differ: setNetPrice from 100 to 90 gives 0,
    // from 100 to 100 gives 1. Keys match by case, so project::saveas stays unanswered, and so
    // does setListPrice although its value changes.
    const VetoCase cases[] = {
        {"project::SaveAs", "a.xqb", "b.xqb", 0},
        {"project::New", "", "", 0},
        {"project::Open", "", "x.xqb", 0},
        {"project::Close", "", "", 0},
        {"project::Save", "", "", 0},
        {"basket::BasketCalculation::setNetPrice", "100", "90", 0},
        {"basket::BasketCalculation::setGrossPrice", "119", "120", 0},
        {"basket::BasketCalculation::setNetDiscount", "5", "6", 0},
        {"basket::BasketCalculation::setGrossDiscount", "0", "1", 0},
        {"basket::BasketCalculation::setNetPrice", "100", "100", 1},
        {"basket::BasketCalculation::setGrossDiscount", "", "", 1},
        {"basket::BasketCalculation::setListPrice", "1", "2", 1},
        {"project::saveas", "", "", 1},
        {"test::unrelated", "a", "b", 1},
    };
    for (const VetoCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.oldValue + " -> " + c.newValue);
        EXPECT_EQ(app->vetoable(c.key, c.oldValue, c.newValue), c.result);
    }
    EXPECT_TRUE(comHost->sinkFailures().empty());
}

TEST_F(VetoableTest, SaveAsIsVetoedWhileAModalDialogIsOpen)
{
    // The host asks while a dialog runs modally (as the Organizer dialog does).
    QDialog dialog(&mainWindow);
    // Both start at 1, which neither expectation accepts, so a timer that does not fire fails the
    // test.
    long saveAs = 1;
    long save = 1;
    // The zero timer fires once exec() below runs its event loop, so both questions are put while
    // the dialog is modal; reject() then ends that loop.
    QTimer::singleShot(0, &dialog, [&] {
        saveAs = app->vetoable("project::SaveAs", "a.xqb", "b.xqb");
        save = app->vetoable("project::Save", "", "");
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(saveAs, -1);
    EXPECT_EQ(save, 0);
    EXPECT_EQ(app->vetoable("project::SaveAs", "a.xqb", "b.xqb"), 0);
}
