// marvolt.so as the host and the registration tool see it: the keys vendrak writes and removes, creation of every
// class through COM activation, the run of vanthost with the plug-in, and the end of the process when the host's
// type libraries are not registered.

#include "tests/organizer/framework/plugin_fixture.h"

#include "platform/com/combase.h"
#include "platform/registry/RegKey.h"
#include "tests/support/Mounts.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/ProgramRun.h"
#include "typelibs/xqbplugin_TLB.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace plugintest;
using namespace XQBServer;
using com::ComPtr;

namespace {

// Tests the built plug-in module from two sides: child processes (vendrak and vanthost) are judged
// by exit code and output, and CoCreateInstance loads the module into this process. The two sides
// meet in the test's registry, where vendrak writes the keys that a later creation or vanthost run
// looks up. The order matters: the host's type libraries are registered first, then the plug-in,
// and only then is a class created, because without those libraries the module shows a box and
// ends its process with exit code 1. Cases that end the process in this way run in a child, either
// a program or a death test.
const QString kServer = QStringLiteral(BIN_DIR "/marvolt.so");
const QString kVanthost = QStringLiteral(BIN_DIR "/vanthost");
const QString kSample = QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb");
// Compared with the module's own text in three places: the stderr of the programs, the message box
// and the dialog listener.
const QString kMissingHost = QStringLiteral("Required VANT interfaces not found. Register server application first.");

using testenv::ProgramRun;

// A helper program; the registry variable of the test is inherited.
ProgramRun run(const QString& program, const QStringList& args)
{
    return testenv::runProgram(program, args, {}, 60000);
}

int vendrak(const QStringList& args)
{
    // Hands back only the exit code; a test that also needs the error text calls run() directly.
    return run(QStringLiteral(BIN_DIR "/vendrak"), args).exitCode;
}

// Gives the braced upper-case form used in registry key names, such as
// {37C86B3E-6FBB-43E9-B6EA-776113B9C281}.
std::u16string key(const GUID& guid)
{
    return com::guidToString(guid);
}

// What the host's installation writes for its two type libraries.
void registerHostLibraries()
{
    // The path goes into the default value of the key for version 1.0, locale 0. Writing it by
    // hand lets a test meet the module's precondition without starting vanthost.
    for (const GUID& libid : {LIBID_XQBServer, WYICOM::LIBID_WYICOM})
        RegKey::create(HKEY_CLASSES_ROOT, u"TypeLib\\" + key(libid) + u"\\1.0\\0\\linux64")
            .writeString(u"", kVanthost.toStdU16String());
}

void unregisterHostLibraries()
{
    // Removes the whole key of each library with everything below it, not just version 1.0. The
    // plug-in's own keys stay.
    for (const GUID& libid : {LIBID_XQBServer, WYICOM::LIBID_WYICOM})
        RegDeleteTree(HKEY_CLASSES_ROOT, (u"TypeLib\\" + key(libid)).c_str());
}

// The module's later units may open dialogs of the module's own dialog layer, which this program cannot answer
// through listeners: each one is recorded and closed as Escape would, so a test never waits for a user.
class DialogCloser {
public:
    DialogCloser()
    {
        // The lambda captures this without a context object; that holds because the timer is a
        // member and its connection ends with the closer. A modal dialog runs its own event loop,
        // which keeps the timer firing while the code that opened the dialog is still waiting.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Each tick closes at most one dialog, the active modal one. If it was opened on top
            // of another, that one becomes active next and is closed at a later tick.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // Only a message box has a text to record; any other dialog leaves its title followed
            // by a colon.
            closed << dialog->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString());
            if (box && echo) {
                // Must be written before reject(): once the box closes, the waiting module goes on
                // and may end the process. The format has to match the pattern built in the death
                // test.
                std::fprintf(stderr, "BOX icon=%d buttons=%d text=%s\n", static_cast<int>(box->icon()),
                             static_cast<int>(box->standardButtons()), box->text().toUtf8().constData());
                std::fflush(stderr);
            }
            dialog->reject();
        });
        m_timer.start(20);
    }
    QStringList closed;
    bool echo = false; // each box's icon, buttons and text to stderr (for death tests)

private:
    QTimer m_timer;
};

