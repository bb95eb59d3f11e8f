#include "platform/registry/registry.h"

#include "platform/registry/RegBatch.h"
#include "platform/registry/RegDatabase.h"
#include "platform/registry/utf.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr REGSAM kDeleteAccess = 0x10000;
constexpr REGSAM kAnyWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kDeleteAccess;

// The failure behind an error code, for registryLastError(). A plain buffer, not a std::string: a registry call
// may fail during static destruction (a module's finaliser storing its settings), after this thread's thread-local
// destructors have run, and a buffer without destructor stays usable for the whole life of the thread.
struct LastError {
    static constexpr std::size_t kCapacity = 1024;
    char text[kCapacity];
    std::size_t length;
};
thread_local LastError t_lastError{};

LONG failWith(LONG code, std::string_view text)
{
    std::size_t length = std::min(text.size(), LastError::kCapacity);
    // A cut never splits a UTF-8 sequence: back up to the start of the one the cut falls into.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(t_lastError.text, text.data(), length);
    t_lastError.length = length;
    return code;
}

struct OpenKey {
    std::shared_ptr<RegDatabase> db;
    std::int64_t id = 0;
    REGSAM sam = 0;
};

// Process-wide state of the stand-in: open handles and the connection of the current file. It is made when the
// library is loaded and freed by the library's own finaliser, which runs after every C++ static destructor (at
// exit) and after the modules that depend on the library (dlclose), so keys closed by static destructors of
// other modules still find it; connections are then closed and their journals folded into the file.
struct RegistryState {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, OpenKey> handles;
    std::uintptr_t nextHandle = 0x10000;
    std::shared_ptr<RegDatabase> current;
    pid_t currentPid = 0;
    dev_t currentDevice = 0;
    ino_t currentInode = 0;
    std::set<std::string> reported;
};

RegistryState* g_state = nullptr;

__attribute__((constructor)) void createState()
{
    if (!g_state)
        g_state = new RegistryState;
}

__attribute__((destructor)) void destroyState()
{
    delete g_state;
    g_state = nullptr;
}

RegistryState& state()
{
    // Only a finaliser of another library running after ours gets here without state; it gets a fresh one.
    if (!g_state)
        g_state = new RegistryState;
    return *g_state;
}

std::string defaultLocation()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/platform/registry.db";
}

std::string currentLocation()
{
    if (const char* path = std::getenv("PLATFORM_REGISTRY"); path && *path)
        return path;
    return defaultLocation();
}

// A storage failure: once per file and process on stderr, since a broken registry must not go unnoticed even by
// callers that only see "value missing"; always in registryLastError().
LONG storageFailure(RegistryState& s, const std::string& path, const SqliteError& e, bool writing)
{
    LONG code;
    const char* kind;
    switch (e.code() & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR: // only our own fixed statements run: a prepare error means the tables are not ours
        code = ERROR_BADDB;
        kind = "the registry file is damaged or not a registry";
        break;
    case SQLITE_CANTOPEN:
        code = ERROR_CANTOPEN;
        kind = "the registry file cannot be opened";
        break;
    case SQLITE_READONLY:
        code = ERROR_ACCESS_DENIED;
        kind = "the registry file is read-only";
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        code = ERROR_ACCESS_DENIED;
        kind = "the registry file cannot be written";
        break;
    case SQLITE_NOMEM:
        code = ERROR_OUTOFMEMORY;
        kind = "out of memory";
        break;
    default:
        code = writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
        kind = writing ? "the registry file cannot be written" : "the registry file cannot be read";
        break;
    }
    std::string text = std::string(kind) + ": " + path + ": " + e.what();
    if ((code == ERROR_BADDB || code == ERROR_CANTOPEN) && s.reported.insert(path).second)
        std::fprintf(stderr, "registry: %s\n", text.c_str());
    return failWith(code, text);
}

