/*
 * Runs parameterised queries against a server through the wide ODBC interface and returns the
 * cells as trimmed texts. The constructor checks the connection string, then allocates the
 * environment, sets its version, allocates the connection and connects, an order that ODBC
 * requires. firstRow and rows each create a local Statement that is prepared, bound, executed and
 * fetched, and freed on return, so no statement outlives its call. Failing ODBC calls that go
 * through check become an OdbcError carrying the driver's diagnostics, while optional attributes
 * are set without looking at the result.
 */
#include "contacts/data/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <memory>
#include <vector>

// wide and fromWide move code units between QString and ODBC buffers one for one; with a wider
// SQLWCHAR the cast in fromWide would read wrong characters.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC API must use UTF-16 code units");

namespace odbc {

namespace {

// The waits a caller of the original server access got by default: 15 s to connect, 30 s per query.
constexpr SQLULEN kLoginTimeoutSeconds = 15;
constexpr SQLULEN kQueryTimeoutSeconds = 30;

// SQLFreeHandle must be told the kind of handle, so the deleter carries it. The pointer type is
// void because ODBC handles are opaque pointers.
struct HandleDeleter {
    SQLSMALLINT type;
    void operator()(SQLHANDLE h) const
    {
        if (h != SQL_NULL_HANDLE)
            SQLFreeHandle(type, h);
    }
};
using HandlePtr = std::unique_ptr<void, HandleDeleter>;

std::vector<SQLWCHAR> wide(const QString& text)
{
    // The extra element stays 0 and ends the text for calls that are given SQL_NTS instead of a
    // length.
    std::vector<SQLWCHAR> out(text.size() + 1, 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[i].unicode();
    return out;
}

QString fromWide(const SQLWCHAR* data, qsizetype length)
{
    // The length counts code units, not bytes, and the characters are copied, so the caller's
    // buffer may be reused at once.
    return QString(reinterpret_cast<const QChar*>(data), length);
}

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QString message;
    // Diagnostic records are numbered from 1, and one failure can leave several; the loop joins
    // them until ODBC reports no further record.
    for (SQLSMALLINT record = 1;; ++record) {
        // An SQLSTATE has five characters, plus one for the terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &nativeError, text,
                                            SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (!message.isEmpty())
            message += QStringLiteral("; ");
        // For a text that was cut, ODBC reports the full length, which can exceed the buffer. The
        // limit of 1023 keeps the copy inside it, without the terminator.
        message += fromWide(state, 5) + QStringLiteral(": ") + fromWide(text, qMin<qsizetype>(length, std::size(text) - 1));
    }
    return message.isEmpty() ? QStringLiteral("unknown ODBC error") : message;
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what)
{
    // SQL_SUCCESS_WITH_INFO counts as success. The handle passed in must be the one on which ODBC
    // recorded the error, which for a failed allocation is the parent handle.
    if (!SQL_SUCCEEDED(rc))
        throw OdbcError(std::string(what) + " failed: " + diagnostics(type, handle).toStdString());
}

// The value of one "keyword=value" attribute: blanks around it dropped, a {braced} value unbraced ("}}" stands
// for "}"). pos is at the value's start and ends after its ";" (or at the end).
QString attributeValue(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    QString value;
    if (pos < text.size() && text[pos] == u'{') {
        // Inside braces a ";" belongs to the value. "{a}}b;c};" gives "a}b;c": the doubled brace
        // stands for one, and the single brace before the last ";" ends the value.
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] == u'}') {
                if (pos + 1 < text.size() && text[pos + 1] == u'}') {
                    value += u'}';
                    ++pos;
                    continue;
                }
                ++pos;
                break;
            }
            value += text[pos];
        }
        // Anything between the closing brace and the next ";" is dropped, so the caller continues
        // at a keyword.
        while (pos < text.size() && text[pos] != u';')
            ++pos;
    } else {
        const qsizetype end = text.indexOf(u';', pos);
        // Without a further ";" the value is the rest of the text, which mid() returns for a
        // length of -1.
        value = text.mid(pos, end < 0 ? -1 : end - pos);
        pos = end < 0 ? text.size() : end;
    }
    if (pos < text.size())
        ++pos; // the ";"
    return value.trimmed();
}

} // namespace

