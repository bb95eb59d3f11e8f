#pragma once
// ProjectMail: sending the current project by e-mail, the export data module's mail action without its window.
// The project file (organizer.ini [sendto] AppendXQBFile, then the project must be saved first) and a SOX export
// of the project (AppendSOXFile, "<project>_sox.xml" beside it) are attached; recipient, subject and sender come
// from the host's mail configuration in the registry (read, never created), then from organizer.ini, the
// recipient last from the account contact. The mail goes to the mail program's compose window.
//
// Saving is judged by the host: when the save fails or the basket still reports changes afterwards, nothing is
// sent and nothing shown. A SOX export that fails is logged and the mail goes without it. A registry value that
// cannot be read (a missing SendBCC or SendCC while a sender is set) raises ERegistryException before anything
// is sent; host failures raise as well.
//
// Used by the export data module. Depends on the globals, the basket manager, the document access, the SOX
// export, the registry accessor, the mail hand-over and the dialog layer; no Qt Widgets.

#include "platform/win/winuser.h"

#include <QString>

// Below HKEY_CURRENT_USER: the host's mail configuration.
inline const QString kHostMailConfigKey = QStringLiteral("\\Software\\Corvath\\WYI\\XJQ\\SendMailConfig");

// The name of the SOX attachment for a project file: its name without extension + "_sox.xml", in its folder
// ("_sox.xml" alone for no project file).
QString soxAttachmentName(const QString& pProjectFile);

// The whole mail action, the compose window owned by pOwner. True when the mail program took the mail.
bool sendProjectMail(HWND pOwner);
