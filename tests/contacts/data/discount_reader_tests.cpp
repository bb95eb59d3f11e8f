// Customer and vendor discounts read from a contact database built here, on a fixed "today".

#include "tests/contacts/ContactDbFixture.h"

#include "contacts/data/DiscountReader.h"
#include "contacts/db/rvlnIndexes.h"
#include "foundation/FormatSettings.h"
#include "tests/support/TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace discount;

namespace {

// The letters in this id matter: the tests look it up in lower case too and expect nothing, which
// digits alone couldn't show.
const QString kUid = QStringLiteral("{ABCD1111-2222-3333-4444-55555555EEEE}");
// The article the fixture's rows are measured against; COL=RED carries the base article number as
// a prefix, so a COL pattern matches only once that is stripped.
const ArticleIdentity kArticle{"KRN", "S10", "XT100", "MAT1=B9;XT100.COL=RED"};

struct Expected {
    qint64 id;
    const char* caption;
    double value;
    bool visible;
};

class DiscountReader : public testing::Test {
protected:
    void SetUp() override
    {
        // Local to SetUp, so this object is gone before a test body opens the file through the
        // reader.
        testdb::ContactDb db(path);
        db.insert("Contacts", {{"ContactID", 7}, {"ShortName", "Customer"}, {"ContactUID", kUid}});
        db.insert("Contacts", {{"ContactID", 8}, {"ShortName", "Other"}, {"ContactUID", "{99999999-2222-3333-4444-555555555555}"}});
        // Inserts a visible row of contact 7 and then sets the extra columns one by one. The
        // separate updates let more replace a value already given, such as IsHidden, which a
        // single INSERT would otherwise name twice.
        auto customer = [&](qint64 id, const char* name, const char* rel, testdb::Columns more) {
            db.insert("Discounts", {{"DiscountID", id}, {"Name", name}, {"ContactID", 7}, {"DiscountType", 1},
                                    {"DiscountRel", rel}, {"IsHidden", "0"}});
            for (const auto& [column, value] : more) {
                // SQLite binds values, not column names, so the name is put into the statement's
                // text and only the value and the id are bound.
                rvln::SqliteStatement q(db.db(), QStringLiteral("UPDATE Discounts SET %1 = ?1 WHERE DiscountID = ?2")
                                                     .arg(QLatin1String(column)));
                q.bindValue(1, value).bindInt(2, id).run();
            }
        };
        // Inserted before id 5, so an answer in insertion order would fail the tests; the blanks
        // around the name must be gone from the caption.
        customer(10, "  Base  ", "12.5", {});
        customer(5, "Hidden", "3", {{"IsHidden", "1"}});
        // The manufacturer matches, so only the date, one day before today, can keep this row out.
        customer(20, "Expired", "1", {{"ArticleManufacturer", "KRN"}, {"ValidUntil", "14.06.2024"}});
        customer(21, "Future", "1", {{"ValidFrom", "16.06.2024"}});
        customer(22, "Today only", "4", {{"ValidFrom", "15.06.2024"}, {"ValidUntil", "15.06.2024"}});
        // Matches through all four lists: K* takes KRN, S?0 takes S10, XT* takes XT100, and COL=*
        // takes COL=RED once the prefix is stripped. The first pattern of each two-item list
        // misses on purpose.
        customer(23, "Wildcards", "5", {{"ArticleManufacturer", "ABC;K*"}, {"ArticleProgram", "S?0"},
                                        {"ArticleSpec", "AB?,XT*"}, {"ArticleFeatures", "MAT2=*,COL=*"}});
        customer(24, "Wrong spec", "1", {{"ArticleSpec", "AB?;XT2*"}});
        // An amount that is no number gives 0 and doesn't drop the row.
        customer(25, "No number", "abc", {});
        // Blanks set no end date, and a NULL in IsHidden counts as visible.
        customer(28, "Blank until", "6", {{"ValidUntil", "   "}, {"IsHidden", QVariant()}});
        customer(29, "Case", "1", {{"ArticleManufacturer", "krn"}});
        // An unreadable end rejects the row, while the unreadable start in the next one is
        // ignored.
        customer(33, "Bad until", "1", {{"ValidUntil", "soon"}});
        customer(34, "Bad from", "8", {{"ValidFrom", "once"}});
        db.insert("Discounts", {{"DiscountID", 26}, {"Name", "Other contact"}, {"ContactID", 8}, {"DiscountType", 1}});

        // Vendor rows are found by manufacturer, so this one has no contact. Its amount is given
        // as a number where the customer rows give text; both must be read.
        db.insert("Discounts", {{"DiscountID", 30}, {"Name", "Vendor A"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"DiscountRel", 7.5}});
        // K* would match KRN as a pattern, but vendor rows are looked up by the exact manufacturer
        // text, so this row must not appear.
        db.insert("Discounts", {{"DiscountID", 31}, {"Name", "Vendor pattern"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "K*"}});
        // The manufacturer is right and the program isn't: the other lists still apply to vendor
        // rows.
        db.insert("Discounts", {{"DiscountID", 32}, {"Name", "Vendor other program"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"ArticleProgram", "S99"}});
        // A vendor row that happens to carry the customer's id is still no customer discount.
        db.insert("Discounts", {{"DiscountID", 27}, {"Name", "Vendor B"}, {"ContactID", 7}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"DiscountRel", "2"}, {"IsHidden", "1"}});
    }

