/*
 * Wraps libzip for one open archive at a time. The open functions hand a zip handle to a
 * TZipArchive and list its items once; extract then streams an item to a sink in blocks, while the
 * add functions only queue changes inside libzip. Nothing reaches the disk until commit, and the
 * destructor discards whatever is still queued. A null FArchive means the archive is closed, so
 * extraction and additions must come before commit or discard. A refused item name gives -1, while
 * other engine failures that are checked raise EZipArchiveError.
 */
#include "foundation/qzv7Zip_p.h"

#include "foundation/fFileUtils.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

QString engineText(zip_error_t* pError)
{
    // The text belongs to the error object, so it is copied into a QString here, before a caller
    // finishes that object or discards the archive.
    return QString::fromUtf8(zip_error_strerror(pError));
}

// Turns a bare libzip code, as zip_open and zip_fclose give it, into text through a temporary
// error object.
QString openErrorText(int pCode)
{
    zip_error_t error;
    zip_error_init_with_code(&error, pCode);
    QString text = engineText(&error);
    zip_error_fini(&error);
    return text;
}

// libzip's compression flags: 0 the method's default, 1 (fastest) to 9 (best).
void setLevel(zip_t* pArchive, zip_uint64_t pIndex, int pLevel)
{
    // A negative level leaves the item with libzip's own default method and level. 0 stores it
    // without compression, 1 to 9 select deflate, and larger values are cut to 9, so 12 acts as 9.
    if (pLevel < 0)
        return;
    if (pLevel == 0)
        zip_set_file_compression(pArchive, pIndex, ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(pArchive, pIndex, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(qMin(pLevel, 9)));
}

// A file item needs a name that is not a folder's.
bool fileNameAccepted(const QString& pName)
{
    // Refuses "", "logs/" and "logs\" alike, so a file's content is never added under a name that
    // reads as a folder.
    return !pName.isEmpty() && !pName.endsWith(u'/') && !pName.endsWith(u'\\');
}

} // namespace

TZipArchive::TZipArchive(zip* pArchive, QString pFileName, QByteArray pData, const QString& pPassword)
    : FArchive(pArchive), FFileName(std::move(pFileName)), FData(std::move(pData)), FPassword(pPassword.toUtf8())
{
}

TZipArchive::~TZipArchive()
{
    discard();
}

std::unique_ptr<TZipArchive> TZipArchive::openForReading(const QString& pFileName, const QString& pPassword)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(pFileName).constData(), ZIP_RDONLY, &code);
    if (!archive)
        throw EZipArchiveError(QStringLiteral("Cannot open the archive \"%1\": %2").arg(pFileName, openErrorText(code)));
    std::unique_ptr<TZipArchive> result(new TZipArchive(archive, pFileName, QByteArray(), pPassword));
    result->listItems();
    return result;
}

std::unique_ptr<TZipArchive> TZipArchive::openForReading(QByteArray pData, const QString& pPassword)
{
    // The buffer must live as long as the archive: the archive object holds it, and libzip reads it in place.
    std::unique_ptr<TZipArchive> result(new TZipArchive(nullptr, QString(), std::move(pData), pPassword));
    // The object is built with a null archive first, so the bytes already sit in their final FData
    // when libzip gets a pointer to them. If opening fails, its destructor finds no archive to
    // discard.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(result->FData.constData(),
                                                    static_cast<zip_uint64_t>(result->FData.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        const QString text = engineText(&error);
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free. The error text was copied above because finishing the error object
        // releases it.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        throw EZipArchiveError(QStringLiteral("Cannot open the archive stream: %1").arg(text));
    }
    zip_error_fini(&error);
    result->FArchive = archive;
    result->listItems();
    return result;
}

std::unique_ptr<TZipArchive> TZipArchive::openForWriting(const QString& pFileName, const QString& pPassword)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(pFileName).constData(), ZIP_CREATE, &code);
    if (!archive)
        throw EZipArchiveError(QStringLiteral("Cannot open the archive \"%1\": %2").arg(pFileName, openErrorText(code)));
    std::unique_ptr<TZipArchive> result(new TZipArchive(archive, pFileName, QByteArray(), pPassword));
    // The list shows the items present at opening. Later additions do not appear in count() or
    // item().
    result->listItems();
    return result;
}

