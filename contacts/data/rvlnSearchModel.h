#pragma once
// rvlnSearchModel: TSearchModel, everything the contact search dialog knows apart from its widgets. The criteria
// rows, the contact-type checks and the AND/OR choice; the connection the search runs on (the dialog's own
// read-only connection to a file, or one handed over by the main window) and whether that file sends the search
// to its server; the result of the last search with its current record and whether it may be reported; the
// shown columns; the records that show once merged on those columns; the ids and the UID of the current record;
// the details line.
//
// Failure policy: the members that reach the database (prepareSearch, setSearchConnection, search, details)
// throw the engine's or the driver's error (rvln::SqliteError, odbc::OdbcError, std::runtime_error); the model is
// then left without a result to report, and without a connection when handing one over failed. The getters never
// throw: without a reportable current record, or when its value does not read, they give -1 or the empty text.
// The server's connection string is never shown or logged.
//
// Used by the search dialog. Depends on the SQLite wrapper, rvln_util and the ODBC reader; no widgets.

#include "contacts/data/rvlnSearchQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace odbc {
class OdbcConnection;
}
namespace rvln {
class SqliteDatabase;
}

namespace rvlnsearch {

// The rows of the last search: column names in select order and each record's column texts (NULL is empty).
struct TSearchResult {
    QStringList Columns;
    QList<QStringList> Records;

    // The column of that name, ASCII letters without regard to case (as servers name columns); -1 when none.
    int column(const QString& pName) const;
    QString text(int pRecord, const QString& pColumn) const;
};

class TSearchModel {
public:
    TSearchModel();
    ~TSearchModel();
    TSearchModel(const TSearchModel&) = delete;
    TSearchModel& operator=(const TSearchModel&) = delete;

    // ---- criteria ----
    const QList<TSearchRow>& rows() const { return FRows; }
    // Every contact type checked; one row: field 0 (CName), kind 1 (contains), empty term.
    void resetCriteria();
    // A row with the field and kind of the last one and an empty term.
    void addRow();
    // Nothing for an index outside the rows or for the last row left.
    void removeRow(int pIndex);
    void setRowField(int pIndex, int pField);
    void setRowKind(int pIndex, int pKind);
    void setRowTerm(int pIndex, const QString& pTerm);

    QList<bool> ContactTypes = QList<bool>(kContactTypeCount, true);
    bool MatchAll = false;

    // ---- the connection ----
    // The dialog's own connection (made on first use, opened read-only, never creating a file) pointed at the
    // file and handed over. False, and no connection, when no file exists at the path.
    bool prepareSearch(const QString& pPath);
    // Hands over a connection that stays the caller's (nullptr: none). The file's ConnString decides the mode; in
    // server mode the server connection is opened here. Disables the data source while it switches.
    void setSearchConnection(rvln::SqliteDatabase* pConnection);
    bool hasConnection() const { return FConnection != nullptr; }
    bool serverMode() const { return FServer != nullptr; }
    // The path of the connection the search runs on; empty without one.
    QString searchDatabase() const;

    // ---- the search ----
    // Nothing without a connection (false). Otherwise enables the data source, and runs the statement of the
    // criteria when pForce or when it differs from the last one run, the result's first record becoming current
    // (true); an unchanged search keeps its result (true). A failure closes the result and disables the data source.
    bool search(bool pForce);
    // The statement the criteria give in the current mode (the server's fragment read from the file).
    TSearchStatement currentStatement() const;
    const TSearchResult* result() const { return FResult ? &*FResult : nullptr; }
    bool hasRecords() const { return FResult && !FResult->Records.isEmpty(); }
    void closeResult();
    bool dataSourceEnabled() const { return FDataSourceEnabled; }
    void setDataSourceEnabled(bool pEnabled) { FDataSourceEnabled = pEnabled; }

    int currentRecord() const { return FCurrent; }
    // Ignored for an index outside the result.
    void setCurrentRecord(int pRecord);

    // ---- columns ----
    int columnMode() const { return FMode; }
    // The column mode; the shown columns are chosen from it again at the next search.
    void setColumnMode(int pMode);
    // The shown fields, a bit per field index; the mode's mask until the first search after a mode change.
    int shownFields() const { return FShownFields; }
    bool columnsChosen() const { return FColumnsChosen; }
    // The mode's columns become the shown ones when none were chosen since the last mode change.
    void chooseColumns();
    // Shows or hides one field; hiding the last shown field is refused (false).
    bool toggleField(int pField);
    // Whether a result column shows: a field alias whose bit is set.
    bool isShownColumn(const QString& pColumn) const;
    // The records that show: the first of those alike in the shown columns, in record order.
    QList<int> shownRecords() const;

    // ---- the current record ----
    // CID1, AID1 and PID of the current record: -1 while the data source is disabled, without a current record or
    // when the value is no integer; a missing value is 0.
    qint32 resultContactID() const;
    qint32 resultAddressID() const;
    qint32 resultPersonID() const;
    // CUID of the current record; empty in the same cases.
    QString resultContactUID() const;

    // The details line of the current record in the contact file: its short name and its discounts; none when
    // the record has no CID1. In server mode the number of rows read. Throws what the discount query throws.
    std::optional<QString> details();

private:
    qint32 resultId(const char* pColumn) const;
    bool reportable() const;

    QList<TSearchRow> FRows;
    int FMode = 0;
    int FShownFields = 511;
    bool FColumnsChosen = false;

    std::unique_ptr<rvln::SqliteDatabase> FOwnConnection;
    rvln::SqliteDatabase* FConnection = nullptr;
    std::unique_ptr<odbc::OdbcConnection> FServer;

    std::optional<TSearchStatement> FLastStatement;
    std::optional<TSearchResult> FResult;
    int FCurrent = -1;
    bool FDataSourceEnabled = true;
};

// The text the dialogs show for a failed database operation: "EDataBaseError (" + the message + ").".
QString dataBaseErrorText(const QString& pMessage);

} // namespace rvlnsearch
