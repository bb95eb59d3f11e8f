// The read-only copy: every row of the source, WriteEnabled "0" in the copy only, compaction, an existing target
// replaced, the source refused as its own target (also through a link), and a target that cannot be written. The
// caller's connection stays on the source throughout.

#include "contacts/io/rvlnReadOnlyCopy.h"

#include "contacts/db/rvln_util.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace rvln;

// Every row of every table, IntSettings without WriteEnabled.
QStringList dump(SqliteDatabase& pDb)
{
    // Each row carries its table name in front, so equal rows of two tables stay distinct. The
    // result is an ordered list, so two dumps match only when tables, row counts, values and row
    // order all agree.
    QStringList all;
    for (const char* table : {"Contacts", "ExternalIDs", "Sectors", "Discounts", "Addresses", "Persons", "Textblocks"})
        for (const QString& row : dbtest::rows(pDb, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            all << QLatin1String(table) + u':' + row;
    // The settings come last and without a prefix. WriteEnabled is left out because it is the one
    // value the copy is meant to change; with it the two dumps could not be equal.
    all << dbtest::rows(pDb, "SELECT Key, Value FROM IntSettings WHERE Key <> 'WriteEnabled'");
    return all;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and a
// freshly filled source.sqb.
class ReadOnlyCopy : public testing::Test {
protected:
    void SetUp() override
    {
        file.insert("Sectors", {{"SectorID", 1}, {"SectorName", "Standard"}});
        // Each round inserts the parent before the child and passes the new id on: contact, then
        // its address, then the person at that address. The 50 rounds give the counts of "50" that
        // the tests expect.
        for (int i = 1; i <= 50; ++i) {
            const qint64 contact = file.insert("Contacts", {{"ShortName", QStringLiteral("C%1").arg(i)}});
            const qint64 address = file.insert("Addresses", {{"ContactID", contact}, {"Name", "A"}});
            file.insert("Persons", {{"AddressID", address}, {"Name", "P"}});
            file.insert("Discounts", {{"ContactID", contact}, {"Name", "D"}, {"DiscountRel", 1.5}});
        }
        file.insert("Textblocks", {{"ShortName", "T"}, {"Textblock", "text"}});
    }

    SqliteDatabase& db() { return file.db(); }
    QString target(const char* pName) { return dbtest::qpath(dir, pName); }

    // The directory has to be declared before the file: members are built in this order, and the
    // database path is made from dir. Destruction runs the other way, so the database goes before
    // its directory.
    testenv::TempDir dir;
    testdb::ContactDb file{dbtest::qpath(dir, "source.sqb")};
};

TEST_F(ReadOnlyCopy, HoldsEveryRowAndOnlyTheCopyIsReadOnly)
{
    ASSERT_EQ(makeReadOnlyCopy(db(), target("copy.sqb"), true), TReadOnlyCopyResult::Copied);
    SqliteDatabase copy(target("copy.sqb"), TOpenMode::MustExist);
    EXPECT_EQ(dump(copy), dump(db()));
    EXPECT_EQ(readIntSetting(copy, "WriteEnabled"), QStringLiteral("0"));
    EXPECT_TRUE(isReadOnlyDatabase(copy));

    // The connection still works on the source.
    EXPECT_EQ(db().path(), dbtest::qpath(dir, "source.sqb"));
    EXPECT_FALSE(isReadOnlyDatabase(db()));
    // A row added to the source after the copy makes 51 contacts there, while the copy still
    // counts 50, so the two share no storage.
    file.insert("Contacts", {{"ShortName", "after"}});
    EXPECT_EQ(dbtest::scalar(copy, "SELECT count(*) FROM Contacts"), QStringLiteral("50"));
    // The exact listing, hidden files included, shows that no temporary or journal file stays
    // beside the two databases. QDir sorts by name, hence copy before source.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files | QDir::Hidden),
              QStringList({"copy.sqb", "source.sqb"}));
}

TEST_F(ReadOnlyCopy, OptimizeCompactsTheCopy)
{
    // Dropping a table that held 200000 bytes puts its pages on the free list of the source, which
    // gives the compaction something to remove.
    file.execute("CREATE TABLE Scratch (B BLOB)");
    file.execute("INSERT INTO Scratch VALUES (zeroblob(200000))");
    file.execute("DROP TABLE Scratch");
    // Both copies come from the same source and differ only in the last argument. Without it the
    // free pages are carried over; with it the free list is empty and the file is smaller.
    ASSERT_EQ(makeReadOnlyCopy(db(), target("plain.sqb"), false), TReadOnlyCopyResult::Copied);
    ASSERT_EQ(makeReadOnlyCopy(db(), target("small.sqb"), true), TReadOnlyCopyResult::Copied);
    SqliteDatabase plain(target("plain.sqb"), TOpenMode::ReadOnly);
    SqliteDatabase small(target("small.sqb"), TOpenMode::ReadOnly);
    EXPECT_GT(dbtest::scalar(plain, "PRAGMA freelist_count").toInt(), 0);
    EXPECT_EQ(dbtest::scalar(small, "PRAGMA freelist_count"), QStringLiteral("0"));
    EXPECT_LT(QFile(target("small.sqb")).size(), QFile(target("plain.sqb")).size());
}

TEST_F(ReadOnlyCopy, ReplacesAnExistingTarget)
{
    {
        // The inner block ends the life of the QFile, which flushes and closes it before the copy
        // replaces it. The old content is plain text, so the target need not have been a database.
        QFile old(target("copy.sqb"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    ASSERT_EQ(makeReadOnlyCopy(db(), target("copy.sqb"), false), TReadOnlyCopyResult::Copied);
    SqliteDatabase copy(target("copy.sqb"), TOpenMode::MustExist);
    EXPECT_EQ(dbtest::scalar(copy, "SELECT count(*) FROM Persons"), QStringLiteral("50"));
}

TEST_F(ReadOnlyCopy, RefusesTheSourceAsTarget)
{
    const QByteArray before = dbtest::fileBytes(db().path());
    // The POSIX call needs file names as bytes in the local encoding, which encodeName gives.
    ASSERT_EQ(symlink(QFile::encodeName(db().path()).constData(), QFile::encodeName(target("link.sqb")).constData()),
              0);
    // The directory must exist, or the system could not resolve sub/../source.sqb to the source.
    QDir(QString::fromStdString(dir.path().string())).mkdir(QStringLiteral("sub"));
    for (const QString& same : {db().path(), target("link.sqb"), target("sub/../source.sqb")})
        EXPECT_EQ(makeReadOnlyCopy(db(), same, true), TReadOnlyCopyResult::SameAsSource) << same.toStdString();
    // Unchanged bytes show that the refusal comes before anything is written.
    EXPECT_EQ(dbtest::fileBytes(db().path()), before);
    EXPECT_FALSE(isReadOnlyDatabase(db()));
}

TEST_F(ReadOnlyCopy, ATargetThatCannotBeWrittenLeavesNothingBehind)
{
    // Two ways to fail: the first target has no parent directory, the second names an existing
    // directory.
    QDir(QString::fromStdString(dir.path().string())).mkdir(QStringLiteral("folder.sqb"));
    for (const QString& bad : {target("missing/copy.sqb"), target("folder.sqb")})
        EXPECT_EQ(makeReadOnlyCopy(db(), bad, false), TReadOnlyCopyResult::CannotSave) << bad.toStdString();
    // Directories are listed as well, so a created "missing" directory would show up here.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::AllEntries | QDir::Hidden |
                                                                              QDir::NoDotAndDotDot),
              QStringList({"folder.sqb", "source.sqb"}));
    EXPECT_TRUE(QDir(target("folder.sqb")).isEmpty());
}

} // namespace
