// The CSV export: the columns and lines for every combination of the check boxes, values as the database's text
// (NULL empty, numbers in the engine's form, ";" unchanged), the header, UTF-8 and CR LF, the extension rule, an
// older file without UStID, and a failed write that leaves the old file as it was.

#include "contacts/io/rvlnCsvExport.h"

#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace rvln;

// Full: one address with two persons, two discounts. Bare: nothing attached, a sector that does not exist.
// Semi: a ";" in its city.
class CsvExport : public testing::Test {
protected:
    // Runs before each test on a new database. The leading zero in the postcode 01234 would be
    // lost if the export treated it as a number.
    void SetUp() override
    {
        file.insert("Sectors", {{"SectorID", 1}, {"SectorName", "Standard"}, {"Comment", "Standardbranche"}});
        file.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Full"}, {"SectorID", 1}, {"UStID", "DE1"}});
        file.insert("ExternalIDs", {{"ContactID", 1}, {"ExternalID", "X1"}});
        file.insert("Addresses", {{"AddressID", 1}, {"ContactID", 1}, {"Name", "Full HQ"}, {"Street", "Süd 1"},
                                  {"Postcode", "01234"}, {"City", "Ulm"}, {"Country", "D"}});
        file.insert("Persons", {{"AddressID", 1}, {"Name", "Ann"}, {"Gender", "f"}, {"Birthdate", "05.03.1970"}});
        file.insert("Persons", {{"AddressID", 1}, {"Name", "Ben"}, {"Phone1", "0 1"}});
        file.insert("Discounts", {{"ContactID", 1}, {"Name", "Base"}, {"DiscountType", 1}, {"DiscountRel", "2.5"},
                                  {"IsHidden", 0}, {"ValidFrom", "01.01.2024"}, {"Comment", "c"}});
        // DiscountType is left out here, and the expected line shows 1, the column's default.
        // DiscountRel is given as a number, while Base gives it as the text "2.5"; both must come
        // out in plain decimal form.
        file.insert("Discounts", {{"ContactID", 1}, {"Name", "Tenth"}, {"DiscountRel", 0.1}});
        // No sector 99 exists. The contact must still get its line, with both sector fields empty,
        // so a join that drops unmatched rows would fail the tests.
        file.insert("Contacts", {{"ContactID", 2}, {"ShortName", "Bare"}, {"SectorID", 99}});
        file.insert("Contacts", {{"ContactID", 3}, {"ShortName", "Semi"}, {"SectorID", 1}});
        file.insert("Addresses", {{"AddressID", 2}, {"ContactID", 3}, {"Name", "Semi"}, {"City", "a;b"}});
    }

    // The file's lines without their CR LF, sorted (the export imposes no order).
    QStringList exported(const TCsvExportOptions& pOptions, QStringList* pHeader = nullptr)
    {
        const QString path = dbtest::qpath(dir, "out.csv");
        writeCsvExport(file.db(), pOptions, path);
        const QByteArray bytes = dbtest::fileBytes(path);
        // Because the file ends in CR LF, the split yields one empty element at the end, and
        // removeLast takes away just that one.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        for (const QString& line : lines)
            EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r')) << line.toStdString();
        // The header has to be taken out before the sort, which would mix it with the data lines.
        // A caller that asks for field names without passing pHeader gets it back among the lines.
        if (pOptions.FieldNames && pHeader)
            *pHeader = lines.takeFirst().split(u';');
        lines.sort();
        return lines;
    }

    // Must be declared before file: members are constructed in this order and destroyed in
    // reverse, so the directory exists before the database is created in it and outlives it.
    testenv::TempDir dir;
    testdb::ContactDb file{dbtest::qpath(dir, "contacts.sqb")};
};

// The columns add up from blocks: 5 basic ones, 6 for addresses, 15 for persons and 11 for
// discounts, so all boxes give 37. The lines start at 3, one for each contact. Persons or
// discounts alone raise Full to 2 lines and the total to 4; together they pair up as 2 x 2, which
// makes 4 + 2 = 6.
TEST_F(CsvExport, EveryCombinationOfTheBoxes)
{
    struct Case {
        bool addresses, persons, discounts;
        int columns;
        int lines;
    };
    // Persons without Addresses add nothing; equal lines appear once (Full's two persons without the person
    // columns).
    const Case cases[] = {
        {false, false, false, 5, 3},        {false, true, false, 5, 3},   {true, false, false, 11, 3},
        {true, true, false, 26, 4},         {false, false, true, 16, 4},  {false, true, true, 16, 4},
        {true, false, true, 22, 4},         {true, true, true, 37, 6},
    };
    for (const Case& c : cases) {
        const TCsvExportOptions options{true, c.addresses, c.persons, c.discounts};
        const std::string what = "addresses " + std::to_string(c.addresses) + ", persons " +
                                 std::to_string(c.persons) + ", discounts " + std::to_string(c.discounts);
        QStringList header;
        const QStringList lines = exported(options, &header);
        EXPECT_EQ(header, csvColumnNames(options)) << what;
        EXPECT_EQ(header.size(), c.columns) << what;
        EXPECT_EQ(lines.size(), c.lines) << what;
        // A contact with nothing attached: one line, its name and empty fields.
        EXPECT_TRUE(lines.contains(QStringLiteral("Bare") + QString(c.columns - 1, u';'))) << what;
        // The person columns need both boxes, so the persons box by itself must leave the header
        // unchanged.
        EXPECT_EQ(header.contains(QStringLiteral("PName")), c.addresses && c.persons) << what;
    }
}

