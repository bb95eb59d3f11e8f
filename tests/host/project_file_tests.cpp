// The project file: a load/save round trip keeps everything a user set up, malformed files are reported with
// line and column and change nothing, and a failed save leaves the old file as it was.
#include "tests/host/HostTestSupport.h"

#include "tests/support/DocumentCompare.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace host;

namespace {

// Checks how ProjectFile reads and writes project XML, and what HostApplication keeps when opening
// or saving fails. The earlier tests work in memory: they pass a model through toXml and fromXml
// and compare texts, values or the error raised. The last two go through openProject and
// saveProject with files in a temporary folder, using the two helpers here. A file that cannot be
// opened reads as empty, so a test that compares contents must first make sure that its reference
// is not empty.
QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A file that cannot be
// opened fails the test, but the calling test itself goes on.
void writeAll(const std::string& path, const QByteArray& content)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A counting observer: every event the application reports.
struct EventCounter : HostEvents {
    // One sum for all kinds of event, which is enough for a test that expects none at all.
    int events = 0;
    void projectLoaded(Project&) override { ++events; }
    void projectClosed(Project&) override { ++events; }
    void projectNameChanged(Project&) override { ++events; }
    void currentViewChanged(BasketView*) override { ++events; }
};

} // namespace

TEST(ProjectFile, ADifferingSaveIsReportedAtItsFirstDifferingLine)
{
    ProjectFile store;
    const auto loaded = store.load(hosttest::sampleProject());
    const QByteArray before = ProjectFile::toXml(*loaded, "sample");
    loaded->settings.projectNumber = "PRJ-2024-018";
    const QByteArray after = ProjectFile::toXml(*loaded, "sample");

    // Called directly and not through a gtest macro, because here the comparison is meant to fail
    // and its message is what gets tested.
    const ::testing::AssertionResult result = testenv::sameDocument("before", "after", before, after);
    ASSERT_FALSE(result);
    const qsizetype line = QString::fromUtf8(before.left(before.indexOf("PRJ-2024-017"))).count(u'\n') + 1;
    const std::string message = result.message();
    EXPECT_NE(message.find("first in line " + std::to_string(line) + " "), std::string::npos) << message;
    EXPECT_NE(message.find("PRJ-2024-017"), std::string::npos) << message;
    EXPECT_NE(message.find("PRJ-2024-018"), std::string::npos) << message;
    EXPECT_EQ(message.find("<settings>"), std::string::npos) << "only the differing line is shown: " << message;
}

// Writes the loaded project, reads that text and writes it again; both texts must be the same. A
// value that is already lost on the first load would be missing from both and go unnoticed, which
// is why single values are checked against the sample as well.
TEST(ProjectFile, SampleRoundTripKeepsEveryValue)
{
    ProjectFile store;
    const auto loaded = store.load(hosttest::sampleProject());
    const QByteArray first = ProjectFile::toXml(*loaded, "sample");
    const auto reloaded = ProjectFile::fromXml(first, "sample");
    EXPECT_PRED_FORMAT2(testenv::sameDocument, first, ProjectFile::toXml(*reloaded, "sample"));

    // Spot checks that the mapping read what the sample holds.
    EXPECT_EQ(loaded->settings.projectNumber, "PRJ-2024-017");
    EXPECT_EQ(loaded->settings.address.email, "d.keller@example.com");
    EXPECT_EQ(loaded->basket.currencies, QStringList({"EUR", "CHF", "USD"}));
    // Must hold before a row is taken by index: an EXPECT would go on and read beyond the end of a
    // shorter list.
    ASSERT_EQ(loaded->view.rows().size(), 4u);
    EXPECT_EQ(loaded->view.rows()[2].viewId, "V3");
    const auto chair = loaded->basket.item("I-1002");
    ASSERT_TRUE(chair && chair->article);
    EXPECT_EQ(chair->article->features.size(), 2u);
    EXPECT_EQ(chair->calculation.vendorDiscounts.size(), 2u);
    EXPECT_FALSE(loaded->basket.item("I-1003")->article);
    const auto root = loaded->pluginData("T-ORG", false);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->children().size(), 2u); // indentation is not kept as text
    EXPECT_EQ(root->children()[1]->childText(), "{6A1F3C2E-8B4D-4E59-9C71-2D5E8F0A3B17}");
    // Checked at the end, so it also covers the calls in between: neither loading nor writing to
    // XML nor looking up plug-in data may mark the project as changed.
    EXPECT_FALSE(loaded->isModified());
}

