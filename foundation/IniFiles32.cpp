/*
 * Keeps an ini file in memory as a list of lines and offers typed reads and writes on top of
 * ReadString and WriteString. Loading recognises a checksummed binary form by its first four bytes
 * and otherwise takes the content as text; both end as lines in FFileBuffer. Edits go through
 * setLine, insertLine and removeLines, which set FModified, the condition under which SaveToFile
 * writes. An uncached object saves after each write, while a cached one answers reads from FHash
 * and keeps changes in memory until a save is requested. Saving replaces the file as a whole,
 * under a lock shared with the readers.
 */
#include "foundation/IniFiles32.h"

#include "foundation/FormatSettings.h"
#include "foundation/IniText_p.h"
#include "foundation/crc32.h"
#include "foundation/fDialogs.h"
#include "foundation/fParse.h"
#include "foundation/pak.h"
#include "platform/sys/filesave.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Stored lowest byte first, so a binary file begins with the bytes 01 F0 00 00.
constexpr std::int32_t kIniMagic = 0xF001;
constexpr std::int32_t kIniHeaderLength = 20;
// 8 bytes for magic and header length, 20 for the header and 4 for the text length put the body at
// offset 32.
constexpr int kIniBodyOffset = 8 + kIniHeaderLength + 4;

// Written forms are fixed and independent of the locale, so a file can be read back after the
// user's settings change.
const QLatin1String kDateFormat("dd.MM.yyyy");
const QLatin1String kTimeFormat("hh:mm:ss");
const QLatin1String kDateTimeFormat("dd.MM.yyyy hh:mm:ss");

// The caller makes sure that four bytes exist at pAt. Reading them as unsigned keeps a byte of
// 0x80 or more from spreading its sign over the others.
std::int32_t loadLE32(const QByteArray& pBytes, int pAt)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes.constData() + pAt);
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

void appendLE32(QByteArray& pBytes, std::uint32_t pValue)
{
    for (int i = 0; i < 4; ++i)
        pBytes.append(char(pValue >> (8 * i)));
}

bool isHeader(const QString& pLine)
{
    // At least one character must stand between the brackets: "[]" is no header and is treated as
    // an ordinary line.
    const QString t = pLine.trimmed();
    return t.size() >= 3 && t.startsWith(u'[') && t.endsWith(u']');
}

QString headerName(const QString& pLine)
{
    // Expects a line that isHeader accepts. Blanks inside the brackets are part of the name.
    const QString t = pLine.trimmed();
    return t.mid(1, t.size() - 2);
}

// An entry's name is the trimmed text before the first "=", its value the trimmed rest; a line without "=" has
// an empty name and no value.
void parseEntry(const QString& pLine, QString& pName, QString& pValue)
{
    // Only the first "=" separates, so "a=b=c" has the name "a" and the value "b=c".
    const qsizetype eq = pLine.indexOf(u'=');
    if (eq < 0) {
        pName.clear();
        pValue.clear();
        return;
    }
    pName = pLine.left(eq).trimmed();
    pValue = pLine.mid(eq + 1).trimmed();
}

QString entryName(const QString& pLine)
{
    QString name, value;
    parseEntry(pLine, name, value);
    return name;
}

