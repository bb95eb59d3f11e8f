#include "contacts/db/dbTextCodec.h"

#include <QStringDecoder>

namespace rvln {

namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes 81, 8D, 8F, 90, 9D stay at their own code points, as Windows'
// own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QByteArray encodeDbText(const QString& pText)
{
    return pText.toUtf8();
}

QString decodeWindows1252(const char* pBytes, qsizetype pSize)
{
    QString result(pSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < pSize; ++i) {
        const auto b = static_cast<unsigned char>(pBytes[i]);
        result[i] = QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return result;
}

QString decodeDbText(const char* pBytes, qsizetype pSize)
{
    if (pSize <= 0)
        return QString();
    // A leading byte-order mark is part of the stored text, not a marker to drop.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(pBytes, pSize));
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(pBytes, pSize);
}

} // namespace rvln
