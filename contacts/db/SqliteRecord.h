#pragma once
// SqliteRecord: one row of one table of a contact database, the stand-in for a table data set positioned on a
// record. It locates a row by a key column, appends a new row, edits fields and writes the edits at once when
// posted; every value is a bound parameter and the table and column names are checked against the file and
// quoted. Used by the settings and field-text routines and by the windows that edit single records. Depends on the
// SQLite wrapper and QtCore only.

#include "contacts/db/SqliteDatabase.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace rvln {

class SqliteRecord {
public:
    // Throws SqliteError when the file has no such table.
    SqliteRecord(SqliteDatabase& pDb, const QString& pTable);

    SqliteDatabase& database() const { return FDb; }
    const QString& table() const { return FTable; }
    const QStringList& fieldNames() const { return FFields; }
    // The column's name as the table spells it; empty when there is none (ASCII letters without regard to case).
    QString findField(const QString& pName) const;
    // Reads the column list again (after a column was added or dropped); the row is let go.
    void refreshFields();

    // Positions on the first row (in row order) whose key column equals pKey; false and no row when there is none.
    bool locate(const QString& pKeyField, const QVariant& pKey);
    // A new row; posted as an insert. Fields not set take the column defaults.
    void append();
    bool hasRow() const { return FState != State::None; }
    bool isNew() const { return FState == State::New; }
    qint64 rowId() const { return FRowId; }

    // Throws std::invalid_argument for a name the table lacks.
    QVariant value(const QString& pField) const;
    // The value as text: a stored value in the engine's own text form, empty for null.
    QString text(const QString& pField) const;
    void setValue(const QString& pField, const QVariant& pValue);

    // Writes the changed fields; after an insert the record stays on the new row.
    void post();
    // Deletes the row the record stands on.
    void remove();

private:
    enum class State { None, Stored, New };

    QString requireField(const QString& pField) const;
    void load();

    SqliteDatabase& FDb;
    QString FTable;
    QStringList FFields;
    State FState = State::None;
    qint64 FRowId = 0;
    QHash<QString, QVariant> FValues;
    QHash<QString, QString> FTexts;
    QStringList FChanged;
};

} // namespace rvln
