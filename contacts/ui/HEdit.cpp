#include "contacts/ui/HEdit.h"

#include "contacts/runtime/fRTL22Migrate.h"
#include "contacts/runtime/rvlnSystem.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fParse.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <limits>

namespace rvln {

namespace {

bool isIntegerMode(THEdit::TEditMode pMode)
{
    return pMode == THEdit::emInteger || pMode == THEdit::emIntUnit;
}

bool isFloatMode(THEdit::TEditMode pMode)
{
    return pMode == THEdit::emFloat || pMode == THEdit::emFloatUnit;
}

} // namespace

THEdit::THEdit(QWidget* AOwner) : QLineEdit(AOwner), FFrameColor(palette().color(QPalette::WindowText)) {}

void THEdit::setEditMode(TEditMode pMode)
{
    if (pMode == FEditMode)
        return;
    FEditMode = pMode;
    if (FEditMode != emNormal)
        SetValue(FValue);
    if (FDestLen == luNONE)
        FDestLen = luM;
}

void THEdit::setPrecision(quint8 pDigits)
{
    if (pDigits == FPrecision)
        return;
    FPrecision = pDigits;
    if (FEditMode == emFloat)
        SetValue(FValue);
}

void THEdit::setCtl3D(bool pOn)
{
    FCtl3D = pOn;
    update();
}

void THEdit::setFrameColor(const QColor& pColor)
{
    FFrameColor = pColor;
    update();
}

double THEdit::Value()
{
    double number = 0;
    if (readText(number))
        FValue = number;
    return FValue;
}

bool THEdit::showNumber(double pValue)
{
    if (isIntegerMode(FEditMode)) {
        // The range is checked on the rounded double: converting first would be undefined for NaN and for
        // anything outside the 32-bit range.
        const double rounded = std::nearbyint(pValue); // the default rounding: halves to the even neighbour
        if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
            return false;
        SetText(QString::number(static_cast<std::int32_t>(rounded)));
    } else if (isFloatMode(FEditMode)) {
        if (!std::isfinite(pValue))
            return false;
        SetText(floatToLocaleStr(pValue, FPrecision));
    }
    return true;
}

void THEdit::SetValue(double pValue)
{
    double value = pValue;
    if (FEditMode != emNormal && FCheckBounds) {
        if (value < FMinValue)
            value = FMinValue;
        if (value > FMaxValue)
            value = FMaxValue;
    }
    const double previous = FValue;
    if (!showNumber(value)) {
        if (OnInvalidValue)
            OnInvalidValue(this);
        else {
            SetText(QString());
            showNumber(previous);
            // Showing it reads it back, rounded in the integer modes: the number itself stays.
            FValue = previous;
        }
        return;
    }
    FValue = value;
}

bool THEdit::IsValidChar(QChar pKey)
{
    const char16_t key = pKey.unicode();
    if (FEditMode != emInteger && FEditMode != emFloat)
        return true;
    if (key >= u'0' && key <= u'9')
        return true;
    if (key == u'-')
        return !(FCheckBounds && FMinValue >= 0);
    if (FEditMode == emInteger) {
        if (key == u'$')
            return true;
    } else {
        if (key == u',' || key == u'.')
            return true;
        const TMigrateFormatSettings& module = migrateFormatSettings();
        if (pKey == module.decimalSeparator() || pKey == module.thousandSeparator())
            return true;
        TFormatSettings locale;
        getLocaleFormatSettingsSafe(QString(), locale);
        if (pKey == locale.DecimalSeparator || pKey == locale.ThousandSeparator)
            return true;
    }
    // Backspace and the other control characters pass; printable ones do not.
    return key < 32 && key != u'\r';
}

void THEdit::acceptValue()
{
    if (!FFocused)
        return;
    // Off while the handlers run: a message box they show takes the focus, and that must not accept again.
    struct TRestore {
        bool& Setting;
        bool Remembered;
        ~TRestore() { Setting = Remembered; }
    } restore{FAcceptOnExit, FAcceptOnExit};
    FAcceptOnExit = false;

    double number = 0;
    if (!checkValue(number)) {
        if (OnInvalidValue)
            OnInvalidValue(this);
        if (checkValue(number))
            return; // the handler corrected the text
        SetValue(FValue);
    }
    if (OnAcceptValue)
        OnAcceptValue(this);
}

bool THEdit::checkValue(double& pNumber)
{
    if (!readText(pNumber))
        return false;
    if (FCheckBounds) {
        if (pNumber < FMinValue) {
            pNumber = FMinValue;
            return false;
        }
        if (pNumber > FMaxValue) {
            pNumber = FMaxValue;
            return false;
        }
    }
    return true;
}

bool THEdit::readText(double& pNumber)
{
    const QString current = text();
    if (current.isEmpty())
        return false;
    if (FEditMode != emFloatUnit)
        return tryStrToFloatTolerant(current, pNumber);
    if (FDestLen == luNONE)
        return false;
    double number = 0;
    if (!TUnitMng::parseLengthTo(current, number, FDestLen, FDestLen))
        return false;
    QString shown;
    TUnitMng::formatLength(FDestLen, true, shown, number);
    replaceText(shown);
    pNumber = number;
    return true;
}

void THEdit::replaceText(const QString& pText)
{
    if (editable())
        QLineEdit::setText(pText);
}

void THEdit::textWasSet()
{
    double number = 0;
    if (readText(number))
        FValue = number;
}

void THEdit::SetText(const QString& pText)
{
    if (!editable())
        return;
    QLineEdit::setText(pText);
    textWasSet();
}

void THEdit::CutToClipboard()
{
    if (!editable())
        return;
    QLineEdit::cut();
    textWasSet();
}

void THEdit::PasteFromClipboard()
{
    if (!editable())
        return;
    QLineEdit::paste();
    textWasSet();
}

void THEdit::ClearSelection()
{
    if (!editable() || !hasSelectedText())
        return;
    QLineEdit::del();
    textWasSet();
}

void THEdit::Clear()
{
    SetText(QString());
}

void THEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
            // Swallowed: neither the edit nor the dialog's default button sees it.
            pEvent->accept();
            acceptValue();
            return;
        }
        if (pEvent->matches(QKeySequence::Cut)) {
            pEvent->accept();
            CutToClipboard();
            return;
        }
        if (pEvent->matches(QKeySequence::Paste)) {
            pEvent->accept();
            PasteFromClipboard();
            return;
        }
        // A key with Ctrl or Meta is a shortcut, not a typed character (Windows delivers those as control
        // characters, which pass); DEL is the Delete key's text here, an editing key rather than a character.
        const bool shortcut = pEvent->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (!shortcut)
            for (QChar key : pEvent->text())
                if (key != QChar(0x7F) && !IsValidChar(key)) {
                    pEvent->accept();
                    return;
                }
        QLineEdit::keyPressEvent(pEvent);
    });
}

