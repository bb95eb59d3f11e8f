#include "contacts/runtime/rvlnDialogs.h"

#include "foundation/ModuleProfile.h"
#include "foundation/fDialogs.h"

namespace rvln {

int askYesNoCancel(const QString& pText, int pFlags, const QString& pCaption)
{
    const QString caption = pCaption.isEmpty() ? moduleAppTitle() : pCaption;
    const int flags = pFlags | MB_YESNOCANCEL | MB_ICONQUESTION;
    // A dispatcher without listeners handles nothing, so creating it here changes no answer.
    TMsgDlgRec request;
    request.Caption = caption;
    request.Text = pText;
    request.Flags = flags;
    request.Result = 0;
    if (getMsgDlgDispatcher()->callDispProcs(&request))
        return request.Result;
    return syncMessageBox(pText, caption, flags);
}

} // namespace rvln
