#include "contacts/db/rvlnUpgrade.h"

#include "contacts/db/rvlnColumns.h"
#include "contacts/db/rvlnIndexes.h"
#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"

#include <QList>

#include <algorithm>

namespace rvln {

namespace {

int versionNumber(const QString& pText)
{
    bool ok = false;
    const int value = pText.toInt(&ok, 10);
    return ok ? value : -1;
}

bool hasColumn(SqliteDatabase& pDb, const char* pTable, const char* pColumn)
{
    return !pDb.fieldName(QString::fromLatin1(pTable), QString::fromLatin1(pColumn)).isEmpty();
}

// Version 1.0 gave bit 1 a meaning it no longer has, and let several addresses of a contact share a type. Bit 1
// goes everywhere; of addresses sharing a bit, only the last in row order keeps it.
void upgradeAddressTypes(SqliteDatabase& pDb)
{
    SqliteStatement(pDb, QStringLiteral("UPDATE Addresses SET AddressType = AddressType - 1 WHERE (AddressType & 1) <> 0"))
        .run();

    struct Address {
        qint64 RowId;
        qint64 AddressID;
        QVariant ContactID;
        QVariant Type;
    };
    QList<Address> addresses;
    {
        SqliteStatement query(pDb, QStringLiteral("SELECT rowid, AddressID, ContactID, AddressType FROM Addresses ORDER BY rowid"));
        while (query.next())
            addresses.append(Address{query.int64(0), query.int64(1), query.value(2), query.value(3)});
    }
    SqliteStatement update(pDb, QStringLiteral("UPDATE Addresses SET AddressType = ?1 WHERE rowid = ?2"));
    for (const Address& address : addresses) {
        if (address.ContactID.isNull() || address.Type.isNull())
            continue;
        const qint64 old = address.Type.toLongLong();
        qint64 value = old;
        const TAddressTypeSet types = addressTypeSet(old);
        for (int i = 0; i < kAddressTypeCount; ++i) {
            if (types.test(static_cast<size_t>(i))
                && addressTypeTaken(pDb, address.ContactID.toLongLong(), i, address.AddressID))
                value &= ~static_cast<qint64>(addressTypeBit(i));
        }
        if (value != old) {
            update.reset();
            update.bindInt(1, value).bindInt(2, address.RowId).run();
        }
    }
}

// A current file that may be written gets the indexes it lacks; one that has them all is not written at all. The
// indexes only make reading faster: a file whose indexes cannot be made now (another program holds its lock) opens
// all the same, and the next opening tries again.
void addMissingIndexes(SqliteDatabase& pDb)
{
    if (isReadOnlyDatabase(pDb) || pDb.isReadOnly() || hasStandardIndexes(pDb))
        return;
    try {
        SqliteTransaction transaction(pDb);
        createStandardIndexes(pDb);
        transaction.commit();
    } catch (const SqliteError&) {
    }
}

} // namespace

int upgradeDatabaseSchema(SqliteDatabase& pDb)
{
    if (!pDb.connected())
        return urNotConnected;
    try {
        const int major = versionNumber(readIntSetting(pDb, QString::fromLatin1(kKeyMajorVersion)));
        const int minor = versionNumber(readIntSetting(pDb, QString::fromLatin1(kKeyMinorVersion)));
        if (major == kMajorVersion && minor == kMinorVersion) {
            addMissingIndexes(pDb);
            return urCurrent;
        }
        // A connection that cannot write (read-only open, write-protected file) is as protected as the flag.
        if (isReadOnlyDatabase(pDb) || pDb.isReadOnly())
            return urWriteProtected;

        SqliteTransaction transaction(pDb);
        if (!hasColumn(pDb, "Contacts", "UStID"))
            addTableColumn(pDb, QStringLiteral("Contacts"), QStringLiteral("UStID"));
        if (hasColumn(pDb, "Addresses", "Name2"))
            dropTableColumn(pDb, QStringLiteral("Addresses"), QStringLiteral("Name2"));
        if (major == 1) {
            for (int step = std::max(minor, 0); step <= 1; ++step) {
                if (step == 0 && hasColumn(pDb, "Persons", "Salutation2"))
                    dropTableColumn(pDb, QStringLiteral("Persons"), QStringLiteral("Salutation2"));
                if (step == 1)
                    upgradeAddressTypes(pDb);
            }
        }
        createStandardIndexes(pDb);
        writeIntSetting(pDb, QString::fromLatin1(kKeyMajorVersion), QString::number(kMajorVersion));
        writeIntSetting(pDb, QString::fromLatin1(kKeyMinorVersion), QString::number(kMinorVersion));
        transaction.commit();
        return urUpgraded;
    } catch (const SqliteError&) {
        return urFailed;
    }
}

} // namespace rvln