class ModuleTest : public HostFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kServer.toStdString()));
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        // Closed dialogs do not fail the test; they are only listed, so that an unexpected one can
        // be traced.
        if (!dialogs.closed.isEmpty())
            std::fprintf(stderr, "dialogs of the module closed by the test: %s\n",
                         dialogs.closed.join(QStringLiteral(" | ")).toUtf8().constData());
        // The COM pointers of a test are locals of its body, so they are already released here.
        CoUninitialize();
    }

    DialogCloser dialogs;

    template <class I>
    ComPtr<I> create(REFCLSID clsid)
    {
        // A failed creation is recorded without stopping the test and gives a null pointer, so
        // callers assert on the result before they use it.
        ComPtr<I> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<I>(), object.put_void()), S_OK);
        return object;
    }
};

TEST_F(ModuleTest, VendrakWritesTheKeysOfEveryClassAndRemovesThemAll)
{
    // Has to come before vendrak, which would otherwise end with exit code 1 and write nothing, as
    // the next test shows.
    registerHostLibraries();
    ASSERT_EQ(vendrak({kServer}), 0);

    const auto library = xqbplugin::typeLibrary();
    // Ties the table below to the type library: a sixth class would fail here until it gets a row
    // of its own.
    ASSERT_EQ(library.coclasses.size(), 5u);
    struct Expected {
        CLSID clsid;
        const char16_t* progId;
        const char16_t* doc;
    };
    const Expected expected[] = {
        {xqbplugin::CLSID_Organizer, u"xqbplugin.Organizer", u"XQB Organizer plugin"},
        {xqbplugin::CLSID_XQBActions, u"xqbplugin.XQBActions", u"IXQBActions for Organizer plugin"},
        {xqbplugin::CLSID_XQBAction, u"xqbplugin.XQBAction", u"IXQBAction for Organizer plugin"},
        {xqbplugin::CLSID_XQBModuleEventListener, u"xqbplugin.XQBModuleEventListener", u"TXQBModuleEventListener"},
        {xqbplugin::CLSID_XQBViewEventListener, u"xqbplugin.XQBViewEventListener", u"TXQBViewEventListener"},
    };
    const std::u16string libid = key(xqbplugin::LIBID_xqbplugin);
    // Pins the identifier as a literal, because the other checks use the constant and would follow
    // a change of it unnoticed.
    EXPECT_EQ(libid, u"{37C86B3E-6FBB-43E9-B6EA-776113B9C281}");
    for (const Expected& e : expected) {
        SCOPED_TRACE(com::utf16ToUtf8(e.progId));
        const std::u16string clsidKey = u"CLSID\\" + key(e.clsid);
        EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, clsidKey).readString(u""), e.doc);
        const RegKey server = RegKey::open(HKEY_CLASSES_ROOT, clsidKey + u"\\InprocServer32");
        // Compares the files and not the path texts, so a differently spelled path to the same
        // module passes.
        EXPECT_TRUE(std::filesystem::equivalent(com::utf16ToUtf8(server.readString(u"")), kServer.toStdString()));
        EXPECT_EQ(server.readString(u"ThreadingModel"), u"Apartment");
        EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, clsidKey + u"\\ProgID").readString(u""), e.progId);
        // Both ProgID entries hold the same name, since these names carry no version suffix.
        EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, clsidKey + u"\\VersionIndependentProgID").readString(u""),
                  e.progId);
        EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, clsidKey + u"\\TypeLib").readString(u""), libid);
        EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, clsidKey + u"\\Version").readString(u""), u"1.0");
        // The way back from name to class, needed wherever a class is given by its ProgID, as in
        // the --plugin argument of vanthost.
        EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, std::u16string(e.progId) + u"\\CLSID").readString(u""),
                  key(e.clsid));
    }
    EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, u"TypeLib\\" + libid + u"\\1.0").readString(u""),
              u"XQB Organizer Plugin");
    EXPECT_TRUE(com::isTypeLibRegistered(xqbplugin::LIBID_xqbplugin, 1, 0));

    ASSERT_EQ(vendrak({kServer, QStringLiteral("/u")}), 0);
    for (const Expected& e : expected) {
        SCOPED_TRACE(com::utf16ToUtf8(e.progId));
        EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, u"CLSID\\" + key(e.clsid)));
        EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, e.progId));
    }
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, u"TypeLib\\" + libid));
    EXPECT_TRUE(com::isTypeLibRegistered(LIBID_XQBServer, 1, 0)) << "the host's libraries are not ours to remove";
}

