#pragma once
// RegKey: the holder of one open registry key (closed when the holder goes), with the small typed helpers the
// COM runtime, the reg tool and the settings store need (strings, DWORDs, raw values, listing). No Qt.
//
// Failure policy is in the name: plain members throw RegistryError; *_nothrow members return the Windows error
// code; try* members return an empty result for "missing or of another type" and throw on any other failure
// (a damaged file must not look like a missing value).

#include "platform/registry/registry.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class RegistryError : public std::runtime_error {
public:
    RegistryError(LONG code, const std::string& what);
    LONG code() const { return m_code; }

private:
    LONG m_code;
};

// A short English sentence for a registry error code, such as "The system cannot find the file specified."
std::string registryErrorText(LONG code);
// A key or value name as messages quote it: in double quotes, at most its first 80 characters (then "..."), a
// NUL character shown as \0.
std::string quotedRegName(std::u16string_view name);

struct RegValue {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;
};

// REG_SZ / REG_EXPAND_SZ data (UTF-16 with its terminating zero) for a text, and back. toRegText stops at the
// first zero unit, as Windows' readers do; an odd trailing byte is dropped.
std::vector<std::uint8_t> regTextData(std::u16string_view text);
std::u16string toRegText(const std::vector<std::uint8_t>& data);
// REG_MULTI_SZ: each text with its zero, then one more zero.
std::vector<std::uint8_t> regMultiTextData(const std::vector<std::u16string>& texts);
std::vector<std::u16string> toRegMultiText(const std::vector<std::uint8_t>& data);

class RegKey {
public:
    RegKey() = default;
    // Takes ownership of an open key (predefined roots are held too; closing them does nothing).
    explicit RegKey(HKEY key) : m_key(key) {}
    ~RegKey() { reset(); }
    RegKey(RegKey&& other) noexcept : m_key(other.detach()) {}
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    static RegKey open(HKEY parent, std::u16string_view subKey, REGSAM sam = KEY_READ);
    static RegKey create(HKEY parent, std::u16string_view subKey, REGSAM sam = KEY_ALL_ACCESS);
    // Empty holder when the key does not exist.
    static RegKey tryOpen(HKEY parent, std::u16string_view subKey, REGSAM sam = KEY_READ);
    static LONG open_nothrow(HKEY parent, std::u16string_view subKey, REGSAM sam, RegKey& out);
    static LONG create_nothrow(HKEY parent, std::u16string_view subKey, REGSAM sam, RegKey& out,
                               bool* created = nullptr);

    HKEY get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }
    // Closes what is held and hands out the slot for a function that opens a key.
    PHKEY put();
    HKEY detach() noexcept;
    void reset(HKEY key = nullptr) noexcept;

    // Values; an empty name is the default value.
    std::optional<RegValue> tryReadValue(std::u16string_view name) const;
    RegValue readValue(std::u16string_view name) const;
    void writeValue(std::u16string_view name, DWORD type, const std::vector<std::uint8_t>& data);
    LONG writeValue_nothrow(std::u16string_view name, DWORD type, const std::vector<std::uint8_t>& data);

    // REG_SZ or REG_EXPAND_SZ (unexpanded).
    std::optional<std::u16string> tryReadString(std::u16string_view name) const;
    std::u16string readString(std::u16string_view name) const;
    void writeString(std::u16string_view name, std::u16string_view value, DWORD type = REG_SZ);
    LONG writeString_nothrow(std::u16string_view name, std::u16string_view value, DWORD type = REG_SZ);

    std::optional<DWORD> tryReadDword(std::u16string_view name) const;
    DWORD readDword(std::u16string_view name) const;
    void writeDword(std::u16string_view name, DWORD value);
    LONG writeDword_nothrow(std::u16string_view name, DWORD value);

    void deleteValue(std::u16string_view name);

    std::vector<std::u16string> subKeyNames() const;
    std::vector<RegValue> values() const;

private:
    HKEY m_key = nullptr;
};

// The text of a value of root\path (name "" = the default value); nullopt when the key or the value is missing, of
// another type or cannot be read. Never throws: for the lookups behind the COM runtime's C interface, which answer
// "not registered" for all of these.
std::optional<std::u16string> readRegString_nothrow(HKEY root, std::u16string_view path,
                                                    std::u16string_view name = {}) noexcept;