// The database of the current location, opened anew when the location changed, the file was replaced or
// removed, or this is a child process that inherited the connection through fork(). Caller holds the lock.
std::shared_ptr<RegDatabase> currentDatabase(RegistryState& s, std::string& path)
{
    path = currentLocation();
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (s.current && s.current->path() == path && s.currentPid == getpid() && exists &&
        st.st_dev == s.currentDevice && st.st_ino == s.currentInode)
        return s.current;
    s.current.reset();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            throw SqliteError(SQLITE_CANTOPEN, "cannot create the folder " + folder.string() + ": " + ec.message());
    }
    auto db = std::make_shared<RegDatabase>(path);
    if (::stat(path.c_str(), &st) != 0)
        throw SqliteError(SQLITE_CANTOPEN, "the file vanished while it was opened");
    s.current = db;
    s.currentPid = getpid();
    s.currentDevice = st.st_dev;
    s.currentInode = st.st_ino;
    return db;
}

std::optional<std::int64_t> rootId(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT)
        return RegDatabase::kClassesRoot;
    if (key == HKEY_CURRENT_USER)
        return RegDatabase::kCurrentUser;
    if (key == HKEY_LOCAL_MACHINE)
        return RegDatabase::kLocalMachine;
    return std::nullopt;
}

// The key behind a handle; for a predefined root, the root of the current file.
struct Target {
    OpenKey key;
    bool root = false;
};

LONG resolve(RegistryState& s, HKEY key, Target& out, std::string& path)
{
    if (auto id = rootId(key)) {
        out.key.db = currentDatabase(s, path);
        out.key.id = *id;
        out.key.sam = KEY_ALL_ACCESS;
        out.root = true;
        return ERROR_SUCCESS;
    }
    const auto it = s.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == s.handles.end())
        return failWith(ERROR_INVALID_HANDLE, "not an open registry key");
    out.key = it->second;
    path = out.key.db->path();
    return ERROR_SUCCESS;
}

HKEY newHandle(RegistryState& s, const OpenKey& key)
{
    std::uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    // Far below the predefined roots (0x...80000000) for any realistic number of opens.
    s.handles.emplace(value, key);
    return reinterpret_cast<HKEY>(value);
}

bool validName(std::u16string_view name, std::size_t maxLength)
{
    return name.size() <= maxLength && isValidUtf16(name);
}

std::string nameFault(std::u16string_view name, std::size_t maxLength)
{
    if (name.size() > maxLength)
        return "is longer than " + std::to_string(maxLength) + " characters";
    if (name.find(u'\0') != std::u16string_view::npos)
        return "holds a NUL character";
    if (!isValidUtf16(name))
        return "is not valid UTF-16";
    return {};
}

std::u16string_view view(LPCWSTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Splits "a\b\c" into its names; one trailing separator is tolerated, an empty name inside is not.
LONG splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts)
{
    if (!path.empty() && path.back() == u'\\')
        path.remove_suffix(1);
    if (path.empty())
        return ERROR_SUCCESS;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(u'\\', start);
        const std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (part.empty())
            return failWith(ERROR_BAD_PATHNAME, "empty key name in a registry path");
        if (!validName(part, kMaxKeyNameLength))
            return failWith(ERROR_INVALID_PARAMETER, "key name too long or not valid UTF-16");
        parts.push_back(part);
        if (end == std::u16string_view::npos)
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

LONG checkValueName(std::u16string_view name)
{
    if (!validName(name, kMaxValueNameLength))
        return failWith(ERROR_INVALID_PARAMETER, "value name too long or not valid UTF-16");
    return ERROR_SUCCESS;
}

LONG keyDeleted()
{
    return failWith(ERROR_KEY_DELETED, "the key was deleted");
}

LONG accessDenied(const char* why)
{
    return failWith(ERROR_ACCESS_DENIED, why);
}

// Runs one registry call under the process lock, turning storage errors into Windows codes.
template <class F>
LONG guarded(bool writing, F&& body)
{
    RegistryState& s = state();
    std::lock_guard lock(s.mutex);
    std::string path;
    try {
        return body(s, path);
    } catch (const SqliteError& e) {
        if (path.empty())
            path = currentLocation();
        return storageFailure(s, path, e, writing);
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_OUTOFMEMORY, "out of memory");
    } catch (const std::exception& e) {
        return failWith(writing ? ERROR_CANTWRITE : ERROR_CANTREAD, e.what());
    }
}

