// The rules of the main window's record lists without widgets: the sort setting a header click gives, the row
// order (case-insensitive, blanks last, descending the exact reverse), the column widths after filling, and the
// details lines read from contact files the tests build.

#include "tests/contacts/ContactDbFixture.h"

#include "contacts/data/rvlnRecordLists.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace rvln;

namespace {

QStringList inOrder(const QStringList& pTexts, bool pAscending)
{
    QStringList out;
    for (int i : recordListOrder(pTexts, pAscending))
        out << pTexts[i];
    return out;
}

TEST(RecordLists, HeaderClicksReverseTheSortedColumnAndSortOthersAscending)
{
    struct Case {
        int setting, column, expected;
    } cases[] = {
        {1, 1, -1}, {-1, 1, 1}, {1, 3, 3}, {-2, 3, 3}, {-2, 2, 2},
        // The id column and columns outside the list do not sort.
        {2, 0, 2}, {2, 5, 2}, {-3, -1, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clickedSortSetting(c.setting, c.column, 5), c.expected) << c.setting << " " << c.column;
}

TEST(RecordLists, OrderIgnoresCaseAndPutsBlanksLastAscendingAndFirstDescending)
{
    // The user's locale orders the letters; a German user sees "Ä" beside "A".
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList jobs{QStringLiteral("zeichner"), QStringLiteral(" "), QStringLiteral("Berater"),
                           QStringLiteral("anwalt"), QString(), QStringLiteral("Ärztin")};
    const QStringList ascending = inOrder(jobs, true);
    EXPECT_EQ(ascending.mid(0, 4), QStringList({"anwalt", "Ärztin", "Berater", "zeichner"}));
    EXPECT_TRUE(ascending[4].trimmed().isEmpty() && ascending[5].trimmed().isEmpty());
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(inOrder(jobs, false), reversed);
    QLocale::setDefault(before);
}

TEST(RecordLists, WidthsFollowTheTextsAndTheLastColumnTakesTheRest)
{
    // Addresses: the middle columns get their text + 5, the last the rest less scroll bar and 30.
    EXPECT_EQ(recordListWidths(TRecordList::Addresses, {99, 100, 60, 40}, 500, 16), QList<int>({-1, 105, 65, 294}));
    // A middle column without text keeps its width; a last column that would be narrow gets 30.
    EXPECT_EQ(recordListWidths(TRecordList::Persons, {0, 0, 300, 200, 10}, 400, 16), QList<int>({-1, -1, 305, 205, 30}));
    // Discounts: the amount column is at least 55 wide, the last leaves 5.
    EXPECT_EQ(recordListWidths(TRecordList::Discounts, {0, 20, 5}, 300, 16), QList<int>({-1, 55, 229}));
    EXPECT_EQ(recordListWidths(TRecordList::Discounts, {0, 0, 0}, 300, 16), QList<int>({-1, 55, 229}));
    EXPECT_EQ(recordListWidths(TRecordList::Discounts, {0, 40, 5}, 300, 16), QList<int>({-1, 45, 239}));
}

TEST(RecordLists, LayoutsOfTheThreeLists)
{
    EXPECT_EQ(recordListLayout(TRecordList::Addresses).Headers, QStringList({"ID", "Organization", "Street", "City"}));
    EXPECT_EQ(recordListLayout(TRecordList::Persons).InitialSort, 1);
    EXPECT_FALSE(recordListLayout(TRecordList::Discounts).HeaderSorts);
    EXPECT_EQ(recordListLayout(TRecordList::Discounts).InitialSort, 0);
}

class DetailsLines : public testing::Test {
protected:
    void SetUp() override
    {
        db.insert("Sectors", {{"SectorID", 2}, {"SectorName", "Handel"}});
        db.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alpha"}, {"SectorID", 2}});
        db.insert("ExternalIDs", {{"ContactID", 1}, {"ExternalID", "K-7"}});
        db.insert("Contacts", {{"ContactID", 2}, {"ShortName", "Beta"}, {"SectorID", 9}});
        db.insert("Addresses", {{"AddressID", 10}, {"ContactID", 1}, {"Name", "Alpha HQ"}, {"Street", "Weg 1"},
                                {"Postcode", "01234*"}, {"City", "Bonn"}});
        db.insert("Addresses", {{"AddressID", 20}, {"ContactID", 2}, {"Name", "Beta"}});
        db.insert("Persons", {{"PersonID", 1}, {"AddressID", 10}});
        db.insert("Persons", {{"PersonID", 2}, {"AddressID", 10}});
    }
    testenv::TempDir dir;
    testdb::ContactDb db{QString::fromStdString(dir.file("contacts.sqb"))};
};

TEST_F(DetailsLines, SummaryNamesContactSectorAndExternalId)
{
    EXPECT_EQ(contactSummaryLine(db.db(), 1), QStringLiteral("Contact: Alpha (Handel) External ID: K-7"));
    // No ExternalIDs row: a single hyphen; an unknown sector and a missing contact give empty places.
    EXPECT_EQ(contactSummaryLine(db.db(), 2), QStringLiteral("Contact: Beta () External ID: -"));
    EXPECT_EQ(contactSummaryLine(db.db(), 77), QStringLiteral("Contact:  () External ID: -"));
}

TEST_F(DetailsLines, AddressPersonAndDiscountDetails)
{
    EXPECT_EQ(addressDetailsLines(db.db(), 1, 10),
              QStringList({"Contact: Alpha (Handel) External ID: K-7", "Persons at this address: 2"}));
    EXPECT_TRUE(addressDetailsLines(db.db(), 1, 0).isEmpty());
    EXPECT_TRUE(addressDetailsLines(db.db(), -1, 10).isEmpty());
    // The postcode's trailing asterisk is not shown.
    EXPECT_EQ(personDetailsLines(db.db(), 10),
              QStringList({"Contact: Alpha (Handel) External ID: K-7", "Address: Alpha HQ", "Weg 1 01234 Bonn"}));
    EXPECT_EQ(personDetailsLines(db.db(), 99), QStringList({"Contact:  () External ID: -", "Address: ", "  "}));
    EXPECT_EQ(discountDetailsLines(db.db(), 2), QStringList{"Contact: Beta () External ID: -"});
}

} // namespace
