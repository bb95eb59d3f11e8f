#include "contacts/db/dbTextCodec.h"

#include "platform/registry/utf.h"

#include <QStringDecoder>

#include <string>
#include <string_view>

namespace rvln {

QByteArray encodeDbText(const QString& pText)
{
    return pText.toUtf8();
}

QString decodeWindows1252(const char* pBytes, qsizetype pSize)
{
    // The platform's table: the undefined bytes 81, 8D, 8F, 90, 9D stay at their own code points, as Windows' own
    // conversion does.
    const std::u16string text = cp1252ToUtf16(std::string_view(pBytes, pSize > 0 ? std::size_t(pSize) : 0));
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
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
