// The contact overview's rows on contact files the tests build: one row per contact and address, the sort and
// quick-search column, the LIKE pattern of a quick-search text (always a bound value), the row kept selected,
// and the server mode through the SQLite ODBC driver with the driver's row cap.

#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"

#include "contacts/data/OdbcConnection.h"
#include "contacts/data/rvlnOverview.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using namespace rvln;

namespace {

using dbtest::qpath;

// "CName/AName" per row.
QStringList names(const TOverviewRows& pRows)
{
    QStringList out;
    for (const QStringList& row : pRows)
        out << row[ovCName] + u'/' + row[ovAName];
    return out;
}

// Each contact covers one shape of row: 1 has several addresses, 2 and 4 have lower-case names
// with an umlaut, 3 has no address and 5 has no short name. Row counts and positions in the tests
// follow from this set, so a record added here changes several expectations.
class Overview : public testing::Test {
protected:
    void SetUp() override
    {
        db.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alpha"}});
        db.insert("ExternalIDs", {{"ContactID", 1}, {"ExternalID", "K-1"}});
        // The cities of contact 1 are inserted as Bonn, Aachen, Berlin, so an overview that
        // returned insertion order would fail the cases sorted by city.
        db.insert("Addresses", {{"AddressID", 11}, {"ContactID", 1}, {"Name", "Alpha HQ"}, {"City", "Bonn"}});
        db.insert("Addresses", {{"AddressID", 12}, {"ContactID", 1}, {"Name", "Alpha Lager"}, {"City", "Aachen"}});
        db.insert("Addresses", {{"AddressID", 13}, {"ContactID", 1}, {"Name", "Alpha Süd"}, {"City", "Berlin"}});
        db.insert("Contacts", {{"ContactID", 2}, {"ShortName", "müller"}});
        db.insert("Addresses", {{"AddressID", 21}, {"ContactID", 2}, {"Name", "Müller GmbH"}, {"City", "Köln"}});
        db.insert("Contacts", {{"ContactID", 3}, {"ShortName", "Ohne Adresse"}});
        db.insert("Contacts", {{"ContactID", 4}, {"ShortName", "mühlbauer"}});
        // The quote in the name would break a statement built by pasting the search text into it;
        // the "M'*" case looks for this row.
        db.insert("Addresses", {{"AddressID", 41}, {"ContactID", 4}, {"Name", "M'Bau"}, {"City", "Bremen"}});
        db.insert("Contacts", {{"ContactID", 5}});
    }

