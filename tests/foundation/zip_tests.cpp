// Zip archives: what the writer produces is checked by an outside reader (unzip); adding onto new and existing
// archives, replacing names, refusals that write nothing and failures that leave the old archive whole; the
// reader's name index, the extraction forms, progress, retry and passwords; and hostile archives made with
// python's zipfile (names that climb out, absolute names, links) that must write nothing outside the destination.
#include "foundation/qzv7Zip.h"

#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fFileUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "tests/support/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <thread>

namespace {

// Tests the zip writer and reader against real files in a temporary folder. Archives from the
// writer are mostly checked by unzip, so that a fault shared by writer and reader cannot hide, and
// archives with unusual items are built by python, so both programs must be installed. Many tests
// keep the archive's bytes before an operation that must fail and compare them afterwards. Two
// derived fixtures add a log file and an archive with a changed byte.
class ZipTest : public ::testing::Test {
protected:
    QString path(const QString& pName) const { return QString::fromStdString(dir.file(pName.toStdString())); }

    QString writeFile(const QString& pName, const QByteArray& pContent) const
    {
        const QString file = path(pName);
        // Missing parent folders are made first, since opening a file for writing does not create
        // them. An existing file is overwritten, which tests use to change a source between two
        // adds.
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pContent);
        return file;
    }
    static QByteArray readFile(const QString& pFile)
    {
        QFile f(pFile);
        // The marker keeps a file that cannot be opened apart from an empty one, so a comparison
        // with expected content fails clearly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The names as the outside reader lists them, and its integrity test.
    static QStringList listed(const QString& pArchive)
    {
        // The option -Z1 prints one bare name per line in archive order; folder items end in a
        // slash. The last line break would give an empty name, which the split skips.
        const auto run = testenv::runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), pArchive});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    }
    static void expectIntact(const QString& pArchive)
    {
        // The option -t unpacks each item in memory and compares its checksum, and a bad item
        // shows in the exit code.
        const auto run = testenv::runProgram(QStringLiteral("unzip"), {QStringLiteral("-tq"), pArchive});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    }
    static QByteArray item(TQzvUnZip& pZip, const QString& pName)
    {
        QIODevice* stream = nullptr;
        // A refused item gives a marker text instead of content, so a test can expect failure with
        // the same comparison it uses for success.
        if (!pZip.extractToStream(pName, stream))
            return QByteArray("<not extracted>");
        return stream->readAll();
    }

    // Runs a python script with the archive path and the outside folder as arguments.
    void python(const QString& pScript, const QStringList& pArgs) const
    {
        QStringList args{QStringLiteral("-c"), pScript};
        args << pArgs;
        const auto run = testenv::runProgram(QStringLiteral("python3"), args);
        // A fatal check inside a helper leaves only the helper. The calling test goes on and then
        // fails on the archive that was not made.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    testenv::TempDir dir;
};

TEST_F(ZipTest, AddToArchiveCreatesThenAppendsThenReplaces)
{
    const QString archive = path("report.zip");
    const QString a = writeFile("in/a.txt", "first");
    const QString b = writeFile("in/b.log", QByteArray(5000, 'b'));
    TQzvZip zip;
    ASSERT_TRUE(zip.addToArchive(a, archive));
    EXPECT_EQ(listed(archive), QStringList{"a.txt"});

    TQzvZip other; // a new component onto the existing archive
    ASSERT_TRUE(other.addToArchive(b, archive));
    expectIntact(archive);
    EXPECT_EQ(listed(archive), (QStringList{"a.txt", "b.log"}));

    writeFile("in/a.txt", "second");
    // Adding a name that is already there replaces the item: the count stays 2, the order stays
    // the same, and b.log must come through the rewrite unchanged.
    ASSERT_TRUE(other.addToArchive(a, archive));
    EXPECT_EQ(listed(archive), (QStringList{"a.txt", "b.log"}));
    EXPECT_EQ(other.Count(), 2);
    EXPECT_EQ(item(other, "a.txt"), "second");
    EXPECT_EQ(item(other, "b.log"), QByteArray(5000, 'b'));
}

