/*
 * Runs the contact search and holds its result, the current record and the choice of shown
 * columns. setSearchConnection decides between the file and the server by the connection string
 * stored in the file; the presence of FServer then steers the statement, the run and the details.
 * search keeps the result as long as the statement stays the same. Changing columns works on the
 * fetched records alone, so shownRecords can merge them anew without a query. The result ids and
 * details refer to the current record, which search sets to the first one after each run.
 */
#include "contacts/data/rvlnSearchModel.h"

#include "contacts/data/OdbcConnection.h"
#include "contacts/data/ServerFragment.h"
#include "contacts/data/rvlnSearchGrid.h"
#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"
#include "foundation/qzvGetText.h"

#include <QFileInfo>

namespace rvlnsearch {

namespace {

bool sameAsciiName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TSearchResult runOnFile(rvln::SqliteDatabase& pDb, const TSearchStatement& pStatement)
{
    rvln::SqliteStatement q(pDb, pStatement.Sql);
    // SQLite numbers its parameters from 1, the list of values from 0.
    for (int i = 0; i < pStatement.Values.size(); ++i)
        q.bindValue(i + 1, pStatement.Values[i]);
    TSearchResult result;
    for (int c = 0; c < q.columnCount(); ++c)
        result.Columns << q.columnName(c);
    while (q.next()) {
        QStringList record;
        record.reserve(result.Columns.size());
        for (int c = 0; c < result.Columns.size(); ++c)
            record << (q.isNull(c) ? QString() : q.text(c));
        result.Records << record;
    }
    return result;
}

TSearchResult runOnServer(odbc::OdbcConnection& pServer, const TSearchStatement& pStatement)
{
    // The server call takes its parameters as texts, so each value is converted, numbers included.
    // kServerRowCap goes along as the row limit.
    QStringList values;
    for (const QVariant& value : pStatement.Values)
        values << value.toString();
    odbc::ResultSet rows = pServer.rows(pStatement.Sql, values, kServerRowCap);
    TSearchResult result;
    result.Columns = std::move(rows.columns);
    result.Records = std::move(rows.rows);
    return result;
}

} // namespace

int TSearchResult::column(const QString& pName) const
{
    // With two columns of the same name the first one counts.
    for (int c = 0; c < Columns.size(); ++c)
        if (sameAsciiName(Columns[c], pName))
            return c;
    return -1;
}

QString TSearchResult::text(int pRecord, const QString& pColumn) const
{
    // An unknown column, a record outside the result and a short record all give an empty text.
    // Whoever must tell that from an empty value asks column() first, as resultId does.
    const int c = column(pColumn);
    if (c < 0 || pRecord < 0 || pRecord >= Records.size() || c >= Records[pRecord].size())
        return QString();
    return Records[pRecord][c];
}

TSearchModel::TSearchModel()
{
    // Gives a new model its one criteria row, which removeRow then keeps from disappearing.
    resetCriteria();
}

TSearchModel::~TSearchModel() = default;

// ---- criteria ----

void TSearchModel::resetCriteria()
{
    // Resets the contact types and the rows only; a result already fetched stays until the next
    // search compares statements.
    ContactTypes = QList<bool>(kContactTypeCount, true);
    FRows = {TSearchRow{0, 1, QString()}};
}

void TSearchModel::addRow()
{
    // A new row repeats field and kind of the last one, with an empty term.
    const TSearchRow last = FRows.isEmpty() ? TSearchRow{} : FRows.last();
    FRows << TSearchRow{last.Field, last.Kind, QString()};
}

void TSearchModel::removeRow(int pIndex)
{
    // The last remaining row is not removed.
    if (pIndex >= 0 && pIndex < FRows.size() && FRows.size() > 1)
        FRows.removeAt(pIndex);
}

void TSearchModel::setRowField(int pIndex, int pField)
{
    // An index outside the rows is ignored, here and in the two setters below.
    if (pIndex >= 0 && pIndex < FRows.size())
        FRows[pIndex].Field = pField;
}

void TSearchModel::setRowKind(int pIndex, int pKind)
{
    if (pIndex >= 0 && pIndex < FRows.size())
        FRows[pIndex].Kind = pKind;
}

void TSearchModel::setRowTerm(int pIndex, const QString& pTerm)
{
    if (pIndex >= 0 && pIndex < FRows.size())
        FRows[pIndex].Term = pTerm;
}

// ---- the connection ----

bool TSearchModel::prepareSearch(const QString& pPath)
{
    // The model's own connection is created once and reused; it is closed and opened again only
    // when the path changes. A path that is empty or no file leaves the model without a connection
    // and returns false.
    if (!FOwnConnection)
        FOwnConnection = std::make_unique<rvln::SqliteDatabase>();
    if (pPath.isEmpty() || !QFileInfo(pPath).isFile()) {
        setSearchConnection(nullptr);
        return false;
    }
    if (FOwnConnection->path() != pPath)
        FOwnConnection->close();
    try {
        if (!FOwnConnection->connected())
            FOwnConnection->open(pPath, rvln::TOpenMode::ReadOnly);
    } catch (...) {
        // Detaches the connection before passing the error on, so that a later search returns
        // false instead of using a file that did not open.
        setSearchConnection(nullptr);
        throw;
    }
    setSearchConnection(FOwnConnection.get());
    return true;
}

void TSearchModel::setSearchConnection(rvln::SqliteDatabase* pConnection)
{
    // Everything tied to the old source goes first, and FConnection is set only after the
    // connection string was read and the server object built. If one of these throws, the model
    // has no connection and search returns false. The given connection is not owned and must
    // outlive its use here.
    closeResult();
    FDataSourceEnabled = false;
    FLastStatement.reset();
    FServer.reset();
    FConnection = nullptr;
    if (!pConnection) {
        FDataSourceEnabled = true;
        return;
    }
    const QString connString = rvln::readConnString(*pConnection);
    // kNoValue means that the file names no server; FServer then stays empty and the search runs
    // on the file.
    if (connString != QLatin1String(rvln::kNoValue))
        FServer = std::make_unique<odbc::OdbcConnection>(connString);
    FConnection = pConnection;
    FDataSourceEnabled = true;
}

QString TSearchModel::searchDatabase() const
{
    return FConnection ? FConnection->path() : QString();
}

// ---- the search ----

TSearchStatement TSearchModel::currentStatement() const
{
    // FServer is set only together with FConnection, so the file can be read here for the
    // fragment. The contact types go into the file search alone.
    if (FServer)
        return buildServerSearch(FRows, MatchAll, rvln::readServerFragment(*FConnection, "SearchQueryForm"));
    return buildFileSearch(FRows, MatchAll, contactTypeMask(ContactTypes));
}

bool TSearchModel::search(bool pForce)
{
    if (!FConnection)
        return false;
    FDataSourceEnabled = true;
    try {
        const TSearchStatement statement = currentStatement();
        // An unchanged statement keeps both the result and the current record. pForce runs it
        // again, for instance when the data changed while the criteria did not.
        if (pForce || !FResult || !FLastStatement || *FLastStatement != statement) {
            // The old result is dropped before the run and the statement remembered only after it,
            // so a failed run cannot pass for a finished one.
            closeResult();
            FResult = FServer ? runOnServer(*FServer, statement) : runOnFile(*FConnection, statement);
            FLastStatement = statement;
            FCurrent = FResult->Records.isEmpty() ? -1 : 0;
        }
    } catch (...) {
        closeResult();
        // Makes reportable false after a failure; the next search switches it on again.
        FDataSourceEnabled = false;
        throw;
    }
    return true;
}

void TSearchModel::closeResult()
{
    FResult.reset();
    FLastStatement.reset();
    FCurrent = -1;
}

void TSearchModel::setCurrentRecord(int pRecord)
{
    // A record outside the result leaves the current one as it is.
    if (FResult && pRecord >= 0 && pRecord < FResult->Records.size())
        FCurrent = pRecord;
}

// ---- columns ----

void TSearchModel::setColumnMode(int pMode)
{
    FMode = pMode;
    // Discards the user's own column choice, so the next chooseColumns starts again from the mask
    // of this mode.
    FColumnsChosen = false;
    FShownFields = columnModeMask(pMode);
}

void TSearchModel::chooseColumns()
{
    // Only the first call after a mode change loads the mode's mask; later calls keep what
    // toggleField has changed since.
    if (FColumnsChosen)
        return;
    FShownFields = columnModeMask(FMode);
    FColumnsChosen = true;
}

bool TSearchModel::toggleField(int pField)
{
    if (pField < 0 || pField >= kFieldCount)
        return false;
    // Each field is one bit of the mask. With fields 0 and 2 shown the mask is 5; toggling field 2
    // leaves 1, and toggling field 0 is then refused.
    const int bit = 1 << pField;
    if (FShownFields & bit) {
        // The last shown column stays.
        if ((FShownFields & ~bit) == 0)
            return false;
        FShownFields &= ~bit;
    } else {
        FShownFields |= bit;
    }
    return true;
}

bool TSearchModel::isShownColumn(const QString& pColumn) const
{
    // A result column whose alias belongs to no field counts as not shown.
    const int field = fieldOfAlias(pColumn);
    return field >= 0 && (FShownFields & (1 << field)) != 0;
}

QList<int> TSearchModel::shownRecords() const
{
    if (!FResult)
        return {};
    // The answer holds indexes into the result's records, fit for setCurrentRecord. Only shown
    // columns enter the comparison, so hiding one can merge more records. If the result has no
    // shown column, all records look alike and just the first remains.
    QList<int> shownColumns;
    for (int c = 0; c < FResult->Columns.size(); ++c)
        if (isShownColumn(FResult->Columns[c]))
            shownColumns << c;
    QList<QStringList> texts;
    texts.reserve(FResult->Records.size());
    for (const QStringList& record : FResult->Records) {
        QStringList shown;
        for (int c : shownColumns)
            shown << record.value(c);
        texts << shown;
    }
    return mergedRecords(texts);
}

// ---- the current record ----

bool TSearchModel::reportable() const
{
    return FDataSourceEnabled && FResult && FCurrent >= 0 && FCurrent < FResult->Records.size();
}

qint32 TSearchModel::resultId(const char* pColumn) const
{
    // Three kinds of answer: -1 without a current record, without the column or for a text that is
    // no 32-bit integer; 0 for an empty text, which a NULL in the file also becomes; otherwise the
    // id.
    if (!reportable())
        return -1;
    const QString column = QString::fromLatin1(pColumn);
    if (FResult->column(column) < 0)
        return -1;
    const QString text = FResult->text(FCurrent, column).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Parsed as 64 bits first so that the range can be tested: "3000000000" is a valid number here
    // but gives -1.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        return -1;
    return qint32(value);
}

qint32 TSearchModel::resultContactID() const
{
    return resultId("CID1");
}

qint32 TSearchModel::resultAddressID() const
{
    return resultId("AID1");
}

qint32 TSearchModel::resultPersonID() const
{
    return resultId("PID");
}

QString TSearchModel::resultContactUID() const
{
    return reportable() ? FResult->text(FCurrent, QStringLiteral("CUID")) : QString();
}

std::optional<QString> TSearchModel::details()
{
    if (!FResult)
        return std::nullopt;
    // In server mode the text speaks of the number of records fetched and needs no current record.
    if (FServer)
        return serverResultText(int(FResult->Records.size()));
    if (FCurrent < 0 || !FConnection)
        return std::nullopt;
    const QString contactId = FResult->text(FCurrent, QStringLiteral("CID1"));
    if (contactId.isEmpty())
        return std::nullopt;
    QStringList lines;
    lines << translateText(QStringLiteral("Short name")) + QStringLiteral(": ") +
                 FResult->text(FCurrent, QStringLiteral("CName"));
    lines << QString();
    lines << translateText(QStringLiteral("Contained discounts")) + u':';
    // Reads the discounts from the file at the time of the call, not from the search result, so
    // they can be newer than the row shown.
    rvln::SqliteStatement q(*FConnection,
                            QStringLiteral("SELECT DiscountRel, Name FROM Discounts WHERE ContactID = ?1 "
                                           "ORDER BY DiscountID"));
    q.bindInt(1, contactId.toLongLong());
    bool any = false;
    while (q.next()) {
        any = true;
        lines << QStringLiteral("- ") + q.text(0) + QStringLiteral("% ") + q.text(1);
    }
    if (!any)
        lines << QStringLiteral("- ") + translateText(QStringLiteral("none"));
    return lines.join(u'\n');
}

QString dataBaseErrorText(const QString& pMessage)
{
    return QStringLiteral("EDataBaseError (") + pMessage + QStringLiteral(").");
}

} // namespace rvlnsearch
