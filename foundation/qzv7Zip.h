#pragma once
// qzv7Zip: zip archives for the module. TQzvUnZip reads (a name index that ignores the case of ASCII letters,
// extraction of one item to a file or a memory stream, extraction of everything below a folder); TQzvZip writes
// (files, folders, streams and lists of files added to a new or an existing archive); TZipEnumerator walks the
// items. Used by the bug report to pack its report file. Depends on libzip (the archive engine), fFileUtils,
// fAppLogInt, cClasses and QtCore; no widgets.
//
// Writing never damages the archive it works on: every change is collected first and written only when each
// addition succeeded (to a temporary file renamed over the old archive); a failed or refused addition writes
// nothing. A name already in the archive is replaced. Source files are opened read-only when the archive is
// written, so a log another writer still appends to is packed as it stands then.
//
// Extraction below a folder writes only below it: items named with "..", an absolute name or a drive, link items
// and items whose path meets a link on disk are refused (logged, nothing written for them); each file is written
// under a temporary name and renamed into place, so an existing file is replaced whole or not at all.
//
// Errors: engine failures raise EZipArchiveError (an archive that is no zip, a damaged item, a wrong password, a
// destination that cannot be written); file errors of the caller's paths raise the fFileUtils kinds. The
// component belongs to one thread; progress reaches OnProgress only on the main thread.

#include "foundation/cClasses.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// An error of the archive engine (the compression error of the retry rule).
class EZipArchiveError : public std::runtime_error {
public:
    explicit EZipArchiveError(const QString& pMessage) : std::runtime_error(pMessage.toStdString()) {}
};

// One item of an open archive, as listed when the archive was opened.
struct TZipItem {
    QString FileName;       // the name as stored ("/" separates folders; a folder item ends with "/")
    qint64 FileSize = 0;    // uncompressed size
    qint64 PackedSize = 0;
    quint32 CRC = 0;
    QDateTime ModificationTime;
    bool Directory = false;
    bool Encrypted = false;
    bool Link = false;      // a symbolic link made on a Unix system; never extracted
    quint64 Index = 0;      // position in the archive
};

class TZipArchive; // the open engine archive (qzv7Zip_p.h)
class TQzvZipBase;

class TZipEnumerator {
public:
    explicit TZipEnumerator(TQzvZipBase* pMaster) : FOwner(pMaster) {}
    // Advances while the index is below Count - 1.
    bool MoveNext();
    TZipItem* GetCurrent() const;
    TZipItem* Current() const { return GetCurrent(); }

private:
    TQzvZipBase* FOwner;
    int FIndex = -1;
};

class TQzvZipBase : public QObject {
public:
    using TProgressEvent = std::function<void(QObject* pSender, qint64 pPosition, qint64 pMaximum)>;
    using TNotifyEvent = std::function<void(QObject* pSender)>;

    explicit TQzvZipBase(QObject* AOwner = nullptr);
    ~TQzvZipBase() override;

    QString Password() const { return FPassword; }
    // Used by every archive opened afterwards: the default password for reading, AES-256 for writing.
    void setPassword(const QString& pValue) { FPassword = pValue; }
    QString ZipFileName() const { return FZipFileName; }
    void setZipFileName(const QString& pValue) { SetZipFileName(pValue); }
    TProgressEvent OnProgress() const { return FOnProgress; }
    void setOnProgress(TProgressEvent pValue) { FOnProgress = std::move(pValue); }
    // Called before the one repetition of an extraction that failed in the engine.
    TNotifyEvent OnRetryOnException() const { return FOnRetryOnException; }
    void setOnRetryOnException(TNotifyEvent pValue) { FOnRetryOnException = std::move(pValue); }

    // 0 without an open archive.
    int Count() const;
    // The item by index; null without an archive or for an index outside it.
    TZipItem* getDirEntry(int pIdx) const;
    TZipItem* DirEntry(int pIdx) const { return getDirEntry(pIdx); }
    // A new enumerator; the caller owns it.
    std::unique_ptr<TZipEnumerator> GetEnumerator();

    // Progress from the engine: with OnProgress assigned and on the main thread only, both numbers are shifted
    // right by 8 bits together until the maximum is at most 255, then handed on.
    void doProgress(qint64 pPosition, qint64 pMaximum);

protected:
    // The writer of ZipFileName; here it only stores the name.
    virtual void SetZipFileName(const QString& pValue);
    // Frees the open archive (and what depends on it).
    virtual void closeArchive();