void TZipArchive::listItems()
{
    // The password is set before any item is read, so it serves as the default for every later
    // extraction from this archive.
    if (!FPassword.isEmpty())
        zip_set_default_password(FArchive, FPassword.constData());
    FItems.clear();
    const zip_int64_t count = zip_get_num_entries(FArchive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a readable name is skipped, so a place in FItems can differ from the
        // entry's Index: if entry 1 of 3 is skipped, FItems[1] has Index 2. Calls to libzip must
        // therefore use Index.
        if (zip_stat_index(FArchive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        auto item = std::make_unique<TZipItem>();
        item->Index = index;
        item->FileName = QString::fromUtf8(st.name);
        // libzip marks which fields it filled in. An unmarked size or checksum becomes 0, and a
        // missing time leaves ModificationTime invalid.
        item->FileSize = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        item->PackedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : 0;
        item->CRC = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        if (st.valid & ZIP_STAT_MTIME)
            item->ModificationTime = QDateTime::fromSecsSinceEpoch(st.mtime);
        item->Encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        item->Directory = item->FileName.endsWith(u'/');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(FArchive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits. For example,
            // 0xA1FF0000 gives 0xA1FF, a symbolic link with permissions 0777. For other systems
            // these bits are not read, and only the trailing "/" marks a folder.
            const mode_t mode = attributes >> 16;
            item->Link = S_ISLNK(mode);
            item->Directory = item->Directory || S_ISDIR(mode);
        }
        FItems.push_back(std::move(item));
    }
}

TZipItem* TZipArchive::item(int pIndex) const
{
    // The pointer returned below stays owned by FItems and becomes invalid when commit or discard
    // clears the list.
    if (pIndex < 0 || pIndex >= count())
        return nullptr;
    return FItems[static_cast<std::size_t>(pIndex)].get();
}

// Reads the archive's last error, so it must be called before another libzip call on the same
// archive can replace it.
void TZipArchive::fail(const QString& pWhat) const
{
    throw EZipArchiveError(QStringLiteral("%1: %2").arg(pWhat, engineText(zip_get_error(FArchive))));
}

void TZipArchive::extract(const TZipItem& pItem, const TSink& pSink, qint64 pDone, qint64 pTotal)
{
    zip_file_t* file = zip_fopen_index(FArchive, pItem.Index, 0);
    if (!file)
        fail(QStringLiteral("Cannot extract \"%1\"").arg(pItem.FileName));
    // Closes the item when an exception leaves the loop, including one thrown by the sink or the
    // progress callback.
    struct Closer {
        zip_file_t* File;
        ~Closer()
        {
            if (File)
                zip_fclose(File);
        }
    } closer{file};
    std::array<char, 64 * 1024> buffer;
    qint64 written = 0;
    for (;;) {
        // A read may return less than the full buffer; only 0 means the end and a negative value
        // an error. An item of 150000 bytes can arrive as 65536, 65536 and 18928 bytes, then 0.
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            const QString text = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            throw EZipArchiveError(QStringLiteral("Cannot extract \"%1\": %2").arg(pItem.FileName, text));
        }
        if (n == 0)
            break;
        // A refused write raises a different exception type from an engine error, so callers can
        // tell a bad destination from a damaged item.
        if (!pSink(buffer.data(), n))
            throw EFileStreamError(QStringLiteral("Cannot write the extracted \"%1\"").arg(pItem.FileName));
        written += n;
        // With pDone at 1000, a first block of 65536 bytes reports position 66536 of pTotal.
        if (FProgress)
            FProgress(pDone + written, pTotal);
    }
    // The closer is disarmed first, so the item is closed once. This close is explicit because its
    // return code can still report an error, which the destructor ignores.
    closer.File = nullptr;
    if (const int code = zip_fclose(file); code != 0)
        throw EZipArchiveError(QStringLiteral("Cannot extract \"%1\": %2").arg(pItem.FileName, openErrorText(code)));
}

void TZipArchive::applyToNewItem(qint64 pIndex, int pLevel)
{
    const auto index = static_cast<zip_uint64_t>(pIndex);
    setLevel(FArchive, index, pLevel);
    // The item is already queued when this throws. The archive must then be discarded, because a
    // commit would still include the item.
    if (!FPassword.isEmpty() && zip_file_set_encryption(FArchive, index, ZIP_EM_AES_256, FPassword.constData()) != 0)
        fail(QStringLiteral("Cannot encrypt the archive item"));
}

qint64 TZipArchive::addFile(const QString& pSrcFileName, const QString& pName, int pLevel)
{
    if (!fileNameAccepted(pName))
        return -1;
    // libzip opens the source when the archive is written; refuse an unreadable one now, with its name.
    QFile probe(pSrcFileName);
    if (!QFileInfo(pSrcFileName).isFile() || !probe.open(QIODevice::ReadOnly))
        throw EZipArchiveError(QStringLiteral("Cannot read the file \"%1\"").arg(pSrcFileName));
    probe.close();
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 select the whole file.
    zip_source_t* source = zip_source_file_create(QFile::encodeName(pSrcFileName).constData(), 0, -1, &error);
    if (!source) {
        const QString text = engineText(&error);
        zip_error_fini(&error);
        throw EZipArchiveError(QStringLiteral("Cannot read the file \"%1\": %2").arg(pSrcFileName, text));
    }
    zip_error_fini(&error);
    // An item of the same name is replaced. On success the archive owns the source; on failure it
    // must be freed here.
    const zip_int64_t index =
        zip_file_add(FArchive, pName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return -1;
    }
    applyToNewItem(index, pLevel);
    return index;
}

qint64 TZipArchive::addBuffer(const QByteArray& pData, const QString& pName, int pLevel)
{
    if (!fileNameAccepted(pName))
        return -1;
    // libzip frees the copy once the archive is written or dropped; an empty item needs no bytes at all.
    void* copy = nullptr;
    if (!pData.isEmpty()) {
        copy = std::malloc(static_cast<std::size_t>(pData.size()));
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, pData.constData(), static_cast<std::size_t>(pData.size()));
    }
    // The last argument makes libzip the owner of the copy. Until the source exists the copy is
    // still ours, hence the std::free below on failure.
    zip_source_t* source = zip_source_buffer(FArchive, copy, static_cast<zip_uint64_t>(pData.size()), copy ? 1 : 0);
    if (!source) {
        std::free(copy);
        fail(QStringLiteral("Cannot add \"%1\"").arg(pName));
    }
    const zip_int64_t index =
        zip_file_add(FArchive, pName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Freeing the source also frees the copy it owns; a std::free here would release the
        // memory twice.
        zip_source_free(source);
        return -1;
    }
    applyToNewItem(index, pLevel);
    return index;
}

