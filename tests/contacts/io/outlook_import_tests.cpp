// Writing the import's marked rows into a contact database: what one row and two rows of one contact write, a
// second import of the same data, the address found among the contact's own addresses and its address type, the
// check boxes, failures of one step and of the whole transaction or its commit, and the log file.

#include "contacts/io/MemoryOutlookSource.h"
#include "contacts/io/rvlnOutlookImport.h"
#include "contacts/io/rvlnFormat.h"

#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace rvln;
using dbtest::rows;
using dbtest::scalar;

// A row of the grid with the given cells, marked.
TOutlookRow gridRow(std::initializer_list<std::pair<int, const char*>> pCells, bool pMarked = true)
{
    // A column missing from the list keeps whatever a new TOutlookRow holds there, so a test names
    // just the cells it cares about.
    TOutlookRow row;
    row.Marked = pMarked;
    for (const auto& [column, text] : pCells)
        row.Cells[column] = QString::fromUtf8(text);
    return row;
}

// Builds the grid through the calls of TOutlookRows itself: reset() sizes it, setCell() copies the
// texts and toggleMark() sets the marks. Rows keep the order of the list, because nothing here
// sorts them.
TOutlookRows grid(std::initializer_list<TOutlookRow> pRows)
{
    TOutlookRows result;
    result.reset(static_cast<int>(pRows.size()));
    int i = 0;
    for (const TOutlookRow& r : pRows) {
        // Starts at ocShortName because the mark column carries no text; the mark is set
        // separately below.
        for (int c = ocShortName; c < kOutlookColumnCount; ++c)
            result.setCell(i, c, r.Cells[c]);
        // toggleMark() flips the mark, so this works because the rows are unmarked after reset().
        // Called for an unmarked row it would mark it.
        if (r.Marked)
            result.toggleMark(i);
        ++i;
    }
    return result;
}

// The contact of the import's edge cases: a home and a business row that share the contact and the person.
TOutlookRows kellerRows()
{
    // The street is the one cell that differs between the rows, so short name, person and customer
    // ID are equal and both rows lead to the same contact. The blanks around the city are
    // deliberate: " Ulm " has to arrive in the database as "Ulm".
    const auto keller = [](const char* pStreet) {
        return gridRow({{ocShortName, "Keller"}, {ocAddressName, "Keller AG"}, {ocStreet, pStreet},
                        {ocCity, " Ulm "}, {ocPersonName, "Keller"}, {ocForename, "Eva"}, {ocGender, "F"},
                        {ocBirthdate, "05.03.1970"}, {ocPhone1, "0731 1"}, {ocEMail1, "eva@keller.example.org"},
                        {ocCustomerID, "C-7"}});
    };
    return grid({keller("Ringstr. 4"), keller("Werkweg 9")});
}

// Gives each test a temporary directory with its own contact database. The member order matters:
// dir is built before the file placed in it and destroyed after it, and db refers to the
// connection that file owns, so it has to come last.
class OutlookImport : public testing::Test {
protected:

    TOutlookImportOutcome import(const TOutlookRows& pRows, TOutlookImportOptions pOptions = {})
    {
        return importOutlookRows(&db, pRows, pOptions);
    }

    testenv::TempDir dir;
    testdb::ContactDb file{dbtest::qpath(dir, "contacts.sqb")};
    SqliteDatabase& db = file.db();
};