void checkConnectionString(const QString& connectionString)
{
    // The string is later passed as zero-terminated, so a NUL would make ODBC read a shorter
    // string than the one checked here.
    if (connectionString.contains(QChar(u'\0')))
        throw OdbcError("The connection string of the contact server holds a NUL character.");
    bool driverGiven = false, driverNamed = false, dsnNamed = false;
    for (qsizetype pos = 0; pos < connectionString.size();) {
        const qsizetype eq = connectionString.indexOf(u'=', pos);
        const qsizetype semicolon = connectionString.indexOf(u';', pos);
        // The next ";" comes before the next "=", or there is no "=" left; without this test the
        // keyword would span two parts.
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {
            // A part without "=": skipped, as the driver manager does.
            pos = semicolon < 0 ? connectionString.size() : semicolon + 1;
            continue;
        }
        const QString keyword = connectionString.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        const QString value = attributeValue(connectionString, pos);
        if (keyword.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0) {
            driverGiven = true;
            driverNamed = !value.isEmpty();
            // An empty DRIVER settles the outcome, so the remaining parts need no reading.
            if (!driverNamed)
                break;
        } else if (keyword.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) {
            dsnNamed = !value.isEmpty();
        }
    }
    // A given DRIVER outweighs the DSN: "DRIVER=;DSN=x" is refused although it names a source,
    // while "DRIVER={X};DSN=" passes.
    if (driverGiven ? !driverNamed : !dsnNamed)
        throw OdbcError("The connection string of the contact server names no ODBC driver (DRIVER=) and no data "
                        "source (DSN=).");
}

// Members are destroyed in reverse order, so the connection handle is freed before the environment
// it was allocated from. The destructor body runs before both, because ODBC wants a connection
// disconnected before its handle is freed.
struct OdbcConnection::Handles {
    HandlePtr env{SQL_NULL_HANDLE, {SQL_HANDLE_ENV}};
    HandlePtr dbc{SQL_NULL_HANDLE, {SQL_HANDLE_DBC}};
    // Set only after connecting succeeded, so a failed attempt frees its handles without a
    // disconnect.
    bool connected = false;

    ~Handles()
    {
        if (connected)
            SQLDisconnect(dbc.get());
    }
};

OdbcConnection::OdbcConnection(const QString& connectionString) : m_handles(std::make_unique<Handles>())
{
    // Checked before any handle exists. If a later step throws, the destructor of this class does
    // not run, but m_handles is already built and frees what was allocated so far.
    checkConnectionString(connectionString);
    SQLHANDLE env = SQL_NULL_HANDLE;
    // There is no handle yet to ask for diagnostics, so the message is fixed.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw OdbcError("ODBC environment could not be allocated");
    m_handles->env.reset(env);
    // The version must be set before a connection handle can be allocated from this environment.
    check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env, "SQLSetEnvAttr");

    SQLHANDLE dbc = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
    m_handles->dbc.reset(dbc);
    // Not every driver knows the attribute; connecting still works without it.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);

    // A modifiable copy, since the ODBC call takes a non-const pointer.
    std::vector<SQLWCHAR> in = wide(connectionString);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    // No prompt: a server the string cannot reach fails instead of asking the user.
    check(SQLDriverConnectW(dbc, nullptr, in.data(), SQL_NTS, out, SQLSMALLINT(std::size(out)), &outLength,
                            SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "Connecting to the contact server");
    // The completed connection string (out) is dropped unread: it may hold the password.
    m_handles->connected = true;
}

OdbcConnection::~OdbcConnection() = default;

