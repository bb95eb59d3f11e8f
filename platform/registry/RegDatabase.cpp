#include "platform/registry/RegDatabase.h"

#include "platform/registry/NameFold.h"
#include "platform/registry/utf.h"

#include <sqlite3.h>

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

RegValueRow readValueRow(const SqliteStatement& st)
{
    RegValueRow row;
    row.name = utf8ToUtf16(st.text(0));
    row.type = static_cast<DWORD>(st.integer(1));
    row.data = st.blob(2);
    return row;
}

} // namespace

RegDatabase::RegDatabase(const std::string& path) : m_path(path), m_db(path)
{
    sqlite3_busy_timeout(m_db.handle(), kBusyTimeoutMs);
    // Reading the header first: a file that is not a database fails here, before anything could be written.
    const std::int64_t appId = m_db.pragmaInteger("application_id");
    const std::int64_t version = m_db.pragmaInteger("user_version");
    std::int64_t tables;
    {
        SqliteStatement st(m_db, "SELECT count(*) FROM sqlite_master");
        st.step();
        tables = st.integer(0);
    }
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
    // WAL lets readers and one writer of several processes work at once; it is a property of the file.
    m_db.exec("PRAGMA journal_mode=WAL");
    Transaction tx(*this, true);
    {
        SqliteStatement st(m_db, "SELECT count(*) FROM sqlite_master");
        st.step();
        if (st.integer(0) != 0)
            return; // another process created it meanwhile
    }
    m_db.exec("CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, "
              "name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold))");
    m_db.exec("CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL, "
              "type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold))");
    const struct {
        std::int64_t id;
        const char16_t* name;
    } roots[] = {{kClassesRoot, u"HKEY_CLASSES_ROOT"},
                 {kCurrentUser, u"HKEY_CURRENT_USER"},
                 {kLocalMachine, u"HKEY_LOCAL_MACHINE"}};
    for (const auto& root : roots) {
        SqliteStatement(m_db, "INSERT INTO keys(id, parent, name, fold) VALUES(?, 0, ?, ?)")
            .bind(1, root.id)
            .bind(2, utf8(root.name))
            .bind(3, folded(root.name))
            .run();
    }
    m_db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    m_db.exec("PRAGMA user_version=" + std::to_string(kFormatVersion));
    tx.commit();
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