    QString FPassword;
    QString FZipFileName;
    TProgressEvent FOnProgress;
    TNotifyEvent FOnRetryOnException;
    std::unique_ptr<TZipArchive> FArc;
};

class TQzvUnZip : public TQzvZipBase {
public:
    explicit TQzvUnZip(QObject* AOwner = nullptr);
    ~TQzvUnZip() override;

    // Opens a reading archive on a copy of the stream's bytes (read from its start; the caller keeps the stream).
    // Raises EZipArchiveError when they are no zip archive; no archive is open then.
    void setZipStream(QIODevice* pStream);

    // The item whose name equals pFileSpec when ASCII letters are compared without case; null when none or no
    // archive is open.
    TZipItem* find(const QString& pFileSpec);

    // Looks the item up first; writes a temporary file beside pDestFileName and renames it into place only when
    // the item was extracted whole, so a missing item or a failed extraction leaves an existing file as it was.
    // A destination that cannot be written is logged (silently) and gives false.
    bool extractToFile(const QString& pArchivedFileName, const QString& pDestFileName);
    // pStrm := the reader's own memory stream at position 0 holding the item (overwritten by the next call),
    // or null when the item is missing or could not be extracted whole.
    bool extractToStream(const QString& pFileName, QIODevice*& pStrm);
    // Extracts every item below the folder (created when missing), subfolders included; true when every item was
    // written. Refused items (see the unit comment) are logged and make the result false.
    bool extract(const QString& pDestinationDir);

protected:
    // Stores the name when it differs (exactly) from the current one, frees the open archive and opens a reading
    // archive when the file exists. Raises EZipArchiveError when the file is no zip archive.
    void SetZipFileName(const QString& pValue) override;
    void closeArchive() override;
    void openForReading();
    void buildNameIndex();
    // True when the item exists and was written to pStream whole (an item of size 0 counts). Engine errors are
    // retried once through OnRetryOnException; without the event they are swallowed (false).
    bool extractItem(const QString& pName, QIODevice& pStream);

    std::unique_ptr<QIODevice> FMS;
    std::unique_ptr<TGenericStringHash<TZipItem*>> FHash;

private:
    template <typename Attempt>
    auto withRetry(Attempt pAttempt) -> decltype(pAttempt());
    bool extractAll(const QString& pDestinationDir);
};

class TQzvZip : public TQzvUnZip {
public:
    explicit TQzvZip(QObject* AOwner = nullptr);

    // -1 (the engine's default), 0 (stored) or 1 to 9 (deflate levels).
    int CompressionLevel() const { return FCompressionLevel; }
    void setCompressionLevel(int pValue) { FCompressionLevel = pValue; }

    // Under pNameInArchive, or the bare file name when that is empty.
    bool add(const QString& pSrcFileName, const QString& pNameInArchive = QString());
    // The folder with its files and subfolders under pNameInArchive ("" puts its content at the top).
    // EDirectoryNotFound when the folder does not exist.
    bool addDirectory(const QString& pFolder, const QString& pNameInArchive);
    // The files directly in pFolder, each under its bare name. EDirectoryNotFound when the folder does not exist.
    bool addDirectoryContent(const QString& pFolder);
    // The stream's content (from its start; the caller keeps the stream).
    bool addStream(QIODevice* pSrc, const QString& pNameInArchive);
    // Pairs 0 to pHigh: (source file, name in archive). std::out_of_range when pHigh is beyond the list.
    bool multiAdd(const QList<QPair<QString, QString>>& pPairs, int pHigh);
    // ZipFileName := pArchiveName, the file under its bare name, and the archive written even when the file was
    // refused; true when it was added.
    bool addToArchive(const QString& pSrcFileName, const QString& pArchiveName);
    // The contact manager's form: addToArchive, but every error is logged and answered with false. (Its zip
    // library folder and terminate check have nothing to load or answer here.)
    bool addFile(const QString& pFileSpec, const QString& pArchivePath);

private:
    // Reopens the archive for writing: the present file is updated, a missing one created.
    void openForWriting();
    // Adds through pAdd (true when the engine accepted the item); writes the archive when every addition
    // succeeded, else writes nothing.
    bool addAll(const std::function<bool()>& pAdd);
    void writeArchive();
    void reopenForReading();
    void reopenQuietly();

    int FCompressionLevel = -1;
};
