/*
 * Maps cursor numbers to Qt cursors and changes a cursor for the length of a scope. Numbers up to
 * 0 are built-in shapes, positive ones are slots that registerCursor fills in a shared table.
 * TAutoCursor sets the cursor of one control or of the whole screen and puts the old one back in
 * its destructor. The table's lock is not recursive, so code holding it must not call cursorFor,
 * screenCursor or registerCursor.
 */
#include "foundation/fCursors.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QWidget>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <mutex>
#include <optional>

namespace {

struct TCursorTable {
    std::mutex FLock;
    QHash<int, QCursor> FSlots;
    QList<int> FOwnSlots; // the slots this module filled, in order
    // The number last asked for. It is kept even without an application object, when Qt's override
    // cursor cannot be set.
    TCursor FScreenCursor = crDefault;
    // Set by the first load, so that later calls return at once; freeCustomCursors clears it to
    // allow a new load.
    bool FLoaded = false;
    TCursor FCustom[7] = {};
};

TCursorTable& table()
{
    static TCursorTable instance;
    return instance;
}

Qt::CursorShape shapeOf(TCursor pCursor)
{
    switch (pCursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crSQLWait: return Qt::BusyCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // crDefault and numbers without a shape of their own show the arrow.
    default: return Qt::ArrowCursor;
    }
}

// A 32x32 monochrome cursor drawn by pPaint (black on a white outline).
template <typename F>
QCursor drawnCursor(int pHotX, int pHotY, F pPaint)
{
    // Qt paints a bit set in both bitmaps black and one set only in the mask white. The mask is
    // stroked 4 wide and the shape 2 wide, which leaves a white rim of about one pixel on each
    // side. pPaint runs twice, so it must draw the same both times and leave the pen alone.
    QBitmap shape(32, 32);
    QBitmap mask(32, 32);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        // The inner block ends the painter before the bitmap is used for the cursor.
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::color1, 4));
        pPaint(painter);
    }
    {
        QPainter painter(&shape);
        painter.setPen(QPen(Qt::color1, 2));
        pPaint(painter);
    }
    return QCursor(shape, mask, pHotX, pHotY);
}

// The module's cursor images by resource name; std::nullopt for a name the module has no image of.
std::optional<QCursor> cursorResource(const char* pName)
{
    const QByteArray name(pName);
    if (name == "HAND")
        return QCursor(Qt::OpenHandCursor);
    if (name == "HAND_WALL")
        return QCursor(Qt::ClosedHandCursor);
    if (name == "CROSS")
        return drawnCursor(15, 15, [](QPainter& p) {
            p.drawLine(15, 2, 15, 28);
            p.drawLine(2, 15, 28, 15);
            p.drawEllipse(QPoint(15, 15), 6, 6);
        });
    if (name == "CUR_WALK_3D")
        return drawnCursor(15, 15, [](QPainter& p) {
            p.drawLine(15, 3, 15, 27);
            p.drawLine(3, 15, 27, 15);
            p.drawLine(6, 24, 24, 6);
            p.drawLine(15, 3, 11, 8);
            p.drawLine(15, 3, 19, 8);
        });
    if (name == "CUR_BUCKET")
        return drawnCursor(4, 26, [](QPainter& p) {
            p.drawRect(10, 8, 14, 14);
            p.drawLine(10, 8, 16, 2);
            p.drawLine(24, 8, 16, 2);
            p.drawLine(8, 20, 4, 26);
        });
    if (name == "CUR_ROTATE" || name == "CUR_ROT3D")
        return drawnCursor(15, 15, [name](QPainter& p) {
            // Angles are in sixteenths of a degree: the arc starts at 30 degrees and spans 300,
            // leaving a gap of 60 degrees on the right.
            p.drawArc(5, 5, 20, 20, 30 * 16, 300 * 16);
            p.drawLine(24, 8, 26, 2);
            p.drawLine(24, 8, 18, 7);
            if (name == "CUR_ROT3D")
                p.drawEllipse(QPoint(15, 15), 3, 8);
        });
    return std::nullopt;
}

// The order counts: loadCustomCursors stores the slot of name i in FCustom[i], and customCursor
// reads it by the enum's value.
constexpr const char* kCursorNames[7] = {"HAND", "CUR_WALK_3D", "CUR_BUCKET", "HAND_WALL",
                                         "CROSS", "CUR_ROTATE", "CUR_ROT3D"};

// The cursor set as the screen cursor and the one to show for it.
void showScreenCursor(TCursor pCursor)
{
    // Qt keeps override cursors on a stack, so each push here needs one popScreenCursor, and
    // nested screen scopes must end in reverse order.
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(cursorFor(pCursor));
}

