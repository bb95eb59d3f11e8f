// Adding and dropping columns: user columns keep their texts, names are checked, a drop keeps every value in its
// own column and refuses what it would destroy.

#include "tests/contacts/DbTestSupport.h"

#include "contacts/db/rvlnColumns.h"

using namespace rvln;
using namespace Qt::StringLiterals;
using dbtest::rows;
using dbtest::scalar;

namespace {

// Runs addTableColumn, dropUserColumn and dropTableColumn against a real database file and reads
// the outcome back through SQL and the field list. The fixture opens a freshly created file for
// each test, so a test may drop or rebuild standard tables freely. A refused name or drop comes
// back as false, while a statement the engine rejects arrives as SqliteError, and the tests keep
// these two apart. After a refusal or a failure they also compare the table with its former state,
// because the return value alone would not show a half-done change.
class ColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { db.open(dbtest::newDatabase(dir), TOpenMode::MustExist); }

    QString declaredType(const QString& pTable, const QString& pColumn)
    {
        for (const TFieldInfo& f : db.tableFieldInfo(pTable))
            if (f.Name == pColumn)
                return f.DeclaredType;
        return u"<none>"_s;
    }

    // Declared before db, so the connection is destroyed before the folder that holds its file.
    testenv::TempDir dir;
    SqliteDatabase db;
};

TEST_F(ColumnsTest, AddedColumnKeepsTextsAsTexts)
{
    ASSERT_TRUE(addTableColumn(db, u"Contacts"_s, u"AF_Contacts1"_s));
    EXPECT_EQ(db.tableFields(u"Contacts"_s).last(), u"AF_Contacts1");
    EXPECT_EQ(declaredType(u"Contacts"_s, u"AF_Contacts1"_s), u"VARCHAR");
    db.execute(u"INSERT INTO Contacts (ContactID, AF_Contacts1) VALUES (1, '00123')"_s);
    // SQLite gives VARCHAR text affinity, so '00123' keeps its zeros. A column declared STRING
    // would get numeric affinity and turn the same literal into the integer 123, which typeof
    // reveals.
    EXPECT_EQ(scalar(db, u"SELECT AF_Contacts1 || '|' || typeof(AF_Contacts1) FROM Contacts"_s), u"00123|text");
    // The same name in other letters is the same column.
    EXPECT_FALSE(addTableColumn(db, u"contacts"_s, u"af_contacts1"_s));
    // ShortName belongs to the standard table, so the name is taken although no user column has
    // it.
    EXPECT_FALSE(addTableColumn(db, u"Contacts"_s, u"ShortName"_s));
    // A missing table throws instead of returning false, so a caller of addTableColumn has to
    // handle both.
    EXPECT_THROW(addTableColumn(db, u"NoTable"_s, u"X"_s), SqliteError);
}

TEST_F(ColumnsTest, AddRefusesNamesThatAreNoPlainIdentifiers)
{
    // Taken before the loop, so a column that slipped in from any of the bad names shows up in the
    // comparison after it.
    const QStringList before = db.tableFields(u"Persons"_s);
    // The names cover an empty text, a leading digit, a blank, a quote that would end a quoted
    // identifier, a second statement, letters outside ASCII and a hyphen.
    for (const QString& bad : {u""_s, u"1abc"_s, u"a b"_s, u"x\" VARCHAR, y"_s, u"a;DROP TABLE Persons"_s,
             u"Größe"_s, u"a-b"_s}) {
        EXPECT_FALSE(addTableColumn(db, u"Persons"_s, bad)) << bad.toStdString();
    }
    EXPECT_EQ(db.tableFields(u"Persons"_s), before);
    // Calls the name check alone and adds nothing: a leading underscore, digits after the first
    // character and a trailing underscore are allowed.
    for (const QString& good : {u"_x"_s, u"AF_Persons12"_s, u"a1_"_s})
        EXPECT_TRUE(isValidNewColumnName(good)) << good.toStdString();
}

// A file where UStID came after user columns: dropping one user column keeps every value where it was.
TEST_F(ColumnsTest, DropKeepsEveryValueInItsColumn)
{
    db.execute(u"DROP TABLE Contacts"_s);
    // UStID is the last column here but the sixth in the standard declaration. A copy by position
    // would put 'two' under UStID and 'DE123' under AF_Contacts2, so the rebuild has to copy by
    // name.
    db.execute(u"CREATE TABLE Contacts(ContactID INTEGER PRIMARY KEY,ShortName VARCHAR,ContactType INTEGER DEFAULT 0,"
               "SectorID INTEGER DEFAULT 1,ContactUID NUMERIC,AF_Contacts1 STRING,AF_Contacts2 STRING,UStID VARCHAR)"_s);
    db.execute(u"INSERT INTO Contacts VALUES (5, 'Müller', 3, 2, '{A}', 'one', 'two', 'DE123')"_s);
    // NULL in the dropped column and in UStID: the copy must keep it as NULL and not turn it into
    // an empty text.
    db.execute(u"INSERT INTO Contacts VALUES (9, 'Meier', 1, 1, '{B}', NULL, 'zwei', NULL)"_s);

    ASSERT_TRUE(dropUserColumn(db, u"Contacts"_s, u"AF_Contacts1"_s));
    // The standard columns come first in their standard order, then the user column that is left,
    // so UStID moves in front of AF_Contacts2.
    EXPECT_EQ(db.tableFields(u"Contacts"_s),
        (QStringList{u"ContactID"_s, u"ShortName"_s, u"ContactType"_s, u"SectorID"_s, u"ContactUID"_s, u"UStID"_s,
            u"AF_Contacts2"_s}));
    EXPECT_EQ(rows(db, u"SELECT ContactID, ShortName, ContactType, SectorID, ContactUID, UStID, AF_Contacts2 "
                       "FROM Contacts ORDER BY ContactID"_s),
        (QStringList{u"5|Müller|3|2|{A}|DE123|two"_s, u"9|Meier|1|1|{B}|<null>|zwei"_s}));
    // The standard declaration came back: ContactID is the row id again and defaults apply.
    db.execute(u"INSERT INTO Contacts (ShortName) VALUES ('neu')"_s);
    // With 5 and 9 in the table, an INTEGER PRIMARY KEY hands out 10. A table made by CREATE TABLE
    // AS SELECT would have lost the key and the defaults, and all three values would be NULL.
    EXPECT_EQ(scalar(db, u"SELECT ContactID || '|' || ContactType || '|' || SectorID FROM Contacts "
                         "WHERE ShortName = 'neu'"_s),
        u"10|0|1");
    // No temporary object may stay on the connection: a leftover helper table could collide with
    // the next drop, as FailedDropChangesNothing provokes on purpose.
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM sqlite_temp_master"_s), u"0");
    // The rebuilt table has its index again (the old one went with the old table).
    EXPECT_EQ(scalar(db, u"SELECT tbl_name FROM sqlite_master WHERE name = 'IX_Contacts_UID'"_s), u"Contacts");
}

