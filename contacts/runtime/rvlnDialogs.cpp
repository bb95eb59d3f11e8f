/*
 * Builds one request record per box and offers it to the message-box dispatcher; a listener that
 * handles it supplies the answer and no box is shown. Otherwise syncMessageBox asks the user with
 * the same text, caption and flags.
 */
#include "contacts/runtime/rvlnDialogs.h"

#include "foundation/ModuleProfile.h"
#include "foundation/fDialogs.h"

namespace rvln {

namespace {

int askListenersOrShow(const QString& pText, const QString& pCaption, int pFlags)
{
    const QString caption = pCaption.isEmpty() ? moduleAppTitle() : pCaption;
    // A dispatcher without listeners handles nothing, so creating it here changes no answer.
    TMsgDlgRec request;
    request.Caption = caption;
    request.Text = pText;
    request.Flags = pFlags;
    // Stays the answer if a listener handles the request without setting a result.
    request.Result = 0;
    if (getMsgDlgDispatcher()->callDispProcs(&request))
        return request.Result;
    return syncMessageBox(pText, caption, pFlags);
}

} // namespace

void showMessage(const QString& pText)
{
    askListenersOrShow(pText, QString(), MB_OK);
}

int askYesNoCancel(const QString& pText, int pFlags, const QString& pCaption)
{
    return askListenersOrShow(pText, pCaption, pFlags | MB_YESNOCANCEL | MB_ICONQUESTION);
}

} // namespace rvln
