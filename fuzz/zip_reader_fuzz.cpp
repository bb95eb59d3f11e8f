// The zip reader on any bytes: open them as an archive stream, walk and look up every item, extract each into
// memory and everything below a scratch folder. Whatever the bytes, nothing may be written outside that folder, no
// link may appear inside it, and no error other than the archive's and the files' may escape.
#include "foundation/fFileUtils.h"
#include "foundation/qzv7Zip.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

// <scratch>/work/dest receives the extraction; <scratch>/work/sentinel and <scratch>/outside must never change.
struct Scratch {
    QString root, work, dest, sentinel, outside;
    Scratch()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zipfuzz-XXXXXX"));
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = QFile::decodeName(pattern);
        work = root + QStringLiteral("/work");
        dest = work + QStringLiteral("/dest");
        sentinel = work + QStringLiteral("/sentinel");
        outside = root + QStringLiteral("/outside");
        QDir().mkpath(work);
        QDir().mkpath(outside);
        QFile f(sentinel);
        if (!f.open(QIODevice::WriteOnly) || f.write("sentinel") != 8)
            std::abort();
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(QFile::encodeName(root).toStdString(), ec);
    }
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

QStringList entries(const QString& pFolder)
{
    QStringList list;
    QDirIterator it(pFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
        list << QFileInfo(it.next()).fileName();
    list.sort();
    return list;
}

void checkConfined()
{
    Scratch& s = scratch();
    const QStringList beside = entries(s.work);
    if (!(beside == QStringList{QStringLiteral("dest"), QStringLiteral("sentinel")} ||
          beside == QStringList{QStringLiteral("sentinel")}))
        std::abort();
    if (!entries(s.outside).isEmpty() || entries(s.root) != QStringList{QStringLiteral("outside"), QStringLiteral("work")})
        std::abort();
    QFile f(s.sentinel);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != "sentinel")
        std::abort();
    QDirIterator it(s.dest, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).isSymLink())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    Scratch& s = scratch();
    QBuffer stream;
    stream.setData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(pSize));
    stream.open(QIODevice::ReadOnly);
    TQzvUnZip zip;
    try {
        zip.setZipStream(&stream);
    } catch (const EZipArchiveError&) {
        return 0;
    }
    try {
        for (auto it = zip.GetEnumerator(); it->MoveNext();) {
            const TZipItem* item = it->Current();
            if (!item || zip.find(item->FileName) == nullptr)
                std::abort(); // every listed name is found again
            QIODevice* out = nullptr;
            if (zip.extractToStream(item->FileName, out) && (!out || out->pos() != 0))
                std::abort();
        }
        zip.extract(s.dest);
    } catch (const EZipArchiveError&) {
    } catch (const EFileStreamError&) {
    }
    checkConfined();
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(s.dest).toStdString(), ec);
    return 0;
}
