/*
 * Reads, extracts and writes zip archives through one TZipArchive held in FArc, which is open
 * either for reading or for writing. Setting a file name or a stream opens it for reading; names
 * are then looked up in an index built on first use. Each adding call switches FArc to writing,
 * adds its items, commits and reopens the file for reading, so the component can be read again
 * afterwards. The index holds plain item pointers got from FArc and therefore has to be dropped
 * whenever FArc is closed or replaced.
 */
#include "foundation/qzv7Zip.h"

#include "foundation/ZipDestination_p.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fFileUtils.h"
#include "foundation/qzv7Zip_p.h"
#include "platform/sys/filesave.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <unistd.h>

namespace {

const QString Facility = QStringLiteral("qzv7Zip");

// The name index key: ASCII letters upper-cased, every other character as it is.
QString indexKey(const QString& pName)
{
    QString key = pName;
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return key;
}

bool onMainThread()
{
    // Without an application object the process's main thread is recognised by its thread id being
    // equal to the process id, as Linux defines it.
    if (const QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return gettid() == getpid();
}

QByteArray readWhole(QIODevice* pStream)
{
    if (!pStream)
        throw std::invalid_argument("no stream");
    // A sequential device cannot seek, so it is read from wherever it stands; others are read from
    // the start.
    if (!pStream->isSequential())
        pStream->seek(0);
    return pStream->readAll();
}

// An empty archive: the end record alone. libzip writes no file for an archive without items.
constexpr char EmptyArchive[22] = {'P', 'K', 5, 6};

} // namespace

// ---- TZipEnumerator ---------------------------------------------------------------------------------------------

bool TZipEnumerator::MoveNext()
{
    // The count is asked for on each step, so closing the archive ends the enumeration. At the end
    // FIndex stays on the last item.
    if (FIndex >= FOwner->Count() - 1)
        return false;
    ++FIndex;
    return true;
}

TZipItem* TZipEnumerator::GetCurrent() const
{
    return FOwner->getDirEntry(FIndex);
}

// ---- TQzvZipBase ------------------------------------------------------------------------------------------------

TQzvZipBase::TQzvZipBase(QObject* AOwner) : QObject(AOwner) {}

TQzvZipBase::~TQzvZipBase() = default;

int TQzvZipBase::Count() const
{
    return FArc ? FArc->count() : 0;
}

TZipItem* TQzvZipBase::getDirEntry(int pIdx) const
{
    return FArc ? FArc->item(pIdx) : nullptr;
}

std::unique_ptr<TZipEnumerator> TQzvZipBase::GetEnumerator()
{
    return std::make_unique<TZipEnumerator>(this);
}

void TQzvZipBase::doProgress(qint64 pPosition, qint64 pMaximum)
{
    // Progress from other threads is dropped, not queued, so a handler may touch the user
    // interface but cannot count on seeing every step.
    if (!FOnProgress || !onMainThread())
        return;
    // Both values are divided by 256 until the maximum fits in 255: 60000 of 65000 is reported as
    // 234 of 253. A maximum of 0 passes unchanged, so the handler must not divide by it unchecked.
    while (pMaximum > 255) {
        pMaximum >>= 8;
        pPosition >>= 8;
    }
    FOnProgress(this, pPosition, pMaximum);
}

void TQzvZipBase::SetZipFileName(const QString& pValue)
{
    FZipFileName = pValue;
}

void TQzvZipBase::closeArchive()
{
    FArc.reset();
}

// ---- TQzvUnZip --------------------------------------------------------------------------------------------------

TQzvUnZip::TQzvUnZip(QObject* AOwner) : TQzvZipBase(AOwner), FMS(std::make_unique<QBuffer>()) {}

TQzvUnZip::~TQzvUnZip()
{
    FHash.reset();
    FMS.reset();
}

// The index goes first because its pointers came from the archive that is closed next.
void TQzvUnZip::closeArchive()
{
    FHash.reset();
    TQzvZipBase::closeArchive();
}

// Setting the current name again does nothing, not even a reread of the file. For a new name
// without a file the name is kept and no archive is open, the state from which TQzvZip can create
// one.
void TQzvUnZip::SetZipFileName(const QString& pValue)
{
    if (pValue == FZipFileName)
        return;
    TQzvZipBase::SetZipFileName(pValue);
    closeArchive();
    if (QFileInfo(pValue).isFile())
        openForReading();
}

void TQzvUnZip::openForReading()
{
    // The password is passed at opening, so changing FPassword later needs a new opening to reach
    // the archive.
    FArc = TZipArchive::openForReading(FZipFileName, FPassword);
    FArc->setProgress([this](qint64 pPosition, qint64 pMaximum) { doProgress(pPosition, pMaximum); });
}

// The stream is read completely here. FZipFileName keeps its earlier value, and that is still the
// file an adding call of TQzvZip would write.
void TQzvUnZip::setZipStream(QIODevice* pStream)
{
    closeArchive();
    FArc = TZipArchive::openForReading(readWhole(pStream), FPassword);
    FArc->setProgress([this](qint64 pPosition, qint64 pMaximum) { doProgress(pPosition, pMaximum); });
}

void TQzvUnZip::buildNameIndex()
{
    // An existing index is kept as it is, which is why closeArchive and writeArchive reset it.
    if (FHash || !FArc)
        return;
    FHash = std::make_unique<TGenericStringHash<TZipItem*>>(false);
    for (int i = 0; i < FArc->count(); ++i) {
        TZipItem* item = FArc->item(i);
        FHash->Add(indexKey(item->FileName), item); // a later item of the same key wins
    }
}

// Returns null when no archive is open. "Readme.TXT" finds "README.txt", but letters outside ASCII
// must agree in case.
TZipItem* TQzvUnZip::find(const QString& pFileSpec)
{
    buildNameIndex();
    return FHash ? FHash->get(indexKey(pFileSpec)) : nullptr;
}

// Makes at most two attempts, and only for EZipArchiveError; other exceptions pass straight
// through. Without a handler the error is logged and the result is the default value, false for
// the callers here. With one, the handler runs and an error in the second attempt reaches the
// caller. Both attempts use FArc, so the handler must not leave the archive closed.
template <typename Attempt>
auto TQzvUnZip::withRetry(Attempt pAttempt) -> decltype(pAttempt())
{
    try {
        return pAttempt();
    } catch (const EZipArchiveError& e) {
        appLog(QString::fromStdString(e.what()), omtError, Facility);
        if (!FOnRetryOnException)
            return decltype(pAttempt())();
        FOnRetryOnException(this);
    }
    return pAttempt();
}

bool TQzvUnZip::extractItem(const QString& pName, QIODevice& pStream)
{
    TZipItem* item = find(pName);
    if (!item)
        return false;
    if (item->Link)
        return false; // a link's target is no content of the archive
    // An item without content counts as extracted, with nothing written to the stream.
    if (item->FileSize <= 0)
        return true;
    const qint64 start = pStream.pos();
    // Each attempt starts where the first one did, so a repetition never appends to a partial copy.
    return withRetry([&]() -> bool {
        pStream.seek(start);
        if (auto* buffer = qobject_cast<QBuffer*>(&pStream))
            buffer->buffer().truncate(start);
        else if (auto* file = qobject_cast<QFileDevice*>(&pStream))
            file->resize(start);
        qint64 written = 0;
        FArc->extract(
            *item,
            [&](const char* pData, qint64 pLength) {
                if (pStream.write(pData, pLength) != pLength)
                    return false;
                written += pLength;
                return true;
            },
            0, item->FileSize);
        // A sink that stopped early leaves the count short, and the result is then false without a
        // second attempt.
        return written == item->FileSize;
    });
}

bool TQzvUnZip::extractToFile(const QString& pArchivedFileName, const QString& pDestFileName)
{
    // Looked up before the file is opened, so an unknown name leaves no trace at the destination.
    if (!find(pArchivedFileName))
        return false;
    QSaveFile file(pDestFileName);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(pDestFileName, file.errorString()));
        if (!extractItem(pArchivedFileName, file)) {
            // QSaveFile writes to a temporary file until it is committed, so cancelling keeps a
            // destination file that existed before.
            file.cancelWriting();
            return false;
        }
        QString why;
        if (!platform::sys::commitSaveFile(file, why))
            throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(pDestFileName, why));
        return true;
    } catch (...) {
        file.cancelWriting();
        handleFileException(std::current_exception(), true);
        return false;
    }
}

