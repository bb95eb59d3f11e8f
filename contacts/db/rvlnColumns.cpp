/*
 * Adds a column with ALTER TABLE and drops one by copying the table aside, recreating it and
 * copying the rows back. The checks come before the transaction, so a refusal returns false
 * without having written anything. dropUserColumn is a stricter gate in front of dropTableColumn.
 */
#include "contacts/db/rvlnColumns.h"

#include "contacts/db/rvlnIndexes.h"
#include "contacts/db/rvlnSchema.h"

#include <QStringList>

namespace rvln {

namespace {

// QStringList::contains would by default tell "name2" from "Name2", which SQLite treats as one
// column, hence the comparison through sameIdentifier.
bool containsIdentifier(const QStringList& pNames, const QString& pName)
{
    for (const QString& name : pNames) {
        if (sameIdentifier(name, pName))
            return true;
    }
    return false;
}

// The file's own spelling of the table; throws when there is none, as a statement on it would.
QString existingTable(SqliteDatabase& pDb, const QString& pTable)
{
    const QString table = pDb.tableName(pTable);
    if (table.isEmpty())
        throw SqliteError(QStringLiteral("no such table: %1").arg(pTable), 1);
    return table;
}

} // namespace

bool isValidNewColumnName(const QString& pName)
{
    if (pName.isEmpty())
        return false;
    for (qsizetype i = 0; i < pName.size(); ++i) {
        const char16_t c = pName[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit may not lead: "A1" passes and "1A" fails. Letters outside ASCII fail as well.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool addTableColumn(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn)
{
    if (!isValidNewColumnName(pColumn))
        return false;
    // Resolved before tableFields is asked, so a missing table raises an error rather than looking
    // like a table without columns.
    const QString table = existingTable(pDb, pTable);
    if (containsIdentifier(pDb.tableFields(table), pColumn))
        return false;
    SqliteTransaction transaction(pDb);
    pDb.execute(QStringLiteral("ALTER TABLE %1\nADD %2 VARCHAR").arg(quoteIdentifier(table), quoteIdentifier(pColumn)));
    transaction.commit();
    return true;
}

bool dropTableColumn(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn)
{
    const QString table = existingTable(pDb, pTable);
    const QStringList fields = pDb.tableFields(table);
    if (!containsIdentifier(fields, pColumn))
        return false;
    if (containsIdentifier(declaredColumns(table), pColumn))
        return false;

    QStringList kept;
    for (const QString& field : fields) {
        if (!sameIdentifier(field, pColumn))
            kept.append(field);
    }
    if (kept.size() < 2)
        return false;

    // The standard columns are declared as a new file declares them; older standard columns (Name2, Salutation2)
    // thereby vanish too. Other columns follow by name alone, as they always have.
    const QString declaration = tableDeclaration(table);
    // This list is wider than declaredColumns, as it also names the older standard columns. A
    // table without a declaration gets its definitions from the remaining names alone.
    const QStringList standard = standardColumns(table);
    QStringList newColumns;
    QStringList newDefinitions;
    if (!declaration.isEmpty()) {
        newDefinitions.append(declaration);
        newColumns = declaredColumns(table);
    }
    for (const QString& field : kept) {
        // Declared columns are already in the declaration, and naming them again would make CREATE
        // TABLE fail.
        if (containsIdentifier(standard, field))
            continue;
        newDefinitions.append(quoteIdentifier(field));
        newColumns.append(field);
    }
    // Only columns present on both sides can be copied. Say the table has Name, Name2, X and Y,
    // only Name is declared, Name2 is an older standard column and X is dropped: kept is Name,
    // Name2, Y and copied is Name, Y. A declared column that the old table lacked is created but
    // not filled from it.
    QStringList copied;
    for (const QString& column : newColumns) {
        if (containsIdentifier(kept, column))
            copied.append(column);
    }

    // The schema prefixes matter because SQLite looks up a bare name in temp before main, so a
    // temporary table of the same name would otherwise be hit.
    const QString source = QStringLiteral("main.") + quoteIdentifier(table);
    const QString backup = QStringLiteral("temp.") + quoteIdentifier(table + QStringLiteral("_backup"));
    // The original is dropped before its replacement exists, so these steps must stand or fall
    // together; an exception on the way leaves without the commit.
    SqliteTransaction transaction(pDb);
    pDb.execute(QStringLiteral("CREATE TEMPORARY TABLE %1(%2)")
                    .arg(quoteIdentifier(table + QStringLiteral("_backup")), quoteIdentifiers(kept)));
    pDb.execute(QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3").arg(backup, quoteIdentifiers(kept), source));
    pDb.execute(QStringLiteral("DROP TABLE %1").arg(source));
    pDb.execute(QStringLiteral("CREATE TABLE %1(%2)").arg(source, newDefinitions.join(u',')));
    pDb.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(source, quoteIdentifiers(copied), backup));
    pDb.execute(QStringLiteral("DROP TABLE %1").arg(backup));
    // The old table's indexes went with it.
    createStandardIndexes(pDb, table);
    transaction.commit();
    return true;
}

bool dropUserColumn(SqliteDatabase& pDb, const QString& pTable, const QString& pColumn)
{
    const QString table = pDb.tableName(pTable);
    if (!isUserColumnTable(table))
        return false;
    // dropTableColumn refuses declared columns only, so the older standard ones have to be held
    // back here.
    if (containsIdentifier(standardColumns(table), pColumn))
        return false;
    return dropTableColumn(pDb, table, pColumn);
}

} // namespace rvln