void popScreenCursor()
{
    if (QGuiApplication::instance() && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

QCursor cursorFor(TCursor pCursor)
{
    if (pCursor <= 0)
        return QCursor(shapeOf(pCursor));
    TCursorTable& t = table();
    std::lock_guard guard(t.FLock);
    // A slot that was never filled, or was emptied by freeCustomCursors, answers the arrow.
    return t.FSlots.value(pCursor, QCursor(Qt::ArrowCursor));
}

TCursor screenCursor()
{
    TCursorTable& t = table();
    std::lock_guard guard(t.FLock);
    return t.FScreenCursor;
}

TAutoCursor::TAutoCursor(QWidget* pControl, TCursor pCursor) : FControl(pControl), FHasControl(pControl != nullptr)
{
    if (pControl) {
        // cursor() also answers for a control that only inherits its parent's cursor. The
        // attribute tells the two cases apart, so that the destructor does not pin the inherited
        // cursor to the control.
        FControlHadCursor = pControl->testAttribute(Qt::WA_SetCursor);
        FOldControlCursor = pControl->cursor();
        if (pCursor == crDefault)
            pControl->unsetCursor();
        else
            pControl->setCursor(cursorFor(pCursor));
        return;
    }
    TCursorTable& t = table();
    {
        std::lock_guard guard(t.FLock);
        FOldCursor = t.FScreenCursor;
        t.FScreenCursor = pCursor;
    }
    // Called after the lock is released, because cursorFor takes the same lock for a positive
    // number.
    showScreenCursor(pCursor);
}

TAutoCursor::~TAutoCursor()
{
    // FHasControl remembers the mode chosen at the start. Testing FControl alone would take a
    // control destroyed meanwhile for a screen scope and pop an override that was never pushed.
    if (FHasControl) {
        // The control may have gone before the scope ended.
        if (!FControl)
            return;
        if (FControlHadCursor)
            FControl->setCursor(FOldControlCursor);
        else
            FControl->unsetCursor();
        return;
    }
    TCursorTable& t = table();
    {
        std::lock_guard guard(t.FLock);
        t.FScreenCursor = FOldCursor;
    }
    popScreenCursor();
}

// Null means the cursor is already shown and nothing will be restored, so a wait cursor asked for
// inside another pushes nothing and the outer scope alone ends it. The caller must hold the
// result, since dropping it restores the old cursor at once.
IAutoCursor autoCursor(QWidget* pControl, TCursor pCursor)
{
    // A control without a cursor of its own shows crDefault (its parent's).
    const bool already = pControl ? (pControl->testAttribute(Qt::WA_SetCursor)
                                         ? pCursor != crDefault && pControl->cursor() == cursorFor(pCursor)
                                         : pCursor == crDefault)
                                  : screenCursor() == pCursor;
    if (already)
        return nullptr;
    return std::make_shared<TAutoCursor>(pControl, pCursor);
}

IAutoCursor autoWaitCursor() { return autoCursor(nullptr, crHourGlass); }

// Returns the slot of an equal cursor if there is one, otherwise a new slot. Slots start at 1,
// which leaves 0 to mean that no cursor was given.
int registerCursor(const QCursor* pCursor)
{
    if (!pCursor)
        return 0;
    TCursorTable& t = table();
    std::lock_guard guard(t.FLock);
    int highest = 0;
    for (int slot : std::as_const(t.FOwnSlots))
        highest = std::max(highest, slot);
    for (int slot = 1; slot <= highest; ++slot) {
        const auto it = t.FSlots.constFind(slot);
        if (it != t.FSlots.constEnd() && *it == *pCursor)
            return slot;
    }
    // Slots the table does not define answer the arrow; the first such slot after ours is free.
    const QCursor arrow(Qt::ArrowCursor);
    int slot = highest + 1;
    while (t.FSlots.value(slot, arrow) != arrow)
        ++slot;
    t.FSlots.insert(slot, *pCursor);
    t.FOwnSlots.append(slot);
    return slot;
}

void loadCustomCursors()
{
    TCursorTable& t = table();
    {
        std::lock_guard guard(t.FLock);
        if (t.FLoaded)
            return;
        t.FLoaded = true;
    }
    // The lock is taken per entry and only after registerCursor, which locks for itself. In an
    // empty table the seven images get slots 1 to 7.
    for (int i = 0; i < 7; ++i) {
        const std::optional<QCursor> image = cursorResource(kCursorNames[i]);
        const TCursor slot = image ? registerCursor(&*image) : 0;
        std::lock_guard guard(t.FLock);
        t.FCustom[i] = slot;
    }
}

TCursor customCursor(TCustomCursor pWhich)
{
    // The first call draws bitmaps, which Qt allows only once the application object exists.
    loadCustomCursors();
    TCursorTable& t = table();
    std::lock_guard guard(t.FLock);
    return t.FCustom[int(pWhich)];
}

void freeCustomCursors()
{
    TCursorTable& t = table();
    std::lock_guard guard(t.FLock);
    // Takes out all slots filled through registerCursor, not just the seven images. Numbers handed
    // out earlier then show the arrow until their slots are filled again, so callers must ask
    // anew.
    for (int slot : std::as_const(t.FOwnSlots))
        t.FSlots.remove(slot);
    t.FOwnSlots.clear();
    for (TCursor& custom : t.FCustom)
        custom = 0;
    t.FLoaded = false;
}
