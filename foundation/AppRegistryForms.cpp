// The window and file-dialog half of TAppRegistry: placement of Qt top-level widgets and the state of Qt file
// dialogs. Kept apart so the rest of the store has no Qt Widgets dependency.

#include "foundation/AppRegistry.h"

#include "foundation/AppRegistry_p.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Value names inside one form's key. setFormKey writes them and getFormKey and setWindowPlacement
// read them back, so a changed name makes placements already stored under the old one unreadable.
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kShow = QStringLiteral("Show");
const QString kMonitorNum = QStringLiteral("MonitorNum");
const QString kState = QStringLiteral("State");

// Windows' show commands, as stored in "Show".
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
// Accepted by setWindowPlacement when it is read from "Show"; showCommandOf itself yields just 1,
// 2 or 3.
constexpr int SW_MINIMIZE = 6;

// A rectangle with exclusive right and bottom edges, as the stored values mean them.
struct TEdges {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
};

TEdges edgesOf(const QRect& pRect)
{
    // QRect::right() is x + width - 1, so the edges are added up by hand: a screen at 0 with width
    // 1920 gets Right 1920, not 1919.
    return TEdges{pRect.x(), pRect.y(), pRect.x() + pRect.width(), pRect.y() + pRect.height()};
}

int stateOf(const QWidget* pForm)
{
    const Qt::WindowStates states = pForm->windowState();
    // Minimised is tested first because a maximised window that was then minimised carries both
    // flags; it counts as minimised here.
    if (states & Qt::WindowMinimized)
        return wsMinimized;
    // Full screen has no state of its own in the store, so such a window comes back maximised.
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return wsMaximized;
    return wsNormal;
}

int monitorCount()
{
    return static_cast<int>(QGuiApplication::screens().size());
}

int monitorOf(const QWidget* pForm)
{
    // indexOf gives -1 for a screen that is not in the list; monitor 0 then stands in, so callers
    // get no negative index.
    const int index = static_cast<int>(QGuiApplication::screens().indexOf(pForm->screen()));
    return index < 0 ? 0 : index;
}

// The monitor whose area overlaps the rectangle most, else the nearest one.
int monitorNearest(const QRect& pRect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    int best = 0;
    // Starting below zero lets the first screen win even when it does not overlap at all. With no
    // screens the result stays 0.
    long long bestArea = -1;
    long long bestDistance = -1;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect area = screens[i]->geometry();
        const QRect overlap = area.intersected(pRect);
        const long long size = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        const QPoint d = area.center() - pRect.center();
        const long long distance = 1LL * d.x() * d.x() + 1LL * d.y() * d.y();
        // Two screens of 1920x1080 side by side and a rectangle at 1800 with size 400x300: the
        // first overlaps 120 * 300 = 36000, the second 280 * 300 = 84000, so the second is taken.
        // Equal overlaps, zero included, go to the screen with the nearer centre; the distance
        // stays squared, as only its order matters.
        if (size > bestArea || (size == bestArea && distance < bestDistance)) {
            best = i;
            bestArea = size;
            bestDistance = distance;
        }
    }
    return best;
}

// One area of a monitor (its whole geometry or the part left free of panels); empty for a monitor not there.
TEdges screenAreaOf(int pMonitor, QRect (QScreen::*pArea)() const)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The range test makes a stored number usable without a check by the caller; the empty result
    // has width and height 0.
    if (pMonitor < 0 || pMonitor >= screens.size())
        return TEdges{};
    return edgesOf((screens[pMonitor]->*pArea)());
}

TEdges workAreaOf(int pMonitor)
{
    return screenAreaOf(pMonitor, &QScreen::availableGeometry);
}

TEdges monitorAreaOf(int pMonitor)
{
    return screenAreaOf(pMonitor, &QScreen::geometry);
}

