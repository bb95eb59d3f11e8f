// The contact, address and person records of the main window's pages, read and written on contact files the
// tests build: the checks of a contact save, external ids, cascading deletes in one transaction, sectors, address
// types held by sibling addresses, the persons of a deleted address, gender and birth dates as imports store them,
// and saves of rows deleted meanwhile.
#include "contacts/data/rvlnAddressStore.h"
#include "contacts/data/rvlnContactStore.h"
#include "contacts/data/rvlnPersonStore.h"
#include "contacts/db/rvln_util.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/TestEnv.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rvln;

namespace {

// Starts with two contacts. Contact 1 and sector 2 are stored with blanks around their names, so
// reading them shows the trimming. Contact 2 holds the name and the external id that other
// contacts may not take. No addresses or persons exist until a test adds them, so counts of those
// tables start at zero.
class RecordStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.insert("Sectors", {{"SectorID", 1}, {"SectorName", u"Standard"_s}});
        file.insert("Sectors", {{"SectorID", 2}, {"SectorName", u" Retail "_s}});
        file.insert("Contacts", {{"ContactID", 1}, {"ShortName", u" Keller "_s}, {"ContactType", 1}, {"SectorID", 2}});
        file.insert("Contacts", {{"ContactID", 2}, {"ShortName", u"Beta"_s}, {"ContactType", 3}, {"SectorID", 1}});
        file.insert("ExternalIDs", {{"ContactID", 2}, {"ExternalID", u"B-2"_s}});
        // An external id under ContactID 0, for which this fixture has no Contacts row. The check
        // of a contact save must not count it as taken.
        file.insert("ExternalIDs", {{"ContactID", 0}, {"ExternalID", u"P-0"_s}});
    }
    // Returns the single value of any query as text, not only counts, so the expectations compare
    // with texts such as u"0".
    QString count(const char* pSql) { return dbtest::scalar(db(), QString::fromLatin1(pSql)); }
    SqliteDatabase& db() { return file.db(); }

    // Must stay above the database member: the directory has to exist before the file is created
    // and to outlive it.
    testenv::TempDir dir;
    testdb::ContactDb file{QString::fromStdString(dir.file("contacts.sqb"))};
};

TEST_F(RecordStores, ContactChecksRunInOrderAndCompareExactly)
{
    // The first cases break several rules at once to fix the order: name, type, taken name,
    // external id. The type is judged by its low six bits, so 64 counts as no type, since 64 & 63
    // is 0, while 16 is one. An external id of "%" would match B-2 if the check used LIKE; Ok
    // shows an exact comparison. The 5000 quotes would break a statement built from the text.
    struct Case {
        const char* What;
        QString Name;
        int Type;
        QString External;
        TContactCheck Expected;
    };
    const Case cases[] = {
        {"blank name before no type", u"  "_s, 0, u"B-2"_s, TContactCheck::NoName},
        {"no type before a taken name", u"Beta"_s, 0, QString(), TContactCheck::NoType},
        {"only the six low type bits count", u"New"_s, 64, QString(), TContactCheck::NoType},
        {"taken name, trimmed", u" Beta "_s, 1, QString(), TContactCheck::NameTaken},
        {"name differing in case", u"BETA"_s, 1, QString(), TContactCheck::Ok},
        {"taken external id", u"New"_s, 1, u" B-2"_s, TContactCheck::ExternalIDTaken},
        {"the placeholder contact's external id", u"New"_s, 1, u"P-0"_s, TContactCheck::Ok},
        {"own name", u"Keller"_s, 16, QString(), TContactCheck::Ok},
        {"quotes and percent", u"O'Neil 100% \"x\""_s, 1, u"%"_s, TContactCheck::Ok},
        {"thousands of characters", QString(5000, u'\''), 1, QString(5000, u'_'), TContactCheck::Ok},
    };
    for (const Case& c : cases) {
        // A case that ends in Ok is saved, so the next one reads contact 1 as that save left it.
        // Each case therefore sets the name, the type and the external id itself.
        TContactData contact = *readContact(db(), 1);
        contact.ShortName = c.Name;
        contact.ContactType = c.Type;
        contact.ExternalID = c.External;
        EXPECT_EQ(checkContact(db(), contact), c.Expected) << c.What;
        if (c.Expected == TContactCheck::Ok) {
            writeContact(db(), contact);
            // The check compares the trimmed name and the save stores the trimmed name. If only
            // one of them trimmed, two contacts could end up with names that differ in nothing but
            // blanks.
            EXPECT_EQ(readContact(db(), 1)->ShortName, trimBlanks(c.Name)) << c.What;
        }
    }
}

