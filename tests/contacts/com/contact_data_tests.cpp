// readContactData / readTypedContactData on a TRolvane object, in SQLite mode and in server mode (the SQLite ODBC
// driver standing in for the server). The search ids are set as the search dialog sets them on OK.

#include "tests/contacts/ContactDbFixture.h"

#include "contacts/com/Rolvane_IMPL.h"
#include "contacts/data/OdbcConnection.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using com::BStr;

// No file dialog in these cases: a missing database is simply not replaced.
class NoChoice : public rvln::IOpenFileDialog {
public:
    bool execute(const rvln::TOpenFileRequest&, QString&) override { return false; }
};
using Pairs = std::map<std::u16string, std::u16string>;

// Everything one read call produced. The error text is filled only for a failed call, and the
// pairs only for a successful one that replaced the caller's value.
struct CallResult {
    HRESULT hr = S_OK;
    bool result = false;
    Pairs pairs;
    std::u16string error;
    bool untouched = false; // pData still holds what the caller put in
};

// Reads the ContactDataArray back the way the Organizer's client does, checking its shape on the way.
Pairs pairsOf(const VARIANT& data)
{
    EXPECT_EQ(data.vt, VT_ARRAY | VT_BSTR);
    com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(data.parray);
    // One row per pair: column 1 holds the key, column 2 the value, and both dimensions count from
    // 1.
    EXPECT_EQ(array.dims(), 2u);
    EXPECT_EQ(array.lowerBound(1), 1);
    EXPECT_EQ(array.lowerBound(2), 1);
    EXPECT_EQ(array.upperBound(2), 2);
    Pairs pairs;
    // The upper bound is inclusive. emplace reports false for a key already present, so a repeated
    // key is noticed where plain assignment would silently overwrite it.
    for (LONG r = 1; r <= array.upperBound(1); ++r)
        EXPECT_TRUE(pairs.emplace(array.getU16({r, 1}), array.getU16({r, 2})).second) << "duplicate key";
    return pairs;
}

// Runs one read and collects its outcome. atNone selects the untyped method, any other value the
// typed one, so a test can loop over both kinds.
CallResult call(Rolvane::IRolvane& rolvane, Rolvane::AddressType type)
{
    CallResult out;
    // Both outputs start with values a correct empty answer would not produce: 42 reveals whether
    // the data was written at all, and VARIANT_TRUE means a false result has to be set by the
    // callee.
    com::Variant data(LONG(42));
    VARIANT_BOOL result = VARIANT_TRUE;
    out.hr = type == Rolvane::atNone ? rolvane.readContactData(data.get(), &result)
                                     : rolvane.readTypedContactData(type, data.get(), &result);
    out.result = result != VARIANT_FALSE;
    out.untouched = data.vt() == VT_I4 && data.get()->lVal == 42;
    if (FAILED(out.hr)) {
        try {
            // Turns the failed HRESULT into an exception that carries the error object's text. It
            // runs before any other COM call could replace that error object.
            com::OleCheck(out.hr);
        } catch (const com::EOleException& e) {
            out.error = e.description();
            EXPECT_EQ(e.source(), u"Rolvane.Rolvane");
        }
    } else if (!out.untouched) {
        // Reached only when the call succeeded and wrote data. A successful call that found
        // nothing leaves the 42 in place, and pairs stays empty.
        out.pairs = pairsOf(*data.get());
    }
    return out;
}

// The expected pairs come in three groups, contact, address and person, so that a test can leave
// out the group that should be missing. These two come from different tables: UStID in Contacts
// and ExternalID in ExternalIDs.
const Pairs kContactKeys{{u"salestaxID", u"DE123"}, {u"customerID", u"K-1000"}};
const Pairs kMainAddress{{u"organization", u"Alpha GmbH"}, {u"street", u"Hauptstraße 1"}, {u"postcode", u"01234"},
                         {u"pobox", u"PF 7"},          {u"city", u"Köln"},             {u"country", u"DE"}};
