/*
 * Selects candidate discount rows from a contact database by contact or manufacturer and keeps
 * those that pass acceptDiscountRow. A read goes through statementsFor, which either hands back
 * the prepared statements of the open connection or replaces the connection; the read then binds
 * its values and steps the rows in acceptedLines. The statements refer to the database object held
 * beside them, so they must be destroyed before it is closed. A read that throws closes the
 * connection, and the next one starts anew.
 */
#include "contacts/data/DiscountReader.h"

#include "contacts/data/ActiveDatabase.h"

#include <QDate>
#include <QFile>

#include <sys/stat.h>

namespace discount {

namespace {

// Values of the DiscountType column, bound as the second parameter of the discount statements.
constexpr int kCustomerDiscount = 1;
constexpr int kVendorDiscount = 2;

// Columns in the order the statements below name them.
constexpr const char* kDiscountColumns =
    "DiscountID, Name, ArticleManufacturer, ArticleProgram, ArticleSpec, ArticleFeatures, DiscountRel, IsHidden, "
    "ValidFrom, ValidUntil";

// The columns the acceptance tests read. The others (name, percent, hidden flag) are read only for accepted rows:
// most candidate rows are rejected, and reading a stored number as text makes the engine format it.
DiscountRow candidateOf(const rvln::SqliteStatement& q)
{
    // The indexes are positions in kDiscountColumns, so reordering that list means changing them
    // here and in acceptedLines. Fields 1, 6 and 7 stay unset in the candidate.
    DiscountRow row;
    row.discountId = q.int64(0);
    row.articleManufacturer = q.text(2);
    row.articleProgram = q.text(3);
    row.articleSpec = q.text(4);
    row.articleFeatures = q.text(5);
    row.validFrom = q.text(8);
    row.validUntil = q.text(9);
    return row;
}

// Resets the statement on every way out, so a kept connection holds no read lock between reads.
class StatementRun {
public:
    // Holds a reference only, so the statement must outlive this object.
    explicit StatementRun(rvln::SqliteStatement& pStatement) : FStatement(pStatement) {}
    ~StatementRun() { FStatement.reset(); }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;
    rvln::SqliteStatement& operator*() const { return FStatement; }

private:
    rvln::SqliteStatement& FStatement;
};

QList<DiscountLine> acceptedLines(rvln::SqliteStatement& q, const ArticleIdentity& article, DiscountKind kind,
                                  DayNumber today)
{
    QList<DiscountLine> lines;
    while (q.next()) {
        const DiscountRow row = candidateOf(q);
        if (!acceptDiscountRow(row, article, kind, today))
            continue;
        // Reads the remaining columns while the statement still stands on this row, before next()
        // moves on. Any IsHidden text other than "1" leaves the line visible.
        lines.append({row.discountId, q.text(1).trimmed(), parseDiscountValue(q.text(6)), q.text(7) != u"1"});
    }
    return lines;
}

} // namespace

DayNumber today()
{
    // The date is taken once, so a change of day between the three calls below cannot mix two
    // dates.
    const QDate now = QDate::currentDate();
    return dayNumberOf(now.year(), now.month(), now.day());
}

// ---- DiscountConnection ----

// Each statement is prepared on its first use, so a read needs exactly the tables a fresh connection's read would.
struct DiscountConnection::Statements {
    explicit Statements(rvln::SqliteDatabase& pDb) : db(pDb) {}

    rvln::SqliteStatement& contact()
    {
        // When several contacts share the UID, the one with the lowest ContactID is used.
        return prepared(FContact, QStringLiteral("SELECT ContactID FROM Contacts WHERE ContactUID = ?1 "
                                                 "ORDER BY ContactID LIMIT 1"));
    }
    rvln::SqliteStatement& customer()
    {
        // The marker %1 is filled with the constant column list; the values themselves go in as
        // bound parameters.
        return prepared(FCustomer, QStringLiteral("SELECT %1 FROM Discounts WHERE ContactID = ?1 "
                                                  "AND DiscountType = ?2 ORDER BY DiscountID")
                                       .arg(QLatin1String(kDiscountColumns)));
    }
    // The manufacturer column of a vendor row is compared as a whole: no list, no wildcard.
    rvln::SqliteStatement& vendor()
    {
        return prepared(FVendor, QStringLiteral("SELECT %1 FROM Discounts WHERE ArticleManufacturer = ?1 "
                                                "AND DiscountType = ?2 ORDER BY DiscountID")
                                     .arg(QLatin1String(kDiscountColumns)));
    }

private:
    rvln::SqliteStatement& prepared(std::unique_ptr<rvln::SqliteStatement>& pSlot, const QString& pSql)
    {
        // A failed preparation throws before the slot is assigned, so the slot stays empty.
        if (!pSlot)
            pSlot = std::make_unique<rvln::SqliteStatement>(db, pSql);
        return *pSlot;
    }

