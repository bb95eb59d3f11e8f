/*
 * Cuts and replaces strings and converts doubles to and from text. Writing goes two ways:
 * floatToPointStr settles the number of decimals and lets fixedPoint round on decimal digits,
 * while floatToGeneralPointStr takes 15 significant digits from Qt and chooses between plain and
 * exponent form. The reading functions end in tryStrToFloat, which copies the text into a plain
 * ASCII form for std::from_chars. The tolerant overloads call it with one set of separators after
 * another and rely on it leaving pValue alone on failure.
 */
#include "foundation/fParse.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

QString cutEnds(const QString& pText)
{
    return pText.size() < 2 ? QString() : pText.mid(1, pText.size() - 2);
}

void splitFirst(QChar pChar, QString& pText, QString& pHead)
{
    // "a=b=c" split at '=' gives pHead "a" and pText "b=c". A text that ends in its only separator
    // leaves pText empty, just as a text without one does, so a loop running until pText is empty
    // does not see a last empty part.
    const qsizetype at = pText.indexOf(pChar);
    if (at < 0) {
        pHead = pText;
        pText.clear();
        return;
    }
    pHead = pText.left(at);
    pText = pText.mid(at + 1);
}

int lastPos(const QString& pSub, const QString& pText)
{
    if (pSub.isEmpty() || pSub.size() > pText.size())
        return 0;
    // lastIndexOf counts from 0 and gives -1 for no match, so adding 1 serves both cases: "bc" in
    // "abcabc" is found at index 4 and reported as 5.
    return static_cast<int>(pText.lastIndexOf(pSub, -1, Qt::CaseSensitive) + 1);
}

