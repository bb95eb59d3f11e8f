// The import's two reading passes over a contacts folder held in memory: which rows each contact gives and what
// their columns hold, the calls made and their order, the folder changing between the passes, failures, and the
// marks and sorting of the rows.

#include "contacts/io/MemoryOutlookSource.h"
#include "contacts/io/rvlnOutlookRows.h"
#include "tests/support/QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace rvln;

// A fixed date handed to the reader as today, so the birthday cases do not depend on the clock.
const QDate kToday(2024, 6, 15);

// A contact with two addresses. The home address has no postal code, post office box or country,
// so a value carried over from the business address would be seen in the home row. Gender is a
// number on purpose: as text it would not be read.
QVariantHash homeAndBusiness()
{
    return {
        {QStringLiteral("CompanyName"), QStringLiteral("Alpha Beta GmbH")},
        {QStringLiteral("LastName"), QStringLiteral("Keller")},
        {QStringLiteral("FirstName"), QStringLiteral("Eva")},
        {QStringLiteral("CustomerID"), QStringLiteral("C-7")},
        {QStringLiteral("Gender"), 1},
        {QStringLiteral("HomeAddress"), QStringLiteral("Ringstr. 4, Ulm")},
        {QStringLiteral("HomeAddressStreet"), QStringLiteral("Ringstr. 4")},
        {QStringLiteral("HomeAddressCity"), QStringLiteral("Ulm")},
        {QStringLiteral("BusinessAddress"), QStringLiteral("Werkweg 9, Ulm")},
        {QStringLiteral("BusinessAddressStreet"), QStringLiteral("Werkweg 9")},
        {QStringLiteral("BusinessAddressPostalCode"), QStringLiteral("89073")},
        {QStringLiteral("BusinessAddressPostOfficeBox"), QStringLiteral("PF 3")},
        {QStringLiteral("BusinessAddressCity"), QStringLiteral("Ulm")},
        {QStringLiteral("BusinessAddressCountry"), QStringLiteral("DE")},
    };
}

// The smallest contact with a name. Having no address, it still gives one row.
QVariantHash named(const QString& pLastName)
{
    return {{QStringLiteral("LastName"), pLastName}};
}

// Reads into a new grid, so nothing from an earlier read can show through. Callers that check just
// the rows leave out the outcome.
TOutlookRows read(MemoryOutlookSource& pSource, TOutlookReadOutcome* pOutcome = nullptr)
{
    TOutlookRows rows;
    const TOutlookReadOutcome outcome = readOutlookContacts(pSource, rows, kToday);
    if (pOutcome)
        *pOutcome = outcome;
    return rows;
}

TEST(OutlookRead, HomeAndBusinessAddressGiveTwoRowsSharingTheContactAndPerson)
{
    MemoryOutlookSource source;
    source.Contacts = {homeAndBusiness()};
    TOutlookReadOutcome outcome;
    const TOutlookRows rows = read(source, &outcome);
    ASSERT_EQ(outcome.Result, TOutlookReadResult::Read);
    ASSERT_EQ(rows.count(), 2);
    // Compares the columns outside the address block. This relies on the column numbers from
    // ocStreet to ocCountry being consecutive and covering just the address; a column added
    // between them would escape the check.
    for (int column = ocShortName; column < kOutlookColumnCount; ++column) {
        if (column >= ocStreet && column <= ocCountry)
            continue;
        EXPECT_EQ(rows.cell(0, column), rows.cell(1, column)) << "column " << column;
    }
    // The short name is the first word of the company, the address name the whole company. The
    // last name "Keller" is not used for either, because the company comes first.
    EXPECT_EQ(rows.cell(0, ocShortName), QStringLiteral("Alpha"));
    EXPECT_EQ(rows.cell(0, ocAddressName), QStringLiteral("Alpha Beta GmbH"));
    EXPECT_EQ(rows.cell(0, ocGender), QStringLiteral("F"));
    EXPECT_EQ(rows.cell(0, ocCustomerID), QStringLiteral("C-7"));
    // Sorted by short name, equal names keep their order: home first.
    EXPECT_EQ(rows.cell(0, ocStreet), QStringLiteral("Ringstr. 4"));
    // The home address has no postal code, and 89073 from the business address must not appear
    // here.
    EXPECT_EQ(rows.cell(0, ocPostcode), QString());
    EXPECT_EQ(rows.cell(1, ocStreet), QStringLiteral("Werkweg 9"));
    EXPECT_EQ(rows.cell(1, ocPostcode), QStringLiteral("89073"));
    EXPECT_EQ(rows.cell(1, ocPostbox), QStringLiteral("PF 3"));
    EXPECT_EQ(rows.cell(1, ocCountry), QStringLiteral("DE"));
    // Rows come out of a read marked, so an import straight afterwards takes them without a click.
    EXPECT_TRUE(rows.marked(0) && rows.marked(1) && rows.headerMarked());
}