    // Not owned: this is the FDb of the enclosing connection, which must stay in place while the
    // statements exist.
    rvln::SqliteDatabase& db;
    std::unique_ptr<rvln::SqliteStatement> FContact;
    std::unique_ptr<rvln::SqliteStatement> FCustomer;
    std::unique_ptr<rvln::SqliteStatement> FVendor;
};

// Constructor and destructor are defined here because the header knows Statements only by its
// declaration, and unique_ptr needs the full type to delete it.
DiscountConnection::DiscountConnection() = default;

DiscountConnection::~DiscountConnection()
{
    close();
}

void DiscountConnection::close()
{
    // The statements go first, since they belong to the database that is closed next. Calling
    // close() again on a closed connection finds everything already empty.
    FStatements.reset();
    FDb.close();
    FPath.clear();
    FFile = {};
}

DiscountConnection::Statements& DiscountConnection::statementsFor(const QString& pPath)
{
    // The size starts at -1 and keeps that value when the path is empty or stat fails, which marks
    // the identity as unknown.
    FileIdentity file;
    struct stat info {};
    if (!pPath.isEmpty() && ::stat(QFile::encodeName(pPath).constData(), &info) == 0) {
        file.device = static_cast<quint64>(info.st_dev);
        file.inode = static_cast<quint64>(info.st_ino);
        // Seconds and nanoseconds are joined into one number, so two writes within the same second
        // can still be told apart where the file system records it.
        file.modifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        file.size = static_cast<qint64>(info.st_size);
    }
    // The size test is needed because two failed stat calls would give equal identities and the
    // old connection would be kept for a file that cannot be examined.
    if (FStatements && FDb.connected() && pPath == FPath && file == FFile && file.size >= 0)
        return *FStatements;
    close();
    // Opening reports a missing or unreadable file as a fresh connection would.
    openActiveDatabase(FDb, pPath);
    // Reached only when opening did not throw, so failed attempts are not counted.
    ++FOpens;
    FStatements = std::make_unique<Statements>(FDb);
    FPath = pPath;
    // This identity was taken before the file was opened. If the file changed in between, the next
    // read sees a difference and opens again.
    FFile = file;
    return *FStatements;
}

QList<DiscountLine> DiscountConnection::readCustomerDiscounts(const QString& databasePath,
                                                              const QString& contactUID,
                                                              const ArticleIdentity& article, DayNumber today)
{
    try {
        Statements& s = statementsFor(databasePath);
        qint64 contactId = 0;
        {
            // The block ends the contact lookup, and its StatementRun resets that statement,
            // before the discount query starts.
            const StatementRun q(s.contact());
            (*q).bindText(1, contactUID);
            // An unknown contact is no error: the list is empty and the connection stays open.
            if (!(*q).next())
                return {};
            contactId = (*q).int64(0);
        }
        const StatementRun q(s.customer());
        (*q).bindInt(1, contactId).bindInt(2, kCustomerDiscount);
        return acceptedLines(*q, article, DiscountKind::Customer, today);
    } catch (...) {
        // The StatementRun objects are already destroyed when the handler runs, so their resets
        // reach live statements before close() deletes them.
        close();
        throw;
    }
}

QList<DiscountLine> DiscountConnection::readVendorDiscounts(const QString& databasePath,
                                                            const ArticleIdentity& article, DayNumber today)
{
    try {
        Statements& s = statementsFor(databasePath);
        // The manufacturer is compared here in SQL, which is why matchesArticle leaves that column
        // out for vendor rows.
        const StatementRun q(s.vendor());
        (*q).bindText(1, article.manufacturerId).bindInt(2, kVendorDiscount);
        return acceptedLines(*q, article, DiscountKind::Vendor, today);
    } catch (...) {
        close();
        throw;
    }
}

// ---- one connection per read ----

QList<DiscountLine> readCustomerDiscounts(const QString& databasePath, const QString& contactUID,
                                          const ArticleIdentity& article, DayNumber today)
{
    // The connection is local, so its destructor closes the file on return and also when the read
    // throws.
    DiscountConnection connection;
    return connection.readCustomerDiscounts(databasePath, contactUID, article, today);
}

QList<DiscountLine> readVendorDiscounts(const QString& databasePath, const ArticleIdentity& article,
                                        DayNumber today)
{
    DiscountConnection connection;
    return connection.readVendorDiscounts(databasePath, article, today);
}

} // namespace discount
