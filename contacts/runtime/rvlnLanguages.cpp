/*
 * Builds the sorted language list for a choice control and finds the entry for a stored code.
 * Indexes refer to the list passed in, so it must be the one the control shows.
 */
#include "contacts/runtime/rvlnLanguages.h"

#include "foundation/cInternat.h"

#include <algorithm>

namespace rvln {

QList<TLanguageEntry> languageEntries()
{
    QList<TLanguageEntry> entries;
    for (TISOLanguage value : TLocaleFuncs::Languages()) {
        const QString code = TLocaleFuncs::LanguageStr(value);
        entries.append({code.isEmpty() ? QString() : code + QStringLiteral(" - ") + TLocaleFuncs::LanguageName(value),
                        value});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TLanguageEntry& a, const TLanguageEntry& b) { return a.Text < b.Text; });
    return entries;
}

int languageEntryOfCode(const QList<TLanguageEntry>& pEntries, const QString& pCode)
{
    const TISOLanguage wanted = TLocaleFuncs::LanguageCode(pCode);
    for (int i = 0; i < pEntries.size(); ++i)
        if (pEntries[i].Value == wanted)
            return i;
    // Reached when no entry has the wanted value; the textless entry then stands for no language.
    // An empty list also yields 0.
    for (int i = 0; i < pEntries.size(); ++i)
        if (pEntries[i].Text.isEmpty())
            return i;
    return 0;
}

} // namespace rvln