// The stream handed out is FMS, owned by the component: the caller must not delete it, and the
// next call empties it. pStrm stays null unless true is returned.
bool TQzvUnZip::extractToStream(const QString& pFileName, QIODevice*& pStrm)
{
    pStrm = nullptr;
    auto* buffer = static_cast<QBuffer*>(FMS.get());
    // QBuffer ignores setData while it is open, so it has to be closed first.
    buffer->close();
    buffer->setData(QByteArray());
    buffer->open(QIODevice::ReadWrite);
    if (!extractItem(pFileName, *buffer))
        return false;
    buffer->seek(0);
    pStrm = buffer;
    return true;
}

bool TQzvUnZip::extract(const QString& pDestinationDir)
{
    if (!FArc)
        return false;
    // A repetition starts again from the first item, including files already written in the first
    // attempt.
    return withRetry([&] { return extractAll(pDestinationDir); });
}

bool TQzvUnZip::extractAll(const QString& pDestinationDir)
{
    TZipDestination destination(pDestinationDir);
    // Sums the sizes of all items, refused ones included, so progress can end below the total.
    qint64 total = 0;
    for (int i = 0; i < FArc->count(); ++i)
        total += FArc->item(i)->FileSize;
    qint64 done = 0;
    bool allWritten = true;
    // A refused item is logged and skipped and the loop goes on; the caller learns of it only
    // through the false result.
    auto refuse = [&](const TZipItem& pItem, const QString& pWhy) {
        appLog(QStringLiteral("Not extracted: \"%1\" (%2)").arg(pItem.FileName, pWhy), omtWarning, Facility);
        allWritten = false;
    };
    for (int i = 0; i < FArc->count(); ++i) {
        const TZipItem& item = *FArc->item(i);
        QString why;
        // Tested before the name is even looked at, so no link from an archive is created on disk.
        if (item.Link) {
            refuse(item, QStringLiteral("link item"));
            continue;
        }
        const std::optional<QStringList> parts = TZipDestination::safeComponents(item.FileName, why);
        if (!parts) {
            refuse(item, why);
            continue;
        }
        if (item.Directory) {
            if (!destination.makeFolders(*parts, why))
                refuse(item, why);
            continue;
        }
        std::optional<TZipDestination::TPendingFile> file = destination.createFile(*parts, why);
        if (!file) {
            refuse(item, why);
            continue;
        }
        qint64 written = 0;
        FArc->extract(
            item,
            [&](const char* pData, qint64 pLength) {
                written += pLength;
                return file->write(pData, pLength);
            },
            done, total);
        done += item.FileSize;
        // The file is committed only when the byte count equals the size stated in the archive; a
        // shorter or longer one is given up.
        if (written != item.FileSize) {
            file->abandon();
            refuse(item, QStringLiteral("%1 of %2 bytes").arg(written).arg(item.FileSize));
        } else if (!file->commit(why)) {
            refuse(item, why);
        }
    }
    return allWritten;
}

