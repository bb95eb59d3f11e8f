#pragma once
// One registry file: the SQLite schema of keys and typed values, and the row-level operations the registry
// functions are built from. Private to the registry stand-in; no Qt.
//
// Keys are rows (id, parent, name as written, folded name) unique per (parent, folded name); ids are never reused,
// so a handle to a deleted key stays recognisably deleted even when a key of the same name is created again.
// Values are rows (key, name, folded name, type, data) and keep the order in which they were first written.
// The three hives are fixed rows with parent 0. The file is in WAL mode with full synchronisation: a committed
// write survives a crash of the process or of the machine.
//
// A new file is set up complete under a temporary name beside it and moved into place in one step, so several
// processes may find the file missing at once: each sees either no file or a finished registry, never one being
// set up. A file in a folder that cannot be written is read as it is; every write to it fails as read-only.

#include "platform/registry/SqliteDb.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegValueRow {
    std::u16string name;
    DWORD type = 0;
    std::vector<std::uint8_t> data;
};

class RegDatabase {
public:
    static constexpr std::int64_t kClassesRoot = 1;
    static constexpr std::int64_t kCurrentUser = 2;
    static constexpr std::int64_t kLocalMachine = 3;

    // Opens the file, creating it with an empty registry when it does not exist or is empty. A file that is not
    // a registry (another database, garbage, a newer format) throws SqliteError with SQLITE_NOTADB and is left
    // as it was.
    explicit RegDatabase(const std::string& path);

    const std::string& path() const { return m_path; }
    // The file (or its folder) cannot be written: every write fails with SQLITE_READONLY.
    bool readOnly() const { return m_db.readOnly(); }

    // One transaction per registry call; rolled back unless committed. Writers take the write lock up front so
    // that a busy database is waited for (busy timeout) instead of failing half-way.
    class Transaction {
    public:
        Transaction(RegDatabase& db, bool write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        RegDatabase& m_db;
        bool m_open = true;
    };

    bool keyExists(std::int64_t id);
    std::optional<std::int64_t> findChild(std::int64_t parent, std::u16string_view name);
    std::int64_t createChild(std::int64_t parent, std::u16string_view name);
    std::int64_t childCount(std::int64_t id);
    // Subkey names in Windows' enumeration order (case-insensitive alphabetical).
    std::vector<std::u16string> childNames(std::int64_t id);
    std::optional<std::u16string> childNameAt(std::int64_t id, std::int64_t index);

    std::optional<RegValueRow> findValue(std::int64_t key, std::u16string_view name);
    // Replaces an existing value in place (keeping its position) or appends a new one.
    void setValue(std::int64_t key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size);
    bool deleteValue(std::int64_t key, std::u16string_view name);
    std::vector<RegValueRow> values(std::int64_t key);
    std::optional<RegValueRow> valueAt(std::int64_t key, std::int64_t index);

    // Removes the key's subkeys with all their values; with includingSelf also the key and its own values,
    // otherwise the key's own values.
    void deleteTree(std::int64_t id, bool includingSelf);

private:
    void createSchema();

    std::string m_path;
    bool m_folderReadOnly; // decided (and a new file set up) before the connection opens
    SqliteDb m_db;
};
