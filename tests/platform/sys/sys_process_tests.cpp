/*
 * Compares what the process services report with a second source: a probe program started with
 * known arguments, /proc/self/exe, another thread and gethostname. The command-line override is
 * state of the whole process, so the test that sets it also takes it back.
 */
#include "platform/sys/process.h"

#include "platform/sys/folders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the probe with the given arguments and returns what it printed.
std::string probeCommandLine(const std::vector<std::string>& args)
{
    // Also passed as argv[0], which is why the expected command lines begin with this path.
    const std::string probe = std::string(TEST_BIN_DIR) + "/sys_cmdline_probe";
    int out[2];
    if (pipe(out) != 0)
        return "<pipe failed>";
    const pid_t pid = fork();
    if (pid == 0) {
        // The probe's standard output goes into the pipe and stays there across execv.
        dup2(out[1], 1);
        close(out[0]);
        // execv wants non-const pointers but does not change the strings, which stay alive until
        // the program is replaced.
        std::vector<char*> argv{const_cast<char*>(probe.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(probe.c_str(), argv.data());
        // Reached only if execv fails; the parent then reads nothing and the comparison fails.
        _exit(127);
    }
    // While the parent held a write end, the read loop would never see end of file.
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    // Reaped only after the output is drained: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    return text;
}

} // namespace

TEST(SysCommandLine, ArgumentsWithBlanksAreQuoted)
{
    const std::string probe = std::string(TEST_BIN_DIR) + "/sys_cmdline_probe";
    EXPECT_EQ(probeCommandLine({}), probe);
    // Blanks, tabs and empty arguments get quotes, so the argument borders stay visible; the
    // others are joined as they are.
    EXPECT_EQ(probeCommandLine({"-debugLevel", "95", "-init_path", "/a b/c", "", "tab\there"}),
              probe + " -debugLevel 95 -init_path \"/a b/c\" \"\" \"tab\there\"");
}

TEST(SysCommandLine, OverrideReplacesAndRestores)
{
    const std::string real = platform::sys::processCommandLine();
    EXPECT_NE(real.find("platform_sys_tests"), std::string::npos);
    platform::sys::setProcessCommandLine("host.exe -logCSV");
    EXPECT_EQ(platform::sys::processCommandLine(), "host.exe -logCSV");
    // Passing no value removes the override and brings the real command line back.
    platform::sys::setProcessCommandLine(std::nullopt);
    EXPECT_EQ(platform::sys::processCommandLine(), real);
}

TEST(SysModulePath, NamesTheModuleHoldingTheAddress)
{
    const auto exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // This function is compiled into the test program, whereas tempPath below comes from the
    // shared library.
    EXPECT_EQ(platform::sys::modulePath(reinterpret_cast<const void*>(&probeCommandLine)), exe);
    const std::string lib = platform::sys::modulePath(reinterpret_cast<const void*>(&platform::sys::tempPath));
    EXPECT_EQ(std::filesystem::path(lib).filename(), "libplatform.so");
    EXPECT_TRUE(std::filesystem::path(lib).is_absolute());
    EXPECT_TRUE(std::filesystem::exists(lib));
    // A stack address belongs to no loaded module.
    int onStack = 0;
    EXPECT_EQ(platform::sys::modulePath(&onStack), "");
}

TEST(SysThreads, MainThreadIdIsTheSameOnEveryThread)
{
    // The test runner calls tests on the process's first thread.
    const DWORD main = platform::sys::mainThreadId();
    EXPECT_EQ(platform::sys::currentThreadId(), main);
    DWORD workerId = 0, workerMain = 0;
    std::thread worker([&] {
        workerId = platform::sys::currentThreadId();
        workerMain = platform::sys::mainThreadId();
    });
    // The join also makes the worker's two plain variables readable here without a lock.
    worker.join();
    EXPECT_NE(workerId, main);
    EXPECT_NE(workerId, 0u);
    EXPECT_EQ(workerMain, main);
}

TEST(SysComputerName, IsTheHostName)
{
    char name[256] = {};
    // The last byte of the zeroed buffer is held back, so the name is terminated even if it is cut
    // off.
    gethostname(name, sizeof name - 1);
    EXPECT_EQ(platform::sys::computerName(), name);
    EXPECT_FALSE(platform::sys::computerName().empty());
}
