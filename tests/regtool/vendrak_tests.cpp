// Vendrak: which entry each switch selects, and the exit code and message of every way a run can end.
#include "regtool/Vendrak.h"
#include "platform/registry/RegKey.h"
#include "tests/platform/registry/RunProcess.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string kVendrak = std::string(BIN_DIR) + "/vendrak";
// The library paths below are built from this string. Globals of one source file are initialized
// from top to bottom, so it has to stay above them.
const std::string kLibDir = VENDRAK_TEST_LIB_DIR;
const std::string kRecording = kLibDir + "/vendrak_recording.so";
const std::string kFailing = kLibDir + "/vendrak_failing.so";
const std::string kNoEntry = kLibDir + "/vendrak_noentry.so";
const std::string kRegistering = kLibDir + "/vendrak_registering.so";

TEST(SubTextPos, FindsTheFirstExactOccurrence)
{
    // Positions count from 0, and -1 means not found. The comparison respects case, so "/u" does
    // not match "/U". An empty search text gives -1, unlike std::string::find, which would answer
    // 0.
    const struct {
        const char* text;
        const char* sub;
        int pos;
    } cases[] = {
        {"/U", "/U", 0}, {"X/U /U", "/U", 1}, {"/u", "/U", -1}, {"ab", "abc", -1},
        {"", "/U", -1},  {"abc", "", -1},     {"abcabc", "ca", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubTextPos(c.text, c.sub), c.pos) << c.text << " / " << c.sub;
}

class VendrakRun : public ::testing::Test {
protected:
    // Declared before log, whose initializer asks it for the file path; members are built in this
    // order.
    testenv::TempDir dir;
    testenv::ScopedEnv log{"VENDRAK_TEST_LOG", dir.file("calls.log")};

    // Runs the real program in a process of its own, with its path put in front as the first
    // argument. args is taken by value because it is changed here.
    testproc::Result vendrak(std::vector<std::string> args, const std::string& cwd = {})
    {
        args.insert(args.begin(), kVendrak);
        return testproc::run(args, {}, cwd);
    }
    std::string calls() const { return testproc::slurp(dir.file("calls.log")); }
};

TEST_F(VendrakRun, SwitchSelectsTheEntry)
{
    // Each row lists what follows the library path. An empty argument and no argument at all both
    // select registration.
    const struct {
        std::vector<std::string> extra;
        const char* entry;
    } cases[] = {
        {{"/u"}, "DllUnregisterServer"},
        {{"/U"}, "DllUnregisterServer"},
        {{"-u"}, "DllUnregisterServer"},
        {{"-U"}, "DllUnregisterServer"},
        {{"/u more"}, "DllUnregisterServer"},  // a blank follows
        {{"x-u"}, "DllUnregisterServer"},      // contained anywhere
        {{"/ux"}, "DllRegisterServer"},        // followed by a letter
        {{"/ux /u"}, "DllRegisterServer"},     // only the first occurrence counts
        {{"/x"}, "DllRegisterServer"},
        {{""}, "DllRegisterServer"},
        {{}, "DllRegisterServer"},
        {{"/x", "/u"}, "DllRegisterServer"},   // further arguments are ignored
    };
    for (const auto& c : cases) {
        // The recording library appends, so without this removal a case would also read the calls
        // of the cases before it.
        std::filesystem::remove(dir.file("calls.log"));
        std::vector<std::string> args{kRecording};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = vendrak(args);
        const std::string label = c.extra.empty() ? "(none)" : c.extra[0];
        EXPECT_EQ(r.exitCode, 0) << label << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "") << label;
        // Comparing the whole log proves that the entry ran exactly once and that the other one
        // did not run.
        EXPECT_EQ(calls(), std::string(c.entry) + "\n") << label;
    }
}

TEST_F(VendrakRun, EveryFailureEndsWithExitCodeOneAndItsReason)
{
    const std::string notLibrary = dir.file("notes.txt");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the program tries to load it.
    std::ofstream(notLibrary) << "not a library";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "usage: vendrak LIBRARY"},
        {{""}, "no library given"},
        {{dir.file("missing.so")}, "No such file or directory"},
        {{dir.path().string()}, "not a file"},
        {{notLibrary}, "cannot load " + notLibrary},
        {{kNoEntry}, "has no export DllRegisterServer"},
        {{kNoEntry, "/u"}, "has no export DllUnregisterServer"},
        {{kFailing}, "DllRegisterServer of " + kFailing + " failed with 0x80004005"},
        {{kFailing, "-U"}, "DllUnregisterServer of " + kFailing + " failed with 0x80004005"},
    };
    for (const auto& c : cases) {
        const auto r = vendrak(c.args);
        const std::string label = c.args.empty() ? "(no arguments)" : c.args[0];
        EXPECT_EQ(r.exitCode, 1) << label;
        EXPECT_EQ(r.out, "") << label;
        // The expected messages are fragments, so they are searched for in the error output and
        // not compared as a whole.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << label << ": " << r.err;
    }
}

TEST_F(VendrakRun, ExceptionIsReportedOnStandardOutput)
{
    // Makes the entry of the failing library throw instead of returning its error code. The
    // variable is set only for this test.
    testenv::ScopedEnv raise("VENDRAK_TEST_THROW", "1");
    const auto r = vendrak({kFailing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "std::runtime_error: registration blew up\n");
}

TEST_F(VendrakRun, RelativeAndLinkedPathsAreLoadedByTheirAbsolutePath)
{
    // A bare file name would make dlopen search the library path and miss the file in the current folder.
    std::filesystem::copy_file(kRecording, dir.file("server.so"));
    std::filesystem::create_symlink(dir.file("server.so"), dir.file("link.so"));
    // The second argument is the working folder of the run, so the bare name refers to the copy
    // made above.
    auto r = vendrak({"server.so"}, dir.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = vendrak({"link.so", "/u"}, dir.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The log is not removed between the two runs, so it holds both calls in order.
    EXPECT_EQ(calls(), "DllRegisterServer\nDllUnregisterServer\n");
}

TEST_F(VendrakRun, ServerUsingTheRegistryRegistersAndUnregisters)
{
    // Has to live until the end of the test: the two program runs and the key lookups in this
    // process must see the same registry.
    testenv::ScopedRegistry registry;
    auto r = vendrak({kRegistering});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, u"VendrakTest\\Server").readString(u""), u"registered");
    r = vendrak({kRegistering, "/u"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Registration created the key Server below VendrakTest. Unregistering deletes the whole tree,
    // so the parent key is the one to check.
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, u"VendrakTest"));
}

TEST(CallRegistrationEntry, TellsWhyItFailed)
{
    std::string error;
    EXPECT_FALSE(CallRegistrationEntry("/nonexistent/lib.so", true, &error));
    EXPECT_NE(error.find("/nonexistent/lib.so"), std::string::npos) << error;
    // The error text is optional: with a null pointer the failure is told by the return value
    // alone.
    EXPECT_FALSE(CallRegistrationEntry(kNoEntry, false, nullptr));
}

} // namespace
