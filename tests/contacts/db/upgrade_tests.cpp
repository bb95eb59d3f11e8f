// The structure check and upgrade of older contact databases.

#include "tests/contacts/DbTestSupport.h"

#include "contacts/db/rvlnIndexes.h"
#include "contacts/db/rvlnUpgrade.h"
#include "contacts/db/rvln_util.h"

using namespace rvln;
using namespace Qt::StringLiterals;
using dbtest::rows;
using dbtest::scalar;

namespace {

// Holds what varies between the files that makeOldFile builds: the two halves of the stored
// version, the write flag and the form of Addresses. The values are given in the order Major,
// Minor, WriteEnabled, so {"1", "0", "1"} is a writable file of version 1.0 with Name2. The tests
// build such a file, open it in a connection of their own, run upgradeDatabaseSchema and compare
// its result code, the structure, the rows or the raw bytes.
struct TFixture {
    const char* Major; // nullptr: no key
    const char* Minor;
    const char* WriteEnabled;
    bool NameColumns = true; // Addresses.Name2 and Persons.Salutation2
};

// A file as version 1.0 wrote it: no UStID, Addresses with Name2, Persons with Salutation2, user columns declared
// STRING, address types that several addresses of one contact share and the bit 1 of old.
QString makeOldFile(const testenv::TempDir& pDir, const TFixture& pFixture, const char* pName = "old.sqb")
{
    const QString path = dbtest::qpath(pDir, pName);
    SqliteDatabase db(path, TOpenMode::Create);
    db.execute(u"CREATE TABLE Contacts(ContactID INTEGER PRIMARY KEY,ShortName VARCHAR,ContactType INTEGER DEFAULT 0,"
               "SectorID INTEGER DEFAULT 1,ContactUID NUMERIC,AF_Contacts1 STRING);"_s);
    db.execute(u"CREATE TABLE ExternalIDs(ContactID INTEGER PRIMARY KEY,ExternalID VARCHAR);"_s);
    db.execute(u"CREATE TABLE Sectors(SectorID INTEGER PRIMARY KEY,SectorName VARCHAR,Comment VARCHAR);"_s);
    db.execute(u"CREATE TABLE Discounts(DiscountID INTEGER PRIMARY KEY,Name VARCHAR,ContactID INTEGER,"
               "DiscountType INTEGER DEFAULT 1,ArticleManufacturer VARCHAR,ArticleProgram VARCHAR,ArticleSpec VARCHAR,"
               "ArticleFeatures VARCHAR,DiscountRel NUMERIC DEFAULT 0,IsHidden INTEGER,ValidFrom NUMERIC,"
               "ValidUntil NUMERIC,Comment VARCHAR);"_s);
    // The flag switches the form of Addresses alone. Persons below gets Salutation2 in both cases,
    // and FailureUndoesEveryStep counts on that when it passes false.
    db.execute(pFixture.NameColumns
            ? u"CREATE TABLE Addresses(AddressID INTEGER PRIMARY KEY,ContactID INTEGER,Name VARCHAR,Name2 VARCHAR,"
              "Street VARCHAR,Postcode VARCHAR,Postbox VARCHAR,City VARCHAR,Country VARCHAR,AddressType INTEGER,"
              "AF_Addresses1 STRING);"_s
            : u"CREATE TABLE Addresses(AddressID INTEGER PRIMARY KEY,ContactID INTEGER,Name VARCHAR,"
              "Street VARCHAR,Postcode VARCHAR,Postbox VARCHAR,City VARCHAR,Country VARCHAR,AddressType INTEGER,"
              "AF_Addresses1 STRING);"_s);
    db.execute(u"CREATE TABLE Persons(PersonID INTEGER PRIMARY KEY,AddressID INTEGER,Name VARCHAR,Forename VARCHAR,"
               "Title VARCHAR,Salutation1 VARCHAR,Salutation2 VARCHAR,Job VARCHAR,Department VARCHAR,Gender VARCHAR,"
               "Birthdate NUMERIC,Language VARCHAR,Phone1 VARCHAR,Phone2 VARCHAR,Phone3 VARCHAR,Fax VARCHAR,"
               "EMail1 VARCHAR,EMail2 VARCHAR,AF_Persons1 STRING);"_s);
    db.execute(u"CREATE TABLE IntSettings(Key STRING,Value LONGTEXT);"_s);
    db.execute(u"CREATE TABLE Textblocks(TextID INTEGER PRIMARY KEY,ContactID INTEGER DEFAULT 0,Language VARCHAR,"
               "ShortName VARCHAR,Textblock TEXT);"_s);

    // ContactUID and AF_Contacts1 mix values and NULL, so a rebuild that lost a value or turned
    // NULL into empty text would show in the row comparison.
    db.execute(u"INSERT INTO Contacts VALUES (1, 'Müller', 1, 1, '{11111111-2222-3333-4444-555555555555}', 'Blau');"
               "INSERT INTO Contacts VALUES (2, 'Meier', 2, 1, NULL, NULL);"
               "INSERT INTO Contacts VALUES (3, 'Schulz', 0, 1, NULL, 'Rot');"_s);
    // Contact 1: 3 and 2; contact 2: 12, 8 and 33; contact 3: 16.
    const QString cols = pFixture.NameColumns ? u"AddressID, ContactID, Name, Name2, AddressType, AF_Addresses1"_s
                                              : u"AddressID, ContactID, Name, AddressType, AF_Addresses1"_s;
    // The %1 in each text is the place of the Name2 value and takes its own comma along. With
    // Name2 the first becomes 1, 1, 'Müller GmbH', 'zweite Zeile', 3, 'a1'; without it the slot
    // becomes empty and the value count still matches the column list.
    const char* values[] = {
        "1, 1, 'Müller GmbH', %1 3, 'a1'", "2, 1, 'Müller Lager', %1 2, 'a2'", "3, 2, 'Meier AG', %1 12, NULL",
        "4, 2, 'Meier Süd', %1 8, NULL",   "5, 2, 'Meier Nord', %1 33, NULL",  "6, 3, 'Schulz', %1 16, 'a6'",
    };
    for (const char* v : values) {
        // The inner arg fills the Name2 slot first. The outer call then puts the column list and
        // the finished values into the statement in one pass.
        db.execute(u"INSERT INTO Addresses (%1) VALUES (%2)"_s.arg(cols,
            QString::fromUtf8(v).arg(pFixture.NameColumns ? u"'zweite Zeile',"_s : QString())));
    }
    db.execute(u"INSERT INTO Persons (PersonID, AddressID, Name, Salutation1, Salutation2, EMail1, AF_Persons1) "
               "VALUES (1, 1, 'Größe', 'Herr', 'Sehr geehrter Herr', 'g@x.de', 'Äpfel');"_s);
    const struct {
        const char* Key;
        const char* Value;
    } settings[] = {{"WriteEnabled", pFixture.WriteEnabled}, {"DefaultSector", "1"},
        {"MajorVersion", pFixture.Major}, {"MinorVersion", pFixture.Minor}, {"AF_Contacts1", "Farbe"}};
    for (const auto& s : settings) {
        // A null value writes no row at all, which is how a file without version keys is made. An
        // empty string would still create the key.
        if (s.Value)
            writeIntSetting(db, QString::fromLatin1(s.Key), QString::fromUtf8(s.Value));
    }
    return path;
}

QString addressTypes(SqliteDatabase& pDb)
{
    // The order by AddressID ties each position in the joined text to one address: the fresh file
    // gives 3,2,12,8,33,16.
    return rows(pDb, u"SELECT AddressType FROM Addresses ORDER BY AddressID"_s).join(u',');
}

QString version(SqliteDatabase& pDb)
{
    return readIntSetting(pDb, u"MajorVersion"_s) + u'.' + readIntSetting(pDb, u"MinorVersion"_s);
}

// Follows one file through both version steps. Address 1 has type 3: it loses bit 1, and bit 2
// goes to address 2 of the same contact, so 0 is left. Address 3 has 12 and gives up 8 to address
// 4, keeping 4. Address 5 has 33 and keeps 32. Address 6 is alone in its contact and keeps 16.
TEST(UpgradeTest, Version10IsBroughtTo12)
{
    testenv::TempDir dir;
    SqliteDatabase db(makeOldFile(dir, {"1", "0", "1"}), TOpenMode::MustExist);
    ASSERT_EQ(upgradeDatabaseSchema(db), urUpgraded);

    EXPECT_EQ(version(db), u"1.2");
    // Bit 1 gone everywhere; of addresses of one contact sharing a bit, only the last keeps it.
    EXPECT_EQ(addressTypes(db), u"0,2,4,8,32,16");

    // The check on last() also fixes the position: the new column has to come after the user
    // column AF_Contacts1.
    EXPECT_EQ(db.tableFields(u"Contacts"_s).last(), u"UStID");
    EXPECT_TRUE(db.fieldName(u"Addresses"_s, u"Name2"_s).isEmpty());
    EXPECT_TRUE(db.fieldName(u"Persons"_s, u"Salutation2"_s).isEmpty());
    // User columns and every other value stay.
    EXPECT_EQ(rows(db, u"SELECT ContactID, ShortName, ContactUID, AF_Contacts1, UStID FROM Contacts"_s),
        (QStringList{u"1|Müller|{11111111-2222-3333-4444-555555555555}|Blau|<null>"_s,
            u"2|Meier|<null>|<null>|<null>"_s, u"3|Schulz|<null>|Rot|<null>"_s}));
    EXPECT_EQ(rows(db, u"SELECT AddressID, ContactID, Name, AF_Addresses1 FROM Addresses WHERE AddressID IN (1, 6)"_s),
        (QStringList{u"1|1|Müller GmbH|a1"_s, u"6|3|Schulz|a6"_s}));
    EXPECT_EQ(rows(db, u"SELECT PersonID, AddressID, Name, Salutation1, EMail1, AF_Persons1 FROM Persons"_s),
        QStringList{u"1|1|Größe|Herr|g@x.de|Äpfel"_s});
    EXPECT_EQ(readIntSetting(db, u"AF_Contacts1"_s), u"Farbe");
    // Rebuilt tables have their standard declarations.
    EXPECT_EQ(scalar(db, u"SELECT type FROM pragma_table_info('Addresses') WHERE name = 'AddressType'"_s),
        u"INTEGER");
    // SQLite reports pk as the column's place within the primary key, counted from 1, and 0 for
    // other columns. A rebuild that copied the rows but lost the key would give 0 here.
    EXPECT_EQ(scalar(db, u"SELECT pk FROM pragma_table_info('Persons') WHERE name = 'PersonID'"_s), u"1");

    // makeOldFile creates no index, so the ones found here come from the upgrade.
    EXPECT_TRUE(hasStandardIndexes(db));

    // A second run on the upgraded file must find nothing to do, down to the last byte.
    const QByteArray after = dbtest::fileBytes(db.path());
    EXPECT_EQ(upgradeDatabaseSchema(db), urCurrent);
    EXPECT_EQ(dbtest::fileBytes(db.path()), after);
}

// A current file opened for writing gets the indexes it lacks, once; its tables and rows stay as they were.
TEST(UpgradeTest, ACurrentWritableFileGetsItsIndexesOnce)
{
    testenv::TempDir dir;
    // The stamp says 1.2, yet Contacts has no UStID, Persons still has Salutation2 and address
    // types still carry bit 1. The comparisons below expect all of that to remain.
    const QString path = makeOldFile(dir, {"1", "2", "1", false});
    SqliteDatabase db(path, TOpenMode::MustExist);
    // The filter on tables keeps the new index entries out of the comparison, as sqlite_master
    // lists them too.
    const QStringList tables = rows(db, u"SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"_s);
    const QString addresses = rows(db, u"SELECT * FROM Addresses ORDER BY AddressID"_s).join(u'/');
    ASSERT_FALSE(hasStandardIndexes(db));

    EXPECT_EQ(upgradeDatabaseSchema(db), urCurrent);
    EXPECT_TRUE(hasStandardIndexes(db));
    EXPECT_EQ(rows(db, u"SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"_s), tables);
    EXPECT_EQ(rows(db, u"SELECT * FROM Addresses ORDER BY AddressID"_s).join(u'/'), addresses);
    EXPECT_EQ(version(db), u"1.2");

    const QByteArray bytes = dbtest::fileBytes(path);
    EXPECT_EQ(upgradeDatabaseSchema(db), urCurrent);
    EXPECT_EQ(dbtest::fileBytes(path), bytes);
}

// Salutation2Stays and Types tell which version steps ran. A type list of 3,2,12,8,33,16 means the
// address types were left alone, as happens without version keys and for major versions 2 and 0.
// In all six cases the structure check still adds UStID, removes Name2 and stamps the file 1.2,
// even when that lowers the stored version from 2.0.
TEST(UpgradeTest, VersionStepsByStoredVersion)
{
    const struct {
        TFixture Fixture;
        bool Salutation2Stays;
        const char* Types;
    } cases[] = {
        {{"1", "1", "1"}, true, "0,2,4,8,32,16"},     // only the address-type step
        {{"1", "-5", "1"}, false, "0,2,4,8,32,16"},   // below 0 runs both steps
        {{"1", "x", "1"}, false, "0,2,4,8,32,16"},    // no number counts as -1
        {{nullptr, nullptr, "1"}, true, "3,2,12,8,33,16"}, // no version keys
        {{"2", "0", "1"}, true, "3,2,12,8,33,16"},    // a newer stamp
        {{"0", "9", "1"}, true, "3,2,12,8,33,16"},
    };
    for (const auto& c : cases) {
        // Each case needs its own directory because makeOldFile uses the same default file name.
        testenv::TempDir dir;
        SqliteDatabase db(makeOldFile(dir, c.Fixture), TOpenMode::MustExist);
        // A std::string must not be built from a null pointer, so a missing key is shown as "-".
        const std::string name = std::string(c.Fixture.Major ? c.Fixture.Major : "-") + "."
            + (c.Fixture.Minor ? c.Fixture.Minor : "-");
        ASSERT_EQ(upgradeDatabaseSchema(db), urUpgraded) << name;
        EXPECT_EQ(version(db), u"1.2") << name;
        EXPECT_EQ(db.tableFields(u"Contacts"_s).last(), u"UStID") << name;
        EXPECT_TRUE(db.fieldName(u"Addresses"_s, u"Name2"_s).isEmpty()) << name;
        EXPECT_EQ(db.fieldName(u"Persons"_s, u"Salutation2"_s).isEmpty(), !c.Salutation2Stays) << name;
        EXPECT_EQ(addressTypes(db), QString::fromLatin1(c.Types)) << name;
    }
}

// An older file that may not or cannot be written is left byte for byte as it was.
TEST(UpgradeTest, WriteProtectedFileIsNotTouched)
{
    testenv::TempDir dir;
    // The two files are protected in different ways. This one forbids writing by its own
    // WriteEnabled setting although the connection could write; the other allows it but is opened
    // read-only below.
    const QString flagged = makeOldFile(dir, {"1", "0", "0"}, "flagged.sqb");
    const QString plain = makeOldFile(dir, {"1", "0", "1"}, "plain.sqb");
    const QByteArray flaggedBytes = dbtest::fileBytes(flagged);
    const QByteArray plainBytes = dbtest::fileBytes(plain);
    {
        // The block ends the connection before the bytes are compared.
        SqliteDatabase db(flagged, TOpenMode::MustExist);
        EXPECT_EQ(upgradeDatabaseSchema(db), urWriteProtected);
    }
    {
        SqliteDatabase db(plain, TOpenMode::ReadOnly);
        EXPECT_EQ(upgradeDatabaseSchema(db), urWriteProtected);
    }
    EXPECT_EQ(dbtest::fileBytes(flagged), flaggedBytes);
    EXPECT_EQ(dbtest::fileBytes(plain), plainBytes);
}

// A current file that is read-only opens as it is, even without UStID.
TEST(UpgradeTest, CurrentReadOnlyFileIsNotChecked)
{
    testenv::TempDir dir;
    // The protection comes from WriteEnabled being 0, as the connection itself is opened with
    // MustExist and not with ReadOnly.
    const QString path = makeOldFile(dir, {"1", "2", "0"});
    const QByteArray bytes = dbtest::fileBytes(path);
    SqliteDatabase db(path, TOpenMode::MustExist);
    EXPECT_EQ(upgradeDatabaseSchema(db), urCurrent);
    EXPECT_TRUE(db.fieldName(u"Contacts"_s, u"UStID"_s).isEmpty());
    EXPECT_EQ(dbtest::fileBytes(path), bytes);
}

// A failing step leaves the whole file as it was (no step of the upgrade stays), so the next opening tries again.
TEST(UpgradeTest, FailureUndoesEveryStep)
{
    testenv::TempDir dir;
    const QString path = makeOldFile(dir, {"1", "0", "1", false});
    {
        SqliteDatabase db(path, TOpenMode::MustExist);
        // The trigger aborts the first UPDATE of an address row, so the address-type step fails.
        // The fixture has no Name2 because SQLite drops a table's triggers together with the
        // table, and a rebuild of Addresses could take Blocked away. A separate connection creates
        // it, so that the bytes read next already contain it.
        db.execute(u"CREATE TRIGGER Blocked BEFORE UPDATE ON Addresses BEGIN SELECT RAISE(ABORT, 'blocked'); END"_s);
    }
    const QByteArray bytes = dbtest::fileBytes(path);
    SqliteDatabase db(path, TOpenMode::MustExist);
    EXPECT_EQ(upgradeDatabaseSchema(db), urFailed);
    // A transaction left open would hold the half-done steps and a lock on the file.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(version(db), u"1.0");
    EXPECT_TRUE(db.fieldName(u"Contacts"_s, u"UStID"_s).isEmpty());
    EXPECT_FALSE(db.fieldName(u"Persons"_s, u"Salutation2"_s).isEmpty());
    EXPECT_EQ(addressTypes(db), u"3,2,12,8,33,16");
    // The connection is closed first, so the comparison sees the file as a later opening would
    // find it.
    db.close();
    EXPECT_EQ(dbtest::fileBytes(path), bytes);

    // With the obstacle gone the same file must upgrade normally, which shows that the failed run
    // left nothing behind that blocks a retry.
    db.reopen();
    db.execute(u"DROP TRIGGER Blocked"_s);
    EXPECT_EQ(upgradeDatabaseSchema(db), urUpgraded);
}

TEST(UpgradeTest, ClosedConnection)
{
    // A default-constructed connection has no file. The upgrade must report this through its
    // result code and not by an exception.
    SqliteDatabase db;
    EXPECT_EQ(upgradeDatabaseSchema(db), urNotConnected);
}

} // namespace
