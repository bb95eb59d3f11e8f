#pragma once
// fRTL22Migrate: the module's number format as older run-time code reads it, and the format settings of a named
// locale. TMigrateFormatSettings answers the decimal and thousands separators of the module-wide settings (the
// contact manager keeps "." until its maintenance window switches to the user's separator); its one instance lives
// as long as the module. Used by the numeric edit, the locale number texts and the windows. Depends on the
// foundation's format settings and QtCore only.

#include "foundation/FormatSettings.h"

#include <QChar>
#include <QString>

namespace rvln {

class TMigrateFormatSettings {
public:
    QChar decimalSeparator() const;
    QChar thousandSeparator() const;
};

// The module's instance, created on first use and freed when the module is unloaded.
const TMigrateFormatSettings& migrateFormatSettings();

// The number, date and currency settings of the named locale ("de_DE", "fr-CH"); those of the thread's locale
// (Qt's default locale) when the name is empty or names no locale Qt knows.
void getLocaleFormatSettingsSafe(const QString& pLocaleName, TFormatSettings& pSettings);

} // namespace rvln