TEST(OutlookRead, ColumnsOfOneContact)
{
    // One property set, one column to look at and the text expected there. Columns that are not
    // named are not checked by the case.
    struct Case {
        const char* what;
        QVariantHash properties;
        int column;
        QString expected;
    };
    // Assigns the numbers to the properties by position: the first is the primary number, the
    // fourth the business one. A shorter list leaves the remaining properties unset, while an
    // empty string is stored as an empty value. More than six numbers would run past the end of
    // names.
    const auto withPhones = [](QStringList pNumbers) {
        static const char* names[] = {"PrimaryTelephoneNumber", "HomeTelephoneNumber", "Home2TelephoneNumber",
                                      "BusinessTelephoneNumber", "Business2TelephoneNumber", "MobileTelephoneNumber"};
        QVariantHash h = {{QStringLiteral("LastName"), QStringLiteral("P")}};
        for (qsizetype i = 0; i < pNumbers.size(); ++i)
            h.insert(QString::fromLatin1(names[i]), pNumbers[i]);
        return h;
    };
    // Three rules run through the table. A value of an unexpected type counts as absent, as with
    // gender "1" as text or customer ID 42. Names are trimmed before the first word is taken, so "
    // van der Berg " gives "van". Phone numbers are gathered in the order of the properties,
    // without empty ones and repeats: 1 to 5 give "1", "2" and "3, 4, 5", while an empty home
    // number lets "8" move up to the second column.
    const Case cases[] = {
        {"no company or last name: OHNE and the row", {{QStringLiteral("FirstName"), QStringLiteral("X")}},
         ocShortName, QStringLiteral("OHNE1")},
        {"no company or last name, address name", {}, ocAddressName, QStringLiteral("OHNE1")},
        {"last name's first word", named(QStringLiteral("  van der Berg ")), ocShortName, QStringLiteral("van")},
        {"last name as given", named(QStringLiteral("van der Berg")), ocAddressName, QStringLiteral("van der Berg")},
        {"blank company falls back to the last name",
         {{QStringLiteral("CompanyName"), QStringLiteral("  ")}, {QStringLiteral("LastName"), QStringLiteral("Ott")}},
         ocShortName, QStringLiteral("Ott")},
        {"gender 2", {{QStringLiteral("Gender"), 2}}, ocGender, QStringLiteral("M")},
        {"gender 0", {{QStringLiteral("Gender"), 0}}, ocGender, QString()},
        {"gender as text is another type", {{QStringLiteral("Gender"), QStringLiteral("1")}}, ocGender, QString()},
        {"a birthday in the past", {{QStringLiteral("Birthday"), QDate(1970, 3, 5)}}, ocBirthdate,
         QStringLiteral("05.03.1970")},
        {"a birthday today", {{QStringLiteral("Birthday"), kToday}}, ocBirthdate, QStringLiteral("15.06.2024")},
        {"the program's no-birthday date", {{QStringLiteral("Birthday"), QDate(4501, 1, 1)}}, ocBirthdate, QString()},
        {"a birthday as text is another type", {{QStringLiteral("Birthday"), QStringLiteral("05.03.1970")}},
         ocBirthdate, QString()},
        {"a customer ID as a number is another type", {{QStringLiteral("CustomerID"), 42}}, ocCustomerID, QString()},
        {"job", {{QStringLiteral("JobTitle"), QStringLiteral("CEO")}}, ocJob, QStringLiteral("CEO")},
        {"fax", {{QStringLiteral("BusinessFaxNumber"), QStringLiteral("99")}}, ocFax, QStringLiteral("99")},
        {"same number as primary and business is listed once",
         withPhones({QStringLiteral("0711 1"), QString(), QString(), QStringLiteral("0711 1")}), ocPhone2, QString()},
        {"numbers compared without regard to case",
         withPhones({QStringLiteral("ext A"), QStringLiteral("EXT a")}), ocPhone2, QString()},
        {"five numbers: the first", withPhones({"1", "2", "3", "4", "5"}), ocPhone1, QStringLiteral("1")},
        {"five numbers: the second", withPhones({"1", "2", "3", "4", "5"}), ocPhone2, QStringLiteral("2")},
        {"five numbers: the rest joined", withPhones({"1", "2", "3", "4", "5"}), ocPhone3, QStringLiteral("3, 4, 5")},
        {"empty numbers are skipped", withPhones({QString(), "7", QString(), "8"}), ocPhone2, QStringLiteral("8")},
        {"no address leaves the street empty", named(QStringLiteral("N")), ocStreet, QString()},
    };
    for (const Case& c : cases) {
        // A new source for each case keeps properties of one case out of the next.
        MemoryOutlookSource source;
        source.Contacts = {c.properties};
        const TOutlookRows rows = read(source);
        // Holds for the contact without properties too: it gives a row instead of being left out.
        // The assertion comes first because the next line reads row 0.
        ASSERT_EQ(rows.count(), 1) << c.what;
        EXPECT_EQ(rows.cell(0, c.column), c.expected) << c.what;
    }
}

