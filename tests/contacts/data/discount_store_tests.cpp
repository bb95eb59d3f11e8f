// The Discounts rows as the Discounts page reads and writes them: the contact kinds, the list's amount text and
// the exchange of two rows, which happens whole or not at all.
#include "contacts/data/rvlnDiscountStore.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The kinds add up as bits: 5 is customer and manufacturer, so both checks hold. Customer-like
// means 1 or 16, vendor-like 2 or 4, and 8 is neither. A new discount is of type 2 as soon as the
// contact is vendor-like, even if it's a customer too, and of type 1 otherwise.
TEST(DiscountStore, ContactKindsAndTheTypeOfANewDiscount)
{
    struct Case {
        qint64 Bits;
        bool Customer;
        bool Vendor;
        int NewType;
    };
    // Customer 1, Distributor 2, Manufacturer 4, Concern 8, Private 16.
    const Case cases[] = {{0, false, false, 1}, {1, true, false, 1},  {2, false, true, 2}, {4, false, true, 2},
                          {8, false, false, 1}, {16, true, false, 1}, {5, true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bits);
        EXPECT_EQ(rvln::isCustomerLike(c.Bits), c.Customer);
        EXPECT_EQ(rvln::isVendorLike(c.Bits), c.Vendor);
        EXPECT_EQ(rvln::newDiscountType(c.Bits), c.NewType);
    }
}

// A readable number is trimmed and shown with the given separator; other text, including "12,5",
// is kept as stored. The percent sign follows in either case, even after an empty text.
TEST(DiscountStore, AmountTextInTheGivenSeparatorOrTheStoredText)
{
    const std::tuple<QString, QChar, QString> cases[] = {
        {u"12.5"_s, u',', u"12,5%"_s},   {u"12.5"_s, u'.', u"12.5%"_s},  {u" 3 "_s, u',', u"3%"_s},
        {u"-0.25"_s, u',', u"-0,25%"_s}, {u"ten"_s, u',', u"ten%"_s},    {u"12,5"_s, u',', u"12,5%"_s},
        {QString(), u',', u"%"_s},       {u"1e20"_s, u'.', u"1E20%"_s},
    };
    for (const auto& [stored, separator, shown] : cases)
        EXPECT_EQ(rvln::discountAmountText(stored, separator), shown) << stored.toStdString();
}

class DiscountRows : public ::testing::Test {
protected:
    DiscountRows() : m_file(QString::fromStdString(m_dir.file("contacts.sqb"))), m_store(m_file.db()) {}

    // Returns the new row's id. pHidden is a QVariant so that a test can store NULL as well as a
    // text.
    qint64 add(const QString& pName, const QString& pRel, const QVariant& pHidden)
    {
        return m_file.insert("Discounts", {{"Name", pName}, {"ContactID", 7}, {"DiscountType", 1},
                                           {"DiscountRel", pRel}, {"IsHidden", pHidden}, {"ValidFrom", u"01.01.2026"_s}});
    }
    // The rows in the store's order, without their ids, so an exchange shows as texts changing
    // places.
    QStringList names()
    {
        QStringList list;
        for (const rvln::TDiscountRow& row : m_store.discountsOf(7))
            list << row.Name + u'|' + row.DiscountRel + u'|' + row.IsHidden + u'|' + row.ValidFrom;
        return list;
    }

    // Keep this order: the file is created in m_dir and the store works on the file's database, so
    // each member needs the one before it.
    testenv::TempDir m_dir;
    testdb::ContactDb m_file;
    rvln::TDiscountStore m_store;
};

TEST_F(DiscountRows, ExchangeMovesEveryColumnButTheId)
{
    const qint64 a = add(u"A"_s, u"1.5"_s, u"1"_s);
    const qint64 b = add(u"B"_s, u"2"_s, QVariant());
    // Makes the start dates differ, so the exchange of that column can be seen.
    m_file.execute("UPDATE Discounts SET ValidFrom = '' WHERE Name = 'B'");
    m_store.exchange(a, b);
    // The first place now holds B with amount 2 and two empty texts, as a NULL IsHidden reads back
    // as empty.
    EXPECT_EQ(names(), (QStringList{u"B|2||"_s, u"A|1.5|1|01.01.2026"_s}));
    // The id stays with the place, not with the contents.
    EXPECT_EQ(m_store.discountsOf(7).value(0).DiscountID, a);
    EXPECT_EQ(m_store.firstDiscountOf(7), a);
    EXPECT_EQ(m_store.firstDiscountOf(8), -1);
}

TEST_F(DiscountRows, FailedExchangeLeavesBothRows)
{
    const qint64 a = add(u"A"_s, u"1"_s, u"0"_s);
    const qint64 b = add(u"B"_s, u"2"_s, u"0"_s);
    // The second write fails (as a full disk would): the first must not stay.
    m_file.execute("CREATE TRIGGER refuse BEFORE UPDATE ON Discounts WHEN OLD.Name = 'B' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(m_store.exchange(a, b), rvln::SqliteError);
    EXPECT_EQ(names(), (QStringList{u"A|1|0|01.01.2026"_s, u"B|2|0|01.01.2026"_s}));
    // The rollback must be complete: a transaction left open would catch the next writes on this
    // connection.
    EXPECT_FALSE(m_file.db().inTransaction());
}

TEST_F(DiscountRows, WriteStoresTheTextsAsGivenAndAppendTakesContactAndType)
{
    const qint64 id = m_store.append(7, rvln::kVendorDiscount);
    rvln::TDiscountRow row = *m_store.read(id);
    EXPECT_EQ(row.DiscountType, 2);
    EXPECT_EQ(row.ContactID, 7);
    row.Name = u"Quote \" and ; semicolon"_s;
    row.DiscountRel = u"12.5"_s;
    // Quotes and SQL inside the text must come back unchanged, so it has to reach the database as
    // a value and not as part of the statement.
    row.ArticleSpec = u"SX-??,'; DROP TABLE Discounts; --"_s;
    m_store.write(row);
    const rvln::TDiscountRow back = *m_store.read(id);
    EXPECT_EQ(back.Name, row.Name);
    EXPECT_EQ(back.DiscountRel, u"12.5"_s);
    EXPECT_EQ(back.ArticleSpec, row.ArticleSpec);
    m_store.remove(id);
    // Reading a removed id gives an empty optional, not an error.
    EXPECT_FALSE(m_store.read(id).has_value());
}

} // namespace
