// A new contact database: its tables exactly as declared, its initial rows, and the way the file is put in place
// (never a half-made file, never an unconfirmed file destroyed).

#include "tests/contacts/DbTestSupport.h"

#include "contacts/db/rvlnNewDatabase.h"
#include "contacts/db/rvlnUpgrade.h"

#include <QDir>

using namespace rvln;
using namespace Qt::StringLiterals;
using dbtest::qpath;
using dbtest::rows;
using dbtest::scalar;

namespace {

// The declarations a new file must carry, written out as the file format defines them.
const struct {
    const char* Table;
    // Split by expectedColumns at commas and single blanks, so an entry must have no blank after a
    // comma, no comma inside a type and no blank inside a default.
    const char* Declaration;
} kExpectedTables[] = {
    {"Contacts",
        "ContactID INTEGER PRIMARY KEY,ShortName VARCHAR,ContactType INTEGER DEFAULT 0,SectorID INTEGER DEFAULT 1,"
        "ContactUID NUMERIC,UStID VARCHAR"},
    {"ExternalIDs", "ContactID INTEGER PRIMARY KEY,ExternalID VARCHAR"},
    {"Sectors", "SectorID INTEGER PRIMARY KEY,SectorName VARCHAR,Comment VARCHAR"},
    {"Discounts",
        "DiscountID INTEGER PRIMARY KEY,Name VARCHAR,ContactID INTEGER,DiscountType INTEGER DEFAULT 1,"
        "ArticleManufacturer VARCHAR,ArticleProgram VARCHAR,ArticleSpec VARCHAR,ArticleFeatures VARCHAR,"
        "DiscountRel NUMERIC DEFAULT 0,IsHidden INTEGER,ValidFrom NUMERIC,ValidUntil NUMERIC,Comment VARCHAR"},
    {"Addresses",
        "AddressID INTEGER PRIMARY KEY,ContactID INTEGER,Name VARCHAR,Street VARCHAR,Postcode VARCHAR,"
        "Postbox VARCHAR,City VARCHAR,Country VARCHAR,AddressType INTEGER"},
    {"Persons",
        "PersonID INTEGER PRIMARY KEY,AddressID INTEGER,Name VARCHAR,Forename VARCHAR,Title VARCHAR,"
        "Salutation1 VARCHAR,Job VARCHAR,Department VARCHAR,Gender VARCHAR,Birthdate NUMERIC,Language VARCHAR,"
        "Phone1 VARCHAR,Phone2 VARCHAR,Phone3 VARCHAR,Fax VARCHAR,EMail1 VARCHAR,EMail2 VARCHAR"},
    {"IntSettings", "Key STRING,Value LONGTEXT"},
    {"Textblocks",
        "TextID INTEGER PRIMARY KEY,ContactID INTEGER DEFAULT 0,Language VARCHAR,ShortName VARCHAR,Textblock TEXT"},
};

// "name|type|default|pk" per column, from a declaration text.
QStringList expectedColumns(const char* pDeclaration)
{
    // Word 0 is the name, word 1 the type, and the word after DEFAULT the default value.
    // "ContactType INTEGER DEFAULT 0" becomes "ContactType|INTEGER|0|0", and "ContactID INTEGER
    // PRIMARY KEY" becomes "ContactID|INTEGER|<null>|1".
    QStringList columns;
    for (const QString& column : QString::fromLatin1(pDeclaration).split(u',')) {
        const QStringList words = column.split(u' ');
        const bool pk = column.endsWith(u"PRIMARY KEY");
        // indexOf gives -1 when the word is missing, which the test for a position above 0 turns
        // into "<null>", the way rows prints the NULL that SQLite reports for a column without a
        // default.
        const qsizetype def = words.indexOf(QStringLiteral("DEFAULT"));
        // SQLite reports a column's place within the primary key, counted from 1. The declared
        // keys have one column each, so 0 and 1 are enough.
        columns.append(QStringLiteral("%1|%2|%3|%4")
                           .arg(words[0], words[1], def > 0 ? words[def + 1] : QStringLiteral("<null>"),
                               pk ? QStringLiteral("1") : QStringLiteral("0")));
    }
    return columns;
}

TEST(NewDatabaseTest, TablesAreDeclaredExactly)
{
    testenv::TempDir dir;
    SqliteDatabase db(dbtest::newDatabase(dir), TOpenMode::ReadOnly);

    QStringList expectedNames;
    for (const auto& table : kExpectedTables) {
        expectedNames.append(QString::fromLatin1(table.Table));
        // Sorting by cid keeps the order of declaration, so a column in the wrong place fails as
        // well as one with a wrong type or default.
        const QStringList actual = rows(db,
            QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info('%1') ORDER BY cid")
                .arg(QLatin1StringView(table.Table)));
        EXPECT_EQ(actual, expectedColumns(table.Declaration)) << table.Table;
    }
    // QStringList sorts by character code, which for these ASCII names is the order of SQLite's
    // default collation in the query below. The table list above can therefore stay in any order.
    expectedNames.sort();
    // Comparing the whole list also catches an extra table, for example the sqlite_sequence that
    // SQLite adds for AUTOINCREMENT.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
        expectedNames);
    // Besides the tables only the indexes of the discount reads' filter columns.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type <> 'table' "
                                      "ORDER BY name")),
        (QStringList{u"index|IX_Contacts_UID|Contacts|CREATE INDEX IX_Contacts_UID ON Contacts(ContactUID)"_s,
            u"index|IX_Discounts_Contact|Discounts|CREATE INDEX IX_Discounts_Contact ON Discounts(ContactID, "
            "DiscountType)"_s,
            u"index|IX_Discounts_Manufacturer|Discounts|CREATE INDEX IX_Discounts_Manufacturer ON "
            "Discounts(ArticleManufacturer, DiscountType)"_s}));
}

