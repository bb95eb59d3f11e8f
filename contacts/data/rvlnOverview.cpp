/*
 * Builds and runs the query for the overview of contacts and their addresses, on the local SQLite
 * file or on an ODBC server, and offers the rows to a view through a table model. Both routes
 * select the same columns in the same order and deliver rows of equal width, so the code after
 * them need not know the source. The sort field becomes part of the SQL text and is therefore
 * checked against the grid's field list, while the search pattern is a bound parameter.
 */
#include "contacts/data/rvlnOverview.h"

#include "contacts/data/OdbcConnection.h"
#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"

namespace rvln {

namespace {

// Rows are indexed with TOverviewColumn, so this order must agree with it. The two ids come first;
// the rest follow the order of overviewGridFields.
constexpr const char* kSelectedColumns = "CID1, AID1, CName, ExtID, AName, AStreet, ACity";

} // namespace

const QStringList& overviewGridFields()
{
    static const QStringList fields{QStringLiteral("CName"), QStringLiteral("ExtID"), QStringLiteral("AName"),
                                    QStringLiteral("AStreet"), QStringLiteral("ACity")};
    return fields;
}

QString overviewSortField(const QString& pField)
{
    // A column name cannot be a bound parameter, so only the listed names get into the SQL. The
    // match is case-sensitive, and anything else, empty text included, becomes CName.
    return overviewGridFields().contains(pField) ? pField : QStringLiteral("CName");
}

std::optional<QString> quickSearchPattern(const QString& pText)
{
    // Tested before trimming: text of blanks only still counts as a search and ends up as "%",
    // which leaves out rows whose searched column is NULL.
    if (pText.isEmpty())
        return std::nullopt;
    QString pattern = pText.trimmed();
    pattern.replace(u'*', u'%');
    // Without a wildcard the search means "begins with": "Mey" becomes "Mey%". "*berg" becomes
    // "%berg" and gets nothing appended, so it finds endings.
    if (!pattern.contains(u'%'))
        pattern += u'%';
    return pattern;
}

QString overviewStatement(const QString& pSortField, bool pFiltered)
{
    // The LEFT JOINs keep contacts that have no external id or no address, with NULL in those
    // columns. A contact with one external id and three addresses gives three rows.
    const QString field = overviewSortField(pSortField);
    QString sql = QStringLiteral(
                      "SELECT %1 FROM "
                      "(SELECT Contacts.ContactID AS CID1, Contacts.ShortName AS CName, ExternalIDs.ExternalID AS ExtID "
                      "FROM Contacts LEFT JOIN ExternalIDs ON Contacts.ContactID = ExternalIDs.ContactID) AS t1, "
                      "(SELECT Contacts.ContactID AS CID2, Addresses.AddressID AS AID1, Addresses.Name AS AName, "
                      "Addresses.Street AS AStreet, Addresses.City AS ACity "
                      "FROM Contacts LEFT JOIN Addresses ON Contacts.ContactID = Addresses.ContactID) AS t2 "
                      "WHERE CID1 = CID2")
                      .arg(QLatin1String(kSelectedColumns));
    if (pFiltered)
        sql += QStringLiteral(" AND %1 LIKE ?1").arg(field);
    return sql + QStringLiteral(" ORDER BY ") + field;
}

// pFragment must be a SELECT whose result columns bear the names in kSelectedColumns. Both texts
// go into one arg call, which does not search inserted text for markers, so a "%1" within the
// fragment stays as it is.
QString serverOverviewStatement(const QString& pFragment, const QString& pSortField, bool pFiltered)
{
    const QString field = overviewSortField(pSortField);
    // The stored fragment runs as it is stored: it is the database owner's text, not the user's.
    QString sql = QStringLiteral("SELECT %1 FROM (%2) t1").arg(QLatin1String(kSelectedColumns), pFragment);
    if (pFiltered)
        sql += QStringLiteral(" WHERE %1 LIKE ?").arg(field);
    return sql + QStringLiteral(" ORDER BY ") + field;
}

TOverviewRows readOverview(SqliteDatabase& pDb, const QString& pSortField, const std::optional<QString>& pPattern)
{
    // The statement contains ?1 only when a pattern is given, so the flag and the binding depend
    // on the same optional.
    SqliteStatement query(pDb, overviewStatement(pSortField, pPattern.has_value()));
    if (pPattern)
        query.bindText(1, *pPattern);
    TOverviewRows rows;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < kOverviewColumnCount; ++c)
            row << (query.isNull(c) ? QString() : query.text(c));
        rows << row;
    }
    return rows;
}

TOverviewRows readServerOverview(odbc::OdbcConnection& pServer, const QString& pFragment, const QString& pSortField,
                                 const std::optional<QString>& pPattern, int pMaxRows)
{
    const odbc::ResultSet result = pServer.rows(serverOverviewStatement(pFragment, pSortField, pPattern.has_value()),
                                                pPattern ? QStringList{*pPattern} : QStringList{}, pMaxRows);
    TOverviewRows rows;
    for (const QStringList& cells : result.rows) {
        // Cuts surplus columns and pads short rows, since overviewRowToSelect indexes the cells
        // without a check of its own.
        QStringList row = cells.mid(0, kOverviewColumnCount);
        while (row.size() < kOverviewColumnCount)
            row << QString();
        rows << row;
    }
    return rows;
}

int overviewRowToSelect(const TOverviewRows& pRows, qint64 pAddressID)
{
    if (pRows.isEmpty())
        return -1;
    for (int r = 0; r < pRows.size(); ++r) {
        // A contact without an address has empty text here; without ok it would read as 0 and
        // match a pAddressID of 0.
        bool ok = false;
        const qint64 id = pRows[r][ovAID1].toLongLong(&ok);
        if (ok && id == pAddressID)
            return r;
    }
    // An address that is not listed selects the first row; -1 is left for an empty list.
    return 0;
}

qint32 overviewId(const QStringList& pRow, TOverviewColumn pColumn)
{
    bool ok = false;
    // value() gives empty text for a column the row lacks, so a missing cell, an empty one and one
    // that is no number all end as 0.
    const qint32 id = pRow.value(pColumn).trimmed().toInt(&ok);
    return ok ? id : 0;
}

void TOverviewModel::setRows(TOverviewRows pRows)
{
    // The rows may be swapped only between these two calls; the reset invalidates the indexes
    // views hold, so a selection has to be made anew.
    beginResetModel();
    FRows = std::move(pRows);
    endResetModel();
}

int TOverviewModel::rowCount(const QModelIndex& pParent) const
{
    // A flat table has no children, so any valid parent must answer 0.
    return pParent.isValid() ? 0 : int(FRows.size());
}

int TOverviewModel::columnCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : int(overviewGridFields().size());
}

QVariant TOverviewModel::data(const QModelIndex& pIndex, int pRole) const
{
    if (!pIndex.isValid() || pRole != Qt::DisplayRole || pIndex.row() >= FRows.size())
        return {};
    // Grid column 0 is CName. The offset skips the two ids, which stay in the row for lookups but
    // are not displayed.
    return FRows[pIndex.row()].value(ovCName + pIndex.column());
}

QVariant TOverviewModel::headerData(int pSection, Qt::Orientation pOrientation, int pRole) const
{
    if (pOrientation != Qt::Horizontal || pRole != Qt::DisplayRole || pSection < 0 ||
        pSection >= overviewGridFields().size())
        return {};
    return getFieldCaption(overviewGridFields()[pSection]);
}

} // namespace rvln
