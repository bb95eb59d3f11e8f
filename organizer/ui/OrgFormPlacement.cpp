#include "organizer/ui/OrgFormPlacement.h"

#include "foundation/AppRegistry.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

bool applyStoredPlacement(TAppRegistry& pReg, QWidget* pForm)
{
    const TFormKey key = pReg.getFormKey(pForm);
    if (!key.Valid)
        return false;
    if (key.State == wsMaximized) {
        QScreen* screen = pForm->screen() ? pForm->screen() : QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->geometry().size() : pForm->size();
        // The window's frame at the screen's corner.
        pForm->move(0, 0);
        pForm->resize(size);
        return true;
    }
    pForm->setWindowState(key.State == wsMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
    pForm->setGeometry(key.Left, key.Top, key.Width, key.Height);
    return true;
}

bool applyStoredSize(TAppRegistry& pReg, QWidget* pForm)
{
    const TFormKey key = pReg.getFormKey(pForm);
    if (key.Valid) {
        if (pForm->minimumSize() != pForm->maximumSize())
            pForm->resize(key.Width, key.Height);
        // A dialog is never shown minimised: it would be modal and out of reach.
        pForm->setWindowState(key.State == wsMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
    }
    QScreen* screen = pForm->screen() ? pForm->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        pForm->move(area.x() + (area.width() - pForm->width()) / 2, area.y() + (area.height() - pForm->height()) / 2);
    }
    return key.Valid;
}

bool moveFocusOnEnter(QWidget* pForm, QKeyEvent* pEvent)
{
    if (pEvent->key() != Qt::Key_Return && pEvent->key() != Qt::Key_Enter)
        return false;
    // The form's own focus widget: the key came from it, whether or not the form is the active window yet.
    QWidget* focus = pForm->focusWidget();
    if (!focus || !pForm->isAncestorOf(focus))
        return false;
    const bool singleLine = qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus)
        || qobject_cast<QAbstractSpinBox*>(focus);
    if (!singleLine)
        return false;
    const bool back = pEvent->modifiers().testFlag(Qt::ShiftModifier);
    QWidget* next = back ? focus->previousInFocusChain() : focus->nextInFocusChain();
    // The chain also holds widgets that take no focus, and the parts of the focused control itself (the line
    // edit of an editable combo box or a spin box hands its focus back to the control); walk past them.
    const auto partOfFocus = [focus](QWidget* pWidget) {
        QWidget* target = pWidget;
        while (target->focusProxy())
            target = target->focusProxy();
        return target == focus || focus->isAncestorOf(pWidget);
    };
    while (next && next != focus
           && (!next->isVisible() || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus)
               || !pForm->isAncestorOf(next) || partOfFocus(next)))
        next = back ? next->previousInFocusChain() : next->nextInFocusChain();
    if (next && next != focus)
        next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    pEvent->accept();
    return true;
}

bool handleDialogKey(QDialog* pForm, QKeyEvent* pEvent, bool pEscapeAccepts)
{
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        if (pEscapeAccepts)
            pForm->accept();
        else
            pForm->reject();
        return true;
    }
    return moveFocusOnEnter(pForm, pEvent);
}