namespace {

// One statement of the connection: prepared, its values bound, run; the values' buffers live as long as it does.
class Statement {
public:
    Statement(SQLHANDLE dbc, const QString& sql)
    {
        SQLHANDLE handle = SQL_NULL_HANDLE;
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        m_stmt.reset(handle);
        // The result is ignored: a driver without this attribute still runs the query, just
        // without the limit.
        SQLSetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(kQueryTimeoutSeconds), 0);
        std::vector<SQLWCHAR> text = wide(sql);
        check(SQLPrepareW(handle, text.data(), SQL_NTS), SQL_HANDLE_STMT, handle, "SQLPrepare");
    }

    SQLHANDLE handle() const { return m_stmt.get(); }

    // Drivers that know the attribute stop at the cap themselves; the fetch loop stops there as well.
    void capRows(int maxRows)
    {
        if (maxRows > 0)
            SQLSetStmtAttr(handle(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(SQLULEN(maxRows)), 0);
    }

    void bindInteger(SQLUSMALLINT marker, qint64 value)
    {
        // ODBC stores the addresses given to SQLBindParameter and reads them when the statement is
        // executed, so each value gets its own heap block that stays put while the vector grows.
        // Markers count from 1.
        m_integers.push_back(std::make_unique<Integer>(Integer{value, 0}));
        Integer& slot = *m_integers.back();
        check(SQLBindParameter(handle(), marker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &slot.value, 0,
                               &slot.indicator),
              SQL_HANDLE_STMT, handle(), "SQLBindParameter");
    }

    void bindText(SQLUSMALLINT marker, const QString& value)
    {
        // The indicator is the length in bytes without the terminator: "abc" gives 6, while its
        // buffer takes 8.
        m_texts.push_back(std::make_unique<Text>(Text{wide(value), SQLLEN(value.size() * sizeof(SQLWCHAR))}));
        Text& slot = *m_texts.back();
        // Long terms go as long texts: a server refuses a plain text parameter above 4000 characters.
        const SQLSMALLINT type = value.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // The column size is given in characters and kept at 1 or more, because drivers may refuse
        // a size of 0, which an empty text would otherwise produce.
        check(SQLBindParameter(handle(), marker, SQL_PARAM_INPUT, SQL_C_WCHAR, type,
                               SQLULEN(std::max<qsizetype>(value.size(), 1)), 0, slot.buffer.data(),
                               SQLLEN(slot.buffer.size() * sizeof(SQLWCHAR)), &slot.indicator),
              SQL_HANDLE_STMT, handle(), "SQLBindParameter");
    }

    void execute() { check(SQLExecute(handle()), SQL_HANDLE_STMT, handle(), "SQLExecute"); }

    // False when no row is left.
    bool fetch()
    {
        // SQL_NO_DATA is not a success code, so it has to be sorted out before check, which would
        // turn the normal end of the rows into an error.
        const SQLRETURN fetched = SQLFetch(handle());
        if (fetched == SQL_NO_DATA)
            return false;
        check(fetched, SQL_HANDLE_STMT, handle(), "SQLFetch");
        return true;
    }

    QStringList columnNames()
    {
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(handle(), &columns), SQL_HANDLE_STMT, handle(), "SQLNumResultCols");
        QStringList names;
        // Column numbers start at 1 in ODBC, while the returned list starts at 0, so name i
        // belongs to column i + 1.
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            check(SQLDescribeColW(handle(), c, name, SQLSMALLINT(std::size(name)), &nameLength, &dataType, &size,
                                  &digits, &nullable),
                  SQL_HANDLE_STMT, handle(), "SQLDescribeCol");
            // A longer name is cut to 255 characters, since the reported length can be larger than
            // the buffer.
            names << fromWide(name, qMin<qsizetype>(nameLength, std::size(name) - 1));
        }
        return names;
    }

    // The current row's value of column c (from 1) as text with blanks at both ends removed; NULL is empty.
    QString cell(SQLUSMALLINT c)
    {
        // Long texts come in pieces; each call fills the buffer and reports what is left.
        QString cell;
        // A piece holds at most 511 characters, because the 512th place is the terminator. A text
        // of 1300 characters arrives as 511, 511 and 278, with 2600, 1578 and 556 bytes reported
        // as left before each piece.
        for (;;) {
            SQLWCHAR buffer[512];
            SQLLEN length = 0;
            const SQLRETURN rc = SQLGetData(handle(), c, SQL_C_WCHAR, buffer, sizeof(buffer), &length);
            // Comes when a previous call already delivered the last of the value.
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, handle(), "SQLGetData");
            // The length is a marker here and not a size, so it must be tested before any
            // arithmetic with it.
            if (length == SQL_NULL_DATA)
                break;
            const qsizetype capacity = qsizetype(std::size(buffer)) - 1;
            // SQL_NO_TOTAL means the driver cannot tell how much is left. In that case, and when
            // more is left than fits, the buffer is full.
            const qsizetype got = (length == SQL_NO_TOTAL || length / qsizetype(sizeof(SQLWCHAR)) > capacity)
                                      ? capacity
                                      : length / qsizetype(sizeof(SQLWCHAR));
            cell += fromWide(buffer, got);
            // Truncation is reported as success with info; plain success means this was the last
            // piece.
            if (rc != SQL_SUCCESS_WITH_INFO)
                break;
        }
        return cell.trimmed();
    }

