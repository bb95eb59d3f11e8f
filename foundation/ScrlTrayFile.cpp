/*
 * Converts between the bytes of an item file and TTrayFileContent. Reading unpacks the buffer,
 * then moves one bounds-checked cursor over the count, the records and the trailing fields, and
 * hands the result over only when all of it was accepted. Writing produces the same sequence and
 * packs it as the last step. Both directions share the kind codes and the little-endian helpers,
 * so a change of layout has to be made on both sides.
 */
#include "foundation/ScrlTrayFile.h"

#include "foundation/pak.h"

#include <QtEndian>

#include <exception>
#include <stdexcept>

namespace {

// Property kinds of a record.
enum : std::uint8_t { kInt = 0, kBool = 1, kText = 2, kBytes = 3 };

// A cursor over the bytes from FPos up to, but not including, FEnd. A read that does not fit
// returns false and moves nothing, leaving its output as it was. The array is held by reference
// and must outlive the reader.
class Reader {
public:
    Reader(const QByteArray& pBytes, qsizetype pBegin, qsizetype pEnd) : FData(pBytes), FPos(pBegin), FEnd(pEnd) {}

    qsizetype left() const { return FEnd - FPos; }
    qsizetype pos() const { return FPos; }

    bool u8(std::uint8_t& pValue)
    {
        if (left() < 1)
            return false;
        pValue = static_cast<std::uint8_t>(FData[FPos++]);
        return true;
    }
    bool i32(std::int32_t& pValue)
    {
        if (left() < 4)
            return false;
        pValue = qFromLittleEndian<std::int32_t>(FData.constData() + FPos);
        FPos += 4;
        return true;
    }
    bool bytes(qsizetype pCount, QByteArray& pValue)
    {
        // Comparing with the bytes left, instead of adding to the position, cannot overflow. Sizes
        // come from signed fields, hence the test for negative values.
        if (pCount < 0 || pCount > left())
            return false;
        pValue = FData.mid(FPos, pCount);
        FPos += pCount;
        return true;
    }

private:
    const QByteArray& FData;
    qsizetype FPos;
    qsizetype FEnd;
};

// Parses the record through a reader of its own over a copy of its body, so a bad size inside
// cannot run into the next record. An integer 5 named "Abc" takes 9 bytes: 03, the three letters,
// kind 00, then 05 00 00 00. On false, pRecord may already hold the properties before the fault.
bool readRecord(Reader& pFile, TTrayItemRecord& pRecord)
{
    std::int32_t length = 0;
    if (!pFile.i32(length) || length < 0 || length > pFile.left())
        return false;
    QByteArray body;
    // Cannot fail, because the length was checked just above; pFile now stands at the next record.
    pFile.bytes(length, body);
    Reader record(body, 0, body.size());
    while (record.left() > 0) {
        std::uint8_t nameLength = 0, kind = 0;
        QByteArray name;
        if (!record.u8(nameLength) || !record.bytes(nameLength, name) || !record.u8(kind))
            return false;
        QVariant value;
        switch (kind) {
        case kInt: {
            std::int32_t v = 0;
            if (!record.i32(v))
                return false;
            value = v;
            break;
        }
        case kBool: {
            std::uint8_t v = 0;
            if (!record.u8(v))
                return false;
            value = v != 0;
            break;
        }
        case kText:
        case kBytes: {
            std::int32_t size = 0;
            QByteArray data;
            if (!record.i32(size) || !record.bytes(size, data))
                return false;
            value = kind == kText ? QVariant(QString::fromUtf8(data)) : QVariant(data);
            break;
        }
        default:
            return false;
        }
        // A name that occurs twice keeps its last value.
        pRecord.insert(QString::fromLatin1(name), value);
    }
    return true;
}

// The size of T selects one byte or four. Too few bytes is no error: the field stays empty, and
// the position does not move.
template <class T>
void readTrailer(Reader& pFile, std::optional<T>& pField)
{
    if constexpr (sizeof(T) == 1) {
        std::uint8_t v = 0;
        if (pFile.u8(v))
            pField = v;
    } else {
        std::int32_t v = 0;
        if (pFile.i32(v))
            pField = v;
    }
}

void putI32(QByteArray& pOut, std::int32_t pValue)
{
    char raw[4];
    qToLittleEndian(pValue, raw);
    pOut.append(raw, 4);
}

// The map iterates in key order, so equal records give equal bytes whatever the order of
// insertion.
void putRecord(QByteArray& pOut, const TTrayItemRecord& pRecord)
{
    QByteArray body;
    for (auto it = pRecord.cbegin(); it != pRecord.cend(); ++it) {
        // The length is stored in one byte, so the name is cut at 255.
        const QByteArray name = it.key().toLatin1().left(255);
        body.append(static_cast<char>(name.size()));
        body.append(name);
        const QVariant& value = it.value();
        switch (value.typeId()) {
        case QMetaType::Bool:
            body.append(static_cast<char>(kBool));
            body.append(static_cast<char>(value.toBool() ? 1 : 0));
            break;
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            body.append(static_cast<char>(kText));
            putI32(body, static_cast<std::int32_t>(text.size()));
            body.append(text);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray data = value.toByteArray();
            body.append(static_cast<char>(kBytes));
            putI32(body, static_cast<std::int32_t>(data.size()));
            body.append(data);
            break;
        }
        // Every type without a case above is stored as a 32-bit integer.
        default:
            body.append(static_cast<char>(kInt));
            putI32(body, value.toInt());
            break;
        }
    }
    // The length counts the body alone, which is why the body is built separately first.
    putI32(pOut, static_cast<std::int32_t>(body.size()));
    pOut.append(body);
}

} // namespace

