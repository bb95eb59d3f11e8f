/*
 * Wraps the SQLite C interface in three scope-bound types: a connection, a prepared statement and
 * a transaction. Statements and transactions hold a reference to the connection object, which must
 * outlive them. A statement is prepared in its constructor, bound, stepped with next() or run(),
 * and read column by column while a row is current. Failing engine codes become SqliteError, with
 * the message taken from the connection before another call can replace it. Texts pass through the
 * codec on binding and on reading, while the table and column lookups are themselves built on
 * bound statements.
 */
#include "contacts/db/SqliteDatabase.h"

#include "contacts/db/dbTextCodec.h"

#include <sqlite3.h>

namespace rvln {

namespace {

// Without a connection handle only the general text for the code is available.
QString engineMessage(sqlite3* pDb, int pRc)
{
    if (pDb)
        return QString::fromUtf8(sqlite3_errmsg(pDb));
    return QString::fromUtf8(sqlite3_errstr(pRc));
}

// Savepoints opened inside a transaction all carry this name; the engine always releases or rolls back to the
// innermost one of a name, which is the one the RAII scope owns.
constexpr const char* kSavepoint = "rvln_nested";

} // namespace

SqliteError::SqliteError(const QString& pMessage, int pCode)
    : std::runtime_error(pMessage.toStdString()), FMessage(pMessage), FCode(pCode)
{
}

// Doubling inner quotes keeps the name one token: a"b becomes "a""b".
QString quoteIdentifier(const QString& pName)
{
    QString quoted = pName;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString quoteIdentifiers(const QStringList& pNames)
{
    QStringList quoted;
    for (const QString& name : pNames)
        quoted.append(quoteIdentifier(name));
    return quoted.join(u',');
}

// Adding 32 maps A-Z to a-z, so "TextID" equals "textid", while "Ä" and "ä" stay different.
// Comparing sizes first keeps the index valid for both strings.
bool sameIdentifier(const QString& pA, const QString& pB)
{
    if (pA.size() != pB.size())
        return false;
    for (qsizetype i = 0; i < pA.size(); ++i) {
        char16_t a = pA[i].unicode();
        char16_t b = pB[i].unicode();
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// ---- SqliteDatabase ----

SqliteDatabase::SqliteDatabase(const QString& pPath, TOpenMode pMode)
{
    open(pPath, pMode);
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::open(const QString& pPath, TOpenMode pMode)
{
    close();
    // Path and mode are stored before the attempt, so reopen() can retry after a failed open, and
    // close() leaves them in place.
    FPath = pPath;
    FMode = pMode;
    FHasPath = true;

    int flags = 0;
    switch (pMode) {
    case TOpenMode::MustExist:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case TOpenMode::Create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case TOpenMode::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    }
    sqlite3* db = nullptr;
    const QByteArray path = pPath.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The engine usually hands out a handle even when opening fails. It holds the message, so
        // it is read first, and it must still be closed.
        const QString message = engineMessage(db, rc);
        sqlite3_close_v2(db);
        throw SqliteError(message, rc);
    }
    FDb = db;
    sqlite3_extended_result_codes(FDb, 1);
    // The timeout belongs to the connection, so it has to be set on every open; without it a lock
    // conflict would fail at once.
    sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
}

void SqliteDatabase::reopen()
{
    if (!FHasPath)
        throw SqliteError(QStringLiteral("No database file was given"), SQLITE_MISUSE);
    open(FPath, FMode);
}

void SqliteDatabase::close()
{
    if (!FDb)
        return;
    // close_v2 lets statements that are still alive finish their own clean-up.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
}

// A closed connection counts as read-only.
bool SqliteDatabase::isReadOnly() const
{
    return !FDb || sqlite3_db_readonly(FDb, "main") != 0;
}

bool SqliteDatabase::inTransaction() const
{
    // The engine switches autocommit off for as long as a transaction is open.
    return FDb && sqlite3_get_autocommit(FDb) == 0;
}

// SQLITE_ROW and SQLITE_DONE are normal results of a step, not errors. Call this directly after
// the failing call, because the message is the connection's latest.
void SqliteDatabase::check(int pRc) const
{
    if (pRc != SQLITE_OK && pRc != SQLITE_ROW && pRc != SQLITE_DONE)
        throw SqliteError(engineMessage(FDb, pRc), pRc);
}

void SqliteDatabase::execute(const QString& pSql)
{
    if (!FDb)
        throw SqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE);
    const QByteArray sql = pSql.toUtf8();
    char* error = nullptr;
    const int rc = sqlite3_exec(FDb, sql.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The engine allocates this text, so it is copied before being freed; freeing null does
        // nothing.
        const QString message = error ? QString::fromUtf8(error) : engineMessage(FDb, rc);
        sqlite3_free(error);
        throw SqliteError(message, rc);
    }
}

// Views are not found, nor are tables of attached or temporary databases, since only main's
// entries of type table are searched.
QString SqliteDatabase::tableName(const QString& pTable)
{
    SqliteStatement query(*this,
        QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    query.bindText(1, pTable);
    return query.next() ? query.text(0) : QString();
}

QList<TFieldInfo> SqliteDatabase::tableFieldInfo(const QString& pTable)
{
    QList<TFieldInfo> fields;
    SqliteStatement query(*this,
        QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1, 'main') ORDER BY cid"));
    query.bindText(1, pTable);
    while (query.next())
        fields.append(TFieldInfo{query.text(0), query.text(1), static_cast<int>(query.int64(2))});
    return fields;
}

QStringList SqliteDatabase::tableFields(const QString& pTable)
{
    QStringList names;
    for (const TFieldInfo& field : tableFieldInfo(pTable))
        names.append(field.Name);
    return names;
}

QString SqliteDatabase::fieldName(const QString& pTable, const QString& pField)
{
    for (const TFieldInfo& field : tableFieldInfo(pTable)) {
        if (sameIdentifier(field.Name, pField))
            return field.Name;
    }
    return QString();
}

QString SqliteDatabase::lastErrorText() const
{
    return FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString();
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return FDb ? sqlite3_last_insert_rowid(FDb) : 0;
}

// Counts the rows of the latest completed INSERT, UPDATE or DELETE, so read it straight after
// run(). Rows changed by triggers are not included.
int SqliteDatabase::changes() const
{
    return FDb ? sqlite3_changes(FDb) : 0;
}

// ---- SqliteStatement ----

SqliteStatement::SqliteStatement(SqliteDatabase& pDb, const QString& pSql) : FDb(pDb)
{
    if (!pDb.connected())
        throw SqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE);
    const QByteArray sql = pSql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(pDb.handle(), sql.constData(), static_cast<int>(sql.size()), &FStmt, &tail);
    if (rc != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so the handle is released here.
        // check() comes last because it throws.
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        pDb.check(rc);
    }
    // One statement per object: trailing text would silently never run.
    if (tail && *tail) {
        // Blanks and semicolons may follow: "SELECT 1; " passes, while "SELECT 1; SELECT 2" stops
        // at the second S. A comment after the semicolon is refused as well.
        for (const char* p = tail; *p; ++p) {
            if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t' && *p != ';') {
                sqlite3_finalize(FStmt);
                FStmt = nullptr;
                throw SqliteError(QStringLiteral("More than one statement in one query"), SQLITE_MISUSE);
            }
        }
    }
    // Blank or comment-only text prepares without an error but yields no statement.
    if (!FStmt)
        throw SqliteError(QStringLiteral("Empty statement"), SQLITE_MISUSE);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(FStmt);
}

// Catches a parameter number the statement lacks, and binding to a statement that has been stepped
// to a row and not reset.
void SqliteStatement::bindCheck(int pRc)
{
    FDb.check(pRc);
}

SqliteStatement& SqliteStatement::bindText(int pIndex, const QString& pText)
{
    const QByteArray bytes = encodeDbText(pText);
    // SQLITE_TRANSIENT makes the engine take its own copy, which is needed because bytes is gone
    // when this method returns.
    bindCheck(sqlite3_bind_text64(FStmt, pIndex, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
        SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bindInt(int pIndex, qint64 pValue)
{
    bindCheck(sqlite3_bind_int64(FStmt, pIndex, pValue));
    return *this;
}

SqliteStatement& SqliteStatement::bindReal(int pIndex, double pValue)
{
    bindCheck(sqlite3_bind_double(FStmt, pIndex, pValue));
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int pIndex)
{
    bindCheck(sqlite3_bind_null(FStmt, pIndex));
    return *this;
}

// Only an invalid or null variant stores NULL; one holding an empty string binds as empty text.
// Types not listed, such as dates, are bound as their toString() text.
SqliteStatement& SqliteStatement::bindValue(int pIndex, const QVariant& pValue)
{
    if (!pValue.isValid() || pValue.isNull())
        return bindNull(pIndex);
    switch (pValue.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bindInt(pIndex, pValue.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bindReal(pIndex, pValue.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = pValue.toByteArray();
        bindCheck(sqlite3_bind_blob64(FStmt, pIndex, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
            SQLITE_TRANSIENT));
        return *this;
    }
    default:
        return bindText(pIndex, pValue.toString());
    }
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The step's error is the connection's current one; reset keeps the statement usable.
    const QString message = FDb.lastErrorText();
    sqlite3_reset(FStmt);
    throw SqliteError(message, rc);
}

// Rows that do come back are stepped over and discarded. Stepping to the end matters because a
// statement's work is complete only at SQLITE_DONE.
void SqliteStatement::run()
{
    while (next()) {
    }
}

void SqliteStatement::reset()
{
    // The result is ignored because it merely repeats the error of the last step, which next() has
    // already thrown.
    sqlite3_reset(FStmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(FStmt);
}

QString SqliteStatement::columnName(int pColumn) const
{
    return QString::fromUtf8(sqlite3_column_name(FStmt, pColumn));
}

bool SqliteStatement::isNull(int pColumn) const
{
    return sqlite3_column_type(FStmt, pColumn) == SQLITE_NULL;
}

QString SqliteStatement::text(int pColumn) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, pColumn));
    // The size is asked for after the text, since fetching the text may convert the value: the
    // integer 12 becomes "12" with 2 bytes. NULL gives a null pointer and so a null QString.
    const int size = sqlite3_column_bytes(FStmt, pColumn);
    return bytes ? decodeDbText(bytes, size) : QString();
}

QByteArrayView SqliteStatement::textBytes(int pColumn) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, pColumn));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(FStmt, pColumn)) : QByteArrayView();
}