// An advisory lock held for the lifetime of the object. Readers take it shared and writers exclusive, so a
// file is not replaced while one of ours is reading it.
class TFileLock {
public:
    TFileLock() = default;
    ~TFileLock()
    {
        // Closing the descriptor also releases the lock.
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // errno describes a failure to open; EWOULDBLOCK a lock that stayed taken for a second.
    bool acquire(const QString& pFileName, int pOperation)
    {
        // Meant for one call per object, as the descriptor is stored in FFd. O_CLOEXEC keeps a
        // program started meanwhile from inheriting the descriptor and with it the lock.
        FFd = ::open(QFile::encodeName(pFileName).constData(), O_RDONLY | O_CLOEXEC);
        if (FFd < 0)
            return false;
        // 50 attempts with pauses of 20 ms make up the second of waiting; LOCK_NB keeps a single
        // attempt from blocking without limit.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (::flock(FFd, pOperation | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Set again because the sleep may have changed errno, and callers build their message from
        // it.
        errno = EWOULDBLOCK;
        return false;
    }
    int fd() const { return FFd; }

private:
    int FFd = -1;
};

QString openErrorText(const QString& pFileName, int pErrno)
{
    return fileOpenErrorText(pFileName, QString::fromLocal8Bit(std::strerror(pErrno)));
}

// The whole file, read while writers are shut out.
QByteArray readLocked(const QString& pFileName)
{
    // Reading goes through the locked descriptor itself, so the bytes belong to the locked file
    // even if the name is given to another one meanwhile.
    TFileLock lock;
    if (!lock.acquire(pFileName, LOCK_SH))
        throw EFOpenError(openErrorText(pFileName, errno));
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(lock.fd(), buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything; this is no error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EFOpenError(openErrorText(pFileName, errno));
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// Reads an optional sign, then decimal digits or, after "$" or "0x", hexadecimal ones. pValue is
// changed only on success.
bool parseInteger(QString pText, int& pValue)
{
    pText = pText.trimmed();
    bool negative = false;
    if (pText.startsWith(u'-') || pText.startsWith(u'+')) {
        negative = pText.startsWith(u'-');
        pText.remove(0, 1);
    }
    int base = 10;
    if (pText.startsWith(u'$')) {
        base = 16;
        pText.remove(0, 1);
    } else if (pText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        pText.remove(0, 2);
    }
    if (pText.isEmpty())
        return false;
    // The digits are checked here because toULongLong is more lenient: it would accept a second
    // sign or prefix, as in "+-5" or "$0x10".
    for (QChar c : std::as_const(pText))
        if (!((c >= u'0' && c <= u'9') ||
              (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))))
            return false;
    bool ok = false;
    const qulonglong magnitude = pText.toULongLong(&ok, base);
    if (!ok)
        return false;
    qint64 value = 0;
    if (base == 16) {
        // Hexadecimal spells the 32 bits: $FFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        // The sign is applied after the 32-bit reading: "-$10" gives -16, while "-$80000000" would
        // be 2147483648 and fails the range check.
        value = qint64(std::int32_t(std::uint32_t(magnitude)));
        if (negative)
            value = -value;
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
    } else {
        // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (magnitude > (negative ? 2147483648ull : 2147483647ull))
            return false;
        value = negative ? -qint64(magnitude) : qint64(magnitude);
    }
    pValue = int(value);
    return true;
}

QDate parseDate(const QString& pText)
{
    // The file's own form is tried first, so the module's date settings matter only for texts that
    // do not fit it. If both fail the date stays invalid, which callers take as a missing value.
    QDate date = QDate::fromString(pText, QStringLiteral("d.M.yyyy"));
    if (!date.isValid())
        tryStrToDate(pText, date, moduleFormatSettings());
    return date;
}

QTime parseTime(const QString& pText)
{
    for (const QString& format : {QStringLiteral("h:m:s"), QStringLiteral("h:m")}) {
        const QTime time = QTime::fromString(pText, format);
        if (time.isValid())
            return time;
    }
    return QTime();
}

} // namespace

// ---- TCustomIniFile

int TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default)
{
    // A missing entry reads as empty text, which parseInteger refuses, so missing, empty and
    // malformed values all give Default.
    int value = Default;
    return parseInteger(ReadString(Section, Ident, QString()), value) ? value : Default;
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    // Any number other than 0 is true; text that is no number gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default)
{
    const QString text = ReadString(Section, Ident, QString());
    double value = Default;
    if (text.isEmpty() || !tryStrToFloatTolerant(text, value, moduleFormatSettings()))
        return Default;
    return value;
}

void TCustomIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    // The shortest digits that read back as the same double, with "." as decimal separator
    // whatever the module's settings are.
    WriteString(Section, Ident, QString::number(Value, 'g', QLocale::FloatingPointShortest));
}

QDate TCustomIniFile::ReadDate(const QString& Section, const QString& Ident, const QDate& Default)
{
    const QDate date = parseDate(ReadString(Section, Ident, QString()).trimmed());
    return date.isValid() ? date : Default;
}

void TCustomIniFile::WriteDate(const QString& Section, const QString& Ident, const QDate& Value)
{
    // An invalid date becomes empty text, which ReadDate later answers with its Default.
    WriteString(Section, Ident, Value.toString(kDateFormat));
}

QTime TCustomIniFile::ReadTime(const QString& Section, const QString& Ident, const QTime& Default)
{
    const QTime time = parseTime(ReadString(Section, Ident, QString()).trimmed());
    return time.isValid() ? time : Default;
}

