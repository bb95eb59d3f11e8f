// Starting the desktop's helper programs: argument lists reach the program as they are, exits are awaited a
// bounded time, and the shell's "open" answers Windows' codes.
#include "platform/shell/launch.h"
#include "platform/shell/shellapi.h"
#include "tests/support/MailRecorder.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

using platform::shell::launchProgram;
using platform::shell::LaunchOutcome;

namespace {

TEST(Launch, OutcomesAndExitCodes)
{
    EXPECT_EQ(launchProgram("no-such-program-here", {}).outcome, LaunchOutcome::NotFound);
    const auto exited = launchProgram("sh", {"-c", "exit 3"});
    EXPECT_EQ(exited.outcome, LaunchOutcome::Exited);
    EXPECT_EQ(exited.exitCode, 3);
    // $$ is the shell's own process id, so it kills itself. Death by a signal is reported as 128
    // plus the signal number, here 143.
    EXPECT_EQ(launchProgram("sh", {"-c", "kill -TERM $$"}).exitCode, 128 + 15);

    const auto start = std::chrono::steady_clock::now();
    // The limit of 100 runs out long before the five seconds of sleep. The bound of 3 seconds
    // leaves room for a slow machine yet still proves that the exit was not awaited.
    EXPECT_EQ(launchProgram("sleep", {"5"}, 100).outcome, LaunchOutcome::StillRunning);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Launch, ArgumentsAreNeverReadByAShell)
{
    testenv::TempDir dir;
    // A shell would split this name at the blank and the semicolon and run the substitution,
    // creating "injected" in the current directory.
    const std::string name = dir.file("a b; $(touch injected) -x");
    ASSERT_EQ(launchProgram("touch", {"--", name}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

// ShellExecute returns a number dressed as a handle: above 32 means success, anything else is an
// error code.
std::intptr_t code(HINSTANCE result)
{
    return reinterpret_cast<std::intptr_t>(result);
}

TEST(ShellExecute, OpensThroughTheDesktopAndAnswersWindowsCodes)
{
    testenv::MailRecorder recorder;
    EXPECT_GT(code(ShellExecuteW(nullptr, u"open", u"mailto:a@b.example?subject=x", nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    EXPECT_EQ(recorder.urls(), QStringList{QStringLiteral("mailto:a@b.example?subject=x")});
    // A verb other than "open" is refused, and so is an "open" with parameters, as the next call
    // shows.
    EXPECT_EQ(code(ShellExecuteW(nullptr, u"print", u"mailto:a@b.example", nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_BAD_FORMAT);
    EXPECT_EQ(code(ShellExecuteW(nullptr, nullptr, u"mailto:a@b.example", u"-x", nullptr, SW_SHOWNORMAL)),
              SE_ERR_BAD_FORMAT);
    EXPECT_EQ(code(ShellExecuteW(nullptr, nullptr, u"", nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_FNF);
    testenv::ScopedEnv path("PATH", recorder.dir().path().string());
    EXPECT_EQ(code(ShellExecuteW(nullptr, u"open", u"mailto:a@b.example", nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    // Still the one URL of the first call: neither the refused calls nor the one under the changed
    // PATH reached the recorder.
    EXPECT_EQ(recorder.urls().size(), 1);
}

} // namespace
