/*
 * Converts between typed key paths and a hive handle plus subkey, with one table of three hives
 * serving both directions. Parsing accepts the long or short hive name, while formatting writes
 * the long one, so "hkcu\Software" comes back as "HKEY_CURRENT_USER\Software". Nothing here
 * touches the registry, so a parsed path need not exist.
 */
#include "platform/registry/RegPath.h"

namespace {

struct Hive {
    HKEY root;
    const char16_t* longName;
    const char16_t* shortName;
};

const Hive kHives[] = {
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
};

bool equalsAsciiNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale.
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<RegPath> parseRegPath(std::u16string_view text)
{
    const std::size_t separator = text.find(u'\\');
    // Without a separator the count is npos, so the whole text is taken as the hive name.
    const std::u16string_view hive = text.substr(0, separator);
    for (const Hive& h : kHives) {
        if (!equalsAsciiNoCase(hive, h.longName) && !equalsAsciiNoCase(hive, h.shortName))
            continue;
        RegPath path;
        path.root = h.root;
        if (separator != std::u16string_view::npos) {
            std::u16string_view rest = text.substr(separator + 1);
            // Drops one trailing separator: "HKCU\Software\" leaves "Software\" after the hive,
            // then "Software".
            if (!rest.empty() && rest.back() == u'\\')
                rest.remove_suffix(1);
            path.subKey = rest;
        }
        return path;
    }
    return std::nullopt;
}

std::u16string regRootName(HKEY root)
{
    for (const Hive& h : kHives) {
        if (h.root == root)
            return h.longName;
    }
    return {};
}

std::u16string regFullPath(const RegPath& path)
{
    std::u16string full = regRootName(path.root);
    if (!path.subKey.empty())
        full += u"\\" + path.subKey;
    return full;
}