// Mirrors person 200. The numbered columns map by position: Phone1 to phone, Phone2 to mobile,
// Phone3 to privatephone, EMail1 to email and EMail2 to privateemail.
const Pairs kMainPerson{{u"lastname", u"Muster"},    {u"firstname", u"Max"},       {u"title", u"Dr."},
                        {u"salutation", u"Herr"},    {u"jobfunction", u"Einkauf"}, {u"department", u"EK"},
                        {u"gender", u"m"},           {u"birthdate", u"05.03.1970"}, {u"language", u"de"},
                        {u"phone", u"0221 1"},       {u"mobile", u"0170 2"},       {u"privatephone", u"0221 3"},
                        {u"fax", u"0221 4"},         {u"email", u"max@alpha.de"},  {u"privateemail", u"max@home.de"}};

Pairs merged(std::initializer_list<const Pairs*> parts)
{
    Pairs all;
    // insert keeps the first value of a repeated key; the three groups share no key, so their
    // order does not matter.
    for (const Pairs* p : parts)
        all.insert(p->begin(), p->end());
    return all;
}

// Contact 7 has three addresses and serves most cases, while contact 8 checks that rows of
// different contacts stay apart. Each test gets its own folder and file.
class ContactData : public testing::Test {
protected:
    void SetUp() override
    {
        // This connection closes at the end of SetUp, so the tests read the file only through the
        // object under test.
        testdb::ContactDb db(path);
        db.insert("Contacts", {{"ContactID", 7}, {"ShortName", "Alpha"}, {"ContactUID", "{A}"}, {"UStID", "DE123"}});
        db.insert("ExternalIDs", {{"ContactID", 7}, {"ExternalID", "K-1000"}});
        db.insert("Contacts", {{"ContactID", 8}, {"ShortName", "Lonely"}});
        db.insert("Addresses", {{"AddressID", 100}, {"ContactID", 7}, {"Name", "Alpha GmbH"}, {"Street", "Hauptstraße 1"},
                                {"Postcode", "01234"}, {"Postbox", "PF 7"}, {"City", "Köln"}, {"Country", "DE"},
                                {"AddressType", 1}});
        // AddressType is a set of bits. This row has bit 2, the next one 6 = 2 + 4, so a read for
        // bit 2 matches both and one for bit 4 only the next. The columns not named here stay
        // NULL.
        db.insert("Addresses", {{"AddressID", 101}, {"ContactID", 7}, {"Name", "Alpha Lager"}, {"AddressType", 2}});
        // Shares the shipping bit with 101 (an older file may): the first in table order is the one.
        db.insert("Addresses", {{"AddressID", 102}, {"ContactID", 7}, {"Name", "Alpha Büro"}, {"AddressType", 6}});
        // Belongs to contact 8, so a typed read for contact 7 must not hand it out, whatever its
        // bit.
        db.insert("Addresses", {{"AddressID", 103}, {"ContactID", 8}, {"Name", "Other"}, {"AddressType", 32}});
        db.insert("Persons", {{"PersonID", 200}, {"AddressID", 100}, {"Name", "Muster"}, {"Forename", "Max"},
                              {"Title", "Dr."}, {"Salutation1", "Herr"}, {"Job", "Einkauf"}, {"Department", "EK"},
                              {"Gender", "m"}, {"Birthdate", "05.03.1970"}, {"Language", "de"}, {"Phone1", "0221 1"},
                              {"Phone2", "0170 2"}, {"Phone3", "0221 3"}, {"Fax", "0221 4"},
                              {"EMail1", "max@alpha.de"}, {"EMail2", "max@home.de"}});
        // Two persons share address 101; the typed read must take this one, as it comes first.
        db.insert("Persons", {{"PersonID", 201}, {"AddressID", 101}, {"Name", "Lager"}, {"Forename", "Lisa"}});
        db.insert("Persons", {{"PersonID", 202}, {"AddressID", 101}, {"Name", "Later"}, {"Forename", "Lars"}});
        rolvane = com::make<TRolvane>();
        // Set before a database is selected, so that no later step can open a modal dialog and
        // stall the run.
        rolvane->setFileDialog(std::make_unique<NoChoice>());
        ASSERT_EQ(rolvane->selectActiveDB(BStr(path.toStdU16String()).get()), S_OK);
    }

