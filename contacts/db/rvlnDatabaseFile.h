#pragma once
// rvlnDatabaseFile: the choice of a contact-database file, shared by the contact manager (its COM object and
// windows) and the Organizer's settings dialog. It needs no SQLite, so the Organizer links it without the rest of
// the database routines; its texts go through the foundation's translation facade and so translate in the domain
// of whichever module links it. The file dialog is reached only through the interface below; the dialog on
// screen is contacts/ui/QtOpenFileDialog. Depends on the foundation's translation facade and QtCore.

#include <QString>

namespace rvln {

struct TOpenFileRequest {
    QString InitialDir; // empty: the dialog's own choice
    QString DefaultExt;
    QString Title;
    QString Filter; // "description|pattern" pairs joined by "|"
    bool MustExist = true;
};

// The file-open dialog, behind an interface so that tests and callers without a screen can replace it.
class IOpenFileDialog {
public:
    virtual ~IOpenFileDialog() = default;
    // True and the chosen file when the user confirmed.
    virtual bool execute(const TOpenFileRequest& pRequest, QString& pFileName) = 0;
};

// Asks for an existing database file, starting in the folder of pPath; true and pPath := the file when a file
// with the extension ".sqb" (any letter case) was chosen, otherwise false and pPath unchanged.
bool chooseDatabaseFile(QString& pPath, IOpenFileDialog& pDialog);

} // namespace rvln