TEST_F(RecordStores, ContactSaveInsertsReplacesAndDeletesTheExternalID)
{
    TContactData contact = *readContact(db(), 1);
    EXPECT_EQ(contact.ShortName, u"Keller");
    EXPECT_EQ(contact.SectorID, u"2");
    // Contact 1 has no ExternalIDs row yet; that reads as an empty text and not as a failure.
    EXPECT_TRUE(contact.ExternalID.isEmpty());

    // The saves below take the external id through its whole life: the first inserts the row, the
    // second replaces its value and the third, with blanks only, deletes the row and does not
    // store an empty id.
    contact.ExternalID = u" K-1 "_s;
    contact.UStID = u" DE123 "_s;
    writeContact(db(), contact);
    EXPECT_EQ(count("SELECT ExternalID FROM ExternalIDs WHERE ContactID = 1"), u"K-1");
    EXPECT_EQ(count("SELECT UStID FROM Contacts WHERE ContactID = 1"), u"DE123");
    contact.ExternalID = u"K-9"_s;
    writeContact(db(), contact);
    EXPECT_EQ(count("SELECT ExternalID FROM ExternalIDs WHERE ContactID = 1"), u"K-9");
    contact.ExternalID = u"  "_s;
    writeContact(db(), contact);
    EXPECT_EQ(count("SELECT count(*) FROM ExternalIDs WHERE ContactID = 1"), u"0");

    // No sector chosen: the stored one stays.
    contact.SectorID.clear();
    writeContact(db(), contact);
    EXPECT_EQ(count("SELECT SectorID FROM Contacts WHERE ContactID = 1"), u"2");
    EXPECT_NE(readIntSetting(db(), u"LastChange"_s), u"-1");
}

TEST_F(RecordStores, SavesOfDeletedRowsFailAndCreateNothing)
{
    TContactData contact = *readContact(db(), 1);
    contact.ExternalID = u"K-1"_s;
    // Stands for a contact deleted elsewhere between reading and saving. An UPDATE that matches no
    // row is no error in SQLite, so writeContact has to notice it and throw. The new external id
    // must not survive that, or it would belong to a contact that does not exist.
    db().execute(u"DELETE FROM Contacts WHERE ContactID = 1"_s);
    EXPECT_THROW(writeContact(db(), contact), SqliteError);
    EXPECT_EQ(count("SELECT count(*) FROM ExternalIDs WHERE ContactID = 1"), u"0") << "rolled back";

    TAddressData address;
    // The contact exists but address 77 does not, so the missing row itself is what makes the save
    // fail. The counts below show that neither save turned into an insert.
    address.AddressID = 77;
    address.ContactID = 2;
    EXPECT_THROW(writeAddress(db(), address), SqliteError);
    TPersonData person;
    person.PersonID = 77;
    EXPECT_THROW(writePerson(db(), person), SqliteError);
    EXPECT_EQ(count("SELECT count(*) FROM Addresses"), u"0");
    EXPECT_EQ(count("SELECT count(*) FROM Persons"), u"0");
}

TEST_F(RecordStores, NewContactTakesTheDefaultSectorAndABracedUpperCaseUID)
{
    // Sector 2 is chosen because it is not the first one: a new contact that simply took the first
    // sector would get 1 and fail.
    file.setSetting("DefaultSector", u"2"_s);
    const qint64 first = newContact(db());
    const qint64 second = newContact(db());
    EXPECT_GT(second, first);
    EXPECT_EQ(dbtest::scalar(db(), u"SELECT SectorID FROM Contacts WHERE ContactID = %1"_s.arg(first)), u"2");
    const QString uid = dbtest::scalar(db(), u"SELECT ContactUID FROM Contacts WHERE ContactID = %1"_s.arg(first));
    // Braces around 8-4-4-4-12 hexadecimal digits, upper case only. Comparing the second contact's
    // value makes sure that the id is created per contact and is not a constant.
    EXPECT_TRUE(QRegularExpression(u"^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"_s).match(uid).hasMatch())
        << uid.toStdString();
    EXPECT_NE(uid, dbtest::scalar(db(), u"SELECT ContactUID FROM Contacts WHERE ContactID = %1"_s.arg(second)));
}