    // The order of the members matters: path is built from dir, and rolvane, declared last, is
    // released before the folder object is destroyed.
    testenv::TempDir dir;
    QString path = QString::fromStdString(dir.file("contacts.sqb"));
    com::ComPtr<TRolvane> rolvane;
};

TEST_F(ContactData, BeforeAnySearchFailsWithNoActiveSearchId)
{
    // No search ids have been set, and both the untyped and the typed method must refuse in the
    // same way.
    for (Rolvane::AddressType type : {Rolvane::atNone, Rolvane::atDelivery}) {
        const CallResult r = call(*rolvane, type);
        EXPECT_EQ(r.hr, E_UNEXPECTED);
        EXPECT_EQ(r.error, u"No active search ID");
        EXPECT_FALSE(r.result);
        EXPECT_TRUE(r.untouched);
    }
}

TEST_F(ContactData, PickedAddressAndPersonGiveAllKeys)
{
    // The ids are contact, address and person, in that order.
    rolvane->setSearchIds({7, 100, 200});
    const CallResult r = call(*rolvane, Rolvane::atNone);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_TRUE(r.result);
    // 2 contact keys + 6 address keys + 15 person keys = 23.
    EXPECT_EQ(r.pairs.size(), 23u);
    EXPECT_EQ(r.pairs, merged({&kContactKeys, &kMainAddress, &kMainPerson}));
}

TEST_F(ContactData, TypedReadsTakeTheFirstAddressWithTheBitAndItsFirstPerson)
{
    rolvane->setSearchIds({7, 100, 200});
    // The picked address 100 and person 200 are not used here: the typed read keeps only the
    // contact and looks up address 101 by its bit.
    CallResult r = call(*rolvane, Rolvane::atDelivery);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.pairs.at(u"organization"), u"Alpha Lager");
    EXPECT_EQ(r.pairs.at(u"lastname"), u"Lager");
    EXPECT_EQ(r.pairs.at(u"firstname"), u"Lisa");
    EXPECT_EQ(r.pairs.at(u"street"), u""); // a NULL column is present with the empty text

    r = call(*rolvane, Rolvane::atConfirmation); // bit 4: address 102, which has no person
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.pairs.at(u"organization"), u"Alpha Büro");
    EXPECT_EQ(r.pairs.count(u"lastname"), 0u);
    // 2 contact keys + 6 address keys. Without a person the person keys are absent altogether,
    // unlike a NULL column, whose key is present with an empty text.
    EXPECT_EQ(r.pairs.size(), 8u);

    r = call(*rolvane, Rolvane::atOffer); // bit 1
    EXPECT_EQ(r.pairs, merged({&kContactKeys, &kMainAddress, &kMainPerson}));

    // None of contact 7's addresses (bits 1, 2 and 2 + 4) matches these types. Finding nothing is
    // a success with a false result, not an error.
    for (Rolvane::AddressType none : {Rolvane::atInvoice, Rolvane::atAdvisory, Rolvane::atAssembly}) {
        r = call(*rolvane, none);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_FALSE(r.result);
        EXPECT_TRUE(r.untouched);
    }
}

TEST_F(ContactData, MissingPersonOrAddress)
{
    rolvane->setSearchIds({7, 100, 999}); // the person was deleted after the search
    CallResult r = call(*rolvane, Rolvane::atNone);
    EXPECT_TRUE(r.result);
    // The missing person costs only the person keys; the contact and address are still delivered.
    EXPECT_EQ(r.pairs, merged({&kContactKeys, &kMainAddress}));

    rolvane->setSearchIds({8, -1, -1}); // a contact without any address: no result, no error
    r = call(*rolvane, Rolvane::atNone);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.untouched);
}

