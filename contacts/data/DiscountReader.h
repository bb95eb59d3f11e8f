#pragma once
// Reads the discounts that apply to one article today from a contact database file: the customer discounts of a
// contact (by its ContactUID) and the vendor discounts of a manufacturer, in DiscountID order. The file is opened
// read-only (several connections to one file may be open at once; a missing file is an error, never created).
//
// DiscountConnection keeps one such connection with its prepared statements from one read to the next, for
// the contact manager's COM object, which is asked once or twice per basket item: it is reopened when the path
// changes or the file at the path is no longer the same file (device, inode, modification time or size differ),
// and it holds no lock between reads. It keeps no state but the connection and statements, so every read gives
// what a fresh connection would. The free functions open a connection of their own and close it before returning.
// Depends on the SQLite wrapper and the matching rules; no COM here.

#include "contacts/data/DiscountMatch.h"
#include "contacts/db/SqliteDatabase.h"

#include <QList>
#include <QString>

#include <memory>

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

class DiscountConnection {
public:
    DiscountConnection();
    ~DiscountConnection();
    DiscountConnection(const DiscountConnection&) = delete;
    DiscountConnection& operator=(const DiscountConnection&) = delete;

    // Throw rvln::SqliteError when the file cannot be read (missing, damaged, a table or column missing), and
    // std::runtime_error for an empty path; the connection is closed then.
    QList<DiscountLine> readCustomerDiscounts(const QString& databasePath, const QString& contactUID,
                                              const ArticleIdentity& article, DayNumber today);
    QList<DiscountLine> readVendorDiscounts(const QString& databasePath, const ArticleIdentity& article,
                                            DayNumber today);

    void close();
    // The file of the open connection; empty when none is open.
    const QString& path() const { return FPath; }
    // How often a connection was opened (for tests: a read of the same unchanged file opens none).
    int opens() const { return FOpens; }

private:
    struct Statements;
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = -1;
        bool operator==(const FileIdentity&) const = default;
    };

    // The statements on a connection to the file at pPath as it is now.
    Statements& statementsFor(const QString& pPath);

    rvln::SqliteDatabase FDb;
    std::unique_ptr<Statements> FStatements;
    QString FPath;
    FileIdentity FFile;
    int FOpens = 0;
};

// Each opens its own connection and closes it; errors as DiscountConnection's.
QList<DiscountLine> readCustomerDiscounts(const QString& databasePath, const QString& contactUID,
                                          const ArticleIdentity& article, DayNumber today);
QList<DiscountLine> readVendorDiscounts(const QString& databasePath, const ArticleIdentity& article,
                                        DayNumber today);

} // namespace discount