TEST_F(OutlookImport, TwoRowsOfOneContactWriteOneContactTwoAddressesAndThePersonTwice)
{
    const TOutlookImportOutcome outcome = import(kellerRows());
    EXPECT_TRUE(outcome.Committed);
    EXPECT_TRUE(outcome.Error.isEmpty());
    // The first row stores C-7 for the contact, and the second row finds it taken. That gives one
    // log line and does not keep the import from committing.
    EXPECT_EQ(outcome.Log, QStringList({"SKIPPED: External ID C-7"}));

    // ContactUID is compared by length alone, so the test does not depend on the generated value.
    EXPECT_EQ(rows(db, "SELECT ShortName, ContactType, SectorID, length(ContactUID) FROM Contacts"),
              QStringList({"Keller|1|1|38"}));
    EXPECT_EQ(rows(db, "SELECT ExternalID FROM ExternalIDs WHERE ContactID = 1"), QStringList({"C-7"}));
    // Only the first address takes the offer type: one address of a contact per type bit.
    EXPECT_EQ(rows(db, "SELECT ContactID, Name, Street, Postcode, City, AddressType FROM Addresses"),
              QStringList({"1|Keller AG|Ringstr. 4||Ulm|1", "1|Keller AG|Werkweg 9||Ulm|0"}));
    // Gender as the Persons page reads it.
    EXPECT_EQ(rows(db, "SELECT AddressID, Name, Forename, Gender, Birthdate, Phone1, EMail1 FROM Persons"),
              QStringList({"1|Keller|Eva|f|05.03.1970|0731 1|eva@keller.example.org",
                           "2|Keller|Eva|f|05.03.1970|0731 1|eva@keller.example.org"}));
}

TEST_F(OutlookImport, SecondImportFindsContactAndAddressesButAddsThePersonsAgain)
{
    import(kellerRows());
    // In the first run just the second row met an existing C-7. Now both rows do, hence two lines
    // instead of one.
    const TOutlookImportOutcome outcome = import(kellerRows());
    EXPECT_EQ(outcome.Log, QStringList({"SKIPPED: External ID C-7", "SKIPPED: External ID C-7"}));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Contacts"), QStringLiteral("1"));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Addresses"), QStringLiteral("2"));
    // Two rows in each of two imports give 2 * 2 = 4 persons. Contacts and addresses are looked up
    // before they are inserted, persons are not.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Persons"), QStringLiteral("4"));
}

TEST_F(OutlookImport, AddressIsLookedUpAmongTheContactsOwnAndTakesAFreeOfferType)
{
    // This address has the same name and street as the first imported row but belongs to another
    // contact. A lookup that left out the contact would find it and write no address for "New".
    file.insert("Contacts", {{"ContactID", 5}, {"ShortName", "Other"}});
    file.insert("Addresses", {{"ContactID", 5}, {"Name", "Shared Name"}, {"Street", "Main St 1"},
                                                    {"AddressType", 1}});
    file.insert("Contacts", {{"ContactID", 6}, {"ShortName", "Held"}});
    // Type 1 | 4 is 5: the offer bit is set together with another one. The import has to test the
    // bit; comparing the whole value with 1 would miss it and give "Held Branch" the offer type as
    // well.
    file.insert("Addresses", {{"ContactID", 6}, {"Name", "Held HQ"}, {"Street", "x"},
                                                    {"AddressType", 1 | 4}});

    const TOutlookImportOutcome outcome =
        import(grid({gridRow({{ocShortName, "New"}, {ocAddressName, "Shared Name"}, {ocStreet, "Main St 1"},
                              {ocPersonName, "Neu"}}),
                     gridRow({{ocShortName, "Held"}, {ocAddressName, "Held Branch"}, {ocStreet, "y"}})}));
    // "Held" is found by its short name and reused without a log line. Neither row has a customer
    // ID, so there is no external ID to skip.
    EXPECT_TRUE(outcome.Log.isEmpty()) << outcome.Log.join(u'\n').toStdString();
    // "New" gets an address of its own, with the offer type; "Held" has an offer address already.
    EXPECT_EQ(rows(db, "SELECT c.ShortName, a.Name, a.AddressType FROM Addresses a JOIN Contacts c USING (ContactID) "
                       "ORDER BY a.AddressID"),
              QStringList({"Other|Shared Name|1", "Held|Held HQ|5", "New|Shared Name|1", "Held|Held Branch|0"}));
    // A person is written under every address, a nameless one too.
    EXPECT_EQ(rows(db, "SELECT a.ContactID, p.Name FROM Persons p JOIN Addresses a USING (AddressID)"),
              QStringList({scalar(db, "SELECT ContactID FROM Contacts WHERE ShortName = 'New'") + "|Neu", "6|"}));
}