// ---- TQzvZip ----------------------------------------------------------------------------------------------------

TQzvZip::TQzvZip(QObject* AOwner) : TQzvUnZip(AOwner) {}

void TQzvZip::openForWriting()
{
    closeArchive();
    FArc = TZipArchive::openForWriting(FZipFileName, FPassword);
    FArc->setProgress([this](qint64 pPosition, qint64 pMaximum) { doProgress(pPosition, pMaximum); });
}

// Without a file FArc stays null, and Count then gives 0.
void TQzvZip::reopenForReading()
{
    if (QFileInfo(FZipFileName).isFile())
        openForReading();
}

void TQzvZip::reopenQuietly()
{
    try {
        reopenForReading();
    } catch (const EZipArchiveError&) {
        // The error being raised already tells the caller about this archive.
    }
}

void TQzvZip::writeArchive()
{
    // FArc is empty during the commit, and the local owner keeps the written archive alive until
    // this method ends, even while the file is being reopened.
    std::unique_ptr<TZipArchive> archive = std::move(FArc);
    FHash.reset();
    try {
        archive->commit();
    } catch (...) {
        reopenQuietly(); // the old archive, which the failed write left whole
        throw;
    }
    // Reached when the archive ends up without items, for example after addDirectory on an empty
    // folder with no name for a new archive. The bare end record gives the reopening below a file
    // to read.
    if (!QFileInfo::exists(FZipFileName)) {
        QString why;
        if (!platform::sys::saveFileContents(FZipFileName, QByteArrayView(EmptyArchive, sizeof EmptyArchive), why))
            throw EZipArchiveError(QStringLiteral("Cannot write the archive \"%1\": %2").arg(FZipFileName, why));
    }
    // The component reads what it has just written.
    reopenForReading();
}

// Runs pAdd with FArc open for writing and commits only if it returns true, so one failed item
// discards all additions of the call. After an exception the reopening is quiet, so that the first
// error is the one that reaches the caller.
bool TQzvZip::addAll(const std::function<bool()>& pAdd)
{
    openForWriting();
    bool added = false;
    try {
        added = pAdd();
    } catch (...) {
        closeArchive(); // writes nothing
        reopenQuietly();
        throw;
    }
    if (!added) {
        closeArchive(); // writes nothing
        reopenForReading();
        return false;
    }
    writeArchive();
    return true;
}