void TCustomIniFile::WriteTime(const QString& Section, const QString& Ident, const QTime& Value)
{
    WriteString(Section, Ident, Value.toString(kTimeFormat));
}

QDateTime TCustomIniFile::ReadDateTime(const QString& Section, const QString& Ident, const QDateTime& Default)
{
    const QString text = ReadString(Section, Ident, QString()).trimmed();
    // The first blank separates date and time. "05.03.2021" alone means midnight of that day, but
    // a date followed by an unreadable time gives Default as a whole.
    const qsizetype blank = text.indexOf(u' ');
    const QDate date = parseDate(blank < 0 ? text : text.left(blank));
    if (!date.isValid())
        return Default;
    if (blank < 0)
        return QDateTime(date, QTime(0, 0));
    const QTime time = parseTime(text.mid(blank + 1).trimmed());
    return time.isValid() ? QDateTime(date, time) : Default;
}

void TCustomIniFile::WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value)
{
    WriteString(Section, Ident, Value.toString(kDateTimeFormat));
}

bool TCustomIniFile::SectionExists(const QString& Section)
{
    // Judged by the names found, so a header without a single named entry counts as no section.
    QStringList names;
    ReadSection(Section, names);
    return !names.isEmpty();
}

bool TCustomIniFile::ValueExists(const QString& Section, const QString& Ident)
{
    QStringList names;
    ReadSection(Section, names);
    // An entry with an empty value exists here, although the reading methods answer Default for
    // it.
    return names.contains(Ident, Qt::CaseInsensitive);
}

// ---- TIniFile32: life and files

TIniFile32::TIniFile32(const QString& FileName) : TIniFile32(FileName, false, false, false) {}

TIniFile32::TIniFile32(const QString& FileName, bool pCached, bool pDecode, bool pIgnoreKeyWordCase)
    : FCached(pCached), FFileName(FileName), FIgnoreKeyWordCase(pIgnoreKeyWordCase), FEncoding(TTextEncoding::Utf8)
{
    // A missing file is no error and gives an empty list; one that exists but cannot be read
    // throws EFOpenError out of the constructor.
    LoadFromFile(pDecode);
}

std::unique_ptr<TIniFile32> TIniFile32::CreateCached(const QString& FileName, bool pDecode, bool pIgnoreKeyWordCase)
{
    // The caller owns the object and has to save it explicitly, since the destructor leaves a
    // cached file alone.
    return std::unique_ptr<TIniFile32>(new TIniFile32(FileName, true, pDecode, pIgnoreKeyWordCase));
}

TIniFile32::~TIniFile32()
{
    // Unsaved changes of a cached object are dropped here. An uncached one normally has nothing
    // left to write, except after a failed save or after Clear.
    if (FCached)
        return;
    try {
        SaveToFile();
    } catch (...) {
        // A destructor reports nothing further; the error box of the save has been shown.
    }
}

void TIniFile32::LoadFromFile(bool pDecode)
{
    // Reset first, so the mark of an earlier load does not outlive a new one.
    FDamagedOnDisk = false;
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile()) {
        FFileBuffer.clear();
        FBinary = false;
        prepareLines(pDecode);
        return;
    }
    QByteArray bytes = readLocked(FFileName);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer, pDecode);
    // Set here and not in LoadFromStream, because only this path knows that the damaged bytes are
    // those of FFileName. saveLines then makes a backup before replacing them.
    FDamagedOnDisk = FBinary && FLoadFailedCheck;
}

void TIniFile32::LoadFromStream(QIODevice& pStrm, bool pDecode)
{
    const QByteArray all = pStrm.readAll();
    FLoadFailedCheck = false;
    // The size test comes first so that a short or empty file is never read past its end; such
    // content is text.
    if (all.size() >= 4 && loadLE32(all, 0) == kIniMagic) {
        loadBinary(all);
    } else {
        FFileBuffer = splitLines(decodeText(all, FEncoding));
        FBinary = false;
    }
    prepareLines(pDecode);
}