TEST_F(ContactData, Failures)
{
    // Address 100 and person 200 exist, so the unknown contact alone has to stop the read.
    rolvane->setSearchIds({77, 100, 200});
    CallResult r = call(*rolvane, Rolvane::atNone);
    EXPECT_EQ(r.hr, E_UNEXPECTED);
    EXPECT_EQ(r.error, u"Contact not in active DB");
    EXPECT_TRUE(r.untouched);

    // Valid ids again, so that only the type value 7 can cause the failure that follows.
    rolvane->setSearchIds({7, 100, 200});
    r = call(*rolvane, Rolvane::AddressType(7));
    EXPECT_TRUE(FAILED(r.hr));
    EXPECT_TRUE(r.untouched);
    EXPECT_FALSE(r.error.empty());

    // A missing active database is an error and is never created by a reader.
    const std::string missing = dir.file("gone.sqb");
    // Selecting a file that does not exist succeeds; the error appears only when a read needs the
    // file.
    ASSERT_EQ(rolvane->selectActiveDB(BStr(com::utf8ToUtf16(missing)).get()), S_OK);
    r = call(*rolvane, Rolvane::atNone);
    EXPECT_TRUE(FAILED(r.hr));
    EXPECT_TRUE(r.untouched);
    // SQLite by default creates a missing file when it opens one, so the reader has to prevent
    // that, and this check shows it does.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ContactData, OlderFileWithoutSalesTaxColumnStillAnswers)
{
    testdb::ContactDb old(QString::fromStdString(dir.file("old.sqb")));
    // The constructor of ContactDb has already made the current tables, so Contacts is dropped and
    // declared again without UStID.
    old.execute("DROP TABLE Contacts");
    old.execute("CREATE TABLE Contacts (ContactID INTEGER PRIMARY KEY,ShortName VARCHAR,ContactType INTEGER DEFAULT 0,"
                "SectorID INTEGER DEFAULT 1,ContactUID NUMERIC)");
    old.insert("Contacts", {{"ContactID", 1}});
    old.insert("Addresses", {{"AddressID", 2}, {"ContactID", 1}, {"Name", "Old"}});
    ASSERT_EQ(rolvane->selectActiveDB(BStr(com::utf8ToUtf16(dir.file("old.sqb"))).get()), S_OK);
    // -1 stands for no picked person, and the read still answers with the contact and address.
    rolvane->setSearchIds({1, 2, -1});
    const CallResult r = call(*rolvane, Rolvane::atNone);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.pairs.at(u"organization"), u"Old");
    // For a column the file does not have, the key is left out instead of being given an empty
    // text.
    EXPECT_EQ(r.pairs.count(u"salestaxID"), 0u);
}

// ---- server mode ----

