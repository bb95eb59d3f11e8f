/*
 * Reads and edits text-block rows through one short-lived prepared statement per call, with the
 * caller's values bound by number. The store keeps no rows itself, only the reference to the
 * connection, so each call sees the table as it then is, and the connection must outlive the
 * store. Ids travel as text in both directions.
 */
#include "contacts/data/rvlnTextblockStore.h"

#include <stdexcept>

namespace rvln {

QList<TTextblockRow> TTextblockStore::list()
{
    QList<TTextblockRow> rows;
    SqliteStatement q(FDb, QStringLiteral("SELECT TextID, Language, ShortName FROM Textblocks WHERE TextID > 0"));
    while (q.next())
        rows.append({q.text(0), q.text(1), q.text(2)});
    return rows;
}

QString TTextblockStore::text(const QString& pTextID)
{
    SqliteStatement q(FDb, QStringLiteral("SELECT Textblock FROM Textblocks WHERE TextID = ?1"));
    q.bindText(1, pTextID);
    return q.next() ? q.text(0) : QString();
}

bool TTextblockStore::isTaken(const QString& pShortName, const QString& pLanguage, const QString& pTextID)
{
    // TRIM is applied to the stored name alone, so pShortName must arrive trimmed: a stored " Hi "
    // matches "Hi" but never " Hi ".
    SqliteStatement q(FDb, QStringLiteral("SELECT 1 FROM Textblocks WHERE TRIM(ShortName) = ?1 "
                                          "AND IFNULL(Language, '') = ?2 AND TextID <> ?3 LIMIT 1"));
    q.bindText(1, pShortName).bindText(2, pLanguage).bindText(3, pTextID);
    return q.next();
}

void TTextblockStore::update(const QString& pTextID, const QString& pLanguage, const QString& pShortName,
                             const QString& pText)
{
    SqliteStatement q(FDb, QStringLiteral("UPDATE Textblocks SET Language = ?1, ShortName = ?2, Textblock = ?3 "
                                          "WHERE TextID = ?4"));
    q.bindText(1, pLanguage).bindText(2, pShortName).bindText(3, pText).bindText(4, pTextID);
    q.run();
    // The count covers rows matched, even when the new values equal the old ones, so zero means
    // that no row has this id.
    if (FDb.changes() == 0)
        throw std::runtime_error(QStringLiteral("The text block %1 no longer exists.").arg(pTextID).toStdString());
}

QString TTextblockStore::insertEmpty()
{
    SqliteStatement q(FDb, QStringLiteral("INSERT INTO Textblocks (ShortName) VALUES (NULL)"));
    q.run();
    // Relies on TextID being the table's row id, and on no other insert running on this connection
    // in between.
    return QString::number(FDb.lastInsertRowId());
}

void TTextblockStore::remove(const QString& pTextID)
{
    SqliteStatement q(FDb, QStringLiteral("DELETE FROM Textblocks WHERE TextID = ?1"));
    q.bindText(1, pTextID).run();
}

} // namespace rvln
