#pragma once
// rvlnDialogs: the contact manager's own boxes, built like the message-box layer's: offered to the message-box
// listeners first (that is how tests answer them), otherwise shown. The plain message (an OK box without icon,
// the windows' reports of failed database operations and missing files) and the one three-way question, the
// Yes/No/Cancel box the maintenance window asks when an address type is already taken. Depends on the
// foundation's message-box layer and module profile; no Qt Widgets here.

#include <QString>

namespace rvln {

// An OK box without icon, captioned with the module's application title.
void showMessage(const QString& pText);

// Caption: pCaption, or the module's application title when empty. The style bits of the Yes, No and Cancel
// buttons and the question icon (0x23) are added to pFlags. Returns IDYES (6), IDNO (7) or IDCANCEL (2).
int askYesNoCancel(const QString& pText, int pFlags = 0, const QString& pCaption = QString());

} // namespace rvln
