#include "foundation/FormatSettings.h"

#include <QDate>
#include <QLocale>

namespace {

// The first year a two-digit year stands for; the window is 100 years long.
constexpr int kTwoDigitYearBase = 1930;

// The format with every year field (a run of "y" outside quotes) written with the given number of digits.
QString withYearDigits(const QString& pFormat, int pDigits)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pFormat.size(); ++i) {
        const QChar c = pFormat[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            result += c;
            continue;
        }
        while (i + 1 < pFormat.size() && pFormat[i + 1] == u'y')
            ++i;
        result += QString(pDigits, u'y');
    }
    return result;
}

QChar firstChar(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

// The first character of a format that is neither a letter nor a quote: the separator the format uses.
QChar separatorOf(const QString& format, QChar fallback)
{
    for (QChar c : format)
        if (!c.isLetter() && c != u'\'')
            return c;
    return fallback;
}

} // namespace

TFormatSettings formatSettingsOf(const QLocale& pLocale, QChar pNoGrouping)
{
    TFormatSettings settings;
    settings.DecimalSeparator = firstChar(pLocale.decimalPoint(), u'.');
    settings.ThousandSeparator = firstChar(pLocale.groupSeparator(), pNoGrouping);
    settings.ShortDateFormat = withYearDigits(pLocale.dateFormat(QLocale::ShortFormat), 4);
    settings.LongDateFormat = pLocale.dateFormat(QLocale::LongFormat);
    settings.ShortTimeFormat = pLocale.timeFormat(QLocale::ShortFormat);
    settings.LongTimeFormat = pLocale.timeFormat(QLocale::LongFormat);
    settings.DateSeparator = separatorOf(settings.ShortDateFormat, u'/');
    settings.TimeSeparator = separatorOf(settings.ShortTimeFormat, u':');
    return settings;
}

TFormatSettings userDefaultFormatSettings()
{
    // Qt's default locale: the user's unless the host chose another.
    return formatSettingsOf(QLocale(), u',');
}

TFormatSettings pointFormatSettings()
{
    TFormatSettings settings = userDefaultFormatSettings();
    settings.DecimalSeparator = u'.';
    return settings;
}

TFormatSettings& moduleFormatSettings()
{
    // Created on first use, so it never depends on the order in which the module's statics are initialised.
    static TFormatSettings settings = pointFormatSettings();
    return settings;
}

void resetModuleFormatSettings()
{
    moduleFormatSettings() = userDefaultFormatSettings();
}

bool tryStrToDate(const QString& pText, QDate& pDate, const TFormatSettings& pSettings)
{
    const QString text = pText.trimmed();
    const QString format = withYearDigits(pSettings.ShortDateFormat, 4);
    QDate date = QDate::fromString(text, format);
    // A two-digit year: Qt would read it as 1900 to 1999 (and miss 29 February 2000), so each number of exactly
    // two digits in the text is tried as the year it stands for, written with four digits.
    for (qsizetype i = 0; !date.isValid() && i + 1 < text.size(); ++i) {
        const bool twoDigits = text[i].isDigit() && text[i + 1].isDigit() && (i == 0 || !text[i - 1].isDigit()) &&
                               (i + 2 == text.size() || !text[i + 2].isDigit());
        if (!twoDigits)
            continue;
        const int twoDigitYear = text.mid(i, 2).toInt();
        const int year = kTwoDigitYearBase + (twoDigitYear - kTwoDigitYearBase % 100 + 100) % 100;
        const QDate candidate =
            QDate::fromString(text.left(i) + QString::number(year) + text.mid(i + 2), format);
        if (candidate.isValid() && candidate.year() == year)
            date = candidate;
    }
    if (!date.isValid())
        return false;
    pDate = date;
    return true;
}
