#pragma once
// fCursors: cursor changes that last as long as a reference is held (TAutoCursor, autoCursor, autoWaitCursor),
// and the module's cursor table with the module's own cursor images in free positive slots.
// The "screen cursor" is the module's application-wide cursor; it is shown through Qt's override-cursor stack:
// setting it pushes, restoring pops, so scopes released in reverse order (locals at the end of their routines)
// leave Qt's stack exactly as they found it. Cursor values are the class library's codes (crHourGlass = -11...),
// positive values are slots of the module's cursor table.
// Used around every longer operation and by the picture tray (the HAND cursor). UI unit: Qt Gui and Widgets.

#include <QCursor>
#include <QPointer>

#include <memory>

class QWidget;

using TCursor = int;

// The class library's cursor codes; callers store and pass these values.
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

class TAutoCursor {
public:
    // With a control its cursor is changed, else the screen cursor; the old one is restored on destruction.
    TAutoCursor(QWidget* pControl, TCursor pCursor);
    ~TAutoCursor();
    TAutoCursor(const TAutoCursor&) = delete;
    TAutoCursor& operator=(const TAutoCursor&) = delete;

private:
    QPointer<QWidget> FControl;
    bool FHasControl = false;
    TCursor FOldCursor = crDefault;
    // A control's previous cursor, and whether it had one of its own (else it inherited its parent's).
    QCursor FOldControlCursor;
    bool FControlHadCursor = false;
};

// The held reference; empty (nil) when nothing had to change.
using IAutoCursor = std::shared_ptr<TAutoCursor>;

// Nil when the control's cursor (or, without control, the screen cursor) already is pCursor; otherwise a new
// TAutoCursor. The cursor is restored when the last copy of the reference goes.
IAutoCursor autoCursor(QWidget* pControl, TCursor pCursor);
// autoCursor(no control, crHourGlass).
IAutoCursor autoWaitCursor();

// The module's screen cursor (crDefault while no scope has changed it).
TCursor screenCursor();

// The Qt cursor of a cursor value; an undefined slot of the table answers the arrow.
QCursor cursorFor(TCursor pCursor);

// Registers a cursor image in the table: 0 for a null image, the slot that already holds it, or the next free
// slot after the highest one this module filled.
int registerCursor(const QCursor* pCursor);

// The module's own cursors, loaded by loadCustomCursors (0 when the image is missing).
enum class TCustomCursor { Hand, Walk3D, Bucket, HandWall, Cross, Rotate, Rot3D };
TCursor customCursor(TCustomCursor pWhich);
// Loads the seven cursors, in the order HAND, CUR_WALK_3D, CUR_BUCKET, HAND_WALL, CROSS, CUR_ROTATE, CUR_ROT3D,
// once; customCursor loads them on first use. Needs the QGuiApplication.
void loadCustomCursors();
// Empties every slot this module filled (at unload).
void freeCustomCursors();