// Copies bytes to a caller's buffer with RegQueryValueEx's size protocol.
LONG copyData(const std::vector<std::uint8_t>& data, LPBYTE buffer, LPDWORD size)
{
    if (buffer && !size)
        return failWith(ERROR_INVALID_PARAMETER, "data buffer without size");
    if (!size)
        return ERROR_SUCCESS;
    const auto needed = static_cast<DWORD>(data.size());
    if (buffer) {
        if (*size < needed) {
            *size = needed;
            return failWith(ERROR_MORE_DATA, "buffer too small");
        }
        if (needed)
            std::memcpy(buffer, data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name with the enumeration functions' length protocol (characters, zero included on input).
LONG copyName(const std::u16string& name, LPWSTR buffer, LPDWORD length)
{
    if (!buffer || !length)
        return failWith(ERROR_INVALID_PARAMETER, "name buffer missing");
    if (name.size() + 1 > *length)
        return failWith(ERROR_MORE_DATA, "name buffer too small");
    std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
    buffer[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

void clearClass(LPWSTR cls, LPDWORD clsLength)
{
    if (cls && clsLength && *clsLength > 0)
        cls[0] = 0;
    if (clsLength)
        *clsLength = 0;
}

void clearFileTime(void* fileTime)
{
    // FILETIME is two DWORDs; write times are not kept.
    if (fileTime)
        std::memset(fileTime, 0, 2 * sizeof(DWORD));
}

// Walks parts below start; nullopt when a name is missing.
std::optional<std::int64_t> walk(RegDatabase& db, std::int64_t start, const std::vector<std::u16string_view>& parts)
{
    std::int64_t id = start;
    for (const auto part : parts) {
        const auto child = db.findChild(id, part);
        if (!child)
            return std::nullopt;
        id = *child;
    }
    return id;
}

// One registry call on the key behind a handle, under the process lock: check may refuse the handle before any
// transaction starts, so a refused call never waits for the file's write lock; body then runs inside one
// transaction on a key that still exists and commits what it keeps (whatever it leaves uncommitted is rolled
// back).
template <class Check, class Body>
LONG onKey(bool writing, HKEY key, Check&& check, Body&& body)
{
    return guarded(writing, [&](RegistryState& s, std::string& path) -> LONG {
        Target t;
        if (const LONG rc = resolve(s, key, t, path); rc != ERROR_SUCCESS)
            return rc;
        if (const LONG rc = check(t); rc != ERROR_SUCCESS)
            return rc;
        RegDatabase& db = *t.key.db;
        RegDatabase::Transaction tx(db, writing);
        if (!db.keyExists(t.key.id))
            return keyDeleted();
        return body(s, t.key, db, tx);
    });
}

// A check that the handle was opened with at least one of rights.
auto needs(REGSAM rights, const char* refusal)
{
    return [=](const Target& t) -> LONG { return (t.key.sam & rights) ? ERROR_SUCCESS : accessDenied(refusal); };
}

constexpr auto kAnyHandle = [](const Target&) -> LONG { return ERROR_SUCCESS; };

// RegOpenKeyEx (!create) and RegCreateKeyEx (create: the keys missing on the way are made, when the handle has
// the right to).
LONG openOrCreate(HKEY key, LPCWSTR subKey, REGSAM sam, PHKEY result, bool create, LPDWORD disposition)
{
    if (!result)
        return failWith(ERROR_INVALID_PARAMETER, "no result pointer");
    *result = nullptr;
    std::vector<std::u16string_view> parts;
    if (const LONG rc = splitPath(view(subKey), parts); rc != ERROR_SUCCESS)
        return rc;
    return onKey(create, key, kAnyHandle,
                 [&](RegistryState& s, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        std::int64_t id = k.id;
        bool created = false;
        for (const auto part : parts) {
            if (const auto child = db.findChild(id, part)) {
                id = *child;
                continue;
            }
            if (!create)
                return failWith(ERROR_FILE_NOT_FOUND, "no such key");
            if (!created && !(k.sam & KEY_CREATE_SUB_KEY))
                return accessDenied("the key was opened without the right to create subkeys");
            id = db.createChild(id, part);
            created = true;
        }
        tx.commit();
        *result = newHandle(s, OpenKey{k.db, id, sam});
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
}

// RegDeleteKey (!tree: one key without subkeys, never a hive) and RegDeleteTree (tree: the key with everything
// below it; without a subkey, what lies below the key but not the key itself).
LONG deleteKeyOrTree(HKEY key, LPCWSTR subKey, bool tree)
{
    std::vector<std::u16string_view> parts;
    if (const LONG rc = splitPath(view(subKey), parts); rc != ERROR_SUCCESS)
        return rc;
    const auto check = [&](const Target& t) -> LONG {
        if (!tree && parts.empty() && t.root)
            return accessDenied("a hive cannot be deleted");
        if (parts.empty() && !(t.key.sam & kAnyWriteAccess))
            return accessDenied("the key was opened for reading only");
        return ERROR_SUCCESS;
    };
    return onKey(true, key, check,
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        const auto id = walk(db, k.id, parts);
        if (!id)
            return failWith(ERROR_FILE_NOT_FOUND, "no such key");
        if (!tree && db.childCount(*id) != 0)
            return accessDenied("the key has subkeys");
        db.deleteTree(*id, !tree || !parts.empty());
        tx.commit();
        return ERROR_SUCCESS;
    });
}

} // namespace

std::string regKeyNameFault(std::u16string_view name)
{
    return name.empty() ? std::string("is empty") : nameFault(name, kMaxKeyNameLength);
}

std::string regValueNameFault(std::u16string_view name)
{
    return nameFault(name, kMaxValueNameLength);
}

void writeRegistryBatch(const std::vector<RegBatchKey>& keys)
{
    std::string what; // the key or value being written, for the message
    const LONG rc = guarded(true, [&](RegistryState& s, std::string& path) -> LONG {
        const std::shared_ptr<RegDatabase> db = currentDatabase(s, path);
        RegDatabase::Transaction tx(*db, true);
        for (const RegBatchKey& key : keys) {
            const std::u16string shownKey = regFullPath(key.path);
            what = "cannot create the key " + quotedRegName(shownKey);
            const auto root = rootId(key.path.root);
            if (!root)
                return failWith(ERROR_INVALID_HANDLE, "not a hive");
            std::vector<std::u16string_view> parts;
            if (const LONG split = splitPath(key.path.subKey, parts); split != ERROR_SUCCESS)
                return split;
            std::int64_t id = *root;
            for (const auto part : parts) {
                if (const std::string fault = regKeyNameFault(part); !fault.empty())
                    return failWith(ERROR_INVALID_PARAMETER, "the key name " + quotedRegName(part) + " " + fault);
                const auto child = db->findChild(id, part);
                id = child ? *child : db->createChild(id, part);
            }
            for (const RegValue& value : key.values) {
                what = "cannot write the value " + quotedRegName(value.name) + " of " + quotedRegName(shownKey);
                if (const std::string fault = regValueNameFault(value.name); !fault.empty())
                    return failWith(ERROR_INVALID_PARAMETER, "the value name " + fault);
                db->setValue(id, value.name, value.type, value.data.data(), value.data.size());
            }
        }
        tx.commit();
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        throw RegistryError(rc, what + ": " + registryErrorText(rc) + " (" + registryLastError() + "); nothing was "
                                "written");
}

std::string registryLastError()
{
    return std::string(t_lastError.text, t_lastError.length);
}

std::string registryFilePath()
{
    return currentLocation();
}

extern "C" {

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, void*, PHKEY result,
                    LPDWORD disposition)
{
    return openOrCreate(key, subKey, sam, result, true, disposition);
}

LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, PHKEY result)
{
    return openOrCreate(key, subKey, sam, result, false, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    if (rootId(key))
        return ERROR_SUCCESS;
    RegistryState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 0)
        return failWith(ERROR_INVALID_HANDLE, "not an open registry key");
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (const LONG rc = checkValueName(view(valueName)); rc != ERROR_SUCCESS)
        return rc;
    if (!data && size)
        return failWith(ERROR_INVALID_PARAMETER, "no data for a non-zero size");
    return onKey(true, key, needs(KEY_SET_VALUE, "the key was opened without the right to set values"),
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        db.setValue(k.id, view(valueName), type, data, size);
        tx.commit();
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return failWith(ERROR_INVALID_PARAMETER, "data buffer without size");
    return onKey(false, key, needs(KEY_QUERY_VALUE, "the key was opened without the right to query values"),
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        const auto value = db.findValue(k.id, view(valueName));
        tx.commit();
        if (!value)
            return failWith(ERROR_FILE_NOT_FOUND, "no such value");
        if (type)
            *type = value->type;
        return copyData(value->data, data, size);
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR cls, LPDWORD clsLength,
                  void* lastWriteTime)
{
    return onKey(false, key, needs(KEY_ENUMERATE_SUB_KEYS, "the key was opened without the right to list subkeys"),
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        const auto child = db.childNameAt(k.id, index);
        tx.commit();
        if (!child)
            return failWith(ERROR_NO_MORE_ITEMS, "no more subkeys");
        if (const LONG rc = copyName(*child, name, nameLength); rc != ERROR_SUCCESS)
            return rc;
        clearClass(cls, clsLength);
        clearFileTime(lastWriteTime);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD dataSize)
{
    if (data && !dataSize)
        return failWith(ERROR_INVALID_PARAMETER, "data buffer without size");
    return onKey(false, key, needs(KEY_QUERY_VALUE, "the key was opened without the right to query values"),
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        const auto value = db.valueAt(k.id, index);
        tx.commit();
        if (!value)
            return failWith(ERROR_NO_MORE_ITEMS, "no more values");
        if (const LONG rc = copyName(value->name, name, nameLength); rc != ERROR_SUCCESS)
            return rc;
        if (type)
            *type = value->type;
        return copyData(value->data, data, dataSize);
    });
}

LONG RegQueryInfoKey(HKEY key, LPWSTR cls, LPDWORD clsLength, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                     LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                     LPDWORD securityDescriptor, void* lastWriteTime)
{
    return onKey(false, key, needs(KEY_QUERY_VALUE, "the key was opened without the right to query values"),
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        const auto children = db.childNames(k.id);
        const auto rows = db.values(k.id);
        tx.commit();
        DWORD longestChild = 0;
        for (const auto& child : children)
            longestChild = std::max(longestChild, static_cast<DWORD>(child.size()));
        DWORD longestName = 0;
        DWORD largestData = 0;
        for (const auto& row : rows) {
            longestName = std::max(longestName, static_cast<DWORD>(row.name.size()));
            largestData = std::max(largestData, static_cast<DWORD>(row.data.size()));
        }
        clearClass(cls, clsLength);
        if (subKeys)
            *subKeys = static_cast<DWORD>(children.size());
        if (maxSubKeyLen)
            *maxSubKeyLen = longestChild;
        if (maxClassLen)
            *maxClassLen = 0;
        if (values)
            *values = static_cast<DWORD>(rows.size());
        if (maxValueNameLen)
            *maxValueNameLen = longestName;
        if (maxValueLen)
            *maxValueLen = largestData;
        if (securityDescriptor)
            *securityDescriptor = 0;
        clearFileTime(lastWriteTime);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName)
{
    return onKey(true, key, needs(KEY_SET_VALUE, "the key was opened without the right to set values"),
                 [&](RegistryState&, const OpenKey& k, RegDatabase& db, RegDatabase::Transaction& tx) -> LONG {
        if (!db.deleteValue(k.id, view(valueName)))
            return failWith(ERROR_FILE_NOT_FOUND, "no such value");
        tx.commit();
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKey(HKEY key, LPCWSTR subKey)
{
    if (!subKey)
        return failWith(ERROR_INVALID_PARAMETER, "no subkey name");
    return deleteKeyOrTree(key, subKey, false);
}

LONG RegDeleteTree(HKEY key, LPCWSTR subKey)
{
    return deleteKeyOrTree(key, subKey, true);
}

} // extern "C"
