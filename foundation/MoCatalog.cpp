/*
 * Parses a GNU message catalogue held in memory and answers lookups by message id. Loading goes in
 * stages: TMoReader settles the byte order and revision, a first pass checks each table entry and
 * finds the character set, and a second pass fills a local hash that is swapped in at the end.
 * Since the old entries are cleared first, a load that fails at any stage leaves the catalogue
 * empty.
 */
#include "foundation/MoCatalog.h"

#include "foundation/IniText_p.h"

#include <QFile>

#include <cstdint>

namespace {

// A little-endian file starts with the bytes DE 12 04 95, a big-endian one with the same bytes
// reversed.
constexpr std::uint32_t kMoMagic = 0x950412DE;

// Keeps a reference to the caller's bytes, so they must outlive the reader. begin() must succeed
// before word() or string() is used, because it sets the byte order both rely on.
class TMoReader {
public:
    explicit TMoReader(const QByteArray& pData) : FData(pData) {}

    bool begin()
    {
        // Seven 32-bit words make up the header, so the fixed reads up to position 16 need no
        // further check.
        if (FData.size() < 28)
            return false;
        const std::uint32_t magic = rawWord(0, false);
        if (magic == kMoMagic)
            FBigEndian = false;
        else if (rawWord(0, true) == kMoMagic)
            FBigEndian = true;
        else
            return false;
        return (word(4) >> 16) <= 1; // major revisions 0 and 1 share the layout read here
    }

    std::uint32_t word(qsizetype pAt) const { return rawWord(pAt, FBigEndian); }

    // The string described by the table entry at pAt (length, then offset); false when it leaves the file.
    bool string(qsizetype pAt, QByteArray& pBytes) const
    {
        // The entry itself takes 8 bytes and must lie inside the data before either word is read.
        if (pAt < 0 || pAt + 8 > FData.size())
            return false;
        // Both words are widened to 64 bits, so their sum cannot wrap around and slip past the
        // size check.
        const qint64 length = word(pAt);
        const qint64 offset = word(pAt + 4);
        if (offset + length > FData.size())
            return false;
        pBytes = FData.mid(offset, length);
        return true;
    }

private:
    // Does no bounds check; the caller must have made sure of four bytes at pAt. Each byte is
    // widened before shifting, since a high byte shifted by 24 would overflow a signed int.
    std::uint32_t rawWord(qsizetype pAt, bool pBigEndian) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(FData.constData() + pAt);
        return pBigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                          : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }

    const QByteArray& FData;
    bool FBigEndian = false;
};

bool isUtf8Charset(const QByteArray& pHeader)
{
    // For "text/plain; charset=UTF-8\n" the text after the eight characters of "charset=" begins
    // with "utf-8", so whatever follows the name does not matter. A header without a charset
    // counts as UTF-8.
    const qsizetype at = pHeader.toLower().indexOf("charset=");
    if (at < 0)
        return true;
    const QByteArray charset = pHeader.mid(at + 8).toLower().trimmed();
    return charset.startsWith("utf-8") || charset.startsWith("utf8");
}

} // namespace

bool TMoCatalog::loadFromFile(const QString& pFileName)
{
    FEntries.clear();
    QFile file(pFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return loadFromData(file.readAll());
}

bool TMoCatalog::loadFromData(const QByteArray& pData)
{
    FEntries.clear();
    TMoReader reader(pData);
    if (!reader.begin())
        return false;
    const qint64 count = reader.word(8);
    const qint64 originals = reader.word(12);
    const qint64 translations = reader.word(16);
    // With 2 entries and a table at 28, the table ends at 28 + 2 * 8 = 44, which must not exceed
    // the file size.
    if (originals + count * 8 > pData.size() || translations + count * 8 > pData.size())
        return false;

    // The header (the empty id) names the character set of every entry.
    bool utf8 = true;
    for (qint64 i = 0; i < count; ++i) {
        QByteArray id, text;
        if (!reader.string(originals + i * 8, id) || !reader.string(translations + i * 8, text))
            return false;
        if (id.isEmpty())
            utf8 = isUtf8Charset(text);
    }
    QHash<QString, QString> entries;
    for (qint64 i = 0; i < count; ++i) {
        QByteArray id, text;
        reader.string(originals + i * 8, id);
        reader.string(translations + i * 8, text);
        if (id.isEmpty() || id.contains('\x04'))
            continue;
        // Plural entries hold "singular\0plural" and "form0\0form1...".
        const qsizetype idEnd = id.indexOf('\0');
        if (idEnd >= 0)
            id.truncate(idEnd);
        const qsizetype textEnd = text.indexOf('\0');
        if (textEnd >= 0)
            text.truncate(textEnd);
        if (text.isEmpty())
            continue;
        // When an id occurs twice, the later entry replaces the earlier one.
        entries.insert(QString::fromUtf8(id), utf8 ? QString::fromUtf8(text) : decodeSystemText(text));
    }
    FEntries.swap(entries);
    return true;
}

bool TMoCatalog::lookup(const QString& pMsgId, QString& pText) const
{
    const auto it = FEntries.constFind(pMsgId);
    if (it == FEntries.constEnd())
        return false;
    pText = it.value();
    return true;
}