    static void expectLines(const QList<DiscountLine>& lines, std::initializer_list<Expected> expected)
    {
        // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
        // goes on.
        ASSERT_EQ(lines.size(), qsizetype(expected.size()));
        qsizetype i = 0;
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.caption);
            EXPECT_EQ(lines[i].discountId, e.id);
            EXPECT_EQ(lines[i].caption, QString::fromUtf8(e.caption));
            EXPECT_DOUBLE_EQ(lines[i].value, e.value);
            EXPECT_EQ(lines[i].visible, e.visible);
            ++i;
        }
    }

    void expectCustomer(const QList<DiscountLine>& lines)
    {
        // Ids 20, 21 and 33 fail on their dates, 24 and 29 on their lists, 26 belongs to another
        // contact and 27 is a vendor row. Hidden rows stay in the answer and are only marked as
        // not visible.
        expectLines(lines, {{5, "Hidden", 3, false},
                            {10, "Base", 12.5, true},
                            {22, "Today only", 4, true},
                            {23, "Wildcards", 5, true},
                            {25, "No number", 0, true},
                            {28, "Blank until", 6, true},
                            {34, "Bad from", 8, true}});
    }

    // Must be declared before path, whose initializer calls dir.file().
    testenv::TempDir dir;
    QString path = QString::fromStdString(dir.file("contacts.sqb"));
    const DayNumber today = dayNumberOf(2024, 6, 15);
};

TEST_F(DiscountReader, CustomerDiscountsOfTheContactValidTodayInIdOrder)
{
    expectCustomer(readCustomerDiscounts(path, kUid, kArticle, today));
}

TEST_F(DiscountReader, VendorDiscountsOfTheManufacturerByExactText)
{
    // Id 27 was inserted last but comes first, as lines are sorted by id.
    expectLines(readVendorDiscounts(path, kArticle, today), {{27, "Vendor B", 2, false}, {30, "Vendor A", 7.5, true}});
    EXPECT_TRUE(readVendorDiscounts(path, {"krn", "S10", "XT100", ""}, today).isEmpty());
}

TEST_F(DiscountReader, UnknownContactGivesNoLines)
{
    EXPECT_TRUE(readCustomerDiscounts(path, QStringLiteral("{00000000-0000-0000-0000-000000000000}"), kArticle, today)
                    .isEmpty());
    // Ids are compared with letter case, and an empty id is treated like an unknown one: no lines
    // and no error.
    EXPECT_TRUE(readCustomerDiscounts(path, kUid.toLower(), kArticle, today).isEmpty());
    EXPECT_TRUE(readCustomerDiscounts(path, QString(), kArticle, today).isEmpty());
}