void THEdit::focusInEvent(QFocusEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        const bool hadSelection = hasSelectedText();
        QLineEdit::focusInEvent(pEvent); // selects everything when tabbed into
        FFocused = true;
        // Back from a context menu or another window: the control never really lost the focus.
        if (pEvent->reason() == Qt::PopupFocusReason || pEvent->reason() == Qt::ActiveWindowFocusReason)
            return;
        if (FAutoSelect) {
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
                selectAll();
        } else if (!hadSelection)
            deselect();
    });
}

void THEdit::focusOutEvent(QFocusEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QLineEdit::focusOutEvent(pEvent);
        // A context menu opening over the control does not take the focus from it.
        if (pEvent->reason() == Qt::PopupFocusReason)
            return;
        // A window that closes or is destroyed takes the focus along: that is no leaving of the control, and the
        // handlers must not run into a form that is going away.
        if (FAcceptOnExit && !window()->isHidden())
            acceptValue();
        FFocused = false;
    });
}

void THEdit::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // The edit's usual menu, in Qt's own words, with cut, paste and delete going through this class.
        const auto item = [](QMenu& pMenu, const char* pName, const char* pText, bool pEnabled) {
            QAction* action = pMenu.addAction(QCoreApplication::translate("QLineEdit", pText));
            action->setObjectName(QString::fromLatin1(pName));
            action->setEnabled(pEnabled);
            return action;
        };
        const bool canEdit = editable();
        const bool selected = hasSelectedText();
        const bool shown = echoMode() == QLineEdit::Normal;
        QMenu menu(this);
        connectGuarded(item(menu, "edit-undo", "&Undo", !isReadOnly() && isUndoAvailable()), &QAction::triggered, this,
                       &QLineEdit::undo);
        connectGuarded(item(menu, "edit-redo", "&Redo", !isReadOnly() && isRedoAvailable()), &QAction::triggered, this,
                       &QLineEdit::redo);
        menu.addSeparator();
        connectGuarded(item(menu, "edit-cut", "Cu&t", canEdit && selected && shown), &QAction::triggered, this,
                       &THEdit::CutToClipboard);
        connectGuarded(item(menu, "edit-copy", "&Copy", selected && shown), &QAction::triggered, this,
                       &QLineEdit::copy);
        connectGuarded(item(menu, "edit-paste", "&Paste", canEdit && !QGuiApplication::clipboard()->text().isEmpty()),
                       &QAction::triggered, this, &THEdit::PasteFromClipboard);
        connectGuarded(item(menu, "edit-delete", "Delete", canEdit && selected), &QAction::triggered, this,
                       &THEdit::ClearSelection);
        menu.addSeparator();
        connectGuarded(item(menu, "select-all", "Select All", !text().isEmpty() && selectedText() != text()),
                       &QAction::triggered, this, &QLineEdit::selectAll);
        menu.exec(pEvent->globalPos());
    });
}

void THEdit::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // The middle button pastes the selection where the system has one: a paste like any other.
        if (pEvent->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            pEvent->accept();
            if (!editable())
                return;
            deselect();
            setCursorPosition(cursorPositionAt(pEvent->position().toPoint()));
            insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
            textWasSet();
            return;
        }
        QLineEdit::mouseReleaseEvent(pEvent);
    });
}

void THEdit::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!editable()) {
            pEvent->ignore();
            return;
        }
        QLineEdit::dragEnterEvent(pEvent);
    });
}

void THEdit::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!editable()) {
            pEvent->ignore();
            return;
        }
        QLineEdit::dragMoveEvent(pEvent);
    });
}

void THEdit::dropEvent(QDropEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!editable()) {
            pEvent->ignore();
            return;
        }
        QLineEdit::dropEvent(pEvent);
        textWasSet();
    });
}

void THEdit::paintEvent(QPaintEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QLineEdit::paintEvent(pEvent);
        if (FCtl3D)
            return;
        QPainter painter(this);
        painter.setPen(FFrameColor);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    });
}

} // namespace rvln