TEST_F(ModuleTest, RegisteringBeforeTheHostEndsWithExitCodeOneAndWritesNothing)
{
    // Calls run() and not vendrak(), because the error text is checked too.
    const ProgramRun refused = run(QStringLiteral(BIN_DIR "/vendrak"), {kServer});
    EXPECT_EQ(refused.exitCode, 1);
    // Nobody can see the box of a console tool: its caption and text are on stderr.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("vendrak - Error: ") + kMissingHost)) << refused.err.toStdString();
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, u"CLSID\\" + key(xqbplugin::CLSID_Organizer)));
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, xqbplugin::kOrganizerProgID));
}

TEST_F(ModuleTest, EveryClassIsCreatedThroughComAndThePluginInitialises)
{
    registerHostLibraries();
    ASSERT_EQ(vendrak({kServer}), 0);

    const auto plugin = create<XQBPlugin>(xqbplugin::CLSID_Organizer);
    ASSERT_TRUE(plugin);
    // The host object lives in this process, so the module works on the fixture's own application
    // model, and the effects can be read from there.
    const HRESULT hr = plugin->Initialize(hostApp());
    ASSERT_EQ(hr, S_OK) << errorText(hr).toStdString();
    ComPtr<IActions> actions;
    ASSERT_EQ(plugin->get_Actions(actions.put()), S_OK);
    ASSERT_TRUE(actions);
    // Starts at -1 so that a count that was never written fails the check for 0 or more.
    LONG count = -1;
    EXPECT_EQ(actions->get_Count(&count), S_OK);
    EXPECT_GE(count, 0);
    EXPECT_EQ(actions->UpdateState(), S_OK);
    // The project is created after Initialize, so the one connection found on the new view was
    // made in response to it.
    app.newProject();
    EXPECT_EQ(viewCookies(hostView().get()).size(), 1u) << "the module's own sinks follow the view";

    // An action created by its class identifier belongs to no list: its key is empty, which
    // differs from the "<null>" of a missing action, and without a plug-in it cannot be activated.
    const auto action = create<IAction>(xqbplugin::CLSID_XQBAction);
    ASSERT_TRUE(action);
    EXPECT_EQ(keyOf(action.get()), QString());
    EXPECT_EQ(action->Activated(), E_UNEXPECTED);
    EXPECT_TRUE(com::try_query<IConnectionPointContainer>(action.get()));
    EXPECT_TRUE(create<IActions>(xqbplugin::CLSID_XQBActions));
    EXPECT_TRUE(create<IBasketModuleEvents>(xqbplugin::CLSID_XQBModuleEventListener));
    EXPECT_TRUE(create<WYICOM::IBasketViewEvents>(xqbplugin::CLSID_XQBViewEventListener));
}

TEST_F(ModuleTest, VanthostCreatesInitialisesAndListsThePlugin)
{
    if (!QFile::exists(kVanthost))
        GTEST_SKIP() << "vanthost is not built";
    // Here the host program itself writes the library keys that other tests write through
    // registerHostLibraries().
    ASSERT_EQ(run(kVanthost, {QStringLiteral("--register")}).exitCode, 0);
    ASSERT_EQ(vendrak({kServer}), 0);
    const QStringList args{QStringLiteral("--plugin"), QStringLiteral("xqbplugin.Organizer"),
                           QStringLiteral("--project"), kSample, QStringLiteral("--print")};

    // What the plug-in's own entry owes the host: creation, Initialize and the action list. (What its handlers do
    // with the project afterwards is theirs to test.)
    const ProgramRun loaded = run(kVanthost, args);
    const QJsonObject report = QJsonDocument::fromJson(loaded.out).object();
    const QJsonArray plugins = report.value(QStringLiteral("plugins")).toArray();
    ASSERT_EQ(plugins.size(), 1) << loaded.err.toStdString();
    const QJsonObject plugin = plugins.at(0).toObject();
    EXPECT_EQ(plugin.value(QStringLiteral("progId")).toString(), QStringLiteral("xqbplugin.Organizer"));
    // A missing actionCount reads as -1, which no array size equals, so the check cannot pass on a
    // report without that field.
    EXPECT_EQ(plugin.value(QStringLiteral("actionCount")).toInt(-1), plugin.value(QStringLiteral("actions")).toArray().size());
    // Only errors that start with the plug-in's name count; the report may contain others.
    for (const auto& error : report.value(QStringLiteral("errors")).toArray())
        EXPECT_FALSE(error.toString().startsWith(QStringLiteral("xqbplugin.Organizer:"))) << error.toString().toStdString();

    // Takes away the host's libraries but leaves the plug-in's keys, so vanthost still finds and
    // loads the module, and it is the module that refuses.
    ASSERT_EQ(run(kVanthost, {QStringLiteral("--unregister")}).exitCode, 0);
    const ProgramRun refused = run(kVanthost, args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.contains(QStringLiteral("vanthost:"))) << "the plug-in ended the run, not the host";
    EXPECT_TRUE(refused.err.contains(kMissingHost)) << "the box of a batch run is on stderr too";
    EXPECT_TRUE(refused.out.isEmpty()) << "nothing after the box";
}