TEST_F(DiscountReader, SameResultsUnderACommaDecimalLocale)
{
    // A default-constructed QLocale takes the current default, so this has to be done before
    // setDefault to have something to restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFormatSettings& settings = moduleFormatSettings();
    // A copy, since settings refers to the module's own object and changes with the next lines.
    const TFormatSettings saved = settings;
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    // With a point as thousands separator, "12.5" could turn into 125 or fail to parse; stored
    // amounts must be read the same under any locale.
    expectCustomer(readCustomerDiscounts(path, kUid, kArticle, today));
    expectLines(readVendorDiscounts(path, kArticle, today), {{27, "Vendor B", 2, false}, {30, "Vendor A", 7.5, true}});
    // The settings are shared beyond this test, so both are put back. This is reached even when a
    // comparison above fails, because its ASSERT ends only the helper.
    settings = saved;
    QLocale::setDefault(before);
}

// ---- the kept connection ----

// A line as text, for comparing whole answers.
QStringList texts(const QList<DiscountLine>& pLines)
{
    QStringList out;
    for (const DiscountLine& l : pLines)
        out.append(QStringLiteral("%1:%2:%3:%4").arg(l.discountId).arg(l.caption).arg(l.value).arg(l.visible));
    return out;
}

// Every answer the fixture's file gives, for contacts and manufacturers that are there, that differ in letter case
// or in a form the column affinities might equate, and that are not there at all; from pConnection, or from a fresh
// connection per read without one.
QStringList everyAnswer(DiscountConnection* pConnection, const QString& pPath, DayNumber pToday)
{
    QStringList out;
    // The key goes in front of each answer, so a difference between two runs shows which lookup
    // caused it. "7" and "007" are equal as numbers and different as text.
    for (const QString& uid : {kUid, kUid.toLower(), QStringLiteral("{99999999-2222-3333-4444-555555555555}"),
                               QStringLiteral("7"), QStringLiteral("007"), QString()}) {
        const QList<DiscountLine> lines = pConnection
                                              ? pConnection->readCustomerDiscounts(pPath, uid, kArticle, pToday)
                                              : readCustomerDiscounts(pPath, uid, kArticle, pToday);
        out << uid + u'=' + texts(lines).join(u',');
    }
    for (const QString& manufacturer : {QStringLiteral("KRN"), QStringLiteral("krn"), QStringLiteral("K*"),
                                        QStringLiteral("7"), QStringLiteral("007"), QString()}) {
        // Only the manufacturer changes; the other parts stay those of kArticle, so any difference
        // in the answers comes from the manufacturer lookup.
        const ArticleIdentity article{manufacturer, kArticle.seriesId, kArticle.baseArticleNumber,
                                      kArticle.variantCode};
        const QList<DiscountLine> lines = pConnection ? pConnection->readVendorDiscounts(pPath, article, pToday)
                                                      : readVendorDiscounts(pPath, article, pToday);
        out << manufacturer + u'=' + texts(lines).join(u',');
    }
    return out;
}