// The engine converts other types, and NULL reads as 0; use isNull() to tell it from a stored
// zero.
qint64 SqliteStatement::int64(int pColumn) const
{
    return sqlite3_column_int64(FStmt, pColumn);
}

double SqliteStatement::real(int pColumn) const
{
    return sqlite3_column_double(FStmt, pColumn);
}

// Call this before text() or textBytes() on the same column, because the type is no longer
// reliable after a conversion.
QVariant SqliteStatement::value(int pColumn) const
{
    switch (sqlite3_column_type(FStmt, pColumn)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(FStmt, pColumn)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(FStmt, pColumn));
    case SQLITE_BLOB: {
        // A zero-length blob comes back as a null pointer with size 0, which QByteArray accepts,
        // so the result is still a byte-array variant and not an invalid one.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStmt, pColumn));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(FStmt, pColumn)));
    }
    case SQLITE_TEXT:
        return QVariant(text(pColumn));
    default:
        return QVariant();
    }
}

// ---- SqliteTransaction ----

SqliteTransaction::SqliteTransaction(SqliteDatabase& pDb) : FDb(pDb)
{
    // Fixed at the start, because commit() and the destructor must end the same kind of scope that
    // was opened here. If opening fails, the constructor throws and no rollback follows.
    FNested = pDb.inTransaction();
    if (FNested)
        pDb.execute(QStringLiteral("SAVEPOINT %1").arg(QLatin1StringView(kSavepoint)));
    else
        pDb.execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (FDone || !FDb.connected())
        return;
    // A failed statement may have ended the transaction already; then there is nothing left to undo.
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
        // remove it. Errors are swallowed below because an exception leaving a destructor would
        // end the program.
        if (FNested)
            FDb.execute(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(QLatin1StringView(kSavepoint)));
        else if (FDb.inTransaction())
            FDb.execute(QStringLiteral("ROLLBACK TRANSACTION"));
    } catch (const SqliteError&) {
    }
}

// Releasing a nested savepoint only hands its changes to the enclosing transaction, whose rollback
// still discards them. A second call does nothing.
void SqliteTransaction::commit()
{
    if (FDone)
        return;
    if (FNested)
        FDb.execute(QStringLiteral("RELEASE %1").arg(QLatin1StringView(kSavepoint)));
    else
        FDb.execute(QStringLiteral("COMMIT TRANSACTION"));
    // Set only after success: if the statement throws, for instance on a lock, the destructor
    // still rolls back.
    FDone = true;
}

} // namespace rvln
