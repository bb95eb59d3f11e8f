// The reg tool as scripts use it: the real binary of this build against a registry file of the test's own.
#include "platform/registry/RegKey.h"
#include "tests/platform/registry/RunProcess.h"
#include "tests/support/Mounts.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>

namespace {

// Runs the built reg program as a child process and checks its exit code, its printed text and
// what it leaves in the registry or in exported files. Commands go through reg(), and expectOk or
// expectFailure judges the result. The test process then reads the same registry through RegKey,
// because the child inherits the environment that selects the file. Commands within a test build
// on one another, so their order matters: later steps rely on keys, values and files that earlier
// ones left. Two tests go further, killing a large import midway and mounting the registry
// read-only.
const std::string kReg = std::string(BIN_DIR) + "/reg";

// Takes args by value so that the program path can be put in front as argv[0], which run() also
// executes. There is no shell in between, so quotes, backslashes and percent signs reach the tool
// unchanged. With the default empty input the tool meets end of file as soon as it reads an
// answer.
testproc::Result reg(std::vector<std::string> args, const std::string& input = {})
{
    args.insert(args.begin(), kReg);
    return testproc::run(args, input);
}

void expectOk(const testproc::Result& r)
{
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The sentence has 37 characters and the newline makes 38, so the first place it is found must
    // be the very end of the output: it may be printed once, with nothing after it.
    EXPECT_EQ(r.out.find("The operation completed successfully."), r.out.size() - 38) << r.out;
}

void expectFailure(const testproc::Result& r, const std::string& message)
{
    EXPECT_EQ(r.exitCode, 1) << r.out;
    // The error may open stderr or start a later line, so a question or other text before it is
    // tolerated, but "ERROR: " in the middle of a line is not.
    EXPECT_TRUE(r.err.rfind("ERROR: ", 0) == 0 || r.err.find("\nERROR: ") != std::string::npos) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
}

// Gives each test a registry of its own, so keys left by one test cannot satisfy or break another.
// file() places import and export files in that registry's folder.
class RegTool : public ::testing::Test {
protected:
    testenv::ScopedRegistry registry;
    std::string file(const std::string& name) const { return registry.dir().file(name); }
};

TEST_F(RegTool, AddWritesEveryTypeAndQueryShowsIt)
{
    const std::string key = "HKCU\\Software\\Tool";
    expectOk(reg({"add", key, "/v", "Text", "/d", "say \"hi\" C:\\x\\"}));
    // Long hive name and different case, yet the same key as above: the query further down shows
    // one key, spelled as the first add created it.
    expectOk(reg({"add", "HKEY_CURRENT_USER\\software\\TOOL", "/ve", "/d", "def"}));
    expectOk(reg({"add", key, "/v", "Num", "/t", "REG_DWORD", "/d", "0x2A"}));
    // The largest number a REG_DWORD holds, 0xFFFFFFFF; one more is refused in the next test. The
    // type name is accepted in lower case too.
    expectOk(reg({"add", key, "/v", "Dec", "/t", "reg_dword", "/d", "4294967295"}));
    expectOk(reg({"add", key, "/v", "Big", "/t", "REG_QWORD", "/d", "12345678901"}));
    expectOk(reg({"add", key, "/v", "Bin", "/t", "REG_BINARY", "/d", "00ff10"}));
    expectOk(reg({"add", key, "/v", "Exp", "/t", "REG_EXPAND_SZ", "/d", "%HOME%"}));
    // The argument holds a backslash and the digit 0, not a NUL, which could not pass through
    // argv. The tool splits there and stores two strings.
    expectOk(reg({"add", key, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "one\\0two"}));
    // Without a value option add just creates the key, which the query then lists as a bare
    // header.
    expectOk(reg({"add", key + "\\Child"}));

    RegKey k = RegKey::open(HKEY_CURRENT_USER, u"Software\\Tool");
    EXPECT_EQ(k.readString(u"Text"), u"say \"hi\" C:\\x\\");
    EXPECT_EQ(k.readString(u""), u"def");
    EXPECT_EQ(k.readDword(u"Num"), 42u);
    EXPECT_EQ(k.readDword(u"Dec"), 0xFFFFFFFFu);
    EXPECT_EQ(k.readValue(u"Bin").data, (std::vector<std::uint8_t>{0, 0xFF, 0x10}));
    EXPECT_EQ(k.readValue(u"Exp").type, REG_EXPAND_SZ);
    EXPECT_EQ(toRegMultiText(k.readValue(u"Multi").data), (std::vector<std::u16string>{u"one", u"two"}));

    const auto all = reg({"query", key});
    EXPECT_EQ(all.exitCode, 0);
    // Pins the whole layout: a blank line before each key, values in the order they were written
    // (so the default one comes second), numbers in lower-case hex and binary in upper-case.
    // 12345678901 appears as 0x2dfdc1c35.
    EXPECT_EQ(all.out,
              "\nHKEY_CURRENT_USER\\Software\\Tool\n"
              "    Text    REG_SZ    say \"hi\" C:\\x\\\n"
              "    (Default)    REG_SZ    def\n"
              "    Num    REG_DWORD    0x2a\n"
              "    Dec    REG_DWORD    0xffffffff\n"
              "    Big    REG_QWORD    0x2dfdc1c35\n"
              "    Bin    REG_BINARY    00FF10\n"
              "    Exp    REG_EXPAND_SZ    %HOME%\n"
              "    Multi    REG_MULTI_SZ    one\\0two\n"
              "\n"
              "HKEY_CURRENT_USER\\Software\\Tool\\Child\n");
    // The value is asked for as "num" but shown with its stored spelling, and the child key is
    // left out.
    const auto one = reg({"query", key, "/v", "num"});
    EXPECT_EQ(one.out, "\nHKEY_CURRENT_USER\\Software\\Tool\n    Num    REG_DWORD    0x2a\n");
    const auto deep = reg({"query", "HKCU\\Software", "/s"});
    EXPECT_NE(deep.out.find("\nHKEY_CURRENT_USER\\Software\\Tool\\Child\n"), std::string::npos) << deep.out;
    EXPECT_NE(deep.out.find("    Num    REG_DWORD    0x2a\n"), std::string::npos);
}

TEST_F(RegTool, BadInputFailsWithAClearMessage)
{
    const std::string key = "HKCU\\Software\\Tool";
    expectFailure(reg({}), "Invalid syntax");
    expectFailure(reg({"frobnicate", key}), "unknown operation");
    expectFailure(reg({"add", "HKXX\\Software"}), "invalid key name");
    expectFailure(reg({"add", key, "/v", "n", "/t", "REG_WORD"}), "unknown value type");
    // 4294967296 is 2^32, one more than 32 bits can hold; it must be refused, not wrapped round to
    // 0.
    expectFailure(reg({"add", key, "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"}), "too large");
    expectFailure(reg({"add", key, "/v", "n", "/t", "REG_DWORD", "/d", "12x"}), "invalid number");
    expectFailure(reg({"add", key, "/v", "n", "/t", "REG_BINARY", "/d", "abc"}), "even number");
    expectFailure(reg({"add", key, "/v", "a", "/ve"}), "exclude each other");
    expectFailure(reg({"add", key, "/v"}), "needs a value");
    expectFailure(reg({"query", "HKCU\\Software\\Missing"}), "unable to find");
    expectFailure(reg({"query", "HKCU\\Software", "/v", "missing"}), "unable to find");
    // Even /f does not allow deleting a hive root.
    expectFailure(reg({"delete", "HKCU", "/f"}), "whole hive");
    expectFailure(reg({"export", "HKCU\\Software\\Missing", file("x.reg")}), "unable to find");
    EXPECT_FALSE(std::filesystem::exists(file("x.reg")));
    expectFailure(reg({"import", file("missing.reg")}), "cannot open");
    // Several adds above named this key with a faulty type, number or option. That it does not
    // exist shows that arguments are checked before the key is created.
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Tool")) << "no failed add left a key behind";
}

TEST_F(RegTool, OverwritingAndDeletingAskUnlessForced)
{
    const std::string key = "HKCU\\Software\\Ask";
    // Succeeds with nothing on stdin, so writing a value that does not exist yet asks no question.
    expectOk(reg({"add", key, "/v", "v", "/d", "old"}));
    expectOk(reg({"add", key, "/v", "w", "/d", "other"}));

    expectFailure(reg({"add", key, "/v", "v", "/d", "new"}), "cancelled"); // no answer on stdin
    expectFailure(reg({"add", key, "/v", "v", "/d", "new"}, "no\n"), "cancelled");
    EXPECT_EQ(RegKey::open(HKEY_CURRENT_USER, u"Software\\Ask").readString(u"v"), u"old");
    expectOk(reg({"add", key, "/v", "v", "/d", "new"}, "Yes\n"));
    expectOk(reg({"add", key, "/v", "v", "/d", "newer", "/f"}));
    EXPECT_EQ(RegKey::open(HKEY_CURRENT_USER, u"Software\\Ask").readString(u"v"), u"newer");

    expectFailure(reg({"delete", key, "/v", "v"}), "cancelled");
    expectOk(reg({"delete", key, "/v", "v"}, "y\n"));
    // /f answers the question but does not hide a missing value.
    expectFailure(reg({"delete", key, "/v", "v", "/f"}), "unable to find");
    expectOk(reg({"add", key + "\\Sub", "/v", "s", "/d", "1"}));
    // Just "w" is left at this point, and /va removes it. Sub and its own value lie below the key
    // and are not touched.
    expectOk(reg({"delete", key, "/va", "/f"}));
    RegKey k = RegKey::open(HKEY_CURRENT_USER, u"Software\\Ask");
    EXPECT_TRUE(k.values().empty());
    EXPECT_EQ(k.subKeyNames(), std::vector<std::u16string>{u"Sub"}) << "/va keeps the subkeys";
    // Drops the handle before the tool deletes the key; the check at the end looks the key up
    // afresh by name.
    k.reset();

    expectFailure(reg({"delete", key}), "cancelled");
    // Sub still exists here, so this also shows that deleting a key takes its subkeys along.
    expectOk(reg({"delete", key, "/f"}));
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Ask"));
}

TEST_F(RegTool, ExportThenImportGivesBackTheSameBranch)
{
    const std::string key = "HKCU\\Software\\Trip";
    std::string sixty;
    // Builds 120 hex digits for 60 bytes, enough to need more than one line in the export. The
    // high digit is i % 16 and the low one i * 7 % 16, so it starts 00, 17, 2e, 35.
    for (int i = 0; i < 60; ++i)
        sixty += "0123456789abcdef"[i % 16], sixty += "0123456789abcdef"[(i * 7) % 16];
    expectOk(reg({"add", key, "/v", "Quote\"And\\Slash", "/d", "a \"b\" \\c\\"}));
    expectOk(reg({"add", key, "/v", "Lines", "/d", "one\r\ntwo\nthree"}));
    // The literal is split because "b" and "e" are hex digits too and would otherwise be read as
    // part of the \x9C escape.
    expectOk(reg({"add", key, "/v", "\xC3\x9C" "ber", "/d", "\xE2\x82\xAC 5"}));
    expectOk(reg({"add", key, "/v", "Num", "/t", "REG_DWORD", "/d", "7"}));
    expectOk(reg({"add", key, "/v", "Sixty", "/t", "REG_BINARY", "/d", sixty}));
    expectOk(reg({"add", key, "/v", "Exp", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x"}));
    expectOk(reg({"add", key, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "a\\0b c"}));
    expectOk(reg({"add", key, "/v", "Q", "/t", "REG_QWORD", "/d", "1"}));
    expectOk(reg({"add", key, "/v", "None", "/t", "REG_NONE", "/d", ""}));
    expectOk(reg({"add", key, "/ve", "/d", ""}));
    // Creates the missing keys on the way as well, and repeats the name Child at two depths so
    // that a mix-up of levels would show.
    expectOk(reg({"add", key + "\\Child\\Grand\\Child", "/v", "deep", "/d", "x"}));
    expectOk(reg({"add", key + "\\Empty"}));

    expectOk(reg({"export", key, file("first.reg")}));
    const std::string first = testproc::slurp(file("first.reg"));
    EXPECT_NE(first.find("\"Quote\\\"And\\\\Slash\"=\"a \\\"b\\\" \\\\c\\\\\"\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\"Num\"=dword:00000007\r\n"), std::string::npos);
    // Text that is not plain REG_SZ is exported as UTF-16 bytes, low byte first: 25,00 is "%" and
    // 54,00 is "T".
    EXPECT_NE(first.find("\"Exp\"=hex(2):25,00,54,00"), std::string::npos);
    EXPECT_NE(first.find("\"Multi\"=hex(7):61,00,00,00,62,00"), std::string::npos);
    EXPECT_NE(first.find(",\\\r\n"), std::string::npos) << "sixty bytes wrap";

    // The branch has to be gone before the import; otherwise leftovers could hide something the
    // import failed to restore.
    expectOk(reg({"delete", key, "/f"}));
    expectOk(reg({"import", file("first.reg")}));
    expectOk(reg({"export", key, file("second.reg"), "/y"}));
    // Byte equality covers names, types and data, and also the order of keys and values.
    EXPECT_EQ(testproc::slurp(file("second.reg")), first);
    EXPECT_EQ(RegKey::open(HKEY_CURRENT_USER, u"Software\\Trip").readString(u"Lines"), u"one\r\ntwo\nthree");

    // An existing file is replaced only when confirmed.
    std::ofstream(file("keep.reg")) << "mine";
    expectFailure(reg({"export", key, file("keep.reg")}), "cancelled");
    EXPECT_EQ(testproc::slurp(file("keep.reg")), "mine");
    expectOk(reg({"export", key, file("keep.reg")}, "yes\n"));
    EXPECT_EQ(testproc::slurp(file("keep.reg")), first);
}

TEST_F(RegTool, DamagedRegistryIsReportedNotReplaced)
{
    // Fills the file before a registry call has used it, so the tool is the first to open it.
    // Comparing the bytes afterwards shows that it neither repaired nor recreated the file.
    std::ofstream(registry.path(), std::ios::binary) << std::string(4096, 'x');
    const auto r = reg({"add", "HKCU\\Software\\X", "/v", "a", "/d", "b"});
    expectFailure(r, "corrupt");
    EXPECT_EQ(testproc::slurp(registry.path()), std::string(4096, 'x'));
}

TEST_F(RegTool, ImportIsAllOrNothing)
{
    // A fault after good keys: refused before anything is written, the message cut to a readable length.
    std::ofstream(file("bad.reg"), std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKCU\\Software\\Imp]\r\n\"a\"=\"1\"\r\n\r\n[HKCU\\Software\\Imp\\\\Bad]\r\n"
        << "\r\n[HKCU\\Software\\Imp\\" << std::string(300, 'x') << "]\r\n";
    const auto bad = reg({"import", file("bad.reg")});
    expectFailure(bad, "line 6: a key name in \"HKEY_CURRENT_USER\\Software\\Imp\\\\Bad\" is empty");
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Imp"));

    // A large import killed on its way leaves none of its values (or, had it finished, all of them).
    constexpr int kValues = 20000;
    {
        std::ofstream big(file("big.reg"), std::ios::binary);
        big << "REGEDIT4\r\n\r\n[HKCU\\Software\\Big]\r\n";
        // For i = 31 this writes "v31"=dword:1f. Switching back to decimal keeps the next value
        // name decimal.
        for (int i = 0; i < kValues; ++i)
            big << "\"v" << i << "\"=dword:" << std::hex << i << std::dec << "\r\n";
    }
    // Forks by hand because run() waits for the child to end and so leaves no chance to kill it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(kReg.c_str(), kReg.c_str(), "import", file("big.reg").c_str(), static_cast<char*>(nullptr));
        // Reached if exec fails. _exit skips destructors and the test framework's shutdown, which
        // belong to the parent.
        _exit(127);
    }
    usleep(150 * 1000);
    // Harmless if the import has already finished: the child is not reaped until waitpid below, so
    // its process id cannot belong to another process yet.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    RegKey big = RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Big");
    const std::size_t written = big ? big.values().size() : 0;
    // How far the import gets in 150 ms depends on the machine, so both ends are accepted; a
    // number in between would mean that part of the import was stored.
    EXPECT_TRUE(written == 0 || written == kValues) << written << " of " << kValues << " values";
    if (WIFSIGNALED(status))
        std::printf("the import was killed; %zu values stayed\n", written);
}

// A registry that cannot be written, the file itself or its folder: queries read it as it is, and a write fails
// with a message that says so and names what could not be written.
TEST(RegToolReadOnly, QueriesReadAndWritesSayTheFileIsReadOnly)
{
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "read-only folder" : "read-only file");
        testenv::TempDir dir;
        // A subfolder is used so that the mount can cover the registry's folder while the
        // temporary folder around it stays writable.
        std::filesystem::create_directory(dir.path() / "reg");
        const std::string folder = dir.file("reg");
        testenv::ScopedEnv env("PLATFORM_REGISTRY", folder + "/registry.db");
        // Must come before the mount, since the queries below need a stored value to find.
        expectOk(reg({"add", "HKCU\\Software\\Kept", "/v", "Value", "/d", "stored"}));

        std::string why;
        const auto readOnly = testenv::ScopedMount::readOnly(wholeFolder ? folder : folder + "/registry.db", why);
        // Where the mount cannot be made, the test is skipped with the reason. This leaves the
        // whole test, not just this turn of the loop.
        if (!readOnly)
            GTEST_SKIP() << why;
        const auto query = reg({"query", "HKCU\\Software\\Kept", "/v", "Value"});
        EXPECT_EQ(query.exitCode, 0) << query.err;
        EXPECT_NE(query.out.find("stored"), std::string::npos) << query.out;
        // /f takes the overwrite question out of the way, so the failure comes from the write
        // itself. The two calls check two parts of the message: what could not be written, and
        // why.
        expectFailure(reg({"add", "HKCU\\Software\\Kept", "/v", "Value", "/d", "new", "/f"}),
                      "cannot write the value \"Value\"");
        expectFailure(reg({"add", "HKCU\\Software\\Kept", "/v", "Value", "/d", "new", "/f"}),
                      "the registry file is read-only");
        expectFailure(reg({"add", "HKCU\\Software\\New"}), "read-only");
    }
}

} // namespace
