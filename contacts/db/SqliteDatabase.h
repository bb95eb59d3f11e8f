#pragma once
// SqliteDatabase: the contact manager's one way into libsqlite3. A connection to one database file (opened with or
// without creating it, or read-only), statements whose every value is a bound parameter, transactions that roll
// back unless committed, and the file's own table and column lists, against which any identifier that has to be
// pasted into a statement is checked before it is double-quoted. Every connection waits for the engine's file lock
// (several connections to one file are open at once: main window, search dialog, each discount read, text manager).
// Used by every unit of the contact manager that reads or writes a database file. Depends on QtCore and libsqlite3;
// no Qt Widgets, nothing above this folder.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace rvln {

// A failed engine call; message() is the engine's text for the connection, code() its extended result code.
class SqliteError : public std::runtime_error {
public:
    SqliteError(const QString& pMessage, int pCode);
    const QString& message() const { return FMessage; }
    int code() const { return FCode; }

private:
    QString FMessage;
    int FCode;
};

enum class TOpenMode {
    MustExist, // read-write, the file must exist
    Create,    // read-write, created when missing
    ReadOnly,  // the file must exist and is never written through this connection
};

// One column of a table as the file declares it.
struct TFieldInfo {
    QString Name;
    QString DeclaredType;
    int PrimaryKey = 0; // 1-based position in the primary key, 0 when not part of it
};

// A double-quoted SQL identifier (inner quotes doubled). Only for names checked against the file itself.
QString quoteIdentifier(const QString& pName);
// Names quoted as by quoteIdentifier and joined by commas: a column list.
QString quoteIdentifiers(const QStringList& pNames);
// Whether two names denote the same table or column to the engine: ASCII letters compare without regard to case,
// every other character exactly.
bool sameIdentifier(const QString& pA, const QString& pB);

class SqliteDatabase {
public:
    // How long a statement waits for another connection's lock before it fails with "database is locked".
    static constexpr int kBusyTimeoutMs = 5000;

    SqliteDatabase() = default;
    SqliteDatabase(const QString& pPath, TOpenMode pMode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Throws SqliteError when the file cannot be opened; the connection is then closed.
    void open(const QString& pPath, TOpenMode pMode);
    // Opens again with the path and mode of the last open; throws when there was none.
    void reopen();
    void close();
    bool connected() const { return FDb != nullptr; }
    const QString& path() const { return FPath; }
    TOpenMode mode() const { return FMode; }

    // True when the engine will not write the file through this connection (opened read-only, or the file or its
    // folder cannot be written).
    bool isReadOnly() const;
    bool inTransaction() const;

    // Runs statement text that this module composed itself (fixed text and checked, quoted identifiers only).
    void execute(const QString& pSql);

    // The table's name as the file spells it, empty when the file has no such table (names compare as the engine
    // compares them, ASCII letters without regard to case).
    QString tableName(const QString& pTable);
    // The table's columns in declaration order; empty when there is no such table.
    QList<TFieldInfo> tableFieldInfo(const QString& pTable);
    QStringList tableFields(const QString& pTable);
    // The column's name as the table spells it, empty when the table has no such column.
    QString fieldName(const QString& pTable, const QString& pField);

    QString lastErrorText() const;
    qint64 lastInsertRowId() const;
    int changes() const;
    sqlite3* handle() const { return FDb; }

    // Throws SqliteError with the connection's message when pRc is an error code.
    void check(int pRc) const;

private:
    sqlite3* FDb = nullptr;
    QString FPath;
    TOpenMode FMode = TOpenMode::MustExist;
    bool FHasPath = false;
};

// One prepared statement. Parameters are numbered from 1 in the order of ?1, ?2, ... A text is bound as UTF-8.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& pDb, const QString& pSql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bindText(int pIndex, const QString& pText);
    SqliteStatement& bindInt(int pIndex, qint64 pValue);
    SqliteStatement& bindReal(int pIndex, double pValue);
    SqliteStatement& bindNull(int pIndex);
    // Null, integer, floating, byte-array or text by the variant's type.
    SqliteStatement& bindValue(int pIndex, const QVariant& pValue);

    // Steps once: true when a row is ready, false when the statement is done.
    bool next();
    // Steps to the end (for statements that return no rows).
    void run();
    // Ready to run again; bindings are kept.
    void reset();

    int columnCount() const;
    QString columnName(int pColumn) const;
    bool isNull(int pColumn) const;
    // The engine's text form of the value (numbers as the engine writes them), decoded as stored texts are.
    QString text(int pColumn) const;
    // The same text form as the stored bytes, undecoded; valid until the next step or reset.
    QByteArrayView textBytes(int pColumn) const;
    qint64 int64(int pColumn) const;
    double real(int pColumn) const;
    // Null, qint64, double, QByteArray or QString by the stored value's type.
    QVariant value(int pColumn) const;

private:
    void bindCheck(int pRc);

    SqliteDatabase& FDb;
    sqlite3_stmt* FStmt = nullptr;
};

// A write transaction. The outermost one holds the file's write lock from its start (BEGIN IMMEDIATE), so two
// connections never deadlock upgrading a read lock; one opened inside another is a savepoint of it. Rolled back
// on destruction unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& pDb);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& FDb;
    bool FNested = false;
    bool FDone = false;
};

} // namespace rvln
