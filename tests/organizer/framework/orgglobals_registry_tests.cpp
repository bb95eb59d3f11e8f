// The registry side of the globals: the "Language" value written at every load, the active contact database kept
// across sessions (also when its file is missing), the module's reference through the unit, and the host window.
#include "tests/organizer/framework/orgglobals_fixture.h"

#include "foundation/AppRegistry.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "platform/win/winuser.h"

#include <QDir>

#include <stdexcept>

namespace {

const QString kSettingsKey = QStringLiteral("\\Software\\Corvath\\TestOrg\\Settings");
const QString kDBFileKey = QStringLiteral("\\Software\\Corvath\\TestOrg\\2.5\\Settings\\contact");

class OrgGlobalsRegistryTest : public OrgGlobalsTest {
protected:
    OrgGlobalsRegistryTest() { writeIni("plugin.ini", "[init]\nTitle=TestOrg\nVersion=2.5\nLanguage=de\n"); }

    QString database(const char* pName)
    {
        const QString path = QString::fromStdString(dir.file(pName));
        writeFile(path, "db");
        return path;
    }
};

TEST_F(OrgGlobalsRegistryTest, LanguageValueIsWrittenAtEveryLoad)
{
    load();
    // Below the application key, without the version segment.
    EXPECT_EQ(regString(kSettingsKey, "Language"), QStringLiteral("de"));

    // Whatever the value holds, the next load writes the plug-in's language again.
    setRegString(kSettingsKey, "Language", "xx");
    load();
    EXPECT_EQ(regString(kSettingsKey, "Language"), QStringLiteral("de"));

    writeIni("plugin.ini", "[init]\nTitle=TestOrg\nVersion=2.5\nLanguage=en_GB\n");
    const auto g = load();
    EXPECT_EQ(g->Language(), ilEN);
    EXPECT_EQ(regString(kSettingsKey, "Language"), QStringLiteral("en"));
}

TEST_F(OrgGlobalsRegistryTest, LanguageDefaultsToTheDetectedOne)
{
    // The host installation's language, when the host's folder says nothing: its registry value.
    setRegString("\\Software\\Corvath\\VANT-RS\\Settings", "Language", "nl");
    writeIni("plugin.ini", "[init]\nTitle=TestOrg\nVersion=2.5\n");
    const auto g = load();
    EXPECT_EQ(g->Language(), ilNL);
    EXPECT_EQ(g->Rolvane()->Language(), QStringLiteral("nl"));
    EXPECT_EQ(regString(kSettingsKey, "Language"), QStringLiteral("nl"));
}

TEST_F(OrgGlobalsRegistryTest, ActiveDatabaseIsReadAtLoadAndStoredAtUnload)
{
    const QString first = database("first.sqb");
    const QString second = database("second.sqb");
    setRegString(kDBFileKey, "DBFile", first);
    {
        const auto g = load();
        EXPECT_EQ(g->Rolvane()->Database(), first);
        g->Rolvane()->setDatabase(second);
    }
    EXPECT_EQ(regString(kDBFileKey, "DBFile"), second);
    EXPECT_EQ(load()->Rolvane()->Database(), second);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OrgGlobalsRegistryTest, MissingDatabaseIsIgnoredForTheSessionButKept)
{
    // A share that is offline: the path is not used now, and it is still there for the next session.
    const QString offline = QString::fromStdString(dir.file("share/offline.sqb"));
    setRegString(kDBFileKey, "DBFile", offline);
    {
        const auto g = load();
        EXPECT_TRUE(g->Rolvane()->Database().isEmpty());
    }
    EXPECT_EQ(regString(kDBFileKey, "DBFile"), offline);

    // Once the share is back, the next session uses it again.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("share"))));
    writeFile(offline, "db");
    EXPECT_EQ(load()->Rolvane()->Database(), offline);

    // A database chosen in a session that started without one replaces the stored path.
    QFile::remove(offline);
    const QString chosen = database("chosen.sqb");
    {
        const auto g = load();
        g->Rolvane()->setDatabase(chosen);
    }
    EXPECT_EQ(regString(kDBFileKey, "DBFile"), chosen);
}

TEST_F(OrgGlobalsRegistryTest, UnitSetsAndClearsTheModuleReference)
{
    EXPECT_EQ(ORGGlobal(), nullptr);
    {
        TORGGlobalUnit unit;
        ASSERT_NE(ORGGlobal(), nullptr);
        EXPECT_EQ(ORGGlobal()->AppName(), QStringLiteral("TestOrg"));
        EXPECT_EQ(ORGGlobal()->Rolvane()->count(), 8);
        EXPECT_THROW(TORGGlobalUnit(), std::logic_error);
        EXPECT_NE(ORGGlobal(), nullptr);
        ORGGlobal()->Rolvane()->setDatabase(QStringLiteral("/nowhere/chosen.sqb"));
    }
    EXPECT_EQ(ORGGlobal(), nullptr);
    EXPECT_EQ(regString(kDBFileKey, "DBFile"), QStringLiteral("/nowhere/chosen.sqb"));
}

LRESULT plainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

TEST_F(OrgGlobalsRegistryTest, HostWindowIsFoundByTheConfiguredTitle)
{
    const HINSTANCE self = win::moduleInstance(reinterpret_cast<const void*>(&plainProc));
    WNDCLASS wc{};
    wc.lpfnWndProc = &plainProc;
    wc.hInstance = self;
    wc.lpszClassName = u"QWidget";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND host = CreateWindowEx(0, u"QWidget", u"My Host", 0, 0, 0, 0, 0, nullptr, nullptr, self, nullptr);
    ASSERT_NE(host, nullptr);

    // The default title "tKal.basket" names no window here.
    EXPECT_EQ(load()->getXQBWindow(), nullptr);
    writeIni("organizer.ini", "[init]\nParentWndText=My Host\n");
    EXPECT_EQ(load()->getXQBWindow(), host);
    writeIni("organizer.ini", "[init]\nParentWndText=my host\n");
    EXPECT_EQ(load()->getXQBWindow(), nullptr);

    DestroyWindow(host);
    UnregisterClass(u"QWidget", self);
}

} // namespace
