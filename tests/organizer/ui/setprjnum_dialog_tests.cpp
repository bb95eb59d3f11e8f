// The "Auto project number" dialog: its defaults, the box that switches the three fields, stored values that OK
// writes back unchanged across the whole 32-bit range, typed values, Cancel and Esc, and the dialog without a host.

#include "tests/organizer/ui/dialogs_fixture.h"

#include "organizer/ui/setprjnum.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

using dialogtest::DialogsTest;
using dialogtest::kNone;

// Opens the dialog directly, with no Organizer dialog around it. It reads its four values from the
// registry when it opens and writes them on OK, so stored() can be read right after the click,
// with the dialog still there.
class ProjectNumberDialog : public DialogsTest {
protected:
    void TearDown() override
    {
        // The dialog goes before the base fixture takes down what it works on.
        form.reset();
        DialogsTest::TearDown();
    }
    TfrmSetPrjNum& open()
    {
        // When a test opens again, the new dialog is built before the old one is destroyed. That
        // does not disturb the values, since OK has written them by then.
        form = std::make_unique<TfrmSetPrjNum>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Focus changes (leaving a field) need the window active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    QCheckBox* box() { return part<QCheckBox>(form.get(), "cbxAutoPrjNum"); }
    QLineEdit* format() { return part<QLineEdit>(form.get(), "edtNIFormat"); }
    QSpinBox* counter() { return part<QSpinBox>(form.get(), "edtNICounter"); }
    QSpinBox* increment() { return part<QSpinBox>(form.get(), "edtNIIncrement"); }
    void clickOK() { QTest::mouseClick(part<QPushButton>(form.get(), "tbtnOK"), Qt::LeftButton); }
    QStringList stored()
    {
        // The order is the one the expected lists use: switch, format, counter, increment. A value
        // never written reads as kNone.
        QStringList values;
        for (const char* key : {"AutoPrjNum", "NIFormat", "NICounter", "NIIncrement"})
            values.append(setting("setup", key));
        return values;
    }

    std::unique_ptr<TfrmSetPrjNum> form;
};

TEST_F(ProjectNumberDialog, WithNothingStoredItShowsTheDefaultsAndTheBoxSwitchesTheFields)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Auto project number"));
    EXPECT_TRUE(box()->isChecked());
    EXPECT_EQ(format()->text(), QStringLiteral("PRJ#"));
    EXPECT_EQ(counter()->value(), 0);
    EXPECT_EQ(increment()->value(), 1);
    testenv::saveScreenshot(form.get(), QStringLiteral("setprjnum"));

    // Aims at the left end, where the check mark is; the middle of a wide box may lie beside its
    // caption, where a click does nothing.
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(8, box()->height() / 2));
    EXPECT_FALSE(box()->isChecked());
    EXPECT_FALSE(format()->isEnabled());
    EXPECT_FALSE(counter()->isEnabled());
    EXPECT_FALSE(increment()->isEnabled());
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(8, box()->height() / 2));
    EXPECT_TRUE(format()->isEnabled() && counter()->isEnabled() && increment()->isEnabled());

    clickOK();
    // OK writes all four values, even those left at their defaults.
    EXPECT_EQ(stored(), (QStringList{"1", "PRJ#", "0", "1"}));
}

// The counter may hold any 32-bit number, so a spin box with a narrower range would silently cut a
// stored value and write the cut one back on OK.
TEST_F(ProjectNumberDialog, StoredValuesComeBackUnchangedOnOk)
{
    // The first case has the box off, yet its disabled fields are still written. The others take
    // the largest and the smallest 32-bit number, an empty format and a negative increment.
    const QStringList cases[] = {
        {"0", "Q-#", "1234567", "5"},
        {"1", "", "2147483647", "1000000"},
        {"1", "A#B#", "-2147483648", "-1"},
    };
    for (const QStringList& values : cases) {
        // Stored before opening, since the dialog picks the values up as it opens.
        for (int i = 0; i < 4; ++i)
            reg().setSettingKey(QStringLiteral("setup"),
                                QStringList{"AutoPrjNum", "NIFormat", "NICounter", "NIIncrement"}[i], values[i]);
        open();
        EXPECT_EQ(counter()->value(), values[2].toInt());
        EXPECT_EQ(counter()->isEnabled(), values[0] == QLatin1String("1"));
        clickOK();
        EXPECT_EQ(stored(), values);
    }
}

// The three openings build on each other: OK leaves "P-#" in the registry, and neither Cancel nor
// Esc may change it afterwards.
TEST_F(ProjectNumberDialog, TypedValuesAreWrittenAndCancelOrEscWriteNothing)
{
    open();
    format()->setFocus();
    type(format(), QStringLiteral("P-#"));
    QTest::keyClick(format(), Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), counter()) << "Enter moves on";
    // Replaces the 0 that is shown; otherwise the new digits would be added to it.
    counter()->selectAll();
    QTest::keyClicks(counter(), QStringLiteral("42"));
    QTest::keyClick(counter(), Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), increment()) << "also out of a number field";
    clickOK();
    // The increment had the focus but no key, so it keeps its default of 1.
    EXPECT_EQ(stored(), (QStringList{"1", "P-#", "42", "1"}));

    open();
    type(format(), QStringLiteral("X-#"));
    QTest::mouseClick(part<QPushButton>(form.get(), "tbtnCancel"), Qt::LeftButton);
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    open();
    type(format(), QStringLiteral("Y-#"));
    QTest::keyClick(format(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    EXPECT_EQ(setting("setup", "NIFormat"), QStringLiteral("P-#"));
}

TEST_F(ProjectNumberDialog, WithoutAHostItShowsItsDesignAndWritesNothing)
{
    // 77 serves two checks: the dialog must not show it without a host, and OK must not overwrite
    // it with the 0 it does show.
    reg().setSettingKey(QStringLiteral("setup"), QStringLiteral("NICounter"), QStringLiteral("77"));
    // Has to come before opening, because the dialog looks for the host when it fills itself.
    detach();
    open();
    EXPECT_EQ(counter()->value(), 0);
    clickOK();
    EXPECT_EQ(stored(), (QStringList{kNone, kNone, "77", kNone}));
}

} // namespace
