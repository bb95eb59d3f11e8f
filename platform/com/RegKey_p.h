#pragma once
// A registry key holder and small readers for the COM runtime and the server kit (activation lookups,
// self-registration). Private to platform/com. Depends on the registry stand-in.

#include "platform/registry/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace com::detail {

class RegKey {
public:
    RegKey() noexcept = default;
    RegKey(RegKey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
    RegKey& operator=(RegKey&& other) noexcept
    {
        if (this != &other) {
            close();
            m_key = std::exchange(other.m_key, nullptr);
        }
        return *this;
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() { close(); }

    LONG open(HKEY root, std::u16string_view path, REGSAM sam = KEY_READ)
    {
        close();
        const std::u16string p(path);
        return RegOpenKeyEx(root, p.c_str(), 0, sam, &m_key);
    }
    LONG create(HKEY root, std::u16string_view path)
    {
        close();
        const std::u16string p(path);
        return RegCreateKeyEx(root, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_key,
                              nullptr);
    }
    void close() noexcept
    {
        if (m_key)
            RegCloseKey(std::exchange(m_key, nullptr));
    }
    HKEY get() const noexcept { return m_key; }

    // A REG_SZ / REG_EXPAND_SZ value ("" names the default value); nullopt when absent or of another type.
    std::optional<std::u16string> readString(std::u16string_view name) const
    {
        const std::u16string n(name);
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueEx(m_key, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return std::nullopt;
        std::u16string data(size / sizeof(char16_t) + 1, u'\0');
        if (RegQueryValueEx(m_key, n.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        data.resize(size / sizeof(char16_t));
        while (!data.empty() && data.back() == u'\0')
            data.pop_back();
        return data;
    }
    LONG writeString(std::u16string_view name, std::u16string_view value) const
    {
        const std::u16string n(name);
        const std::u16string v(value);
        return RegSetValueEx(m_key, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>((v.size() + 1) * sizeof(char16_t)));
    }

private:
    HKEY m_key = nullptr;
};

// The value of root\path (name "" = default value); nullopt when the key or value is missing.
inline std::optional<std::u16string> readRegString(HKEY root, std::u16string_view path, std::u16string_view name = {})
{
    RegKey key;
    if (key.open(root, path) != ERROR_SUCCESS)
        return std::nullopt;
    return key.readString(name);
}

} // namespace com::detail
