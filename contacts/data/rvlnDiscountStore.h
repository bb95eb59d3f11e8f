#pragma once
// rvlnDiscountStore: the Discounts rows of one contact as the main window's Discounts page edits them: one row
// read and written whole, a new row, a deletion, the exchange of two rows' contents (one transaction, so a failed
// write leaves both as they were), the contact's rows for the list and the contact's kind for the type rule.
// Every supplied value is a bound parameter; failures throw SqliteError. No widgets here.

#include "contacts/db/SqliteDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rvln {

// Stored DiscountType values.
inline constexpr int kCustomerDiscount = 1;
inline constexpr int kVendorDiscount = 2;

// One Discounts row in its stored text forms (DiscountRel with ".", dates "dd.mm.yyyy" or empty, IsHidden "1"/"0").
struct TDiscountRow {
    qint64 DiscountID = -1;
    QString Name;
    qint64 ContactID = -1;
    int DiscountType = 0;
    QString ArticleManufacturer;
    QString ArticleProgram;
    QString ArticleSpec;
    QString ArticleFeatures;
    QString DiscountRel;
    QString IsHidden;
    QString ValidFrom;
    QString ValidUntil;
    QString Comment;
};

// The contact kinds of the type rule, from the ContactType bits (Customer 1, Distributor 2, Manufacturer 4,
// Private 16).
bool isCustomerLike(qint64 pContactType);
bool isVendorLike(qint64 pContactType);
// The type a new discount of a contact gets: vendor for distributors and manufacturers, customer otherwise.
int newDiscountType(qint64 pContactType);

// The list's amount: the stored percent read with "." and written with pDecimalSeparator, then "%"; the stored
// text and "%" when it is no number.
QString discountAmountText(const QString& pStored, QChar pDecimalSeparator);

class TDiscountStore {
public:
    explicit TDiscountStore(SqliteDatabase& pDb) : FDb(pDb) {}

    // The first row of the contact in table order; -1 when it has none.
    qint64 firstDiscountOf(qint64 pContactID);
    std::optional<TDiscountRow> read(qint64 pDiscountID);
    // The contact's rows with DiscountID > 0 in DiscountID order.
    QList<TDiscountRow> discountsOf(qint64 pContactID);
    // ContactType of the contact; 0 when there is no such contact or the value is empty.
    qint64 contactType(qint64 pContactID);

    // Writes every column but DiscountID.
    void write(const TDiscountRow& pRow);
    // A new row of the contact with the type; answers its DiscountID.
    qint64 append(qint64 pContactID, int pDiscountType);
    void remove(qint64 pDiscountID);
    // Exchanges every column but DiscountID between the two rows, both or neither.
    void exchange(qint64 pFirstID, qint64 pSecondID);

private:
    SqliteDatabase& FDb;
};

} // namespace rvln
