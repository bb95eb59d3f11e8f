/*
 * Opens an SQLite connection and runs prepared statements on it, turning failed opens, prepares,
 * binds and steps into SqliteError. A statement is compiled by its constructor, takes its
 * bindings, is stepped, and its columns are read while step() has just returned true. Statements
 * keep a reference to their SqliteDb, so they must be destroyed before it.
 */
#include "platform/registry/SqliteDb.h"

#include <sqlite3.h>
#include <unistd.h>

namespace {

// A path as an SQLite file URI: everything but unreserved characters and "/" percent-encoded.
std::string fileUri(const std::string& path, const char* query)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            uri += c;
        } else {
            // Two hex digits per byte: "?" is 0x3F and becomes "%3F"; left bare it would start the
            // query part and cut the path short.
            uri += '%';
            uri += digits[u >> 4];
            uri += digits[u & 0x0F];
        }
    }
    return uri + "?" + query;
}

} // namespace

SqliteDb::SqliteDb(const std::string& path, Mode mode, bool noJournal) : m_pid(getpid())
{
    int rc;
    if (mode == Mode::ReadWrite)
        rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    else
        rc = sqlite3_open_v2(fileUri(path, noJournal ? "mode=ro&immutable=1" : "mode=ro").c_str(), &m_db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle holding the error details; it is null when
        // SQLite could not allocate one. Text and code are copied before the close, which frees
        // them.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        // The destructor does not run when a constructor throws, so the handle must be closed
        // here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(code, message);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteDb::~SqliteDb()
{
    if (m_db && getpid() == m_pid)
        sqlite3_close(m_db);
}

void SqliteDb::fail(int code) const
{
    // The connection's own extended code is preferred; the passed one serves when the connection
    // records no error.
    throw SqliteError(sqlite3_extended_errcode(m_db) ? sqlite3_extended_errcode(m_db) : code, sqlite3_errmsg(m_db));
}

void SqliteDb::exec(std::string_view sql)
{
    SqliteStatement(*this, sql).run();
}

std::int64_t SqliteDb::pragmaInteger(std::string_view pragma)
{
    SqliteStatement st(*this, std::string("PRAGMA ") + std::string(pragma));
    return st.step() ? st.integer(0) : 0;
}

bool SqliteDb::readOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

SqliteStatement::SqliteStatement(SqliteDb& db, std::string_view sql) : m_db(db)
{
    // With no tail pointer requested, only the first statement in sql is compiled, so pass one per
    // call.
    const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db.fail(rc);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // Parameter indexes start at 1, unlike columns, which start at 0. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, so the caller's buffer may go right after the call.
    const int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.fail(rc);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const void* data, std::size_t size)
{
    // A zero-length blob must still be a blob, not NULL, so the NOT NULL column accepts it.
    static const char empty = 0;
    const int rc = sqlite3_bind_blob64(m_stmt, index, size ? data : &empty, size, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.fail(rc);
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.fail(rc);
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteStatement::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The text is fetched before its length because the fetch may convert the value and change its
    // byte count. NULL gives an empty string.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

std::vector<std::uint8_t> SqliteStatement::blob(int column) const
{
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column));
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both give an
    // empty vector.
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

std::size_t SqliteStatement::bytes(int column) const
{
    return static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column));
}
