#pragma once
// The number and date format settings of one module, standing in for the run-time library's FormatSettings record.
// Each server has its own copy (the foundation is linked into each), so the contact manager can keep "." while the
// Organizer follows the user. The settings are filled from the user's locale through QLocale; the process locale
// (setlocale) is never touched, because we live inside a host. Used by fParse and every unit that formats numbers
// or dates for the user. Depends on QtCore only.

#include <QChar>
#include <QString>

class QDate;
class QLocale;

struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d MMMM yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    // Fractional digits of a plain number (Windows' LOCALE_IDIGITS); Linux locales carry no such value, 2 is the
    // common Windows default.
    int NumberDigits = 2;
};

// The settings of one locale. Locales without digit grouping report no group separator; pNoGrouping stands in.
// The short date form always has a four-digit year, as the desktop this system came from writes it (Qt's short
// forms of many locales have two digits, which would read back a century off).
TFormatSettings formatSettingsOf(const QLocale& pLocale, QChar pNoGrouping);

// A date in the short form of pSettings, the way the run-time library's date reading takes it: also with a
// two-digit year (texts written by an older version), which reads into 1930 to 2029. Blanks at both ends are
// ignored. False (pDate unchanged) when the text is no date in that form.
bool tryStrToDate(const QString& pText, QDate& pDate, const TFormatSettings& pSettings);

// The settings of the user's default locale (Qt's default locale, which follows the user's environment unless
// the host sets another one).
TFormatSettings userDefaultFormatSettings();
// The user's defaults with "." as decimal separator, whatever the locale.
TFormatSettings pointFormatSettings();

// The module-wide settings. Start as the user's defaults with "." as decimal separator (the parse unit's
// initialisation); a module that follows the user calls resetModuleFormatSettings().
TFormatSettings& moduleFormatSettings();
void resetModuleFormatSettings();
