#include "contacts/runtime/fRTL22Migrate.h"

#include <QLocale>

namespace rvln {

namespace {

// The first character of a format that is neither a field letter nor a quote: the separator the format uses.
QChar separatorOf(const QString& pFormat, QChar pDefault)
{
    for (QChar c : pFormat) {
        if (!c.isLetter() && c != u'\'')
            return c;
    }
    return pDefault;
}

QChar firstChar(const QString& pText, QChar pDefault)
{
    return pText.isEmpty() ? pDefault : pText.front();
}

TFormatSettings settingsOf(const QLocale& pLocale)
{
    TFormatSettings settings;
    settings.DecimalSeparator = firstChar(pLocale.decimalPoint(), u'.');
    // Locales without grouping report an empty separator; a blank stands in as Windows does.
    settings.ThousandSeparator = firstChar(pLocale.groupSeparator(), u' ');
    settings.ShortDateFormat = pLocale.dateFormat(QLocale::ShortFormat);
    settings.LongDateFormat = pLocale.dateFormat(QLocale::LongFormat);
    settings.ShortTimeFormat = pLocale.timeFormat(QLocale::ShortFormat);
    settings.LongTimeFormat = pLocale.timeFormat(QLocale::LongFormat);
    settings.DateSeparator = separatorOf(settings.ShortDateFormat, u'/');
    settings.TimeSeparator = separatorOf(settings.ShortTimeFormat, u':');
    return settings;
}

} // namespace

QChar TMigrateFormatSettings::decimalSeparator() const
{
    return moduleFormatSettings().DecimalSeparator;
}

QChar TMigrateFormatSettings::thousandSeparator() const
{
    return moduleFormatSettings().ThousandSeparator;
}

const TMigrateFormatSettings& migrateFormatSettings()
{
    static const TMigrateFormatSettings instance;
    return instance;
}

void getLocaleFormatSettingsSafe(const QString& pLocaleName, TFormatSettings& pSettings)
{
    if (!pLocaleName.isEmpty()) {
        const QLocale locale(pLocaleName);
        // Qt answers an unknown name with the C locale.
        if (locale != QLocale::c() || pLocaleName == u"C") {
            pSettings = settingsOf(locale);
            return;
        }
    }
    pSettings = userDefaultFormatSettings();
}

} // namespace rvln