TEST_F(RecordStores, DeletingAContactTakesEverythingOfItAtOnce)
{
    // Contact 2 gets two addresses with one person each, so the delete has to go through every
    // address to reach the persons. Address 12 and person 102 belong to contact 1 and must be left
    // over.
    file.insert("Addresses", {{"AddressID", 10}, {"ContactID", 2}});
    file.insert("Addresses", {{"AddressID", 11}, {"ContactID", 2}});
    file.insert("Addresses", {{"AddressID", 12}, {"ContactID", 1}});
    file.insert("Persons", {{"PersonID", 100}, {"AddressID", 10}});
    file.insert("Persons", {{"PersonID", 101}, {"AddressID", 11}});
    file.insert("Persons", {{"PersonID", 102}, {"AddressID", 12}});
    file.insert("Discounts", {{"DiscountID", 5}, {"ContactID", 2}});
    file.insert("Textblocks", {{"ContactID", 2}, {"ShortName", u"T"_s}});

    // Counting changes nothing: the delete further down still finds all these rows. Contact 1 has
    // no external id, so its count is 0, which EXPECT_FALSE accepts.
    const TContactDependents dependents = countContactDependents(db(), 2);
    EXPECT_EQ(dependents.ExternalIDs, 1);
    EXPECT_EQ(dependents.Addresses, 2);
    EXPECT_EQ(dependents.Discounts, 1);
    EXPECT_FALSE(countContactDependents(db(), 1).ExternalIDs);

    // The last delete fails (as on a locked file): nothing before it may be gone either.
    db().execute(u"CREATE TRIGGER refuse BEFORE DELETE ON Contacts BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    EXPECT_THROW(deleteContact(db(), 2), SqliteError);
    db().execute(u"DROP TRIGGER refuse"_s);
    // All three persons and the discount are still there, so the deletes that ran before the
    // refused one were rolled back with it.
    EXPECT_EQ(count("SELECT count(*) FROM Persons"), u"3");
    EXPECT_EQ(count("SELECT count(*) FROM Discounts"), u"1");

    deleteContact(db(), 2);
    EXPECT_EQ(dbtest::rows(db(), u"SELECT PersonID FROM Persons"_s), QStringList{u"102"_s});
    EXPECT_EQ(dbtest::rows(db(), u"SELECT AddressID FROM Addresses"_s), QStringList{u"12"_s});
    EXPECT_EQ(count("SELECT count(*) FROM Discounts"), u"0");
    EXPECT_EQ(count("SELECT count(*) FROM Contacts WHERE ContactID = 2"), u"0");
    EXPECT_EQ(count("SELECT count(*) FROM ExternalIDs WHERE ContactID = 2"), u"0");
    // The text block is not among the rows that go with the contact: its row is still there after
    // the delete.
    EXPECT_EQ(count("SELECT count(*) FROM Textblocks"), u"1");
}

TEST_F(RecordStores, Sectors)
{
    QList<TSector> sectors = readSectors(db());
    ASSERT_EQ(sectors.size(), 2);
    EXPECT_EQ(sectors[1].Name, u"Retail");

    // A new name is trimmed before it is checked, so blanks alone are invalid and " Retail" exists
    // already. The comparison is exact, so "retail" may be added beside "Retail".
    EXPECT_EQ(checkNewSectorName(db(), u"  "_s), TSectorNameCheck::Invalid);
    EXPECT_EQ(checkNewSectorName(db(), u" Retail"_s), TSectorNameCheck::Exists);
    EXPECT_EQ(checkNewSectorName(db(), u"retail"_s), TSectorNameCheck::Ok);
    // The new sector's id comes back as text and serves as the key for the calls below. The new
    // sector is also the last in the list, which is why back() finds it.
    const QString added = addSector(db(), u" Sector3 "_s);
    EXPECT_EQ(readSectors(db()).back().Name, u"Sector3");

    // Renaming is not checked: two sectors may share a name, each keeps its own id.
    renameSector(db(), added, u"Retail"_s);
    sectors = readSectors(db());
    EXPECT_EQ(sectors[1].Name, sectors[2].Name);
    EXPECT_NE(sectors[1].ID, sectors[2].ID);

    EXPECT_EQ(contactsOfSector(db(), u"2"_s), 1);
    // The third argument is the sector that takes over the contacts of the deleted one: contact 1
    // moves from 2 to 1 and does not keep an id without a sector.
    deleteSector(db(), u"2"_s, u"1"_s);
    EXPECT_EQ(count("SELECT SectorID FROM Contacts WHERE ContactID = 1"), u"1");
    // The parentheses around the list are needed: the preprocessor splits macro arguments at
    // commas inside braces, but not inside parentheses.
    EXPECT_EQ(dbtest::rows(db(), u"SELECT SectorID FROM Sectors"_s), (QStringList{u"1"_s, added}));
}

TEST_F(RecordStores, AddressTypesOfSiblingsAndTheMainAddress)
{
    // No address at all gives -1. With addresses, the first one serves until one with the offer
    // type exists; address 11 brings it and takes over.
    EXPECT_EQ(mainAddressOf(db(), 1), -1);
    file.insert("Addresses", {{"AddressID", 10}, {"ContactID", 1}, {"AddressType", 32}, {"Postcode", u" 80331* "_s},
                              {"Postbox", u"12*"_s}});
    EXPECT_EQ(mainAddressOf(db(), 1), 10) << "no offer address: the first one";
    file.insert("Addresses", {{"AddressID", 11}, {"ContactID", 1}, {"AddressType", 1 | 2}});
    file.insert("Addresses", {{"AddressID", 12}, {"ContactID", 2}, {"AddressType", 32}});
    EXPECT_EQ(mainAddressOf(db(), 1), 11);

    const TAddressData first = *readAddress(db(), 10);
    EXPECT_EQ(first.Postcode, u"80331");
    EXPECT_EQ(first.Postbox, u"12");
    // The types held by the contact's other addresses, the given address left out. For address 10
    // that is 1 | 2 from address 11, for address 11 it is 32 from address 10. Contact 2 has only
    // address 12, so nothing is taken there.
    EXPECT_EQ(takenAddressTypes(db(), 1, 10), TAddressTypeSet(0b000011));
    EXPECT_EQ(takenAddressTypes(db(), 1, 11), TAddressTypeSet(0b100000));
    EXPECT_EQ(takenAddressTypes(db(), 2, 12), TAddressTypeSet());

    // A save never gives a contact a second address of a type; the move to contact 1 drops Invoice.
    TAddressData moved = *readAddress(db(), 12);
    moved.ContactID = 1;
    // The address asks for 32 and 8 under contact 1, where address 10 already holds 32. The save
    // removes the taken bit and stores 8, without an error.
    moved.AddressType = 32 | 8;
    writeAddress(db(), moved);
    EXPECT_EQ(count("SELECT ContactID || ':' || AddressType FROM Addresses WHERE AddressID = 12"), u"1:8");
    EXPECT_EQ(addressListRows(db(), 1).size(), 3);
}

TEST_F(RecordStores, DeletingAnAddressDeletesOrKeepsItsPersons)
{
    for (TAddressPersons mode : {TAddressPersons::Delete, TAddressPersons::Keep}) {
        // Persons kept in the first round would spoil the counts of the second, so each mode
        // starts with an empty table.
        db().execute(u"DELETE FROM Persons"_s);
        const qint64 address = newAddress(db(), 1);
        const qint64 other = newAddress(db(), 1);
        newPerson(db(), address);
        newPerson(db(), address);
        const qint64 stays = newPerson(db(), other);
        EXPECT_EQ(personsAtAddress(db(), address), 2);
        // Refusing the delete of the address makes the operation fail after its persons may have
        // been handled. They must all be at the address again afterwards, whether the mode deletes
        // them or detaches them.
        db().execute(u"CREATE TRIGGER refuse BEFORE DELETE ON Addresses BEGIN SELECT RAISE(ABORT, 'x'); END"_s);
        EXPECT_THROW(deleteAddress(db(), address, mode), SqliteError);
        db().execute(u"DROP TRIGGER refuse"_s);
        EXPECT_EQ(personsAtAddress(db(), address), 2) << "rolled back";
        deleteAddress(db(), address, mode);
        EXPECT_FALSE(readAddress(db(), address));
        EXPECT_EQ(firstPersonOf(db(), other), stays);
        // Keep sets the persons' AddressID to NULL. That leaves 2 detached persons plus the one at
        // the other address, 3 in all; Delete leaves only that one.
        EXPECT_EQ(count("SELECT count(*) FROM Persons WHERE AddressID IS NULL"),
                  mode == TAddressPersons::Keep ? u"2" : u"0");
        EXPECT_EQ(count("SELECT count(*) FROM Persons"), mode == TAddressPersons::Keep ? u"3" : u"1");
    }
}

TEST_F(RecordStores, PersonsReadAsImportsStoreThemAndWriteTheStoredForms)
{
    // Upper case and surrounding blanks are accepted on reading, and the save writes the plain
    // lower-case letter. An unknown letter and a missing value both read as Unknown and are
    // written as an empty text.
    struct Case {
        QString Gender;
        TGender Read;
        QString Written;
    };
    const Case cases[] = {{u"F"_s, TGender::Female, u"f"_s}, {u" m "_s, TGender::Male, u"m"_s},
                          {u"x"_s, TGender::Unknown, u""_s}, {QString(), TGender::Unknown, u""_s}};
    file.insert("Addresses", {{"AddressID", 10}, {"ContactID", 1}});
    for (const Case& c : cases) {
        const qint64 id = file.insert("Persons", {{"AddressID", 10}, {"Gender", c.Gender}, {"Birthdate", u"31.02.1980"_s},
                                                  {"Phone1", u"089 1*"_s}, {"Fax", u"2*"_s}, {"Language", u"de"_s}});
        TPersonData person = *readPerson(db(), id);
        EXPECT_EQ(person.Gender, c.Read) << c.Gender.toStdString();
        EXPECT_FALSE(person.Birthdate.isValid()) << "the 31st of February is no date";
        EXPECT_EQ(person.Phone1, u"089 1");
        EXPECT_EQ(person.Fax, u"2");
        writePerson(db(), person);
        // In SQL, joining anything with NULL gives NULL, so this comparison also proves that
        // gender and birth date are stored as empty texts. The date that could not be read is gone
        // after the save, while the language "de" stays as it was.
        EXPECT_EQ(dbtest::scalar(db(), u"SELECT Gender || '|' || Birthdate || '|' || Language FROM Persons "
                                       "WHERE PersonID = %1"_s.arg(id)),
                  c.Written + u"||de"_s);
    }
    TPersonData born = *readPerson(db(), firstPersonOf(db(), 10));
    born.Birthdate = QDate(1975, 3, 9);
    // The language may come with its name, as in "en - English"; only the code before the hyphen
    // is stored. The date is written as day, month and year with leading zeros, so 9 March 1975
    // becomes "09.03.1975".
    born.Language = u"en - English"_s;
    writePerson(db(), born);
    EXPECT_EQ(dbtest::scalar(db(), u"SELECT Birthdate || Language FROM Persons WHERE PersonID = %1"_s.arg(born.PersonID)),
              u"09.03.1975en");
    EXPECT_EQ(personListRows(db(), 10).size(), 4);
}

TEST_F(RecordStores, ServerRowsFillWhatTheyHave)
{
    // One row feeds all three records, and each takes the columns it knows. The person's name
    // comes from PName and the address's name from Name, so "Beta" must not appear as the name of
    // the address.
    odbc::Row row;
    row.set(u"ContactID"_s, u"5"_s);
    row.set(u"City"_s, u"Bonn"_s);
    row.set(u"PName"_s, u"Beta"_s);
    const TContactData contact = serverContact(5, row);
    EXPECT_TRUE(contact.ShortName.isEmpty());
    // The row has no contact type, so the contact gets 1, which passes the rule that a contact
    // needs a type.
    EXPECT_EQ(contact.ContactType, 1);
    const TAddressData address = serverAddress(50, row);
    EXPECT_TRUE(address.Name.isEmpty()) << "no Name column";
    EXPECT_EQ(address.City, u"Bonn");
    EXPECT_EQ(address.ContactID, 5);
    const TPersonData person = serverPerson(500, row);
    EXPECT_EQ(person.Name, u"Beta");
    // An id column that the row lacks reads as -1 and not as 0, so it cannot be taken for the
    // number of a real record. The empty row below gives the same for the contact.
    EXPECT_EQ(person.AddressID, -1);
    EXPECT_EQ(serverAddress(50, odbc::Row()).ContactID, -1);
}

} // namespace
