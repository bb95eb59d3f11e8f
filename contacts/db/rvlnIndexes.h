#pragma once
// rvlnIndexes: puts the standard indexes (rvlnSchema) into a contact database file. Every write path of the contact
// manager does so: the new-file routine, the structure check when a file is opened for writing, and a table rebuild
// (which drops the table's indexes with the table). The read-only readers (the COM object's) never write, so a file
// only ever read through them keeps the cost of reading without indexes. Depends on the SQLite wrapper and the
// schema.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

// Creates the standard indexes the file lacks (only those on pTable when it is given); an index whose name the file
// already uses is left alone. Runs inside the caller's transaction when there is one. Throws SqliteError.
void createStandardIndexes(SqliteDatabase& pDb, const QString& pTable = QString());
// True when the file has an index of every standard name.
bool hasStandardIndexes(SqliteDatabase& pDb);

} // namespace rvln
