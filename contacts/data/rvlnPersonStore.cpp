/*
 * Moves one contact person between a row of Persons and a TPersonData value. readPerson and
 * writePerson mirror each other: both walk the same sixteen columns by position, and what the one
 * normalizes (gender, birth date, missing address) the other turns back into its stored form. A
 * new person starts as a bare row that holds just the address id; its other fields arrive through
 * a later writePerson under the returned id. serverPerson fills the same structure from a server
 * row by column name, so the file is not touched there.
 */
#include "contacts/data/rvlnPersonStore.h"

#include "contacts/data/rvlnAddressStore.h"
#include "contacts/data/rvlnRecordGone.h"
#include "contacts/db/rvln_util.h"

namespace rvln {

namespace {

// readPerson takes these columns by position, AddressID as 0 up to EMail2 as 15. A name put in the
// middle shifts every later one, so the list and the reads must change together.
constexpr const char* kPersonColumns = "AddressID, Name, Forename, Title, Salutation1, Job, Department, Gender, "
                                       "Birthdate, Language, Phone1, Phone2, Phone3, Fax, EMail1, EMail2";

} // namespace

// The whole text has to match: "F" gives Female, but "female" gives Unknown, as does an empty
// text.
TGender genderOfText(const QString& pStored)
{
    const QString text = trimBlanks(pStored);
    if (text.compare(u"f", Qt::CaseInsensitive) == 0)
        return TGender::Female;
    if (text.compare(u"m", Qt::CaseInsensitive) == 0)
        return TGender::Male;
    return TGender::Unknown;
}

// The way back from genderOfText. Since any other stored text was read as Unknown, saving such a
// person replaces that text by an empty one.
QString genderText(TGender pGender)
{
    switch (pGender) {
    case TGender::Female:
        return QStringLiteral("f");
    case TGender::Male:
        return QStringLiteral("m");
    case TGender::Unknown:
        break;
    }
    return QString();
}

std::optional<TPersonData> readPerson(SqliteDatabase& pDb, qint64 pPersonID)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT %1 FROM Persons WHERE PersonID = ?1")
                                   .arg(QLatin1String(kPersonColumns)));
    query.bindInt(1, pPersonID);
    if (!query.next())
        return std::nullopt;
    auto text = [&query](int pColumn) { return trimBlanks(query.text(pColumn)); };
    TPersonData person;
    person.PersonID = pPersonID;
    // NULL is carried as -1, and writePerson turns a negative id back into NULL, so a person
    // without an address survives a load and save.
    person.AddressID = query.isNull(0) ? -1 : query.int64(0);
    person.Name = text(1);
    person.Forename = text(2);
    person.Title = text(3);
    person.Salutation1 = text(4);
    person.Job = text(5);
    person.Department = text(6);
    person.Gender = genderOfText(text(7));
    person.Birthdate = dbTextToDate(text(8));
    person.Language = text(9);
    // The star is gone from the loaded value, so a later writePerson stores the number without it
    // as well.
    person.Phone1 = withoutTrailingStar(text(10));
    person.Phone2 = withoutTrailingStar(text(11));
    person.Phone3 = withoutTrailingStar(text(12));
    person.Fax = withoutTrailingStar(text(13));
    person.EMail1 = text(14);
    person.EMail2 = text(15);
    return person;
}

TPersonData serverPerson(qint64 pPersonID, const odbc::Row& pRow)
{
    TPersonData person;
    person.PersonID = pPersonID;
    bool ok = false;
    const qint64 address = pRow.value(QStringLiteral("AddressID")).toLongLong(&ok);
    // Both tests are needed for one result: a missing column and a text that is no integer each
    // end as -1.
    person.AddressID = pRow.has(QStringLiteral("AddressID")) && ok ? address : -1;
    // The server names differ from the file's (PName for Name, PFName for Forename, Salutation for
    // Salutation1). The texts are taken over as they come, without the trimming and star removal
    // of readPerson.
    person.Name = pRow.value(QStringLiteral("PName"));
    person.Forename = pRow.value(QStringLiteral("PFName"));
    person.Title = pRow.value(QStringLiteral("Title"));
    person.Salutation1 = pRow.value(QStringLiteral("Salutation"));
    person.Job = pRow.value(QStringLiteral("Job"));
    person.Department = pRow.value(QStringLiteral("Department"));
    person.Phone1 = pRow.value(QStringLiteral("Phone1"));
    person.Phone2 = pRow.value(QStringLiteral("Phone2"));
    person.Phone3 = pRow.value(QStringLiteral("Phone3"));
    person.Fax = pRow.value(QStringLiteral("Fax"));
    person.EMail1 = pRow.value(QStringLiteral("EMail1"));
    person.EMail2 = pRow.value(QStringLiteral("EMail2"));
    return person;
}