TEST_F(DiscountReader, AKeptConnectionAnswersAsFreshOnesWithAndWithoutIndexes)
{
    {
        // Ids in forms a NUMERIC or VARCHAR column might store differently, and a row without type.
        rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
        // The id is text with leading zeros, which a column that converts to numbers would store
        // as 7.
        db.execute(QStringLiteral("INSERT INTO Contacts (ContactID, ShortName, ContactUID) VALUES (9, 'N', '007')"));
        db.execute(QStringLiteral("INSERT INTO Discounts (DiscountID, Name, ContactID, DiscountType) "
                                  "VALUES (40, 'For 007', 9, 1)"));
        // One manufacturer is given as the number 7 and the other as the text '007', so an index
        // or a comparison that converts types could mix them up.
        db.execute(QStringLiteral("INSERT INTO Discounts (DiscountID, Name, DiscountType, ArticleManufacturer) "
                                  "VALUES (41, 'Vendor 7', 2, 7), (42, 'Vendor text 007', 2, '007')"));
        // In SQL a NULL type is equal to neither 1 nor 2.
        db.execute(QStringLiteral("INSERT INTO Discounts (DiscountID, Name, ContactID, ArticleManufacturer, "
                                  "DiscountType) VALUES (43, 'No type', 7, 'KRN', NULL)"));
    }
    // Fresh connections on the file without indexes give the reference for all later comparisons.
    const QStringList fresh = everyAnswer(nullptr, path, today);
    // Proves the added rows are really found, as equal but empty answers would also compare equal.
    // The line reads: key 007, then id 40, its caption, amount 0 and visible 1.
    EXPECT_TRUE(fresh.contains(QStringLiteral("007=40:For 007:0:1"))) << fresh.join(u'\n').toStdString();

    DiscountConnection kept;
    EXPECT_EQ(everyAnswer(&kept, path, today), fresh);
    // everyAnswer makes twelve reads, six by contact and six by manufacturer, and all of them
    // share one connection.
    EXPECT_EQ(kept.opens(), 1) << "one connection for every read of the unchanged file";

    {
        // Written through a second connection while kept still exists, so kept has to notice a
        // change it didn't make itself.
        rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
        rvln::createStandardIndexes(db);
        // Without the indexes the comparisons below would only repeat the earlier ones.
        ASSERT_TRUE(rvln::hasStandardIndexes(db));
    }
    // With indexes SQLite may visit rows in another order and compare through the index, so both
    // the order and the matches could change; neither may.
    EXPECT_EQ(everyAnswer(&kept, path, today), fresh);
    EXPECT_EQ(everyAnswer(nullptr, path, today), fresh);
    // The count runs over the object's whole life: one open before the indexes and one after, for
    // twenty-four reads.
    EXPECT_EQ(kept.opens(), 2) << "the indexes changed the file";
}

