#pragma once
// rvlnNewDatabase: the part of "New database" that is not a window. It decides the new file's path and builds the
// file: the eight tables with their declared columns, the standard indexes, the initial rows and the settings of
// version 1.2. The file is
// built under a temporary name in the target folder and renamed into place only when complete, so a failure never
// leaves a half-made database and never destroys the file it was to replace. The maintenance window asks for the
// path, confirms replacing an existing file, calls this and then opens the result. Depends on the SQLite wrapper
// and the schema; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

// Name and comment of sector 1 (the INI presets "defaultsector" and "defaultsectorname").
struct TNewDatabasePresets {
    QString SectorName = QStringLiteral("Standard");
    QString SectorComment = QStringLiteral("Standardbranche");
};

// The path a new file gets: the chosen path with its extension changed to ".sqb". A chosen ".sqb" extension in
// other letters is kept as chosen (it names the file the user confirmed).
QString newDatabasePath(const QString& pChosenPath);

// Creates the tables, indexes and initial rows in an empty, open database as one transaction. Throws SqliteError; the
// transaction is then rolled back.
void createDatabaseSchema(SqliteDatabase& pDb, const TNewDatabasePresets& pPresets);

enum class TNewDatabaseResult {
    Created,
    CannotCreateFile, // the folder takes no new file or the target cannot be replaced
    DatabaseError,    // a statement failed
};

struct TNewDatabaseOutcome {
    TNewDatabaseResult Result = TNewDatabaseResult::Created;
    // The message for the user ("Unable to create file." translated, or "EDataBaseError (...)"); empty on success.
    QString Message;
};

// Builds a new database file at pPath, replacing a file there only once the new one is complete. The caller has
// confirmed replacing an existing file at exactly pPath.
TNewDatabaseOutcome createDatabaseFile(const QString& pPath, const TNewDatabasePresets& pPresets);

} // namespace rvln