qint64 TZipArchive::addFolder(const QString& pName)
{
    // "logs" and "logs/" are treated alike: the lookup uses the stored form "logs/", while
    // zip_dir_add gets "logs" and appends the slash itself.
    QString name = pName;
    if (name.endsWith(u'/'))
        name.chop(1);
    // A folder item that is already there stays (libzip refuses a second one of the same name).
    const QByteArray utf8 = (name + u'/').toUtf8();
    const zip_int64_t present = zip_name_locate(FArchive, utf8.constData(), ZIP_FL_ENC_UTF_8);
    if (present >= 0)
        return present;
    return zip_dir_add(FArchive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
}

void TZipArchive::onEngineProgress(zip* /*pArchive*/, double pFraction, void* pThis)
{
    // Called by libzip during zip_close in commit. A fraction of 0.25 with a total of 4000 bytes
    // reports position 1000.
    auto* self = static_cast<TZipArchive*>(pThis);
    if (self->FProgress)
        self->FProgress(static_cast<qint64>(pFraction * static_cast<double>(self->FCommitTotal)), self->FCommitTotal);
}

void TZipArchive::commit()
{
    if (!FArchive)
        return;
    // The total counts uncompressed bytes of kept and added items alike; an entry of unknown size
    // adds nothing.
    FCommitTotal = 0;
    const zip_int64_t count = zip_get_num_entries(FArchive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(FArchive, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            FCommitTotal += static_cast<qint64>(st.size);
    }
    // The callback runs at steps of at least 1 percent. It receives this object as its state, so
    // the object must outlive the zip_close below.
    zip_register_progress_callback_with_state(FArchive, 0.01, &TZipArchive::onEngineProgress, nullptr, this);
    if (zip_close(FArchive) != 0) {
        // A failed zip_close leaves the handle open, so the error is read from it first and the
        // handle is then discarded.
        const QString text = engineText(zip_get_error(FArchive));
        zip_discard(FArchive);
        FArchive = nullptr;
        FItems.clear();
        throw EZipArchiveError(QStringLiteral("Cannot write the archive \"%1\": %2").arg(FFileName, text));
    }
    // A successful zip_close has freed the handle. Without this reset the destructor would discard
    // it a second time.
    FArchive = nullptr;
    FItems.clear();
}

void TZipArchive::discard()
{
    if (FArchive)
        zip_discard(FArchive);
    // Resetting the handle makes a repeated call harmless, such as the destructor's after an
    // explicit discard.
    FArchive = nullptr;
    FItems.clear();
}
