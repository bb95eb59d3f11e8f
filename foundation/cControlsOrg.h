#pragma once
// cControlsOrg: TParentedForm, the base of the plug-in's dialogs. The dialog's window is owned by a given window
// handle (in practice the host's main window), so that it stays above that window and is modal to it although
// the dialog belongs to another module. The handle is turned into its widget through the window emulation.
// UI unit: Qt Widgets and the window emulation's widget bridge; nothing of the servers.
//
// Ownership: the owner (pOwner) frees the form as its parent does; a form made for a parent window without an
// owner is freed by its creator (the owning window would otherwise free it with itself).

#include "platform/win/winuser.h"

#include <QDialog>

class TParentedForm : public QDialog {
public:
    // When pOwner is given, the form's window is owned by the window that holds pOwner.
    explicit TParentedForm(QWidget* pOwner = nullptr);
    // pParent owns the form's window unless pOwner is given, whose window then wins.
    TParentedForm(HWND pParent, QWidget* pOwner);

    HWND ParentWindow() const { return FParentWindow; }

private:
    void CreateParams(QWidget* pOwner);

    HWND FParentWindow = nullptr;
};
