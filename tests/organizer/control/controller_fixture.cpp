/*
 * Sets up the tests' surroundings on two levels, once per process and once per test, and lets
 * tests look into them from outside. The environment first makes the registry, then the type
 * libraries, the sample database and the setting that names it, and registers the modules last,
 * because each step needs the ones before it. Each test then builds the host, its COM face and the
 * bus listener before it creates the plug-in, and takes them down in reverse. The free functions
 * reach the settings and project data without going through the plug-in.
 */
#include "tests/organizer/control/controller_fixture.h"

#include "foundation/AppRegistry.h"
#include "foundation/RegistryAccess.h"
#include "platform/com/Holders.h"
#include "platform/com/combase.h"
#include "platform/win/WidgetWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ctltest {

namespace {

// Null until ControllerEnvironment::SetUp has run, so registry() and workDir() may only be used
// after it.
std::unique_ptr<testenv::ScopedRegistry> g_registry;
QString g_database;

// A value of [init] in the "plugin.ini" beside the module.
QString pluginIniValue(const QString& pKey, const QString& pDefault)
{
    // A missing file or key gives pDefault, but a key with nothing after the "=" gives an empty
    // string. Keys match by exact case with no blank before the "=", and the first match wins.
    QFile ini(QFileInfo(QStringLiteral(MARVOLT_MODULE)).absolutePath() + QStringLiteral("/plugin.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return pDefault;
    bool inInit = false;
    for (const QString& raw : QString::fromUtf8(ini.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inInit = line == QLatin1String("[init]");
        else if (inInit && line.startsWith(pKey + QLatin1Char('=')))
            return line.mid(pKey.size() + 1);
    }
    return pDefault;
}

// The Organizer's settings store identity: company, and the application title and version of its "plugin.ini".
void identify(TAppRegistry& pReg)
{
    // Every TAppRegistry here needs this before its first access, or it would look in a different
    // place from the plug-in.
    pReg.setCompany(QStringLiteral("Corvath"));
    pReg.setApplication(pluginIniValue(QStringLiteral("Title"), QStringLiteral("tKal.Organizer")));
    pReg.setVersion(pluginIniValue(QStringLiteral("Version"), QStringLiteral("1.0")));
}

} // namespace

void ControllerEnvironment::SetUp()
{
    // Has to come first: workDir() is its directory, and the programs run below register into it.
    g_registry = std::make_unique<testenv::ScopedRegistry>();
    // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Host type libraries first: the plug-in refuses to load without them.
    ProcessRun reg = runProgram(QStringLiteral(VANTHOST), {QStringLiteral("--register")});
    ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    g_database = workDir() + QStringLiteral("/contacts.sqb");
    ProcessRun db = runProgram(QStringLiteral(SAMPLEDB), {g_database});
    ASSERT_EQ(db.exitCode, 0) << db.err.toStdString();
    // Read by the module at load, so it goes in before anything loads it.
    setOrganizerSetting(QStringLiteral("contact"), QStringLiteral("DBFile"), g_database);
    for (const char* module : {MARVOLT_MODULE, ROLVANE_MODULE, BUS_RESPONDER_MODULE}) {
        ProcessRun run = runProgram(QStringLiteral(VENDRAK), {QString::fromUtf8(module)});
        ASSERT_EQ(run.exitCode, 0) << module << ": " << run.err.toStdString();
    }
}

void ControllerEnvironment::TearDown()
{
    // Unloads the servers; the registry file stays until the process ends, as the modules read it while unloading.
    CoUninitialize();
}

const testenv::ScopedRegistry& ControllerEnvironment::registry()
{
    return *g_registry;
}

QString ControllerEnvironment::sampleDatabase()
{
    return g_database;
}

QString ControllerEnvironment::workDir()
{
    return QString::fromStdString(g_registry->dir().path().string());
}

void setOrganizerSetting(const QString& pSection, const QString& pKey, const QString& pValue)
{
    TAppRegistry reg;
    identify(reg);
    // A failed ASSERT leaves only this function; the calling test records the failure and runs on.
    ASSERT_TRUE(reg.setSettingKey(pSection, pKey, pValue));
}

QString organizerSetting(const QString& pSection, const QString& pKey)
{
    TAppRegistry reg;
    identify(reg);
    return reg.getSettingKey(pSection, pKey);
}

void removeOrganizerSetting(const QString& pSection, const QString& pKey)
{
    TAppRegistry reg;
    identify(reg);
    reg.deleteSettingsValue(pSection, pKey);
}

namespace {

QString contactKeyPath(const QString& pKey)
{
    TAppRegistry reg;
    identify(reg);
    // One subkey per contact below the settings key, so "dealer" ends in \contacts\dealer.
    return u'\\' + reg.getKeyPath(true) + QStringLiteral("\\contacts\\") + pKey;
}

} // namespace

void setOrganizerContact(const QString& pKey, const QList<QPair<QString, QString>>& pFields)
{
    TRegistry reg(HKEY_CURRENT_USER);
    // Only the named fields are written; others already in the key stay until
    // removeOrganizerContact.
    ASSERT_TRUE(reg.openKey(contactKeyPath(pKey), true));
    for (const auto& [name, value] : pFields)
        reg.writeString(name, value);
    reg.closeKey();
}

void removeOrganizerContact(const QString& pKey)
{
    TRegistry reg(HKEY_CURRENT_USER);
    reg.deleteKey(contactKeyPath(pKey));
}

void ControllerTest::SetUp()
{
    dialogs = std::make_unique<host::app::DialogAnswerer>(QStringList());
    app = std::make_unique<host::HostApplication>(store);
    mainWindow.setWindowTitle(app->name);
    app->mainWindow = reinterpret_cast<std::uintptr_t>(win::handleOf(&mainWindow));
    comHost = std::make_unique<host::ComHost>(*app);
    // The listener is in place before the plug-in exists, so texts sent during Initialize are
    // recorded too.
    initPluginMessager(win::handleOf(&mainWindow), TPMDispatcher::proc(&ControllerTest::onBusMessage, this));

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(kOrganizerProgId.toStdU16String().c_str(), &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<XQBServer::XQBPlugin>(),
                               plugin.put_void()),
              S_OK);
    // Kept rather than asserted; fixtures that need a running plug-in check it in their own SetUp.
    // applicationForPlugin() may use comHost, which exists by now.
    initialized = plugin->Initialize(applicationForPlugin().get());
    pump();
}

com::ComPtr<XQBServer::XQSApplication> ControllerTest::applicationForPlugin()
{
    return comHost->application();
}

void ControllerTest::TearDown()
{
    // The plug-in goes first, while host and bus still exist, and pump() delivers what its release
    // has posted. comHost refers to *app and so goes before it. The recorded texts and the answer
    // settings are not reset here.
    plugin = nullptr;
    pump();
    donePluginMessager();
    comHost.reset();
    app.reset();
    dialogs.reset();
}

void ControllerTest::onBusMessage(void* pObject, const PPMDispatchData& pData, bool&)
{
    auto* self = static_cast<ControllerTest*>(pObject);
    const QString text = QString::fromUtf8(pluginMessageText(*pData));
    self->busTexts << text;
    if (text == QLatin1String("VANT-Discounts:checkDiscountsResponsibility")) {
        // Without an answer Result stays untouched, which is how the sender sees that nobody
        // replied. The callback runs inside the sender's call, so a request it starts is truly
        // nested.
        if (self->responsibility)
            pData->Result = *self->responsibility;
        if (self->onResponsibility)
            self->onResponsibility();
    }
}

com::ComPtr<XQBServer::IAction> ControllerTest::action(const QString& pKey)
{
    com::ComPtr<XQBServer::IAction> result;
    // Even an unknown key is expected to return S_OK, with an empty pointer; activate() turns that
    // into E_NOTIMPL.
    EXPECT_EQ(plugin->GetAction(com::BStr(pKey.toStdU16String()).get(), result.put()), S_OK);
    return result;
}

HRESULT ControllerTest::activate(const QString& pKey)
{
    const auto found = action(pKey);
    if (!found)
        return E_NOTIMPL;
    const HRESULT hr = found->Activated();
    pump();
    return hr;
}

void ControllerTest::openSample()
{
    ASSERT_TRUE(app->openProject(QStringLiteral(SOURCE_DIR "/samples/sample-project.xqb")));
    pump();
}

void ControllerTest::pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

namespace {

std::shared_ptr<host::TreeNode> child(const host::TreeNode& pNode, const QString& pName)
{
    for (const auto& c : pNode.children())
        if (c->kind() == host::TreeNode::Kind::Element && c->name().compare(pName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

std::shared_ptr<host::TreeNode> nodeAt(const host::Project& pProject, const QString& pPath)
{
    auto node = const_cast<host::Project&>(pProject).pluginData(QStringLiteral("T-ORG"), false);
    // Empty steps are skipped, so an empty path yields the data root itself.
    for (const QString& step : pPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Catches a missing root as well as a step that the previous round did not find.
        if (!node)
            return nullptr;
        node = child(*node, step);
    }
    return node;
}

} // namespace

std::optional<QString> orgText(const host::Project& pProject, const QString& pPath)
{
    const auto node = nodeAt(pProject, pPath);
    if (!node)
        return std::nullopt;
    // Joins direct text children only: x<b>y</b>z gives "xz". A node without text gives an empty
    // string, not nullopt.
    QString out;
    for (const auto& c : node->children())
        if (c->kind() == host::TreeNode::Kind::Text)
            out += c->data();
    return out;
}

QStringList orgChildren(const host::Project& pProject, const QString& pPath)
{
    QStringList names;
    if (const auto node = nodeAt(pProject, pPath))
        for (const auto& c : node->children())
            if (c->kind() == host::TreeNode::Kind::Element)
                names << c->name();
    return names;
}

QStringList discountLines(const std::vector<host::DiscountLine>& pLines)
{
    QStringList out;
    for (const auto& line : pLines)
        out << QStringLiteral("%1 %2%3").arg(line.text).arg(line.value).arg(line.visible ? "" : " (hidden)");
    return out;
}

} // namespace ctltest

// The comma expression drops the returned pointer and yields 0; it is there to run the call during
// static initialisation, before the tests start. GoogleTest owns the environment and deletes it.
int registerControllerEnvironment = (::testing::AddGlobalTestEnvironment(new ctltest::ControllerEnvironment), 0);