private:
    struct Integer {
        SQLBIGINT value;
        SQLLEN indicator;
    };
    // Keeps the text and its byte length together, as both must stay valid until execution.
    struct Text {
        std::vector<SQLWCHAR> buffer;
        SQLLEN indicator;
    };

    HandlePtr m_stmt{SQL_NULL_HANDLE, {SQL_HANDLE_STMT}};
    // Bound buffers must not move while the statement may read them.
    std::vector<std::unique_ptr<Integer>> m_integers;
    std::vector<std::unique_ptr<Text>> m_texts;
};

} // namespace

// The statement must have exactly one parameter marker, which takes the id. No row gives nullopt,
// which a caller can tell from a row of empty values.
std::optional<Row> OdbcConnection::firstRow(const QString& sql, qint64 id)
{
    Statement stmt(m_handles->dbc.get(), sql);
    stmt.bindInteger(1, id);
    stmt.execute();
    if (!stmt.fetch())
        return std::nullopt;
    const QStringList names = stmt.columnNames();
    Row row;
    // Cells are read once each and from left to right: some drivers allow SQLGetData only in
    // ascending column order, and a second read of a cell would continue it instead of starting
    // over.
    for (qsizetype c = 0; c < names.size(); ++c)
        row.set(names[c], stmt.cell(SQLUSMALLINT(c + 1)));
    return row;
}

ResultSet OdbcConnection::rows(const QString& sql, const QStringList& params, int maxRows)
{
    Statement stmt(m_handles->dbc.get(), sql);
    stmt.capRows(maxRows);
    // The values go in as text in marker order, so params must hold one entry for each marker in
    // the statement.
    for (qsizetype i = 0; i < params.size(); ++i)
        stmt.bindText(SQLUSMALLINT(i + 1), params[i]);
    stmt.execute();
    ResultSet result;
    // Taken before the first fetch, so the column names are filled even when the result has no
    // rows.
    result.columns = stmt.columnNames();
    // The cap is tested before fetch, so no row beyond it is requested even when the driver
    // ignored capRows. A maxRows of 0 or less means no cap.
    while ((maxRows <= 0 || result.rows.size() < maxRows) && stmt.fetch()) {
        QStringList row;
        for (qsizetype c = 0; c < result.columns.size(); ++c)
            row << stmt.cell(SQLUSMALLINT(c + 1));
        result.rows << row;
    }
    return result;
}

} // namespace odbc
