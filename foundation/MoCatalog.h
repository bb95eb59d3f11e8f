#pragma once
// MoCatalog: one GNU message catalogue (.mo file, as msgfmt writes it) read into memory: the translation of each
// message id. Our own reader, because glibc's libintl keeps one process-wide state that the host and both
// servers would share. Catalogue files are outside input: every offset and length is checked, and a malformed
// file is refused as a whole. Contexts are not used by this system and their entries are skipped; of a plural
// entry the singular id and the first form are kept.
// Used by the translation engine (GetTextEngine). Depends on QtCore only.

#include <QByteArray>
#include <QHash>
#include <QString>

class TMoCatalog {
public:
    // False (and an empty catalogue) when the file is missing or malformed.
    bool loadFromFile(const QString& pFileName);
    bool loadFromData(const QByteArray& pData);

    // True and the translation in pText when the catalogue holds a non-empty one for pMsgId.
    bool lookup(const QString& pMsgId, QString& pText) const;
    int count() const { return int(FEntries.size()); }

private:
    QHash<QString, QString> FEntries;
};