TEST_F(ColumnsTest, DropRefusals)
{
    db.execute(u"CREATE TABLE Pair(A, B)"_s);
    db.execute(u"INSERT INTO Pair VALUES (1, 2)"_s);
    // B exists and A would remain, yet the drop is refused; Misc further down goes from three
    // columns to two without complaint.
    EXPECT_FALSE(dropTableColumn(db, u"Pair"_s, u"B"_s));
    EXPECT_FALSE(dropTableColumn(db, u"Pair"_s, u"C"_s));
    EXPECT_EQ(rows(db, u"SELECT * FROM Pair"_s), QStringList{u"1|2"_s});

    addTableColumn(db, u"Discounts"_s, u"Extra"_s);
    // Extra is no standard column of Discounts, but dropUserColumn still refuses it on this table.
    EXPECT_FALSE(dropUserColumn(db, u"Discounts"_s, u"Extra"_s));
    // A missing table is a plain refusal here, unlike in addTableColumn, which throws.
    EXPECT_FALSE(dropUserColumn(db, u"NoTable"_s, u"Extra"_s));

    // A standard column would come back empty for every row.
    db.execute(u"INSERT INTO Persons (PersonID, Name, EMail1) VALUES (1, 'Müller', 'm@x.de')"_s);
    // Salutation2 is not among the columns of a new Persons table, so the refusal also covers a
    // name that is absent.
    for (const QString& standard : {u"EMail1"_s, u"Name"_s, u"PersonID"_s, u"Salutation2"_s}) {
        EXPECT_FALSE(dropUserColumn(db, u"Persons"_s, standard)) << standard.toStdString();
        // SQLite ignores the case of ASCII letters in names, so the protection must not depend on
        // how table and column are spelled.
        EXPECT_FALSE(dropUserColumn(db, u"persons"_s, standard.toLower())) << standard.toStdString();
    }
    // The general drop protects standard columns too, not just dropUserColumn.
    EXPECT_FALSE(dropTableColumn(db, u"Persons"_s, u"EMail1"_s));
    EXPECT_EQ(rows(db, u"SELECT Name, EMail1 FROM Persons"_s), QStringList{u"Müller|m@x.de"_s});
}

TEST_F(ColumnsTest, DropOnOtherTablesKeepsColumnsByName)
{
    // Inside a quoted identifier a doubled quote stands for one, so the second column is named B
    // "q". The rebuild has to quote it again in its own statements, or they would not parse.
    db.execute(u"CREATE TABLE Misc(A, \"B \"\"q\"\"\", C)"_s);
    db.execute(u"INSERT INTO Misc VALUES (1, 2, 3)"_s);
    // Dropping the first column moves the others to the left, so a value copied to its old
    // position would be noticed.
    ASSERT_TRUE(dropTableColumn(db, u"Misc"_s, u"A"_s));
    EXPECT_EQ(db.tableFields(u"Misc"_s), (QStringList{u"B \"q\""_s, u"C"_s}));
    EXPECT_EQ(rows(db, u"SELECT * FROM Misc"_s), QStringList{u"2|3"_s});
}

// A failing rebuild statement undoes the whole drop.
TEST_F(ColumnsTest, FailedDropChangesNothing)
{
    addTableColumn(db, u"Addresses"_s, u"AF_Addresses1"_s);
    db.execute(u"INSERT INTO Addresses (AddressID, Name, AF_Addresses1) VALUES (1, 'A', 'x')"_s);
    // Takes a name the rebuild needs, so one of its statements fails after the drop has begun.
    db.execute(u"CREATE TEMPORARY TABLE Addresses_backup(X)"_s);
    EXPECT_THROW(dropUserColumn(db, u"Addresses"_s, u"AF_Addresses1"_s), SqliteError);
    // The exception must not leave a transaction open, or later writes on this connection would
    // silently join it.
    EXPECT_FALSE(db.inTransaction());
    // The main prefix matters: SQLite looks up an unqualified name among the temporary tables
    // first, which could hide what happened to the table in the file.
    EXPECT_EQ(rows(db, u"SELECT Name, AF_Addresses1 FROM main.Addresses"_s), QStringList{u"A|x"_s});
}

} // namespace
