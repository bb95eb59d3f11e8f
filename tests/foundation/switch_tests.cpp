/*
 * Checks how command-line switches are found, split into tokens and given values, and how they
 * combine with an environment variable into debug switches and the debug level. The fixture
 * replaces the process command line and starts with both debug variables absent, so the machine's
 * own settings cannot influence a result. The debug level is cached in the global DebugLevel,
 * where -1 means not read yet, so a test that changes its sources has to reset it before reading
 * again. The module profile decides which variable is read and whether some of the functions work
 * at all, and the fixture sets it back to the organizer after each test.
 */
#include "foundation/fCmdLine.h"
#include "foundation/fSystem.h"

#include "foundation/ModuleProfile.h"
#include "platform/sys/process.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// A command line and the module's switch variables of the test's choosing; the module's state is restored after.
class CoreSwitches : public ::testing::Test {
protected:
    // The command line, the profile and the cached level are process-wide, so a value left behind
    // would carry over into the next test.
    void TearDown() override
    {
        platform::sys::setProcessCommandLine(std::nullopt);
        setModuleProfile(TModuleProfile::organizer());
        DebugLevel = -1;
    }
    void commandLine(const std::string& pLine) { platform::sys::setProcessCommandLine(pLine); }

    // Passing nullopt makes the variable absent, which differs from setting it to an empty text.
    // Tests that need a value declare a further ScopedEnv of their own on top of these.
    testenv::ScopedEnv m_qzv{"QZV_DEBUG_PARAM", std::nullopt};
    testenv::ScopedEnv m_int{"INT_DEBUG_PARAM", std::nullopt};
};

} // namespace

