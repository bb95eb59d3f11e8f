// Black-box runs of vanthost with the real marvolt.so and rolvane.so and the bus responder plug-in: the main road
// of a discount request on the sample project and database, the host property, the vetoable answers as the
// host's report shows them, and the project data that a persist request and a save leave in the file.
#include "tests/organizer/control/controller_fixture.h"

#include "foundation/AppRegistry.h"
#include "foundation/FormatSettings.h"
#include "platform/registry/RegKey.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

using namespace ctltest;

namespace {

// What one vanthost run leaves behind for the assertions. The defaults describe a run that told
// nothing: exit code -1, no JSON, no journal. Lookups in an empty state give empty strings and
// arrays, not errors, so the tests assert exitCode first and print err when it is not 0.
struct HostRun {
    int exitCode = -1;
    QJsonObject state;
    QStringList responderLog;
    QString err;
};

// Each test starts vanthost as a process of its own. The two sides meet in the settings store, the
// project file and the printed JSON, so settings must be written before the run and can be read
// back once it has ended.
class VanthostRoadTest : public ::testing::Test {
protected:
    // Loads the Organizer and the responder, opens pProject and appends pSteps behind these fixed
    // arguments. The entries of pEnv follow the journal path in the environment list. A test that
    // reads HostRun::state has to pass "--print" among its steps.
    HostRun vanthost(const QStringList& pSteps, const QStringList& pEnv = {},
                     const QString& pProject = QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb"))
    {
        // One journal per run of the whole test program: the responder appends.
        static int runs = 0;
        // The counter is static because googletest builds a new fixture object for each test: a
        // member would start again at 1, and a later test would find an earlier run's lines in its
        // journal. The first run writes responder-1.log, the second responder-2.log.
        const QString log = ControllerEnvironment::workDir() + QStringLiteral("/responder-%1.log").arg(++runs);
        QStringList args{"--plugin", kOrganizerProgId, "--plugin", kResponderProgId, "--project", pProject};
        const ProcessRun run =
            runProgram(QStringLiteral(VANTHOST), args + pSteps, QStringList{"BUS_RESPONDER_LOG=" + log} + pEnv);
        HostRun out;
        out.exitCode = run.exitCode;
        out.err = run.err;
        // Output that is not valid JSON gives a null document and so an empty object; no parse
        // error is reported here.
        out.state = QJsonDocument::fromJson(run.out).object();
        QFile file(log);
        // A journal that cannot be opened leaves the list empty, the same as a run in which
        // nothing was logged. Skipping empty parts drops the piece behind the last line break, so
        // the list can be compared entry by entry.
        if (file.open(QIODevice::ReadOnly))
            out.responderLog = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        return out;
    }
};

// Searches the printed basket in order and returns the first item with this key. An unknown key
// gives an empty object, for which lines() returns an empty list.
QJsonObject itemOf(const QJsonObject& pState, const QString& pKey)
{
    for (const auto& item : pState["project"].toObject()["items"].toArray())
        if (item.toObject()["key"].toString() == pKey)
            return item.toObject();
    return {};
}

// Turns one kind of discount into short strings in basket order, so that a test compares text,
// value, visibility and sequence at once. A value of 2.5 named "Desk programme bonus" becomes
// "Desk programme bonus 2.5"; a line without text keeps the separating blank, as in " 0"; an
// invisible line ends in " (hidden)".
QStringList lines(const QJsonObject& pItem, const char* pKind)
{
    QStringList out;
    for (const auto& d : pItem[pKind].toArray()) {
        const auto line = d.toObject();
        out << QStringLiteral("%1 %2%3")
                   .arg(line["text"].toString())
                   .arg(line["value"].toDouble())
                   .arg(line["visible"].toBool() ? "" : " (hidden)");
    }
    return out;
}

// The selection has to stand before the action that works on it, and the print comes last so that
// the JSON shows the basket after the update.
const QStringList kApplySelected{"--select", "all", "--action", "plugin::organizer::updateDiscountsSelected",
                                 "--print"};

} // namespace

TEST_F(VanthostRoadTest, AnAnswerOfOneAppliesTheDiscountsThenSendsTheHandleMessage)
{
    const HostRun run = vanthost(kApplySelected, {"BUS_RESPONDER_ANSWER=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole journal is compared, so order counts: the two configure messages come first, then
    // the question about responsibility, and the handle message only after it. An additional or
    // repeated message would fail the test too.
    EXPECT_EQ(run.responderLog, QStringList({"bus:VANT-RM:configure -hideTextTab", "bus:VANT-RM:configure -appKey T-ORG",
                                             "bus:VANT-Discounts:checkDiscountsResponsibility",
                                             "bus:VANT-Discounts:handleDiscountsSelected"}));
    const QJsonObject desk = itemOf(run.state, "I-1001");
    EXPECT_EQ(lines(desk, "customerDiscounts"), QStringList({"Keller framework agreement 4", "Desk programme bonus 2.5"}));
    EXPECT_EQ(lines(desk, "vendorDiscounts"),
              QStringList({"Dealer base discount 40", "NORDWERK dealer base 38", "NORDWERK oak promotion 3"}));
    const QJsonObject chair = itemOf(run.state, "I-1002");
    EXPECT_EQ(lines(chair, "vendorDiscounts"),
              QStringList({"Dealer base discount 35", "SEDIA dealer base 33.5", "SEDIA volume bonus 2 (hidden)"}));
    EXPECT_TRUE(lines(itemOf(run.state, "I-1003"), "vendorDiscounts").isEmpty());
    EXPECT_EQ(run.state["application"].toObject()["properties"].toObject()["qzv.mobix.dralto.HideModule"].toString(),
              "true");
}

// The article without a vendor line of its own (the host gives it its base line) ends with the same lines after a
// second request as after the first.
TEST_F(VanthostRoadTest, ASecondRequestGivesTheSameLines)
{
    // Both runs open the same sample project and neither saves it, so they start from equal
    // baskets and differ only in the number of requests.
    const HostRun once = vanthost(kApplySelected, {"BUS_RESPONDER_ANSWER=1"});
    ASSERT_EQ(once.exitCode, 0) << once.err.toStdString();
    const HostRun twice = vanthost({"--select", "all", "--action", "plugin::organizer::updateDiscountsSelected",
                                    "--action", "plugin::organizer::updateDiscountsSelected", "--print"},
                                   {"BUS_RESPONDER_ANSWER=1"});
    ASSERT_EQ(twice.exitCode, 0) << twice.err.toStdString();
    // Pins the result of the single request, so that the comparison below cannot succeed merely
    // because both runs gave nothing. The " 0" is the host's base line: no text, value 0.
    EXPECT_EQ(lines(itemOf(once.state, "I-1004"), "vendorDiscounts"), QStringList({" 0", "NORDWERK dealer base 38"}));
    for (const char* key : {"I-1001", "I-1002", "I-1003", "I-1004"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(lines(itemOf(twice.state, key), "vendorDiscounts"), lines(itemOf(once.state, key), "vendorDiscounts"));
        EXPECT_EQ(lines(itemOf(twice.state, key), "customerDiscounts"),
                  lines(itemOf(once.state, key), "customerDiscounts"));
    }
}

// Together with the answer of 1 tested above, the table separates two effects: the discounts are
// applied for no answer, 0 and 1, while the handle message goes out for 1 and 2. An answer of -1
// suppresses both.
TEST_F(VanthostRoadTest, OtherAnswersLeaveTheBasketOrTheHandleMessageOut)
{
    struct Case {
        const char* answer; // null: the responder does not answer
        bool applied;
        bool handled;
    };
    for (const Case& c : {Case{nullptr, true, false}, Case{"0", true, false}, Case{"2", false, true},
                          Case{"-1", false, false}}) {
        SCOPED_TRACE(c.answer ? c.answer : "nobody");
        // For the null case the list holds the bare variable name without "=" and a value, which
        // stands for a responder that gives no answer, as opposed to one that answers "0".
        const HostRun run = vanthost(kApplySelected, c.answer ? QStringList{QStringLiteral("BUS_RESPONDER_ANSWER=") +
                                                                            c.answer}
                                                              : QStringList{"BUS_RESPONDER_ANSWER"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.responderLog.contains("bus:VANT-Discounts:handleDiscountsSelected"), c.handled);
        // One line is enough to tell whether the update ran: this one comes from the contact
        // database and is absent from the chair's lines when no database is set, as the next test
        // shows.
        EXPECT_EQ(lines(itemOf(run.state, "I-1002"), "vendorDiscounts").contains("SEDIA dealer base 33.5"),
                  c.applied);
    }
}

TEST_F(VanthostRoadTest, WithoutAContactDatabaseNothingIsAppliedAndTheRequestSucceeds)
{
    // The Organizer reads its database setting when it starts; the run goes without it.
    removeOrganizerSetting("contact", "DBFile");
    // Puts the setting back in a destructor because a failed ASSERT returns from the test at once.
    // The tests after this one need the database again.
    struct Restore {
        ~Restore() { setOrganizerSetting("contact", "DBFile", ControllerEnvironment::sampleDatabase()); }
    } restore;
    const HostRun run = vanthost(kApplySelected, {"BUS_RESPONDER_ANSWER=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.state["errors"].toArray().isEmpty());
    EXPECT_TRUE(run.state["dialogs"].toArray().isEmpty());
    // These are the lines the chair brings along from the project. An update would have kept the
    // base discount of 35 and put the two SEDIA lines in place of the promotion; here the
    // promotion is still there.
    EXPECT_EQ(lines(itemOf(run.state, "I-1002"), "vendorDiscounts"),
              QStringList({"Dealer base discount 35", "Spring promotion 5"}));
    // The other plug-in still learns that the request was handled.
    EXPECT_TRUE(run.responderLog.contains("bus:VANT-Discounts:handleDiscountsSelected"));
}

TEST_F(VanthostRoadTest, TheHostModuleStaysVisibleFromDebugLevelFifty)
{
    // 50 is the boundary itself. The check asks whether the property exists, since reading a
    // missing one as a string would only give an empty text.
    const HostRun run = vanthost({"--print"}, {"QZV_DEBUG_PARAM=-debugLevel 50"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.state["application"].toObject()["properties"].toObject().contains("qzv.mobix.dralto.HideModule"));
}

TEST_F(VanthostRoadTest, VetoableAnswersReachTheHost)
{
    // Each "--vetoable" takes a key and two values. The net price is asked twice to show that the
    // values matter: 100 to 90 gives 0, 100 to 100 gives 1. A key the Organizer does not know also
    // gives 1.
    const HostRun run = vanthost({"--vetoable", "project::SaveAs", "a.xqb", "b.xqb", "--vetoable",
                                  "basket::BasketCalculation::setNetPrice", "100", "90", "--vetoable",
                                  "basket::BasketCalculation::setNetPrice", "100", "100", "--vetoable",
                                  "other::key", "1", "2", "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The host asked "project::Open" itself when it opened the project.
    QStringList results;
    for (const auto& v : run.state["vetoable"].toArray())
        results << QStringLiteral("%1 %2").arg(v.toObject()["key"].toString()).arg(v.toObject()["result"].toInteger());
    EXPECT_EQ(results, QStringList({"project::Open 0", "project::SaveAs 0", "basket::BasketCalculation::setNetPrice 0",
                                    "basket::BasketCalculation::setNetPrice 1", "other::key 1"}));
}

TEST_F(VanthostRoadTest, APersistRequestAndASaveLeaveTheDatesInTheFile)
{
    const QString saved = ControllerEnvironment::workDir() + QStringLiteral("/persisted.xqb");
    const HostRun run = vanthost({"--action", "responder::makePersistent", "--save", saved, "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Loads the saved file in the test process, so the check covers what reached the disk and not
    // what the host held in memory.
    const auto project = host::ProjectFile().load(saved);
    ASSERT_TRUE(project);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    for (const char* node : {"date", "orderdate", "deliverydate"}) {
        SCOPED_TRACE(node);
        const QString base = QStringLiteral("project/") + node;
        EXPECT_EQ(orgChildren(*project, base), QStringList({"text", "value"}));
        EXPECT_EQ(orgText(*project, base + "/value"), today);
    }
    // The customer's contacts stay in the file as they were.
    EXPECT_EQ(orgText(*project, "ActiveContactID"), "{6A1F3C2E-8B4D-4E59-9C71-2D5E8F0A3B17}");
}

// The number is made from the counter before it is advanced: "Q-#" with 41 gives "Q-41", and the
// increment of 1 then leaves 42 in the settings for the next project.
TEST_F(VanthostRoadTest, ANewProjectGetsTheNextNumber)
{
    setOrganizerSetting("setup", "AutoPrjNum", "1");
    setOrganizerSetting("setup", "NIFormat", "Q-#");
    setOrganizerSetting("setup", "NICounter", "41");
    setOrganizerSetting("setup", "NIIncrement", "1");
    const HostRun run = vanthost({"--action", "responder::newProject", "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.state["project"].toObject()["settings"].toObject()["projectNumber"].toString(), "Q-41");
    EXPECT_EQ(organizerSetting("setup", "NICounter"), "42");
}

TEST_F(VanthostRoadTest, TheOrganizerDialogAnsweredOkLeavesItsDataInTheSavedFile)
{
    const QString saved = ControllerEnvironment::workDir() + QStringLiteral("/dialog-ok.xqb");
    const HostRun run =
        vanthost({"--action", "plugin::organizer::ShowDialog", "--answer", "OK", "--save", saved, "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList answered;
    // Title and answer are joined so that one comparison also proves that this was the only dialog
    // of the run.
    for (const auto& d : run.state["dialogs"].toArray())
        answered << d.toObject()["title"].toString() + u'=' + d.toObject()["answer"].toString();
    EXPECT_EQ(answered, QStringList{"Organizer=OK"});
    const auto project = host::ProjectFile().load(saved);
    ASSERT_TRUE(project);
    EXPECT_EQ(orgText(*project, "project/date/value"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(orgChildren(*project, "texts"), QStringList({"front_text_ph", "front_text", "end_text_ph", "end_text"}));
    EXPECT_EQ(orgText(*project, "addresses/account/organization"), "Keller Consulting Ltd");
}

// The setting is removed first and the Cancel run precedes the OK run, because OK writes the key.
// Cancel must leave it missing, which reads as an empty string; OK stores the unchanged choice as
// "0" and must not disturb the database path.
TEST_F(VanthostRoadTest, TheSettingsDialogAnsweredByItsButtons)
{
    removeOrganizerSetting("setup", "autoApplyDiscounts");
    HostRun run = vanthost({"--action", "plugin::organizer::ShowOrganizerSettings", "--answer", "Cancel", "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.state["dialogs"].toArray().at(0).toObject()["answer"].toString(), "Cancel");
    EXPECT_EQ(organizerSetting("setup", "autoApplyDiscounts"), QString());
    run = vanthost({"--action", "plugin::organizer::ShowOrganizerSettings", "--answer", "OK", "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.state["dialogs"].toArray().at(0).toObject()["title"].toString(), "Settings");
    EXPECT_EQ(organizerSetting("setup", "autoApplyDiscounts"), "0");
    EXPECT_EQ(organizerSetting("contact", "DBFile"), ControllerEnvironment::sampleDatabase());
}

TEST_F(VanthostRoadTest, ANewProjectTakesTheDealerAndTheSalesPerson)
{
    setOrganizerContact("dealer", {{"organization", "Handel AG"}, {"city", "Basel"}});
    setOrganizerContact("consultant", {{"firstname", "Anna"}, {"lastname", "Muster"}, {"customerID", "S-1"}});
    const QString saved = ControllerEnvironment::workDir() + QStringLiteral("/new-project.xqb");
    const HostRun run = vanthost({"--action", "responder::newProject", "--save", saved, "--print"});
    // The contacts are removed as soon as the run has ended and before the first ASSERT, so a
    // failure cannot leave them behind for other tests.
    removeOrganizerContact("dealer");
    removeOrganizerContact("consultant");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject settings = run.state["project"].toObject()["settings"].toObject();
    EXPECT_EQ(settings["personInCharge"].toString(), "Anna Muster");
    EXPECT_EQ(settings["customerNumber"].toString(), "S-1");
    const auto project = host::ProjectFile().load(saved);
    ASSERT_TRUE(project);
    EXPECT_EQ(orgText(*project, "addresses/dealer/organization"), "Handel AG");
    EXPECT_EQ(orgText(*project, "addresses/dealer/deviantContact"), "1");
    EXPECT_EQ(orgText(*project, "addresses/consultant/lastname"), "Muster");
    // nullopt means that the node does not exist. A node that is present but empty would give an
    // empty string, which is a different result.
    EXPECT_EQ(orgText(*project, "ActiveContactID"), std::nullopt) << "the new project has no customer yet";
}

TEST_F(VanthostRoadTest, TheContactManagerWindowOpensOnTheOrganizersDatabaseAndIsPictured)
{
    const QString pictures = QStringLiteral(SCREENSHOT_DIR "/vanthost-show-rolvane");
    // Clears pictures of earlier test runs; otherwise an old file could satisfy the check below
    // although this run took none.
    QDir(pictures).removeRecursively();
    const HostRun run =
        vanthost({"--action", "plugin::organizer::ShowRolvane", "--screenshots", pictures, "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray dialogs = run.state["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 1);
    const QJsonObject window = dialogs[0].toObject();
    EXPECT_EQ(window["title"].toString(), QStringLiteral("Rolvane - ") + ControllerEnvironment::sampleDatabase());
    // Nobody at the screen: the host closed the window as Escape or the title bar would.
    EXPECT_EQ(window["answer"].toString(), QString());
    EXPECT_EQ(window["screenshot"].toString(), pictures + QStringLiteral("/01-TRvln_MainForm.png"));
    // QImage is null for a missing file as well as for one it cannot decode, so this covers both.
    EXPECT_FALSE(QImage(window["screenshot"].toString()).isNull());
    // Closing stored the recent list in the contact manager's registry store.
    TAppRegistry store;
    store.setCompany(QStringLiteral("Corvath"));
    store.setApplication(QStringLiteral("tKal.Organizer"));
    store.setVersion(QStringLiteral("1.0"));
    EXPECT_EQ(store.getSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb0")),
              ControllerEnvironment::sampleDatabase());
}

// The installation's language is German: the Organizer's boxes come with the German caption and text.
TEST_F(VanthostRoadTest, TheOrganizerSpeaksTheInstallationsLanguage)
{
    RegKey::create(HKEY_CURRENT_USER, u"Software\\Corvath\\VANT-RS\\Settings").writeString(u"Language", u"de");
    setOrganizerSetting("setup", "AutoPrjNum", "1");
    setOrganizerSetting("setup", "NIIncrement", "0");
    // Both settings go back even when an ASSERT ends the test early: the language would change the
    // texts of later runs, and an increment of 0 would keep later projects from getting a number.
    struct Restore {
        ~Restore()
        {
            RegKey::create(HKEY_CURRENT_USER, u"Software\\Corvath\\VANT-RS\\Settings").deleteValue(u"Language");
            setOrganizerSetting("setup", "NIIncrement", "1");
        }
    } restore;
    // A new project asks for a number, which the increment of 0 refuses with a box.
    const HostRun run = vanthost({"--action", "responder::newProject", "--print"});
    // Refusing the number is no failure of the run: the new project is still made and the host
    // ends with 0.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray dialogs = run.state["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 1) << run.err.toStdString();
    EXPECT_EQ(dialogs[0].toObject()["title"].toString(), "tKal.Organizer - Fehler");
    EXPECT_EQ(dialogs[0].toObject()["text"].toString(),
              "Die Schrittweite der Projektnummer muss mindestens 1 sein (sie ist 0); es wurde keine Projektnummer "
              "erzeugt.");
}

// Projects of older versions keep their dates only as text, in the short form of the user's locale, some of them
// with a two-digit year: each form the Organizer has written reads back as the same day, whatever the locale.
TEST_F(VanthostRoadTest, DatesStoredOnlyAsTextReadAsTheSameDay)
{
    QFile sample(QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QString original = QString::fromUtf8(sample.readAll());
    // Each date guards against one misreading. Day 15 cannot be taken for a month. 29 February
    // exists in 2000 but not in 1900, so a two-digit "00" must find the right century. A "30" must
    // come back as 1930 and not as 2030.
    const QDate date(2024, 3, 15), order(2000, 2, 29), delivery(1930, 1, 1);
    for (const char* locale : {"de_DE", "en_US", "fr_FR", "ko_KR"}) {
        SCOPED_TRACE(locale);
        const QLocale qtLocale{QString::fromLatin1(locale)};
        const QString written = formatSettingsOf(qtLocale, u',').ShortDateFormat; // what it writes now
        const QString older = qtLocale.dateFormat(QLocale::ShortFormat);          // what it wrote before
        // No value nodes are written, because an ISO value would win over the text and the text
        // would not be tested. The project date uses the present form and the other two the older
        // one, so both occur in the same file.
        const QString dates = QStringLiteral("<project><date><text>%1</text></date>"
                                             "<orderdate><text>%2</text></orderdate>"
                                             "<deliverydate><text>%3</text></deliverydate></project>")
                                  .arg(date.toString(written), order.toString(older), delivery.toString(older));
        QString content = original;
        // Puts the block directly before the contact ID, which makes it a sibling of that node
        // within the Organizer's data.
        content.replace(QStringLiteral("<ActiveContactID>"), dates + QStringLiteral("<ActiveContactID>"));
        const QString project = ControllerEnvironment::workDir() + QStringLiteral("/dates-%1.xqb").arg(locale);
        const QString saved = ControllerEnvironment::workDir() + QStringLiteral("/dates-%1-saved.xqb").arg(locale);
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        // Closing flushes the buffered text to the disk; the host process started below could
        // otherwise read an incomplete file.
        file.close();

        const QString name = QString::fromLatin1(locale) + QStringLiteral(".UTF-8");
        // The host has to run under the locale in which the texts were written, so "de_DE" becomes
        // "de_DE.UTF-8" in both variables; LC_ALL takes precedence over LANG. There is no
        // "--print" here, as the results are read from the saved file alone.
        const HostRun run = vanthost({"--save", saved}, {"LC_ALL=" + name, "LANG=" + name}, project);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto reloaded = host::ProjectFile().load(saved);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(orgText(*reloaded, "project/date/value"), "2024-03-15");
        EXPECT_EQ(orgText(*reloaded, "project/orderdate/value"), "2000-02-29");
        EXPECT_EQ(orgText(*reloaded, "project/deliverydate/value"), "1930-01-01");
        // The texts are rewritten in the four-digit form.
        EXPECT_EQ(orgText(*reloaded, "project/orderdate/text"), order.toString(written));
    }
}
