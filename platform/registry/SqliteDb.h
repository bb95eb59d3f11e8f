#pragma once
// A small RAII wrapper over one sqlite3 connection and its prepared statements, private to the registry
// stand-in. Every value reaches SQL as a bound parameter. Failures throw SqliteError carrying SQLite's extended
// result code, which the registry functions turn into Windows error codes.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    // Extended result code; (code() & 0xFF) is the primary one.
    int code() const { return m_code; }

private:
    int m_code;
};

class SqliteDb;

class SqliteStatement {
public:
    SqliteStatement(SqliteDb& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, const void* data, std::size_t size);

    // True while a row is available.
    bool step();
    void run() { while (step()) {} }

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> blob(int column) const;
    std::size_t bytes(int column) const;

private:
    SqliteDb& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class SqliteDb {
public:
    enum class Mode {
        ReadWrite, // created when missing; read-only when the file cannot be written
        // Read-only, for a file whose folder cannot be written: SQLite could not make the shared-memory file a
        // WAL database needs for reading. With noJournal (no "-wal" file beside it, so every commit is in the
        // file) the file is read as it is, without locking: nobody can write it in such a folder.
        ReadOnlyFolder,
    };
    // Opens the file; throws on failure.
    explicit SqliteDb(const std::string& path, Mode mode = Mode::ReadWrite, bool noJournal = false);
    // Closes the connection, except in a child process that inherited it through fork(): closing there could
    // check point or remove the parent's journal.
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void exec(std::string_view sql);
    std::int64_t pragmaInteger(std::string_view pragma);
    bool readOnly() const;
    [[noreturn]] void fail(int code) const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    long m_pid = 0;
};
