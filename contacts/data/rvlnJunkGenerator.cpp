/*
 * Fills a contact database with random test records: contacts, each with an external id and a
 * fixed number of addresses and persons below it. New ids count on from the highest ones present,
 * the insert statements are prepared once and reused, and one transaction spans all the rows.
 * Names, types and numbers are drawn from the given source in a fixed order, so an added or moved
 * draw changes whatever is drawn after it. The contact UID does not come from that source.
 */
#include "contacts/data/rvlnJunkGenerator.h"

#include "contacts/db/rvln_util.h"

namespace rvln {

namespace {

const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// pFrom to pTo, both included.
int between(IRandomSource& pRandom, int pFrom, int pTo)
{
    // The + 1 makes pTo reachable: for 6 to 15 this draws below(10), 0 to 9, and adds 6. pTo must
    // not be smaller than pFrom, or the count drops to 0 or less.
    return pFrom + pRandom.below(pTo - pFrom + 1);
}

// Draws the length first and then one letter at a time. Only plain letters occur, so the result
// can also serve as the name part of a mail address.
QString randomName(IRandomSource& pRandom, int pMinLength, int pMaxLength)
{
    const int length = between(pRandom, pMinLength, pMaxLength);
    QString name;
    name.reserve(length);
    for (int i = 0; i < length; ++i)
        name += kAlphabet[pRandom.below(static_cast<int>(kAlphabet.size()))];
    return name;
}

// 1 to 31, except that 8 is never drawn (it gives 9).
int randomTypeSet(IRandomSource& pRandom)
{
    // The draw is 0 to 30. A 7 would give 8 and is sent to 9 instead, which 8 gives as well, so 9
    // comes up twice as often as any other value.
    const int r = pRandom.below(31);
    return r == 7 ? 9 : r + 1;
}

QString phone(IRandomSource& pRandom)
{
    // The leading 0 is followed by four to eight digits.
    return QStringLiteral("0") + QString::number(between(pRandom, 1000, 10000998));
}

// The queries passed in wrap max() in ifnull, so an empty table gives 0 and its first new id is 1.
qint64 highest(SqliteDatabase& pDb, const char* pSql)
{
    SqliteStatement query(pDb, QString::fromLatin1(pSql));
    return query.next() ? query.int64(0) : 0;
}

} // namespace

bool addJunkContacts(SqliteDatabase& pDb, IRandomSource& pRandom, const TClock& pClock,
                     const std::function<void(int)>& pProgress, QString* pError)
{
    try {
        const QString sector = readDefaultSector(pDb);
        qint64 contactId = highest(pDb, "SELECT ifnull(max(ContactID), 0) FROM Contacts");
        qint64 addressId = highest(pDb, "SELECT ifnull(max(AddressID), 0) FROM Addresses");
        qint64 personId = highest(pDb, "SELECT ifnull(max(PersonID), 0) FROM Persons");
        // pClock is called without a check and must hold a function, whereas pProgress may be
        // empty. A fixed clock gives the same seed on every run.
        pRandom.seed(static_cast<quint64>(pClock().toMSecsSinceEpoch()));

        // Declared ahead of the statements, so on an exception they are destroyed first and the
        // transaction ends after them.
        SqliteTransaction transaction(pDb);
        SqliteStatement contact(pDb, QStringLiteral("INSERT INTO Contacts (ContactID, ShortName, ContactType, "
                                                    "SectorID, ContactUID) VALUES (?1, ?2, ?3, ?4, ?5)"));
        SqliteStatement external(pDb, QStringLiteral("INSERT INTO ExternalIDs (ContactID, ExternalID) VALUES (?1, ?2)"));
        SqliteStatement address(pDb, QStringLiteral("INSERT INTO Addresses (AddressID, ContactID, Name, Street, "
                                                    "Postcode, Postbox, City, Country, AddressType) "
                                                    "VALUES (?1, ?2, ?3, ?4, ?5, '', 'City', 'D', ?6)"));
        SqliteStatement person(pDb, QStringLiteral("INSERT INTO Persons (PersonID, AddressID, Name, Forename, Title, "
                                                   "Salutation1, Job, Department, Gender, Birthdate, Language, "
                                                   "Phone1, Phone2, Phone3, Fax, EMail1, EMail2) VALUES (?1, ?2, ?3, "
                                                   "?4, '', '', '', '', 'M', '', 'de', ?5, ?6, ?7, ?8, ?9, '')"));
        const QString domain = QString::fromLatin1(kJunkMailDomain);
        for (int k = 1; k <= kJunkContacts; ++k) {
            // Told before the contact is inserted and inside the open transaction, so a reported
            // number does not yet mean stored rows.
            if (pProgress)
                pProgress(k);
            ++contactId;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // each reuse starts with a reset.
            contact.reset();
            contact.bindInt(1, contactId).bindText(2, randomName(pRandom, 6, 15)).bindInt(3, randomTypeSet(pRandom));
            contact.bindText(4, sector).bindText(5, newContactUID()).run();
            external.reset();
            external.bindInt(1, contactId).bindText(2, QStringLiteral("TESTe") + QString::number(contactId)).run();
            for (int a = 0; a < kJunkAddressesPerContact; ++a) {
                ++addressId;
                address.reset();
                address.bindInt(1, addressId).bindInt(2, contactId).bindText(3, randomName(pRandom, 6, 20));
                address.bindText(4, QStringLiteral("Street ") + QString::number(addressId));
                address.bindText(5, QString::number(between(pRandom, 10000, 100000)));
                address.bindInt(6, randomTypeSet(pRandom)).run();
                for (int p = 0; p < kJunkPersonsPerAddress; ++p) {
                    ++personId;
                    // Kept in a variable because the forename and the mail address are built from
                    // the same name.
                    const QString name = randomName(pRandom, 6, 20);
                    person.reset();
                    person.bindInt(1, personId).bindInt(2, addressId).bindText(3, name);
                    person.bindText(4, QStringLiteral("Vor") + name);
                    // Parameters 5 to 8 are Phone1, Phone2, Phone3 and Fax, each with a number of
                    // its own.
                    for (int phoneField = 5; phoneField <= 8; ++phoneField)
                        person.bindText(phoneField, phone(pRandom));
                    person.bindText(9, name + u'@' + domain).run();
                }
            }
        }
        // Makes 1400 rows permanent at once: 100 contacts, 100 external ids, 300 addresses and 900
        // persons.
        transaction.commit();
        return true;
    } catch (const SqliteError& error) {
        if (pError)
            *pError = error.message();
        return false;
    }
}

} // namespace rvln
