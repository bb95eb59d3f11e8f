#include "platform/registry/RegDatabase.h"

#include "platform/registry/NameFold.h"
#include "platform/registry/utf.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Marks the file as a registry ("REG1") so that another application's database is never taken for one.
constexpr std::int64_t kApplicationId = 0x52454731;
constexpr std::int64_t kFormatVersion = 1;
// Long enough to outlast any other process's single write, short enough to report a stuck lock.
constexpr int kBusyTimeoutMs = 15000;

std::string folded(std::u16string_view name)
{
    return utf16ToUtf8(foldName(name));
}

std::string utf8(std::u16string_view name)
{
    return utf16ToUtf8(name);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void failSetUp(const std::string& what, int error)
{
    throw SqliteError(SQLITE_CANTOPEN, what + ": " + std::strerror(error));
}

void createTables(SqliteDb& db);

// The tables, the hives and the marks of a registry, in one transaction, on a database without tables (one that
// has tables by the time the write lock is held is left alone).
void writeSchema(SqliteDb& db)
{
    db.exec("BEGIN IMMEDIATE");
    try {
        {
            SqliteStatement st(db, "SELECT count(*) FROM sqlite_master");
            st.step();
            if (st.integer(0) != 0) {
                db.exec("COMMIT");
                return; // another process created it meanwhile
            }
        }
        createTables(db);
        db.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void createTables(SqliteDb& db)
{
    db.exec("CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, "
            "name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold))");
    db.exec("CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL, "
            "type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold))");
    const struct {
        std::int64_t id;
        const char16_t* name;
    } roots[] = {{RegDatabase::kClassesRoot, u"HKEY_CLASSES_ROOT"},
                 {RegDatabase::kCurrentUser, u"HKEY_CURRENT_USER"},
                 {RegDatabase::kLocalMachine, u"HKEY_LOCAL_MACHINE"}};
    for (const auto& root : roots) {
        SqliteStatement(db, "INSERT INTO keys(id, parent, name, fold) VALUES(?, 0, ?, ?)")
            .bind(1, root.id)
            .bind(2, utf8(root.name))
            .bind(3, folded(root.name))
            .run();
    }
    db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    db.exec("PRAGMA user_version=" + std::to_string(kFormatVersion));
}

// A complete empty registry in a new file beside path; its name is returned, the caller moves it into place.
std::string buildRegistryBeside(const std::string& path)
{
    std::string temp = path + ".new-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        failSetUp("cannot create a registry file in " + folderOf(path), errno);
    ::close(fd);
    try {
        SqliteDb db(temp);
        db.exec("PRAGMA synchronous=FULL");
        // WAL lets readers and one writer of several processes work at once; it is a property of the file.
        db.exec("PRAGMA journal_mode=WAL");
        writeSchema(db);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Closing the only connection folded the journal into the file and removed it.
    return temp;
}

// Makes sure a registry file is at path, when the folder can be written: a missing file gets a new registry
// linked into place (when another process was faster, its file stays); an empty file is replaced by one under an
// exclusive lock on it, checked again once the lock is held. True when the folder cannot be written (then nothing
// is set up; the file is read as it is).
bool prepareRegistryFile(const std::string& path)
{
    const bool folderWritable = ::access(folderOf(path).c_str(), W_OK) == 0;
    const int folderError = folderWritable ? 0 : errno;
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            if (st.st_size > 0 || !S_ISREG(st.st_mode) || !folderWritable)
                return !folderWritable;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue; // gone meanwhile
            const bool locked = ::flock(fd, LOCK_EX) == 0;
            struct stat held {};
            struct stat now {};
            if (locked && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
                held.st_dev == now.st_dev && now.st_size == 0) {
                try {
                    const std::string temp = buildRegistryBeside(path);
                    if (std::rename(temp.c_str(), path.c_str()) != 0) {
                        const int error = errno;
                        ::unlink(temp.c_str());
                        ::close(fd);
                        failSetUp("cannot set up the registry file " + path, error);
                    }
                } catch (...) {
                    ::close(fd);
                    throw;
                }
            }
            const int error = errno;
            ::close(fd);
            if (!locked)
                failSetUp("cannot lock the empty registry file " + path, error);
            continue;
        }
        if (errno != ENOENT)
            failSetUp("cannot open the registry file " + path, errno);
        if (!folderWritable)
            failSetUp("the registry file " + path + " does not exist and its folder cannot be written", folderError);
        const std::string temp = buildRegistryBeside(path);
        const int linked = ::link(temp.c_str(), path.c_str());
        const int error = errno;
        ::unlink(temp.c_str());
        if (linked != 0 && error != EEXIST)
            failSetUp("cannot set up the registry file " + path, error);
    }
}

RegValueRow readValueRow(const SqliteStatement& st)
{
    RegValueRow row;
    row.name = utf8ToUtf16(st.text(0));
    row.type = static_cast<DWORD>(st.integer(1));
    row.data = st.blob(2);
    return row;
}

} // namespace

RegDatabase::RegDatabase(const std::string& path)
    : m_path(path),
      m_folderReadOnly(prepareRegistryFile(path)),
      m_db(path, m_folderReadOnly ? SqliteDb::Mode::ReadOnlyFolder : SqliteDb::Mode::ReadWrite,
           m_folderReadOnly && ::access((path + "-wal").c_str(), F_OK) != 0)
{
    sqlite3_busy_timeout(m_db.handle(), kBusyTimeoutMs);
    // Reading the header first, in one transaction so that the marks and the tables are read from the same state
    // of the file: a file that is not a database fails here, before anything could be written.
    m_db.exec("BEGIN");
    const std::int64_t appId = m_db.pragmaInteger("application_id");
    const std::int64_t version = m_db.pragmaInteger("user_version");
    std::int64_t tables;
    {
        SqliteStatement st(m_db, "SELECT count(*) FROM sqlite_master");
        st.step();
        tables = st.integer(0);
    }
    m_db.exec("COMMIT");
    if (tables != 0 && appId != kApplicationId)
        throw SqliteError(SQLITE_NOTADB, "the file is an SQLite database but not a registry");
    if (tables != 0 && version > kFormatVersion)
        throw SqliteError(SQLITE_NOTADB, "the registry file was written by a newer version (format " +
                                             std::to_string(version) + ")");
    m_db.exec("PRAGMA synchronous=FULL");
    if (tables == 0)
        createSchema();
}

void RegDatabase::createSchema()
{
    // An SQLite file without tables that we did not set up (made by hand, say): set up in place.
    if (!m_folderReadOnly)
        m_db.exec("PRAGMA journal_mode=WAL");
    writeSchema(m_db);
}

RegDatabase::Transaction::Transaction(RegDatabase& db, bool write) : m_db(db)
{
    // A rollback that failed earlier (I/O error) may have left a transaction open; it must not block every
    // later call of the process.
    if (!sqlite3_get_autocommit(m_db.m_db.handle()))
        sqlite3_exec(m_db.m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_db.m_db.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

RegDatabase::Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_db.m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void RegDatabase::Transaction::commit()
{
    m_db.m_db.exec("COMMIT");
    m_open = false;
}

bool RegDatabase::keyExists(std::int64_t id)
{
    SqliteStatement st(m_db, "SELECT 1 FROM keys WHERE id = ?");
    st.bind(1, id);
    return st.step();
}

std::optional<std::int64_t> RegDatabase::findChild(std::int64_t parent, std::u16string_view name)
{
    SqliteStatement st(m_db, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
    st.bind(1, parent).bind(2, folded(name));
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

std::int64_t RegDatabase::createChild(std::int64_t parent, std::u16string_view name)
{
    SqliteStatement(m_db, "INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)")
        .bind(1, parent)
        .bind(2, utf8(name))
        .bind(3, folded(name))
        .run();
    return sqlite3_last_insert_rowid(m_db.handle());
}

std::int64_t RegDatabase::childCount(std::int64_t id)
{
    SqliteStatement st(m_db, "SELECT count(*) FROM keys WHERE parent = ?");
    st.bind(1, id).step();
    return st.integer(0);
}

std::vector<std::u16string> RegDatabase::childNames(std::int64_t id)
{
    SqliteStatement st(m_db, "SELECT name FROM keys WHERE parent = ? ORDER BY fold");
    st.bind(1, id);
    std::vector<std::u16string> names;
    while (st.step())
        names.push_back(utf8ToUtf16(st.text(0)));
    return names;
}

std::optional<std::u16string> RegDatabase::childNameAt(std::int64_t id, std::int64_t index)
{
    SqliteStatement st(m_db, "SELECT name FROM keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
    st.bind(1, id).bind(2, index);
    if (!st.step())
        return std::nullopt;
    return utf8ToUtf16(st.text(0));
}

std::optional<RegValueRow> RegDatabase::findValue(std::int64_t key, std::u16string_view name)
{
    SqliteStatement st(m_db, "SELECT name, type, data FROM vals WHERE key = ? AND fold = ?");
    st.bind(1, key).bind(2, folded(name));
    if (!st.step())
        return std::nullopt;
    return readValueRow(st);
}

void RegDatabase::setValue(std::int64_t key, std::u16string_view name, DWORD type, const BYTE* data,
                           std::size_t size)
{
    // UPDATE first: replacing a value keeps its place in the enumeration order and its first spelling.
    SqliteStatement update(m_db, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND fold = ?");
    update.bind(1, static_cast<std::int64_t>(type)).bindBlob(2, data, size).bind(3, key).bind(4, folded(name)).run();
    if (sqlite3_changes(m_db.handle()) != 0)
        return;
    SqliteStatement(m_db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)")
        .bind(1, key)
        .bind(2, utf8(name))
        .bind(3, folded(name))
        .bind(4, static_cast<std::int64_t>(type))
        .bindBlob(5, data, size)
        .run();
}

bool RegDatabase::deleteValue(std::int64_t key, std::u16string_view name)
{
    SqliteStatement(m_db, "DELETE FROM vals WHERE key = ? AND fold = ?").bind(1, key).bind(2, folded(name)).run();
    return sqlite3_changes(m_db.handle()) != 0;
}

std::vector<RegValueRow> RegDatabase::values(std::int64_t key)
{
    SqliteStatement st(m_db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY rowid");
    st.bind(1, key);
    std::vector<RegValueRow> rows;
    while (st.step())
        rows.push_back(readValueRow(st));
    return rows;
}

std::optional<RegValueRow> RegDatabase::valueAt(std::int64_t key, std::int64_t index)
{
    SqliteStatement st(m_db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?");
    st.bind(1, key).bind(2, index);
    if (!st.step())
        return std::nullopt;
    return readValueRow(st);
}

void RegDatabase::deleteTree(std::int64_t id, bool includingSelf)
{
    static constexpr const char* below =
        "WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE parent = ?1 "
        "UNION ALL SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) ";
    SqliteStatement(m_db, std::string(below) + "DELETE FROM vals WHERE key IN sub OR key = ?1").bind(1, id).run();
    SqliteStatement(m_db, std::string(below) + "DELETE FROM keys WHERE id IN sub").bind(1, id).run();
    if (includingSelf)
        SqliteStatement(m_db, "DELETE FROM keys WHERE id = ?").bind(1, id).run();
}
