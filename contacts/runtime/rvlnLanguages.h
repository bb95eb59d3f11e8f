#pragma once
// rvlnLanguages: the language choice of the contact manager's windows: one entry per value of the module's
// language table, the two-letter code, " - " and the translated name (empty for the null value, which has no
// code), sorted by text so the empty entry comes first. A stored language is the entry's first two characters.
// No widgets here.

#include "foundation/cInternatData.h"

#include <QList>
#include <QString>

namespace rvln {

struct TLanguageEntry {
    QString Text;
    TISOLanguage Value;
};

QList<TLanguageEntry> languageEntries();

// The index of the entry that carries the language a stored code names (unknown or empty: the null value's).
int languageEntryOfCode(const QList<TLanguageEntry>& pEntries, const QString& pCode);

} // namespace rvln
