/*
 * Assembles the statistics text by running one count query after another on the given connection
 * and formatting each number into a translated line. The order of the appends is the layout of the
 * report, with empty strings as blank lines between the blocks. Two stored settings supply the
 * closing lines on write protection and last change. No transaction is opened here, so the counts
 * are separate reads.
 */
#include "contacts/data/rvlnStatistics.h"

#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"
#include "foundation/qzvGetText.h"

#include <QDate>
#include <QTime>

namespace rvln {

namespace {

// Reads the first column of the first row; a query without a row counts as "0". An engine error is
// not caught and ends the whole report.
QString count(SqliteDatabase& pDb, const char* pSql)
{
    SqliteStatement query(pDb, QString::fromLatin1(pSql));
    return query.next() ? QString::number(query.int64(0)) : QStringLiteral("0");
}

QString countLine(const char* pLabel, const QString& pCount)
{
    return QStringLiteral("- ") + translateText(QString::fromLatin1(pLabel)) + QStringLiteral(": ") + pCount;
}

QString labelLine(const char* pLabel, const QString& pCount)
{
    return translateText(QString::fromLatin1(pLabel)) + QStringLiteral(": ") + pCount;
}

} // namespace

QString lastChangeForReport(const QString& pStored)
{
    // The date is taken from the first ten characters and the time from the last eight, so
    // "14.05.09" at the end becomes "14:05:09". The separator between them is not examined.
    const QDate date = QDate::fromString(pStored.left(10), QStringLiteral("dd.MM.yyyy"));
    const QTime time = QTime::fromString(pStored.right(8), QStringLiteral("hh.mm.ss"));
    // Below 18 characters the two parts would overlap. Such a text, or one whose parts do not
    // parse, is returned unchanged.
    if (pStored.size() < 18 || !date.isValid() || !time.isValid())
        return pStored;
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("hh:mm:ss"));
}

QStringList statisticsReport(SqliteDatabase* pDb)
{
    if (!pDb || !pDb->connected())
        return {};
    SqliteDatabase& db = *pDb;
    QStringList lines;
    lines << translateText(QStringLiteral("Statistics of")) + u' ' + db.path() << QString();

    lines << translateText(QStringLiteral("Total number of ..."));
    lines << countLine("Contacts", count(db, "SELECT count(*) FROM Contacts"));
    lines << countLine("Sectors", count(db, "SELECT count(*) FROM Sectors"));
    lines << countLine("External IDs", count(db, "SELECT count(*) FROM ExternalIDs"));
    lines << countLine("Addresses", count(db, "SELECT count(*) FROM Addresses"));
    lines << countLine("Persons", count(db, "SELECT count(*) FROM Persons"));
    lines << countLine("Discounts", count(db, "SELECT count(*) FROM Discounts"));
    lines << countLine("Text blocks", count(db, "SELECT count(*) FROM Textblocks"));
    lines << QString();

    lines << translateText(QStringLiteral("Number of unassigned ..."));
    // Sectors are referenced from Contacts, so an unassigned one is found by the absence of a
    // reference. NOT EXISTS still works when some contacts have a NULL SectorID, where NOT IN
    // would match nothing. The other three tables carry the reference themselves and are tested
    // for NULL.
    lines << countLine("Sectors", count(db, "SELECT count(*) FROM Sectors s WHERE NOT EXISTS "
                                            "(SELECT 1 FROM Contacts c WHERE c.SectorID = s.SectorID)"));
    lines << countLine("Addresses", count(db, "SELECT count(*) FROM Addresses WHERE ContactID IS NULL"));
    lines << countLine("Persons", count(db, "SELECT count(*) FROM Persons WHERE AddressID IS NULL"));
    lines << countLine("Discounts", count(db, "SELECT count(*) FROM Discounts WHERE ContactID IS NULL"));
    lines << QString();

    // Counts parents without children, the opposite direction to the block above: a contact with
    // two addresses is simply left out, not counted twice.
    lines << labelLine("Contacts without address", count(db, "SELECT count(*) FROM Contacts c WHERE NOT EXISTS "
                                                             "(SELECT 1 FROM Addresses a WHERE a.ContactID = c.ContactID)"));
    lines << labelLine("Addresses without person", count(db, "SELECT count(*) FROM Addresses a WHERE NOT EXISTS "
                                                             "(SELECT 1 FROM Persons p WHERE p.AddressID = a.AddressID)"));
    lines << QString();

    // Only the exact text "1" reports write enabled; any other value reads as write protected.
    lines << (readIntSetting(db, QString::fromLatin1(kKeyWriteEnabled)) == QLatin1String("1")
                  ? translateText(QStringLiteral("Database is write enabled."))
                  : translateText(QStringLiteral("Database is write protected.")));
    lines << QString();

    // With kNoValue the line is omitted and the report ends with the blank line added just before.
    const QString lastChange = readIntSetting(db, QString::fromLatin1(kKeyLastChange));
    if (lastChange != QLatin1String(kNoValue))
        lines << labelLine("Last modification", lastChangeForReport(lastChange));
    return lines;
}

} // namespace rvln
