/*
 * Loads and stores rows of the Discounts table with bound SQLite statements, each prepared afresh
 * on the connection the store refers to. The two queries that yield whole rows share one column
 * list, and rowOf picks the values up by their position in it, so list and reader have to change
 * together. Free functions beside the store turn a contact's type bits into a discount type and a
 * stored percent into display text. Only the exchange of two rows opens a transaction here; the
 * other writes are single statements.
 */
#include "contacts/data/rvlnDiscountStore.h"

#include "contacts/db/rvln_util.h"
#include "foundation/fParse.h"

#include <QVariant>

namespace rvln {

namespace {

// The columns a row is read and written with, DiscountID first.
const QString kColumns = QStringLiteral(
    "DiscountID,Name,ContactID,DiscountType,ArticleManufacturer,ArticleProgram,ArticleSpec,ArticleFeatures,"
    "DiscountRel,IsHidden,ValidFrom,ValidUntil,Comment");
// Every column but DiscountID, as the exchange moves them.
const QStringList kContentColumns = {
    QStringLiteral("Name"), QStringLiteral("ContactID"), QStringLiteral("DiscountType"),
    QStringLiteral("ArticleManufacturer"), QStringLiteral("ArticleProgram"), QStringLiteral("ArticleSpec"),
    QStringLiteral("ArticleFeatures"), QStringLiteral("DiscountRel"), QStringLiteral("IsHidden"),
    QStringLiteral("ValidFrom"), QStringLiteral("ValidUntil"), QStringLiteral("Comment")};

// The bits combine, so a contact can be of several kinds at once: 5 is customer and manufacturer,
// and isCustomerLike and isVendorLike both hold for it.
constexpr qint64 kCustomerBit = 1;
constexpr qint64 kDistributorBit = 2;
constexpr qint64 kManufacturerBit = 4;
constexpr qint64 kPrivateBit = 16;

// pQuery must stand on a row selected with kColumns. The indexes are positions in that list, so a
// column inserted in the middle shifts all the later ones.
TDiscountRow rowOf(const SqliteStatement& pQuery)
{
    TDiscountRow row;
    row.DiscountID = pQuery.int64(0);
    row.Name = pQuery.text(1);
    // NULL becomes -1, the struct's own default, instead of an id that might be looked up.
    row.ContactID = pQuery.isNull(2) ? -1 : pQuery.int64(2);
    row.DiscountType = static_cast<int>(pQuery.int64(3));
    row.ArticleManufacturer = pQuery.text(4);
    row.ArticleProgram = pQuery.text(5);
    row.ArticleSpec = pQuery.text(6);
    row.ArticleFeatures = pQuery.text(7);
    row.DiscountRel = pQuery.text(8);
    row.IsHidden = pQuery.text(9);
    row.ValidFrom = pQuery.text(10);
    row.ValidUntil = pQuery.text(11);
    row.Comment = pQuery.text(12);
    return row;
}

} // namespace

bool isCustomerLike(qint64 pContactType)
{
    return (pContactType & (kCustomerBit | kPrivateBit)) != 0;
}

bool isVendorLike(qint64 pContactType)
{
    return (pContactType & (kDistributorBit | kManufacturerBit)) != 0;
}

int newDiscountType(qint64 pContactType)
{
    // The vendor test decides alone, so a contact of both kinds gets the vendor type: 3 (customer
    // and distributor) gives kVendorDiscount, while 0 or 8 gives kCustomerDiscount.
    return isVendorLike(pContactType) ? kVendorDiscount : kCustomerDiscount;
}

QString discountAmountText(const QString& pStored, QChar pDecimalSeparator)
{
    double value = 0;
    if (!dbTextToPercent(pStored, value))
        return pStored + u'%';
    // With a comma as separator, a stored 12.5 is shown as 12,5%.
    return floatToGeneralPointStr(value).replace(u'.', pDecimalSeparator) + u'%';
}

qint64 TDiscountStore::firstDiscountOf(qint64 pContactID)
{
    // Unlike discountsOf, this does not ask for DiscountID > 0, so a row left out of that list can
    // still be the answer here.
    SqliteStatement q(FDb, QStringLiteral("SELECT DiscountID FROM Discounts WHERE ContactID = ?1 LIMIT 1"));
    q.bindInt(1, pContactID);
    return q.next() ? q.int64(0) : -1;
}

std::optional<TDiscountRow> TDiscountStore::read(qint64 pDiscountID)
{
    SqliteStatement q(FDb, QStringLiteral("SELECT %1 FROM Discounts WHERE DiscountID = ?1").arg(kColumns));
    q.bindInt(1, pDiscountID);
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

QList<TDiscountRow> TDiscountStore::discountsOf(qint64 pContactID)
{
    SqliteStatement q(FDb, QStringLiteral("SELECT %1 FROM Discounts WHERE ContactID = ?1 AND DiscountID > 0 "
                                          "ORDER BY DiscountID")
                               .arg(kColumns));
    q.bindInt(1, pContactID);
    QList<TDiscountRow> rows;
    while (q.next())
        rows << rowOf(q);
    return rows;
}

qint64 TDiscountStore::contactType(qint64 pContactID)
{
    SqliteStatement q(FDb, QStringLiteral("SELECT ContactType FROM Contacts WHERE ContactID = ?1"));
    q.bindInt(1, pContactID);
    // A missing contact and a NULL type both give 0, which has no kind bit set; newDiscountType
    // then answers the customer type.
    return q.next() && !q.isNull(0) ? q.int64(0) : 0;
}

void TDiscountStore::write(const TDiscountRow& pRow)
{
    // The id is ?1 and serves only the WHERE clause; the other parameters follow the order of
    // kColumns. An id without a row updates nothing, and SQLite does not count that as an error.
    SqliteStatement q(FDb, QStringLiteral("UPDATE Discounts SET Name = ?2, ContactID = ?3, DiscountType = ?4, "
                                          "ArticleManufacturer = ?5, ArticleProgram = ?6, ArticleSpec = ?7, "
                                          "ArticleFeatures = ?8, DiscountRel = ?9, IsHidden = ?10, ValidFrom = ?11, "
                                          "ValidUntil = ?12, Comment = ?13 WHERE DiscountID = ?1"));
    q.bindInt(1, pRow.DiscountID)
        .bindText(2, pRow.Name)
        .bindInt(3, pRow.ContactID)
        .bindInt(4, pRow.DiscountType)
        .bindText(5, pRow.ArticleManufacturer)
        .bindText(6, pRow.ArticleProgram)
        .bindText(7, pRow.ArticleSpec)
        .bindText(8, pRow.ArticleFeatures)
        .bindText(9, pRow.DiscountRel)
        .bindText(10, pRow.IsHidden)
        .bindText(11, pRow.ValidFrom)
        .bindText(12, pRow.ValidUntil)
        .bindText(13, pRow.Comment);
    q.run();
}

qint64 TDiscountStore::append(qint64 pContactID, int pDiscountType)
{
    SqliteStatement q(FDb, QStringLiteral("INSERT INTO Discounts (ContactID, DiscountType) VALUES (?1, ?2)"));
    q.bindInt(1, pContactID).bindInt(2, pDiscountType);
    q.run();
    // This is the rowid of the latest insert on the connection, so it must be fetched before
    // anything else inserts. It equals the DiscountID when that column is the table's integer
    // primary key.
    return FDb.lastInsertRowId();
}

void TDiscountStore::remove(qint64 pDiscountID)
{
    SqliteStatement q(FDb, QStringLiteral("DELETE FROM Discounts WHERE DiscountID = ?1"));
    q.bindInt(1, pDiscountID);
    q.run();
}

void TDiscountStore::exchange(qint64 pFirstID, qint64 pSecondID)
{
    const QString columns = kContentColumns.join(u',');
    // Carries the values as QVariant rather than through rowOf, which would turn a NULL ContactID
    // into -1. An empty list means that there is no such row.
    auto contentOf = [&](qint64 pID) {
        SqliteStatement q(FDb, QStringLiteral("SELECT %1 FROM Discounts WHERE DiscountID = ?1").arg(columns));
        q.bindInt(1, pID);
        QList<QVariant> values;
        if (q.next()) {
            for (int c = 0; c < q.columnCount(); ++c)
                values << q.value(c);
        }
        return values;
    };
    QStringList assignments;
    // Parameter numbers run two ahead of the list index because ?1 is the id: index 0 gives "Name
    // = ?2" and index 11 gives "Comment = ?13". The SELECT in contentOf uses the same list, so
    // value c fits parameter c + 2.
    for (int c = 0; c < kContentColumns.size(); ++c)
        assignments << QStringLiteral("%1 = ?%2").arg(kContentColumns[c]).arg(c + 2);
    const QString update =
        QStringLiteral("UPDATE Discounts SET %1 WHERE DiscountID = ?1").arg(assignments.join(QStringLiteral(", ")));
    auto store = [&](qint64 pID, const QList<QVariant>& pValues) {
        SqliteStatement q(FDb, update);
        q.bindInt(1, pID);
        for (int c = 0; c < pValues.size(); ++c)
            q.bindValue(c + 2, pValues[c]);
        q.run();
    };

    SqliteTransaction transaction(FDb);
    // Both contents are read before either row is written; after the first store, the old content
    // of pFirstID exists only in this list.
    const QList<QVariant> first = contentOf(pFirstID);
    const QList<QVariant> second = contentOf(pSecondID);
    // If either id has no row, the exchange ends before any write and without a commit.
    if (first.isEmpty() || second.isEmpty())
        return;
    store(pFirstID, second);
    store(pSecondID, first);
    transaction.commit();
}

} // namespace rvln
