// Saving files: every write is checked (a device that fails after some bytes), and on a file system that is
// really full the original file stays as it was and the error says so.
#include "platform/sys/filesave.h"

#include "tests/support/Mounts.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>

using namespace platform::sys;

namespace {

// Takes at most chunk bytes a write and fails once limit bytes are in.
class FailingDevice : public QIODevice {
public:
    // Opens itself, so a test can write to it at once.
    FailingDevice(qint64 limit, qint64 chunk) : m_limit(limit), m_chunk(chunk) { open(QIODevice::WriteOnly); }
    // What was accepted so far, in order; its size also decides how much room is left.
    QByteArray received;

protected:
    // QIODevice requires this override, but the device is write-only, so reading is an error.
    qint64 readData(char*, qint64) override { return -1; }
    // May take less than it is offered, and the caller must then send the rest. With limit 999 and
    // chunk 7, 1000 bytes go in as 142 writes of 7 and one of 5; the next write fails with one
    // byte left over.
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = m_limit - received.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min({size, room, m_chunk});
        received.append(data, n);
        return n;
    }

private:
    qint64 m_limit;
    qint64 m_chunk;
};

// The fallback text keeps a file that cannot be opened from looking like an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(FileSave, EveryWriteIsChecked)
{
    const QByteArray data(1000, 'd');
    const struct {
        qint64 limit;
        qint64 chunk;
        bool complete;
    } cases[] = {
        {0, 1000, false},    {1, 1000, false},   {999, 1000, false}, {1000, 1000, true},
        {5000, 1000, true},  {999, 7, false},    {1000, 7, true},    {1000, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", chunk " << c.chunk);
        FailingDevice device(c.limit, c.chunk);
        EXPECT_EQ(writeAll(device, data), c.complete);
        // Exactly min(limit, 1000) bytes must have arrived: limit 5000 still gives 1000, so
        // nothing is sent twice after a short write.
        EXPECT_EQ(device.received, data.left(std::min<qint64>(c.limit, data.size())));
        if (!c.complete) {
            EXPECT_EQ(device.errorString(), QStringLiteral("No space left on device"));
        }
    }
    // With limit 0 writeData fails whatever the size, even 0, so success shows that no failing
    // write was taken into account.
    FailingDevice empty(0, 1);
    EXPECT_TRUE(writeAll(empty, QByteArrayView())) << "nothing to write never fails";
}

TEST(FileSave, SavesAndReplaces)
{
    testenv::TempDir dir;
    const QString path = QString::fromStdString(dir.file("file.txt"));
    QString why;
    ASSERT_TRUE(saveFileContents(path, "first", why)) << why.toStdString();
    ASSERT_TRUE(saveFileContents(path, "second", why)) << why.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("second"));
    // The parent folder does not exist: saving must fail with a reason and not create it silently.
    EXPECT_FALSE(saveFileContents(QString::fromStdString(dir.file("no/such/folder/file.txt")), "x", why));
    EXPECT_FALSE(why.isEmpty());
    // Counts the directory's entries: just file.txt after two saves and one failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

// The failure Qt buffers away: a small file on a full disk fails only when the buffer is flushed.
TEST(FileSave, AFullDiskKeepsTheOriginal)
{
    testenv::TempDir dir;
    const std::string folder = dir.file("small");
    std::filesystem::create_directory(folder);
    std::string why;
    // Mounting may not be possible where the tests run; the test is then skipped with the reason
    // and does not fail.
    const auto mount = testenv::ScopedMount::tmpfs(folder, 64 * 1024, why);
    if (!mount)
        GTEST_SKIP() << why;
    const QString path = QString::fromStdString(folder + "/kept.txt");
    QString error;
    // Saved before the disk is filled, while there is still room for it.
    ASSERT_TRUE(saveFileContents(path, "the original", error)) << error.toStdString();
    testenv::fillUp(folder);

    // 100 bytes fit into a write buffer, so the error shows up late; 200 KiB exceed even the whole
    // 64 KiB file system.
    for (const QByteArray& data : {QByteArray(100, 'n'), QByteArray(200 * 1024, 'n')}) {
        SCOPED_TRACE(data.size());
        error.clear();
        EXPECT_FALSE(saveFileContents(path, data, error));
        EXPECT_EQ(error, QStringLiteral("No space left on device"));
        EXPECT_EQ(contentOf(path), QByteArray("the original"));

        // The same through a writer's own QSaveFile.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The result is ignored on purpose: buffered bytes may count as written here, and the
        // commit below has to report the failure in either case.
        writeAll(file, data);
        error.clear();
        EXPECT_FALSE(commitSaveFile(file, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(contentOf(path), QByteArray("the original"));
    }
    // The two entries are kept.txt and what fillUp left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary file left";
}
