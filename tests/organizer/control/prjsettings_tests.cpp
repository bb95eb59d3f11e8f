// The project's Organizer settings without a window: their round trip through the plug-in data of a project, what
// a project without stored settings reads as, and project numbers from the "setup" settings up to the counter's
// last value (the controller's tests run the other numbering cases through a new project).
#include "tests/organizer/data_fixture.h"

#include "organizer/control/OrgPrjSettings.h"

#include "foundation/AppRegistry.h"
#include "foundation/FormatSettings.h"
#include "tests/support/MsgBoxAnswer.h"

#include <QDate>

#include <limits>
#include <optional>

namespace {

// Midnight, because the document holds dates without a time, and such a value compares equal after
// the round trip.
QDateTime day(int pYear, int pMonth, int pDay)
{
    return QDateTime(QDate(pYear, pMonth, pDay), QTime(0, 0));
}

using PrjSettingsTest = BasketDataTest;

TEST_F(PrjSettingsTest, WrittenSettingsReadBackAndLieInTheDocumentsOrder)
{
    TOrgPrjSettings written;
    written.Date = day(2024, 3, 5);
    written.OrderDate = day(2024, 3, 20);
    written.DeliveryDate = day(2024, 4, 30);
    written.State = QStringLiteral("offer sent");
    written.writeToDOM(dom);

    const QString shortDate = moduleFormatSettings().ShortDateFormat;
    // A date is stored twice, as text in the module's short format and as an ISO value: 5 March
    // 2024 has the value 2024-03-05.
    const auto dated = [&](const char* pName, const QDateTime& pDate) {
        return QStringLiteral("%1(text(\"%2\") value(\"%3\"))")
            .arg(QLatin1String(pName), pDate.date().toString(shortDate), pDate.date().toString(Qt::ISODate));
    };
    // The order counts: projectstate comes between date and orderdate, although State was set
    // last.
    EXPECT_EQ(dumpChildren(root().get()),
              QStringLiteral("project(%1 projectstate(text(\"offer sent\")) %2 %3)")
                  .arg(dated("date", written.Date), dated("orderdate", written.OrderDate),
                       dated("deliverydate", written.DeliveryDate)));

    TOrgPrjSettings read;
    // The fallback day differs from the three written dates, so a date taken from it instead of
    // the document would show.
    read.readFromDOM(dom, day(2030, 1, 1));
    EXPECT_EQ(read.Date, written.Date);
    EXPECT_EQ(read.OrderDate, written.OrderDate);
    EXPECT_EQ(read.DeliveryDate, written.DeliveryDate);
    EXPECT_EQ(read.State, written.State);
}

TEST_F(PrjSettingsTest, AProjectWithoutSettingsReadsAsTodayAndGetsItsTextNodes)
{
    TOrgPrjSettings settings;
    // Reading has to replace this, or the state of one project would carry over to the next.
    settings.State = QStringLiteral("left over");
    const QDateTime now = QDateTime::currentDateTime();
    settings.readFromDOM(dom, now);
    EXPECT_EQ(settings.Date, now);
    EXPECT_EQ(settings.OrderDate, now);
    EXPECT_EQ(settings.DeliveryDate, now);
    EXPECT_EQ(settings.State, QString());
    // Reading also writes: the missing elements are created, each with a text node that is still
    // empty.
    EXPECT_EQ(dumpChildren(root().get()),
              QStringLiteral("project(date(text) projectstate(text) orderdate(text) deliverydate(text))"));

    settings.State = QStringLiteral("kept");
    settings.startNewProject(day(2025, 6, 1));
    EXPECT_EQ(settings.OrderDate, day(2025, 6, 1));
    EXPECT_EQ(settings.State, QStringLiteral("kept"));
}

// An empty optional means that the setting is not written, so its default applies. counterAfter is
// what NICounter must hold afterwards, and complaint asks for one message box.
struct NumberCase {
    const char* name;
    std::optional<bool> autoNumber;
    QString format;
    int counter;
    std::optional<int> increment;
    QString number;
    int counterAfter;
    bool complaint;
};

// The members' order matters: the scoped registry is built before the store and destroyed after
// it, so the store works inside it throughout.
class ProjectNumberTest : public ::testing::TestWithParam<NumberCase> {
protected:
    ProjectNumberTest()
    {
        store.setCompany(QStringLiteral("Corvath"));
        store.setApplication(QStringLiteral("PrjSettingsTest"));
        store.setVersion(QStringLiteral("1.0"));
    }

    testenv::ScopedRegistry registry;
    testenv::MsgBoxAnswer boxes;
    TAppRegistry store;
};

TEST_P(ProjectNumberTest, NumbersComeFromFormatAndCounter)
{
    const NumberCase& c = GetParam();
    const QString setup = QStringLiteral("setup");
    if (c.autoNumber)
        store.setBooleanKey(setup, QStringLiteral("AutoPrjNum"), *c.autoNumber);
    store.setSettingKey(setup, QStringLiteral("NIFormat"), c.format);
    store.setIntegerKey(setup, QStringLiteral("NICounter"), c.counter);
    if (c.increment)
        store.setIntegerKey(setup, QStringLiteral("NIIncrement"), *c.increment);

    EXPECT_EQ(TOrgPrjSettings::nextProjectNumber(store), c.number);
    // The -1 tells a missing counter from a stored one; no case expects it.
    EXPECT_EQ(store.getIntegerKeyDef(setup, QStringLiteral("NICounter"), -1), c.counterAfter);
    EXPECT_EQ(boxes.count(), c.complaint ? 1 : 0);
}

// The # gives way to the counter: PRJ# with 7 makes PRJ7 and leaves 8, with numbering on and an
// increment of 1 by default. The largest int is not given out: one below it still makes a number
// and moves the counter to the maximum, where the next request gets an empty number, a message box
// and an unchanged counter.
INSTANTIATE_TEST_SUITE_P(
    Setup, ProjectNumberTest,
    ::testing::Values(NumberCase{"defaults", std::nullopt, "PRJ#", 7, std::nullopt, "PRJ7", 8, false},
                      NumberCase{"lastNumber", true, "N#", std::numeric_limits<int>::max() - 1, 1,
                                 QString("N%1").arg(std::numeric_limits<int>::max() - 1),
                                 std::numeric_limits<int>::max(), false},
                      NumberCase{"overflow", true, "N#", std::numeric_limits<int>::max(), 1, "",
                                 std::numeric_limits<int>::max(), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