// Builds a tree of the cases XML handling easily alters, sends it through text and back, and
// compares node by node. The four children are read back by position, so the order in which they
// are appended here matters below.
TEST(ProjectFile, PluginTreesKeepTheirTextsExactly)
{
    Project project;
    auto root = project.pluginData("T-ORG", true);
    auto doc = root->ownerDocument();
    auto empty = doc->createElement("emptyText");
    empty->appendChild(doc->createText("")); // setNode with an empty text
    root->appendChild(empty);
    // The counterpart to the element above: no text node at all. The two must stay distinct, one
    // coming back with a single empty text child and the other with none.
    root->appendChild(doc->createElement("noText"));
    auto spaced = doc->createElement("spaced");
    // An XML parser turns a literal CR LF into a single LF. The carriage return survives only if
    // it is written as a character reference, so this text also tests the writer's escaping.
    spaced->appendChild(doc->createText("  two  lines\n  kept\r\n"));
    root->appendChild(spaced);
    auto mixed = doc->createElement("mixed");
    // A lone blank next to an element looks just like indentation, which the reader drops in the
    // sample. Here it is content and must come back.
    mixed->appendChild(doc->createText(" "));
    mixed->appendChild(doc->createElement("inner"));
    mixed->setAttribute("quote", "say \"hi\" & <bye>");
    root->appendChild(mixed);

    const auto reloaded = ProjectFile::fromXml(ProjectFile::toXml(project, "t"), "t");
    const auto back = reloaded->pluginData("T-ORG", false);
    ASSERT_EQ(back->children().size(), 4u);
    ASSERT_EQ(back->children()[0]->children().size(), 1u);
    EXPECT_EQ(back->children()[0]->children()[0]->kind(), TreeNode::Kind::Text);
    EXPECT_TRUE(back->children()[1]->children().empty());
    EXPECT_EQ(back->children()[2]->childText(), "  two  lines\n  kept\r\n");
    ASSERT_EQ(back->children()[3]->children().size(), 2u);
    EXPECT_EQ(back->children()[3]->children()[0]->data(), " ");
    EXPECT_EQ(back->children()[3]->attribute("quote"), "say \"hi\" & <bye>");
}

