/*
 * Reads and writes the settings rows, converts dates, stamps and percent values between program
 * and stored text, and handles address-type bits and captions. Reading, writing and deleting a
 * setting first reopen a closed connection, then work on the lowest rowid carrying the key, so
 * they meet the same row. The value conversions have one fixed form, which keeps a file readable
 * under another locale.
 */
#include "contacts/db/rvln_util.h"

#include "contacts/db/rvlnSchema.h"
#include "foundation/fParse.h"
#include "foundation/qzvGetText.h"

#include <QLocale>
#include <QUuid>

#include <unistd.h>

namespace rvln {

namespace {

void ensureConnected(SqliteDatabase& pDb)
{
    if (!pDb.connected())
        pDb.reopen();
}

// The row of the key, located as the settings always are: the first of its rows in row order.
bool findSettingRow(SqliteDatabase& pDb, const QString& pKey, qint64& pRowId)
{
    // The declaration of IntSettings puts no unique constraint on Key, so a key may occur twice;
    // ORDER BY rowid picks the same row that readIntSetting reads.
    SqliteStatement query(pDb, QStringLiteral("SELECT rowid FROM IntSettings WHERE Key = ?1 ORDER BY rowid LIMIT 1"));
    query.bindText(1, pKey);
    if (!query.next())
        return false;
    pRowId = query.int64(0);
    return true;
}

bool allDigits(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    for (QChar c : pText) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

// ---- IntSettings ----

void writeIntSetting(SqliteDatabase& pDb, const QString& pKey, const QString& pValue)
{
    ensureConnected(pDb);
    // One row per key: locate and write under one lock, so two connections never both append the key.
    SqliteTransaction transaction(pDb);
    qint64 rowId = 0;
    if (findSettingRow(pDb, pKey, rowId)) {
        SqliteStatement update(pDb, QStringLiteral("UPDATE IntSettings SET Value = ?1 WHERE rowid = ?2"));
        update.bindText(1, pValue).bindInt(2, rowId).run();
    } else {
        SqliteStatement insert(pDb, QStringLiteral("INSERT INTO IntSettings (Key, Value) VALUES (?1, ?2)"));
        insert.bindText(1, pKey).bindText(2, pValue).run();
    }
    // upgradeDatabaseSchema calls in with its own transaction open, so this commit must not make
    // the outer steps final; the upgrade's rollback on failure depends on that.
    transaction.commit();
}

QString readIntSetting(SqliteDatabase& pDb, const QString& pKey)
{
    ensureConnected(pDb);
    SqliteStatement query(pDb, QStringLiteral("SELECT Value FROM IntSettings WHERE Key = ?1 ORDER BY rowid LIMIT 1"));
    query.bindText(1, pKey);
    if (!query.next())
        return QString::fromLatin1(kNoValue);
    return query.text(0);
}

void deleteIntSetting(SqliteDatabase& pDb, const QString& pKey)
{
    ensureConnected(pDb);
    qint64 rowId = 0;
    if (!findSettingRow(pDb, pKey, rowId))
        return;
    SqliteStatement del(pDb, QStringLiteral("DELETE FROM IntSettings WHERE rowid = ?1"));
    del.bindInt(1, rowId).run();
}

bool isReadOnlyDatabase(SqliteDatabase& pDb)
{
    // A missing key reads as -1, so a file without WriteEnabled counts as read-only.
    return readIntSetting(pDb, QString::fromLatin1(kKeyWriteEnabled)) != u"1";
}

QString readDefaultSector(SqliteDatabase& pDb)
{
    return readIntSetting(pDb, QString::fromLatin1(kKeyDefaultSector));
}

void writeDefaultSector(SqliteDatabase& pDb, const QString& pSectorID)
{
    writeIntSetting(pDb, QString::fromLatin1(kKeyDefaultSector), pSectorID);
}

void stampLastChange(SqliteDatabase* pDb)
{
    // Checked here because writeIntSetting would reopen a closed connection.
    if (!pDb || !pDb->connected())
        return;
    writeIntSetting(*pDb, QString::fromLatin1(kKeyLastChange), lastChangeText(QDateTime::currentDateTime()));
}

QString newContactUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString localComputerName()
{
    // gethostname need not terminate a name it cuts short; the zeroed buffer and the length one
    // below its size keep a zero at the end.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    // The name as other computers of a Windows network know it: 15 characters at most.
    return QString::fromLocal8Bit(name).left(15);
}

QString readConnString(SqliteDatabase& pDb)
{
    QString text = readIntSetting(pDb, QString::fromLatin1(kKeyConnString));
    if (text == QLatin1StringView(kNoValue))
        return text;
    return text.replace(QStringLiteral("$COMPUTERNAME"), localComputerName(), Qt::CaseSensitive);
}

// ---- Value forms ----

QString dateToDbText(const QDate& pDate)
{
    if (!pDate.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(pDate.day(), 2, 10, QLatin1Char('0'))
        .arg(pDate.month(), 2, 10, QLatin1Char('0'))
        .arg(pDate.year(), 4, 10, QLatin1Char('0'));
}

QDate dbTextToDate(const QString& pText)
{
    const QStringList parts = trimBlanks(pText).split(u'.');
    if (parts.size() != 3)
        return QDate();
    const QString& day = parts[0];
    const QString& month = parts[1];
    const QString& year = parts[2];
    // toInt would also take a sign or surrounding blanks, so the digits are checked first.
    // 1.2.2024 passes, 01.02.24 fails on the year's length, and 31.02.2024 gets through here but
    // is no valid QDate below.
    if (!allDigits(day) || !allDigits(month) || !allDigits(year) || day.size() > 2 || month.size() > 2
        || year.size() != 4)
        return QDate();
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    return date.isValid() ? date : QDate();
}

QString lastChangeText(const QDateTime& pTime)
{
    // MM is the month and mm the minute: 5 March 2024, 14:07:09 gives 05.03.2024.14.07.09.
    return QLocale::c().toString(pTime, QStringLiteral("dd.MM.yyyy.HH.mm.ss"));
}

QString percentToDbText(double pValue)
{
    return floatToGeneralPointStr(pValue);
}

bool dbTextToPercent(const QString& pText, double& pValue)
{
    QLocale c = QLocale::c();
    // The C locale takes the comma as a group separator, so 1,500 would otherwise read as 1500
    // instead of being refused.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(trimBlanks(pText), &ok);
    if (!ok)
        return false;
    pValue = value;
    return true;
}

// ---- Bit sets ----

const QStringList& contactTypeItems()
{
    // The position fixes the stored bit: Customer 1, Distributor 2, Manufacturer 4, Concern 8,
    // Private 16. Reordering the items would change what existing values mean.
    static const QStringList items = {QStringLiteral("Customer"), QStringLiteral("Distributor"),
        QStringLiteral("Manufacturer"), QStringLiteral("Concern"), QStringLiteral("Private")};
    return items;
}

const QStringList& addressTypeItems()
{
    // Runs from Offer with bit 1 to Invoice with bit 32. The number of items has to match
    // kAddressTypeCount, which bounds addressTypeBit and the mask in addressTypeSet.
    static const QStringList items = {QStringLiteral("Offer"), QStringLiteral("Shipping"),
        QStringLiteral("Confirmation"), QStringLiteral("Advisory"), QStringLiteral("Assembly"),
        QStringLiteral("Invoice")};
    return items;
}

int addressTypeBit(int pIndex)
{
    return pIndex >= 0 && pIndex < kAddressTypeCount ? 1 << pIndex : 0;
}

TAddressTypeSet addressTypeSet(qint64 pValue)
{
    // The mask is 63, so 65 keeps just bit 1. The unsigned cast lets a negative value through as
    // its plain low bits.
    return TAddressTypeSet(static_cast<unsigned long long>(pValue) & ((1u << kAddressTypeCount) - 1));
}

bool addressTypeTaken(SqliteDatabase& pDb, qint64 pContactID, int pTypeIndex, qint64 pLeaveOutAddressID)
{
    const int bit = addressTypeBit(pTypeIndex);
    if (bit == 0)
        return false;
    // The rows are read as they stand at the call. upgradeAddressTypes relies on this: it stores
    // each cleared value before testing the next address, so of two addresses of a contact with
    // the same type, the later one finds it free. A NULL AddressType does not match.
    SqliteStatement query(pDb,
        QStringLiteral("SELECT AddressID FROM Addresses WHERE ContactID = ?1 AND (?2 < 0 OR AddressID <> ?2) "
                       "AND (AddressType & ?3) <> 0 LIMIT 1"));
    query.bindInt(1, pContactID).bindInt(2, pLeaveOutAddressID).bindInt(3, bit);
    return query.next();
}

// ---- Labels and field texts ----

QString getFieldCaption(const QString& pName)
{
    struct Caption {
        const char16_t* Names[2];
        const char* Label;
    };
    static constexpr Caption captions[] = {
        {{u"PName", nullptr}, "Persons Name"},
        {{u"PFName", nullptr}, "First Name"},
        {{u"Name", u"AName"}, "Organization"},
        {{u"ShortName", u"CName"}, "Short Name"},
        {{u"ExternalID", u"ExtID"}, "External ID"},
        {{u"Street", u"AStreet"}, "Street"},
        {{u"Postcode", u"AZIP"}, "ZIP"},
        {{u"City", u"ACity"}, "City"},
        {{u"Country", u"ACountry"}, "Country"},
    };
    for (const Caption& caption : captions) {
        for (const char16_t* name : caption.Names) {
            if (name && pName == QStringView(name))
                return translateText(QString::fromLatin1(caption.Label));
        }
    }
    return QStringLiteral("XXX") + pName;
}

void writeFieldText(SqliteRecord& pRecord, const QString& pField, const QString& pText)
{
    // The text is stored untrimmed; readFieldText trims when reading.
    pRecord.setValue(pField, pText);
}

QString readFieldText(const SqliteRecord& pRecord, const QString& pField)
{
    return trimBlanks(pRecord.text(pField));
}

QString trimBlanks(const QString& pText)
{
    qsizetype start = 0;
    qsizetype end = pText.size();
    // Cuts the codes 0 to 32; a no-break space (160) stays. For a text of blanks alone, start
    // reaches end, the second loop does not run and the result is empty.
    while (start < end && pText[start].unicode() <= u' ')
        ++start;
    while (end > start && pText[end - 1].unicode() <= u' ')
        --end;
    return pText.mid(start, end - start);
}

} // namespace rvln
