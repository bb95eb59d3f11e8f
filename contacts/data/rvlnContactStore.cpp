/*
 * Reads, checks, writes and deletes contacts together with their rows in other tables, and
 * maintains the sector list that contacts point to. A save is meant to run checkContact first and
 * then writeContact, which does not repeat the checks. The external id lives in its own table, so
 * reading joins it and writing decides between insert, update and delete. Deletions remove or move
 * the dependent rows before the row they refer to. Sector ids travel as text and are turned into
 * numbers when bound.
 */
#include "contacts/data/rvlnContactStore.h"

#include "contacts/data/rvlnRecordGone.h"
#include "contacts/db/rvln_util.h"

namespace rvln {

namespace {

int countRows(SqliteDatabase& pDb, const QString& pSql, const QVariant& pValue)
{
    SqliteStatement query(pDb, pSql);
    query.bindValue(1, pValue);
    // A count query returns one row even when nothing matches, so the 0 after the colon is only a
    // fallback.
    return query.next() ? static_cast<int>(query.int64(0)) : 0;
}

void runWith(SqliteDatabase& pDb, const QString& pSql, const QVariant& pFirst, const QVariant& pSecond = QVariant())
{
    SqliteStatement statement(pDb, pSql);
    statement.bindValue(1, pFirst);
    // A default QVariant is invalid and means that the statement has one marker. An empty QString
    // still makes a valid QVariant, so an empty text is bound like any other.
    if (pSecond.isValid())
        statement.bindValue(2, pSecond);
    statement.run();
}

} // namespace

std::optional<TContactData> readContact(SqliteDatabase& pDb, qint64 pContactID)
{
    // The left join keeps a contact that has no ExternalIDs row; an inner join would make it look
    // as if the contact were missing.
    SqliteStatement query(pDb, QStringLiteral("SELECT c.ShortName, c.UStID, c.ContactType, c.SectorID, e.ExternalID "
                                              "FROM Contacts c LEFT JOIN ExternalIDs e ON e.ContactID = c.ContactID "
                                              "WHERE c.ContactID = ?1"));
    query.bindInt(1, pContactID);
    if (!query.next())
        return std::nullopt;
    TContactData contact;
    contact.ContactID = pContactID;
    contact.ShortName = trimBlanks(query.text(0));
    contact.UStID = trimBlanks(query.text(1));
    contact.ContactType = static_cast<int>(query.int64(2));
    contact.SectorID = trimBlanks(query.text(3));
    contact.ExternalID = trimBlanks(query.text(4));
    return contact;
}

TContactData serverContact(qint64 pContactID, const odbc::Row& pRow)
{
    TContactData contact;
    contact.ContactID = pContactID;
    contact.ShortName = pRow.value(QStringLiteral("ShortName"));
    contact.UStID = pRow.value(QStringLiteral("UStID"));
    contact.ExternalID = pRow.value(QStringLiteral("ExternalID"));
    // Sets bit 0 alone; SectorID stays empty.
    contact.ContactType = 1;
    return contact;
}

TContactCheck checkContact(SqliteDatabase& pDb, const TContactData& pContact)
{
    const QString name = trimBlanks(pContact.ShortName);
    if (name.isEmpty())
        return TContactCheck::NoName;
    // 0x1F covers the five type bits, values 1 to 16. Type 32 has none of them and is refused,
    // while 33 passes through bit 0.
    if ((pContact.ContactType & 0x1F) == 0)
        return TContactCheck::NoType;
    {
        // The contact's own row is left out, or saving it with an unchanged name would report the
        // name as taken.
        SqliteStatement query(pDb, QStringLiteral("SELECT 1 FROM Contacts WHERE ShortName = ?1 AND ContactID <> ?2"));
        query.bindText(1, name).bindInt(2, pContact.ContactID);
        if (query.next())
            return TContactCheck::NameTaken;
    }
    const QString external = trimBlanks(pContact.ExternalID);
    if (!external.isEmpty()) {
        // Rows with ContactID 0 do not reserve their external id.
        SqliteStatement query(pDb, QStringLiteral("SELECT 1 FROM ExternalIDs WHERE ExternalID = ?1 "
                                                  "AND ContactID <> ?2 AND ContactID <> 0"));
        query.bindText(1, external).bindInt(2, pContact.ContactID);
        if (query.next())
            return TContactCheck::ExternalIDTaken;
    }
    return TContactCheck::Ok;
}

void writeContact(SqliteDatabase& pDb, const TContactData& pContact)
{
    SqliteTransaction transaction(pDb);
    {
        // Without a chosen sector the stored one stays.
        const bool withSector = !pContact.SectorID.isEmpty();
        // The sector is ?5 although it stands before ?4 in the text, so markers 1 to 4 mean the
        // same in both statements and share the binding below. Marker 5 exists only in the first
        // form and is bound only there.
        SqliteStatement update(pDb, withSector ? QStringLiteral("UPDATE Contacts SET ShortName = ?1, UStID = ?2, "
                                                                "ContactType = ?3, SectorID = ?5 WHERE ContactID = ?4")
                                               : QStringLiteral("UPDATE Contacts SET ShortName = ?1, UStID = ?2, "
                                                                "ContactType = ?3 WHERE ContactID = ?4"));
        update.bindText(1, trimBlanks(pContact.ShortName))
            .bindText(2, trimBlanks(pContact.UStID))
            .bindInt(3, pContact.ContactType)
            .bindInt(4, pContact.ContactID);
        if (withSector)
            update.bindInt(5, pContact.SectorID.toLongLong());
        update.run();
        // Throws before the commit and before ExternalIDs is touched, so no external id is stored
        // for a contact that is gone.
        requireRecord(pDb.changes() > 0, QStringLiteral("Contacts"), pContact.ContactID);
    }
    const QString external = trimBlanks(pContact.ExternalID);
    // A stored row with an empty new id is deleted, with a new text it is updated; without a
    // stored row a text is inserted and an empty id needs no write. The update binds the external
    // id first, the insert the contact id first.
    const bool hasRow = countRows(pDb, QStringLiteral("SELECT count(*) FROM ExternalIDs WHERE ContactID = ?1"),
                                  pContact.ContactID) > 0;
    if (hasRow && external.isEmpty())
        runWith(pDb, QStringLiteral("DELETE FROM ExternalIDs WHERE ContactID = ?1"), pContact.ContactID);
    else if (hasRow)
        runWith(pDb, QStringLiteral("UPDATE ExternalIDs SET ExternalID = ?1 WHERE ContactID = ?2"), external,
                pContact.ContactID);
    else if (!external.isEmpty())
        runWith(pDb, QStringLiteral("INSERT INTO ExternalIDs (ContactID, ExternalID) VALUES (?1, ?2)"),
                pContact.ContactID, external);
    transaction.commit();
    // Reached only once the contact is committed.
    stampLastChange(&pDb);
}

qint64 newContact(SqliteDatabase& pDb)
{
    // The insert and the update belong together: a failure between them must not leave a contact
    // without its sector and ContactUID.
    SqliteTransaction transaction(pDb);
    pDb.execute(QStringLiteral("INSERT INTO Contacts DEFAULT VALUES"));
    // Taken at once, before any later insert on the connection could change it.
    const qint64 id = pDb.lastInsertRowId();
    const QString sector = readDefaultSector(pDb);
    SqliteStatement update(pDb, QStringLiteral("UPDATE Contacts SET SectorID = ?1, ContactUID = ?2 WHERE ContactID = ?3"));
    update.bindValue(1, sector.toLongLong()).bindText(2, newContactUID()).bindInt(3, id);
    update.run();
    transaction.commit();
    return id;
}

TContactDependents countContactDependents(SqliteDatabase& pDb, qint64 pContactID)
{
    TContactDependents result;
    result.ExternalIDs = countRows(pDb, QStringLiteral("SELECT count(*) FROM ExternalIDs WHERE ContactID = ?1"), pContactID);
    result.Addresses = countRows(pDb, QStringLiteral("SELECT count(*) FROM Addresses WHERE ContactID = ?1"), pContactID);
    result.Discounts = countRows(pDb, QStringLiteral("SELECT count(*) FROM Discounts WHERE ContactID = ?1"), pContactID);
    return result;
}

void deleteContact(SqliteDatabase& pDb, qint64 pContactID)
{
    SqliteTransaction transaction(pDb);
    runWith(pDb, QStringLiteral("DELETE FROM Discounts WHERE ContactID = ?1"), pContactID);
    // Persons have to go before the addresses, because the subquery finds them through the
    // contact's address rows. After those are deleted it would match nothing and the persons would
    // remain.
    runWith(pDb, QStringLiteral("DELETE FROM Persons WHERE AddressID IN "
                                "(SELECT AddressID FROM Addresses WHERE ContactID = ?1)"), pContactID);
    runWith(pDb, QStringLiteral("DELETE FROM Addresses WHERE ContactID = ?1"), pContactID);
    runWith(pDb, QStringLiteral("DELETE FROM ExternalIDs WHERE ContactID = ?1"), pContactID);
    runWith(pDb, QStringLiteral("DELETE FROM Contacts WHERE ContactID = ?1"), pContactID);
    transaction.commit();
}

QList<TSector> readSectors(SqliteDatabase& pDb)
{
    QList<TSector> sectors;
    SqliteStatement query(pDb, QStringLiteral("SELECT SectorID, SectorName FROM Sectors ORDER BY rowid"));
    while (query.next())
        sectors.append({trimBlanks(query.text(0)), trimBlanks(query.text(1))});
    return sectors;
}

TSectorNameCheck checkNewSectorName(SqliteDatabase& pDb, const QString& pName)
{
    const QString name = trimBlanks(pName);
    if (name.isEmpty())
        return TSectorNameCheck::Invalid;
    // Compares in code because readSectors trims the stored names: a stored "Trade " also blocks a
    // new "Trade", which a plain SQL comparison would let through.
    for (const TSector& sector : readSectors(pDb))
        if (sector.Name == name)
            return TSectorNameCheck::Exists;
    return TSectorNameCheck::Ok;
}

// Does not look for an equal name itself; checkNewSectorName does that beforehand.
QString addSector(SqliteDatabase& pDb, const QString& pName)
{
    SqliteStatement insert(pDb, QStringLiteral("INSERT INTO Sectors (SectorName) VALUES (?1)"));
    insert.bindText(1, trimBlanks(pName)).run();
    return QString::number(pDb.lastInsertRowId());
}

void renameSector(SqliteDatabase& pDb, const QString& pSectorID, const QString& pName)
{
    // An id that no sector has changes nothing and raises no error, as the number of changed rows
    // is not tested.
    runWith(pDb, QStringLiteral("UPDATE Sectors SET SectorName = ?1 WHERE SectorID = ?2"), trimBlanks(pName),
            pSectorID.toLongLong());
}

int contactsOfSector(SqliteDatabase& pDb, const QString& pSectorID)
{
    return countRows(pDb, QStringLiteral("SELECT count(*) FROM Contacts WHERE SectorID = ?1"), pSectorID.toLongLong());
}

void deleteSector(SqliteDatabase& pDb, const QString& pSectorID, const QString& pDefaultID)
{
    SqliteTransaction transaction(pDb);
    // Contacts move while the sector still exists. OR IGNORE leaves a contact whose constraints
    // forbid the new id with its old SectorID instead of ending the whole command. pDefaultID must
    // differ from pSectorID, otherwise the contacts keep the id of the sector deleted next.
    runWith(pDb, QStringLiteral("UPDATE OR IGNORE Contacts SET SectorID = ?1 WHERE SectorID = ?2"),
            pDefaultID.toLongLong(), pSectorID.toLongLong());
    runWith(pDb, QStringLiteral("DELETE FROM Sectors WHERE SectorID = ?1"), pSectorID.toLongLong());
    transaction.commit();
}

} // namespace rvln