TEST(OutlookRead, OhneNamesTheContactsFirstGridRow)
{
    MemoryOutlookSource source;
    QVariantHash all = named(QStringLiteral("Zeta"));
    // Each address has its kind as the city, so the order of the rows can be read from the city
    // column.
    for (const char* kind : {"Home", "Business", "Other"}) {
        all.insert(QString::fromLatin1(kind) + QStringLiteral("Address"), QStringLiteral("somewhere"));
        all.insert(QString::fromLatin1(kind) + QStringLiteral("AddressCity"), QString::fromLatin1(kind));
    }
    // Zeta comes first in the folder, so its three rows push the nameless contacts down. A number
    // counted by contacts instead of rows would give OHNE2 and OHNE3.
    source.Contacts = {all, QVariantHash{}, QVariantHash{}};
    const TOutlookRows rows = read(source);
    // Rows 1 to 3 are Zeta's three addresses, so the nameless contacts sit in grid rows 4 and 5.
    ASSERT_EQ(rows.count(), 5);
    QStringList names;
    QStringList cities;
    for (int i = 0; i < rows.count(); ++i) {
        names << rows.cell(i, ocShortName);
        cities << rows.cell(i, ocCity);
    }
    // The numbers are given while reading and stay when the rows are sorted, so OHNE4 now stands
    // in the first row.
    EXPECT_EQ(names, QStringList({"OHNE4", "OHNE5", "Zeta", "Zeta", "Zeta"}));
    // Equal short names keep their reading order through the sort, which leaves Zeta's addresses
    // as home, business, other.
    EXPECT_EQ(cities, QStringList({"", "", "Home", "Business", "Other"}));
}