qint64 firstPersonOf(SqliteDatabase& pDb, qint64 pAddressID)
{
    // The explicit rowid order makes "first" repeatable; without it SQLite may return the rows in
    // whatever order its chosen index gives.
    SqliteStatement query(pDb, QStringLiteral("SELECT PersonID FROM Persons WHERE AddressID = ?1 ORDER BY rowid LIMIT 1"));
    query.bindInt(1, pAddressID);
    return query.next() ? query.int64(0) : -1;
}

QList<QStringList> personListRows(SqliteDatabase& pDb, qint64 pAddressID)
{
    SqliteStatement query(pDb, QStringLiteral("SELECT PersonID, Name, Forename, Job, Department FROM Persons "
                                              "WHERE AddressID = ?1 AND PersonID > 0 ORDER BY rowid"));
    query.bindInt(1, pAddressID);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        // The 5 is the number of selected columns; the id goes into the row as text like the
        // others.
        for (int i = 0; i < 5; ++i)
            row.append(trimBlanks(query.text(i)));
        rows.append(row);
    }
    return rows;
}

void writePerson(SqliteDatabase& pDb, const TPersonData& pPerson)
{
    SqliteStatement update(pDb, QStringLiteral("UPDATE Persons SET AddressID = ?1, Name = ?2, Forename = ?3, "
                                               "Title = ?4, Salutation1 = ?5, Job = ?6, Department = ?7, Gender = ?8, "
                                               "Birthdate = ?9, Language = ?10, Phone1 = ?11, Phone2 = ?12, "
                                               "Phone3 = ?13, Fax = ?14, EMail1 = ?15, EMail2 = ?16 "
                                               "WHERE PersonID = ?17"));
    if (pPerson.AddressID < 0)
        update.bindNull(1);
    else
        update.bindInt(1, pPerson.AddressID);
    // The order must follow the parameters: fifteen texts for ?2 (Name) to ?16 (EMail2), with ?1
    // bound above and ?17 below. The language is cut to two letters, so "deu" is stored as "de".
    const QString texts[] = {pPerson.Name, pPerson.Forename, pPerson.Title, pPerson.Salutation1, pPerson.Job,
                             pPerson.Department, genderText(pPerson.Gender), dateToDbText(pPerson.Birthdate),
                             pPerson.Language.left(2), pPerson.Phone1, pPerson.Phone2, pPerson.Phone3, pPerson.Fax,
                             pPerson.EMail1, pPerson.EMail2};
    int index = 2;
    for (const QString& text : texts)
        update.bindText(index++, trimBlanks(text));
    update.bindInt(17, pPerson.PersonID);
    update.run();
    // An UPDATE that matches no row is no error for SQLite, so the count of changed rows has to
    // tell. The check stands before the stamp so that a vanished person leaves LastChange as it
    // was.
    requireRecord(pDb.changes() > 0, QStringLiteral("Persons"), pPerson.PersonID);
    stampLastChange(&pDb);
}

// Returns the new rowid as the PersonID, which relies on PersonID being the table's integer
// primary key.
qint64 newPerson(SqliteDatabase& pDb, qint64 pAddressID)
{
    SqliteStatement insert(pDb, QStringLiteral("INSERT INTO Persons (AddressID) VALUES (?1)"));
    insert.bindInt(1, pAddressID).run();
    return pDb.lastInsertRowId();
}

// An id without a row passes silently, unlike in writePerson. Neither this nor newPerson stamps
// LastChange.
void deletePerson(SqliteDatabase& pDb, qint64 pPersonID)
{
    SqliteStatement del(pDb, QStringLiteral("DELETE FROM Persons WHERE PersonID = ?1"));
    del.bindInt(1, pPersonID).run();
}

} // namespace rvln
