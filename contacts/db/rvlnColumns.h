#pragma once
// rvlnColumns: adding and dropping columns of a contact database table. User columns ("additional fields") of
// Contacts, Addresses and Persons are added and dropped here, and the structure upgrade uses the same routines to
// bring older files to the current columns. SQLite cannot drop a column in place, so a drop rebuilds the table
// (through a temporary copy) under the table's standard declaration. All work of one call is one transaction, or a
// savepoint of the caller's transaction. Depends on the SQLite wrapper and the schema only.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

// Whether a name may become a new column: [A-Za-z_][A-Za-z0-9_]*.
bool isValidNewColumnName(const QString& pName);

// Adds a text column (declared VARCHAR, so texts such as "00123" stay texts). False and nothing changed when the
// name is not a valid new column name or the table has a column of that name already (ASCII letters without
// regard to case). Throws SqliteError when the table is missing or a statement fails; nothing is then changed.
bool addTableColumn(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn);

// Removes a column by rebuilding the table. False and nothing changed when the table has no such column, when
// fewer than two columns would remain, or when the column belongs to the table's standard declaration (the
// rebuild would bring it back empty). Throws SqliteError when a statement fails; nothing is then changed.
bool dropTableColumn(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn);

// dropTableColumn for the user columns of Contacts, Addresses and Persons; false for every other table and for
// every standard column, old ones included.
bool dropUserColumn(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn);

} // namespace rvln