TEST_F(ZipTest, AddUsesTheGivenNameOrTheBareFileName)
{
    const QString archive = path("x.zip");
    const QString src = writeFile("deep/folder/data.bin", "1234");
    TQzvZip zip;
    zip.setZipFileName(archive);
    // Without a name the item is stored as data.bin, with none of its folders. The same source can
    // go in again under another name.
    ASSERT_TRUE(zip.add(src));
    ASSERT_TRUE(zip.add(src, "sub/renamed.bin"));
    EXPECT_EQ(listed(archive), (QStringList{"data.bin", "sub/renamed.bin"}));
    expectIntact(archive);
}

TEST_F(ZipTest, CompressionLevelZeroStoresAndNineDeflates)
{
    const QString src = writeFile("text.txt", QByteArray(20000, 'x'));
    // Level 0 stores the bytes, so the packed size equals the 20000 bytes of input. Level 9 must
    // shrink the run of one repeated letter to below 1000.
    for (int level : {0, 9}) {
        TQzvZip zip;
        zip.setCompressionLevel(level);
        zip.setZipFileName(path(QStringLiteral("level%1.zip").arg(level)));
        ASSERT_TRUE(zip.add(src));
        const TZipItem* entry = zip.find("text.txt");
        ASSERT_NE(entry, nullptr);
        if (level == 0)
            EXPECT_EQ(entry->PackedSize, 20000);
        else
            EXPECT_LT(entry->PackedSize, 1000);
        expectIntact(zip.ZipFileName());
    }
}

TEST_F(ZipTest, AddDirectoryPacksTheTreeUnderItsName)
{
    writeFile("tree/top.txt", "t");
    writeFile("tree/sub/inner.txt", "i");
    // An empty folder has no file whose path would imply it, so it survives only if the writer
    // stores an item for the folder itself.
    QDir().mkpath(path("tree/empty"));
    const QString archive = path("tree.zip");
    TQzvZip zip;
    zip.setZipFileName(archive);
    ASSERT_TRUE(zip.addDirectory(path("tree"), "logs"));
    expectIntact(archive);
    QStringList names = listed(archive);
    // Sorted because the order in which the folder tree is read is not part of what this test
    // checks.
    names.sort();
    EXPECT_EQ(names, (QStringList{"logs/", "logs/empty/", "logs/sub/", "logs/sub/inner.txt", "logs/top.txt"}));
    EXPECT_THROW(zip.addDirectory(path("nowhere"), "x"), EDirectoryNotFound);
}

TEST_F(ZipTest, AddDirectoryContentTakesOnlyTheFilesOfTheFolder)
{
    writeFile("content/one.txt", "1");
    writeFile("content/two.txt", "2");
    writeFile("content/sub/skipped.txt", "s");
    const QString archive = path("content.zip");
    TQzvZip zip;
    zip.setZipFileName(archive);
    // Items get bare names with no folder prefix, and the subfolder is not entered, so
    // sub/skipped.txt must not appear.
    ASSERT_TRUE(zip.addDirectoryContent(path("content")));
    EXPECT_EQ(listed(archive), (QStringList{"one.txt", "two.txt"}));
}

TEST_F(ZipTest, AddDirectoryContentOfAnEmptyOrMissingFolder)
{
    QDir().mkpath(path("empty"));
    TQzvZip fresh;
    fresh.setZipFileName(path("fresh.zip"));
    EXPECT_TRUE(fresh.addDirectoryContent(path("empty")));
    EXPECT_TRUE(QFileInfo::exists(path("fresh.zip"))); // an empty archive
    EXPECT_EQ(fresh.Count(), 0);

    const QString existing = path("existing.zip");
    TQzvZip zip;
    ASSERT_TRUE(zip.addToArchive(writeFile("keep.txt", "k"), existing));
    const QByteArray before = readFile(existing);
    // The component still works on the archive named in addToArchive. With nothing to add, that
    // file must stay the same byte for byte, while a new archive name above does get a file.
    EXPECT_TRUE(zip.addDirectoryContent(path("empty")));
    EXPECT_EQ(readFile(existing), before);

    EXPECT_THROW(zip.addDirectoryContent(path("missing")), EDirectoryNotFound);
    EXPECT_EQ(readFile(existing), before);
}

