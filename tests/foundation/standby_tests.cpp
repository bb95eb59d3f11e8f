// The wait dialog: its sizes with and without the bar, widening, the bar's value and colour, and one dialog per
// show/hide cycle.
#include "foundation/ModuleProfile.h"
#include "foundation/frmStandBy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {

// The visible wait dialog of the module; nullptr when none is shown.
TDlgStandby* shownStandby()
{
    TDlgStandby* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A hidden dialog stays among the top-level widgets until its deferred deletion has run,
        // so without the visibility check a dialog from an earlier cycle would be found as well.
        if (auto* dlg = dynamic_cast<TDlgStandby*>(w); dlg && dlg->isVisible()) {
            // An expectation rather than an assertion, because gtest's ASSERT macros can only be
            // used in functions that return void.
            EXPECT_EQ(found, nullptr) << "more than one wait dialog";
            found = dlg;
        }
    }
    return found;
}

// Carries out pending deleteLater requests at once, since no event loop runs between the steps of
// a test to do it. The null receiver makes the call apply to whichever objects have such an event
// waiting.
void releaseDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Standby : public ::testing::Test {
protected:
    void SetUp() override { setModuleAppTitle(QStringLiteral("Wait Title")); }
    void TearDown() override
    {
        // Hiding only requests the deletion, so the release has to come after it; the next test
        // then starts without a leftover dialog.
        hideStandby();
        releaseDeferred();
        setModuleAppTitle(QString());
    }
};

TEST_F(Standby, WithoutProgressTheBarAreaIsGoneForGood)
{
    // A progress of -1 on the call that creates the dialog selects the layout without a bar: 28
    // pixels high and Tag 1, against 44 pixels and Tag 0 with one.
    showStandby(QStringLiteral("Loading"), -1);
    TDlgStandby* dlg = shownStandby();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->size(), QSize(268, 28));
    EXPECT_EQ(dlg->Tag, 1);
    EXPECT_FALSE(dlg->ProgressBar->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Wait Title"));
    EXPECT_EQ(dlg->lblMessage->text(), QStringLiteral(" Loading "));
    EXPECT_TRUE(dlg->lblMessage->isVisible());
    EXPECT_EQ(dlg->lblMessage->geometry(), QRect(0, 0, 268, 28));
    EXPECT_FALSE(dlg->isModal());

    showStandby(QStringLiteral("Half"), 50);
    EXPECT_EQ(shownStandby(), dlg) << "the same dialog is reused";
    EXPECT_EQ(dlg->ProgressBar->value(), 50);
    EXPECT_EQ(dlg->size(), QSize(268, 28)) << "a later progress does not make it taller";
    EXPECT_FALSE(dlg->ProgressBar->isVisible());
    EXPECT_EQ(dlg->lblMessage->text(), QStringLiteral(" Half "));
}

TEST_F(Standby, WithProgressTheBarFillsTheBottom)
{
    showStandby(QStringLiteral("Copying"), 0);
    TDlgStandby* dlg = shownStandby();
    ASSERT_NE(dlg, nullptr);
    // The message takes 28 pixels and the bar 16, which makes 44.
    EXPECT_EQ(dlg->size(), QSize(268, 44));
    EXPECT_EQ(dlg->Tag, 0);
    ASSERT_TRUE(dlg->ProgressBar->isVisible());
    EXPECT_EQ(dlg->ProgressBar->geometry(), QRect(0, 28, 268, 16));
    EXPECT_EQ(dlg->lblMessage->geometry(), QRect(0, 0, 268, 28));
    EXPECT_FALSE(dlg->ProgressBar->isTextVisible());

    struct Case {
        // The bar keeps to 0 to 100: 150 shows as 100, and -5 shows as 0 once the dialog exists.
        int given, shown;
    } cases[] = {{30, 30}, {100, 100}, {150, 100}, {-5, 0}};
    for (const Case& c : cases) {
        showStandby(QStringLiteral("Copying"), c.given);
        EXPECT_EQ(dlg->ProgressBar->value(), c.shown) << c.given;
    }

    // The filled part starts in the bar's begin colour (red 24, green 156, blue 82).
    showStandby(QStringLiteral("Copying"), 100);
    // The bar is at 100 here, so the pixel just inside the left edge at half height lies in the
    // filled part. The margin of 12 per channel allows for small differences in painting.
    const QImage image = dlg->ProgressBar->grab().toImage();
    const QColor begin = image.pixelColor(1, image.height() / 2);
    EXPECT_NEAR(begin.red(), 24, 12);
    EXPECT_NEAR(begin.green(), 156, 12);
    EXPECT_NEAR(begin.blue(), 82, 12);
}

TEST_F(Standby, AWideMessageWidensTheDialogWhichNeverShrinks)
{
    showStandby(QStringLiteral("Short"), 10);
    TDlgStandby* dlg = shownStandby();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->width(), 268);

    const QString wide = QStringLiteral("A message that is a good deal wider than the wait dialog can show at once");
    showStandby(wide, 20);
    // Measured with the label's own font and the two spaces the dialog puts around a message; the
    // resulting width depends on the fonts of the machine.
    const int textWidth = QFontMetrics(dlg->lblMessage->font()).horizontalAdvance(u' ' + wide + u' ');
    // Makes sure the message is too wide for the default 268 pixels in this font, otherwise the
    // next expectation would not test widening.
    ASSERT_GT(textWidth + 5, 268);
    EXPECT_EQ(dlg->width(), textWidth + 10);
    EXPECT_EQ(dlg->height(), 44);
    EXPECT_EQ(dlg->ProgressBar->width(), textWidth + 10);

    showStandby(QStringLiteral("Short again"), 30);
    EXPECT_EQ(dlg->width(), textWidth + 10);
}

TEST_F(Standby, ShowHideShowMakesTwoDialogs)
{
    hideStandby(); // none: nothing happens

    showStandby(QStringLiteral("First"), -1);
    // QPointer turns null when the dialog is destroyed, so the test can watch its deletion without
    // holding a dangling pointer.
    QPointer<TDlgStandby> first = shownStandby();
    ASSERT_TRUE(first);
    hideStandby();
    EXPECT_EQ(shownStandby(), nullptr);
    EXPECT_TRUE(first) << "freed only after pending events";
    releaseDeferred();
    EXPECT_FALSE(first);

    showStandby(QStringLiteral("Second"), 5);
    TDlgStandby* second = shownStandby();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Tag, 0) << "the new dialog takes its own progress mode";
    EXPECT_EQ(second->size(), QSize(268, 44));
    hideStandby();
    hideStandby();
}

} // namespace
