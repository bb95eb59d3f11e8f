// The registry file itself: shared by several processes at once, and never overwritten when it is damaged.
#include "platform/registry/RegKey.h"
#include "platform/registry/registry.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The total check counts on both processes using this constant: 2 * 150 = 300 values in one key.
constexpr int kWritesPerProcess = 150;

// Writes prefix0 to prefix149, each holding its own index. The caller's prefix keeps the two
// writers' names apart, so a value absent at the end is a lost write and not one replaced by the
// other process.
void writeValues(const std::u16string& prefix)
{
    for (int i = 0; i < kWritesPerProcess; ++i) {
        // A fresh open each time, as independent callers of two programs would do it.
        RegKey key = RegKey::create(HKEY_CURRENT_USER, u"Software\\Shared");
        // Decimal digits are ASCII, so widening them char by char in the next line gives correct
        // UTF-16.
        const std::string n = std::to_string(i);
        key.writeDword(prefix + std::u16string(n.begin(), n.end()), static_cast<DWORD>(i));
    }
}

TEST(RegistryStorage, TwoProcessesWriteAtOnceAndNothingIsLost)
{
    // Declared before the fork so that parent and child work on the same registry file.
    testenv::ScopedRegistry registry;
    RegKey::create(HKEY_CURRENT_USER, u"Software\\Shared"); // the parent's connection exists before the fork

    // The child sends one byte through this pipe once it runs, and the parent waits for it before
    // writing. Without that the parent could finish its loop before the child starts, and nothing
    // would overlap.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        int status = 0;
        // An exception must not unwind into the test runner copied by the fork. It becomes exit
        // code 2, while 3 means the start byte could not be sent.
        try {
            char go = 1;
            if (write(ready[1], &go, 1) != 1)
                status = 3;
            writeValues(u"child-");
        } catch (...) {
            status = 2;
        }
        // Ends the child without running destructors, so its copy of the registry object cleans up
        // nothing while the parent is still using the file.
        _exit(status);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking for good.
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    writeValues(u"parent-");
    int status = 0;
    // The child must have finished before the values are counted, or its late writes would look
    // lost.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    RegKey key = RegKey::open(HKEY_CURRENT_USER, u"Software\\Shared");
    const auto values = key.values();
    EXPECT_EQ(values.size(), static_cast<std::size_t>(2 * kWritesPerProcess));
    for (const char16_t* prefix : {u"parent-", u"child-"}) {
        for (int i = 0; i < kWritesPerProcess; ++i) {
            const std::string n = std::to_string(i);
            // The count alone would not show mixed-up data: parent-7 and child-7 must both exist
            // and hold 7.
            EXPECT_EQ(key.tryReadDword(prefix + std::u16string(n.begin(), n.end())), static_cast<DWORD>(i));
        }
    }
}

// Two processes that both find no registry file (or an empty one) and write at once, released together many
// times: every write succeeds (setting up the file waits like any write) and none of them takes the new file for
// a damaged one.
TEST(RegistryStorage, TwoProcessesSettingUpANewFileBothSucceed)
{
    testenv::TempDir dir;
    constexpr int kRounds = 40;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A new name each round, so that the set-up of a file is raced every time and not just in
        // round 0.
        const std::string file = dir.file("round" + std::to_string(round) + ".db");
        if (round % 2 == 1)
            std::ofstream{file}; // an empty file is set up as a new one
        // Set before the forks, so both children inherit the same file path.
        testenv::ScopedEnv env("PLATFORM_REGISTRY", file);
        // Start gate: both children block reading it until the parent writes.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int n = 0; n < 2; ++n) {
            children[n] = fork();
            ASSERT_GE(children[n], 0);
            if (children[n] == 0) {
                // A child keeping its write end would never see end of file if the parent stopped
                // before writing.
                close(go[1]);
                char start = 0;
                if (read(go[0], &start, 1) != 1)
                    _exit(3);
                HKEY key = nullptr;
                LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Race", 0, nullptr, 0, KEY_ALL_ACCESS,
                                         nullptr, &key, nullptr);
                const DWORD value = static_cast<DWORD>(n);
                // Different value names, so two successes leave two values and neither can hide
                // the other.
                if (rc == ERROR_SUCCESS)
                    rc = RegSetValueEx(key, n == 0 ? u"first" : u"second", 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&value), sizeof value);
                if (rc != ERROR_SUCCESS)
                    std::fprintf(stderr, "round %d, process %d: %ld %s\n", round, n, static_cast<long>(rc),
                                 registryLastError().c_str());
                _exit(rc == ERROR_SUCCESS ? 0 : 1);
            }
        }
        // Closed only after both forks, since the second child still has to inherit it.
        close(go[0]);
        // One write of two bytes, one for each child, lets them go as close together as possible.
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            // The comparison adds 1 for a child that exits with any code but 0.
            failures += WEXITSTATUS(status) != 0;
        }
        RegKey key = RegKey::open(HKEY_CURRENT_USER, u"Software\\Race");
        // The loop stops at the first round with a failure, so here the sum is still this round's
        // own count: one failed child leaves 2 - 1 = 1 value.
        EXPECT_EQ(key.values().size(), static_cast<std::size_t>(2 - failures)) << "round " << round;
        if (failures != 0)
            break;
    }
    EXPECT_EQ(failures, 0);
}

