/*
 * Turns archive names into checked components and creates folders and files from them, descending
 * from one open root descriptor. A caller first passes the name through safeComponents, then calls
 * makeFolders or createFile. The pending file from createFile takes writes until commit renames
 * it; destroying it earlier removes the temporary file.
 */
#include "foundation/ZipDestination_p.h"

#include "foundation/fFileUtils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int pError)
{
    return QString::fromLocal8Bit(std::strerror(pError));
}

// Opens one folder below pParent without following a link at that name; creates it when missing.
int openChild(int pParent, const QByteArray& pName, QString& pWhy)
{
    int fd = openat(pParent, pName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // EEXIST is accepted because something else may have created the name since the first
        // openat. The second openat then decides whether it is a real folder.
        if (mkdirat(pParent, pName.constData(), 0777) != 0 && errno != EEXIST) {
            pWhy = QStringLiteral("cannot create the folder \"%1\": %2").arg(QFile::decodeName(pName), errnoText(errno));
            return -1;
        }
        fd = openat(pParent, pName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        // ELOOP or ENOTDIR: a link or a file stands where a folder is needed.
        pWhy = QStringLiteral("\"%1\" is a link or no folder").arg(QFile::decodeName(pName));
        return -1;
    }
    return fd;
}

} // namespace

TZipDestination::TZipDestination(const QString& pRoot)
{
    if (!QDir().mkpath(pRoot))
        throw EFCreateError(QStringLiteral("Cannot create the folder \"%1\".").arg(pRoot));
    FRoot = open(QFile::encodeName(pRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FRoot < 0)
        throw EFCreateError(QStringLiteral("Cannot open the folder \"%1\": %2").arg(pRoot, errnoText(errno)));
}

TZipDestination::~TZipDestination()
{
    if (FRoot >= 0)
        close(FRoot);
}

// Splits and checks the name without touching the disk. "a\.\b//c" gives a, b, c, while "a/../b"
// is refused outright, not resolved to "b".
std::optional<QStringList> TZipDestination::safeComponents(const QString& pName, QString& pWhy)
{
    QString name = pName;
    // Done first, so that the checks below see one kind of separator and "\x" counts as absolute.
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/')) {
        pWhy = QStringLiteral("absolute name");
        return std::nullopt;
    }
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter()) {
        pWhy = QStringLiteral("name with a drive");
        return std::nullopt;
    }
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            pWhy = QStringLiteral("name leaves the destination");
            return std::nullopt;
        }
        // The system calls take zero-terminated names, so such a part would be cut short there.
        if (part.contains(QChar(0))) {
            pWhy = QStringLiteral("name holds a zero character");
            return std::nullopt;
        }
        parts << part;
    }
    if (parts.isEmpty()) {
        pWhy = QStringLiteral("empty name");
        return std::nullopt;
    }
    return parts;
}

// Walks down one folder at a time, holding a single descriptor between steps. A count of 0 yields
// a duplicate of the root. The caller owns the result and must close it.
int TZipDestination::openChain(const QStringList& pComponents, int pCount, QString& pWhy)
{
    // The loop closes each descriptor it leaves, so it starts from a duplicate to keep FRoot open.
    int current = dup(FRoot);
    if (current < 0) {
        pWhy = errnoText(errno);
        return -1;
    }
    for (int i = 0; i < pCount; ++i) {
        const int next = openChild(current, QFile::encodeName(pComponents[i]), pWhy);
        // Closed before the test, so that the parent is released on both paths.
        close(current);
        if (next < 0)
            return -1;
        current = next;
    }
    return current;
}

bool TZipDestination::makeFolders(const QStringList& pComponents, QString& pWhy)
{
    const int fd = openChain(pComponents, static_cast<int>(pComponents.size()), pWhy);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Needs at least one component, which a list from safeComponents has.
std::optional<TZipDestination::TPendingFile> TZipDestination::createFile(const QStringList& pComponents, QString& pWhy)
{
    const int folder = openChain(pComponents, static_cast<int>(pComponents.size()) - 1, pWhy);
    if (folder < 0)
        return std::nullopt;
    const QByteArray finalName = QFile::encodeName(pComponents.last());
    // Only a name already taken leads to another try; any other error ends the loop. O_EXCL
    // ensures that an existing file is never opened. The temporary name has at most 1 + 64 + 1 + 7
    // + 5 = 78 bytes, since a 32-bit number needs up to 7 digits in base 36.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray tempName = "." + finalName.left(64) + "." +
                                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int file = openat(folder, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Both descriptors now belong to the pending file, so the folder is not closed on this
        // path.
        if (file >= 0)
            return TPendingFile(folder, file, tempName, finalName);
        if (errno != EEXIST) {
            pWhy = QStringLiteral("cannot create a file beside \"%1\": %2").arg(pComponents.last(), errnoText(errno));
            break;
        }
    }
    if (pWhy.isEmpty())
        pWhy = QStringLiteral("cannot create a temporary file");
    close(folder);
    return std::nullopt;
}

TZipDestination::TPendingFile::TPendingFile(int pFolder, int pFile, QByteArray pTempName, QByteArray pFinalName)
    : FFolder(pFolder), FFile(pFile), FTempName(std::move(pTempName)), FFinalName(std::move(pFinalName))
{
}

// The source gives up both descriptors; otherwise its destructor would delete the temporary file
// and close them under the new owner.
TZipDestination::TPendingFile::TPendingFile(TPendingFile&& pOther) noexcept
    : FFolder(pOther.FFolder), FFile(pOther.FFile), FTempName(std::move(pOther.FTempName)),
      FFinalName(std::move(pOther.FFinalName))
{
    pOther.FFolder = -1;
    pOther.FFile = -1;
}

TZipDestination::TPendingFile::~TPendingFile()
{
    // Must come before the folder is closed, because the removal goes through FFolder.
    abandon();
    if (FFolder >= 0)
        close(FFolder);
}

// A single call may take fewer bytes than asked, so the loop goes on with the rest: after 4096 of
// 10000 bytes, 5904 remain. On false, part of the data may already be in the file.
bool TZipDestination::TPendingFile::write(const char* pData, qint64 pLength)
{
    while (pLength > 0) {
        const ssize_t n = ::write(FFile, pData, static_cast<size_t>(pLength));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += n;
        pLength -= n;
    }
    return true;
}

// To be called once, after the last write. Clearing FFile first makes a later abandon do nothing,
// so both failure paths here remove the temporary file themselves.
bool TZipDestination::TPendingFile::commit(QString& pWhy)
{
    const int file = FFile;
    FFile = -1;
    // Checked because some file systems report a failed write only on close.
    if (close(file) != 0) {
        pWhy = errnoText(errno);
        unlinkat(FFolder, FTempName.constData(), 0);
        return false;
    }
    // rename replaces a link at the final name instead of following it; a folder there makes it fail.
    if (renameat(FFolder, FTempName.constData(), FFolder, FFinalName.constData()) != 0) {
        pWhy = QStringLiteral("cannot replace \"%1\": %2").arg(QFile::decodeName(FFinalName), errnoText(errno));
        unlinkat(FFolder, FTempName.constData(), 0);
        return false;
    }
    return true;
}

void TZipDestination::TPendingFile::abandon()
{
    // FFile also marks the state: it is negative once the file was committed, abandoned or moved
    // from.
    if (FFile < 0)
        return;
    close(FFile);
    FFile = -1;
    unlinkat(FFolder, FTempName.constData(), 0);
}
