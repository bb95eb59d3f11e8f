#pragma once
// The archive engine behind qzv7Zip: one open libzip archive with its item list, owned by a component. Reading
// archives come from a file or from bytes held here; writing archives collect additions and write them all on
// commit (libzip writes a temporary file and renames it over the archive) or drop them on discard. Progress of
// commit and of extraction goes to one callback as (position, maximum) in bytes.

#include "foundation/qzv7Zip.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct zip;

class TZipArchive {
public:
    using TProgress = std::function<void(qint64 pPosition, qint64 pMaximum)>;
    // Receives extracted bytes; false stops the extraction as a write failure.
    using TSink = std::function<bool(const char* pData, qint64 pLength)>;

    // ZIP_RDONLY on an existing file. EZipArchiveError when it is no zip archive or cannot be read.
    static std::unique_ptr<TZipArchive> openForReading(const QString& pFileName, const QString& pPassword);
    static std::unique_ptr<TZipArchive> openForReading(QByteArray pData, const QString& pPassword);
    // The present archive updated, or a new one created when the file is missing (or empty).
    static std::unique_ptr<TZipArchive> openForWriting(const QString& pFileName, const QString& pPassword);

    ~TZipArchive(); // drops what was not committed
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    int count() const { return static_cast<int>(FItems.size()); }
    TZipItem* item(int pIndex) const;
    void setProgress(TProgress pProgress) { FProgress = std::move(pProgress); }

    // Streams one item into the sink; pDone and pTotal place its bytes in a larger extraction for progress.
    // EZipArchiveError on engine errors (damaged data, checksum, password, method); an EFileStreamError when
    // the sink refuses bytes.
    void extract(const TZipItem& pItem, const TSink& pSink, qint64 pDone, qint64 pTotal);

    // The engine's answers: the new item's index, or -1 when it refused the name. A source file that cannot be
    // read raises EZipArchiveError.
    qint64 addFile(const QString& pSrcFileName, const QString& pName, int pLevel);
    qint64 addBuffer(const QByteArray& pData, const QString& pName, int pLevel);
    qint64 addFolder(const QString& pName);

    // Writes every addition; the archive is closed afterwards in every case. EZipArchiveError on failure (the old
    // archive then stands unchanged).
    void commit();
    // Writes nothing and closes the archive.
    void discard();

private:
    TZipArchive(zip* pArchive, QString pFileName, QByteArray pData, const QString& pPassword);
    void listItems();
    void applyToNewItem(qint64 pIndex, int pLevel);
    [[noreturn]] void fail(const QString& pWhat) const;
    static void onEngineProgress(zip* pArchive, double pFraction, void* pThis);

    zip* FArchive;
    QString FFileName;
    QByteArray FData; // the bytes of an archive read from a stream; libzip reads them in place
    QByteArray FPassword;
    std::vector<std::unique_ptr<TZipItem>> FItems;
    TProgress FProgress;
    qint64 FCommitTotal = 0;
};