TEST_F(CsvExport, ValuesAsTheDatabaseText)
{
    QStringList header;
    const QStringList lines = exported({true, true, false, false}, &header);
    EXPECT_EQ(header.join(u';'), QStringLiteral("ShortName;UStID;ExternalID;SectorName;SectorComment;AName;Street;"
                                                "Postcode;Postbox;City;Country"));
    // The city "a;b" is written without quotes, so Semi's line has 11 semicolons where the header
    // has 10.
    EXPECT_EQ(lines, QStringList({"Bare;;;;;;;;;;", "Full;DE1;X1;Standard;Standardbranche;Full HQ;Süd 1;01234;;Ulm;D",
                                  "Semi;;;Standard;Standardbranche;Semi;;;;a;b;"}));

    const QStringList discounts = exported({false, false, false, true});
    EXPECT_TRUE(discounts.contains("Full;DE1;X1;Standard;Standardbranche;Base;1;;;;;2.5;0;01.01.2024;;c"))
        << discounts.join(u'\n').toStdString();
    EXPECT_TRUE(discounts.contains("Full;DE1;X1;Standard;Standardbranche;Tenth;1;;;;;0.1;;;;"))
        << discounts.join(u'\n').toStdString();
}

TEST_F(CsvExport, WithoutFieldNamesNoHeaderAndTheLineCount)
{
    const QString path = dbtest::qpath(dir, "plain.csv");
    // The result counts written lines including the header: 3 contacts give 3, and 4 with field
    // names.
    EXPECT_EQ(writeCsvExport(file.db(), {false, false, false, false}, path), 3);
    EXPECT_FALSE(dbtest::fileBytes(path).contains("ShortName"));
    EXPECT_EQ(writeCsvExport(file.db(), {true, false, false, false}, path), 4);
}

TEST_F(CsvExport, AnOlderFileWithoutUStIDExportsItEmpty)
{
    // Rebuilds Contacts from a list of columns that omits UStID. The second field must then stay
    // in place but empty, so Full's line starts "Full;;X1" and keeps its 5 fields.
    file.execute("CREATE TABLE Old AS SELECT ContactID, ShortName, ContactType, SectorID, ContactUID FROM Contacts");
    file.execute("DROP TABLE Contacts");
    file.execute("ALTER TABLE Old RENAME TO Contacts");
    EXPECT_EQ(exported({false, false, false, false}),
              QStringList({"Bare;;;;", "Full;;X1;Standard;Standardbranche", "Semi;;;Standard;Standardbranche"}));
}

TEST(CsvExtension, AppendedUnlessTheNameEndsInItInAnyCase)
{
    // What counts is the end of the name alone. An extension already there keeps its case, ".csv"
    // in the middle does not count, and a name that is nothing but the extension is left as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"contacts", "contacts.CSV"},     {"contacts.csv", "contacts.csv"}, {"contacts.CsV", "contacts.CsV"},
        {"contacts.csv.bak", "contacts.csv.bak.CSV"}, {"a.txt", "a.txt.CSV"}, {".csv", ".csv"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(withExtension(QString::fromLatin1(name), QStringLiteral(".CSV")), QString::fromLatin1(expected))
            << name;
    EXPECT_EQ(withExtension(QStringLiteral("copy.sqb"), QStringLiteral(".SQB")), QStringLiteral("copy.sqb"));
    EXPECT_EQ(withExtension(QStringLiteral("copy"), QStringLiteral(".SQB")), QStringLiteral("copy.SQB"));
}

using dbtest::FileSizeLimit;

TEST_F(CsvExport, AFailedWriteKeepsTheOldFile)
{
    // The names alone have at least 33 characters each, about 99,000 bytes for 3000 contacts, so
    // the export is sure to run past the 16 KB limit set below.
    for (int i = 0; i < 3000; ++i)
        file.insert("Contacts", {{"ShortName", QStringLiteral("Contact number %1 with a long name").arg(i)}});
    const QString path = dbtest::qpath(dir, "old.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old export\r\n");
    }
    {
        // The limit is confined to this block, so the export at the end of the test can write its
        // full size.
        const FileSizeLimit limit(16 * 1024);
        EXPECT_THROW(writeCsvExport(file.db(), {true, true, true, true}, path), std::runtime_error);
    }
    EXPECT_EQ(dbtest::fileBytes(path), QByteArray("the old export\r\n"));
    // The pattern and the Hidden flag would also find a temporary file left beside the target,
    // such as one with a suffix after ".csv".
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList({"*.csv*"}, QDir::Files | QDir::Hidden),
              QStringList({"old.csv"}));
    // Without the limit the same export replaces it.
    EXPECT_EQ(writeCsvExport(file.db(), {false, false, false, false}, path), 3003);
}

TEST_F(CsvExport, ADatabaseFailureLeavesNoFile)
{
    // With the table gone the query for the discount columns fails. The error must reach the
    // caller as SqliteError, and no empty or partial file may remain.
    file.execute("DROP TABLE Discounts");
    const QString path = dbtest::qpath(dir, "none.csv");
    EXPECT_THROW(writeCsvExport(file.db(), {false, false, false, true}, path), SqliteError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
