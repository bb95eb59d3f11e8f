/*
 * Holds one table row in memory and turns edits to it into single INSERT, UPDATE or DELETE
 * statements keyed by rowid. A call to locate or append must come first, since setValue and post
 * throw while the state is None. setValue touches just the copy in memory and notes the field in
 * FChanged; post writes the noted fields, and load then reads the row again. Names are first
 * turned into the table's own spelling, which serves both in the SQL and as the key of FValues and
 * FTexts.
 */
#include "contacts/db/SqliteRecord.h"

#include <stdexcept>

namespace rvln {

SqliteRecord::SqliteRecord(SqliteDatabase& pDb, const QString& pTable) : FDb(pDb)
{
    FTable = pDb.tableName(pTable);
    if (FTable.isEmpty())
        throw SqliteError(QStringLiteral("no such table: %1").arg(pTable), 1);
    refreshFields();
}

QString SqliteRecord::findField(const QString& pName) const
{
    for (const QString& field : FFields) {
        if (sameIdentifier(field, pName))
            return field;
    }
    return QString();
}

void SqliteRecord::refreshFields()
{
    FFields = FDb.tableFields(FTable);
    // The row and its pending edits are dropped because they are keyed by column names that may no
    // longer exist.
    FState = State::None;
    FValues.clear();
    FTexts.clear();
    FChanged.clear();
}

QString SqliteRecord::requireField(const QString& pField) const
{
    const QString field = findField(pField);
    if (field.isEmpty())
        throw std::invalid_argument(QStringLiteral("Field '%1' not found").arg(pField).toStdString());
    return field;
}

bool SqliteRecord::locate(const QString& pKeyField, const QVariant& pKey)
{
    const QString key = requireField(pKeyField);
    // With duplicate keys the lowest rowid wins: if rows 7 and 3 both match, the record stands on
    // 3. A key bound as NULL finds nothing, since "=" is not true for NULL in SQL.
    SqliteStatement query(FDb,
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?1 ORDER BY rowid LIMIT 1")
            .arg(quoteIdentifier(FTable), quoteIdentifier(key)));
    query.bindValue(1, pKey);
    // Cleared before the search, so unposted edits are lost even when no row is found.
    FValues.clear();
    FTexts.clear();
    FChanged.clear();
    if (!query.next()) {
        FState = State::None;
        return false;
    }
    FRowId = query.int64(0);
    FState = State::Stored;
    load();
    return true;
}

void SqliteRecord::load()
{
    // The columns are selected in the order of FFields, which is why result column i belongs to
    // FFields[i] below.
    SqliteStatement query(
        FDb, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(quoteIdentifiers(FFields), quoteIdentifier(FTable)));
    query.bindInt(1, FRowId);
    FValues.clear();
    FTexts.clear();
    if (!query.next()) {
        FState = State::None;
        return;
    }
    for (int i = 0; i < FFields.size(); ++i) {
        FValues.insert(FFields[i], query.value(i));
        FTexts.insert(FFields[i], query.text(i));
    }
}

void SqliteRecord::append()
{
    FState = State::New;
    FRowId = 0;
    FValues.clear();
    FTexts.clear();
    FChanged.clear();
}

QVariant SqliteRecord::value(const QString& pField) const
{
    return FValues.value(requireField(pField));
}

QString SqliteRecord::text(const QString& pField) const
{
    const QString field = requireField(pField);
    // An edited field has no engine text yet, so its text comes from the pending value. It can
    // change on post: "007" bound as text to an INTEGER column reads "007" before and "7" after.
    if (FChanged.contains(field)) {
        const QVariant pending = FValues.value(field);
        return pending.isNull() ? QString() : pending.toString();
    }
    return FTexts.value(field);
}

void SqliteRecord::setValue(const QString& pField, const QVariant& pValue)
{
    if (FState == State::None)
        throw std::logic_error("The record stands on no row");
    const QString field = requireField(pField);
    FValues.insert(field, pValue);
    // A field set twice is listed once with its latest value; a second entry would name the column
    // twice in the statement.
    if (!FChanged.contains(field))
        FChanged.append(field);
}

void SqliteRecord::post()
{
    if (FState == State::None)
        throw std::logic_error("The record stands on no row");
    if (FState == State::New) {
        QString sql;
        // An INSERT with an empty column list is not valid SQL, so a new row without edits needs
        // this form.
        if (FChanged.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(FTable));
        } else {
            QStringList params;
            // SQLite numbers parameters from 1, so two edited fields give "?1,?2" and field i is
            // bound at i + 1.
            for (int i = 0; i < FChanged.size(); ++i)
                params.append(QStringLiteral("?%1").arg(i + 1));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(FTable), quoteIdentifiers(FChanged), params.join(u','));
        }
        SqliteStatement insert(FDb, sql);
        for (int i = 0; i < FChanged.size(); ++i)
            insert.bindValue(i + 1, FValues.value(FChanged[i]));
        insert.run();
        // The id is kept per connection, so it is read before another insert can replace it. As
        // the state becomes Stored, a second post updates this row instead of inserting another.
        FRowId = FDb.lastInsertRowId();
        FState = State::Stored;
    } else if (!FChanged.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < FChanged.size(); ++i)
            sets.append(QStringLiteral("%1 = ?%2").arg(quoteIdentifier(FChanged[i])).arg(i + 1));
        // The rowid takes the number after the last field: with two edits the statement ends in
        // "WHERE rowid = ?3".
        SqliteStatement update(FDb,
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                .arg(quoteIdentifier(FTable), sets.join(u','))
                .arg(FChanged.size() + 1));
        for (int i = 0; i < FChanged.size(); ++i)
            update.bindValue(i + 1, FValues.value(FChanged[i]));
        update.bindInt(FChanged.size() + 1, FRowId);
        update.run();
    }
    // Reached only when the write did not throw; after an exception the edits are still pending
    // and post can be tried again.
    FChanged.clear();
    // Read back what the engine stored (column affinity, defaults).
    load();
}

void SqliteRecord::remove()
{
    // A row still in state New is refused too, as it has no rowid in the table yet.
    if (FState != State::Stored)
        throw std::logic_error("The record stands on no stored row");
    SqliteStatement del(FDb, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdentifier(FTable)));
    del.bindInt(1, FRowId);
    del.run();
    FState = State::None;
    FValues.clear();
    FTexts.clear();
    FChanged.clear();
}

} // namespace rvln
