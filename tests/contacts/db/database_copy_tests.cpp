// "Save as" without the window: the copy of the open database, write-enabled, put in place only when complete;
// the open file itself refused under any name; a folder that takes no file and a full disk leave everything as
// it was and nothing behind.

#include "tests/contacts/DbTestSupport.h"

#include "contacts/db/rvlnDatabaseCopy.h"
#include "contacts/db/rvln_util.h"

#include <QFile>

#include <unistd.h>

using namespace rvln;
using dbtest::fileBytes;
using dbtest::folderNames;
using dbtest::qpath;
using dbtest::scalar;

namespace {

// Copies an open database whose WriteEnabled setting is 0 and checks the result code, the bytes of
// the files and the listing of the folder. SetUp writes the setting and one contact through a
// first connection, closes it, and then opens the file again as the source of each copy.
// copyDatabase receives the value for the copy's setting as its last argument, so source and copy
// differ in exactly that respect. It answers Copied, SameFile or Failed, and each refusal or
// failure is followed by a check that existing files kept their bytes or that no new file
// appeared.
class DatabaseCopy : public testing::Test {
protected:
    void SetUp() override
    {
        source = dbtest::newDatabase(dir, "source.sqb");
        SqliteDatabase db(source, TOpenMode::MustExist);
        writeIntSetting(db, QStringLiteral("WriteEnabled"), QStringLiteral("0"));
        SqliteStatement(db, QStringLiteral("INSERT INTO Contacts (ShortName) VALUES ('Alpha')")).run();
        // Closed explicitly, because db lives until the end of SetUp and would otherwise still
        // hold the file while open connects to it.
        db.close();
        open.open(source, TOpenMode::MustExist);
    }

    testenv::TempDir dir;
    QString source;
    SqliteDatabase open;
};

TEST_F(DatabaseCopy, TheCopyIsCompleteAndWriteEnabledAndTheSourceStaysAsItWas)
{
    // Taken while the source is open, so setting the flag in the source instead of the copy would
    // change these bytes.
    const QByteArray before = fileBytes(source);
    const QString target = qpath(dir, "copy.sqb");
    ASSERT_EQ(copyDatabase(open, target, QStringLiteral("1")), TDatabaseCopyResult::Copied);
    SqliteDatabase copy(target, TOpenMode::ReadOnly);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT ShortName FROM Contacts")), QStringLiteral("Alpha"));
    // Reads the stored setting, not the mode of the connection: copy is opened read-only and still
    // counts as write-enabled.
    EXPECT_FALSE(isReadOnlyDatabase(copy));
    EXPECT_TRUE(isReadOnlyDatabase(open));
    EXPECT_EQ(fileBytes(source), before);
    // The full listing also catches a temporary file or a journal left beside the copy.
    EXPECT_EQ(folderNames(dir.path().c_str()), QStringList({"copy.sqb", "source.sqb"}));
}

TEST_F(DatabaseCopy, AnExistingTargetIsReplaced)
{
    const QString target = qpath(dir, "old.sqb");
    {
        // The block closes the file, and so flushes it, before copyDatabase touches the same path.
        // Its content is no database, so the target cannot be opened and filled, just replaced.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    ASSERT_EQ(copyDatabase(open, target, QStringLiteral("1")), TDatabaseCopyResult::Copied);
    SqliteDatabase copy(target, TOpenMode::ReadOnly);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM Contacts")), QStringLiteral("1"));
}

TEST_F(DatabaseCopy, TheOpenFileIsRefusedUnderEveryName)
{
    const QByteArray before = fileBytes(source);
    const QString link = qpath(dir, "link.sqb");
    const QString hardLink = qpath(dir, "hard.sqb");
    ASSERT_EQ(::symlink(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hardLink).constData()), 0);
    // Comparing path texts would catch just the first name, and resolving dots and symbolic links
    // would still miss the hard link, which is a second equal name for the same file. Telling that
    // one needs the file's identity, such as device and inode.
    for (const QString& target : {source, qpath(dir, "./source.sqb"), link, hardLink}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(copyDatabase(open, target, QStringLiteral("1")), TDatabaseCopyResult::SameFile);
        // Checked after each attempt, so the trace names the target that did the damage.
        EXPECT_EQ(fileBytes(source), before);
    }
    EXPECT_EQ(scalar(open, QStringLiteral("SELECT ShortName FROM Contacts")), QStringLiteral("Alpha"));
}

TEST_F(DatabaseCopy, FailuresChangeNothingAndLeaveNothingBehind)
{
    const QString target = qpath(dir, "keep.sqb");
    {
        QFile keep(target);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("keep me");
    }
    // Listed once keep.sqb exists, so both failures below can be compared with the same names.
    const QStringList names = folderNames(dir.path().c_str());
    {
        // The eight tables of the source cannot fit into 1024 bytes, so the copy fails while it is
        // being written. The block ends the lifetime of the limit object before the following
        // checks run.
        const dbtest::FileSizeLimit full(1024);
        EXPECT_EQ(copyDatabase(open, target, QStringLiteral("1")), TDatabaseCopyResult::Failed);
    }
    // The old target survives because a copy takes its place only once it is complete.
    EXPECT_EQ(fileBytes(target), QByteArray("keep me"));
    EXPECT_EQ(folderNames(dir.path().c_str()), names);

    // A missing parent folder is a failure; copyDatabase does not create it.
    EXPECT_EQ(copyDatabase(open, qpath(dir, "no-such-folder/copy.sqb"), QStringLiteral("1")), TDatabaseCopyResult::Failed);
    EXPECT_EQ(folderNames(dir.path().c_str()), names);

    // A connection that was never opened has no file to copy, and this too is reported as a result
    // and not as an exception.
    SqliteDatabase closed;
    EXPECT_EQ(copyDatabase(closed, qpath(dir, "closed.sqb"), QStringLiteral("1")), TDatabaseCopyResult::Failed);
}

} // namespace