    // Declared before the database, so the directory exists when the file is created and is
    // removed only after the database object has been destroyed.
    testenv::TempDir dir;
    testdb::ContactDb db{qpath(dir, "contacts.sqb")};
};

TEST(OverviewPattern, QuickSearchTexts)
{
    // An empty text means no filter at all, while blanks alone do give a pattern: emptiness is
    // decided before trimming. After trimming, "*" becomes "%", and a closing "%" is added only if
    // the text has no wildcard of its own. So "a" turns into "a%", but "mü*r" turns into "mü%r"
    // and must match to the end.
    struct Case {
        const char* text;
        std::optional<QString> pattern;
    } cases[] = {
        {"", std::nullopt}, {"a", QStringLiteral("a%")}, {"  mü*r ", QStringLiteral("mü%r")},
        {"   ", QStringLiteral("%")}, {"50%", QStringLiteral("50%")}, {"*x", QStringLiteral("%x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quickSearchPattern(QString::fromUtf8(c.text)), c.pattern);
    }
}

TEST(OverviewPattern, OnlyTheFiveColumnsBecomeNames)
{
    // A column name cannot be a bound value in SQL, so it has to come from a fixed list. Anything
    // else, including a name in the wrong case or one with SQL behind it, falls back to CName.
    for (const char* field : {"CName", "ExtID", "AName", "AStreet", "ACity"})
        EXPECT_EQ(overviewSortField(QString::fromLatin1(field)), QString::fromLatin1(field));
    for (const char* field : {"", "cname", "CID1", "ACity; DROP TABLE Contacts", "ShortName"})
        EXPECT_EQ(overviewSortField(QString::fromLatin1(field)), QStringLiteral("CName")) << field;
    // The same rule seen from the finished statement: text from an unknown field does not get into
    // it.
    EXPECT_FALSE(overviewStatement(QStringLiteral("x' OR 1=1 --"), true).contains(QStringLiteral("OR 1=1")));
}

TEST_F(Overview, OneRowPerContactAndAddressSortedByShortName)
{
    // An empty field name sorts by CName and nullopt sets no filter, so all seven rows come back:
    // three for contact 1 and one for each of the other four.
    const TOverviewRows rows = readOverview(db.db(), QString(), std::nullopt);
    // The engine's order: NULL first, then upper-case letters before lower-case ones.
    QStringList shortNames;
    for (const QStringList& row : rows)
        shortNames << row[ovCName];
    // The NULL name of contact 5 reads as an empty text. "Ohne Adresse" stands before "mühlbauer"
    // because "O" has a lower code than "m", and "mühlbauer" before "müller" because "h" comes
    // before "l".
    EXPECT_EQ(shortNames, QStringList({"", "Alpha", "Alpha", "Alpha", "Ohne Adresse", "mühlbauer", "müller"}));
    // Three addresses, three rows; no address, one row with empty address columns.
    QStringList alpha = names(rows.mid(1, 3));
    // The three rows share one short name, so their order among themselves is not fixed and is
    // evened out before comparing.
    alpha.sort();
    EXPECT_EQ(alpha, QStringList({"Alpha/Alpha HQ", "Alpha/Alpha Lager", "Alpha/Alpha Süd"}));
    EXPECT_EQ(rows[1][ovCID1], QStringLiteral("1"));
    EXPECT_EQ(rows[1][ovExtID], QStringLiteral("K-1"));
    EXPECT_EQ(names({rows[4]}), QStringList{"Ohne Adresse/"});
    EXPECT_EQ(rows[4][ovAID1], QString());
    // An empty id column gives 0 and not an error, so a contact without an address can be told
    // from one with an address by its id.
    EXPECT_EQ(overviewId(rows[4], ovAID1), 0);
}

TEST_F(Overview, QuickSearchAppliesToTheSortColumn)
{
    // Rows of one short name come in no fixed order; the cases sorted by a city compare in order.
    struct Case {
        // "a" and "A" find the same rows because SQLite's LIKE ignores the case of ASCII letters.
        // The city search for "B" must return Berlin, Bonn, Bremen in that order, which checks
        // that the field is used for both the filter and the sort.
        const char* field;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"CName", "a", {"Alpha/Alpha HQ", "Alpha/Alpha Lager", "Alpha/Alpha Süd"}},
        {"CName", "A", {"Alpha/Alpha HQ", "Alpha/Alpha Lager", "Alpha/Alpha Süd"}},
        {"CName", "mü*r", {"mühlbauer/M'Bau", "müller/Müller GmbH"}},
        {"CName", "m", {"mühlbauer/M'Bau", "müller/Müller GmbH"}},
        {"ACity", "B", {"Alpha/Alpha Süd", "Alpha/Alpha HQ", "mühlbauer/M'Bau"}},
        // Blanks only: "%", which leaves out the rows whose column is empty.
        {"ACity", "  ", {"Alpha/Alpha Lager", "Alpha/Alpha Süd", "Alpha/Alpha HQ", "mühlbauer/M'Bau",
                         "müller/Müller GmbH"}},
        {"AName", "M'*", {"mühlbauer/M'Bau"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        const QString field = QString::fromLatin1(c.field);
        QStringList found = names(readOverview(db.db(), field, quickSearchPattern(QString::fromUtf8(c.text))));
        if (field == u"CName")
            found.sort();
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(Overview, TheShownAddressStaysSelectedElseTheFirstRow)
{
    const TOverviewRows rows = readOverview(db.db(), QString(), std::nullopt);
    // The position of address 13 among the rows of contact 1 is not fixed, so it is searched for.
    // Row 0 belongs to the contact without a name, and the assertion that the index is above 0
    // keeps a real hit apart from the fallback to the first row.
    int sued = -1;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r][ovAID1] == u"13")
            sued = r;
    ASSERT_GT(sued, 0);
    EXPECT_EQ(overviewRowToSelect(rows, 13), sued);
    EXPECT_EQ(overviewRowToSelect(rows, 99), 0);
    EXPECT_EQ(overviewRowToSelect(rows, -1), 0);
    // Without rows there is no first row to fall back to, and the result is -1.
    EXPECT_EQ(overviewRowToSelect({}, 13), -1);
}

TEST_F(Overview, ModelShowsTheFiveColumnsUnderTheirLabels)
{
    TOverviewModel model;
    // The pattern becomes "Alpha L%", which fits "Alpha Lager" but neither "Alpha HQ" nor "Alpha
    // Süd", so exactly one row is shown. The fixture stores no street, hence the empty fourth
    // cell.
    model.setRows(readOverview(db.db(), QStringLiteral("AName"), quickSearchPattern(QStringLiteral("Alpha L"))));
    // Both counts are asserted, so the loop below does not ask for cells the model does not have.
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), 5);
    QStringList shown, titles;
    for (int c = 0; c < 5; ++c) {
        shown << model.index(0, c).data().toString();
        titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(shown, QStringList({"Alpha", "K-1", "Alpha Lager", "", "Aachen"}));
    EXPECT_EQ(titles, QStringList({"Short Name", "External ID", "Organization", "Street", "City"}));
}

TEST(ServerOverview, TheDriversRowCapLimitsAndTheFilterIsBound)
{
    testenv::TempDir dir;
    const QString serverPath = qpath(dir, "server.db");
    testdb::ContactDb server(serverPath);
    // The table has the seven columns the overview reads, so the fragment can be a plain SELECT to
    // which the sort and the filter are applied.
    server.execute("CREATE TABLE SrvOverview (CID1 INTEGER, AID1 INTEGER, CName VARCHAR, ExtID VARCHAR, "
                   "AName VARCHAR, AStreet VARCHAR, ACity VARCHAR)");
    // The number is padded to three digits, so text order equals number order and N000 comes
    // first. Odd numbers get Bonn and even ones O'Ham, which makes 65 of each.
    for (int i = 0; i < 130; ++i)
        server.insert("SrvOverview", {{"CID1", i + 1}, {"AID1", 500 + i}, {"CName", QStringLiteral("N%1").arg(i, 3, 10, QChar(u'0'))},
                                      {"ACity", i % 2 ? "Bonn" : "O'Ham"}});
    odbc::OdbcConnection connection(QStringLiteral("DRIVER=SQLite3;Database=") + serverPath);
    const QString fragment = QStringLiteral("SELECT * FROM SrvOverview");

    // A cap of 100 cuts the 130 rows down to 100; a cap of 0 in the next call means no limit.
    EXPECT_EQ(readServerOverview(connection, fragment, QString(), std::nullopt, 100).size(), 100);
    const TOverviewRows all = readServerOverview(connection, fragment, QString(), std::nullopt, 0);
    ASSERT_EQ(all.size(), 130);
    EXPECT_EQ(all.front()[ovCName], QStringLiteral("N000"));
    EXPECT_EQ(all.front()[ovAID1], QStringLiteral("500"));
    const TOverviewRows quoted =
        readServerOverview(connection, fragment, QStringLiteral("ACity"), quickSearchPattern(QStringLiteral("O'")), 0);
    // The pattern "O'%" finds the 65 even rows. A filter pasted into the statement would end its
    // text at the quote and fail.
    EXPECT_EQ(quoted.size(), 65);
}

} // namespace
