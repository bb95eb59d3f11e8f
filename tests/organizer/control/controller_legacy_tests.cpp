// Header discounts that older Organizer versions kept in the project, moved by the real plug-in when a project is
// loaded: into the host's header calculation, with the information box, the old nodes gone once the host holds
// the lines (and gone from the file after a save); kept when the host offers no header calculation or fails
// half-way, without doubling lines on the next load. In process behind the host spy, and once through vanthost.
#include "tests/organizer/client_hostspy.h"
#include "tests/organizer/control/controller_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ctltest;

namespace {

// Compared as a whole with the text of the box, line break included, both in process and in the
// output of vanthost.
const QString kTransferred = QStringLiteral(
    "The Organizer calculation has been transferred to the tKal.basket header calculation.\r\n"
    "Please verify the discount and charges values in Header Calculation tab.");

// The figures form a chain that starts at 1000: 5 percent is 50 and leaves 950, freight adds 30 to
// make 980, and 2 percent of 980 is 19.6, which leaves 960.4. In this data type 2 lowers the total
// and type 1 raises it. The node name calc_disounts has to keep this spelling, as the tests look
// for it letter by letter.
const QString kStoredList = QStringLiteral(
    "<calc_disounts><count>3</count>"
    "<discount><index>0</index><relative>1</relative><type>2</type><label>Project discount</label>"
    "<value>50</value><total>950</total><percent>5</percent></discount>"
    "<discount><index>1</index><relative>0</relative><type>1</type><label>Freight</label>"
    "<value>30</value><total>980</total><percent>0</percent></discount>"
    "<discount><index>2</index><relative>1</relative><type>2</type><label>Cash</label>"
    "<value>19.6</value><total>960.4</total><percent>2</percent></discount>"
    "</calc_disounts><calc_total>960.4</calc_total>");

// The two reductions go to group 6 and the freight to group 7, so Cash comes before Freight
// although it was stored after it. Amounts and totals are taken over as stored, not worked out
// again for the new order: Cash keeps 960.4 and Freight 980.
const char* const kMovedLines = "6.0 16 50 950 Project discount | 6.1 16 19.6 960.4 Cash | 7.0 16 30 980 Freight";

// The sample project with pBlock added to the Organizer's data.
QString projectWith(const QString& pName, const QString& pBlock)
{
    // Works on the text, so the opening tag must stand in the sample exactly as written below;
    // pBlock then comes first inside the Organizer's data. The sample itself is not changed. The
    // copy is closed on return, before a host opens it, and an existing file of the same name is
    // overwritten.
    QFile sample(QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(sample.readAll());
    xml.replace(QStringLiteral("<plugin-data key=\"T-ORG\">"), QStringLiteral("<plugin-data key=\"T-ORG\">") + pBlock);
    const QString path = ControllerEnvironment::workDir() + QLatin1Char('/') + pName;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(xml.toUtf8());
    return path;
}

QString fileText(const QString& pPath)
{
    QFile file(pPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Runs the plug-in against a spy in front of the host's application object, so that a test can
// refuse or break single header calls while the host model behind it stays real. The base SetUp
// asks for the application through the virtual method, which is how the spy gets in before
// Initialize.
class LegacyHeaderDiscountsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_EQ(initialized, S_OK);
    }
    com::ComPtr<XQBServer::XQSApplication> applicationForPlugin() override
    {
        return clienttest::makeHostSpy(comHost->application().get(), spy);
    }

    void open(const QString& pPath)
    {
        ASSERT_TRUE(app->openProject(pPath));
        pump();
    }
    QString saveAs(const QString& pName)
    {
        const QString path = ControllerEnvironment::workDir() + QLatin1Char('/') + pName;
        EXPECT_TRUE(app->saveProject(path));
        pump();
        return path;
    }
    // "6.0 16 50 950 label": group.line kind amount total label.
    QString header() const
    {
        // The index starts at 0 in each group, and a group without lines adds nothing. A line
        // whose label is empty ends in a blank, which the test with the failing label relies on.
        QStringList out;
        for (const auto& [group, lines] : app->currentProject()->basket.header)
            for (std::size_t i = 0; i < lines.size(); ++i)
                out << QStringLiteral("%1.%2 %3 %4 %5 %6")
                           .arg(group)
                           .arg(i)
                           .arg(lines[i].kind)
                           .arg(lines[i].amount)
                           .arg(lines[i].total)
                           .arg(lines[i].label);
        return out.join(QStringLiteral(" | "));
    }
    // The empty path restricts the search to nodes directly below the data root, and the name must
    // match in case.
    bool hasNode(const char* pName) const { return orgChildren(*app->currentProject(), QString()).contains(pName); }
    // Counts since SetUp, so tests compare it with a number taken just before the load, not with
    // zero.
    std::size_t boxes() const { return dialogs->records().size(); }

    // Tests change this after SetUp and the plug-in meets the change at the next load. TearDown
    // releases the plug-in before this member is destroyed.
    clienttest::TSpyState spy;
};

} // namespace

TEST_F(LegacyHeaderDiscountsTest, LoadMovesTheListSaysSoAndASaveMakesItLast)
{
    const std::size_t before = boxes();
    open(projectWith("legacy.xqb", kStoredList));
    // Has to be an ASSERT, as the next line reads the last record.
    ASSERT_EQ(boxes(), before + 1);
    EXPECT_EQ(dialogs->records().back().text, kTransferred);
    EXPECT_EQ(header(), kMovedLines);
    EXPECT_FALSE(hasNode("calc_disounts"));
    EXPECT_FALSE(hasNode("calc_total"));
    // The move so far exists only in memory; the modified mark shows that the file still needs a
    // save.
    EXPECT_TRUE(app->currentProject()->isModified());
    EXPECT_TRUE(comHost->sinkFailures().empty());
    // The report module is still configured after the move.
    EXPECT_EQ(busTexts.mid(busTexts.size() - 2),
              QStringList({"VANT-RM:configure -hideTextTab", "VANT-RM:configure -appKey T-ORG"}));

    const QString saved = saveAs("legacy-saved.xqb");
    const QString text = fileText(saved);
    EXPECT_FALSE(text.contains("calc_disounts"));
    EXPECT_FALSE(text.contains("calc_total"));
    EXPECT_TRUE(text.contains(R"(label="Freight")")) << text.toStdString();

    // Reloaded: the lines come from the file, nothing is moved twice and nothing is said.
    open(saved);
    EXPECT_EQ(boxes(), before + 1);
    EXPECT_EQ(header(), kMovedLines);
}

TEST_F(LegacyHeaderDiscountsTest, WithoutAStoredListNothingChanges)
{
    const std::size_t before = boxes();
    // A total without a list: calc_disounts alone triggers the move, so there is no box and the
    // total stays.
    open(projectWith("no-list.xqb", QStringLiteral("<calc_total>900</calc_total>")));
    EXPECT_EQ(boxes(), before);
    EXPECT_EQ(header(), QString());
    EXPECT_TRUE(hasNode("calc_total")) << "calc_total goes only with calc_disounts";
}

TEST_F(LegacyHeaderDiscountsTest, ACalculationWithoutHeaderCalculationKeepsTheNodesAndSaysNothing)
{
    // Set before the load, since the move runs while the project is being loaded. A host without
    // header calculation is no error: no sink failure is recorded, and the nodes stay so that the
    // list is not lost.
    spy.refuseHeaderCalculation = true;
    const std::size_t before = boxes();
    open(projectWith("refused.xqb", kStoredList));
    EXPECT_EQ(boxes(), before);
    EXPECT_EQ(header(), QString());
    EXPECT_TRUE(hasNode("calc_disounts"));
    EXPECT_TRUE(hasNode("calc_total"));
    EXPECT_TRUE(comHost->sinkFailures().empty());
}

TEST_F(LegacyHeaderDiscountsTest, AFailingLabelWriteKeepsTheNodesReportsTheErrorAndTheNextLoadDoesNotDouble)
{
    // The label is written after the line has its kind, amount and total. The first line therefore
    // stays behind without a label, and the other two are never begun.
    spy.failingHeaderCall = QStringLiteral("SetLineLabel");
    const std::size_t before = boxes();
    open(projectWith("failing.xqb", kStoredList));
    // The error must reach the host through the ProjectLoaded event; exactly one is expected, and
    // the lines below read it.
    ASSERT_EQ(comHost->sinkFailures().size(), 1u);
    EXPECT_EQ(comHost->sinkFailures()[0].event, QStringLiteral("ProjectLoaded"));
    EXPECT_EQ(comHost->sinkFailures()[0].description, clienttest::kSpyHeaderFailure);
    EXPECT_EQ(boxes(), before);
    EXPECT_TRUE(hasNode("calc_disounts"));
    EXPECT_TRUE(hasNode("calc_total"));
    EXPECT_EQ(header(), QStringLiteral("6.0 16 50 950 ")) << "set up to its label";

    // Saved in that state and loaded again on a host that works: the half-written line is written over.
    const QString saved = saveAs("failing-saved.xqb");
    // The saved file now holds the old nodes and one unfinished line. A move that only appended
    // would end with four lines instead of the three in kMovedLines.
    spy.failingHeaderCall.clear();
    comHost->clearSinkFailures();
    open(saved);
    EXPECT_TRUE(comHost->sinkFailures().empty());
    // The first box of this test: the failed load showed none.
    EXPECT_EQ(boxes(), before + 1);
    EXPECT_EQ(header(), kMovedLines);
    EXPECT_FALSE(hasNode("calc_disounts"));
}

// Needs no fixture, because vanthost builds its own host in another process; the registry and work
// directory come from the global environment.
TEST(LegacyHeaderDiscountsRun, VanthostMovesTheListIntoTheSavedFile)
{
    const QString project = projectWith("legacy-run.xqb", kStoredList);
    const QString saved = ControllerEnvironment::workDir() + QStringLiteral("/legacy-run-saved.xqb");
    const ProcessRun run = runProgram(QStringLiteral(VANTHOST), {"--plugin", kOrganizerProgId, "--project", project,
                                                                 "--save", saved, "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output must be pure JSON. If it cannot be parsed the object is empty, and the check
    // for one dialog fails.
    const QJsonObject state = QJsonDocument::fromJson(run.out).object();

    const QJsonArray dialogsShown = state["dialogs"].toArray();
    ASSERT_EQ(dialogsShown.size(), 1);
    EXPECT_EQ(dialogsShown[0].toObject()["text"].toString(), kTransferred);

    QStringList lines;
    for (const auto& line : state["project"].toObject()["basket"].toObject()["header"].toArray()) {
        const QJsonObject l = line.toObject();
        // The same lines as kMovedLines but without the index, as the printed header is one flat
        // list.
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l["group"].toInt())
                     .arg(l["kind"].toInt())
                     .arg(l["amount"].toDouble())
                     .arg(l["total"].toDouble())
                     .arg(l["label"].toString());
    }
    EXPECT_EQ(lines, QStringList({"6 16 50 950 Project discount", "6 16 19.6 960.4 Cash", "7 16 30 980 Freight"}));

    QStringList topNodes;
    for (const auto& node : state["project"].toObject()["pluginData"].toObject()["T-ORG"].toArray())
        topNodes << node.toObject()["name"].toString();
    EXPECT_FALSE(topNodes.contains("calc_disounts")) << topNodes.join(' ').toStdString();
    EXPECT_FALSE(topNodes.contains("calc_total"));

    // The printed state shows the host's memory, so the file is checked on its own. The line is
    // compared as text, which also fixes the order of its attributes.
    const QString text = fileText(saved);
    EXPECT_FALSE(text.contains("calc_disounts"));
    EXPECT_TRUE(text.contains(R"(<line group="6" kind="16" amount="50" total="950" label="Project discount"/>)"))
        << text.toStdString();
}
