// csv-export-bench: times the contact manager's CSV export of a generated contact database against the sqlite3
// command-line shell running the same SELECT DISTINCT in list mode with ";" between fields and CR LF after each
// line, which is the export's format byte for byte. Both outputs are compared after sorting their lines (the
// export imposes no order). The database is made with the contact manager's own creation routine and holds the
// given number of contacts (100,000 unless told), each with an external ID, a sector, an address, a person and a
// discount; every box of the export is checked.
//
// Usage: csv-export-bench [CONTACTS [FOLDER]]. FOLDER keeps the database and both outputs; without it a temporary
// folder is used and removed. Prints both times (best of three runs) and their ratio; exit code 0 when the outputs
// are identical, 1 when they differ, 2 when a step failed.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnNewDatabase.h"
#include "contacts/db/rvln_util.h"
#include "contacts/io/rvlnCsvExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 3;
constexpr int kSectors = 20;

void fill(rvln::SqliteDatabase& pDb, int pContacts)
{
    const auto run = [](rvln::SqliteStatement& pStatement) {
        pStatement.run();
        pStatement.reset();
    };
    rvln::SqliteTransaction transaction(pDb);
    rvln::SqliteStatement sector(pDb, QStringLiteral("INSERT INTO Sectors (SectorID, SectorName, Comment) "
                                                     "VALUES (?1, ?2, 'Branch')"));
    for (int s = 2; s <= kSectors; ++s) {
        sector.bindInt(1, s).bindText(2, QStringLiteral("Sector %1").arg(s));
        run(sector);
    }
    rvln::SqliteStatement contact(pDb, QStringLiteral("INSERT INTO Contacts (ContactID, ShortName, ContactType, "
                                                      "SectorID, ContactUID, UStID) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    rvln::SqliteStatement external(pDb, QStringLiteral("INSERT INTO ExternalIDs (ContactID, ExternalID) VALUES (?1, ?2)"));
    rvln::SqliteStatement address(pDb, QStringLiteral("INSERT INTO Addresses (AddressID, ContactID, Name, Street, "
                                                      "Postcode, Postbox, City, Country, AddressType) "
                                                      "VALUES (?1, ?1, ?2, ?3, ?4, '', ?5, 'DE', 1)"));
    rvln::SqliteStatement person(pDb, QStringLiteral("INSERT INTO Persons (AddressID, Name, Forename, Title, Job, "
                                                     "Department, Gender, Birthdate, Language, Phone1, Phone2, EMail1) "
                                                     "VALUES (?1, ?2, ?3, 'Dr.', 'Buyer', 'Purchasing', ?4, ?5, 'de', "
                                                     "?6, ?7, ?8)"));
    rvln::SqliteStatement discount(pDb, QStringLiteral("INSERT INTO Discounts (Name, ContactID, DiscountType, "
                                                       "ArticleManufacturer, ArticleProgram, DiscountRel, IsHidden, "
                                                       "ValidFrom, ValidUntil, Comment) VALUES (?1, ?2, 1, 'NORDWERK', "
                                                       "'ND*', ?3, 0, '01.01.2024', '', 'Framework agreement')"));
    for (int i = 1; i <= pContacts; ++i) {
        const QString number = QString::number(i);
        contact.bindInt(1, i).bindText(2, QStringLiteral("Kontakt ") + number).bindInt(3, 1 + i % 31);
        contact.bindInt(4, 1 + i % kSectors).bindText(5, rvln::newContactUID());
        contact.bindText(6, QStringLiteral("DE%1").arg(i, 9, 10, QLatin1Char('0')));
        run(contact);
        external.bindInt(1, i).bindText(2, QStringLiteral("K-") + number);
        run(external);
        address.bindInt(1, i).bindText(2, QStringLiteral("Müller & Söhne ") + number);
        address.bindText(3, QStringLiteral("Hauptstraße ") + QString::number(1 + i % 200));
        address.bindText(4, QString::number(10000 + i % 89999)).bindText(5, QStringLiteral("Köln"));
        run(address);
        person.bindInt(1, i).bindText(2, QStringLiteral("Name") + number).bindText(3, QStringLiteral("Eva"));
        person.bindText(4, i % 2 ? QStringLiteral("f") : QStringLiteral("m"));
        person.bindText(5, QStringLiteral("%1.%2.19%3").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                               .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                               .arg(50 + i % 50));
        person.bindText(6, QStringLiteral("0221 ") + number).bindText(7, QStringLiteral("0171 ") + number);
        person.bindText(8, QStringLiteral("name%1@example.org").arg(i));
        run(person);
        discount.bindText(1, QStringLiteral("Rabatt ") + number).bindInt(2, i);
        discount.bindReal(3, (i % 40) / 4.0);
        run(discount);
    }
    transaction.commit();
}

// The fastest of kRuns runs, in milliseconds; -1 when a run failed.
double best(const std::function<bool()>& pRun)
{
    double fastest = -1;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!pRun())
            return -1;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        fastest = fastest < 0 ? ms : std::min(fastest, ms);
    }
    return fastest;
}

QList<QByteArray> sortedLines(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int contacts = args.size() > 1 ? args[1].toInt() : 100000;
    QTemporaryDir scratch;
    const QString folder = args.size() > 2 ? args[2] : scratch.path();
    const QString database = folder + QStringLiteral("/bench.sqb");
    const QString ours = folder + QStringLiteral("/export.csv");
    const QString theirs = folder + QStringLiteral("/sqlite3.csv");
    if (contacts <= 0) {
        std::fprintf(stderr, "usage: csv-export-bench [CONTACTS [FOLDER]]\n");
        return 2;
    }

    const rvln::TNewDatabaseOutcome made = rvln::createDatabaseFile(database, rvln::TNewDatabasePresets());
    if (made.Result != rvln::TNewDatabaseResult::Created) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(database), qPrintable(made.Message));
        return 2;
    }
    rvln::SqliteDatabase db(database, rvln::TOpenMode::MustExist);
    try {
        fill(db, contacts);
    } catch (const rvln::SqliteError& error) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(error.message()));
        return 2;
    }

    const rvln::TCsvExportOptions options; // every box checked; no header line, as the shell writes none
    const QString query = rvln::csvExportQuery(db, options);
    qint64 lines = 0;
    const double ourMs = best([&] {
        try {
            lines = rvln::writeCsvExport(db, options, ours);
            return true;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "export failed: %s\n", error.what());
            return false;
        }
    });
    const double theirMs = best([&] {
        QProcess shell;
        shell.setStandardOutputFile(theirs);
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-list"), QStringLiteral("-separator"),
                                                QStringLiteral(";"), QStringLiteral("-newline"),
                                                QStringLiteral("\r\n"), database, query});
        if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed: %s\n", qPrintable(shell.errorString()));
            return false;
        }
        return true;
    });
    if (ourMs < 0 || theirMs < 0)
        return 2;

    const bool identical = sortedLines(ours) == sortedLines(theirs);
    std::printf("contacts %d, lines %lld\n", contacts, static_cast<long long>(lines));
    std::printf("CSV export %.1f ms, sqlite3 shell %.1f ms, ratio %.2f (goal: at most 1.50)\n", ourMs, theirMs,
                ourMs / theirMs);
    std::printf("outputs %s\n", identical ? "identical (lines sorted)" : "DIFFER");
    return identical ? 0 : 1;
}
