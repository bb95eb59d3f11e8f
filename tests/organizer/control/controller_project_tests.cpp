// Project events through the real plug-in: the dates and state in the project's document tree (load, save, the
// report module's persist request, reload), the report-module configuration, and new-project numbering from the
// "setup" settings.
#include "tests/organizer/control/controller_fixture.h"

#include "foundation/FormatSettings.h"
#include "tests/support/DocumentCompare.h"

#include <QDate>
#include <QFile>

using namespace ctltest;

namespace {

const QString kHideTextTab = QStringLiteral("VANT-RM:configure -hideTextTab");
const QString kAppKey = QStringLiteral("VANT-RM:configure -appKey T-ORG");

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The user locale's short date, as the Organizer writes it into "text".
QString shortDate(const QDate& pDate)
{
    return pDate.toString(userDefaultFormatSettings().ShortDateFormat);
}

// The sample project with an Organizer "project" block in its plug-in data.
QString projectWith(const QString& pProjectBlock)
{
    QFile sample(QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(sample.readAll());
    xml.replace(QStringLiteral("<plugin-data key=\"T-ORG\">"),
                QStringLiteral("<plugin-data key=\"T-ORG\">") + pProjectBlock);
    static int n = 0;
    const QString path = ControllerEnvironment::workDir() + QStringLiteral("/dated-%1.xqb").arg(++n);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
    return path;
}

class ProjectEventsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_EQ(initialized, S_OK);
    }
    void send(const char* pText) { sendPluginMessage(pText); }
    QString saveAs(const QString& pName)
    {
        const QString path = ControllerEnvironment::workDir() + QLatin1Char('/') + pName;
        EXPECT_TRUE(app->saveProject(path));
        pump();
        return path;
    }
    const host::Project& project() const { return *app->currentProject(); }
};

} // namespace

TEST_F(ProjectEventsTest, LoadingConfiguresTheReportModuleAndPreparesTheTextNodes)
{
    openSample();
    EXPECT_EQ(busTexts, QStringList({kHideTextTab, kAppKey}));
    // The text nodes are found or created by the load; the values only by a write.
    EXPECT_EQ(orgChildren(project(), "project"), QStringList({"date", "projectstate", "orderdate", "deliverydate"}));
    EXPECT_EQ(orgChildren(project(), "project/date"), QStringList{"text"});
    EXPECT_EQ(orgText(project(), "project/orderdate/text"), QString());
}

TEST_F(ProjectEventsTest, SavingWritesDatesAndStateInOrderAndAReloadGivesTheSameTree)
{
    openSample();
    const QString first = saveAs("first.xqb");
    EXPECT_EQ(orgChildren(project(), "project"), QStringList({"date", "projectstate", "orderdate", "deliverydate"}));
    for (const char* node : {"date", "orderdate", "deliverydate"}) {
        SCOPED_TRACE(node);
        const QString base = QStringLiteral("project/") + node;
        EXPECT_EQ(orgChildren(project(), base), QStringList({"text", "value"}));
        // Nothing was stored, so every date is the load's "now", the order and delivery dates the project date.
        EXPECT_EQ(orgText(project(), base + "/value"), today());
        EXPECT_EQ(orgText(project(), base + "/text"), shortDate(QDate::currentDate()));
    }
    EXPECT_EQ(orgText(project(), "project/projectstate/text"), QString());

    // A reload reads back what was written and writes the same again.
    ASSERT_TRUE(app->openProject(first));
    pump();
    saveAs("second.xqb");
    QFile a(first);
    QFile b(ControllerEnvironment::workDir() + "/second.xqb");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QString firstXml = QString::fromUtf8(a.readAll());
    const QString secondXml = QString::fromUtf8(b.readAll());
    const auto orgPart = [](const QString& xml) {
        const qsizetype from = xml.indexOf("<plugin-data key=\"T-ORG\">");
        return xml.mid(from, xml.indexOf("</plugin-data>", from) - from);
    };
    EXPECT_PRED_FORMAT2(testenv::sameDocument, orgPart(firstXml), orgPart(secondXml));
}

TEST_F(ProjectEventsTest, TheIsoValueWinsOverTheLocaleTextAndUnreadableTextKeepsTheStoredDate)
{
    // Date: written under another locale ("05.03.24" is no date in this one); order date: text that is no date at
    // all; delivery date: only the old text form, in this locale's format.
    const QDate delivery(2024, 4, 30);
    openSample();
    ASSERT_TRUE(app->openProject(projectWith(
        "<project><date><text>05.03.24</text><value>2024-03-05</value></date>"
        "<projectstate><text>offer sent</text></projectstate>"
        "<orderdate><text>soon</text><value>2024-03-20</value></orderdate>"
        "<deliverydate><text>" +
        shortDate(delivery) + "</text></deliverydate></project>")));
    pump();
    send("RMEvent::MakePersistent");
    EXPECT_EQ(orgText(project(), "project/date/value"), "2024-03-05");
    EXPECT_EQ(orgText(project(), "project/date/text"), shortDate(QDate(2024, 3, 5)));
    EXPECT_EQ(orgText(project(), "project/orderdate/value"), "2024-03-20");
    EXPECT_EQ(orgText(project(), "project/deliverydate/value"), "2024-04-30");
    EXPECT_EQ(orgText(project(), "project/projectstate/text"), "offer sent");
}

