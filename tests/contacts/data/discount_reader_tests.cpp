// Customer and vendor discounts read from a contact database built here, on a fixed "today".

#include "tests/contacts/ContactDbFixture.h"

#include "contacts/data/DiscountReader.h"
#include "foundation/FormatSettings.h"
#include "tests/support/TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <filesystem>

using namespace discount;

namespace {

const QString kUid = QStringLiteral("{ABCD1111-2222-3333-4444-55555555EEEE}");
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
        testdb::ContactDb db(path);
        db.insert("Contacts", {{"ContactID", 7}, {"ShortName", "Customer"}, {"ContactUID", kUid}});
        db.insert("Contacts", {{"ContactID", 8}, {"ShortName", "Other"}, {"ContactUID", "{99999999-2222-3333-4444-555555555555}"}});
        auto customer = [&](qint64 id, const char* name, const char* rel, testdb::Columns more) {
            db.insert("Discounts", {{"DiscountID", id}, {"Name", name}, {"ContactID", 7}, {"DiscountType", 1},
                                    {"DiscountRel", rel}, {"IsHidden", "0"}});
            for (const auto& [column, value] : more) {
                rvln::SqliteStatement q(db.db(), QStringLiteral("UPDATE Discounts SET %1 = ?1 WHERE DiscountID = ?2")
                                                     .arg(QLatin1String(column)));
                q.bindValue(1, value).bindInt(2, id).run();
            }
        };
        customer(10, "  Base  ", "12.5", {});
        customer(5, "Hidden", "3", {{"IsHidden", "1"}});
        customer(20, "Expired", "1", {{"ArticleManufacturer", "KRN"}, {"ValidUntil", "14.06.2024"}});
        customer(21, "Future", "1", {{"ValidFrom", "16.06.2024"}});
        customer(22, "Today only", "4", {{"ValidFrom", "15.06.2024"}, {"ValidUntil", "15.06.2024"}});
        customer(23, "Wildcards", "5", {{"ArticleManufacturer", "ABC;K*"}, {"ArticleProgram", "S?0"},
                                        {"ArticleSpec", "AB?,XT*"}, {"ArticleFeatures", "MAT2=*,COL=*"}});
        customer(24, "Wrong spec", "1", {{"ArticleSpec", "AB?;XT2*"}});
        customer(25, "No number", "abc", {});
        customer(28, "Blank until", "6", {{"ValidUntil", "   "}, {"IsHidden", QVariant()}});
        customer(29, "Case", "1", {{"ArticleManufacturer", "krn"}});
        customer(33, "Bad until", "1", {{"ValidUntil", "soon"}});
        customer(34, "Bad from", "8", {{"ValidFrom", "once"}});
        db.insert("Discounts", {{"DiscountID", 26}, {"Name", "Other contact"}, {"ContactID", 8}, {"DiscountType", 1}});

        db.insert("Discounts", {{"DiscountID", 30}, {"Name", "Vendor A"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"DiscountRel", 7.5}});
        db.insert("Discounts", {{"DiscountID", 31}, {"Name", "Vendor pattern"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "K*"}});
        db.insert("Discounts", {{"DiscountID", 32}, {"Name", "Vendor other program"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"ArticleProgram", "S99"}});
        // A vendor row that happens to carry the customer's id is still no customer discount.
        db.insert("Discounts", {{"DiscountID", 27}, {"Name", "Vendor B"}, {"ContactID", 7}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"DiscountRel", "2"}, {"IsHidden", "1"}});
    }

    static void expectLines(const QList<DiscountLine>& lines, std::initializer_list<Expected> expected)
    {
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
        expectLines(lines, {{5, "Hidden", 3, false},
                            {10, "Base", 12.5, true},
                            {22, "Today only", 4, true},
                            {23, "Wildcards", 5, true},
                            {25, "No number", 0, true},
                            {28, "Blank until", 6, true},
                            {34, "Bad from", 8, true}});
    }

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
    expectLines(readVendorDiscounts(path, kArticle, today), {{27, "Vendor B", 2, false}, {30, "Vendor A", 7.5, true}});
    EXPECT_TRUE(readVendorDiscounts(path, {"krn", "S10", "XT100", ""}, today).isEmpty());
}

TEST_F(DiscountReader, UnknownContactGivesNoLines)
{
    EXPECT_TRUE(readCustomerDiscounts(path, QStringLiteral("{00000000-0000-0000-0000-000000000000}"), kArticle, today)
                    .isEmpty());
    EXPECT_TRUE(readCustomerDiscounts(path, kUid.toLower(), kArticle, today).isEmpty());
    EXPECT_TRUE(readCustomerDiscounts(path, QString(), kArticle, today).isEmpty());
}

TEST_F(DiscountReader, SameResultsUnderACommaDecimalLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFormatSettings& settings = moduleFormatSettings();
    const TFormatSettings saved = settings;
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    expectCustomer(readCustomerDiscounts(path, kUid, kArticle, today));
    expectLines(readVendorDiscounts(path, kArticle, today), {{27, "Vendor B", 2, false}, {30, "Vendor A", 7.5, true}});
    settings = saved;
    QLocale::setDefault(before);
}

TEST(DiscountReaderFile, MissingFileFailsAndIsNotCreated)
{
    testenv::TempDir dir;
    const std::string missing = dir.file("missing.sqb");
    EXPECT_THROW(readCustomerDiscounts(QString::fromStdString(missing), kUid, kArticle, 0), rvln::SqliteError);
    EXPECT_THROW(readVendorDiscounts(QString::fromStdString(missing), kArticle, 0), rvln::SqliteError);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(DiscountReaderFile, FileWithoutDiscountsTableFails)
{
    testenv::TempDir dir;
    const QString path = QString::fromStdString(dir.file("broken.sqb"));
    {
        rvln::SqliteDatabase db(path, rvln::TOpenMode::Create);
        db.execute(QStringLiteral("CREATE TABLE Contacts (ContactID INTEGER PRIMARY KEY, ContactUID NUMERIC)"));
        db.execute(QStringLiteral("INSERT INTO Contacts VALUES (1, '{A}')"));
    }
    EXPECT_THROW(readCustomerDiscounts(path, QStringLiteral("{A}"), kArticle, 0), rvln::SqliteError);
    EXPECT_THROW(readVendorDiscounts(path, kArticle, 0), rvln::SqliteError);
}

} // namespace