TEST(NewDatabaseTest, InitialRows)
{
    testenv::TempDir dir;
    SqliteDatabase db(dbtest::newDatabase(dir), TOpenMode::MustExist);
    // Row 0 holds an empty text, not NULL, which rows would print as "<null>".
    EXPECT_EQ(rows(db, QStringLiteral("SELECT ContactID, ExternalID FROM ExternalIDs")), QStringList{u"0|"_s});
    EXPECT_EQ(rows(db, QStringLiteral("SELECT SectorID, SectorName, Comment FROM Sectors")),
        QStringList{u"1|Standard|Standardbranche"_s});
    // IntSettings has no integer key of its own, so the rowid stands for the order in which the
    // settings were inserted.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT Key, Value FROM IntSettings ORDER BY rowid")),
        (QStringList{u"WriteEnabled|1"_s, u"DefaultSector|1"_s, u"MajorVersion|1"_s, u"MinorVersion|2"_s}));
    // The remaining five tables start empty; together with the three checked above these are all
    // the tables of a new file.
    for (const char* table : {"Contacts", "Discounts", "Addresses", "Persons", "Textblocks"})
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1StringView(table))), u"0");
    // A new file must need no upgrade. A schema change made in the upgrade alone, or in the
    // creation alone, can surface here.
    EXPECT_EQ(upgradeDatabaseSchema(db), urCurrent);
}

TEST(NewDatabaseTest, PresetsNameTheSector)
{
    testenv::TempDir dir;
    TNewDatabasePresets presets;
    // The quotes would end an SQL literal if the name were pasted into the statement, and the
    // umlauts would show a wrong encoding.
    presets.SectorName = QStringLiteral("Möbel 'A'");
    presets.SectorComment = QStringLiteral("Büro");
    const QString path = qpath(dir, "p.sqb");
    // Asserted, because opening the file below makes no sense when it was not created.
    ASSERT_EQ(createDatabaseFile(path, presets).Result, TNewDatabaseResult::Created);
    SqliteDatabase db(path, TOpenMode::ReadOnly);
    EXPECT_EQ(rows(db, QStringLiteral("SELECT SectorName, Comment FROM Sectors")),
        QStringList{u"Möbel 'A'|Büro"_s});
}

