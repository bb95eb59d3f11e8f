/*
 * Checks which directory a CSIDL code leads to, and the form of the temporary path. The folder
 * tests start from a FolderEnv, which hides the real user's settings, and then lay further
 * ScopedEnv objects over it. Several tests change a variable between two calls, so the lookup has
 * to follow the environment as it is at each call.
 */
#include "platform/sys/folders.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::sys;
namespace fs = std::filesystem;

namespace {

// The directory comes first because the home entry is built from it; members are also destroyed in
// reverse order, so the directory goes last. The XDG variables are unset to keep the session
// running the tests from changing the results.
struct FolderEnv {
    testenv::TempDir dir;
    testenv::ScopedEnv home{"HOME", dir.file("home")};
    testenv::ScopedEnv data{"XDG_DATA_HOME", std::nullopt};
    testenv::ScopedEnv dataDirs{"XDG_DATA_DIRS", std::nullopt};
    testenv::ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
    testenv::ScopedEnv docs{"XDG_DOCUMENTS_DIR", std::nullopt};
};

} // namespace

TEST(SysFolders, DefaultsBelowHome)
{
    FolderEnv env;
    const std::string home = env.dir.file("home");
    EXPECT_EQ(specialFolderPath(CSIDL_PROFILE), home);
    EXPECT_EQ(specialFolderPath(CSIDL_APPDATA), home + "/.local/share");
    EXPECT_EQ(specialFolderPath(CSIDL_PERSONAL), home + "/Documents");
    // The first entry of the XDG default list for shared data.
    EXPECT_EQ(specialFolderPath(CSIDL_COMMON_APPDATA), "/usr/local/share");
    EXPECT_FALSE(fs::exists(home)); // nothing is created without being asked
}

TEST(SysFolders, XdgVariablesWinWhenAbsolute)
{
    FolderEnv env;
    // The trailing slash is dropped from the answer.
    testenv::ScopedEnv data("XDG_DATA_HOME", env.dir.file("data/"));
    // The relative entry is passed over and the first absolute one wins, so /usr/share is not
    // reached.
    testenv::ScopedEnv dirs("XDG_DATA_DIRS", "relative:" + env.dir.file("common") + ":/usr/share");
    EXPECT_EQ(specialFolderPath(CSIDL_APPDATA), env.dir.file("data"));
    EXPECT_EQ(specialFolderPath(CSIDL_COMMON_APPDATA), env.dir.file("common"));

    // A relative value counts as unset and leads back to the default below home.
    testenv::ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(specialFolderPath(CSIDL_APPDATA), env.dir.file("home") + "/.local/share");
}

TEST(SysFolders, DocumentsFromUserDirsFile)
{
    FolderEnv env;
    testenv::ScopedEnv config("XDG_CONFIG_HOME", env.dir.file("cfg"));
    fs::create_directories(env.dir.file("cfg"));
    // The comment and the desktop entry must be skipped, and $HOME replaced by the test's home.
    std::ofstream(env.dir.file("cfg/user-dirs.dirs")) << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(specialFolderPath(CSIDL_PERSONAL), env.dir.file("home") + "/Dokumente");

    // The variable in the environment wins over the entry in the file.
    testenv::ScopedEnv docs("XDG_DOCUMENTS_DIR", env.dir.file("mydocs"));
    EXPECT_EQ(specialFolderPath(CSIDL_PERSONAL), env.dir.file("mydocs"));
}

TEST(SysFolders, CreateOnRequest)
{
    FolderEnv env;
    // Creation can be asked for by a flag in the code or by the second argument. Home itself does
    // not exist yet, so the parent directories have to be made too.
    const std::string appData = specialFolderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE);
    EXPECT_TRUE(fs::is_directory(appData));
    const std::string docs = specialFolderPath(CSIDL_PERSONAL, true);
    EXPECT_TRUE(fs::is_directory(docs));
}

TEST(SysFolders, UnknownCodesHaveNoFolder)
{
    FolderEnv env;
    // Even when creation is requested, an unknown code gives an empty string.
    for (int code : {-1, 0, 1, 36, 0x3F})
        EXPECT_EQ(specialFolderPath(code, true), "") << code;
}

TEST(SysFolders, TempPathEndsWithSeparator)
{
    {
        testenv::ScopedEnv tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(tempPath(), "/var/tmp/");
    }
    {
        // An empty TMPDIR is treated like an unset one.
        testenv::ScopedEnv tmp("TMPDIR", "");
        EXPECT_EQ(tempPath(), "/tmp/");
    }
    testenv::ScopedEnv tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(tempPath(), "/tmp/");
}