void TIniFile32::loadBinary(const QByteArray& pAll)
{
    FBinary = true;
    // Leaves an empty list with FBinary still set, so the caller can tell damage from an empty
    // text file. The error is shown, not thrown.
    const auto damaged = [this] {
        FLoadFailedCheck = true;
        FFileBuffer.clear();
        showError(msgDlgTranslate(QStringLiteral("CRC error reading inifile!")));
    };
    // This must precede the reads below, which rely on 32 bytes being there.
    if (pAll.size() < kIniBodyOffset || loadLE32(pAll, 4) != kIniHeaderLength)
        return damaged();
    QByteArray header = pAll.mid(8, kIniHeaderLength);
    const std::int32_t textLength = loadLE32(pAll, 8 + kIniHeaderLength);
    QByteArray body = pAll.mid(kIniBodyOffset);
    const auto storedCrc = std::uint32_t(loadLE32(header, 0));
    // The checksum was computed while its own field was zero (see binaryForm), so the field is
    // cleared before checking.
    std::memset(header.data(), 0, 4);
    const std::uint32_t crc =
        crc32Update(body.constData(), crc32Buf(header.constData(), std::size_t(header.size())), std::size_t(body.size()));
    if (crc != storedCrc)
        return damaged();
    // The text length lies outside the checksum: a length the body cannot give is damage as well. A stored body
    // is exactly as long as the text, a coded one shorter.
    if (textLength < body.size() || textLength > pakMaxExpandedSize(body.size()))
        return damaged();
    // After the check, because the checksum covers the scrambled bytes. binaryForm makes the same
    // call when writing, so pakScramble has to be its own inverse.
    pakScramble(body.data(), int(body.size()));
    // The tests above leave a length that is not negative and that the body can expand to, so it
    // can size the buffer.
    QByteArray text(textLength, '\0');
    if (pakExpand(body.constData(), text.data(), int(body.size()), textLength) != textLength)
        return damaged();
    // The text ends at the first zero byte, whatever follows it.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    QString decoded;
    // The byte order mark is what binaryForm writes to mark UTF-8; a text without it is decoded as
    // system text. FEncoding set here decides how a later text save is encoded.
    if (text.size() > 4 && text.startsWith("\xEF\xBB\xBF")) {
        decoded = QString::fromUtf8(text.mid(3));
        FEncoding = TTextEncoding::Utf8Bom;
    } else {
        decoded = decodeSystemText(text);
        FEncoding = TTextEncoding::Utf8;
    }
    FFileBuffer = splitLines(decoded);
}

void TIniFile32::prepareLines(bool pDecode)
{
    // The remembered section index refers to the previous lines.
    FChdSecIndex = -1;
    FChdSecName.clear();
    // decodeIniLine receives the line's index, so decoding has to happen before lines are inserted
    // or removed, and before the cache takes its values.
    if (pDecode)
        for (int i = 0; i < FFileBuffer.size(); ++i)
            if (FFileBuffer[i].startsWith(u'@'))
                FFileBuffer[i] = decodeIniLine(FFileBuffer[i].mid(1), i);
    FHash.Clear();
    if (FCached)
        rebuildHash();
    // Loading and decoding are no edits; without this the next SaveToFile would write the file
    // back unchanged by the user.
    FModified = false;
}

void TIniFile32::rebuildHash()
{
    FHash.Clear();
    QString section;
    for (int i = 0; i < FFileBuffer.size(); ++i) {
        if (isHeader(FFileBuffer[i])) {
            // Assigned directly and not through setLine, because tidying a header should not mark
            // the file as modified.
            FFileBuffer[i] = FFileBuffer[i].trimmed();
            section = headerName(FFileBuffer[i]);
            continue;
        }
        hashLines(i, i + 1, section);
    }
}

void TIniFile32::hashLines(int pFirst, int pEnd, const QString& pSection)
{
    QString name, value;
    for (int i = pFirst; i < pEnd; ++i) {
        parseEntry(FFileBuffer[i], name, value);
        // Entries with an empty value stay out, so a cached read answers the default for them just
        // as the line scan does.
        if (!name.isEmpty() && !value.isEmpty())
            FHash.Add(hashKey(pSection, name), value);
    }
}

void TIniFile32::SaveToFile()
{
    // After a failed save FModified stays set, and the next SaveToFile tries again. An object
    // without a file name lives in memory only.
    if (FModified && !FFileName.isEmpty() && saveLines(FFileName, FBinary))
        FModified = false;
}

void TIniFile32::SaveBinary(const QString& pFileName)
{
    // The form is remembered even when another file is the target, so later saves of the own file
    // are binary too. Only writing the own file clears FModified.
    FBinary = true;
    const QString target = pFileName.isEmpty() ? FFileName : pFileName;
    if (!target.isEmpty() && saveLines(target, true) && target == FFileName)
        FModified = false;
}

