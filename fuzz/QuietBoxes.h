#pragma once
// For the targets over foundation units: the message boxes a reader shows for bad input (a damaged INI file, say)
// are answered at once as cancelled and not written anywhere, so a run is not slowed down by them.

#include "foundation/fDialogs.h"

namespace fuzzing {

class QuietBoxes {
public:
    QuietBoxes() { getMsgDlgDispatcher()->addListener(TMsgDlgDispatcher::method<&QuietBoxes::onBox>(this)); }
    ~QuietBoxes() { getMsgDlgDispatcher()->delListener(TMsgDlgDispatcher::method<&QuietBoxes::onBox>(this)); }
    QuietBoxes(const QuietBoxes&) = delete;
    QuietBoxes& operator=(const QuietBoxes&) = delete;

private:
    void onBox(const PMsgDlgRec& pRequest, bool& pHandled)
    {
        pRequest->Result = IDCANCEL;
        pHandled = true;
    }
};

} // namespace fuzzing