TEST(OutlookRead, CallsInOrderWithTwoPassesAndLogoff)
{
    MemoryOutlookSource source;
    source.Contacts = {named(QStringLiteral("A")), named(QStringLiteral("B"))};
    read(source);
    // The first pass finds how many rows are needed, the second fills them. Each pass asks for
    // Items and Count again, so the folder may differ between them. Logon and the folder are
    // needed once, and Logoff closes the session after the second pass.
    EXPECT_EQ(source.Calls, QStringList({"createApplication", "GetNamespace(MAPI)", "Logon", "GetDefaultFolder(10)",
                                         "Items", "Count", "Item(1)", "Item(2)", "Items", "Count", "Item(1)",
                                         "Item(2)", "Logoff"}));
}

TEST(OutlookRead, EmptyFolderGivesNoContactsAndOneEmptyRow)
{
    MemoryOutlookSource source;
    TOutlookRows rows;
    // The first read puts a contact into the grid, so the check below proves that the old row is
    // cleared and not that the grid was empty from the start.
    source.Contacts = {named(QStringLiteral("Old"))};
    readOutlookContacts(source, rows, kToday);
    source.Contacts.clear();
    // Dropped so that the last call checked below comes from the second read.
    source.Calls.clear();
    const TOutlookReadOutcome outcome = readOutlookContacts(source, rows, kToday);
    EXPECT_EQ(outcome.Result, TOutlookReadResult::NoContacts);
    EXPECT_FALSE(outcome.Prepared);
    // A grid without contacts keeps one blank, unmarked row instead of having none.
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.cell(0, ocShortName), QString());
    EXPECT_EQ(rows.markedCount(), 0);
    // The session was opened before the folder turned out to be empty, so it has to be closed on
    // this path too.
    EXPECT_EQ(source.Calls.last(), QStringLiteral("Logoff"));
}

TEST(OutlookRead, FailuresKeepWhatWasReadBefore)
{
    {
        MemoryOutlookSource source;
        source.FailCreate = true;
        TOutlookRows rows;
        // Row 0 exists without reset(), because a new grid already has one row.
        rows.setCell(0, ocShortName, QStringLiteral("kept"));
        const TOutlookReadOutcome outcome = readOutlookContacts(source, rows, kToday);
        EXPECT_EQ(outcome.Result, TOutlookReadResult::CreateFailed);
        EXPECT_EQ(outcome.Error, QStringLiteral("Class not registered"));
        // Creation fails before the grid is touched, so a user keeps the earlier rows when the
        // program is not there.
        EXPECT_EQ(rows.cell(0, ocShortName), QStringLiteral("kept"));
    }
    {
        // The second pass fails at the third item: the first two stay in the grid.
        MemoryOutlookSource source;
        source.Contacts = {named(QStringLiteral("A")), named(QStringLiteral("B")), named(QStringLiteral("C"))};
        // The hook receives the number of the Items call. In the first pass it sets 0, which means
        // no failure, so that pass gets through all three contacts; in the second it makes item 3
        // fail.
        source.OnItems = [&source](int pCall) { source.FailAtItem = pCall == 2 ? 3 : 0; };
        TOutlookReadOutcome outcome;
        const TOutlookRows rows = read(source, &outcome);
        EXPECT_EQ(outcome.Result, TOutlookReadResult::ReadFailed);
        EXPECT_TRUE(outcome.Prepared);
        // The grid already has its full size from the first pass, so the row that could not be
        // read is there but blank.
        ASSERT_EQ(rows.count(), 3);
        EXPECT_EQ(rows.cell(0, ocShortName), QStringLiteral("A"));
        EXPECT_EQ(rows.cell(1, ocShortName), QStringLiteral("B"));
        // The blank row is still last. An ascending sort would put its empty name first, so the
        // rows are left in reading order after a failure.
        EXPECT_EQ(rows.cell(2, ocShortName), QString());
        // Logoff follows a failed pass as well, so no session stays open.
        EXPECT_EQ(source.Calls.last(), QStringLiteral("Logoff"));
    }
}

