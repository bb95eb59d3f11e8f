/*
 * Checks reading environment variables and replacing %NAME% references, with each variable set or
 * unset through ScopedEnv. A variable that is set but empty counts as defined in both.
 */
#include "platform/sys/environment.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using platform::sys::expandEnvironmentStrings;
using platform::sys::getEnvironmentVariable;

TEST(SysEnvironment, DefinedEmptyIsNotUndefined)
{
    testenv::ScopedEnv empty("SYS_TEST_EMPTY", "");
    testenv::ScopedEnv absent("SYS_TEST_ABSENT", std::nullopt);
    EXPECT_EQ(getEnvironmentVariable("SYS_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(getEnvironmentVariable("SYS_TEST_ABSENT"), std::nullopt);
    // An empty name or one with '=' cannot name a variable; the answer is the same as for an
    // undefined one.
    EXPECT_EQ(getEnvironmentVariable(""), std::nullopt);
    EXPECT_EQ(getEnvironmentVariable("A=B"), std::nullopt);
}

TEST(SysEnvironment, ExpandsDefinedReferencesOnly)
{
    testenv::ScopedEnv a("SYS_A", "/opt/a");
    testenv::ScopedEnv e("SYS_E", "");
    testenv::ScopedEnv u("SYS_U", std::nullopt);
    // An undefined reference is kept together with its closing percent sign. In "%SYS_U%SYS_A%"
    // that sign therefore does not open a new reference, which would have given "%SYS_U/opt/a".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"%SYS_A%/bin", "/opt/a/bin"},
        {"%SYS_A%%SYS_A%", "/opt/a/opt/a"},
        {"x%SYS_E%y", "xy"},
        {"%SYS_U%/bin", "%SYS_U%/bin"},
        {"%SYS_U%SYS_A%", "%SYS_U%SYS_A%"},
        {"%sys_a%", "%sys_a%"}, // names are case-sensitive here
        {"100%", "100%"},
        {"%%", "%%"},
        {"a % b", "a % b"},
        {"%SYS_A", "%SYS_A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandEnvironmentStrings(c.in), c.out) << c.in;
}
