#pragma once
// rvlnAddFieldStore: the additional fields of Contacts, Addresses and Persons without widgets. A field is a user
// column "AF_" + table + n (n from 1 to 256) and the IntSettings row of that key, whose value is the display
// name. Keys are matched by their exact prefix and listed only while their column exists, so a settings row whose
// column is gone shows nothing; a new field takes the lowest n whose column does not exist. Adding and removing
// change the column and its settings row in one transaction. The values of one record are read and written by
// the record's id. Depends on the SQLite wrapper, the column routines and rvln_util; no widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QList>
#include <QString>

namespace rvln {

inline constexpr int kMaxAddFields = 256;

struct TAddField {
    QString Column; // the column's name as the table spells it
    QString Name;   // the display name
};

// The key column of the three tables ("ContactID", "AddressID", "PersonID"); empty for any other table.
QString addFieldKeyColumn(const QString& pTable);

// The table's fields in the order the settings table returns their rows.
QList<TAddField> readAddFields(SqliteDatabase& pDb, const QString& pTable);

// The column name of the next field; empty when all 256 numbers are taken.
QString nextAddFieldColumn(SqliteDatabase& pDb, const QString& pTable);

// Adds the column and its settings row (pName trimmed); false and nothing changed when the column exists.
bool addAddField(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn, const QString& pName);
// The settings row of the field gets pName trimmed.
void renameAddField(SqliteDatabase& pDb, const QString& pColumn, const QString& pName);
// Drops the column from every row and deletes its settings row; false and nothing changed when it cannot go.
bool removeAddField(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn);

// The values of the record whose key column is pID, one per field (trimmed); empty texts when the row is gone.
QStringList readAddFieldValues(SqliteDatabase& pDb, const QString& pTable, qint64 pID,
                               const QList<TAddField>& pFields);
// Stores the values (trimmed) into the record whose key column is pID and stamps LastChange. Throws SqliteError
// when the record is gone or the write fails; nothing is then changed.
void writeAddFieldValues(SqliteDatabase& pDb, const QString& pTable, qint64 pID, const QList<TAddField>& pFields,
                         const QStringList& pValues);

} // namespace rvln
