#include "foundation/cControlsOrg.h"

#include "foundation/ExceptGuard.h"
#include "platform/win/WidgetWindows.h"

TParentedForm::TParentedForm(QWidget* pOwner) : QDialog(nullptr)
{
    CreateParams(pOwner);
}

TParentedForm::TParentedForm(HWND pParent, QWidget* pOwner) : QDialog(nullptr), FParentWindow(pParent)
{
    CreateParams(pOwner);
}

void TParentedForm::CreateParams(QWidget* pOwner)
{
    if (pOwner) {
        // handleOf makes the handle when the owner's window has none yet.
        if (const HWND handle = win::handleOf(pOwner->window()))
            FParentWindow = handle;
    }
    // The owner window becomes the dialog's parent: Qt keeps a dialog above its parent and makes it modal to it.
    // A message window or a stale handle has no widget; the form is then a window of its own.
    QWidget* ownerWindow = FParentWindow ? win::widgetOf(FParentWindow) : nullptr;
    if (!ownerWindow)
        ownerWindow = pOwner;
    if (ownerWindow)
        setParent(ownerWindow, windowFlags() | Qt::Dialog);
    // An owner inside the window frees the form when it goes, before its window does.
    if (pOwner && pOwner != ownerWindow)
        connectGuarded(pOwner, &QObject::destroyed, this, [this] { delete this; });
}
