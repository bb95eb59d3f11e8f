// rolvane-sampledb: builds the demo's contact database. The file is made by the contact manager's own creation
// routine (tables, initial rows and settings of the current structure version), then filled with two contacts,
// customer discounts for the first one and vendor discounts per manufacturer, with article dependencies and
// validity dates around today, so that the demo shows which rows the matching accepts.
//
// Usage: rolvane-sampledb FILE. An existing file is replaced only once the new one is complete. Exit code 0 on
// success, 1 with a message on standard error otherwise. The contact UID of the customer is the one the sample
// project names as its active contact.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnNewDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QString>

#include <cstdio>

namespace {

constexpr int kCustomerDiscount = 1;
constexpr int kVendorDiscount = 2;

struct SampleDiscount {
    const char* Name;
    int Type;
    const char* Manufacturer;
    const char* Program;
    const char* Spec;
    const char* Features;
    const char* Value; // stored as text with "."
    bool Hidden;
    int ValidFromDays; // relative to today; kOpen for no bound
    int ValidUntilDays;
};

constexpr int kOpen = 100000;

// Customer rows belong to the first contact; vendor rows are found by their manufacturer.
constexpr SampleDiscount kDiscounts[] = {
    {"Keller framework agreement", kCustomerDiscount, "", "", "", "", "4", false, -30, 335},
    {"Desk programme bonus", kCustomerDiscount, "NORDWERK", "ND", "", "", "2.5", false, kOpen, kOpen},
    {"Seating, black fabric", kCustomerDiscount, "SED*", "", "SX-??", "", "1.5", true, kOpen, kOpen},
    {"Last year's agreement", kCustomerDiscount, "*", "", "", "", "9", false, -400, -35},
    {"NORDWERK dealer base", kVendorDiscount, "NORDWERK", "", "", "", "38", false, kOpen, kOpen},
    {"NORDWERK oak promotion", kVendorDiscount, "NORDWERK", "ND", "", "OAK,WAL*", "3", false, -1, 60},
    {"NORDWERK next season", kVendorDiscount, "NORDWERK", "", "", "", "6", false, 30, kOpen},
    {"SEDIA dealer base", kVendorDiscount, "SEDIA", "", "", "", "33.5", false, kOpen, kOpen},
    {"SEDIA volume bonus", kVendorDiscount, "SEDIA", "SX", "", "", "2", true, kOpen, kOpen},
};

QString storedDate(int pDays)
{
    if (pDays == kOpen)
        return QString();
    return QDate::currentDate().addDays(pDays).toString(QStringLiteral("dd.MM.yyyy"));
}

void insertContact(rvln::SqliteDatabase& pDb, qint64 pId, const QString& pShortName, const QString& pUid,
                   const QString& pStreet, const QString& pPostcode, const QString& pCity, const QString& pCountry)
{
    rvln::SqliteStatement contact(
        pDb, QStringLiteral("INSERT INTO Contacts (ContactID, ShortName, ContactType, SectorID, ContactUID) "
                            "VALUES (?, ?, 0, 1, ?)"));
    contact.bindInt(1, pId).bindText(2, pShortName).bindText(3, pUid).run();
    rvln::SqliteStatement address(
        pDb, QStringLiteral("INSERT INTO Addresses (ContactID, Name, Street, Postcode, City, Country, AddressType) "
                            "VALUES (?, ?, ?, ?, ?, ?, 0)"));
    address.bindInt(1, pId).bindText(2, pShortName).bindText(3, pStreet).bindText(4, pPostcode);
    address.bindText(5, pCity).bindText(6, pCountry).run();
}

void fill(rvln::SqliteDatabase& pDb)
{
    pDb.execute(QStringLiteral("BEGIN"));
    insertContact(pDb, 1, QStringLiteral("Keller Consulting Ltd"),
                  QStringLiteral("{6A1F3C2E-8B4D-4E59-9C71-2D5E8F0A3B17}"), QStringLiteral("Harbour Road 12"),
                  QStringLiteral("88131"), QStringLiteral("Lindau"), QStringLiteral("DE"));
    insertContact(pDb, 2, QStringLiteral("Berg Architects"), QStringLiteral("{0C4E8A57-3D21-4B9F-A6E0-71F2B5C8D934}"),
                  QStringLiteral("Lake Street 3"), QStringLiteral("78462"), QStringLiteral("Konstanz"),
                  QStringLiteral("DE"));
    rvln::SqliteStatement discount(
        pDb, QStringLiteral("INSERT INTO Discounts (Name, ContactID, DiscountType, ArticleManufacturer, "
                            "ArticleProgram, ArticleSpec, ArticleFeatures, DiscountRel, IsHidden, ValidFrom, "
                            "ValidUntil) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const SampleDiscount& row : kDiscounts) {
        discount.reset();
        discount.bindText(1, QString::fromUtf8(row.Name));
        if (row.Type == kCustomerDiscount)
            discount.bindInt(2, 1);
        else
            discount.bindNull(2);
        discount.bindInt(3, row.Type);
        discount.bindText(4, QString::fromUtf8(row.Manufacturer));
        discount.bindText(5, QString::fromUtf8(row.Program));
        discount.bindText(6, QString::fromUtf8(row.Spec));
        discount.bindText(7, QString::fromUtf8(row.Features));
        discount.bindText(8, QString::fromUtf8(row.Value));
        discount.bindText(9, row.Hidden ? QStringLiteral("1") : QStringLiteral("0"));
        discount.bindText(10, storedDate(row.ValidFromDays));
        discount.bindText(11, storedDate(row.ValidUntilDays));
        discount.run();
    }
    pDb.execute(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: rolvane-sampledb FILE\n");
        return 1;
    }
    // The filled file is built beside the target and renamed into place: a failure leaves the target untouched.
    const QString target = rvln::newDatabasePath(args.at(1));
    const QString building = target + QStringLiteral(".building.sqb");
    const rvln::TNewDatabaseOutcome outcome = rvln::createDatabaseFile(building, rvln::TNewDatabasePresets());
    if (outcome.Result != rvln::TNewDatabaseResult::Created) {
        std::fprintf(stderr, "rolvane-sampledb: %s\n", outcome.Message.toUtf8().constData());
        return 1;
    }
    try {
        rvln::SqliteDatabase db(building, rvln::TOpenMode::MustExist);
        fill(db);
        db.close();
    } catch (const rvln::SqliteError& e) {
        std::fprintf(stderr, "rolvane-sampledb: %s\n", e.message().toUtf8().constData());
        QFile::remove(building);
        return 1;
    }
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0) {
        std::fprintf(stderr, "rolvane-sampledb: cannot write %s\n", target.toUtf8().constData());
        QFile::remove(building);
        return 1;
    }
    std::printf("%s\n", target.toUtf8().constData());
    return 0;
}
