/*
 * Turns raw bytes into QString lines and back, and moves single lines in and out of their encoded
 * form. decodeText reports the encoding it found, and passing that value to encodeText writes the
 * text back in the same form, byte order mark included. In between, splitLines and joinLines
 * convert between one text and its lines. The only state kept is a constant character table.
 */
#include "foundation/IniText_p.h"

#include "platform/registry/utf.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <string>
#include <string_view>

namespace {

// The code page's characters for bytes 0x80-0x9F, taken from the platform's one table (the five undefined bytes
// map to the C1 control of the same value, as Windows does); every other byte is its own code point.
const std::u16string& cp1252High()
{
    // Built at the first call; index k holds the character of byte 0x80 + k, which encodeCp1252
    // relies on.
    static const std::u16string high = [] {
        std::string bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes += static_cast<char>(b);
        return cp1252ToUtf16(bytes);
    }();
    return high;
}

QString decodeCp1252(const QByteArray& pBytes)
{
    const std::u16string text = cp1252ToUtf16(std::string_view(pBytes.constData(), std::size_t(pBytes.size())));
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// Gives one byte per UTF-16 unit. U+20AC is found at k = 0 and becomes 0x80; a character outside
// the code page becomes "?", a surrogate pair two of them.
QByteArray encodeCp1252(const QString& pText)
{
    QByteArray bytes(pText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < pText.size(); ++i) {
        const char16_t c = pText[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            const std::u16string& high = cp1252High();
            for (int k = 0; k < 32; ++k)
                if (high[std::size_t(k)] == c) {
                    b = char(0x80 + k);
                    break;
                }
        }
        bytes[i] = b;
    }
    return bytes;
}

QString decodeWith(QStringConverter::Encoding pEncoding, const QByteArray& pBytes, bool* pError = nullptr)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(pEncoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(pBytes);
    if (pError)
        *pError = decoder.hasError();
    return text;
}

} // namespace

QString decodeSystemText(const QByteArray& pBytes)
{
    bool error = false;
    QString text = decodeWith(QStringConverter::Utf8, pBytes, &error);
    return error ? decodeCp1252(pBytes) : text;
}

QString decodeText(const QByteArray& pBytes, TTextEncoding& pEncoding)
{
    if (pBytes.startsWith("\xEF\xBB\xBF")) {
        pEncoding = TTextEncoding::Utf8Bom;
        return decodeWith(QStringConverter::Utf8, pBytes.mid(3));
    }
    if (pBytes.startsWith("\xFF\xFE")) {
        pEncoding = TTextEncoding::Utf16LE;
        return decodeWith(QStringConverter::Utf16LE, pBytes.mid(2));
    }
    if (pBytes.startsWith("\xFE\xFF")) {
        pEncoding = TTextEncoding::Utf16BE;
        return decodeWith(QStringConverter::Utf16BE, pBytes.mid(2));
    }
    // Strict UTF-8 goes first because the code page accepts any bytes. Plain ASCII and empty input
    // therefore report Utf8, while a lone 0xE9 at the end falls through to Windows1252.
    bool error = false;
    QString text = decodeWith(QStringConverter::Utf8, pBytes, &error);
    if (!error) {
        pEncoding = TTextEncoding::Utf8;
        return text;
    }
    pEncoding = TTextEncoding::Windows1252;
    return decodeCp1252(pBytes);
}

QByteArray encodeText(const QString& pText, TTextEncoding pEncoding)
{
    switch (pEncoding) {
    case TTextEncoding::Utf8:
        return pText.toUtf8();
    case TTextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + pText.toUtf8();
    case TTextEncoding::Windows1252:
        return encodeCp1252(pText);
    case TTextEncoding::Utf16LE:
        // The encoder writes no byte order mark by default, so it is put in front here.
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(pText);
    case TTextEncoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(pText);
    }
    return pText.toUtf8();
}

QStringList splitLines(const QString& pText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = pText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pText[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(pText.mid(start, i - start));
        // CR LF counts as one break.
        if (c == u'\r' && i + 1 < n && pText[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final break adds no empty line: "a\r\n" gives one line, "a\n\n" gives "a" and "".
    if (start < n)
        lines.append(pText.mid(start));
    return lines;
}

QString joinLines(const QStringList& pLines)
{
    QString text;
    for (const QString& line : pLines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

namespace {

constexpr int kCodedFirst = 33;
constexpr int kCodedCount = 256 - kCodedFirst;

// Length and the set of shifted characters stay unchanged, so the opposite direction with the same
// line index restores the text. For index 0 and "ABC", the first shift is 39 + 17 = 56, turning 65
// into 121.
QString shiftIniLine(const QString& pText, int pLineIndex, int pDirection)
{
    QString result = pText;
    const qint64 length = pText.size();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const int c = result[i].unicode();
        if (c < kCodedFirst || c > 255)
            continue;
        const int shift = int((7 * qint64(pLineIndex) + 13 * length + 31 * qint64(i) + 17) % kCodedCount);
        // Adding the count keeps a negative remainder in range when decoding: 0 - 56 becomes 167.
        const int coded = ((c - kCodedFirst + pDirection * shift) % kCodedCount + kCodedCount) % kCodedCount;
        result[i] = QChar(char16_t(kCodedFirst + coded));
    }
    return result;
}

} // namespace

QString decodeIniLine(const QString& pText, int pLineIndex) { return shiftIniLine(pText, pLineIndex, -1); }

QString encodeIniLine(const QString& pText, int pLineIndex) { return shiftIniLine(pText, pLineIndex, 1); }
