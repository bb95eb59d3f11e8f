#pragma once
// TextBlockChoice: what the text composer offers, without widgets: the languages of the locale tables as
// "xx - Name" entries and the text-block keys of a language in the user's order. Used by the text composer;
// depends on the locale tables and QtCore.

#include <QList>
#include <QString>
#include <QStringList>

struct TLanguageEntry {
    QString Text; // "de - German"; empty for a code without ISO code
    int Code = 0; // the locale tables' language value
};

namespace textblockchoice {

// The language codes 0 to 49, each as its ISO code + " - " + its name (empty text without ISO code), sorted by
// text ignoring case in the user's locale.
QList<TLanguageEntry> languageEntries();

// The language an entry stands for: the first two characters of its text.
QString languageOfEntry(const QString& pEntryText);

// pKeys sorted ignoring case in the user's locale; a key listed twice (for the language and for no language)
// appears once.
QStringList sortedTextKeys(QStringList pKeys);

} // namespace textblockchoice
