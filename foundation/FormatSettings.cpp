#include "foundation/FormatSettings.h"

#include <QLocale>

namespace {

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

TFormatSettings pointSettings()
{
    TFormatSettings settings = userDefaultFormatSettings();
    settings.DecimalSeparator = u'.';
    return settings;
}

} // namespace

TFormatSettings userDefaultFormatSettings()
{
    const QLocale locale; // Qt's default locale: the user's unless the host chose another
    TFormatSettings settings;
    settings.DecimalSeparator = firstChar(locale.decimalPoint(), u'.');
    settings.ThousandSeparator = firstChar(locale.groupSeparator(), u',');
    settings.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    settings.LongDateFormat = locale.dateFormat(QLocale::LongFormat);
    settings.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    settings.LongTimeFormat = locale.timeFormat(QLocale::LongFormat);
    settings.DateSeparator = separatorOf(settings.ShortDateFormat, u'/');
    settings.TimeSeparator = separatorOf(settings.ShortTimeFormat, u':');
    return settings;
}

TFormatSettings& moduleFormatSettings()
{
    // Created on first use, so it never depends on the order in which the module's statics are initialised.
    static TFormatSettings settings = pointSettings();
    return settings;
}

void resetModuleFormatSettings()
{
    moduleFormatSettings() = userDefaultFormatSettings();
}