// The plug-in's registry identity comes from plugin.ini: a title or version too long for a registry key name
// makes every access of the settings store fail, at load and again when the module stores its settings at exit.
TEST_F(ModuleTest, AnIdentityTooLongForTheRegistryIsReportedAndTheHostEndsCleanly)
{
    ASSERT_EQ(run(kVanthost, {QStringLiteral("--register")}).exitCode, 0);
    // Inside the loop, key is the name of the ini entry and hides the key() function above.
    for (const char* key : {"Title", "Version"}) {
        SCOPED_TRACE(key);
        // An installation of its own: the module reads plugin.ini beside itself.
        testenv::TempDir installation;
        const std::filesystem::path bin = QFileInfo(kServer).absolutePath().toStdString();
        // The module is copied so that it finds the ini file written below and not the one in the
        // build folder. For the platform library a link is enough.
        std::filesystem::copy_file(kServer.toStdString(), installation.file("marvolt.so"));
        std::filesystem::copy_file(bin / "organizer.ini", installation.file("organizer.ini"));
        std::filesystem::create_symlink(bin / "libplatform.so", installation.file("libplatform.so"));
        QFile ini(QString::fromStdString(installation.file("plugin.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The name under test appears twice: for Title, first as tKal.Organizer and then as 256
        // letters, one more than the 255 characters a registry key name may have. The test relies
        // on the later line taking effect.
        ini.write(QStringLiteral("[init]\r\nTitle=tKal.Organizer\r\nVersion=1.0\r\n%1=%2\r\n")
                      .arg(QLatin1String(key), QString(256, u'L'))
                      .toUtf8());
        // Closed before any program starts, so that the buffered text is in the file when the
        // module reads it.
        ini.close();
        const QString server = QString::fromStdString(installation.file("marvolt.so"));
        // Registration succeeds despite the long name, and it points the class at this copy, which
        // is the one vanthost then loads.
        ASSERT_EQ(vendrak({server}), 0);

        const ProgramRun loaded = run(kVanthost, {QStringLiteral("--plugin"), QStringLiteral("xqbplugin.Organizer"),
                                                  QStringLiteral("--project"), kSample, QStringLiteral("--print")});
        EXPECT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
        const QString box = QStringLiteral("TAppRegistry: Open IdentKey failed.");
        const QJsonArray shown = QJsonDocument::fromJson(loaded.out).object().value(QStringLiteral("dialogs")).toArray();
        ASSERT_FALSE(shown.isEmpty());
        // The report lists the boxes shown up to the moment it is printed, while stderr also
        // receives those shown at exit. With one box in the report, stderr must hold the text at
        // least twice.
        EXPECT_GT(loaded.err.count(box), shown.size()) << "the failure at exit is reported as well: "
                                                       << loaded.err.toStdString();
        // Done before the temporary folder is deleted, so that no key is left pointing at a module
        // that no longer exists.
        ASSERT_EQ(vendrak({server, QStringLiteral("/u")}), 0);
    }
}

// A registry that cannot be written still tells the host where the plug-in is; the write the plug-in makes at
// every load fails with what and why.
TEST_F(ModuleTest, AReadOnlyRegistryIsReadAndTheFailedWriteSaysWhatAndWhy)
{
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "read-only folder" : "read-only file");
        // A registry that only the programs below use: nothing of this process holds it open.
        testenv::TempDir dir;
        const std::filesystem::path folder = dir.path() / "registry";
        std::filesystem::create_directory(folder);
        // Points the child programs at this registry for one round. Declared after the folder, it
        // is undone before the folder is removed.
        testenv::ScopedEnv env("PLATFORM_REGISTRY", (folder / "registry.db").string());
        ASSERT_EQ(run(kVanthost, {QStringLiteral("--register")}).exitCode, 0);
        ASSERT_EQ(vendrak({kServer}), 0);
        const QStringList args{QStringLiteral("--plugin"), QStringLiteral("xqbplugin.Organizer"),
                               QStringLiteral("--project"), kSample, QStringLiteral("--print")};
        // A first run stores the plug-in's settings, as any installation in use has them.
        ASSERT_EQ(run(kVanthost, args).exitCode, 0);

        std::string why;
        // The last of the scoped objects, so the mount is released first; the folder below it can
        // then be deleted. It comes after the registrations and the first run because those have
        // to write.
        const auto readOnly =
            testenv::ScopedMount::readOnly((wholeFolder ? folder : folder / "registry.db").string(), why);
        // Mounting can fail for reasons outside this code, so the whole test is skipped with the
        // reason given.
        if (!readOnly)
            GTEST_SKIP() << why;
        const ProgramRun refused = run(kVanthost, args);
        // Differs from the exit code 1 of missing host libraries: here the plug-in is found, and
        // it is its write of the language that fails.
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_FALSE(refused.err.contains(QStringLiteral("not registered"))) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("Failed to set data for 'Language': the registry file is "
                                                        "read-only")))
            << refused.err.toStdString();
    }
}

