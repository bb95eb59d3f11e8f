// Black-box runs of vanthost: the type-library registration, and batch runs on the sample project with the
// recording test plug-in, created through COM from a test registry, whose log shows what the host called.
#include "tests/host/HostTestSupport.h"

#include "host/app/MenuConfig.h"
#include "tests/support/Mounts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnv.h"

#include "platform/com/combase.h"
#include "typelibs/XQBServer_TLB.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

#include <filesystem>

namespace {

// One finished run. json() parses standard output; output that is no JSON object gives an empty
// object, so lookups in it yield empty defaults instead of an error.
struct Outcome : testenv::ProgramRun {
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// gtest makes a new fixture object for each test, so every test has its own registry folder with
// its own menu file and plug-in log, and registrations do not carry over from one test to the
// next.
class VanthostTest : public ::testing::Test {
protected:
    // The menu names one plain action, one that the plug-in reports as invisible and one that it
    // does not offer. The QFile is local, so it is flushed and closed before a run reads the menu.
    void SetUp() override
    {
        menu = registry.dir().file("test.menu");
        QFile file(QString::fromStdString(menu));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# test menu\n"
                   "recording.Plugin test::discounts Apply test discounts\n"
                   "recording.Plugin test::hidden Hidden action\n"
                   "recording.Plugin test::missing Not offered by the plug-in\n");
    }

    // The child process finds the test's registry and the plug-in's log file through these two
    // variables. Without them it would not see what registerPlugin() wrote, and log() would have
    // nothing to read.
    Outcome vanthost(const QStringList& args)
    {
        const QStringList env{"PLATFORM_REGISTRY=" + QString::fromStdString(registry.path()),
                              "RECORDING_PLUGIN_LOG=" + QString::fromStdString(logFile())};
        return Outcome{testenv::runProgram(QStringLiteral(VANTHOST), args, env, 60000)};
    }

    // The test plug-in's registration, as its installer (the registration tool) would write it.
    void registerPlugin()
    {
        // The plug-in's own entry point runs inside the test process. RTLD_NOW resolves its
        // symbols at load time, so a missing one shows up here as a null module with the reason in
        // dlerror().
        void* module = dlopen(RECORDING_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(), S_OK);
        dlclose(module);
        // The plug-in's registration is not enough for these tests: the host's type libraries are
        // registered too, by a run of the host itself.
        ASSERT_EQ(vanthost({"--register"}).exitCode, 0);
    }

