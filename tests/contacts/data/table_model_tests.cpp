// The table view's model on tables of every shape: NULLs, blobs, another spelling of the name, tables without a
// usable row id, a missing table; and the test-data generator's ranges and its all-or-nothing failure.

#include "contacts/data/rvlnJunkGenerator.h"
#include "contacts/data/rvlnTableModel.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using namespace rvln;
using dbtest::rows;
using dbtest::scalar;

TEST(TableModel, NullsBlobsAndTablesWithoutRowIdsAreShownSafely)
{
    testenv::TempDir dir;
    testdb::ContactDb file(dbtest::qpath(dir, "shapes.sqb"));
    file.execute("CREATE TABLE Mixed (A, B, C)");
    file.execute("INSERT INTO Mixed VALUES (NULL, x'00FF', 2.5)");
    file.execute("CREATE TABLE Keyed (K TEXT PRIMARY KEY, V) WITHOUT ROWID");
    file.execute("INSERT INTO Keyed VALUES ('k', 1)");
    // The table's own columns take all three names by which SQLite offers the row id, so no name
    // is left to reach it. "Keyed" above has no row id at all.
    file.execute("CREATE TABLE Shadow (rowid, _rowid_, oid)");
    file.execute("INSERT INTO Shadow VALUES (1, 2, 3)");

    TTableModel model;
    model.setDatabase(&file.db());
    model.openTable(QStringLiteral("mixed")); // any spelling the engine accepts
    EXPECT_EQ(model.tableName(), QStringLiteral("Mixed"));
    // NULL reads as an invalid QVariant, which sets it apart from an empty text, and the cell can
    // still be edited; the blob shows a placeholder and cannot.
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant());
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("(BLOB)"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("2.5"));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // Posting the row leaves the blob as it was.
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("set")));
    // The edit waits in the model until it is submitted, so the table is compared only after this
    // call.
    model.submitPending();
    // hex() reveals the stored bytes; had the placeholder been written back, its characters would
    // show here instead of 00FF.
    EXPECT_EQ(rows(file.db(), "SELECT A, hex(B), C FROM Mixed"), QStringList({"set|00FF|2.5"}));

    for (const char* table : {"Keyed", "Shadow"}) {
        model.openTable(QString::fromLatin1(table));
        EXPECT_EQ(model.rowCount(), 1) << table;
        // Without a row id to address a row by, the model still lists the rows but refuses every
        // edit.
        EXPECT_TRUE(model.readOnly()) << table;
        EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("9"))) << table;
    }
    EXPECT_THROW(model.openTable(QStringLiteral("Missing")), SqliteError);
    // After the failed open, the row of the table shown before must be gone too.
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(JunkGenerator, DrawsWithinTheRangesAndAFailureWritesNothing)
{
    testenv::TempDir dir;
    testdb::ContactDb file(dbtest::qpath(dir, "junk.sqb"));
    TSeededRandom random;
    // The clock returns the same moment on every call, so the hundred distinct contact ids checked
    // below cannot owe their difference to the time.
    const TClock clock = [] { return QDateTime::fromMSecsSinceEpoch(1); };
    ASSERT_TRUE(addJunkContacts(file.db(), random, clock));
    // Each of these queries counts the rows that break a rule, so "0" means that every generated
    // row keeps it. Type 8, the fourth flag on its own, is excluded although it lies within 1 to
    // 31.
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Contacts WHERE ContactType NOT BETWEEN 1 AND 31 OR "
                                "ContactType = 8 OR length(ShortName) NOT BETWEEN 6 AND 15 OR "
                                "ShortName GLOB '*[^A-Za-z]*'"),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Addresses WHERE CAST(Postcode AS INTEGER) NOT BETWEEN 10000 "
                                "AND 100000 OR length(Name) NOT BETWEEN 6 AND 20"),
              QStringLiteral("0"));
    // The number is checked without its first character, which must be "0".
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Persons WHERE CAST(substr(Phone2, 2) AS INTEGER) NOT BETWEEN "
                                "1000 AND 10000998 OR substr(Phone2, 1, 1) <> '0'"),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(file.db(), "SELECT count(DISTINCT ContactUID) FROM Contacts"), QStringLiteral("100"));

    // The first run left 900 persons. The trigger stops the second one partway, after it has
    // already inserted contacts and persons.
    file.execute("CREATE TRIGGER stop BEFORE INSERT ON Persons WHEN NEW.PersonID = 1500 "
                 "BEGIN SELECT RAISE(ABORT, 'full'); END");
    QString error;
    EXPECT_FALSE(addJunkContacts(file.db(), random, clock, {}, &error));
    EXPECT_EQ(error, QStringLiteral("full"));
    // Still the 900 of the first run: the persons inserted before the failure were rolled back.
    // The error text is the trigger's own message.
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Persons"), QStringLiteral("900"));
    // A transaction left open would take in whatever the caller writes next.
    EXPECT_FALSE(file.db().inTransaction());
}

} // namespace
