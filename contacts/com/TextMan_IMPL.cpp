/*
 * Lists the keys of the text blocks in a contact database and fetches single blocks from its
 * Textblocks table. openTextDatabase has to succeed before the first read, because the reads get
 * their database through connection(), which throws when none is open. The COM methods convert
 * arguments and results around textKeys and textBlock, and quietGuard turns what these throw into
 * E_UNEXPECTED.
 */
#include "contacts/com/TextMan_IMPL.h"

#include "contacts/data/ActiveDatabase.h"
#include "contacts/com/ComBoundary_p.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <stdexcept>

namespace {

// A NULL Language is a block for every language, like the empty text.
constexpr const char* kNoLanguage = "(Language IS NULL OR Language = '')";

} // namespace

void TTextManager::openTextDatabase(const QString& pPath)
{
    if (!FConnection)
        FConnection = std::make_unique<rvln::SqliteDatabase>();
    // The old file is closed first. With an empty path the open below then throws, and later reads
    // fail instead of answering from the former file.
    FConnection->close();
    openActiveDatabase(*FConnection, pPath);
}

rvln::SqliteDatabase& TTextManager::connection()
{
    if (!FConnection || !FConnection->connected())
        throw std::runtime_error("The text manager has no open database.");
    return *FConnection;
}

QStringList TTextManager::textKeys(const QString& pLang)
{
    // For "de" the filter takes the blocks marked "de" together with those without a language. A
    // key stored both ways is listed once for each row. An empty pLang uses a filter without a
    // placeholder, which is why the bind below is conditional.
    const QString filter = pLang.isEmpty() ? QString::fromLatin1(kNoLanguage)
                                           : QStringLiteral("(Language = ?1 OR %1)").arg(QLatin1String(kNoLanguage));
    rvln::SqliteStatement q(connection(),
                            QStringLiteral("SELECT ShortName FROM Textblocks WHERE TextID > 0 AND %1 ORDER BY TextID")
                                .arg(filter));
    if (!pLang.isEmpty())
        q.bindText(1, pLang);
    QStringList keys;
    while (q.next())
        keys << q.text(0);
    return keys;
}

QString TTextManager::textBlock(const QString& pKey, const QString& pLang)
{
    rvln::SqliteDatabase& db = connection();
    {
        // The exact language is tried first, and the blocks without a language only when it has no
        // row. A row whose text is empty still counts as a hit and stops the fall-back.
        rvln::SqliteStatement q(db, QStringLiteral("SELECT Textblock FROM Textblocks WHERE Language = ?1 "
                                                   "AND ShortName = ?2 ORDER BY TextID LIMIT 1"));
        q.bindText(1, pLang).bindText(2, pKey);
        if (q.next())
            return q.text(0);
    }
    rvln::SqliteStatement q(db, QStringLiteral("SELECT Textblock FROM Textblocks WHERE %1 AND ShortName = ?1 "
                                               "ORDER BY TextID LIMIT 1")
                                    .arg(QLatin1String(kNoLanguage)));
    q.bindText(1, pKey);
    // An unknown key gives a null string and no exception, so getTextBlock reports success with an
    // empty text.
    return q.next() ? q.text(0) : QString();
}

HRESULT TTextManager::getTextKeys(BSTR pLang, VARIANT* Result)
{
    return quietGuard([&] {
        if (!Result)
            return E_UNEXPECTED;
        const QStringList keys = textKeys(com::toQString(pLang));
        com::SafeArrayHolder array = com::SafeArrayHolder::vector(VT_VARIANT, 0, ULONG(keys.size()));
        for (LONG i = 0; i < LONG(keys.size()); ++i)
            array.put({i}, com::toVariant(keys[i]));
        com::Variant(std::move(array)).detach(Result);
        return S_OK;
    });
}

HRESULT TTextManager::getTextBlock(BSTR pKey, BSTR pLang, BSTR* Result)
{
    return quietGuard([&] {
        if (!Result)
            return E_UNEXPECTED;
        *Result = com::newBstr(textBlock(com::toQString(pKey), com::toQString(pLang)));
        return S_OK;
    });
}