void TIniFile32::SaveASCII(const QString& pFileName)
{
    FBinary = false;
    const QString target = pFileName.isEmpty() ? FFileName : pFileName;
    if (!target.isEmpty() && saveLines(target, false) && target == FFileName)
        FModified = false;
}

void TIniFile32::UpdateFile()
{
    // Writes text without asking FModified, and leaves both FModified and FBinary as they are.
    if (!FFileName.isEmpty())
        saveLines(FFileName, false);
}

QByteArray TIniFile32::binaryForm() const
{
    // The mark at the front tells loadBinary to decode as UTF-8; an empty list gets none and
    // yields a text length of 0.
    const QByteArray text =
        FFileBuffer.isEmpty() ? QByteArray() : QByteArray("\xEF\xBB\xBF") + joinLines(FFileBuffer).toUtf8();
    // The body gets as much room as the text has, matching loadBinary, which refuses a body longer
    // than its text.
    QByteArray body(text.size(), '\0');
    body.truncate(pakCompress(text.constData(), body.data(), int(text.size())));
    pakScramble(body.data(), int(body.size()));
    // Header and checksum field are all zero while the checksum is computed, over the header and
    // then the scrambled body.
    QByteArray header(kIniHeaderLength, '\0');
    const std::uint32_t crc = crc32Update(body.constData(), crc32Buf(header.constData(), std::size_t(header.size())),
                                          std::size_t(body.size()));
    QByteArray file;
    appendLE32(file, kIniMagic);
    appendLE32(file, kIniHeaderLength);
    appendLE32(file, crc);
    // The remaining 16 of the 20 header bytes, since the checksum took the first four.
    file.append(header.mid(4));
    appendLE32(file, std::uint32_t(text.size()));
    file.append(body);
    return file;
}

bool TIniFile32::saveLines(const QString& pFileName, bool pBinary)
{
    const QByteArray bytes = pBinary ? binaryForm() : encodeText(joinLines(FFileBuffer), FEncoding);
    QString failure;
    const bool exists = QFileInfo::exists(pFileName);
    if (exists && FDamagedOnDisk && pFileName == FFileName) {
        // The damaged file may still be recoverable by hand; it is kept before anything replaces it.
        const QString backup = pFileName + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so an older backup has to go first. If the copy fails
        // nothing is saved.
        QFile::remove(backup);
        if (!QFile::copy(pFileName, backup))
            failure = QStringLiteral("The damaged file could not be kept as \"%1\".").arg(backup);
    }
    if (failure.isEmpty()) {
        // QSaveFile writes to a temporary file, so the old content stays complete until the commit
        // at the end.
        QSaveFile file(pFileName);
        TFileLock lock;
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
        } else if (!platform::sys::writeAll(file, bytes)) {
            // The reason is fetched before cancelling, which may replace it.
            failure = file.errorString();
            file.cancelWriting();
            // The exclusive lock waits for readers of the old file to finish before it is
            // replaced. A file that does not exist yet offers nothing to lock.
            file.commit();
        } else if (exists && !lock.acquire(pFileName, LOCK_EX)) {
            failure = QString::fromLocal8Bit(std::strerror(errno));
            file.cancelWriting();
        } else {
            platform::sys::commitSaveFile(file, failure);
        }
    }
    if (!failure.isEmpty()) {
        showError(msgDlgTranslate(QStringLiteral("Cannot create file \"%1\". %2")).arg(pFileName, failure));
        return false;
    }
    // The damaged content has been replaced, so further saves need no backup.
    if (pFileName == FFileName)
        FDamagedOnDisk = false;
    return true;
}

void TIniFile32::Clear()
{
    FHash.Clear();
    if (!FFileBuffer.isEmpty()) {
        FFileBuffer.clear();
        // Only noted, not saved: the next write or the destructor of an uncached object brings it
        // to disk.
        FModified = true;
    }
    FChdSecIndex = -1;
    FChdSecName.clear();
}

void TIniFile32::setCached(bool pValue)
{
    if (pValue == FCached)
        return;
    if (!pValue) {
        // Changes kept back by the cached mode are written before the object returns to saving at
        // once.
        SaveToFile();
        FCached = false;
        FHash.Clear();
        return;
    }
    // The cache must hold every value before a miss may answer with the default.
    FCached = true;
    const bool modified = FModified;
    rebuildHash();
    FModified = modified;
}