TEST_F(DiscountReader, AKeptConnectionFollowsTheActiveFile)
{
    DiscountConnection connection;
    expectCustomer(connection.readCustomerDiscounts(path, kUid, kArticle, today));

    // Another database becomes the active one, then this one again.
    const QString other = QString::fromStdString(dir.file("other.sqb"));
    {
        testdb::ContactDb db(other);
        // The same contact id as in the first file, so an answer from the wrong file shows in the
        // lines.
        db.insert("Contacts", {{"ContactID", 1}, {"ContactUID", kUid}});
        db.insert("Discounts", {{"DiscountID", 1}, {"Name", "Other file"}, {"ContactID", 1}, {"DiscountType", 1},
                                {"DiscountRel", "9"}});
    }
    expectLines(connection.readCustomerDiscounts(other, kUid, kArticle, today), {{1, "Other file", 9, true}});
    EXPECT_EQ(connection.path(), other);
    expectCustomer(connection.readCustomerDiscounts(path, kUid, kArticle, today));
    // Going back to the first file opens it again: first file, other file, first file makes three.
    // Only the current file's connection is kept, not one per file.
    EXPECT_EQ(connection.opens(), 3);

    // The file is replaced by another one under the same name (a restored backup, a copy from elsewhere).
    const QString replacement = QString::fromStdString(dir.file("replacement.sqb"));
    {
        testdb::ContactDb db(replacement);
        db.insert("Contacts", {{"ContactID", 3}, {"ContactUID", kUid}});
        db.insert("Discounts", {{"DiscountID", 2}, {"Name", "Replacement"}, {"ContactID", 3}, {"DiscountType", 1}});
    }
    // On POSIX systems rename replaces the target, while a handle already open still reads the old
    // file. The path is the same as before, so comparing paths alone would miss the exchange.
    ASSERT_EQ(std::rename(replacement.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    expectLines(connection.readCustomerDiscounts(path, kUid, kArticle, today), {{2, "Replacement", 0, true}});
    EXPECT_EQ(connection.opens(), 4);

    // Gone: an error, as for a fresh connection; back: read again.
    const QString aside = path + QStringLiteral(".aside");
    // A connection still open could go on reading the moved file; the read must fail instead of
    // giving lines from a file no longer at this path.
    ASSERT_EQ(std::rename(path.toLocal8Bit().constData(), aside.toLocal8Bit().constData()), 0);
    EXPECT_THROW(connection.readVendorDiscounts(path, kArticle, today), rvln::SqliteError);
    // The failed read must not leave a new, empty database at the path.
    EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
    ASSERT_EQ(std::rename(aside.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    // The error doesn't spoil the object: the next read finds the file again without a new
    // DiscountConnection.
    expectLines(connection.readCustomerDiscounts(path, kUid, kArticle, today), {{2, "Replacement", 0, true}});
}

TEST_F(DiscountReader, AKeptConnectionHoldsNoLockBetweenReads)
{
    DiscountConnection connection;
    // The contact lookup stops at its first row; the statement must not keep the file's read lock.
    expectCustomer(connection.readCustomerDiscounts(path, kUid, kArticle, today));
    // The lines don't matter here; the call makes sure the vendor statement has run too and could
    // have left a lock behind.
    connection.readVendorDiscounts(path, kArticle, today);
    {
        rvln::SqliteDatabase writer(path, rvln::TOpenMode::MustExist);
        // With no waiting time, a lock still held makes the write fail at once instead of after a
        // delay.
        writer.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
        rvln::SqliteTransaction transaction(writer);
        writer.execute(QStringLiteral("UPDATE Discounts SET Name = 'Renamed' WHERE DiscountID = 10"));
        // In SQLite's rollback-journal mode a commit needs the file to itself, so an unfinished
        // read elsewhere would make it throw here.
        EXPECT_NO_THROW(transaction.commit());
    }
    const QList<DiscountLine> lines = connection.readCustomerDiscounts(path, kUid, kArticle, today);
    // Guards lines[1], which is id 10 behind id 5. The new name affects no condition, so the count
    // stays at seven.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1].caption, QStringLiteral("Renamed"));
}

TEST(DiscountReaderFile, MissingFileFailsAndIsNotCreated)
{
    testenv::TempDir dir;
    const std::string missing = dir.file("missing.sqb");
    EXPECT_THROW(readCustomerDiscounts(QString::fromStdString(missing), kUid, kArticle, 0), rvln::SqliteError);
    EXPECT_THROW(readVendorDiscounts(QString::fromStdString(missing), kArticle, 0), rvln::SqliteError);
    // Opening must not create the file: an empty database left here would turn a wrong path into a
    // file that exists.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(DiscountReaderFile, FileWithoutDiscountsTableFails)
{
    testenv::TempDir dir;
    const QString path = QString::fromStdString(dir.file("broken.sqb"));
    {
        rvln::SqliteDatabase db(path, rvln::TOpenMode::Create);
        db.execute(QStringLiteral("CREATE TABLE Contacts (ContactID INTEGER PRIMARY KEY, ContactUID NUMERIC)"));
        // The contact has to be found, otherwise the customer read could end with no lines before
        // it ever needs the Discounts table.
        db.execute(QStringLiteral("INSERT INTO Contacts VALUES (1, '{A}')"));
    }
    EXPECT_THROW(readCustomerDiscounts(path, QStringLiteral("{A}"), kArticle, 0), rvln::SqliteError);
    EXPECT_THROW(readVendorDiscounts(path, kArticle, 0), rvln::SqliteError);
}

} // namespace
