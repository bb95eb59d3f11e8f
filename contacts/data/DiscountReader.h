#pragma once
// Reads the discounts that apply to one article today from a contact database file: the customer discounts of a
// contact (by its ContactUID) and the vendor discounts of a manufacturer, in DiscountID order. Each read opens its
// own read-only connection (several connections to one file may be open at once; a missing file is an error,
// never created) and closes it before returning. Used by the contact manager's COM object, which wraps each line
// into a discount object. Depends on the SQLite wrapper and the matching rules; no COM here.

#include "contacts/data/DiscountMatch.h"

#include <QList>
#include <QString>

namespace discount {

// One accepted row as the caller hands it on.
struct DiscountLine {
    qint64 discountId = 0;
    QString caption; // Name without blanks at both ends
    double value = 0; // percent
    bool visible = true;
};

// The calendar day of the current local time.
DayNumber today();

// Throw rvln::SqliteError when the file cannot be read (missing, damaged, a table or column missing).
QList<DiscountLine> readCustomerDiscounts(const QString& databasePath, const QString& contactUID,
                                          const ArticleIdentity& article, DayNumber today);
QList<DiscountLine> readVendorDiscounts(const QString& databasePath, const ArticleIdentity& article,
                                        DayNumber today);

} // namespace discount
