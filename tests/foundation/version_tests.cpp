// The version record (parsing, states, display texts, comparison) and the application globals' folders and
// language and country properties.
#include "foundation/cGlobal.h"
#include "foundation/fFileUtils.h"

#include "platform/sys/process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks how version texts and state words are parsed, printed and compared, and how the
// application globals find their folders, language and country. This helper calls reset first
// because setAppVersion leaves the fields a text does not mention as they were; the state is set
// last and only when given. The globals tests set the process command line before they build a
// TGlobalVar, because the object takes its folders from that line when it is constructed.
TAppVersion version(const char* pText, const char* pState = nullptr)
{
    TAppVersion v;
    v.reset();
    v.setAppVersion(QString::fromUtf8(pText));
    if (pState)
        v.setState(QString::fromUtf8(pState));
    return v;
}

TEST(AppVersion, PrintVersion)
{
    // A third part of 0 is left out. A fourth part of 100 prints nothing, one above it prints the
    // excess (105 gives Update 5), and one below it prints in brackets after the state (17 gives
    // [17]). The separator joins the pieces but does not replace the space inside Update 5, and an
    // empty name adds no separator.
    const struct {
        const char* version;
        const char* state;
        const char* name;
        QChar separator;
        const char* expected;
    } cases[] = {
        {"3.1.4.100", nullptr, "App", u' ', "App 3.1.4"},
        {"3.1.4.105", nullptr, "App", u' ', "App 3.1.4 Update 5"},
        {"3.1.0.100", nullptr, "App", u' ', "App 3.1"},
        {"1.2.0.17", "Beta 2", "Organizer", u' ', "Organizer 1.2 Beta 2 [17]"},
        {"1.2.0.17", "final", "Organizer", u' ', "Organizer 1.2 [17]"},
        {"1.2.3.102", nullptr, "Organizer", u' ', "Organizer 1.2.3 Update 2"},
        {"3.1.4.105", nullptr, "App", u'-', "App-3.1.4-Update 5"},
        {"1.2.3.100", nullptr, "", u' ', "1.2.3"},
        {"2.0.0.3", "RC 1", "", u' ', "2.0 RC 1 [3]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version(c.version, c.state).printVersion(QString::fromUtf8(c.name), c.separator),
                  QString::fromUtf8(c.expected))
            << c.version;

    // A fresh globals object's version without a fourth part keeps IBuild 0: a pre-release build 0.
    TGlobalVar globals;
    // Unlike a record after reset, whose fourth part is 100, this one starts at 0, so the same
    // text prints a bracketed build.
    globals.AppVersion.setAppVersion(QStringLiteral("1.0"));
    EXPECT_EQ(globals.AppVersion.IBuild, 0);
    EXPECT_EQ(globals.AppVersion.printVersion(QStringLiteral("App"), u' '), QStringLiteral("App 1.0 [0]"));
}

TEST(AppVersion, SetAppVersionParts)
{
    TAppVersion v = version("2.x.1");
    EXPECT_EQ(v.Major, 2);
    EXPECT_EQ(v.Minor, 0);
    EXPECT_EQ(v.Build, 1);
    EXPECT_EQ(v.IBuild, 100);

    v = version("3.1.4.105");
    EXPECT_EQ(v.IBuildStr, QStringLiteral("105"));
    EXPECT_EQ(v.getCompleteVersion(), QStringLiteral("3.1.4.105"));
    // Missing parts keep their fields.
    v.setAppVersion(QStringLiteral("5.6"));
    EXPECT_EQ(v.getCompleteVersion(), QStringLiteral("5.6.4.105"));
    EXPECT_EQ(v.getShortVersion(), QStringLiteral("5.6.4"));

    // A fourth part that is no number counts as 0, yet its text is kept, so the two complete forms
    // differ: one ends in rc7, the other in 0.
    v = version("1.2.3.rc7");
    EXPECT_EQ(v.IBuild, 0);
    EXPECT_EQ(v.getCompleteVersionStr(), QStringLiteral("1.2.3.rc7"));
    EXPECT_EQ(v.getCompleteVersion(), QStringLiteral("1.2.3.0"));

    v = version("");
    EXPECT_EQ(v.getCompleteVersion(), QStringLiteral("0.0.0.100"));
}

TEST(AppVersion, SetState)
{
    const struct {
        const char* text;
        TAppState state;
        int stateNum;
        const char* printed;
    } cases[] = {
        {"RC 3", asRC, 3, "RC 3"},        {"Alpha 2", asALPHA, 2, "Alpha 2"}, {"  BETA 7 ", asBETA, 7, "Beta 7"},
        {"beta x", asBETA, 0, "Beta 0"},  {"final", asFINAL, 9, ""},          {"", asFINAL, 9, ""},
        {"beta", asFINAL, 9, ""},         {"gamma 4", asFINAL, 9, ""},
    };
    for (const auto& c : cases) {
        TAppVersion v;
        // The 9 is a marker that shows whether setState touched the number. A known word followed
        // by a bad number sets 0, while a word without a number, or an unknown one, leaves the 9.
        v.StateNum = 9;
        v.setState(QString::fromUtf8(c.text));
        EXPECT_EQ(v.State, c.state) << c.text;
        EXPECT_EQ(v.StateNum, c.stateNum) << c.text;
        EXPECT_EQ(v.printAppState(), QString::fromUtf8(c.printed)) << c.text;
    }
}

TEST(AppVersion, CompareVersionIgnoresBuildNumberAndState)
{
    // Parts compare as numbers: 10.0 is above 9.0, though as text it would sort below. A missing
    // third part counts as the 0 that reset gave it, so 1.2 is below 1.2.1.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.2.3.5", "1.2.3.200", 0}, {"1.2.3", "1.3.0", -1}, {"2.0", "1.9.9", 1},
        {"1.2.4", "1.2.3", 1},       {"1.2", "1.2.1", -1},   {"10.0", "9.0", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version(c.a).compareVersion(version(c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(version("1.0", "Beta 1").compareVersion(version("1.0")), 0);
}

class GlobalVarTest : public ::testing::Test {
protected:
    // The command line is shared by the whole process, so it is cleared here, even after a failed
    // check, to keep it from reaching later tests.
    ~GlobalVarTest() override { platform::sys::setProcessCommandLine(std::nullopt); }
    void commandLine(const std::string& pLine) { platform::sys::setProcessCommandLine(pLine); }
};

TEST_F(GlobalVarTest, Defaults)
{
    commandLine("host");
    TGlobalVar g;
    EXPECT_EQ(g.BinDir(), getModulePath(false));
    EXPECT_EQ(g.AppVersion.Major, 1);
    EXPECT_EQ(g.AppVersion.IBuild, 0);
    EXPECT_EQ(g.AppVersion.State, asFINAL);
    EXPECT_EQ(g.BaseVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(g.Language(), ilEN);
    EXPECT_EQ(g.LangStr(), QStringLiteral("en"));
    EXPECT_EQ(g.Country(), ccNull);
    EXPECT_TRUE(g.AppName().isEmpty());
    EXPECT_EQ(g.UserLev(), 0);
}

TEST_F(GlobalVarTest, InitPathSwitchSetsProgramAndRootFolders)
{
    const QString moduleDir = getModulePath(false);
    // The program folder ends in exactly one slash whether or not the switch gave one, and the
    // root is its parent. The folder "/" has no parent, so its root is empty.
    const struct {
        std::string line;
        QString bin;
        QString root;
    } cases[] = {
        {"host -init_path /Apps/Tool/bin", "/Apps/Tool/bin/", "/Apps/Tool/"},
        {"host -init_path /Apps/Tool/bin/ -other", "/Apps/Tool/bin/", "/Apps/Tool/"},
        {"host -init_path \"/Apps/My Tool/bin\"", "/Apps/My Tool/bin/", "/Apps/My Tool/"},
        {"host -init_path /", "/", ""},
        // Not the switch: another letter case, part of a word.
        {"host -Init_path /Apps/Tool/bin", moduleDir, TGlobalVar::parentFolder(moduleDir)},
        {"host x-init_path /Apps/Tool/bin", moduleDir, TGlobalVar::parentFolder(moduleDir)},
        // Without a value the module's folder, never "/".
        {"host -init_path", moduleDir, TGlobalVar::parentFolder(moduleDir)},
    };
    for (const auto& c : cases) {
        commandLine(c.line);
        TGlobalVar g;
        EXPECT_EQ(g.BinDir(), c.bin) << c.line;
        EXPECT_EQ(g.RootDir(), c.root) << c.line;
    }
}

TEST_F(GlobalVarTest, LanguageAndCountryFromCodes)
{
    commandLine("host");
    TGlobalVar g;
    const struct {
        const char* code;
        TISOLanguage lang;
        const char* back;
    } languages[] = {{"de_DE", ilDE, "de"}, {"", ilNull, ""}, {"xx", ilInvalid, ""}, {"FRA", ilFR, "fr"}};
    // Only the language part of de_DE counts, and the three-letter FRA comes back as fr. Empty and
    // unknown codes give different values but both read back as an empty text.
    for (const auto& c : languages) {
        g.setLangStr(QString::fromUtf8(c.code));
        EXPECT_EQ(g.Language(), c.lang) << c.code;
        EXPECT_EQ(g.LangStr(), QString::fromUtf8(c.back)) << c.code;
    }
    g.setCountryStr(QStringLiteral("at"));
    EXPECT_EQ(g.Country(), ccAT);
    EXPECT_EQ(g.CountryStr(), QStringLiteral("AT"));
    g.setCountryStr(QStringLiteral("zz"));
    EXPECT_EQ(g.Country(), ccInvalid);
    g.setCountryStr(QString());
    EXPECT_EQ(g.Country(), ccNull);
}

} // namespace
