// Cursor scopes, the module's cursor table, the owned-object holder and the form helpers.
#include "foundation/autoptr.h"
#include "foundation/fCursors.h"
#include "foundation/fVCLUtil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

int overrideDepth()
{
    // Counts Qt's override stack by popping and pushing it back.
    QList<QCursor> popped;
    while (QGuiApplication::overrideCursor()) {
        // The pointer refers to the entry that the next call removes, so the cursor is copied
        // first. Prepending leaves the oldest entry at the front, and the loop below then pushes
        // them back in their original order.
        popped.prepend(*QGuiApplication::overrideCursor());
        QGuiApplication::restoreOverrideCursor();
    }
    for (const QCursor& c : std::as_const(popped))
        QGuiApplication::setOverrideCursor(c);
    return int(popped.size());
}

// An empty override stack answers the arrow as well, so this alone can't tell "no override" from
// an arrow override; overrideDepth() can.
Qt::CursorShape overrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Reports its destruction through a counter owned by the test, which must outlive it. A count
// rather than a flag also shows a second destruction.
struct Tracked {
    explicit Tracked(int& pCount) : count(pCount) {}
    ~Tracked() { ++count; }
    int& count;
};

} // namespace

TEST(CursorScopes, NestedWaitCursorsRestoreWhatWasThere)
{
    ASSERT_EQ(overrideDepth(), 0);
    {
        IAutoCursor outer = autoWaitCursor();
        ASSERT_TRUE(outer);
        EXPECT_EQ(screenCursor(), crHourGlass);
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        {
            IAutoCursor inner = autoWaitCursor();
            // Asking for the cursor already in effect yields an empty reference, so there is
            // nothing to undo when inner ends.
            EXPECT_FALSE(inner) << "the hourglass is already set";
            IAutoCursor hand = autoCursor(nullptr, crHandPoint);
            ASSERT_TRUE(hand);
            EXPECT_EQ(overrideShape(), Qt::PointingHandCursor);
            // Two entries: the outer hourglass and the hand. The empty inner scope pushed none.
            EXPECT_EQ(overrideDepth(), 2);
        }
        EXPECT_EQ(screenCursor(), crHourGlass);
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        // A copy of the reference keeps the cursor: it goes with the last one.
        IAutoCursor copy = outer;
        outer.reset();
        EXPECT_EQ(screenCursor(), crHourGlass);
    }
    EXPECT_EQ(screenCursor(), crDefault);
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(CursorScopes, ControlCursorLeavesTheScreenCursorAlone)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    {
        IAutoCursor busy = autoCursor(child, crHourGlass);
        ASSERT_TRUE(busy);
        EXPECT_EQ(child->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(screenCursor(), crDefault);
        EXPECT_EQ(overrideDepth(), 0);
        // The empty temporary dies at the end of this statement and must not disturb the cursor
        // that busy still holds.
        EXPECT_FALSE(autoCursor(child, crHourGlass));
    }
    // The child had no cursor of its own and inherits its parent's again.
    EXPECT_FALSE(child->testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(autoCursor(child, crDefault));

    // With a cursor of its own, the child must get that one back at the end of the scope, not be
    // reset to inheriting.
    child->setCursor(Qt::IBeamCursor);
    {
        IAutoCursor cross = autoCursor(child, crCross);
        EXPECT_EQ(child->cursor().shape(), Qt::CrossCursor);
    }
    EXPECT_EQ(child->cursor().shape(), Qt::IBeamCursor);

    // The control may go before the scope does.
    auto* gone = new QWidget(&parent);
    // When late is reset the widget is already deleted, so the scope has to notice that and
    // restore nothing.
    IAutoCursor late = autoCursor(gone, crHourGlass);
    delete gone;
    EXPECT_NO_FATAL_FAILURE(late.reset());
}

TEST(CursorTable, SlotsAndCustomCursors)
{
    // Slot 0 stands for "no cursor registered", which is why valid slots are checked with > 0 here
    // and below.
    EXPECT_EQ(registerCursor(nullptr), 0);
    const QCursor rotate(Qt::SizeAllCursor);
    const int first = registerCursor(&rotate);
    EXPECT_GT(first, 0);
    EXPECT_EQ(registerCursor(&rotate), first);
    const QCursor other(Qt::BusyCursor);
    const int second = registerCursor(&other);
    EXPECT_GT(second, first);
    EXPECT_EQ(cursorFor(second).shape(), Qt::BusyCursor);
    EXPECT_EQ(cursorFor(9999).shape(), Qt::ArrowCursor) << "an undefined slot answers the arrow";

    loadCustomCursors();
    const TCursor hand = customCursor(TCustomCursor::Hand);
    ASSERT_GT(hand, 0);
    EXPECT_EQ(cursorFor(hand).shape(), Qt::OpenHandCursor);
    // The set drops duplicates, so a size of 7 proves that the seven cursors have seven different
    // slots.
    QSet<TCursor> used;
    for (TCustomCursor c : {TCustomCursor::Hand, TCustomCursor::Walk3D, TCustomCursor::Bucket, TCustomCursor::HandWall,
                            TCustomCursor::Cross, TCustomCursor::Rotate, TCustomCursor::Rot3D})
        used.insert(customCursor(c));
    EXPECT_EQ(used.size(), 7);
    EXPECT_FALSE(used.contains(0));
    {
        IAutoCursor scope = autoCursor(nullptr, hand);
        EXPECT_EQ(overrideShape(), Qt::OpenHandCursor);
    }

    // Freeing also empties the slots this test registered itself: first answers the arrow again,
    // and the hand loaded afterwards takes it over.
    freeCustomCursors();
    EXPECT_EQ(cursorFor(hand).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursorFor(first).shape(), Qt::ArrowCursor);
    // Loading again reuses the emptied slots.
    EXPECT_EQ(customCursor(TCustomCursor::Hand), first);
}

TEST(AutoPtr, FreesTheObjectWithTheLastReference)
{
    int destroyed = 0;
    Tracked* object = nullptr;
    {
        // autoPtr() hands the new object to the holder and also writes its address to the second
        // argument, giving typed access without taking ownership.
        IAutoPtr holder = autoPtr(new Tracked(destroyed), object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(holder->object(), object);
        IAutoPtr copy = holder;
        holder.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(FormHelpers, ScalingAndRedraw)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    // Halves round away from zero: 5 * 3 / 2 = 7.5 gives 8, and 7 / -2 = -3.5 gives -4. A zero
    // denominator or a result beyond 32 bits gives -1. In the last case the product 0x80000000
    // exceeds an int but the quotient fits, so the intermediate must be wider.
    for (const Case& c : std::vector<Case>{{5, 3, 2, 8},
                                           {-5, 3, 2, -8},
                                           {7, 1, -2, -4},
                                           {10, 96, 96, 10},
                                           {1, 1, 0, -1},
                                           {0x7FFFFFFF, 2, 1, -1},
                                           {0x40000000, 4, 2, -1},
                                           {0x40000000, 2, 4, 0x20000000}})
        EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    // The expected value uses the real screen's DPI, so the check holds on whatever display runs
    // the test.
    const int dpi = int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    EXPECT_EQ(scaleToScreenDpi(100, 96), mulDiv(100, dpi, 96));

    redrawForm(nullptr, true, true);
    PaintCounter form;
    auto* child = new PaintCounter;
    child->setParent(&form);
    form.resize(100, 100);
    child->setGeometry(10, 10, 30, 30);
    redrawForm(&form, true, true);
    EXPECT_EQ(form.paints, 0) << "a hidden form is left alone";
    form.show();
    QApplication::processEvents();
    // Showing the form has already painted it, so the counts are taken after those events have
    // been processed.
    const int before = form.paints;
    const int childBefore = child->paints;
    // No events are processed after this call: the paints of form and child must have happened by
    // the time it returns.
    redrawForm(&form, true, false);
    EXPECT_GT(form.paints, before);
    EXPECT_GT(child->paints, childBefore);
}