// Reads the raw bytes, so that comparing before and after shows any change. A file that cannot be
// opened gives an empty string.
std::string contentOf(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RegistryStorage, DamagedFileGivesAnErrorAndStaysUntouched)
{
    testenv::ScopedRegistry registry;
    // One repeated byte cannot match SQLite's file header, and the length keeps the file from
    // passing as an empty one to be set up.
    const std::string garbage(8192, '\x5A');
    std::ofstream(registry.path(), std::ios::binary) << garbage;

    // Both failing calls run within one capture, which lets the check below prove that the second
    // adds no further message.
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_BADDB);
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_NE(registryLastError().find(registry.path()), std::string::npos) << registryLastError();
    EXPECT_NE(stderrText.find(registry.path()), std::string::npos) << stderrText;
    // The first and last position of the path are equal only if it occurs once.
    EXPECT_EQ(stderrText.find(registry.path()), stderrText.rfind(registry.path())) << "reported once";
    EXPECT_EQ(contentOf(registry.path()), garbage);
    // SQLite's write-ahead log would appear beside the file if a write had been started on it.
    EXPECT_FALSE(std::filesystem::exists(registry.path() + "-wal"));
    try {
        RegKey::open(HKEY_CURRENT_USER, u"Software");
        // FAIL() returns from the test and throws nothing, so the handler below does not swallow
        // it.
        FAIL() << "no exception";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), ERROR_BADDB);
        EXPECT_NE(std::string(e.what()).find("corrupt"), std::string::npos) << e.what();
    }
}

// Here the file is a sound SQLite database with someone else's table, so it has to be refused for
// its content and not for its format.
TEST(RegistryStorage, ForeignDatabaseIsNotTakenForARegistry)
{
    testenv::ScopedRegistry registry;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(registry.path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('kept')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Closed before the bytes are read, so that no connection of the test itself can still change
    // the file.
    sqlite3_close(db);
    const std::string before = contentOf(registry.path());

    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(contentOf(registry.path()), before);
}

TEST(RegistryStorage, UnopenableLocationGivesCantOpen)
{
    testenv::TempDir dir;
    std::filesystem::create_directory(dir.file("registry.db")); // a folder where the file should be
    testenv::ScopedEnv env("PLATFORM_REGISTRY", dir.file("registry.db"));
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // A path that cannot be opened is told apart from a damaged file, which answers ERROR_BADDB.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_CANTOPEN);
    testing::internal::GetCapturedStderr();
}

TEST(RegistryStorage, ReplacedFileIsOpenedAnew)
{
    testenv::ScopedRegistry registry;
    RegKey::create(HKEY_CURRENT_USER, u"Software\\Old");
    std::filesystem::remove(registry.path());
    // The log and shared-memory files belong to the removed database and must not be met by its
    // successor.
    std::filesystem::remove(registry.path() + "-wal");
    std::filesystem::remove(registry.path() + "-shm");
    // On Linux a removed file lives on behind an open descriptor, so a connection kept from before
    // would still find this key.
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Old"));
    RegKey::create(HKEY_CURRENT_USER, u"Software\\New");
    // Shows that the new key went to a file at the path and not into the removed one.
    EXPECT_TRUE(std::filesystem::exists(registry.path()));
}

} // namespace
