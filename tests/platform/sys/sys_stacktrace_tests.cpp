/*
 * Checks that captured stack addresses resolve to the right function, source file, line and
 * module. Two helpers that are kept out of line build a known call chain, outerCaller calling
 * captureHere, so frame 0 has to be captureHere and frame 1 outerCaller. captureHere also stores
 * the line of its capture call in g_captureLine, so a test must run the helpers before it compares
 * that variable with a resolved line.
 */
#include "platform/sys/stacktrace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace platform::sys;

namespace {

int g_captureLine = 0;

// Internal linkage: its name is only in the symbol table, not in the dynamic one.
[[gnu::noinline]] std::vector<const void*> captureHere()
{
    // The + 1 names the line below, so the captureStack call has to stay directly after this
    // assignment or the line check fails.
    g_captureLine = __LINE__ + 1;
    auto frames = captureStack();
    asm volatile("" ::: "memory"); // keep the call from becoming a tail call
    return frames;
}

[[gnu::noinline]] std::vector<const void*> outerCaller()
{
    auto frames = captureHere();
    asm volatile("" ::: "memory");
    return frames;
}

} // namespace

TEST(SysStackTrace, InnermostFrameIsTheCaller)
{
    const auto frames = outerCaller();
    ASSERT_GE(frames.size(), 3u);
    const CodeLocation inner = describeAddress(frames[0]);
    EXPECT_NE(inner.function.find("captureHere"), std::string::npos) << inner.function;
    EXPECT_EQ(std::filesystem::path(inner.sourceFile).filename(), "sys_stacktrace_tests.cpp");
    EXPECT_EQ(inner.line, g_captureLine);
    EXPECT_EQ(inner.module, std::filesystem::read_symlink("/proc/self/exe").string());

    const CodeLocation outer = describeAddress(frames[1]);
    EXPECT_NE(outer.function.find("outerCaller"), std::string::npos) << outer.function;
}

TEST(SysStackTrace, SkipDropsFrames)
{
    const auto all = captureStack();
    // Skipping one frame drops this test body, so skipped[0] has to resolve to the same function
    // as all[1].
    const auto skipped = captureStack(1);
    ASSERT_FALSE(skipped.empty());
    EXPECT_EQ(describeAddress(skipped[0]).function, describeAddress(all[1]).function);
    EXPECT_TRUE(captureStack(0, 0).empty());
}

TEST(SysStackTrace, LibraryFunctionsAndUnknownAddresses)
{
    const CodeLocation lib = describeAddress(reinterpret_cast<const void*>(&captureStack));
    EXPECT_EQ(std::filesystem::path(lib.module).filename(), "libplatform.so");
    EXPECT_NE(lib.function.find("platform::sys::captureStack"), std::string::npos) << lib.function;

    // A stack address lies in no loaded module, so the lookup answers with a null address and an
    // empty name.
    int onStack = 0;
    const CodeLocation none = describeAddress(&onStack);
    EXPECT_EQ(none.address, nullptr);
    EXPECT_TRUE(none.function.empty());
    EXPECT_EQ(describeAddress(nullptr).address, nullptr);
}

TEST(SysStackTrace, UsableFromSeveralThreads)
{
    std::vector<std::thread> threads;
    std::vector<std::string> names(4);
    // Each thread writes only its own element, and names is sized beforehand, so no lock is
    // needed. The index is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&, i] { names[i] = describeAddress(outerCaller()[0]).function; });
    for (auto& t : threads)
        t.join();
    for (const auto& n : names)
        EXPECT_NE(n.find("captureHere"), std::string::npos) << n;
}