TEST_F(ZipTest, MultiAddWritesAllOrNothing)
{
    const QString archive = path("multi.zip");
    TQzvZip zip;
    ASSERT_TRUE(zip.addToArchive(writeFile("old.txt", "old"), archive));
    const QByteArray before = readFile(archive);
    const QString a = writeFile("a.txt", "a");
    const QString b = writeFile("b.txt", "b");

    // A name the archive refuses (empty, or a folder name for a file) stops the list: nothing is written.
    EXPECT_FALSE(zip.multiAdd({{a, "a.txt"}, {b, ""}}, 1));
    EXPECT_EQ(readFile(archive), before);
    EXPECT_FALSE(zip.multiAdd({{a, "a.txt"}, {b, "folder/"}}, 1));
    EXPECT_EQ(readFile(archive), before);
    // A source that cannot be read is an error; still nothing is written.
    EXPECT_THROW(zip.multiAdd({{a, "a.txt"}, {path("gone.txt"), "gone.txt"}}, 1), EZipArchiveError);
    EXPECT_EQ(readFile(archive), before);
    EXPECT_EQ(zip.Count(), 1);

    // Only the pairs up to the high index count.
    ASSERT_TRUE(zip.multiAdd({{a, "x/a.txt"}, {b, "x/b.txt"}}, 0));
    EXPECT_EQ(listed(archive), (QStringList{"old.txt", "x/a.txt"}));
    // A high index past the end of the list raises instead of being cut down: one pair allows only
    // index 0.
    EXPECT_THROW(zip.multiAdd({{a, "a.txt"}}, 1), std::out_of_range);
}

TEST_F(ZipTest, AddStreamTakesTheWholeStream)
{
    QBuffer source;
    source.setData("stream content");
    source.open(QIODevice::ReadOnly);
    source.seek(6); // read from the start whatever the position
    TQzvZip zip;
    zip.setZipFileName(path("stream.zip"));
    ASSERT_TRUE(zip.addStream(&source, "notes/stream.txt"));
    // Reading from position 6 would have given only " content", so the full text shows that the
    // stream was rewound.
    EXPECT_EQ(item(zip, "notes/stream.txt"), "stream content");
    expectIntact(path("stream.zip"));
}

// A write that fails half-way (here: a source vanishes while the archive is being written) leaves the old archive
// as it was and no temporary file beside it.
TEST_F(ZipTest, AFailedWriteLeavesTheOldArchiveWhole)
{
    const QString archive = path("whole.zip");
    TQzvZip zip;
    ASSERT_TRUE(zip.addToArchive(writeFile("first.txt", "first"), archive));
    const QByteArray before = readFile(archive);

    const QString a = writeFile("big.bin", QByteArray(300000, 'a'));
    const QString b = writeFile("vanishing.bin", QByteArray(300000, 'b'));
    // Progress is reported while the first file is being packed, and the handler then deletes the
    // second source. The failure so comes after writing has begun, not in a check beforehand.
    // Later calls find nothing to remove and do no harm.
    zip.setOnProgress([&](QObject*, qint64, qint64) { QFile::remove(b); });
    EXPECT_THROW(zip.multiAdd({{a, "big.bin"}, {b, "vanishing.bin"}}, 1), EZipArchiveError);
    EXPECT_EQ(readFile(archive), before);
    // The pattern also matches longer names that begin with the archive's name, and hidden files
    // are included, so a leftover of that form would show up in the list.
    EXPECT_EQ(QDir(dir.path().c_str()).entryList(QStringList{"whole.zip*"}, QDir::Files | QDir::Hidden),
              QStringList{"whole.zip"});
}

