#include "contacts/data/DiscountReader.h"

#include "contacts/data/ActiveDatabase.h"
#include "contacts/db/SqliteDatabase.h"

#include <QDate>

namespace discount {

namespace {

constexpr int kCustomerDiscount = 1;
constexpr int kVendorDiscount = 2;

// Columns in the order the statement below names them.
constexpr const char* kDiscountColumns =
    "DiscountID, Name, ArticleManufacturer, ArticleProgram, ArticleSpec, ArticleFeatures, DiscountRel, IsHidden, "
    "ValidFrom, ValidUntil";

DiscountRow rowOf(const rvln::SqliteStatement& q)
{
    DiscountRow row;
    row.discountId = q.int64(0);
    row.name = q.text(1);
    row.articleManufacturer = q.text(2);
    row.articleProgram = q.text(3);
    row.articleSpec = q.text(4);
    row.articleFeatures = q.text(5);
    row.discountRel = q.text(6);
    row.isHidden = q.text(7);
    row.validFrom = q.text(8);
    row.validUntil = q.text(9);
    return row;
}

QList<DiscountLine> acceptedLines(rvln::SqliteStatement& q, const ArticleIdentity& article, DiscountKind kind,
                                  DayNumber today)
{
    QList<DiscountLine> lines;
    while (q.next()) {
        const DiscountRow row = rowOf(q);
        if (!acceptDiscountRow(row, article, kind, today))
            continue;
        lines.append({row.discountId, row.name.trimmed(), parseDiscountValue(row.discountRel),
                      row.isHidden != u"1"});
    }
    return lines;
}

} // namespace

DayNumber today()
{
    const QDate now = QDate::currentDate();
    return dayNumberOf(now.year(), now.month(), now.day());
}

QList<DiscountLine> readCustomerDiscounts(const QString& databasePath, const QString& contactUID,
                                          const ArticleIdentity& article, DayNumber today)
{
    rvln::SqliteDatabase db;
    openActiveDatabase(db, databasePath);
    qint64 contactId = 0;
    {
        rvln::SqliteStatement q(db, QStringLiteral("SELECT ContactID FROM Contacts WHERE ContactUID = ?1 "
                                                   "ORDER BY ContactID LIMIT 1"));
        q.bindText(1, contactUID);
        if (!q.next())
            return {};
        contactId = q.int64(0);
    }
    rvln::SqliteStatement q(db, QStringLiteral("SELECT %1 FROM Discounts WHERE ContactID = ?1 AND DiscountType = ?2 "
                                               "ORDER BY DiscountID")
                                    .arg(QLatin1String(kDiscountColumns)));
    q.bindInt(1, contactId).bindInt(2, kCustomerDiscount);
    return acceptedLines(q, article, DiscountKind::Customer, today);
}

QList<DiscountLine> readVendorDiscounts(const QString& databasePath, const ArticleIdentity& article,
                                        DayNumber today)
{
    rvln::SqliteDatabase db;
    openActiveDatabase(db, databasePath);
    // The manufacturer column of a vendor row is compared as a whole: no list, no wildcard.
    rvln::SqliteStatement q(db, QStringLiteral("SELECT %1 FROM Discounts WHERE ArticleManufacturer = ?1 "
                                               "AND DiscountType = ?2 ORDER BY DiscountID")
                                    .arg(QLatin1String(kDiscountColumns)));
    q.bindText(1, article.manufacturerId).bindInt(2, kVendorDiscount);
    return acceptedLines(q, article, DiscountKind::Vendor, today);
}

} // namespace discount
