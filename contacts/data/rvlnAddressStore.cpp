/*
 * Loads addresses from the local table or a server row into the same TAddressData, and writes,
 * creates and deletes them in the local table. The type bits link the functions: mainAddressOf
 * picks an address by bit 0, and writeAddress asks takenAddressTypes which bits it must clear
 * before it stores the rest. A contact id of -1 stands for no contact in both directions. Texts
 * are trimmed on the way in and again on the way out.
 */
#include "contacts/data/rvlnAddressStore.h"

#include "contacts/data/rvlnRecordGone.h"

namespace rvln {

QString withoutTrailingStar(const QString& pText)
{
    // Takes off one star at most: "12345**" becomes "12345*".
    return pText.endsWith(u'*') ? pText.chopped(1) : pText;
}

std::optional<TAddressData> readAddress(SqliteDatabase& pDb, qint64 pAddressID)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT ContactID, Name, Street, Postcode, Postbox, City, Country, "
                                              "AddressType FROM Addresses WHERE AddressID = ?1"));
    query.bindInt(1, pAddressID);
    if (!query.next())
        return std::nullopt;
    TAddressData address;
    address.AddressID = pAddressID;
    // NULL becomes -1 here and writeAddress turns a negative id back into NULL, so an address
    // without a contact survives a read and a save.
    address.ContactID = query.isNull(0) ? -1 : query.int64(0);
    address.Name = trimBlanks(query.text(1));
    address.Street = trimBlanks(query.text(2));
    // Trimming comes first, because a star followed by blanks would not be at the end of the text
    // and would stay.
    address.Postcode = withoutTrailingStar(trimBlanks(query.text(3)));
    address.Postbox = withoutTrailingStar(trimBlanks(query.text(4)));
    address.City = trimBlanks(query.text(5));
    address.Country = trimBlanks(query.text(6));
    address.AddressType = static_cast<int>(query.int64(7));
    return address;
}

TAddressData serverAddress(qint64 pAddressID, const odbc::Row& pRow)
{
    TAddressData address;
    address.AddressID = pAddressID;
    const QString contact = pRow.value(QStringLiteral("ContactID"));
    // An empty or non-numeric text leaves ok false and gives -1, which keeps it apart from a real
    // "0", for which toLongLong also returns 0.
    bool ok = false;
    const qint64 contactID = contact.toLongLong(&ok);
    address.ContactID = pRow.has(QStringLiteral("ContactID")) && ok ? contactID : -1;
    address.Name = pRow.value(QStringLiteral("Name"));
    address.Street = pRow.value(QStringLiteral("Street"));
    address.Postcode = pRow.value(QStringLiteral("ZIP"));
    address.Postbox = pRow.value(QStringLiteral("Postbox"));
    address.City = pRow.value(QStringLiteral("City"));
    address.Country = pRow.value(QStringLiteral("Country"));
    return address;
}

qint64 mainAddressOf(SqliteDatabase& pDb, qint64 pContactID)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT AddressID, AddressType FROM Addresses WHERE ContactID = ?1 "
                                              "ORDER BY rowid"));
    query.bindInt(1, pContactID);
    // Remembers the fallback while the loop looks for bit 0. Address 7 with type 2 followed by
    // address 9 with type 1 gives 9; with types 2 and 4 no row has the bit and the result is 7.
    qint64 first = -1;
    while (query.next()) {
        if (first < 0)
            first = query.int64(0);
        if (query.int64(1) & addressTypeBit(0))
            return query.int64(0);
    }
    return first;
}

TAddressTypeSet takenAddressTypes(SqliteDatabase& pDb, qint64 pContactID, qint64 pAddressID)
{
    TAddressTypeSet taken;
    for (int i = 0; i < kAddressTypeCount; ++i)
        taken[i] = addressTypeTaken(pDb, pContactID, i, pAddressID);
    return taken;
}