// ---- TIniFile32: lines and values

QString TIniFile32::hashKey(const QString& pSection, const QString& pIdent) const
{
    // Neither a section name nor a key name can hold a line break, so the key of [ab] c differs from [a] bc.
    const QString key = pSection + u'\n' + pIdent;
    // Adding, reading and removing all build their key here, so they agree on the case.
    return FIgnoreKeyWordCase ? key.toLower() : key;
}

int TIniFile32::nextHeader(int pFrom) const
{
    for (int i = pFrom; i < FFileBuffer.size(); ++i)
        if (isHeader(FFileBuffer[i]))
            return i;
    // The end of the list serves as the end of the last section.
    return int(FFileBuffer.size());
}

int TIniFile32::getSectionIndex(const QString& Section)
{
    const QString wanted = QStringLiteral("[%1]");
    // The last section found is remembered, but its line is compared again because edits may have
    // moved it. A stale index therefore leads to a new search, and a section not found is searched
    // for each time.
    if (FChdSecIndex >= 0 && Section == FChdSecName) {
        if (FChdSecIndex < FFileBuffer.size() &&
            FFileBuffer[FChdSecIndex].trimmed().compare(wanted.arg(FChdSecName), Qt::CaseInsensitive) == 0)
            return FChdSecIndex;
    }
    FChdSecName = Section;
    FChdSecIndex = -1;
    const QString header = wanted.arg(Section);
    for (int i = 0; i < FFileBuffer.size(); ++i)
        if (FFileBuffer[i].trimmed().compare(header, Qt::CaseInsensitive) == 0) {
            FChdSecIndex = i;
            break;
        }
    return FChdSecIndex;
}

// Gives the section's lines as pFirst up to but not including pEnd. In "[A]", "x=1", "[B]" section
// A has the range 1 to 2. The empty name stands for the lines before the first header and is
// always found.
bool TIniFile32::sectionRange(const QString& pSection, int& pFirst, int& pEnd)
{
    if (pSection.isEmpty()) {
        pFirst = 0;
    } else {
        const int index = getSectionIndex(pSection);
        if (index < 0)
            return false;
        pFirst = index + 1;
    }
    pEnd = nextHeader(pFirst);
    return true;
}

void TIniFile32::setLine(int pIndex, const QString& pLine)
{
    // Writing the same text again leaves FModified alone, so an uncached object does not rewrite
    // its file for it.
    if (FFileBuffer[pIndex] == pLine)
        return;
    FFileBuffer[pIndex] = pLine;
    FModified = true;
}

void TIniFile32::insertLine(int pIndex, const QString& pLine)
{
    FFileBuffer.insert(pIndex, pLine);
    FModified = true;
}

void TIniFile32::removeLines(int pIndex, int pCount)
{
    if (pCount <= 0)
        return;
    FFileBuffer.remove(pIndex, pCount);
    FModified = true;
}

// Answers from the cache or from the first matching line. An entry with an empty value gives
// Default and still ends the search, so a later duplicate is not used.
QString TIniFile32::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    QString result = Default;
    bool scan = true;
    if (FCached) {
        // A miss answers the default as long as the cache holds anything: the lines are not scanned.
        scan = !FHash.getString(hashKey(Section, Ident), result) && FHash.Count() == 0;
    }
    int first = 0, end = 0;
    if (scan && sectionRange(Section, first, end)) {
        QString name, value;
        for (int i = first; i < end; ++i) {
            parseEntry(FFileBuffer[i], name, value);
            // A line without "=" has an empty name and would otherwise match an empty Ident.
            if (name == Ident && FFileBuffer[i].contains(u'=')) {
                if (!value.isEmpty())
                    result = value;
                break;
            }
        }
    }
    // Turns the two characters "\n" into a line break, in Default as well as in a stored value.
    if (FEnhStrgs)
        result.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return result;
}

