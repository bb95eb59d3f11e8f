/*
 * Walks the schema's list of standard indexes, either to create them or to look up their names in
 * sqlite_master. The lookup compares names only, not tables or columns.
 */
#include "contacts/db/rvlnIndexes.h"

#include "contacts/db/rvlnSchema.h"

namespace rvln {

void createStandardIndexes(SqliteDatabase& pDb, const QString& pTable)
{
    for (const TIndexDeclaration& index : standardIndexes()) {
        if (!pTable.isEmpty() && !sameIdentifier(pTable, QLatin1StringView(index.Table)))
            continue;
        pDb.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3);")
                        .arg(QLatin1StringView(index.Name), QLatin1StringView(index.Table),
                             QLatin1StringView(index.Columns)));
    }
}

bool hasStandardIndexes(SqliteDatabase& pDb)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND name = ?1"));
    for (const TIndexDeclaration& index : standardIndexes()) {
        // SQLite rejects new bindings on a statement that has been stepped, so it is reset before
        // the next name is bound.
        query.reset();
        query.bindText(1, QString::fromLatin1(index.Name));
        if (!query.next())
            return false;
    }
    query.reset();
    return true;
}

} // namespace rvln