TEST_F(ProjectEventsTest, AMissingOrderDateTakesTheProjectDateAndThePersistRequestWritesIt)
{
    openSample();
    ASSERT_TRUE(app->openProject(projectWith("<project><date><value>2023-11-02</value></date></project>")));
    pump();
    EXPECT_EQ(orgText(project(), "project/orderdate/text"), QString()); // created empty by the load
    EXPECT_FALSE(orgText(project(), "project/orderdate/value"));
    send("RMEvent::MakePersistent");
    EXPECT_EQ(orgText(project(), "project/orderdate/value"), "2023-11-02");
    EXPECT_EQ(orgText(project(), "project/deliverydate/value"), "2023-11-02");
    // Only the exact text asks for it.
    ASSERT_TRUE(app->openProject(projectWith("<project><date><value>2023-11-03</value></date></project>")));
    pump();
    send("rmevent::makepersistent");
    EXPECT_FALSE(orgText(project(), "project/orderdate/value"));
}

namespace {

struct NumberCase {
    const char* name;
    std::optional<bool> autoNumber;
    QString format;
    int counter;
    std::optional<int> increment;
    QString number;      // the new project's number
    int counterAfter;
    bool complaint;      // a message box told the user why there is no number
};

class NewProjectNumberTest : public ProjectEventsTest, public ::testing::WithParamInterface<NumberCase> {};

} // namespace

TEST_P(NewProjectNumberTest, NumbersComeFromFormatAndCounter)
{
    const NumberCase& c = GetParam();
    if (c.autoNumber)
        setOrganizerSetting("setup", "AutoPrjNum", *c.autoNumber ? "1" : "0");
    else
        removeOrganizerSetting("setup", "AutoPrjNum");
    setOrganizerSetting("setup", "NIFormat", c.format);
    setOrganizerSetting("setup", "NICounter", QString::number(c.counter));
    if (c.increment)
        setOrganizerSetting("setup", "NIIncrement", QString::number(*c.increment));
    else
        removeOrganizerSetting("setup", "NIIncrement");

    openSample();
    busTexts.clear();
    const std::size_t boxes = dialogs->records().size();
    ASSERT_TRUE(app->newProject());
    pump();
    EXPECT_EQ(project().settings.projectNumber, c.number);
    EXPECT_EQ(organizerSetting("setup", "NICounter"), QString::number(c.counterAfter));
    EXPECT_EQ(dialogs->records().size(), boxes + (c.complaint ? 1 : 0));
    // Once for the load of the empty project, once for the new project.
    EXPECT_EQ(busTexts, QStringList({kHideTextTab, kAppKey, kHideTextTab, kAppKey}));
    // The new project's dates are today's.
    send("RMEvent::MakePersistent");
    EXPECT_EQ(orgText(project(), "project/date/value"), today());
    EXPECT_EQ(orgText(project(), "project/deliverydate/value"), today());
}

INSTANTIATE_TEST_SUITE_P(
    Setup, NewProjectNumberTest,
    ::testing::Values(NumberCase{"format", true, "PRJ#", 7, 1, "PRJ7", 8, false},
                      NumberCase{"defaults", std::nullopt, "PRJ#", 7, std::nullopt, "PRJ7", 8, false},
                      NumberCase{"twice", true, "A#-#", 3, 5, "A3-3", 8, false},
                      NumberCase{"off", false, "PRJ#", 7, 1, "", 7, false},
                      NumberCase{"emptyFormat", true, "", 4, 2, "", 6, false},
                      NumberCase{"zeroStep", true, "PRJ#", 7, 0, "", 7, true},
                      NumberCase{"negativeStep", true, "PRJ#", 7, -3, "", 7, true},
                      NumberCase{"overflow", true, "PRJ#", 2147483647, 1, "", 2147483647, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectEventsTest, ANewProjectDropsThePreviousCustomerAlsoWhenNoNumberCanBeMade)
{
    setOrganizerSetting("setup", "AutoPrjNum", "1");
    setOrganizerSetting("setup", "NIFormat", "PRJ#");
    setOrganizerSetting("setup", "NIIncrement", "0");
    openSample(); // its active contact has customer discounts in the sample database
    ASSERT_TRUE(app->newProject());
    pump();
    EXPECT_EQ(project().settings.projectNumber, QString());

    host::ItemRecord desk;
    desk.key = "N-1";
    desk.type = 1;
    desk.text = "Desk";
    desk.article = host::Article{};
    desk.article->manufacturerId = "NORDWERK";
    desk.article->seriesId = "ND";
    desk.article->baseArticleNumber = "ND-1400";
    desk.article->variantCode = "OAK";
    app->addItem(desk, host::ViewRow{"W1", "N-1", {}});
    app->setSelection({"W1"});
    pump();
    ASSERT_EQ(activate("plugin::organizer::updateDiscountsSelected"), S_OK);
    const auto& calc = project().basket.item("N-1")->calculation;
    EXPECT_TRUE(calc.customerDiscounts.empty()) << discountLines(calc.customerDiscounts).join(", ").toStdString();
    EXPECT_EQ(discountLines(calc.vendorDiscounts),
              QStringList({" 0", "NORDWERK dealer base 38", "NORDWERK oak promotion 3"}));
    setOrganizerSetting("setup", "NIIncrement", "1");
}