TEST_F(ZipTest, AddFileOfTheContactManagerAnswersFalseInsteadOfRaising)
{
    const QString archive = path("rvln.zip");
    TQzvZip zip;
    // A missing source gives false here, where multiAdd raises EZipArchiveError for the same
    // mistake.
    EXPECT_FALSE(zip.addFile(path("missing.txt"), archive));
    const QString report = writeFile("logs/report.txt", "v1");
    ASSERT_TRUE(zip.addFile(report, archive));
    writeFile("logs/report.txt", "v2");
    ASSERT_TRUE(zip.addFile(report, archive));
    EXPECT_EQ(listed(archive), QStringList{"report.txt"});
    EXPECT_EQ(item(zip, "report.txt"), "v2");
}

TEST_F(ZipTest, FindIgnoresTheCaseOfAsciiLettersOnly)
{
    const QString archive = path("names.zip");
    // The doubled backslash passes the escape on to python, which turns it into the capital letter
    // Ä, so the script itself stays plain ASCII.
    python("import zipfile,sys\n"
           "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
           "  [z.writestr(n, b'x') for n in ('README.txt', '\\u00c4rger.txt', 'Docs/')]\n",
           {archive});
    TQzvUnZip zip;
    zip.setZipFileName(archive);

    struct Case {
        QString spec;
        const char* expected; // null: not found
    } cases[] = {
        {"readme.TXT", "README.txt"},
        {"README.txt", "README.txt"},
        {QStringLiteral("Ärger.TXT"), "Ärger.txt"},
        {QStringLiteral("ärger.txt"), nullptr}, // only a to z fold
        {"docs/", "Docs/"},
        {"readme", nullptr},
    };
    for (const Case& c : cases) {
        // The item found keeps the archive's own spelling, so readme.TXT must lead to README.txt.
        // The whole name has to match: readme alone finds nothing.
        const TZipItem* found = zip.find(c.spec);
        const QString name = found ? found->FileName : QStringLiteral("<none>");
        EXPECT_EQ(name, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<none>")) << c.spec.toStdString();
    }
    TQzvUnZip closed;
    EXPECT_EQ(closed.find("readme.txt"), nullptr);
}

TEST_F(ZipTest, OfTwoItemsOfOneKeyTheLaterWins)
{
    const QString archive = path("twins.zip");
    // Both names fold to one key. The list still counts two items, but a lookup by name reaches
    // only the second, even when the spelling asked for matches neither.
    python("import zipfile,sys\n"
           "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
           "  z.writestr('notes.txt', b'lower')\n"
           "  z.writestr('NOTES.TXT', b'upper')\n",
           {archive});
    TQzvUnZip zip;
    zip.setZipFileName(archive);
    ASSERT_EQ(zip.Count(), 2);
    EXPECT_EQ(item(zip, "Notes.txt"), "upper");
}

TEST_F(ZipTest, ExtractToStreamGivesTheItemAtPositionZero)
{
    const QString archive = path("streams.zip");
    TQzvZip zip;
    zip.setZipFileName(archive);
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    ASSERT_TRUE(zip.addStream(&empty, "empty.txt"));
    QBuffer full;
    full.setData("payload");
    full.open(QIODevice::ReadOnly);
    ASSERT_TRUE(zip.addStream(&full, "full.txt"));

    QIODevice* stream = nullptr;
    // An empty item is still a success: the stream exists and has size 0. Only a null pointer
    // together with false means that there was no such item.
    ASSERT_TRUE(zip.extractToStream("empty.txt", stream));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size(), 0);
    EXPECT_EQ(stream->pos(), 0);
    ASSERT_TRUE(zip.extractToStream("FULL.TXT", stream));
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->readAll(), "payload");
    // The variable still points at the previous stream, so the call has to reset it to null, or a
    // caller could read the old item as the new one.
    EXPECT_FALSE(zip.extractToStream("none.txt", stream));
    EXPECT_EQ(stream, nullptr);
}