void TIniFile32::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    if (FCached)
        FHash.Add(hashKey(Section, Ident), Value);
    const QString line = Ident + u'=' + Value;
    int first = 0, end = 0;
    // Only a named section can be missing. It is appended after a blank line, unless the list is
    // empty; an empty Ident creates just the header.
    if (!sectionRange(Section, first, end)) {
        if (!FFileBuffer.isEmpty())
            insertLine(int(FFileBuffer.size()), QString());
        insertLine(int(FFileBuffer.size()), u'[' + Section + u']');
        if (!Ident.isEmpty())
            insertLine(int(FFileBuffer.size()), line);
    } else if (!Ident.isEmpty()) {
        int found = -1;
        // The first match is overwritten and later duplicates stay. A new entry goes directly
        // before the next header.
        for (int i = first; i < end && found < 0; ++i)
            if (entryName(FFileBuffer[i]) == Ident && FFileBuffer[i].contains(u'='))
                found = i;
        if (found >= 0)
            setLine(found, line);
        else
            insertLine(end, line);
    }
    if (!FCached)
        SaveToFile();
}

void TIniFile32::WriteLine(const QString& Line)
{
    // Appended as it stands, so an entry written this way belongs to the last section of the file.
    insertLine(int(FFileBuffer.size()), Line);
    if (!FCached)
        SaveToFile();
}

void TIniFile32::ReadSection(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    int first = 0, end = 0;
    if (!sectionRange(Section, first, end))
        return;
    // Reads the lines even when cached, because the cache lacks entries with empty values. Names
    // appear in file order, duplicates included.
    for (int i = first; i < end; ++i) {
        const QString name = entryName(FFileBuffer[i]);
        if (!name.isEmpty())
            Strings.append(name);
    }
}

void TIniFile32::ReadSections(QStringList& Strings)
{
    Strings.clear();
    for (const QString& line : std::as_const(FFileBuffer))
        if (isHeader(line))
            Strings.append(headerName(line).trimmed());
}

void TIniFile32::ReadSectionValues(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    int first = 0, end = 0;
    if (!sectionRange(Section, first, end))
        return;
    QString name, value;
    for (int i = first; i < end; ++i) {
        parseEntry(FFileBuffer[i], name, value);
        // Rebuilt from the trimmed parts, so "a = 1" is returned as "a=1".
        if (!name.isEmpty())
            Strings.append(name + u'=' + value);
    }
}

void TIniFile32::WriteSectionValues(const QString& Section, const QStringList& Strings)
{
    // The old section is removed and the new one appended, which moves it to the end of the file.
    eraseSection(Section);
    insertLine(int(FFileBuffer.size()), QString());
    if (!Section.isEmpty())
        insertLine(int(FFileBuffer.size()), u'[' + Section + u']');
    // Taken after the header is in place, so hashLines sees the new entries only.
    const int first = int(FFileBuffer.size());
    for (const QString& line : Strings)
        insertLine(int(FFileBuffer.size()), line);
    // The cache answers misses with the default, so the new entries must be in it.
    if (FCached)
        hashLines(first, int(FFileBuffer.size()), Section);
    if (!FCached)
        SaveToFile();
}

void TIniFile32::DeleteKey(const QString& Section, const QString& Ident)
{
    int first = 0, end = 0;
    if (sectionRange(Section, first, end)) {
        for (int i = first; i < end; ++i)
            if (entryName(FFileBuffer[i]) == Ident && FFileBuffer[i].contains(u'=')) {
                // The loop must end here, as the removal shifts the following lines and makes the
                // end index stale.
                removeLines(i, 1);
                break;
            }
    }
    if (FCached)
        FHash.Remove(hashKey(Section, Ident));
    if (!FCached)
        SaveToFile();
}

// Shared by EraseSection and WriteSectionValues; it does not save, so that a replacement reaches
// the disk in one write.
void TIniFile32::eraseSection(const QString& pSection)
{
    const int index = pSection.isEmpty() ? -1 : getSectionIndex(pSection);
    // The remembered header is about to disappear, so the memory is dropped in any case.
    FChdSecIndex = -1;
    FChdSecName.clear();
    if (index < 0)
        return;
    const int end = nextHeader(index + 1);
    // The cache holds the section under the header's own spelling.
    const QString section = headerName(FFileBuffer[index]);
    // The names come from the lines, so the cache is cleared of them before the lines are removed.
    for (int i = index + 1; i < end; ++i) {
        const QString name = entryName(FFileBuffer[i]);
        if (!name.isEmpty())
            FHash.Remove(hashKey(section, name));
    }
    removeLines(index, end - index);
    // Keeps a blank line between the section before and whatever now follows it.
    if (index > 0 && !FFileBuffer[index - 1].isEmpty())
        insertLine(index, QString());
}

void TIniFile32::EraseSection(const QString& Section)
{
    eraseSection(Section);
    if (!FCached)
        SaveToFile();
}