class ServerMode : public testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block closes this file before the driver opens it as the server's
            // database. The data sits in the Srv tables, whose columns differ from those of a
            // contact file.
            testdb::ContactDb server(serverPath);
            server.execute("CREATE TABLE SrvContacts (ContactID INTEGER, ExternalID VARCHAR)");
            server.execute("CREATE TABLE SrvAddresses (AddressID INTEGER, Name VARCHAR, City VARCHAR, ZIP VARCHAR, "
                           "Street VARCHAR, Country VARCHAR)");
            server.execute("CREATE TABLE SrvPersons (PersonID INTEGER, EMail1 VARCHAR, EMail2 VARCHAR, PFName VARCHAR, "
                           "PName VARCHAR, Phone1 VARCHAR, Phone2 VARCHAR, Phone3 VARCHAR, Fax VARCHAR)");
            // The blanks around some values are deliberate: the read has to trim them.
            server.insert("SrvContacts", {{"ContactID", 5}, {"ExternalID", "  S-77  "}});
            server.insert("SrvAddresses", {{"AddressID", 50}, {"Name", " Beta AG "}, {"City", "Bonn "}, {"ZIP", "53111"},
                                           {"Street", "Ring 2"}, {"Country", "DE"}});
            server.insert("SrvPersons", {{"PersonID", 500}, {"EMail1", "a@beta.de"}, {"EMail2", "b@home.de"},
                                         {"PFName", "Anna"}, {"PName", " Beta "}, {"Phone1", "1"}, {"Phone2", "2"},
                                         {"Phone3", "3"}, {"Fax", "4"}});
        }
        file.setSetting("ConnString", QStringLiteral("DRIVER=SQLite3;Database=") + serverPath);
        // The stored queries have no condition on an id, so narrowing them to the picked row is
        // left to the reader. The test with address 51 relies on that.
        file.setSetting("SearchContact", QStringLiteral("SELECT ContactID, ExternalID FROM SrvContacts"));
        file.setSetting("SearchAddress", QStringLiteral("SELECT AddressID, Name, City, ZIP, Street, Country FROM SrvAddresses"));
        file.setSetting("SearchPerson", QStringLiteral("SELECT PersonID, EMail1, EMail2, PFName, PName, Phone1, Phone2, "
                                                       "Phone3, Fax FROM SrvPersons"));
        rolvane = com::make<TRolvane>();
        ASSERT_EQ(rolvane->selectActiveDB(BStr(filePath.toStdU16String()).get()), S_OK);
        rolvane->setSearchIds({5, 50, 500});
    }

    testenv::TempDir dir;
    QString serverPath = QString::fromStdString(dir.file("server.db"));
    QString filePath = QString::fromStdString(dir.file("contacts.sqb"));
    // Stays open for the whole test, so that a case can change a setting after SetUp and see it
    // take effect in the next call. It is declared after dir and filePath, which it needs.
    testdb::ContactDb file{filePath};
    com::ComPtr<TRolvane> rolvane;
};

TEST_F(ServerMode, ReadsThePickedRowsTrimmed)
{
    // 14 keys, with ZIP read as postcode, PFName as firstname and PName as lastname. There is no
    // salestaxID, since the contact query does not supply one.
    const Pairs expected{{u"customerID", u"S-77"}, {u"organization", u"Beta AG"}, {u"city", u"Bonn"},
                         {u"postcode", u"53111"}, {u"street", u"Ring 2"},     {u"country", u"DE"},
                         {u"email", u"a@beta.de"}, {u"privateemail", u"b@home.de"}, {u"firstname", u"Anna"},
                         {u"lastname", u"Beta"},  {u"phone", u"1"},          {u"mobile", u"2"},
                         {u"privatephone", u"3"}, {u"fax", u"4"}};
    // In server mode atOffer answers with the same picked rows as the untyped read; the types in
    // the next test give no result.
    for (Rolvane::AddressType type : {Rolvane::atNone, Rolvane::atOffer}) {
        const CallResult r = call(*rolvane, type);
        ASSERT_EQ(r.hr, S_OK) << com::utf16ToUtf8(r.error);
        EXPECT_TRUE(r.result);
        EXPECT_EQ(r.pairs, expected);
    }
    rolvane->setSearchIds({5, 51, 500}); // no such address: nothing is handed out
    const CallResult r = call(*rolvane, Rolvane::atNone);
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.untouched);
}

TEST_F(ServerMode, OtherTypesQueryNoAddress)
{
    // An address fragment that would fail if it ran.
    file.setSetting("SearchAddress", QStringLiteral("SELECT AddressID FROM NoSuchTable"));
    // S_OK is the proof that the address query was not run, because the table it names does not
    // exist.
    for (Rolvane::AddressType type : {Rolvane::atAssembly, Rolvane::atDelivery, Rolvane::atInvoice}) {
        const CallResult r = call(*rolvane, type);
        EXPECT_EQ(r.hr, S_OK) << com::utf16ToUtf8(r.error);
        EXPECT_FALSE(r.result);
        EXPECT_TRUE(r.untouched);
    }
    // The untyped read does run it, and its failure is the call's failure.
    const CallResult r = call(*rolvane, Rolvane::atNone);
    EXPECT_EQ(r.hr, E_UNEXPECTED);
    EXPECT_NE(r.error.find(u"NoSuchTable"), std::u16string::npos) << com::utf16ToUtf8(r.error);
    EXPECT_TRUE(r.untouched);
}

