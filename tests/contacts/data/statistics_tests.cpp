// The statistics report on a new database, on rows that belong to nothing, with a protected file, a stored last
// change and a malformed one.

#include "contacts/data/rvlnStatistics.h"
#include "contacts/db/rvln_util.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace rvln;

// Builds the complete expected report from numbers separated by single spaces: seven totals, four
// unassigned counts and two "without" counts, each in label order. Fewer numbers would index past
// the end of the split list. The result has 22 lines, with the protection text at index 20 and an
// empty line last.
QStringList report(const QString& pPath, const QString& pTotals, const QString& pUnassigned, const QString& pWithout,
                   const char* pProtection)
{
    QStringList lines = {QStringLiteral("Statistics of ") + pPath, QString(), QStringLiteral("Total number of ...")};
    const QStringList totals = pTotals.split(u' ');
    const char* labels[] = {"Contacts", "Sectors", "External IDs", "Addresses", "Persons", "Discounts", "Text blocks"};
    for (int i = 0; i < 7; ++i)
        lines << QStringLiteral("- %1: %2").arg(QLatin1String(labels[i]), totals[i]);
    lines << QString() << QStringLiteral("Number of unassigned ...");
    const QStringList unassigned = pUnassigned.split(u' ');
    const char* kinds[] = {"Sectors", "Addresses", "Persons", "Discounts"};
    for (int i = 0; i < 4; ++i)
        lines << QStringLiteral("- %1: %2").arg(QLatin1String(kinds[i]), unassigned[i]);
    const QStringList without = pWithout.split(u' ');
    lines << QString() << QStringLiteral("Contacts without address: ") + without[0]
          << QStringLiteral("Addresses without person: ") + without[1] << QString()
          << QString::fromLatin1(pProtection) << QString();
    return lines;
}

TEST(Statistics, ANewDatabaseExactly)
{
    testenv::TempDir dir;
    const QString path = dbtest::newDatabase(dir);
    SqliteDatabase db(path, TOpenMode::MustExist);
    // A new database already holds one sector and one external id. With no contact to use it, that
    // sector counts as unassigned. Comparing the whole list also shows that there is no
    // last-change line yet.
    EXPECT_EQ(statisticsReport(&db), report(path, "0 1 1 0 0 0 0", "1 0 0 0", "0 0", "Database is write enabled."));
    // Without a database the report is an empty list, not one with zeros.
    EXPECT_TRUE(statisticsReport(nullptr).isEmpty());
}

TEST(Statistics, RowsThatBelongToNothingAndAProtectedFile)
{
    testenv::TempDir dir;
    testdb::ContactDb file(dbtest::qpath(dir, "c.sqb"));
    // Contact 1 uses sector 1, so sector 2 is the unassigned one. Of the addresses, persons and
    // discounts, one each has a NULL owner. Contact 2 has no address and address 2 no person,
    // which gives the two final counts of 1.
    file.insert("Sectors", {{"SectorID", 1}});
    file.insert("Sectors", {{"SectorID", 2}});
    file.insert("Contacts", {{"ContactID", 1}, {"SectorID", 1}});
    file.insert("Contacts", {{"ContactID", 2}, {"SectorID", QVariant()}}); // a NULL sector hides no other count
    file.insert("Addresses", {{"AddressID", 1}, {"ContactID", 1}});
    file.insert("Addresses", {{"AddressID", 2}, {"ContactID", QVariant()}});
    file.insert("Persons", {{"AddressID", 1}});
    file.insert("Persons", {{"AddressID", QVariant()}});
    file.insert("Discounts", {{"ContactID", QVariant()}});
    file.insert("Textblocks", {{"ShortName", "t"}});
    file.setSetting("WriteEnabled", QStringLiteral("0"));
    EXPECT_EQ(statisticsReport(&file.db()), report(file.db().path(), "2 2 0 2 2 1 1", "1 1 1 1", "1 1",
                                                   "Database is write protected."));
    // With the setting gone altogether the file still counts as protected: only a stored value can
    // enable writing. Index 20 is the protection line.
    file.execute("DELETE FROM IntSettings WHERE Key = 'WriteEnabled'");
    EXPECT_EQ(statisticsReport(&file.db()).value(20), QStringLiteral("Database is write protected."));
}

TEST(Statistics, TheLastChangeLine)
{
    // The stored form is day, month, year, hour, minute and second. A value that is no real
    // moment, such as 31 February or hour 25, is shown as stored instead of being dropped or
    // shifted to a valid date.
    const std::pair<const char*, const char*> cases[] = {
        {"05.03.2024.17.45.09", "Last modification: 2024-03-05 17:45:09"},
        {"31.12.1999.23.59.59", "Last modification: 1999-12-31 23:59:59"},
        {"garbage", "Last modification: garbage"},
        {"31.02.2024.10.00.00", "Last modification: 31.02.2024.10.00.00"},
        {"05.03.2024.25.00.00", "Last modification: 05.03.2024.25.00.00"},
        {"", "Last modification: "},
    };
    testenv::TempDir dir;
    testdb::ContactDb file(dbtest::qpath(dir, "c.sqb"));
    // Without the setting the report ends with its empty line, at 22 lines.
    EXPECT_NE(statisticsReport(&file.db()).last(), QStringLiteral("Last modification"));
    EXPECT_EQ(statisticsReport(&file.db()).size(), 22); // no LastChange line
    for (const auto& [stored, line] : cases) {
        file.setSetting("LastChange", QString::fromLatin1(stored));
        const QStringList lines = statisticsReport(&file.db());
        // A stored value adds exactly one line, even when it is empty, so an empty setting differs
        // from a missing one.
        EXPECT_EQ(lines.size(), 23) << stored;
        EXPECT_EQ(lines.last(), QString::fromLatin1(line)) << stored;
    }
    // What stampLastChange writes reads back.
    stampLastChange(&file.db());
    // Only today's date is looked for, since the test does not know the time of day that was
    // written. The ISO form proves that the stamp was parsed and not merely echoed.
    EXPECT_TRUE(statisticsReport(&file.db()).last().contains(QDate::currentDate().toString(u"yyyy-MM-dd")));
}

} // namespace