TEST_F(ZipTest, ExtractToFileReplacesOnlyWhenTheItemIsThere)
{
    const QString archive = path("one.zip");
    TQzvZip zip;
    ASSERT_TRUE(zip.addToArchive(writeFile("src/item.txt", "from archive"), archive));
    const QString dest = writeFile("out/dest.txt", "precious");

    // The lookup fails before the destination is opened for writing, so the existing file keeps
    // its content.
    EXPECT_FALSE(zip.extractToFile("missing.txt", dest));
    EXPECT_EQ(readFile(dest), "precious");
    ASSERT_TRUE(zip.extractToFile("item.txt", dest));
    EXPECT_EQ(readFile(dest), "from archive");
    // A destination folder that does not exist: false, logged silently, no box.
    EXPECT_FALSE(zip.extractToFile("item.txt", path("no/such/folder/x.txt")));
}

TEST_F(ZipTest, ZipFileNameOpensOnceAndOnlyExistingArchives)
{
    const QString archive = path("names.zip");
    TQzvZip writer;
    ASSERT_TRUE(writer.addToArchive(writeFile("a.txt", "a"), archive));

    TQzvUnZip reader;
    reader.setZipFileName(archive);
    EXPECT_EQ(reader.Count(), 1);
    ASSERT_TRUE(writer.addToArchive(writeFile("b.txt", "b"), archive));
    // Setting the name again does not read the file again. The reader keeps counting 1 although
    // the writer has just added a second item; a caller who needs the new list cannot rely on
    // setting the same name.
    reader.setZipFileName(archive); // the same text: the archive stays as it was opened
    EXPECT_EQ(reader.Count(), 1);

    // A missing file is no error here: the reader simply becomes empty, and an index without an
    // item gives null. A file that exists but is no archive raises, and the reader is empty after
    // that too.
    reader.setZipFileName(path("absent.zip"));
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_EQ(reader.getDirEntry(0), nullptr);

    const QString notZip = writeFile("plain.zip", "this is no archive");
    EXPECT_THROW(reader.setZipFileName(notZip), EZipArchiveError);
    EXPECT_EQ(reader.Count(), 0);
    TQzvZip zip;
    // The writer refuses to add onto a file it cannot read as an archive, instead of replacing
    // that file with a new one.
    EXPECT_THROW(zip.addToArchive(writeFile("c.txt", "c"), notZip), EZipArchiveError);
    EXPECT_EQ(readFile(notZip), "this is no archive");
}

TEST_F(ZipTest, StreamsOfAnyBytesGiveAnErrorAndNoArchive)
{
    // The letter g after \x04 is no hex digit, so the escape ends there. A text that began with a
    // to f would be drawn into the escape and change the bytes.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK\x03\x04garbage"), QByteArray(100, '\0')}) {
        QBuffer stream;
        // The buffer is declared before the component, so it is destroyed after it and outlives
        // any use the component makes of the stream.
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        TQzvUnZip zip;
        // Remembers whether the open raised, because the expected result depends on it: empty
        // input opens and extracts with true, the other two raise and extract with false.
        bool opened = true;
        try {
            zip.setZipStream(&stream);
        } catch (const EZipArchiveError&) {
            opened = false;
        }
        EXPECT_EQ(zip.Count(), 0);
        // No archive: nothing to extract. Empty input reads as an empty archive, which extracts completely.
        EXPECT_EQ(zip.extract(path("never")), opened) << bytes.size();
    }
}

TEST_F(ZipTest, EnumeratorWalksEveryItemInOrder)
{
    const QString archive = path("walk.zip");
    python("import zipfile,sys\n"
           "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
           "  [z.writestr(n, n) for n in ('c.txt','a.txt','b/','b/x.txt')]\n",
           {archive});
    TQzvUnZip zip;
    zip.setZipFileName(archive);
    QStringList names;
    // The enumerator starts before the first item, so MoveNext must succeed before Current is
    // used. Without an archive the first MoveNext already answers false.
    for (auto it = zip.GetEnumerator(); it->MoveNext();)
        names << it->Current()->FileName;
    EXPECT_EQ(names, (QStringList{"c.txt", "a.txt", "b/", "b/x.txt"}));
    EXPECT_TRUE(zip.getDirEntry(2)->Directory);

    TQzvUnZip none;
    EXPECT_FALSE(none.GetEnumerator()->MoveNext());
}