// Feeds one broken text after another to fromXml and checks file name, line, column and message of
// each error. The cases are independent, so a new one needs only a new row.
TEST(ProjectFile, MalformedFilesNameLineAndColumn)
{
    const QByteArray head = "<?xml version=\"1.0\"?>\n<project version=\"1\">\n";
    struct Row {
        const char* what;
        QByteArray content;
        int line;
        // Whether a column above 0 is required; the exact column is not compared.
        bool column;
        const char* message;
    };
    const Row rows[] = {
        {"mismatched tag", head + "  <settings>\n  </basket>\n</project>\n", 4, true, "mismatch"},
        {"unknown element", head + "  <setings/>\n</project>\n", 3, true, "unknown element <setings>"},
        {"number that does not read",
         head + "  <basket>\n    <item key=\"a\" view-id=\"v\" quantity=\"two\"/>\n  </basket>\n</project>\n", 4, true,
         "no number"},
        {"quantity NaN",
         head + "  <basket>\n    <item key=\"a\" view-id=\"v\" quantity=\"NaN\"/>\n  </basket>\n</project>\n", 4, true,
         "no number: \"NaN\""},
        {"infinite VAT", head + "  <basket vat=\"-inf\"/>\n</project>\n", 3, true, "no number: \"-inf\""},
        {"list price whose totals overflow",
         head + "  <basket>\n    <item key=\"a\" view-id=\"v\" quantity=\"2\">\n      <prices list=\"1e308\"/>\n"
                "    </item>\n  </basket>\n</project>\n",
         5, true, "\"list\" of <prices> is out of range"},
        {"discount beyond the range",
         head + "  <basket>\n    <item key=\"a\" view-id=\"v\">\n      <vendor-discount value=\"-1.5e12\"/>\n"
                "    </item>\n  </basket>\n</project>\n",
         5, true, "out of range"},
        {"duplicate key",
         head + "  <basket>\n    <item key=\"a\" view-id=\"v1\"/>\n    <item key=\"a\" view-id=\"v2\"/>\n  </basket>\n"
                "</project>\n",
         5, true, "already has an item"},
        {"missing key", head + "  <basket>\n    <item view-id=\"v\"/>\n  </basket>\n</project>\n", 4, true,
         "needs the attribute \"key\""},
        {"unknown parent row",
         head + "  <basket>\n    <item key=\"a\" view-id=\"v\" parent=\"x\"/>\n  </basket>\n</project>\n", 4, true,
         "no row \"x\""},
        {"bad currency", head + "  <basket currency=\"EURO\"/>\n</project>\n", 3, true, "currency code"},
        {"invalid plug-in element name", head + "  <plugin-data>\n  </plugin-data>\n</project>\n", 3, true,
         "needs the attribute \"key\""},
        {"wrong root", "<?xml version=\"1.0\"?>\n\n<basket/>\n", 3, true, "starts with <project>"},
        {"other version", "<project version=\"2\"/>\n", 1, true, "version 2"},
        {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE project [<!ENTITY x \"y\">]>\n<project/>", 2, false,
         "document type"},
        {"not XML", "this is not a project", 1, true, ""},
    };
    for (const auto& row : rows) {
        try {
            ProjectFile::fromXml(row.content, "broken.xqb");
            // ADD_FAILURE does not leave the test, so the remaining rows are still checked. An
            // exception of another type is not caught here and ends the test as failed.
            ADD_FAILURE() << row.what << ": no error";
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(e.file(), "broken.xqb") << row.what;
            EXPECT_EQ(e.line(), row.line) << row.what << ": " << e.what();
            if (row.column) {
                EXPECT_GT(e.column(), 0) << row.what << ": " << e.what();
            }
            // Looks for a part of the message regardless of case, so the wording around it may
            // change without breaking the row.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.message), Qt::CaseInsensitive))
                << row.what << ": " << e.what();
        }
    }
}

TEST(ProjectFile, AFailedOpenChangesNothing)
{
    testenv::TempDir dir;
    const std::string broken = dir.file("broken.xqb");
    writeAll(broken, "<project version=\"1\">\n  <basket>\n</project>\n");
    ProjectFile store;
    HostApplication app(store);
    ASSERT_TRUE(app.openProject(hosttest::sampleProject()));
    Project* before = app.currentProject();
    EventCounter counter;
    // Added only after the first project is open, so the events of that successful open are not
    // counted.
    app.addObserver(&counter);
    try {
        app.openProject(QString::fromStdString(broken));
        FAIL() << "no error";
    } catch (const ProjectFileError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QString::fromStdString(broken) + ":3:"));
    }
    // Compares the pointers: the very same project object must still be open, not an equal one
    // loaded again.
    EXPECT_EQ(app.currentProject(), before);
    EXPECT_EQ(counter.events, 0);
    // The counter is declared after the application and so is destroyed before it; without this
    // call the application would be left with a pointer to a dead observer.
    app.removeObserver(&counter);
}

TEST(ProjectFile, AFailedSaveLeavesTheOldFile)
{
    testenv::TempDir dir;
    const std::string path = dir.file("project.xqb");
    ProjectFile store;
    HostApplication app(store);
    ASSERT_TRUE(app.openProject(hosttest::sampleProject()));
    ASSERT_TRUE(app.saveProject(QString::fromStdString(path)));
    const QByteArray saved = readAll(path);
    // readAll also returns nothing when the file cannot be opened. Without this check, two failed
    // reads would compare as equal further down.
    ASSERT_FALSE(saved.isEmpty());

    // A text that XML cannot hold (the model takes it; the file must not).
    app.currentProject()->settings.projectName = QString(QChar(2));
    // Saves without a path, to the file of the save before. The character U+0002 is not allowed in
    // XML 1.0, so the error arises from the content while the target itself could be written.
    EXPECT_THROW(app.saveProject(), ProjectFileError);
    EXPECT_EQ(readAll(path), saved);

    // A folder that does not exist.
    app.currentProject()->settings.projectName = "fine";
    EXPECT_THROW(app.saveProject(QString::fromStdString(dir.file("missing/project.xqb"))), ProjectFileError);
    // The new path must not be taken over when saving to it fails; otherwise the next save without
    // a path would go to a place that does not exist.
    EXPECT_EQ(app.currentProject()->fileName, QString::fromStdString(path));
    EXPECT_EQ(readAll(path), saved);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