TEST(NewDatabaseTest, PathGetsTheDatabaseExtension)
{
    const struct {
        // Only the last suffix is replaced: new.tar.gz becomes new.tar.sqb. An extension that
        // already fits stays in its own spelling, as in NEW.SQB, a dot in a folder name is no
        // suffix, and a trailing dot is replaced instead of doubled.
        const char* Chosen;
        const char* Path;
    } cases[] = {
        {"/d/new", "/d/new.sqb"},
        {"/d/new.db", "/d/new.sqb"},
        {"/d/new.tar.gz", "/d/new.tar.sqb"},
        {"/d/new.sqb", "/d/new.sqb"},
        {"/d/NEW.SQB", "/d/NEW.SQB"},
        {"/d.x/new", "/d.x/new.sqb"},
        {"/d/new.", "/d/new.sqb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newDatabasePath(QString::fromLatin1(c.Chosen)), QString::fromLatin1(c.Path)) << c.Chosen;
}

// The chosen file keeps its bytes when the new database goes to the other name the extension gives; an existing
// file of the final name is replaced by a complete database.
TEST(NewDatabaseTest, OnlyTheConfirmedPathIsReplaced)
{
    testenv::TempDir dir;
    const QString chosen = qpath(dir, "customers.db");
    // customers.db gives customers.sqb, so the name that was chosen and the name that is written
    // are two different files in the same folder.
    const QString target = newDatabasePath(chosen);
    for (const QString& p : {chosen, target}) {
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of each round, so both hold their bytes before the
        // creation starts.
        file.write("precious");
    }
    // Only target is passed on; createDatabaseFile has no knowledge of the name chosen first.
    ASSERT_EQ(createDatabaseFile(target, TNewDatabasePresets()).Result, TNewDatabaseResult::Created);
    EXPECT_EQ(dbtest::fileBytes(chosen), QByteArray("precious"));
    SqliteDatabase db(target, TOpenMode::ReadOnly);
    // One for each entry of kExpectedTables, which shows that the old bytes gave way to a complete
    // database.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")), u"8");
    // Two files means the untouched one and the new database. Hidden files are counted, so a
    // temporary file whose name starts with a dot would be noticed too.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(NewDatabaseTest, UncreatableTargetLeavesNothingBehind)
{
    testenv::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    // A folder in the way: built completely, then the rename fails and the temporary file goes.
    const QString blocked = qpath(dir, "blocked.sqb");
    // mkpath creates both levels, so inner, the target below, is a folder, and a file cannot be
    // renamed over a folder.
    ASSERT_TRUE(QDir().mkpath(blocked + u"/inner"_s));
    TNewDatabaseOutcome outcome = createDatabaseFile(blocked + u"/inner"_s, TNewDatabasePresets());
    EXPECT_EQ(outcome.Result, TNewDatabaseResult::CannotCreateFile);
    EXPECT_EQ(outcome.Message, u"Unable to create file.");

    // Here the parent folder is missing, so no file can be written at all; the result is the same
    // as for the failed rename.
    outcome = createDatabaseFile(qpath(dir, "missing/x.sqb"), TNewDatabasePresets());
    EXPECT_EQ(outcome.Result, TNewDatabaseResult::CannotCreateFile);
    // The list must not contain "missing" either: the failed attempt may not create the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{u"blocked.sqb"_s});
    // The first target lay in this folder, so a temporary file left beside it would turn up here.
    EXPECT_EQ(QDir(blocked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{u"inner"_s});
}

// A failing statement during creation rolls the whole creation back and names the engine's error.
TEST(NewDatabaseTest, FailingStatementRollsBack)
{
    testenv::TempDir dir;
    SqliteDatabase db(qpath(dir, "half.sqb"), TOpenMode::Create);
    // Occupies the name of a standard table, so its CREATE TABLE fails during the creation.
    db.execute(QStringLiteral("CREATE TABLE Addresses(X)"));
    // createDatabaseSchema lets the error through, while createDatabaseFile reports its failures
    // in an outcome.
    EXPECT_THROW(createDatabaseSchema(db, TNewDatabasePresets()), SqliteError);
    // The table made beforehand is all that remains: it was committed before the creation began,
    // so the rollback does not reach it.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT name FROM sqlite_master")), QStringList{u"Addresses"_s});
    EXPECT_FALSE(db.inTransaction());
}

} // namespace