bool readTrayFile(QByteArray pBytes, TTrayFileContent& pContent, QString& pError)
{
    // Filled locally, so that pContent stays unchanged on every failure.
    TTrayFileContent content;
    try {
        // The reader below works on what this call leaves in pBytes, which is this function's own
        // copy. A standard exception from it becomes the error text.
        content.Compressed = unpackStream(pBytes, false);
    } catch (const std::exception& e) {
        pError = QString::fromUtf8(e.what());
        return false;
    }
    Reader file(pBytes, 0, pBytes.size());
    std::int32_t count = 0;
    if (!file.i32(count) || count < 0) {
        pError = QStringLiteral("The item count is missing or negative.");
        return false;
    }
    // Every record takes at least its four length bytes.
    if (count > file.left() / 4) {
        // With 10 bytes left, 10 / 4 gives 2, so a count of 3 ends here before any record is read.
        pError = QStringLiteral("The file holds fewer items than it counts (%1).").arg(count);
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        TTrayItemRecord record;
        if (!readRecord(file, record)) {
            // The number in the message counts from 0.
            pError = QStringLiteral("Item %1 is damaged.").arg(i);
            return false;
        }
        content.Items.append(record);
    }
    readTrailer(file, content.ItemAlign);
    readTrailer(file, content.CaptionPos);
    readTrailer(file, content.FrameSpace);
    readTrailer(file, content.MinRowHeight);
    readTrailer(file, content.MinColWidth);
    readTrailer(file, content.ColSpacing);
    readTrailer(file, content.RowSpacing);
    readTrailer(file, content.Color);
    pContent = std::move(content);
    return true;
}

QByteArray writeTrayFile(const TTrayFileContent& pContent, bool pCompressed)
{
    QByteArray out;
    putI32(out, static_cast<std::int32_t>(pContent.Items.size()));
    for (const TTrayItemRecord& record : pContent.Items)
        putRecord(out, record);
    // The trailer has a fixed size of 2 + 6 * 4 = 26 bytes, so a field that was absent when read
    // is present as 0 after a round trip.
    out.append(static_cast<char>(pContent.ItemAlign.value_or(0)));
    out.append(static_cast<char>(pContent.CaptionPos.value_or(0)));
    for (const auto& field : {pContent.FrameSpace, pContent.MinRowHeight, pContent.MinColWidth, pContent.ColSpacing,
                              pContent.RowSpacing, pContent.Color})
        putI32(out, field.value_or(0));
    if (pCompressed && !packStream(out, false))
        throw std::runtime_error("The item file could not be packed.");
    return out;
}