TEST_F(ServerMode, ConnectionFailureNeverShowsTheConnectionString)
{
    file.setSetting("ConnString", QStringLiteral("DRIVER=NoSuchDriver;UID=sa;PWD=Geheim-4711"));
    const CallResult r = call(*rolvane, Rolvane::atNone);
    EXPECT_EQ(r.hr, E_UNEXPECTED);
    EXPECT_FALSE(r.error.empty());
    // The error must say something, yet must not repeat the password from the connection string.
    EXPECT_EQ(r.error.find(u"Geheim-4711"), std::u16string::npos) << com::utf16ToUtf8(r.error);
    EXPECT_TRUE(r.untouched);
}

// A stored connection string that names no driver or data source is refused before the driver manager sees it:
// without any ODBC driver registered, an empty driver name made it end the whole process.
TEST_F(ServerMode, AConnectionStringWithoutDriverOrDataSourceIsAClearError)
{
    // In this style the child process starts the test program anew and runs this test from its
    // beginning, SetUp included, instead of continuing from a fork. The driver manager therefore
    // begins there without anything loaded earlier, and the environment changes never reach the
    // parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A data source does not make up for an empty driver: "DSN=x;DRIVER={}" is refused as well.
    // The entries with a password also check that the message does not quote it.
    const QString refused[] = {QStringLiteral("DRIVER="),           QStringLiteral("DRIVER={}"),
                               QStringLiteral("Driver= ;UID=sa"),    QString::fromUtf16(u"Driver=\0SQLite3"),
                               QStringLiteral("DSN=;PWD=Geheim-4711"), QStringLiteral("UID=sa;PWD=Geheim-4711"),
                               QStringLiteral("DSN=x;DRIVER={}"),    QString()};
    testenv::TempDir noDrivers;
    // Failed expectations inside the child are not reported to the parent, so the child counts the
    // wrong cases itself and returns the count as its exit code; 0 means that every string was
    // refused as expected.
    EXPECT_EXIT(
        {
            // A driver manager without any registered driver.
            setenv("ODBCSYSINI", noDrivers.path().c_str(), 1);
            setenv("ODBCINSTINI", "odbcinst.ini", 1);
            int wrong = 0;
            for (const QString& connection : refused) {
                file.setSetting("ConnString", connection);
                const CallResult r = call(*rolvane, Rolvane::atNone);
                const bool says = r.error.find(u"names no ODBC driver") != std::u16string::npos ||
                                  r.error.find(u"holds a NUL character") != std::u16string::npos;
                const bool quoted = r.error.find(u"Geheim") != std::u16string::npos;
                // A case passes only if all four hold: the right code, untouched data, a message
                // giving the reason, and no part of the password in it.
                if (r.hr != E_UNEXPECTED || !r.untouched || !says || quoted) {
                    std::fprintf(stderr, "case %d: %s\n", wrong, com::utf16ToUtf8(r.error).c_str());
                    ++wrong;
                }
            }
            std::exit(wrong);
        },
        testing::ExitedWithCode(0), "");
    // Strings that do name one still reach the driver manager.
    for (const char* accepted : {"DRIVER={SQLite3};Database=x", "dsn = mine", "Driver={a}}b};DSN=", "DRIVER=x;;;"})
        EXPECT_NO_THROW(odbc::checkConnectionString(QString::fromLatin1(accepted))) << accepted;
}

TEST_F(ServerMode, MissingFragmentIsAClearError)
{
    // Removes the row entirely, so the setting is missing and not just empty. The error has to
    // name the setting, which tells the user which one to add.
    rvln::SqliteStatement q(file.db(), QStringLiteral("DELETE FROM IntSettings WHERE Key = 'SearchPerson'"));
    q.run();
    const CallResult r = call(*rolvane, Rolvane::atNone);
    EXPECT_EQ(r.hr, E_UNEXPECTED);
    EXPECT_NE(r.error.find(u"SearchPerson"), std::u16string::npos);
}

} // namespace