QList<QStringList> addressListRows(SqliteDatabase& pDb, qint64 pContactID)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT AddressID, Name, Street, City FROM Addresses "
                                              "WHERE ContactID = ?1 AND AddressID > 0 ORDER BY rowid"));
    query.bindInt(1, pContactID);
    QList<QStringList> rows;
    while (query.next())
        rows.append({trimBlanks(query.text(0)), trimBlanks(query.text(1)), trimBlanks(query.text(2)),
                     trimBlanks(query.text(3))});
    return rows;
}

void writeAddress(SqliteDatabase& pDb, const TAddressData& pAddress)
{
    // The check uses the contact id about to be stored, so it also covers a move to another
    // contact. Type 5 with bit 0 taken elsewhere is stored as 5 & ~1 = 4. The caller's struct
    // keeps 5, so it has to read the address again to see the stored type.
    int type = pAddress.AddressType;
    const TAddressTypeSet taken = takenAddressTypes(pDb, pAddress.ContactID, pAddress.AddressID);
    for (int i = 0; i < kAddressTypeCount; ++i)
        if (taken[i])
            type &= ~addressTypeBit(i);
    SqliteStatement update(pDb, QStringLiteral("UPDATE Addresses SET ContactID = ?1, Name = ?2, Street = ?3, "
                                               "Postcode = ?4, Postbox = ?5, City = ?6, Country = ?7, AddressType = ?8 "
                                               "WHERE AddressID = ?9"));
    if (pAddress.ContactID < 0)
        update.bindNull(1);
    else
        update.bindInt(1, pAddress.ContactID);
    update.bindText(2, trimBlanks(pAddress.Name))
        .bindText(3, trimBlanks(pAddress.Street))
        .bindText(4, trimBlanks(pAddress.Postcode))
        .bindText(5, trimBlanks(pAddress.Postbox))
        .bindText(6, trimBlanks(pAddress.City))
        .bindText(7, trimBlanks(pAddress.Country))
        .bindInt(8, type)
        .bindInt(9, pAddress.AddressID);
    update.run();
    // SQLite counts a matched row as changed even when its values stay the same, so 0 means that
    // no row has this id. The count belongs to the latest write and must be read before the stamp.
    requireRecord(pDb.changes() > 0, QStringLiteral("Addresses"), pAddress.AddressID);
    stampLastChange(&pDb);
}

qint64 newAddress(SqliteDatabase& pDb, qint64 pContactID)
{
    SqliteStatement insert(pDb, QStringLiteral("INSERT INTO Addresses (ContactID) VALUES (?1)"));
    insert.bindInt(1, pContactID).run();
    // Has to be read before another insert on this connection replaces it.
    return pDb.lastInsertRowId();
}

int personsAtAddress(SqliteDatabase& pDb, qint64 pAddressID)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT count(*) FROM Persons WHERE AddressID = ?1"));
    query.bindInt(1, pAddressID);
    return query.next() ? static_cast<int>(query.int64(0)) : 0;
}

void deleteAddress(SqliteDatabase& pDb, qint64 pAddressID, TAddressPersons pPersons)
{
    SqliteTransaction transaction(pDb);
    {
        // Persons are found by the address id and handled before the address goes. OR IGNORE
        // passes over a person whose constraints forbid the NULL, so one such row does not stop
        // the deletion; that person keeps its old AddressID.
        SqliteStatement persons(pDb, pPersons == TAddressPersons::Delete
                                         ? QStringLiteral("DELETE FROM Persons WHERE AddressID = ?1")
                                         : QStringLiteral("UPDATE OR IGNORE Persons SET AddressID = NULL "
                                                          "WHERE AddressID = ?1"));
        persons.bindInt(1, pAddressID).run();
    }
    SqliteStatement address(pDb, QStringLiteral("DELETE FROM Addresses WHERE AddressID = ?1"));
    address.bindInt(1, pAddressID).run();
    transaction.commit();
}

} // namespace rvln
