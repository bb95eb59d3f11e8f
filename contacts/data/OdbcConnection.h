#pragma once
// A small reader over ODBC (unixODBC, wide-character API) for the contact manager's optional server mode: one
// connection made from a stored connection string without any prompt; single-row queries filtered by one integer
// id, and multi-row queries with text values, both with every value as a bound parameter. Used by the contact-data
// reader of the COM object and by the contact search, whose rows are capped by the driver's row limit (no "TOP",
// so one statement runs on any server and on the SQLite driver the tests use).
// The ODBC headers stay inside the source (their base types clash with the platform's); no COM, no widgets.
//
// The connection string may hold credentials: it is never part of an error message, a log line or a dialog.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace odbc {

// A failed ODBC call; the message carries the driver's diagnostics (state and text), never the connection string.
class OdbcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One result row: column name (compared without regard to case, as the server's column names are) to its value
// as text with blanks at both ends removed; NULL reads as the empty text.
class Row {
public:
    void set(const QString& column, const QString& value) { m_values.insert(column.toLower(), value); }
    QString value(const QString& column) const { return m_values.value(column.toLower()); }
    bool has(const QString& column) const { return m_values.contains(column.toLower()); }

private:
    QHash<QString, QString> m_values;
};

// The rows of a multi-row query: the column names in select order, each row's texts (as Row: trimmed, NULL empty).
struct ResultSet {
    QStringList columns;
    QList<QStringList> rows;
};

// Throws OdbcError unless the connection string names a driver (DRIVER=) or a data source (DSN=) and holds no
// NUL character. The driver manager would take an empty driver name for a library to load and end the whole
// process; a NUL would cut the string short. The string itself is never quoted.
void checkConnectionString(const QString& connectionString);

class OdbcConnection {
public:
    // Checks the string (checkConnectionString), then connects.
    explicit OdbcConnection(const QString& connectionString);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Runs sql, which holds exactly one "?" marker, with id bound to it; the first row or none.
    std::optional<Row> firstRow(const QString& sql, qint64 id);
    // Runs sql with params bound as texts to its "?" markers in order; at most maxRows rows (0: no cap).
    ResultSet rows(const QString& sql, const QStringList& params, int maxRows);

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

} // namespace odbc
