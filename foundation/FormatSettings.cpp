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

} // namespace

TFormatSettings formatSettingsOf(const QLocale& pLocale, QChar pNoGrouping)
{
    TFormatSettings settings;
    settings.DecimalSeparator = firstChar(pLocale.decimalPoint(), u'.');
    settings.ThousandSeparator = firstChar(pLocale.groupSeparator(), pNoGrouping);
    settings.ShortDateFormat = pLocale.dateFormat(QLocale::ShortFormat);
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