TEST_F(OutlookImport, CheckBoxesMarksAndEmptyNamesDecideWhatIsWritten)
{
    struct Case {
        // Names the case in failure messages, since the cases share the same expectations.
        const char* what;
        TOutlookImportOptions options;
        // The expected counts are texts because scalar() gives its result as text.
        const char* contacts;
        const char* external;
        const char* addresses;
        const char* persons;
    };
    // The first option switches the addresses, the second the persons, and both are on by default.
    // Rows "A" and "B" are the ones that get written, which gives the 2 in each count. A person
    // belongs to an address, so {false, true} writes no persons although they are asked for.
    const Case cases[] = {
        {"everything", {}, "2", "2", "2", "2"},
        {"no addresses: no persons either", {false, true}, "2", "2", "0", "0"},
        {"addresses without persons", {true, false}, "2", "2", "2", "0"},
    };
    for (const Case& c : cases) {
        // A new database for each case lets the counts start at zero. The directory is declared
        // first so that it outlives the connection to the file inside it.
        testenv::TempDir scratch;
        SqliteDatabase target(dbtest::newDatabase(scratch), TOpenMode::MustExist);
        // No total can be -1, so a Started event that is not sent shows up as a failure.
        int started = -1;
        QList<int> counters;
        TOutlookImportEvents events;
        events.Started = [&](int pTotal) { started = pTotal; };
        events.Progress = [&](int pCounter, int) { counters << pCounter; };
        // Four rows for four situations: "A" is complete, the second is not marked, the third is
        // marked but has a name of blanks, and "B" has no address cells yet still gets an address
        // for its person.
        const TOutlookImportOutcome outcome = importOutlookRows(
            &target,
            grid({gridRow({{ocShortName, "A"}, {ocCustomerID, "1"}, {ocStreet, "s"}, {ocPersonName, "P"}}),
                  gridRow({{ocShortName, "Unmarked"}}, false), gridRow({{ocShortName, "   "}, {ocCustomerID, "9"}}),
                  gridRow({{ocShortName, "B"}, {ocCustomerID, "2"}, {ocPersonName, "Q"}})}),
            c.options, events);
        // The row with the blank name is passed over silently, without a SKIPPED line.
        EXPECT_TRUE(outcome.Log.isEmpty()) << c.what;
        EXPECT_EQ(started, 3) << c.what; // the marked rows, empty name included
        // The blank name takes no number and sends no progress, so the counter ends at 2 although
        // the announced total is 3.
        EXPECT_EQ(counters, QList<int>({1, 2})) << c.what;
        EXPECT_EQ(scalar(target, "SELECT count(*) FROM Contacts"), QString::fromLatin1(c.contacts)) << c.what;
        // Customer ID 9 of the blank-named row must not be stored, or the count would be 3. The
        // IDs belong to the contact, so they are written even when addresses are switched off.
        EXPECT_EQ(scalar(target, "SELECT count(*) FROM ExternalIDs WHERE ContactID > 0"),
                  QString::fromLatin1(c.external))
            << c.what;
        EXPECT_EQ(scalar(target, "SELECT count(*) FROM Addresses"), QString::fromLatin1(c.addresses)) << c.what;
        EXPECT_EQ(scalar(target, "SELECT count(*) FROM Persons"), QString::fromLatin1(c.persons)) << c.what;
    }
}

TEST_F(OutlookImport, ValuesReachTheStatementsBound)
{
    // Holds both kinds of quote and a complete statement. Pasted into SQL text, the apostrophe
    // would end the literal; as a bound value the text comes back character for character.
    const char* hostile = "O'Brien\"); DROP TABLE Contacts; --";
    import(grid({gridRow({{ocShortName, hostile}, {ocAddressName, hostile}, {ocStreet, "'"}, {ocPersonName, "%s"}})}));
    // Reading the table also proves that it still exists.
    EXPECT_EQ(rows(db, "SELECT ShortName FROM Contacts"), QStringList({QString::fromUtf8(hostile)}));
    EXPECT_EQ(rows(db, "SELECT Name, Street FROM Addresses"), QStringList({QString::fromUtf8(hostile) + "|'"}));
    // A name that looks like a placeholder has to stay as it is, which shows that values do not
    // pass through formatting on their way to the table.
    EXPECT_EQ(rows(db, "SELECT Name FROM Persons"), QStringList({"%s"}));
}