QRect primaryScreenRect()
{
    // The primary screen is null when no screen is connected; the empty rectangle then enters the
    // centring sum as size 0.
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

bool isScreenCentered(const QWidget* pForm)
{
    // A form that lacks this dynamic property yields an invalid QVariant, which toBool() reads as
    // false.
    return pForm->property(kScreenCenterProperty).toBool();
}

bool isSizeable(const QWidget* pForm)
{
    // A form counts as fixed when its minimum equals its maximum or when it carries the fixed-size
    // dialog hint; either one is enough.
    return pForm->minimumSize() != pForm->maximumSize()
        && !pForm->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

// The geometry the window returns to from a minimised or maximised state.
QRect normalRectOf(const QWidget* pForm)
{
    // A maximised window's geometry() is the maximised area, so the size to return to comes from
    // normalGeometry(). That may be invalid, and then the current geometry has to do.
    if (stateOf(pForm) != wsNormal) {
        const QRect normal = pForm->normalGeometry();
        if (normal.isValid())
            return normal;
    }
    return pForm->geometry();
}

// Changes both sizes in place. The maximum is applied last, so it wins over a larger minimum;
// std::clamp would be undefined for such a pair. A width of 50 with a minimum of 200 becomes 200.
void clampToConstraints(const QWidget* pForm, int& pWidth, int& pHeight)
{
    // Qt's unset maximum is QWIDGETSIZE_MAX and its unset minimum 0, so both act as "no constraint".
    pWidth = std::min(std::max(pWidth, pForm->minimumWidth()), pForm->maximumWidth());
    pHeight = std::min(std::max(pHeight, pForm->minimumHeight()), pForm->maximumHeight());
}

void centreOnPrimaryScreen(QWidget* pForm)
{
    const QRect screen = primaryScreenRect();
    // An 800x600 window on a 1920x1080 screen goes to 560, 240.
    pForm->move((screen.width() - pForm->width()) / 2, (screen.height() - pForm->height()) / 2);
}

// The show command stored in "Show" for a window state.
int showCommandOf(int pState)
{
    return pState == wsMaximized ? SW_SHOWMAXIMIZED : pState == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
}

// setWindowState replaces the whole state, so earlier flags go. It does not show a hidden form:
// there the state takes effect at the next show.
void setShownState(QWidget* pForm, int pState)
{
    switch (pState) {
    case wsMaximized:
        pForm->setWindowState(Qt::WindowMaximized);
        break;
    case wsMinimized:
        pForm->setWindowState(Qt::WindowMinimized);
        break;
    // The state may come straight from the store, so a number that is neither of the two above
    // ends up as normal.
    default:
        pForm->setWindowState(Qt::WindowNoState);
        break;
    }
}

} // namespace

QString TAppRegistry::formKeyPath(QWidget* pForm, const QString& pName) const
{
    // Without a name the class name serves, so two forms of one class share a key unless their
    // callers pass different names.
    const QString name = pName.isEmpty() ? QString::fromLatin1(pForm->metaObject()->className()) : pName;
    return FFormsKeyName + u'\\' + name;
}

// ---- placement ---------------------------------------------------------------------------------------------------

void TAppRegistry::setFormKey(QWidget* pForm, const QString& pName)
{
    if (!pForm || !openIdentKey())
        return;
    if (!FRegistry.openKey(formKeyPath(pForm, pName), true)) {
        FRegistry.closeKey();
        return;
    }
    const int state = stateOf(pForm);
    try {
        // windowHandle() is null until the native window has been created. With it the normal
        // rectangle can be asked for, even for a maximised form.
        if (pForm->windowHandle()) {
            const QRect normal = normalRectOf(pForm);
            FRegistry.writeInteger(kLeft, normal.x());
            FRegistry.writeInteger(kTop, normal.y());
            FRegistry.writeInteger(kWidth, normal.width());
            FRegistry.writeInteger(kHeight, normal.height());
            FRegistry.writeInteger(kShow, showCommandOf(state));
            FRegistry.writeInteger(kMonitorNum, monitorOf(pForm));
        } else {
            const QRect bounds = pForm->geometry();
            // Without a native window the bounds are taken as the normal ones in the normal state
            // alone. In the other states the four stored values are left untouched, so an earlier
            // position survives.
            if (state == wsNormal) {
                FRegistry.writeInteger(kLeft, bounds.x());
                FRegistry.writeInteger(kTop, bounds.y());
                FRegistry.writeInteger(kWidth, bounds.width());
                FRegistry.writeInteger(kHeight, bounds.height());
            }
            FRegistry.writeInteger(kShow, showCommandOf(state));
            // The monitor follows from the bounds here; for a minimised form the stored number
            // stays as it was.
            if (state != wsMinimized)
                FRegistry.writeInteger(kMonitorNum, monitorNearest(bounds));
        }
        // The state is stored beside "Show": getFormKey goes by this value, setWindowPlacement by
        // both.
        FRegistry.writeInteger(kState, state);
    } catch (const ERegistryException& e) {
        // A failed write skips the ones after it, while those before it remain in the key.
        showRegError(e.message());
    }
    FRegistry.closeKey();
}

// Starts from the form's present bounds and lays the stored values over them, so the result is
// usable even when Valid is false. Valid is true when the key opened and position, size and state
// were all read without an error.
TFormKey TAppRegistry::getFormKey(QWidget* pForm, const QString& pName)
{
    TFormKey key;
    if (!pForm)
        return key;
    const QRect bounds = pForm->geometry();
    key.Left = bounds.x();
    key.Top = bounds.y();
    key.Width = bounds.width();
    key.Height = bounds.height();
    key.State = stateOf(pForm);
    key.MonitorNum = monitorOf(pForm);
    TEdges wa = workAreaOf(key.MonitorNum);

    if (openIdentKey()) {
        if (FRegistry.openKey(formKeyPath(pForm, pName), false)) {
            key.Valid = true;
            try {
                if (FRegistry.valueExists(kMonitorNum)) {
                    // The number may come from a screen since removed: 1 with a single screen left
                    // is out of range and is not used as an index.
                    const int monitor = FRegistry.readInteger(kMonitorNum);
                    if (monitor < 0 || monitor >= monitorCount()) {
                        key.MonitorNum = 0;
                    } else {
                        key.MonitorNum = monitor;
                        wa = workAreaOf(monitor);
                    }
                }
                // The first read that throws ends the sequence. If "Width" fails, the stored Left
                // and Top are kept together with the form's own size and state.
                key.Left = FRegistry.readInteger(kLeft);
                key.Top = FRegistry.readInteger(kTop);
                key.Width = FRegistry.readInteger(kWidth);
                key.Height = FRegistry.readInteger(kHeight);
                key.State = FRegistry.readInteger(kState);
            } catch (const ERegistryException&) {
                key.Valid = false; // values read so far stay
            }
        }
        FRegistry.closeKey();
    } else if (isScreenCentered(pForm)) {
        // Reached when the store itself could not be opened, not when this form merely has no key.
        // Valid stays false.
        key.Left = wa.Left + (wa.width() - key.Width) / 2;
        key.Top = wa.Top + (wa.height() - key.Height) / 2;
        // The tests run in this order so that the left and top edges win for a form that is too
        // big: 2000 wide in a work area of 0 to 1920 starts at -40, moves to -80 to fit its right
        // edge, then to 0.
        if (key.Left + key.Width > wa.Right)
            key.Left = wa.Right - key.Width;
        if (key.Top + key.Height > wa.Bottom)
            key.Top = wa.Bottom - key.Height;
        if (key.Left < 0)
            key.Left = wa.Left;
        if (key.Top < 0)
            key.Top = wa.Top;
    }

    // The size is settled first, because the edge tests below calculate with it.
    clampToConstraints(pForm, key.Width, key.Height);
    // A stored window lying wholly outside the work area comes back to its edge.
    if (key.Left > wa.Right)
        key.Left = wa.Right - key.Width;
    // Top 1200 with height 600 and a work area ending at 1040 becomes 440. A window that still
    // reaches into the work area passes these tests and keeps its place.
    if (key.Top > wa.Bottom)
        key.Top = wa.Bottom - key.Height;
    if (key.Left + key.Width < wa.Left)
        key.Left = wa.Left;
    if (key.Top + key.Height < wa.Top)
        key.Top = wa.Top;
    return key;
}

// Places the form without showing it, and returns whether a stored placement was used. A form with
// no valid key is centred on the primary screen.
bool TAppRegistry::applyFormKey(QWidget* pForm, const TFormKey& pFormKey)
{
    if (!pForm)
        return false;
    if (pFormKey.Valid) {
        // A fixed-size form takes just the stored position, so a size saved by an earlier layout
        // does not change it.
        if (isSizeable(pForm))
            pForm->setGeometry(pFormKey.Left, pFormKey.Top, pFormKey.Width, pFormKey.Height);
        else
            pForm->setGeometry(pFormKey.Left, pFormKey.Top, pForm->width(), pForm->height());
        // A form stored as minimised returns as normal. The state follows the geometry, so that
        // the rectangle just set is the one a maximised form goes back to.
        setShownState(pForm, pFormKey.State == wsMinimized ? wsNormal : pFormKey.State);
    } else {
        centreOnPrimaryScreen(pForm);
    }
    return pFormKey.Valid;
}

bool TAppRegistry::applyFormKey(QWidget* pForm, const QString& pName)
{
    if (!pForm)
        return false;
    return applyFormKey(pForm, getFormKey(pForm, pName));
}

// Unlike applyFormKey this also shows the form, and it keeps a stored minimised state.
bool TAppRegistry::showForm(QWidget* pForm, const QString& pName)
{
    if (!pForm)
        return false;
    const TFormKey key = getFormKey(pForm, pName);
    if (!key.Valid) {
        // Without a valid key the form is moved but its visibility is not touched; the false
        // result tells the caller so.
        centreOnPrimaryScreen(pForm);
        return false;
    }
    // The stored size has already passed clampToConstraints in getFormKey.
    pForm->setGeometry(key.Left, key.Top, key.Width, key.Height);
    switch (key.State) {
    case wsMaximized:
        pForm->showMaximized();
        break;
    case wsMinimized:
        pForm->showMinimized();
        break;
    default:
        pForm->showNormal();
        break;
    }
    return true;
}

// Applies the stored placement with an explicit choice of visibility: pShow false hides even a
// form that is on screen. Without a valid key the form keeps its own rectangle instead of being
// centred.
bool TAppRegistry::applyWindowPlacement(QWidget* pForm, const QString& pName, bool pShow)
{
    if (!pForm)
        return false;
    const TFormKey key = getFormKey(pForm, pName);
    const QRect rect = key.Valid ? QRect(key.Left, key.Top, key.Width, key.Height) : pForm->geometry();
    int showCmd = key.State == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    if (!pShow)
        showCmd = SW_HIDE;
    pForm->setGeometry(rect);
    // The state is set before the form becomes visible, so it appears in that state at once.
    setShownState(pForm, key.State);
    pForm->setVisible(showCmd != SW_HIDE);
    return key.Valid;
}

// Reads the stored placement and applies it to the form; it does not store one. Where getFormKey
// stops at the first bad value, this takes each readable value by itself and leaves the form's own
// in place of the others. It also fits the whole window onto its monitor.
void TAppRegistry::setWindowPlacement(QWidget* pForm, bool pHidden, const QString& pName)
{
    if (!pForm)
        return;
    const QRect bounds = pForm->geometry();
    int left = bounds.x();
    int top = bounds.y();
    int width = bounds.width();
    int height = bounds.height();
    int state = stateOf(pForm);
    int monitor = monitorOf(pForm);
    int showCmd = pHidden ? SW_HIDE : SW_SHOWNORMAL;

    if (openIdentKey()) {
        if (FRegistry.openKey(formKeyPath(pForm, pName), false)) {
            // Each value on its own: a key written for a minimised form holds no position.
            const auto readIfPresent = [&](const QString& pValueName, int& pValue) {
                try {
                    // A value of another type is skipped before it is read, so pValue keeps what
                    // the form supplied.
                    if (FRegistry.getDataType(pValueName) == TRegDataType::rdInteger)
                        pValue = FRegistry.readInteger(pValueName);
                } catch (const ERegistryException&) {
                    // a damaged value keeps the form's own
                }
            };
            readIfPresent(kLeft, left);
            readIfPresent(kTop, top);
            readIfPresent(kWidth, width);
            readIfPresent(kHeight, height);
            readIfPresent(kState, state);
            readIfPresent(kMonitorNum, monitor);
            readIfPresent(kShow, showCmd);
            // Has to follow the reads: a stored "Show" of 1 would otherwise make a form visible
            // that the caller wants hidden.
            if (pHidden)
                showCmd = SW_HIDE;
        }
        FRegistry.closeKey();
    } else if (isScreenCentered(pForm)) {
        // Centres in the monitor's full area, panels included, whereas getFormKey uses the work
        // area.
        const TEdges area = monitorAreaOf(monitor);
        left = std::max(0, area.Left + (area.width() - width) / 2);
        top = std::max(0, area.Top + (area.height() - height) / 2);
    }
    // A stored number of a monitor that is gone gives way to the monitor the form is on now.
    if (monitor < 0 || monitor >= monitorCount())
        monitor = monitorOf(pForm);

    clampToConstraints(pForm, width, height);
    // With no screens the area is empty and would shrink the form to nothing, so this step is left
    // out.
    if (monitorCount() > 0) {
        const TEdges area = monitorAreaOf(monitor);
        // The size is cut to the monitor before the position is clamped: std::clamp needs its
        // lower bound not above its upper one, and area.Right - width could otherwise fall below
        // area.Left. Left 1800 with width 400 on a monitor of 0 to 1920 then becomes 1520.
        width = std::min(width, area.width());
        height = std::min(height, area.height());
        left = std::clamp(left, area.Left, area.Right - width);
        top = std::clamp(top, area.Top, area.Bottom - height);
    }

    pForm->setGeometry(left, top, width, height);
    // The state is set even for a hidden form, so a later show() brings it up in that state.
    if (showCmd == SW_HIDE) {
        setShownState(pForm, state);
        pForm->hide();
    } else if (showCmd == SW_SHOWMAXIMIZED) {
        pForm->showMaximized();
    } else if (showCmd == SW_SHOWMINIMIZED || showCmd == SW_MINIMIZE) {
        pForm->showMinimized();
    } else {
        // The show command outranks the state: normal in "Show" with minimised in "State" opens
        // the form normally, while maximised in "State" is still honoured.
        setShownState(pForm, state == wsMinimized ? wsNormal : state);
        pForm->show();
    }
}

// ---- values of a form --------------------------------------------------------------------------------------------

bool TAppRegistry::openFormValueKey(QWidget* pForm, bool pCanCreate)
{
    // The empty name selects the key of the form's class, so instances of one class share these
    // values, and they lie beside a placement stored without a name.
    return FRegistry.openKey(formKeyPath(pForm, QString()), pCanCreate);
}

bool TAppRegistry::setFormSettingKey(QWidget* pForm, const QString& pKey, const QString& pValue)
{
    if (!pForm || !openIdentKey())
        return false;
    // The key is opened while the arguments are evaluated, so both lambdas run on the open form
    // key; storeIfChanged closes it. False for pQuiet means errors are shown.
    return appregistry::storeIfChanged(
        *this, openFormValueKey(pForm, true), false,
        [&] { return appregistry::holdsText(FRegistry, pKey, pValue); },
        [&] { FRegistry.writeString(pKey, pValue); });
}

bool TAppRegistry::setFormIntegerKey(QWidget* pForm, const QString& pKey, int pValue)
{
    if (!pForm || !openIdentKey())
        return false;
    // The type is compared before the value, so a text "5" does not count as equal to 5 and is
    // overwritten with an integer.
    return appregistry::storeIfChanged(
        *this, openFormValueKey(pForm, true), false,
        [&] { return FRegistry.getDataType(pKey) == TRegDataType::rdInteger && FRegistry.readInteger(pKey) == pValue; },
        [&] { FRegistry.writeInteger(pKey, pValue); });
}

bool TAppRegistry::setFormBooleanKey(QWidget* pForm, const QString& pKey, bool pValue)
{
    if (!pForm || !openIdentKey())
        return false;
    // Booleans are looked for under the integer type; the && keeps readBool away from a value of
    // another type.
    return appregistry::storeIfChanged(
        *this, openFormValueKey(pForm, true), false,
        [&] { return FRegistry.getDataType(pKey) == TRegDataType::rdInteger && FRegistry.readBool(pKey) == pValue; },
        [&] { FRegistry.writeBool(pKey, pValue); });
}

QString TAppRegistry::getFormSettingKey(QWidget* pForm, const QString& pKey)
{
    return getFormSettingKeyDef(pForm, pKey, QString());
}

QString TAppRegistry::getFormSettingKeyDef(QWidget* pForm, const QString& pKey, const QString& pDef)
{
    if (!pForm || !openIdentKey())
        return pDef;
    // Opening is passed as a lambda so that it happens inside readOrDefault's try block; a
    // registry error while opening then gives the default as well.
    return appregistry::readOrDefault(
        FRegistry, [&] { return openFormValueKey(pForm, false); }, pKey, pDef, &TRegistry::readString);
}

int TAppRegistry::getFormIntegerKey(QWidget* pForm, const QString& pKey)
{
    // A missing value and a stored 0 look alike here; a caller that must tell them apart uses the
    // variant with a default.
    return getFormIntegerKeyDef(pForm, pKey, 0);
}

int TAppRegistry::getFormIntegerKeyDef(QWidget* pForm, const QString& pKey, int pDef)
{
    if (!pForm || !openIdentKey())
        return pDef;
    return appregistry::readOrDefault(
        FRegistry, [&] { return openFormValueKey(pForm, false); }, pKey, pDef, &TRegistry::readInteger);
}

bool TAppRegistry::getFormBooleanKey(QWidget* pForm, const QString& pKey)
{
    return getFormBooleanKeyDef(pForm, pKey, false);
}

bool TAppRegistry::getFormBooleanKeyDef(QWidget* pForm, const QString& pKey, bool pDef)
{
    if (!pForm || !openIdentKey())
        return pDef;
    return appregistry::readOrDefault(
        FRegistry, [&] { return openFormValueKey(pForm, false); }, pKey, pDef, &TRegistry::readBool);
}

// ---- file dialogs ------------------------------------------------------------------------------------------------

void TAppRegistry::setOSDialogKey(const QString& pDialogKey, QFileDialog* pDialog)
{
    if (!pDialog)
        return;
    const QStringList files = pDialog->selectedFiles();
    const QString dir = files.isEmpty() ? QString() : QFileInfo(files.first()).absolutePath();
    const qsizetype filter = pDialog->nameFilters().indexOf(pDialog->selectedNameFilter());
    setOSDialogKey(pDialogKey, dir, filter < 0 ? 1 : static_cast<int>(filter) + 1);
}

bool TAppRegistry::getOSDialogKey(const QString& pDialogKey, QFileDialog* pDialog)
{
    if (!pDialog)
        return false;
    const TOSDialogKey key = getOSDialogKey(pDialogKey);
    if (!key.Valid)
        return false;
    pDialog->setDirectory(key.InitialDir);
    const QStringList filters = pDialog->nameFilters();
    // The dialog may offer fewer filters than when the number was stored; one out of range leaves
    // its current filter. A stored 3 selects filters[2].
    if (key.FilterIndex >= 1 && key.FilterIndex <= filters.size())
        pDialog->selectNameFilter(filters[key.FilterIndex - 1]);
    return true;
}
