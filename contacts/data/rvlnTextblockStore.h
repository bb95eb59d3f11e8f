#pragma once
// rvlnTextblockStore: the rows of the contact database's Textblocks table as the text-blocks window edits them:
// the list, one block's text, the uniqueness check of short name and language, and the writes. Every supplied
// value is a bound parameter. Failures throw SqliteError; no widgets here.

#include "contacts/db/SqliteDatabase.h"

#include <QList>
#include <QString>

namespace rvln {

struct TTextblockRow {
    QString TextID;
    QString Language;
    QString ShortName;
};

class TTextblockStore {
public:
    explicit TTextblockStore(SqliteDatabase& pDb) : FDb(pDb) {}

    // Every block with TextID > 0, in the order the database returns them.
    QList<TTextblockRow> list();
    // The stored text of a block, as stored (empty for a missing block or NULL).
    QString text(const QString& pTextID);
    // Whether another block than pTextID has this short name and stored language; a NULL language and an empty
    // one are the same.
    bool isTaken(const QString& pShortName, const QString& pLanguage, const QString& pTextID);
    void update(const QString& pTextID, const QString& pLanguage, const QString& pShortName, const QString& pText);
    // Inserts an empty block (ContactID takes its default) and answers its TextID.
    QString insertEmpty();
    void remove(const QString& pTextID);

private:
    SqliteDatabase& FDb;
};

} // namespace rvln