TEST_F(ZipTest, ExtractWritesTheTreeAndTellsWhetherEverythingWasWritten)
{
    const QString archive = path("tree.zip");
    python("import zipfile,sys\n"
           "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
           "  z.writestr('top.txt', b'top')\n"
           "  z.writestr('a/b/c.txt', b'deep' * 1000)\n"
           "  z.writestr('folder/', b'')\n"
           "  z.writestr('./dot/x.txt', b'x')\n",
           {archive});
    // The old content is longer than the new, so writing over it without cutting the file would
    // leave a visible tail.
    writeFile("dest/top.txt", "old content, replaced whole");
    TQzvUnZip zip;
    zip.setZipFileName(archive);
    ASSERT_TRUE(zip.extract(path("dest")));
    EXPECT_EQ(readFile(path("dest/top.txt")), "top");
    EXPECT_EQ(readFile(path("dest/a/b/c.txt")), QByteArray("deep").repeated(1000));
    EXPECT_TRUE(QFileInfo(path("dest/folder")).isDir());
    EXPECT_EQ(readFile(path("dest/dot/x.txt")), "x");
    // No temporary file stays behind.
    QDirIterator it(path("dest"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    // The three are top.txt, a/b/c.txt and dot/x.txt, whose leading "./" is dropped. The folder
    // item is not counted, because the iterator lists files only.
    EXPECT_EQ(files, 3);
}

class HostileArchive : public ZipTest {
protected:
    void SetUp() override
    {
        setAppLogger(std::make_unique<TLogger>(path("zip.log")));
        setAppLogEnabled(true);
    }
    void TearDown() override { setAppLogger(nullptr); }
    QString logText()
    {
        // Dropping the logger first lets go of the log file before it is read. Nothing is logged
        // after this call, so a test should take the text once, at its end.
        setAppLogger(nullptr);
        return QString::fromUtf8(readFile(path("zip.log")));
    }
    // Every file below the folder with its size; links reported as such.
    static QStringList tree(const QString& pFolder)
    {
        QStringList entries;
        // The System flag makes the iterator list links whose target is gone as well. Links are
        // not followed, so a link shows as one entry and what lies behind it does not.
        QDirIterator it(pFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << QDir(pFolder).relativeFilePath(info.filePath()) +
                           (info.isSymLink() ? QStringLiteral(" -> link") : QString());
        }
        entries.sort();
        return entries;
    }
};

// Climbing names, absolute names, a link item, a link already on disk on the way and at the final name: each is
// refused or replaced without writing outside; the good items are written and the result says not everything was.
TEST_F(HostileArchive, NothingIsWrittenOutsideTheDestination)
{
    const QString outside = path("outside");
    QDir().mkpath(outside);
    writeFile("outside/target.txt", "untouched");
    const QString dest = path("work/dest");
    QDir().mkpath(dest);
    // Two links wait on disk before the extraction: one stands where an item needs a folder, the
    // other carries the final name of an item.
    ASSERT_TRUE(QFile::link(outside, dest + "/escape"));
    ASSERT_TRUE(QFile::link(outside + "/target.txt", dest + "/final.txt"));

    const QString archive = path("evil.zip");
    // The link helper marks the item as made on Unix and puts the file mode in the upper 16 bits,
    // where 0o120000 stands for a symbolic link. The link's target is the item's content.
    python("import zipfile,sys\n"
           "arc, outside = sys.argv[1], sys.argv[2]\n"
           "def link(name, target):\n"
           "  i = zipfile.ZipInfo(name); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
           "  return i, target\n"
           "with zipfile.ZipFile(arc, 'w') as z:\n"
           "  z.writestr(zipfile.ZipInfo('../evil.txt'), b'evil')\n"
           "  z.writestr(zipfile.ZipInfo('../../work-evil.txt'), b'evil')\n"
           "  z.writestr(zipfile.ZipInfo('ok/../../evil2.txt'), b'evil')\n"
           "  z.writestr(zipfile.ZipInfo('..\\\\win-evil.txt'), b'evil')\n"
           "  z.writestr(zipfile.ZipInfo(outside + '/abs.txt'), b'evil')\n"
           "  z.writestr(zipfile.ZipInfo('C:/drive.txt'), b'evil')\n"
           "  z.writestr(*link('outlink', outside))\n"
           "  z.writestr('outlink/through.txt', b'inside')\n"
           "  z.writestr('escape/x.txt', b'evil')\n"
           "  z.writestr('final.txt', b'replaced link')\n"
           "  z.writestr('good/ok.txt', b'ok')\n",
           {archive, outside});

    TQzvUnZip zip;
    zip.setZipFileName(archive);
    EXPECT_FALSE(zip.extract(dest));

    EXPECT_EQ(tree(outside), QStringList{"target.txt"});
    EXPECT_EQ(readFile(outside + "/target.txt"), "untouched");
    // The link item is refused, so outlink/through.txt gets an ordinary folder of that name. The
    // old link escape stays but nothing passes through it, while final.txt takes the place of its
    // link.
    EXPECT_EQ(tree(path("work")), (QStringList{"dest", "dest/escape -> link", "dest/final.txt", "dest/good",
                                               "dest/good/ok.txt", "dest/outlink", "dest/outlink/through.txt"}));
    EXPECT_EQ(readFile(dest + "/final.txt"), "replaced link");
    EXPECT_FALSE(QFileInfo(dest + "/final.txt").isSymLink());
    EXPECT_FALSE(QFileInfo(dest + "/outlink").isSymLink());
    // From work/dest one step up lands in work and two steps up in the temporary folder, so both
    // places are searched for the climbing names.
    EXPECT_FALSE(QFileInfo::exists(path("evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("work/evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("work-evil.txt")));

    const QString log = logText();
    // The name outlink is looked for with its quotes, because outlink/through.txt is extracted and
    // its bare path could match otherwise.
    for (const char* refused : {"../evil.txt", "../../work-evil.txt", "ok/../../evil2.txt", "..\\win-evil.txt",
                                "/abs.txt", "C:/drive.txt", "\"outlink\"", "escape/x.txt"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(refused))) << refused;
    EXPECT_FALSE(log.contains("good/ok.txt"));
}

TEST_F(ZipTest, ProgressIsShiftedUntilTheMaximumFitsInAByte)
{
    TQzvUnZip zip;
    std::vector<std::pair<qint64, qint64>> seen;
    zip.setOnProgress([&](QObject* pSender, qint64 pPosition, qint64 pMaximum) {
        EXPECT_EQ(pSender, &zip);
        seen.emplace_back(pPosition, pMaximum);
    });
    // Both numbers shift right by 8 bits at a time until the maximum is at most 255. 1000000 goes
    // to 3906 and then 15, and 500000 becomes 7 with the same shift. 255 stays as it is, while 256
    // already shifts to 1.
    zip.doProgress(500000, 1000000);
    zip.doProgress(100, 255);
    zip.doProgress(300, 256);
    zip.doProgress(0, 0);
    std::thread([&] { zip.doProgress(1, 2); }).join(); // a worker's progress is dropped
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{7, 15}, {100, 255}, {1, 1}, {0, 0}}));
}

