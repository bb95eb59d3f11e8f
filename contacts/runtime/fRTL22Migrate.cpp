#include "contacts/runtime/fRTL22Migrate.h"

#include <QLocale>

namespace rvln {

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
            // Locales without grouping get a blank for a group separator, as Windows gives them.
            pSettings = formatSettingsOf(locale, u' ');
            return;
        }
    }
    pSettings = userDefaultFormatSettings();
}

} // namespace rvln