QString replaceStr(const QString& pText, const QString& pOld, const QString& pNew, bool pCaseSensitive)
{
    if (pOld.isEmpty()) {
        if (!pNew.isEmpty() && !pText.isEmpty())
            throw std::invalid_argument("replaceStr: the text to replace is empty");
        return pText;
    }
    // Matches are searched in the original text only, so replaced text is never rescanned, and case-insensitive
    // matching never shifts positions (lower-cased copies can differ in length from the original).
    QString result = pText;
    return result.replace(pOld, pNew, pCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

namespace {

// Fixed-point text: the value rounded to 18 significant digits first, then to `digits` decimals (half away from
// zero on the decimal digits), so binary noise beyond the 18th digit never shows.
QString fixedPoint(double value, int digits)
{
    constexpr int precision = 18;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[64];
    // One digit, a point and 17 decimals make the 18 significant digits. The point is at index 1
    // once the sign is gone, which the cutting of the mantissa below depends on.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    const std::size_t ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const std::string mantissa = sci.substr(0, 1) + sci.substr(2, ePos - 2); // 18 significant digits

    // Digits of the integer part and the fraction, as one string with a known decimal point position.
    std::string all;
    int pointAt; // number of integer digits in `all`
    if (exponent >= 0) {
        // Large values stay in fixed notation (zeros beyond the significant digits), so they read back.
        all = mantissa;
        pointAt = exponent + 1;
        if (all.size() < static_cast<std::size_t>(pointAt))
            all.append(static_cast<std::size_t>(pointAt) - all.size(), '0');
    } else {
        // Leading zeros leave exactly one integer digit in front: 0.125 has exponent -1 and
        // becomes "0125" followed by zeros, with the point after the first character.
        all = std::string(static_cast<std::size_t>(-exponent), '0') + mantissa;
        pointAt = 1;
    }
    const std::size_t keep = static_cast<std::size_t>(pointAt + digits);
    if (all.size() < keep)
        all.append(keep - all.size(), '0');
    // The first dropped digit alone decides: 0.125 with 2 decimals keeps "012", sees '5' and
    // becomes "013", written as "0.13".
    bool carry = all.size() > keep && all[keep] >= '5';
    all.resize(keep);
    for (std::size_t i = keep; carry && i-- > 0;) {
        if (all[i] == '9') {
            all[i] = '0';
        } else {
            ++all[i];
            carry = false;
        }
    }
    // The carry ran through every kept digit: 9.996 with 2 decimals turns "999" into "000", gets a
    // '1' in front and has its point moved by one, giving "10.00".
    if (carry) {
        all.insert(all.begin(), '1');
        ++pointAt;
    }
    std::string intPart = all.substr(0, static_cast<std::size_t>(pointAt));
    const std::string fracPart = all.substr(static_cast<std::size_t>(pointAt));
    const std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    // Tested after rounding, so -0.001 with 2 decimals gives "0.00" without a minus sign.
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !zero ? "-" : "") + intPart;
    if (!fracPart.empty())
        text += "." + fracPart;
    return QString::fromLatin1(text);
}

void trimFraction(QString& pText)
{
    // Without this test an integer such as "100" would lose its own zeros.
    if (!pText.contains(u'.'))
        return;
    while (pText.endsWith(u'0'))
        pText.chop(1);
    if (pText.endsWith(u'.'))
        pText.chop(1);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QString floatToPointStr(double pValue, int pDigits)
{
    int digits = pDigits;
    if (digits < 0)
        digits = userDefaultFormatSettings().NumberDigits;
    // Reached with a negative value only when the locale settings hold a negative count
    // themselves.
    if (digits < 0)
        digits = 2;
    if (digits > 18)
        digits = 18;
    QString text = fixedPoint(pValue, digits);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

bool tryStrToFloat(const QString& pText, double& pValue, const TFormatSettings& pSettings)
{
    qsizetype i = 0;
    qsizetype end = pText.size();
    while (i < end && isBlank(pText[i]))
        ++i;
    while (end > i && isBlank(pText[end - 1]))
        --end;
    std::string canonical;
    if (i < end && (pText[i] == u'+' || pText[i] == u'-'))
        canonical += static_cast<char>(pText[i++].unicode());
    int mantissaDigits = 0;
    // isDigit also accepts digits of other scripts, which the cast to char would garble, hence the
    // limit to ASCII.
    while (i < end && pText[i].isDigit() && pText[i].unicode() < 128) {
        canonical += static_cast<char>(pText[i++].unicode());
        ++mantissaDigits;
    }
    if (i < end && pText[i] == pSettings.DecimalSeparator) {
        canonical += '.';
        ++i;
        while (i < end && pText[i].unicode() >= u'0' && pText[i].unicode() <= u'9') {
            canonical += static_cast<char>(pText[i++].unicode());
            ++mantissaDigits;
        }
    }
    // ".5" and "5." pass, "." and "e5" do not. From here on canonical holds at least one digit, so
    // its first character can be read below.
    if (mantissaDigits == 0)
        return false;
    if (i < end && (pText[i] == u'e' || pText[i] == u'E')) {
        canonical += 'e';
        ++i;
        if (i < end && (pText[i] == u'+' || pText[i] == u'-'))
            canonical += static_cast<char>(pText[i++].unicode());
        int exponentDigits = 0;
        while (i < end && pText[i].unicode() >= u'0' && pText[i].unicode() <= u'9') {
            canonical += static_cast<char>(pText[i++].unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != end)
        return false;
    const char* first = canonical.data();
    if (*first == '+')
        ++first; // from_chars takes no plus sign
    double value = 0;
    // A number outside the range of double, such as "1E400", is reported as an error here and
    // counts as unreadable. pValue is assigned only after this check.
    const auto res = std::from_chars(first, canonical.data() + canonical.size(), value);
    if (res.ec != std::errc() || res.ptr != canonical.data() + canonical.size())
        return false;
    pValue = value;
    return true;
}

QString floatToGeneralPointStr(double pValue)
{
    if (std::isnan(pValue))
        return QStringLiteral("NAN");
    if (std::isinf(pValue))
        return pValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (pValue == 0)
        return QStringLiteral("0");
    QString sci = QString::number(pValue, 'e', 14);
    qsizetype e = sci.indexOf(u'e');
    // The exponent comes from the rounded text, not from the value: 999999999999999.9 rounds to
    // 1.00000000000000e+15 and is therefore written as "1E15".
    int exponent = sci.mid(e + 1).toInt();
    if (exponent >= 15 || exponent < -5) {
        // Next to the largest double, 15 digits round past it ("1.79769313486232E308"), and such a text would
        // read as no number at all: then the digits that read back exactly are written.
        const QByteArray digits = sci.toLatin1();
        double back = 0;
        if (std::from_chars(digits.constData(), digits.constData() + digits.size(), back).ec != std::errc()) {
            sci = QString::number(pValue, 'e', QLocale::FloatingPointShortest);
            e = sci.indexOf(u'e');
            exponent = sci.mid(e + 1).toInt();
        }
        QString mantissa = sci.left(e);
        trimFraction(mantissa);
        return mantissa + u'E' + (exponent < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(exponent));
    }
    // 14 - exponent decimals again make 15 significant digits: 1234.5 has exponent 3, gets 11
    // decimals and is trimmed back to "1234.5".
    QString fixed = QString::number(pValue, 'f', std::max(0, 14 - exponent));
    trimFraction(fixed);
    return fixed;
}

double pointStrToFloat(const QString& pText)
{
    double value = 0;
    return tryStrToFloat(pText, value, pointFormatSettings()) ? value : 0.0;
}

bool tryStrToFloatTolerant(const QString& pText, double& pValue, const TFormatSettings& pSettings)
{
    if (tryStrToFloat(pText, pValue, pSettings))
        return true;
    // Thousands separators are not skipped in any attempt: with a decimal comma in both settings,
    // "1.234" fails at the point and is then read by the last attempt as 1.234, not 1234.
    const TFormatSettings& module = moduleFormatSettings();
    if ((pSettings.DecimalSeparator != module.DecimalSeparator ||
         pSettings.ThousandSeparator != module.ThousandSeparator) &&
        tryStrToFloat(pText, pValue, module))
        return true;
    return tryStrToFloat(pText, pValue, pointFormatSettings());
}

bool tryStrToFloatTolerant(const QString& pText, double& pValue)
{
    return tryStrToFloatTolerant(pText, pValue, userDefaultFormatSettings());
}

double tryStrToFloatTolerant(const QString& pText)
{
    double value = 0;
    return tryStrToFloatTolerant(pText, value) ? value : 0.0;
}
