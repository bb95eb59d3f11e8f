#pragma once
// The registry stand-in: Win32-shaped functions over one SQLite file that holds every hive. Used by the COM
// runtime (activation, self-registration), the settings store, the reg tool and the servers' own keys.
// Depends on nothing but sqlite3; no Qt here.
//
// Strings are UTF-16 (char16_t) as in the W functions of Windows; REG_SZ data is stored and returned as UTF-16
// bytes including the terminating zero, exactly as RegQueryValueEx returns them on Windows.
// Location: $PLATFORM_REGISTRY when set (the path of the file), else $XDG_CONFIG_HOME (or ~/.config) +
// "/platform/registry.db" (the folder is created). The location is looked up again whenever a predefined root is
// used, so a changed variable (each test sets its own file) takes effect at once; a key opened earlier stays on the
// file it was opened in until it is closed. A child process made by fork() must open its own keys.
//
// Names of keys and values are compared without regard to case, one UTF-16 unit at a time through the Unicode
// simple upper-case mapping (non-ASCII letters included), and are kept as first written. Each call is one SQLite
// transaction; several processes may use the file at once (writers wait for each other up to a busy timeout).
// A file that is corrupt or not a registry gives ERROR_BADDB, one that cannot be opened ERROR_CANTOPEN; the file
// is then left untouched, a line goes to stderr (once per file and process) and registryLastError() tells why.
// A file that cannot be written (or lies in a folder that cannot be written) is read as it is; a write to it gives
// ERROR_ACCESS_DENIED, and registryLastError() says that the registry file is read-only.

#include "platform/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// Predefined roots; values as Windows defines them.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

// Value types: Windows' codes, they appear in exported files.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Error codes: Windows' values.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;

// Access rights and options; accepted and checked only as far as read versus write.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

extern "C" {

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                    void* security, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// data may be null to ask for the size; ERROR_MORE_DATA with *size set when the buffer is too small.
LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// nameLength in characters, in: buffer size including the zero, out: length without it (unchanged on
// ERROR_MORE_DATA). Subkeys are listed in case-insensitive alphabetical order, values in the order first written.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR cls,
                  LPDWORD clsLength, void* lastWriteTime);
LONG RegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD dataSize);
LONG RegQueryInfoKey(HKEY key, LPWSTR cls, LPDWORD clsLength, LPDWORD reserved, LPDWORD subKeys,
                     LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                     LPDWORD maxValueLen, LPDWORD securityDescriptor, void* lastWriteTime);
LONG RegDeleteValue(HKEY key, LPCWSTR valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise, as Windows).
LONG RegDeleteKey(HKEY key, LPCWSTR subKey);
// Deletes a key with everything below it; subKey null or empty deletes the values and subkeys of key itself and
// keeps key.
LONG RegDeleteTree(HKEY key, LPCWSTR subKey);

} // extern "C"

#include <string>

// Why the last failing registry call of this thread failed (file, SQLite's reason); meaningful right after a call
// returned an error other than ERROR_FILE_NOT_FOUND.
std::string registryLastError();
// The file the predefined roots use right now.
std::string registryFilePath();