bool TQzvZip::add(const QString& pSrcFileName, const QString& pNameInArchive)
{
    const QString name = pNameInArchive.isEmpty() ? QFileInfo(pSrcFileName).fileName() : pNameInArchive;
    return addAll([&] { return FArc->addFile(pSrcFileName, name, FCompressionLevel) >= 0; });
}

bool TQzvZip::addDirectory(const QString& pFolder, const QString& pNameInArchive)
{
    const QDir folder(pFolder);
    if (!QFileInfo(pFolder).isDir())
        throw EDirectoryNotFound(QStringLiteral("The folder \"%1\" does not exist.").arg(pFolder));
    QString prefix = pNameInArchive;
    // Brings the prefix into the form "docs/sub", whether it was given as "docs\sub\" or
    // "docs/sub//"; a lone slash becomes empty and the items land at the top level.
    prefix.replace(u'\\', u'/');
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    return addAll([&] {
        if (!prefix.isEmpty() && FArc->addFolder(prefix) < 0)
            return false;
        const QString base = prefix.isEmpty() ? QString() : prefix + u'/';
        QDirIterator it(pFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        QStringList entries;
        while (it.hasNext())
            entries << it.next();
        // Sorting also puts a folder before its content, as "a" sorts before "a/b".
        entries.sort(); // a stable order whatever the file system lists
        for (const QString& path : entries) {
            const QFileInfo info(path);
            const QString name = base + folder.relativeFilePath(path);
            if (info.isSymLink())
                continue; // a link is neither packed nor followed
            const qint64 index = info.isDir() ? FArc->addFolder(name) : FArc->addFile(path, name, FCompressionLevel);
            if (index < 0)
                return false;
        }
        return true;
    });
}

bool TQzvZip::addDirectoryContent(const QString& pFolder)
{
    if (!QFileInfo(pFolder).isDir())
        throw EDirectoryNotFound(QStringLiteral("The folder \"%1\" does not exist.").arg(pFolder));
    // Takes the files directly in the folder, not those in subfolders, and lists them before the
    // archive is opened for writing.
    const QFileInfoList files =
        QDir(pFolder).entryInfoList(QStringList{QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System,
                                    QDir::Name);
    return addAll([&] {
        for (const QFileInfo& info : files)
            if (FArc->addFile(info.filePath(), info.fileName(), FCompressionLevel) < 0)
                return false;
        return true;
    });
}

bool TQzvZip::addStream(QIODevice* pSrc, const QString& pNameInArchive)
{
    // Read before the archive is switched to writing, so a null stream throws while the open
    // archive is still untouched.
    const QByteArray data = readWhole(pSrc);
    return addAll([&] { return FArc->addBuffer(data, pNameInArchive, FCompressionLevel) >= 0; });
}

bool TQzvZip::multiAdd(const QList<QPair<QString, QString>>& pPairs, int pHigh)
{
    // pHigh is the last index to add, not a count: 2 adds three pairs. With -1 nothing is added,
    // but the archive is still written.
    if (pHigh >= pPairs.size())
        throw std::out_of_range(QStringLiteral("multiAdd: index %1 beyond the %2 pairs").arg(pHigh).arg(pPairs.size()).toStdString());
    return addAll([&] {
        for (int i = 0; i <= pHigh; ++i)
            if (FArc->addFile(pPairs[i].first, pPairs[i].second, FCompressionLevel) < 0)
                return false;
        return true;
    });
}

// Switches the component to pArchiveName and leaves it there. Unlike addAll, it commits whatever
// addFile returned, so a false result does not mean that the archive was left unwritten.
bool TQzvZip::addToArchive(const QString& pSrcFileName, const QString& pArchiveName)
{
    setZipFileName(pArchiveName);
    openForWriting();
    bool added = false;
    try {
        added = FArc->addFile(pSrcFileName, QFileInfo(pSrcFileName).fileName(), FCompressionLevel) >= 0;
    } catch (...) {
        closeArchive();
        reopenQuietly();
        throw;
    }
    writeArchive();
    return added;
}

// The variant of addToArchive for callers that want no exceptions: the error goes to the log and
// the result is false.
bool TQzvZip::addFile(const QString& pFileSpec, const QString& pArchivePath)
{
    try {
        return addToArchive(pFileSpec, pArchivePath);
    } catch (const std::exception& e) {
        appLog(QString::fromStdString(e.what()), omtError, Facility);
        return false;
    }
}