TEST_F(CoreSwitches, HasSwitchMatchesWholeWords)
{
    // A switch has to fill a whole word between blanks or the ends of the line, wherever it
    // stands. In "host -ab -a" the search for "-a" has to go on after the partial hit in "-ab". An
    // empty switch is not found, not even between the two blanks of "host  x".
    struct Case {
        const char* sw;
        const char* line;
        bool ignoreCase;
        bool expected;
    } cases[] = {
        {"-keepLogs", "host.exe -keepLogsX", false, false},
        {"-keepLogs", "host.exe -keepLogs", false, true},
        {"-keepLogs", "-keepLogs host.exe", false, true},
        {"-keepLogs", "host.exe -xkeepLogs", false, false},
        {"-KEEPLOGS", "host.exe -keepLogs", false, false},
        {"-KEEPLOGS", "host.exe -keepLogs", true, true},
        {"-a", "host -ab -a", false, true},
        {"", "host  x", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasSwitch(c.sw, c.line, c.ignoreCase), c.expected) << c.sw << " in " << c.line;

    // Without a line argument the process command line is searched.
    commandLine("/opt/host/bin/host -staticLogs");
    EXPECT_TRUE(hasSwitch("-staticLogs"));
    EXPECT_FALSE(hasSwitch("-logCSV"));
}

TEST_F(CoreSwitches, NextToken)
{
    // The end is the index just past the token. In ab"c d"e f the quotes only protect the blank
    // and are dropped: the token is "abc de", and the end is 8 because the last e stands at index
    // 7. Empty quote pairs in front of a token are skipped like blanks, and an unclosed quote runs
    // to the end of the text.
    struct Case {
        const char* text;
        const char* token;
        qsizetype end;
    } cases[] = {
        {"  abc def", "abc", 5},
        {"\"a b\" c", "a b", 5},
        {"\"\" x", "x", 4},
        {"\"\"\"\"y z", "y", 5},
        {"\"unclosed to end", "unclosed to end", 16},
        {"ab\"c d\"e f", "abc de", 8},
        {"\t\r\nx", "x", 4},
        {"", "", 0},
        {"   ", "", 3},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a call that leaves the end unset fails.
        qsizetype end = -1;
        EXPECT_EQ(nextToken(c.text, &end), c.token) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST_F(CoreSwitches, SwitchValues)
{
    // The value is the token after the switch, with quotes removed. A switch that is missing,
    // stands last or is only the start of a longer word gives an empty text, so the result alone
    // does not tell these cases apart.
    struct Case {
        const char* sw;
        const char* line;
        bool ignoreCase;
        const char* expected;
    } cases[] = {
        {"-debugLevel", "-debugLevel 95 -x", false, "95"},
        {"-init_path", "host -init_path \"/opt/my app/bin\" -x", false, "/opt/my app/bin"},
        {"-init_path", "host -init_path", false, ""},
        {"-init_path", "host -other /x", false, ""},
        {"-logTime", "host -logTimeX 2", false, ""},
        // Found regardless of case, returned as written: a lower-cased value would corrupt the path.
        {"-INIT_PATH", "host -init_path /Opt/App", true, "/Opt/App"},
        {"-INIT_PATH", "host -init_path /Opt/App", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getSwitchValue(c.sw, c.line, c.ignoreCase), c.expected) << c.sw << " in " << c.line;

    commandLine("host -init_path /srv/bin");
    EXPECT_EQ(getSwitchValue("-init_path"), "/srv/bin");

    setModuleProfile(TModuleProfile::contactManager());
    EXPECT_THROW(getSwitchValue("-init_path"), std::logic_error); // the contact manager's copy has none
}

TEST_F(CoreSwitches, TheVariableComesBeforeTheCommandLine)
{
    // The variable wins only if it contains the switch: with "-logCSV" in it the level still comes
    // from the command line, 10. A level that is not a number or is negative counts as 0.
    struct Case {
        std::optional<std::string> variable;
        const char* line;
        int level;
    } cases[] = {
        {"-debugLevel 99", "host -debugLevel 10", 99},
        {"-logCSV", "host -debugLevel 10", 10},
        {"", "host -debugLevel 7", 7},
        {std::nullopt, "host -debugLevel 12", 12},
        {std::nullopt, "host", 0},
        {std::nullopt, "host -debugLevel abc", 0},
        {std::nullopt, "host -debugLevel -5", 0},
    };
    for (const auto& c : cases) {
        testenv::ScopedEnv var("QZV_DEBUG_PARAM", c.variable);
        commandLine(c.line);
        // Without this reset the level cached by the first case, 99, would be returned for the
        // later ones too.
        DebugLevel = -1;
        EXPECT_EQ(getDebugLevel(), c.level) << c.line;
    }

    testenv::ScopedEnv var("QZV_DEBUG_PARAM", "-logCSV -init_path /from/env");
    commandLine("host -keepLogs -init_path /from/cmdline");
    // For plain switches both sources count, one found in either is enough; for a value that both
    // contain, the variable's is returned.
    EXPECT_TRUE(hasDebugSwitch("-logCSV"));
    EXPECT_TRUE(hasDebugSwitch("-keepLogs"));
    EXPECT_FALSE(hasDebugSwitch("-logUnit"));
    EXPECT_TRUE(hasDebugSwitch("-LOGCSV", true));
    EXPECT_EQ(getDebugSwitchValue("-init_path"), "/from/env");
}

TEST_F(CoreSwitches, DebugLevelIsReadOnce)
{
    // The second command line has no effect on the cached 40. Only initDebugLevel changes it: 95
    // is taken as given, while -1 makes the switches be read again and so finds 60.
    commandLine("host -debugLevel 40");
    EXPECT_EQ(getDebugLevel(), 40);
    commandLine("host -debugLevel 60");
    EXPECT_EQ(getDebugLevel(), 40);
    initDebugLevel(95); // a caller's level wins
    EXPECT_EQ(getDebugLevel(), 95);
    initDebugLevel(-1); // reads the switches again
    EXPECT_EQ(getDebugLevel(), 60);
}

TEST_F(CoreSwitches, ContactManagerReadsItsOwnVariable)
{
    setModuleProfile(TModuleProfile::contactManager());
    testenv::ScopedEnv qzv("QZV_DEBUG_PARAM", "-disableExceptionHooking");
    commandLine("host -debugLevel 99");
    EXPECT_FALSE(hasDebugSwitch("-disableExceptionHooking"));
    // Set only now, so that the expectation above shows the other variable being ignored in this
    // profile.
    testenv::ScopedEnv own("INT_DEBUG_PARAM", "-disableExceptionHooking");
    EXPECT_TRUE(hasDebugSwitch("-disableExceptionHooking"));
    EXPECT_EQ(getDebugLevel(), 0); // no "-debugLevel" in that copy
}

TEST_F(CoreSwitches, EnvironmentHelpers)
{
    testenv::ScopedEnv dir("CORE_DIR", "/opt/core");
    testenv::ScopedEnv empty("CORE_EMPTY", "");
    testenv::ScopedEnv absent("CORE_ABSENT", std::nullopt);
    EXPECT_TRUE(envVarExists("CORE_DIR"));
    EXPECT_TRUE(envVarExists("CORE_EMPTY"));
    EXPECT_FALSE(envVarExists("CORE_ABSENT"));
    // A variable that does not exist keeps its percent signs and name in the text, and the call
    // still returns true.
    QString text = "%CORE_DIR%/bin:%CORE_ABSENT%";
    EXPECT_TRUE(expandEnvVars(text));
    EXPECT_EQ(text, "/opt/core/bin:%CORE_ABSENT%");

    // An empty text is written as a pair of quotes so that its place in the list stays visible.
    EXPECT_EQ(joinVariants({"a", "", 3, 1.5, true}, ", "), "a, \"\", 3, 1.5, True");
    EXPECT_EQ(joinVariants({}, ","), "");
}
