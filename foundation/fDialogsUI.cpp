// The Qt message box behind fDialogs: Windows' MB_* style bits become buttons, icon, default button and window
// hints; the clicked button becomes Windows' button identifier.
#include "foundation/fDialogsUI.h"

#include "foundation/fDialogs.h"

#include "foundation/fDialogs_p.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace dialogs_detail {

namespace {

// Buttons of each MB_* type, in Windows' order (the default-button bits count in this order).
std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(int pFlags)
{
    // The order matters twice: it is the order in which the buttons are added, and the index
    // chosen by the default-button bits counts in it. MB_OK and the values without a case, 6 to
    // 15, get a single OK.
    switch (pFlags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(int pFlags)
{
    // Compares the whole masked value, because the icon codes are numbers and not separate bits: a
    // warning (0x30) contains the bits of both error (0x10) and question (0x20).
    switch (pFlags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QWidget* ownerFor(bool pPreferMainWindow)
{
    // A modal widget comes first, so a box raised from an open dialog is owned by that dialog and
    // not by a window it blocks.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (!pPreferMainWindow)
        return nullptr;
    // Reached only when the application has no active window; the first visible QMainWindow wins,
    // and without one the box has no owner.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top))
            return top;
    return nullptr;
}

bool canShowBoxes()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int showMessageBox(const QString& pText, const QString& pCaption, int pFlags, bool pPreferMainWindow)
{
    QMessageBox box(ownerFor(pPreferMainWindow));
    box.setWindowTitle(pCaption);
    box.setTextFormat(Qt::PlainText); // the text is data, never markup
    box.setText(pText);
    box.setIcon(iconOf(pFlags));
    const auto buttons = buttonsOf(pFlags);
    std::vector<QAbstractButton*> created;
    for (const auto& [standard, id] : buttons)
        created.push_back(box.addButton(standard));
    // MB_DEFBUTTON2 (0x100) gives index 1, which is No in a Yes/No box. An index past the last
    // button, such as 1 with a lone OK, leaves the choice to Qt.
    const std::size_t defaultIndex = static_cast<std::size_t>((pFlags & MB_DEFMASK) >> 8);
    // The downcast holds because addButton with a standard button returns a QPushButton.
    if (defaultIndex < created.size())
        box.setDefaultButton(static_cast<QPushButton*>(created[defaultIndex]));
    if (pFlags & MB_RTLREADING)
        box.setLayoutDirection(Qt::RightToLeft);
    // Window flags are set before exec, since changing them on a visible widget hides it.
    if (pFlags & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // created and buttons are parallel, so the position of the clicked button also finds its
    // Windows identifier.
    for (std::size_t i = 0; i < created.size(); ++i)
        if (created[i] == clicked)
            return buttons[i].second;
    return cancelAnswer(pFlags);
}

// Needs static lifetime, because setBoxScreen keeps the pointer and not a copy.
constexpr TBoxScreen kWidgetScreen{&canShowBoxes, &showMessageBox};

} // namespace
} // namespace dialogs_detail

void installMessageBoxScreen()
{
    dialogs_detail::setBoxScreen(&dialogs_detail::kWidgetScreen);
}