TEST_F(OutlookImport, WithoutDatabaseOnlyTheLogLine)
{
    // Inside this test the variable hides the rows() query helper.
    const TOutlookRows rows = kellerRows();
    EXPECT_EQ(importOutlookRows(nullptr, rows, {}).Log, QStringList({"ERROR: No database open."}));
    // The object still exists but is closed, so a check for a null pointer alone would not catch
    // this second case.
    db.close();
    const TOutlookImportOutcome outcome = importOutlookRows(&db, rows, {});
    EXPECT_EQ(outcome.Log, QStringList({"ERROR: No database open."}));
    EXPECT_FALSE(outcome.Committed);
}

TEST_F(OutlookImport, AFailedStepIsLoggedAndTheImportGoesOn)
{
    // RAISE(ABORT) undoes the failing statement but leaves the transaction open, which is what
    // allows the import to continue with the next row.
    db.execute("CREATE TRIGGER refuse BEFORE INSERT ON Persons WHEN NEW.Name = 'Bad' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    db.execute("CREATE TRIGGER refuse_contact BEFORE INSERT ON Contacts WHEN NEW.ShortName = 'NoWay' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const TOutlookImportOutcome outcome =
        import(grid({gridRow({{ocShortName, "A"}, {ocPersonName, "Bad"}, {ocForename, "Bert"}}),
                     gridRow({{ocShortName, "NoWay"}, {ocAddressName, "Nowhere"}}),
                     gridRow({{ocShortName, "C"}, {ocPersonName, "Good"}})}));
    EXPECT_TRUE(outcome.Committed);
    // A person is logged as name, comma, forename. The refused contact gives a single line, with
    // none for its address "Nowhere": without a contact the rest of the row is dropped.
    EXPECT_EQ(outcome.Log, QStringList({"SKIPPED: Person Bad, Bert", "SKIPPED: Contact NoWay"}));
    // "A" stays although its person was refused, so a failed step does not take back the earlier
    // steps of the same row.
    EXPECT_EQ(rows(db, "SELECT ShortName FROM Contacts"), QStringList({"A", "C"}));
    // The row of "NoWay" would have left a nameless person here if the import had gone on with it.
    EXPECT_EQ(rows(db, "SELECT Name FROM Persons"), QStringList({"Good"}));
}

TEST_F(OutlookImport, ATransactionEndedByTheEngineStopsTheImport)
{
    // The engine gives up the whole transaction, as on a full disk or an I/O error.
    db.execute("CREATE TRIGGER lost BEFORE INSERT ON Persons WHEN NEW.Name = 'Boom' "
               "BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END");
    // "Fine" is already inserted when "Boom" ends the transaction, and "Never" is still to come,
    // so the test covers both what has to vanish and what must not start.
    const TOutlookImportOutcome outcome =
        import(grid({gridRow({{ocShortName, "A"}, {ocPersonName, "Fine"}}),
                     gridRow({{ocShortName, "B"}, {ocPersonName, "Boom"}}),
                     gridRow({{ocShortName, "C"}, {ocPersonName, "Never"}})}));
    EXPECT_FALSE(outcome.Committed);
    EXPECT_EQ(outcome.Error, QStringLiteral("disk I/O error"));
    // The empty forename leaves the comma and blank at the end. There is no line for "C", because
    // the loop stops at the lost transaction.
    EXPECT_EQ(outcome.Log, QStringList({"SKIPPED: Person Boom, "}));
    EXPECT_FALSE(db.inTransaction());
    // Zero means more than a rollback: had the import carried on, "C" would have been inserted
    // outside the transaction and would still be here.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Contacts"), QStringLiteral("0"));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Persons"), QStringLiteral("0"));
}

TEST_F(OutlookImport, AFailedCommitRollsEverythingBack)
{
    // A deferred foreign key fails only at the commit.
    db.execute("PRAGMA foreign_keys = ON");
    // Owners stays empty, so a reference to it from Audit cannot be satisfied.
    db.execute("CREATE TABLE Owners (ID INTEGER PRIMARY KEY)");
    db.execute("CREATE TABLE Audit (ContactID INTEGER REFERENCES Owners(ID) DEFERRABLE INITIALLY DEFERRED)");
    // Each new contact puts its ID into Audit, so the inserts succeed one by one and the violation
    // is still open when the commit comes.
    db.execute("CREATE TRIGGER audit AFTER INSERT ON Contacts BEGIN INSERT INTO Audit VALUES (NEW.ContactID); END");
    const TOutlookImportOutcome outcome = import(kellerRows());
    EXPECT_FALSE(outcome.Committed);
    EXPECT_EQ(outcome.Error, QStringLiteral("FOREIGN KEY constraint failed"));
    // SQLite keeps the transaction open when a commit fails on a deferred key. The import has to
    // roll back itself, otherwise the connection would be left inside a transaction.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Contacts"), QStringLiteral("0"));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Addresses"), QStringLiteral("0"));
}

TEST(OutlookImportLog, ReplacesWhatStandsAtItsNameWithoutFollowingALink)
{
    testenv::TempDir dir;
    // Has to be set before outlookImportLogPath() is called, since the path is taken from the
    // temporary directory in force at that moment.
    const testenv::ScopedEnv temp("TMPDIR", dir.path().string());
    const QString path = outlookImportLogPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(QString::fromStdString(dir.path().string())).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("importoutlook.log"));

    // A link planted at the fixed name, pointing at a file of the victim.
    const QString victim = dbtest::qpath(dir, "victim.txt");
    {
        // The inner block closes the file, so its content is on disk before the link and the log
        // come into play.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // symlink() takes the target first and the new link second. The link is created before the log
    // exists, so the first write meets it.
    ASSERT_EQ(symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);

    writeOutlookImportLog(path, {QStringLiteral("SKIPPED: Contact Ä"), QStringLiteral("SKIPPED: Address B")});
    // Opening the log name for writing would follow the link and overwrite this file. It keeps its
    // content because the link itself is replaced.
    EXPECT_EQ(dbtest::fileBytes(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // The log is UTF-8, where Ä is the two bytes C3 84, and each entry ends with a line feed, the
    // last one included.
    EXPECT_EQ(dbtest::fileBytes(path), QByteArray("SKIPPED: Contact \xC3\x84\nSKIPPED: Address B\n"));

    // A later import replaces the log; appended lines would leave three here instead of one.
    writeOutlookImportLog(path, {QStringLiteral("second")});
    EXPECT_EQ(dbtest::fileBytes(path), QByteArray("second\n"));
    // The two entries are the victim file and the log. Hidden files are counted so that a leftover
    // temporary file would be noticed.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The directory "missing" does not exist. The failure reaches the caller as an exception and
    // is not swallowed.
    EXPECT_THROW(writeOutlookImportLog(dbtest::qpath(dir, "missing/importoutlook.log"), {QStringLiteral("x")}),
                 std::runtime_error);
}

} // namespace

namespace {

TEST(MessageFormat, PlaceholdersFilledInOrderAndArgumentsNeverRescanned)
{
    // The rules behind the cases: %s and %d both take the next argument as text, %% gives one
    // percent sign and uses up no argument, a placeholder without an argument stays as written,
    // and so does a lone % at the end. In "%s and %s" the first argument is itself "%s"; it is
    // copied and not filled again, so "x" goes to the second placeholder.
    const struct {
        const char* pattern;
        QStringList args;
        const char* expected;
    } cases[] = {
        {"SKIPPED: Contact %s", {"A"}, "SKIPPED: Contact A"},
        {"Writing to Organizer database (%d/%d)", {"3", "7"}, "Writing to Organizer database (3/7)"},
        {"%s and %s", {"%s", "x"}, "%s and x"},
        {"100%% of %s", {"rows"}, "100% of rows"},
        {"%s %s", {"only"}, "only %s"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rvln::formatMessage(QString::fromLatin1(c.pattern), c.args), QString::fromLatin1(c.expected))
            << c.pattern;
}

} // namespace
