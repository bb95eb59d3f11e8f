/*
 * Turns Qt's current key and button state into shift-state bits and guards focus changes, with
 * setFocusSafe relying on canFocusSafe for its checks, null included.
 */
#include "contacts/ui/rvlnControls.h"

#include <QApplication>
#include <QWidget>

namespace rvln {

TShiftState getShiftState()
{
    // Bits add up: Shift with the left button held gives 0x01 | 0x08 = 0x09.
    TShiftState state = 0;
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (keys & Qt::ShiftModifier)
        state |= ssShift;
    if (keys & Qt::AltModifier)
        state |= ssAlt;
    if (keys & Qt::ControlModifier)
        state |= ssCtrl;
    if (buttons & Qt::LeftButton)
        state |= ssLeft;
    if (buttons & Qt::RightButton)
        state |= ssRight;
    if (buttons & Qt::MiddleButton)
        state |= ssMiddle;
    return state;
}

bool canFocusSafe(QWidget* pControl)
{
    if (!pControl)
        return false;
    // For a top-level widget window() is the widget itself, so the checks hold for it too.
    const QWidget* form = pControl->window();
    return pControl->isVisible() && pControl->isEnabled() && form->isVisible() && form->isEnabled();
}

bool setFocusSafe(QWidget* pControl)
{
    if (pControl && pControl->hasFocus())
        return true;
    if (!canFocusSafe(pControl))
        return false;
    pControl->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace rvln
