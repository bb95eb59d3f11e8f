/*
 * Checks path normalising, the choice of the temporary folder, time-stamped file names and their
 * clean-up, the file time test, the module path and the display of file errors. The tests work on
 * real files in temporary folders and redirect the environment through scoped objects, so the
 * block in which such an object stands decides how long its setting holds. The module profile and
 * the temp folder override are different: they outlive the test objects and are set back by
 * explicit calls, which must stay, or later tests in the same process run with the wrong settings.
 */
#include "foundation/fFileUtils.h"

#include "foundation/ModuleProfile.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

namespace {

QString qpath(const std::string& p)
{
    return QString::fromStdString(p);
}

// The stream is a temporary that ends with the statement, so the file is flushed and closed before
// the caller goes on.
void touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// Builds a new QDir on each call, so the folder is read afresh and counts before and after a
// clean-up can be compared. Subfolders are left out.
QStringList filesIn(const std::string& dir)
{
    QStringList names = QDir(qpath(dir)).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

TEST(CoreFileUtils, NormalizePath)
{
    // Needed by the rows with %CORE_DIR%: the name is replaced only when expand is true and
    // otherwise stays in the result as text.
    testenv::ScopedEnv dir("CORE_DIR", "/opt/core");
    struct Case {
        // Each "/../" goes together with the folder before it, from left to right: "/a/b/../../c"
        // becomes "/a/../c" and then "/c/". Text that is not blank gets a closing separator, blank
        // text stays empty.
        const char* path;
        bool expand;
        const char* expected;
    } cases[] = {
        {"  /a/b/../c  ", false, "/a/c/"},
        {"/a/b/../../c", false, "/c/"},
        {"/a/b/", false, "/a/b/"},
        {"/../x", false, "/../x/"},     // nothing before the first "/../": left as it is
        {"a/../b", false, "a/../b/"},   // no separator before the folder name
        {"/a/../../b", false, "/../b/"},
        {"", false, ""},
        {"   ", false, ""},
        {"%CORE_DIR%/x/../y", true, "/opt/core/y/"},
        {"%CORE_DIR%", false, "%CORE_DIR%/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizePath(c.path, c.expand), c.expected) << c.path;
}

TEST(CoreFileUtils, TempDir)
{
    testenv::TempDir dir;
    testenv::ScopedEnv home("HOME", dir.file("home"));
    // Both variables could lead the documents folder away from HOME, and the last two checks
    // expect it at HOME/Documents.
    testenv::ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    testenv::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    {
        testenv::ScopedEnv tmp("TMPDIR", dir.path().string());
        EXPECT_EQ(getTempDir(false), qpath(dir.path().string()) + "/");
        // The argument decides whether the override counts: true returns it, false still goes by
        // TMPDIR.
        setTempDirOverride(qpath(dir.file("override")));
        EXPECT_EQ(getTempDir(true), qpath(dir.file("override")) + "/");
        EXPECT_EQ(getTempDir(false), qpath(dir.path().string()) + "/");
        setModuleProfile(TModuleProfile::contactManager()); // that copy has no override
        EXPECT_EQ(getTempDir(true), qpath(dir.path().string()) + "/");
        setModuleProfile(TModuleProfile::organizer());
        setTempDirOverride(QString());
    }
    // TMPDIR now names a folder that does not exist, so the result falls back to the documents
    // folder, which is created on the way.
    testenv::ScopedEnv tmp("TMPDIR", dir.file("missing"));
    EXPECT_EQ(getTempDir(false), qpath(dir.file("home")) + "/Documents/");
    EXPECT_TRUE(QFileInfo(qpath(dir.file("home/Documents"))).isDir());
}

TEST(CoreFileUtils, RollingFileNames)
{
    testenv::TempDir dir;
    const QString folder = qpath(dir.path().string()) + "/";
    const QString name = makeRollingFileName(folder, "app", ".log", -1);
    // The folder is escaped because its path may hold characters with a meaning in a pattern. A
    // matching name ends like app-2024-01-05_10-00-00_000.log.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                    QRegularExpression::escape(folder) + R"(app-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d{3}\.log)"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_FALSE(QFile::exists(name)); // only a name

    // Days 01 to 12; the added zero keeps the stamps at the fixed width that the name pattern has.
    // With the three files below, which must survive each clean-up, the folder holds 15.
    for (int i = 0; i < 12; ++i)
        touch(dir.file("app-2024-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "_10-00-00_000.log"));
    touch(dir.file("other-2024-01-01_10-00-00_000.log"));
    touch(dir.file("app-2024-01-01_10-00-00_000.txt"));
    touch(dir.file("app-notastamp.log"));

    makeRollingFileName(folder, "app", ".log", -1);
    EXPECT_EQ(filesIn(dir.path().string()).size(), 15); // a negative count deletes nothing

    // Ten of the twelve stamped files stay, and with the three others that makes 13.
    makeRollingFileName(folder, "app", ".log", 10);
    const QStringList left = filesIn(dir.path().string());
    EXPECT_EQ(left.size(), 13);
    EXPECT_FALSE(left.contains("app-2024-01-01_10-00-00_000.log")); // the two oldest
    EXPECT_FALSE(left.contains("app-2024-01-02_10-00-00_000.log"));
    EXPECT_TRUE(left.contains("app-2024-01-03_10-00-00_000.log"));
    EXPECT_TRUE(left.contains("other-2024-01-01_10-00-00_000.log"));
    EXPECT_TRUE(left.contains("app-2024-01-01_10-00-00_000.txt"));
    EXPECT_TRUE(left.contains("app-notastamp.log"));

    setModuleProfile(TModuleProfile::contactManager()); // always keeps 9
    // Ten stamped files are left at this point. One more goes although 100 may stay, because this
    // profile overrides the count.
    makeRollingFileName(folder, "app", ".log", 100);
    setModuleProfile(TModuleProfile::organizer());
    EXPECT_EQ(filesIn(dir.path().string()).filter(QRegularExpression("^app-2024.*\\.log$")).size(), 9);
}

TEST(CoreFileUtils, FileTimeValid)
{
    testenv::TempDir dir;
    const std::string file = dir.file("a.txt");
    touch(file);
    EXPECT_TRUE(fileTimeValid(qpath(file)));
    EXPECT_FALSE(fileTimeValid(""));
    EXPECT_FALSE(fileTimeValid(qpath(dir.file("missing"))));
    EXPECT_FALSE(fileTimeValid(qpath(dir.path().string())));
    EXPECT_FALSE(fileTimeValid("/dev/null"));

    utimbuf old{0, 0}; // 1970: before the first DOS date
    ASSERT_EQ(utime(file.c_str(), &old), 0);
    EXPECT_FALSE(fileTimeValid(qpath(file)));
    // Midnight UTC on 1 January 2000. Only the times of the file change between the two checks, so
    // the different results come from the date alone.
    utimbuf y2000{946684800, 946684800};
    ASSERT_EQ(utime(file.c_str(), &y2000), 0);
    EXPECT_TRUE(fileTimeValid(qpath(file)));
}

TEST(CoreFileUtils, ModulePathIsTheLinkingModule)
{
    // The test program links the foundation itself, so it is "the module" here.
    const QString exe = qpath(std::filesystem::read_symlink("/proc/self/exe").string());
    // True asks for the full file name, false for its folder with a closing separator.
    EXPECT_EQ(getModulePath(true), exe);
    EXPECT_EQ(getModulePath(false), QFileInfo(exe).path() + "/");
}

TEST(CoreFileUtils, FileErrorsAreShownUnlessSilent)
{
    testenv::MsgBoxAnswer answer(IDOK);
    EXPECT_TRUE(handleFileException(std::make_exception_ptr(EFOpenError("Cannot open file \"x\"")), true));
    EXPECT_EQ(answer.count(), 0);
    EXPECT_TRUE(handleFileException(std::make_exception_ptr(EFOpenError("Cannot open file \"x\"")), false));
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Text, "Cannot open file \"x\"");
    EXPECT_EQ(answer.last().Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(handleFileException(std::make_exception_ptr(EDirectoryNotFound("no folder")), false));
    EXPECT_TRUE(handleFileException(
        std::make_exception_ptr(std::filesystem::filesystem_error("copy", std::make_error_code(std::errc::io_error))),
        true));
    EXPECT_EQ(answer.count(), 2);
    // An exception that is no file error is thrown on to the caller, and the count below shows
    // that no box came up for it.
    EXPECT_THROW(handleFileException(std::make_exception_ptr(std::runtime_error("other")), false), std::runtime_error);
    EXPECT_EQ(answer.count(), 2);
}
