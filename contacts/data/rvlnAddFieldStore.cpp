/*
 * Ties the numbered user columns of a table to display names in IntSettings and moves one record's
 * values in and out of them. The column name doubles as the settings key, so either leads to the
 * other without a separate mapping. A new field starts with the free name from nextAddFieldColumn,
 * which addAddField then takes. The list from readAddFields serves both value functions, where a
 * value belongs to the field at the same position.
 */
#include "contacts/data/rvlnAddFieldStore.h"

#include "contacts/data/rvlnRecordGone.h"
#include "contacts/db/SqliteRecord.h"
#include "contacts/db/rvlnColumns.h"
#include "contacts/db/rvln_util.h"

namespace rvln {

namespace {

QString columnPrefix(const QString& pTable)
{
    return QStringLiteral("AF_") + pTable;
}

bool hasColumn(const QStringList& pColumns, const QString& pName)
{
    for (const QString& column : pColumns)
        if (sameIdentifier(column, pName))
            return true;
    return false;
}

} // namespace

QString addFieldKeyColumn(const QString& pTable)
{
    if (pTable == u"Contacts")
        return QStringLiteral("ContactID");
    if (pTable == u"Addresses")
        return QStringLiteral("AddressID");
    if (pTable == u"Persons")
        return QStringLiteral("PersonID");
    return QString();
}

QList<TAddField> readAddFields(SqliteDatabase& pDb, const QString& pTable)
{
    const QString prefix = columnPrefix(pTable);
    // substr keeps "_" a plain character, as LIKE would not.
    SqliteStatement query(pDb, QStringLiteral("SELECT Key, Value FROM IntSettings WHERE substr(Key, 1, ?1) = ?2"));
    // For "Contacts" the prefix is "AF_Contacts", so the first 11 characters of each key are
    // compared with it.
    query.bindInt(1, prefix.size()).bindText(2, prefix);
    QList<TAddField> fields;
    while (query.next()) {
        const QString column = pDb.fieldName(pTable, query.text(0));
        if (!column.isEmpty())
            fields.append({column, query.text(1)});
    }
    return fields;
}

QString nextAddFieldColumn(SqliteDatabase& pDb, const QString& pTable)
{
    const QStringList columns = pDb.tableFields(pTable);
    // Gaps are filled first: with AF_Persons1 and AF_Persons3 present the result is AF_Persons2. A
    // leftover settings row does not block its number.
    for (int n = 1; n <= kMaxAddFields; ++n) {
        const QString name = columnPrefix(pTable) + QString::number(n);
        if (!hasColumn(columns, name))
            return name;
    }
    return QString();
}

bool addAddField(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn, const QString& pName)
{
    SqliteTransaction transaction(pDb);
    if (!addTableColumn(pDb, pTable, pColumn))
        return false;
    writeIntSetting(pDb, pColumn, trimBlanks(pName));
    transaction.commit();
    return true;
}

void renameAddField(SqliteDatabase& pDb, const QString& pColumn, const QString& pName)
{
    writeIntSetting(pDb, pColumn, trimBlanks(pName));
}

bool removeAddField(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn)
{
    SqliteTransaction transaction(pDb);
    // The display name goes only after the column did; a refused drop returns before the commit
    // and keeps both.
    if (!dropUserColumn(pDb, pTable, pColumn))
        return false;
    deleteIntSetting(pDb, pColumn);
    transaction.commit();
    return true;
}

QStringList readAddFieldValues(SqliteDatabase& pDb, const QString& pTable, qint64 pID,
                               const QList<TAddField>& pFields)
{
    SqliteRecord record(pDb, pTable);
    const bool found = record.locate(addFieldKeyColumn(pTable), pID);
    QStringList values;
    // A missing row or column still yields an empty text, so value i stays with field i.
    for (const TAddField& field : pFields)
        values.append(found && !record.findField(field.Column).isEmpty() ? readFieldText(record, field.Column)
                                                                          : QString());
    return values;
}

void writeAddFieldValues(SqliteDatabase& pDb, const QString& pTable, qint64 pID, const QList<TAddField>& pFields,
                         const QStringList& pValues)
{
    SqliteRecord record(pDb, pTable);
    requireRecord(record.locate(addFieldKeyColumn(pTable), pID), pTable, pID);
    // Stops at the shorter list; fields without a value are not written.
    for (int i = 0; i < pFields.size() && i < pValues.size(); ++i)
        writeFieldText(record, pFields[i].Column, trimBlanks(pValues[i]));
    // The stamp follows the post, so a write that throws leaves it alone.
    record.post();
    stampLastChange(&pDb);
}

} // namespace rvln