TEST(OutlookRead, FolderChangingBetweenThePassesNeverLeavesTheGrid)
{
    {
        MemoryOutlookSource source;
        source.Contacts = {named(QStringLiteral("B"))};
        // Runs when Items is asked for, so the contacts are added after the first pass has counted
        // one row and before the second reads.
        source.OnItems = [&source](int pCall) {
            if (pCall == 2)
                source.Contacts << homeAndBusiness() << named(QStringLiteral("C"));
        };
        const TOutlookRows rows = read(source);
        // B gives one row, the contact with two addresses two and C one: 1 + 2 + 1 = 4. The grid
        // has to grow beyond the single row the first pass found.
        ASSERT_EQ(rows.count(), 4);
        QStringList names;
        for (int i = 0; i < rows.count(); ++i) {
            names << rows.cell(i, ocShortName);
            // The rows added during the second pass have to be marked like those that were
            // planned.
            EXPECT_TRUE(rows.marked(i)) << i;
        }
        EXPECT_EQ(names, QStringList({"Alpha", "Alpha", "B", "C"}));
    }
    {
        MemoryOutlookSource source;
        source.Contacts = {homeAndBusiness(), named(QStringLiteral("B"))};
        // The contact with two addresses disappears between the passes. The first pass counted 2 +
        // 1 = 3 rows, the second fills one.
        source.OnItems = [&source](int pCall) {
            if (pCall == 2)
                source.Contacts.removeFirst();
        };
        const TOutlookRows rows = read(source);
        // The two rows without a contact are cut off; left in place they would be blank rows in
        // the grid.
        ASSERT_EQ(rows.count(), 1);
        EXPECT_EQ(rows.cell(0, ocShortName), QStringLiteral("B"));
    }
}

TEST(OutlookRows, SortingByHeaderClicksCarriesTheMarks)
{
    TOutlookRows rows;
    rows.reset(4);
    // The names differ in letter case alone within each pair, and the cities give an order of
    // their own, so each sort below has exactly one correct result.
    const QStringList names = {"beta", "Alpha", "alpha", "Beta"};
    const QStringList cities = {"3", "1", "4", "2"};
    for (int i = 0; i < 4; ++i) {
        rows.setCell(i, ocShortName, names[i]);
        rows.setCell(i, ocCity, cities[i]);
    }
    // The mark is set before the first sort, so it has to travel with "Alpha" and not stay at
    // index 1.
    rows.toggleMark(1); // Alpha
    // Holds a reference to the grid, so each call returns the order after the latest sort.
    const auto column = [&rows](int pColumn) {
        QStringList values;
        for (int i = 0; i < rows.count(); ++i)
            values << rows.cell(i, pColumn);
        return values;
    };
    rows.sort(); // column 1 ascending, letter case counting: capitals first
    EXPECT_EQ(column(ocShortName), QStringList({"Alpha", "Beta", "alpha", "beta"}));
    EXPECT_TRUE(rows.marked(0));
    EXPECT_EQ(rows.markedCount(), 1);

    // A click on the column already sorted by turns the direction round, and the marked "Alpha"
    // goes from first to last.
    rows.clickHeader(ocShortName);
    EXPECT_TRUE(rows.sortDescending());
    EXPECT_EQ(column(ocShortName), QStringList({"beta", "alpha", "Beta", "Alpha"}));
    EXPECT_TRUE(rows.marked(3));

    // Another column starts ascending again, even though the previous one was descending. Cities
    // 1, 2, 3, 4 belong to Alpha, Beta, beta and alpha.
    rows.clickHeader(ocCity);
    EXPECT_EQ(rows.sortColumn(), ocCity);
    EXPECT_FALSE(rows.sortDescending());
    EXPECT_EQ(column(ocShortName), QStringList({"Alpha", "Beta", "beta", "alpha"}));
    EXPECT_TRUE(rows.marked(0));

    rows.clickHeader(ocMark); // the mark column does not sort
    EXPECT_EQ(rows.sortColumn(), ocCity);

    // Clearing the marks also clears the one in the header.
    rows.markAll(false);
    EXPECT_EQ(rows.markedCount(), 0);
    EXPECT_FALSE(rows.headerMarked());
}

} // namespace
