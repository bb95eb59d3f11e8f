#pragma once
// rvlnOverview: the contact overview of the main window without its widgets: one row per contact and address
// (CID1, AID1, CName, ExtID, AName, AStreet, ACity), read from the file or, in server mode, from the stored
// fragment "SearchOverviewMode2" run on the server; sorted and optionally filtered by one of the five shown
// columns. Only those five aliases ever reach a statement as names; the quick-search pattern is a bound value.
// The grid binds to TOverviewModel. Depends on the SQLite wrapper, the ODBC reader and QtCore; no widgets.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace odbc {
class OdbcConnection;
}

namespace rvln {

class SqliteDatabase;

// The result columns, in select order.
enum TOverviewColumn { ovCID1, ovAID1, ovCName, ovExtID, ovAName, ovAStreet, ovACity, kOverviewColumnCount };

// The fields of the five grid columns, in grid order: CName, ExtID, AName, AStreet, ACity.
const QStringList& overviewGridFields();
// The field to sort and search by: pField when it is one of the five (exact letters), else "CName".
QString overviewSortField(const QString& pField);

// The LIKE pattern of a quick-search text: none for an empty text; otherwise the trimmed text with every "*" as
// "%" and a "%" appended when it holds none.
std::optional<QString> quickSearchPattern(const QString& pText);

// The statements (the filter as parameter ?1 when pFiltered).
QString overviewStatement(const QString& pSortField, bool pFiltered);
QString serverOverviewStatement(const QString& pFragment, const QString& pSortField, bool pFiltered);

using TOverviewRows = QList<QStringList>;

TOverviewRows readOverview(SqliteDatabase& pDb, const QString& pSortField, const std::optional<QString>& pPattern);
// At most pMaxRows rows (0: all), counted by the driver.
TOverviewRows readServerOverview(odbc::OdbcConnection& pServer, const QString& pFragment, const QString& pSortField,
                                 const std::optional<QString>& pPattern, int pMaxRows);

// The row whose AID1 is pAddressID; 0 when none is (the first row), -1 for no rows.
int overviewRowToSelect(const TOverviewRows& pRows, qint64 pAddressID);
// A row's id column as a number; 0 when it is empty or no integer.
qint32 overviewId(const QStringList& pRow, TOverviewColumn pColumn);

// The overview's rows for the grid: the five shown columns as texts; titles are the fields' labels.
class TOverviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(TOverviewRows pRows);
    const TOverviewRows& rows() const { return FRows; }

    int rowCount(const QModelIndex& pParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& pParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& pIndex, int pRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override;

private:
    TOverviewRows FRows;
};

} // namespace rvln
