/*
 * Builds the language list and the text-block key list, both sorted under the same collation
 * rules, and keeps no state between calls.
 */
#include "organizer/control/TextBlockChoice.h"

#include "foundation/cInternat.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace textblockchoice {

namespace {

QCollator userCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QList<TLanguageEntry> languageEntries()
{
    QList<TLanguageEntry> entries;
    for (int code = 0; code < InternatData::LanguageCount; ++code) {
        const auto language = static_cast<TISOLanguage>(code);
        QString text = TLocaleFuncs::LanguageStr(language);
        // A blank code keeps its entry but gets no name; empty texts compare equal, so the stable
        // sort leaves them in code order.
        if (!text.trimmed().isEmpty())
            text += QStringLiteral(" - ") + TLocaleFuncs::LanguageName(language);
        entries.append({text, code});
    }
    const QCollator collator = userCollator();
    std::stable_sort(entries.begin(), entries.end(), [&](const TLanguageEntry& pA, const TLanguageEntry& pB) {
        return collator.compare(pA.Text, pB.Text) < 0;
    });
    return entries;
}

QString languageOfEntry(const QString& pEntryText)
{
    return pEntryText.left(2);
}

QStringList sortedTextKeys(QStringList pKeys)
{
    // Removes exact repeats only: "Intro" given twice becomes one, while "Intro" and "intro" both
    // stay and, comparing equal, keep their input order.
    pKeys.removeDuplicates();
    const QCollator collator = userCollator();
    std::stable_sort(pKeys.begin(), pKeys.end(),
                     [&](const QString& pA, const QString& pB) { return collator.compare(pA, pB) < 0; });
    return pKeys;
}

} // namespace textblockchoice