TEST_F(ZipTest, WritingAndExtractingReportProgress)
{
    const QString src = writeFile("big.bin", QByteArray(2 << 20, 'z'));
    TQzvZip zip;
    std::vector<std::pair<qint64, qint64>> seen;
    zip.setOnProgress([&](QObject*, qint64 pPosition, qint64 pMaximum) { seen.emplace_back(pPosition, pMaximum); });
    ASSERT_TRUE(zip.addToArchive(src, path("p.zip")));
    ASSERT_FALSE(seen.empty());
    for (const auto& [position, maximum] : seen) {
        EXPECT_LE(maximum, 255);
        EXPECT_LE(position, maximum);
    }
    // The last report must have position equal to maximum, or a progress bar would stop short of
    // its end.
    EXPECT_EQ(seen.back().first, seen.back().second);

    // Emptied so that the checks below see only the reports of the extraction and not those of the
    // packing.
    seen.clear();
    QIODevice* stream = nullptr;
    ASSERT_TRUE(zip.extractToStream("big.bin", stream));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<qint64, qint64>{32, 32})); // 2 MiB shifted twice
}

// A stored item whose bytes were changed after writing fails its checksum.
class DamagedArchive : public ZipTest {
protected:
    void SetUp() override
    {
        archive = path("damaged.zip");
        TQzvZip zip;
        // Stored without compression, the text appears unchanged in the archive, so it can be
        // found and altered there.
        zip.setCompressionLevel(0);
        ASSERT_TRUE(zip.addToArchive(writeFile("payload.txt", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), archive));
        QByteArray bytes = readFile(archive);
        const qsizetype at = bytes.indexOf("ABCDEFGHIJ");
        ASSERT_GE(at, 0);
        // One letter changes, D to x, and the length stays the same. The archive's structure still
        // reads correctly and only the item's checksum no longer fits.
        bytes[at + 3] = 'x';
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString archive;
};

TEST_F(DamagedArchive, WithoutRetryEventTheErrorIsSwallowedAsFailure)
{
    TQzvUnZip zip;
    zip.setZipFileName(archive);
    QIODevice* stream = nullptr;
    EXPECT_FALSE(zip.extractToStream("payload.txt", stream));
    EXPECT_FALSE(zip.extract(path("out")));
    // The bad checksum must not leave a half-valid file at the destination, and below it must not
    // replace a file that was already there.
    EXPECT_FALSE(QFileInfo::exists(path("out/payload.txt")));
    const QString dest = writeFile("kept.txt", "kept");
    EXPECT_FALSE(zip.extractToFile("payload.txt", dest));
    EXPECT_EQ(readFile(dest), "kept");
}

TEST_F(DamagedArchive, TheRetryEventIsCalledOnceAndTheRepetitionsErrorReachesTheCaller)
{
    TQzvUnZip zip;
    zip.setZipFileName(archive);
    int retries = 0;
    // Setting this handler changes how errors end. The failed operation runs once more after the
    // call; the damage is still there, so the second error reaches the caller, where without a
    // handler the answer is just false.
    zip.setOnRetryOnException([&](QObject* pSender) {
        EXPECT_EQ(pSender, &zip);
        ++retries;
    });
    QIODevice* stream = nullptr;
    EXPECT_THROW(zip.extractToStream("payload.txt", stream), EZipArchiveError);
    EXPECT_EQ(retries, 1);
    EXPECT_THROW(zip.extract(path("out")), EZipArchiveError);
    EXPECT_EQ(retries, 2);
}

TEST_F(ZipTest, APasswordEncryptsWithAesAndIsNeededToRead)
{
    const QString archive = path("secret.zip");
    TQzvZip zip;
    // The password has to be set before adding, since the item is encrypted as it is written. The
    // same component keeps it and can read the item back.
    zip.setPassword("s3cret");
    ASSERT_TRUE(zip.addToArchive(writeFile("secret.txt", "classified"), archive));
    ASSERT_NE(zip.find("secret.txt"), nullptr);
    EXPECT_TRUE(zip.find("secret.txt")->Encrypted);
    EXPECT_FALSE(readFile(archive).contains("classified"));
    EXPECT_EQ(item(zip, "secret.txt"), "classified");

    TQzvUnZip without;
    // Opening and listing work without the password; only reading the item fails. A wrong password
    // is treated the same way and never yields wrong content.
    without.setZipFileName(archive);
    EXPECT_EQ(item(without, "secret.txt"), "<not extracted>");
    TQzvUnZip wrong;
    wrong.setPassword("guess");
    wrong.setZipFileName(archive);
    EXPECT_EQ(item(wrong, "secret.txt"), "<not extracted>");
}

} // namespace