TEST_F(ModuleTest, LoadingWithoutTheHostLibrariesShowsTheBoxAndEndsWithExitCodeOne)
{
    // In this style the child process starts the test again from the beginning, so the
    // registrations below run there as well before it reaches the EXPECT_EXIT block.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    registerHostLibraries();
    ASSERT_EQ(vendrak({kServer}), 0);
    // The plug-in's keys stay in place, so CoCreateInstance still finds the module and the check
    // fails while it is loading.
    unregisterHostLibraries();
    const QString expected = QStringLiteral("BOX icon=%1 buttons=%2 text=%3")
                                 .arg(static_cast<int>(QMessageBox::Critical))
                                 .arg(static_cast<int>(QMessageBox::Ok))
                                 .arg(kMissingHost);
    // The exit(0) in the block is reached only if the module lets the process live, and that code
    // then fails the test. The last argument is a regular expression; the dots in the message
    // match themselves.
    EXPECT_EXIT(
        {
            dialogs.echo = true;
            ComPtr<XQBPlugin> plugin;
            CoCreateInstance(xqbplugin::CLSID_Organizer, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<XQBPlugin>(),
                             plugin.put_void());
            std::fprintf(stderr, "the module loaded\n");
            std::exit(0);
        },
        testing::ExitedWithCode(1), expected.toStdString());
}

// The check itself, in this module: its box goes through the dialog layer's listeners.
class BoxOnStderr {
public:
    // Listens for as long as the object lives. The destructor names the same method and object, so
    // it removes exactly this listener.
    BoxOnStderr() { getMsgDlgDispatcher()->addListener(TMsgDlgDispatcher::method<&BoxOnStderr::onBox>(this)); }
    ~BoxOnStderr() { getMsgDlgDispatcher()->delListener(TMsgDlgDispatcher::method<&BoxOnStderr::onBox>(this)); }

private:
    void onBox(const PMsgDlgRec& pRequest, bool& pHandled)
    {
        std::fprintf(stderr, "LISTENER flags=%d text=%s\n", pRequest->Flags, pRequest->Text.toUtf8().constData());
        std::fflush(stderr);
        // Answers as if OK had been pressed and marks the request as handled, so nobody has to
        // close a box.
        pRequest->Result = IDOK;
        pHandled = true;
    }
};

TEST_F(ModuleTest, TheCheckAsksTheListenersAndPassesWithTheHostLibraries)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The test's registry starts without the host's libraries, so nothing has to be removed first.
    EXPECT_FALSE(hostInterfacesRegistered());
    EXPECT_EXIT(
        {
            BoxOnStderr listener;
            requireHostInterfaces();
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        QStringLiteral("LISTENER flags=%1 text=%2").arg(MB_ICONERROR | MB_OK).arg(kMissingHost).toStdString());

    // Registered only after the death test, whose child needs the libraries to be absent.
    registerHostLibraries();
    EXPECT_TRUE(hostInterfacesRegistered());
    testenv::MsgBoxAnswer answer;
    // Must return: if the check failed here, it would end the whole test program, not just this
    // test. The count of 0 shows that it passed without asking anything.
    requireHostInterfaces();
    EXPECT_EQ(answer.count(), 0);
}

} // namespace