    std::string logFile() const { return registry.dir().file("plugin.log"); }
    // The log as lines, without empty ones. A log file that cannot be opened gives an empty list.
    QStringList log() const
    {
        QFile file(QString::fromStdString(logFile()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The arguments shared by the plug-in runs, followed by more. The order of more matters,
    // because actions, vetoable questions and the save are carried out in the order given.
    QStringList batch(const QStringList& more) const
    {
        return QStringList{"--plugin", "recording.Plugin", "--project", hosttest::sampleProject(), "--menu",
                           QString::fromStdString(menu)} +
               more;
    }

    testenv::ScopedRegistry registry;
    std::string menu;
};

// Finds an item by its key in the printed state. An unknown key gives an empty object, whose
// discount lists then read as empty.
QJsonObject itemOf(const QJsonObject& state, const QString& key)
{
    for (const auto& item : state["project"].toObject()["items"].toArray())
        if (item.toObject()["key"].toString() == key)
            return item.toObject();
    return {};
}

// One text per discount, so that a whole list can be compared at once: the text "Test vendor
// SEDIA" with value 7.5 and visible false becomes "Test vendor SEDIA 7.5 (hidden)", and a value of
// 5.0 prints as 5.
QStringList lines(const QJsonArray& discounts)
{
    QStringList out;
    for (const auto& d : discounts) {
        const auto line = d.toObject();
        out << QString("%1 %2%3").arg(line["text"].toString()).arg(line["value"].toDouble())
                   .arg(line["visible"].toBool() ? "" : " (hidden)");
    }
    return out;
}

} // namespace

TEST_F(VanthostTest, RegistersAndUnregistersTheHostTypeLibraries)
{
    CoInitialize(nullptr);
    // Checked beforehand, so that finding the libraries later proves that the --register run put
    // them there.
    for (const auto& libid : {XQBServer::LIBID_XQBServer, WYICOM::LIBID_WYICOM})
        EXPECT_FALSE(com::isTypeLibRegistered(libid, 1, 0));
    ASSERT_EQ(vanthost({"--register"}).exitCode, 0);
    for (const auto& libid : {XQBServer::LIBID_XQBServer, WYICOM::LIBID_WYICOM}) {
        EXPECT_TRUE(com::isTypeLibRegistered(libid, 1, 0));
        com::BStr path;
        // The registered path is that of the program itself: vanthost is the file its type
        // libraries are loaded from. The expected path is made canonical, so a build folder
        // reached through a symbolic link still compares equal.
        ASSERT_EQ(QueryPathOfRegTypeLib(libid, 1, 0, 0, path.put()), S_OK);
        EXPECT_EQ(path.toUtf8(), std::filesystem::canonical(VANTHOST).string());
    }
    ASSERT_EQ(vanthost({"--unregister"}).exitCode, 0);
    for (const auto& libid : {XQBServer::LIBID_XQBServer, WYICOM::LIBID_WYICOM})
        EXPECT_FALSE(com::isTypeLibRegistered(libid, 1, 0));
    EXPECT_EQ(vanthost({"--unregister"}).exitCode, 0); // nothing left to remove is no error

    // --register cannot be combined with a batch option; the run ends as a usage error with exit
    // code 1.
    const Outcome misuse = vanthost({"--register", "--print"});
    EXPECT_EQ(misuse.exitCode, 1);
    EXPECT_TRUE(misuse.err.contains("go alone")) << misuse.err.toStdString();
    CoUninitialize();
}

TEST_F(VanthostTest, ABatchRunDrivesThePlugInThroughTheHost)
{
    registerPlugin();
    const QString saved = QString::fromStdString(registry.dir().file("out.xqb"));
    // Each --vetoable takes three values: the key, the old value and the new value. The actions
    // and questions are interleaved on purpose, so the log below shows whether their order on the
    // command line is kept.
    const Outcome run = vanthost(batch({"--select", "all", "--action", "test::discounts", "--vetoable", "test::veto",
                                    "old", "new", "--vetoable", "test::allow", "1", "2", "--action", "test::property",
                                    "--save", saved, "--print"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject state = run.json();

    // Actions: the menu's keys the plug-in offers, with the state its events reported.
    const auto plugin = state["plugins"].toArray()[0].toObject();
    EXPECT_EQ(plugin["progId"].toString(), "recording.Plugin");
    // The count and the list differ: the plug-in reports five actions, three of them are listed.
    // test::missing, which the menu names, is not among them, while test::hidden is listed with
    // visible false instead of being left out.
    EXPECT_EQ(plugin["actionCount"].toInt(), 5);
    QStringList actions;
    for (const auto& a : plugin["actions"].toArray())
        actions << QString("%1 %2 %3")
                       .arg(a.toObject()["key"].toString(), a.toObject()["enabled"].toBool() ? "true" : "false",
                            a.toObject()["visible"].toBool() ? "true" : "false");
    EXPECT_EQ(actions, QStringList({"test::discounts true true", "test::hidden true false",
                                    "test::property true true"}));

    // Discounts written through the item calculations; the text item untouched.
    EXPECT_EQ(lines(itemOf(state, "I-1001")["customerDiscounts"].toArray()), QStringList({"Test customer 5"}));
    EXPECT_EQ(lines(itemOf(state, "I-1002")["vendorDiscounts"].toArray()),
              QStringList({"Dealer base discount 35", "Test vendor SEDIA 7.5 (hidden)"}));
    EXPECT_TRUE(itemOf(state, "I-1003")["customerDiscounts"].toArray().isEmpty());

    // The host asks project::Open and project::SaveAs on its own, around the two questions from
    // the command line. The -1 for test::veto is recorded but does not end the run: the later
    // options are still carried out and the exit code is 0.
    QStringList vetoables;
    for (const auto& v : state["vetoable"].toArray())
        vetoables << QString("%1=%2").arg(v.toObject()["key"].toString()).arg(v.toObject()["result"].toInt());
    EXPECT_EQ(vetoables, QStringList({"project::Open=1", "test::veto=-1", "test::allow=0", "project::SaveAs=1"}));
    EXPECT_EQ(state["application"].toObject()["properties"].toObject()["test.key"].toString(), "42");
    EXPECT_EQ(state["project"].toObject()["pluginData"].toObject()["T-TEST"].toArray(),
              QJsonArray({QJsonObject{{"name", "seen"}, {"children", QJsonArray{QJsonObject{{"text", "loaded"}}}}}}));

    // The complete list is compared, so an extra, missing or reordered call fails as well. During
    // the save the plug-in is first asked, then told of the coming save under the old name, and
    // hears the new name before ProjectSaved. Released comes last, after everything the command
    // line asked for.
    EXPECT_EQ(log(), QStringList({"Created",
                                  "Initialize(tKal.basket)",
                                  "HostWindow(found)",
                                  "UpdateState(basket)",
                                  "VetoableAction(project::Open)",
                                  "CurrentViewChanged(view)",
                                  "ProjectLoaded(sample-project.xqb)",
                                  "ProjectStateChanged(sample-project.xqb)",
                                  "ProjectNameChanged(sample-project.xqb)",
                                  "UpdateState(basket)",
                                  "SelectionChanged(4)",
                                  "Activated(test::discounts)",
                                  "Discounted(I-1001)",
                                  "Discounted(I-1002)",
                                  "Skipped(V3)",
                                  "Discounted(I-1004)",
                                  "VetoableAction(test::veto)",
                                  "VetoableAction(test::allow)",
                                  "Activated(test::property)",
                                  "VetoableAction(project::SaveAs)",
                                  "ProjectAboutToBeSaved(sample-project.xqb)",
                                  "ProjectNameChanged(out.xqb)",
                                  "ProjectSaved(out.xqb)",
                                  "ProjectStateChanged(out.xqb)",
                                  "Released"}));

    // The saved file holds what the plug-in wrote.
    host::ProjectFile store;
    const auto reloaded = store.load(saved);
    EXPECT_EQ(reloaded->basket.item("I-1004")->calculation.customerDiscounts.size(), 1u);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(reloaded->pluginData("T-TEST", false));
    EXPECT_EQ(reloaded->pluginData("T-TEST", false)->children()[0]->childText(), "loaded");
}

TEST_F(VanthostTest, APlugInFailureIsReportedAndStopsTheRun)
{
    registerPlugin();
    const QString saved = QString::fromStdString(registry.dir().file("never.xqb"));
    // The failing action stands first, so the second action and the save show that nothing after
    // it is carried out. The state is still printed, with the one failure in its errors list.
    const Outcome run = vanthost(batch({"--action", "test::fail", "--action", "test::discounts", "--save", saved, "--print"}));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("recording.Plugin: action test::fail failed: deliberate failure"))
        << run.err.toStdString();
    EXPECT_FALSE(log().contains("Activated(test::discounts)"));
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_EQ(run.json()["errors"].toArray().size(), 1);

    // A plug-in that cannot be created exits with 2, like a failing action; usage and file errors
    // exit with 1 in the tests below.
    const Outcome unknown = vanthost({"--plugin", "nobody.Plugin", "--project", hosttest::sampleProject()});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("nobody.Plugin: the plug-in is not registered")) << unknown.err.toStdString();
}

TEST_F(VanthostTest, DialogsAreAnsweredFromTheCommandLine)
{
    registerPlugin();
    // Two questions but one answer: the first dialog takes it, the second finds none left. The
    // answer is given with the button's mnemonic mark, &Yes, yet is reported as Yes.
    const Outcome run = vanthost(batch({"--action", "test::ask", "--action", "test::ask", "--answer", "&Yes", "--print"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(log().contains("Answer(Yes)(owned)"));
    EXPECT_TRUE(log().contains("Answer(No)(owned)")); // no answer left: rejected, as Escape would
    const auto dialogs = run.json()["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[0].toObject()["text"].toString(), "Go on?");
    EXPECT_EQ(dialogs[0].toObject()["answer"].toString(), "Yes");
    EXPECT_EQ(dialogs[1].toObject()["answer"].toString(), "");
}

TEST_F(VanthostTest, EachAnsweredDialogIsPicturedBeforeItsAnswer)
{
    registerPlugin();
    // A nested path that the test does not create, so the run has to make the folder and its
    // parent.
    const QString folder = QString::fromStdString(registry.dir().file("pictures/run"));
    const Outcome run = vanthost(batch({"--action", "test::ask", "--action", "test::ask", "--answer", "Yes",
                                        "--screenshots", folder, "--print"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto dialogs = run.json()["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString picture = dialogs[i].toObject()["screenshot"].toString();
        // Pictures are numbered from 1 in the order of the dialogs: i = 0 gives 01-QMessageBox.png
        // and i = 1 gives 02-QMessageBox.png. The second dialog gets no answer from the command
        // line and is pictured all the same.
        EXPECT_EQ(picture, folder + QStringLiteral("/0%1-QMessageBox.png").arg(i + 1));
        // QImage is null when the file is absent or cannot be decoded, so this checks for a
        // readable picture and not just for a name in the state.
        EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
    }
    // The folder must be one that can be made.
    const std::string file = registry.dir().file("plain-file");
    // A plain file stands where the parent folder would have to be, so the folder below it cannot
    // be made. The temporary QFile creates the file and closes it at the end of the statement.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    const Outcome bad = vanthost(batch({"--screenshots", QString::fromStdString(file) + "/sub", "--print"}));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("--screenshots")) << bad.err.toStdString();
}

TEST_F(VanthostTest, FileAndUsageErrorsExitWithOne)
{
    const std::string broken = registry.dir().file("broken.xqb");
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<project version=\"1\">\n  <basket vat=\"lots\"/>\n</project>\n");
    }
    // The bad vat value is on the second line of the file, which the message must name. Nothing is
    // printed to standard output despite --print, so a reader never gets half a state.
    const Outcome bad = vanthost({"--project", QString::fromStdString(broken), "--print"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("broken.xqb:2:")) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());

    // Numbers must be finite, and small enough for the totals to stay so.
    for (const char* number : {"quantity=\"NaN\"", "quantity=\"inf\"", "quantity=\"1e308\""}) {
        // The same file is rewritten for each number; the item stands on its third line, hence
        // ":3:" below. 1e308 is itself a finite double, but twice that is beyond the largest one,
        // about 1.8e308.
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<project version=\"1\">\n  <basket>\n    <item key=\"a\" view-id=\"v\" ") + number +
                   "/>\n  </basket>\n</project>\n");
        // The QFile is still in scope when the run starts, so it must be closed here for its
        // buffered text to reach the disk.
        file.close();
        const Outcome refused = vanthost({"--project", QString::fromStdString(broken), "--print"});
        EXPECT_EQ(refused.exitCode, 1) << number;
        EXPECT_TRUE(refused.err.contains("broken.xqb:3:")) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << number;
    }

    const Outcome noProject = vanthost({"--action", "x", "--print"});
    EXPECT_EQ(noProject.exitCode, 1);
    EXPECT_TRUE(noProject.err.contains("needs --project")) << noProject.err.toStdString();
}

// Qt takes none of vanthost's arguments for its own, and a run without a display says what it does instead of
// the window mode.
TEST_F(VanthostTest, WithoutADisplayTheRunSaysWhatItDoes)
{
    registerPlugin();
    // No option here asks for a batch run, so vanthost has to fall back to one and say why.
    const Outcome run = vanthost(batch({}));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Qt has a -plugin option of its own and would complain with this text if it took vanthost's
    // --plugin.
    EXPECT_FALSE(run.err.contains("No such plugin")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("vanthost: no window mode: the platform \"offscreen\" (QT_QPA_PLATFORM) has no "
                                 "display; running as a batch run"))
        << run.err.toStdString();
    EXPECT_FALSE(log().filter("Initialize(").isEmpty()) << "the plug-in ran";

    const Outcome bare = vanthost({});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.err.contains("a batch run needs --project FILE")) << bare.err.toStdString();
    EXPECT_TRUE(bare.err.contains("usage: vanthost")) << bare.err.toStdString();
    EXPECT_FALSE(bare.err.contains("cannot open the project file")) << bare.err.toStdString();

    // --print alone is enough to ask for a batch run, so the note about the missing window mode
    // must not appear.
    const Outcome asked = vanthost(batch({"--print"}));
    EXPECT_FALSE(asked.err.contains("no window mode")) << "a batch run asked for says nothing of windows";
}

TEST(MenuFile, EntriesAndTheSelectionMark)
{
    testenv::TempDir dir;
    const QString path = QString::fromStdString(dir.file("test.menu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Six lines give five entries, as the comment line is skipped. After the program id and the
    // key comes an optional [selection] mark, then the caption. Without a caption the key takes
    // its place, and any other word in brackets stays part of the caption.
    file.write("# comment\n"
               "a.Plugin key::one First entry\n"
               "a.Plugin key::two [selection] On the selected items\n"
               "a.Plugin key::three [selection]\n"
               "a.Plugin key::four\n"
               "a.Plugin key::five [selected] Not the mark\n");
    file.close();
    const auto entries = host::app::MenuConfig::read(path, true).entries();
    // An ASSERT, because the loop below uses the entry count as its bound and indexes expected
    // with it.
    ASSERT_EQ(entries.size(), 5u);
    const struct {
        const char* caption;
        bool needsSelection;
    } expected[] = {{"First entry", false},
                    {"On the selected items", true},
                    {"key::three", true},
                    {"key::four", false},
                    {"[selected] Not the mark", false}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].caption, expected[i].caption) << i;
        EXPECT_EQ(entries[i].needsSelection, expected[i].needsSelection) << i;
    }
}

namespace {

// The file's whole content, or an empty array when it cannot be opened.
QByteArray fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A save onto a full disk: the run fails with the reason, and the project file keeps what it held (Qt buffers a
// small file whole, so the failure shows only when the buffer is flushed).
TEST_F(VanthostTest, ASaveOntoAFullDiskFailsAndKeepsTheFile)
{
    const std::string folder = registry.dir().file("small");
    std::filesystem::create_directory(folder);
    std::string why;
    // A file system of its own, 256 * 1024 = 262144 bytes in size, so that filling it up leaves
    // the real disk alone. Where it cannot be mounted the test is skipped with the reason in why.
    const auto mount = testenv::ScopedMount::tmpfs(folder, 256 * 1024, why);
    if (!mount)
        GTEST_SKIP() << why;
    const std::string project = folder + "/project.xqb";
    std::filesystem::copy_file(hosttest::sampleProject().toStdString(), project);
    // The order counts: the project is copied and read while there is still room, and the disk is
    // filled afterwards.
    const QByteArray before = fileBytes(project);
    testenv::fillUp(folder);

    // The project is saved onto itself, the case in which a failed write could destroy the user's
    // only copy.
    const Outcome run = vanthost({"--project", QString::fromStdString(project), "--save",
                                  QString::fromStdString(project), "--print"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("cannot write the project file: No space left on device")) << run.err.toStdString();
    EXPECT_EQ(fileBytes(project), before);
}
