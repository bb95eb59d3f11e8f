#include "platform/registry/NameFold.h"

#include <clocale>
#include <locale.h>
#include <wctype.h>

namespace {

// Loaded with the library and freed by its finaliser, after every C++ static destructor, so names stay folded the
// same way for as long as anything can call the registry.
locale_t g_tables = nullptr;
bool g_loaded = false;

__attribute__((constructor)) void loadTables()
{
    if (g_loaded)
        return;
    g_loaded = true;
    g_tables = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!g_tables)
        g_tables = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
}

__attribute__((destructor)) void freeTables()
{
    if (g_tables)
        freelocale(g_tables);
    g_tables = nullptr;
}

} // namespace

std::u16string foldName(std::u16string_view name)
{
    if (!g_loaded) // called from a static initialiser that ran before ours
        loadTables();
    const locale_t tables = g_tables;
    std::u16string out(name);
    for (char16_t& c : out) {
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 0x20);
        } else if (tables && (c < 0xD800 || c > 0xDFFF)) {
            const wint_t upper = towupper_l(static_cast<wint_t>(c), tables);
            if (upper <= 0xFFFF)
                c = static_cast<char16_t>(upper);
        }
    }
    return out;
}
