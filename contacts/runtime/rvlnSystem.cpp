/*
 * Turns a double into text with QString::number, which writes "." whatever the locale, and swaps
 * in the wanted separator at the end. Values that are not finite return early as fixed words.
 */
#include "contacts/runtime/rvlnSystem.h"

#include "contacts/runtime/fRTL22Migrate.h"

#include <algorithm>
#include <cmath>

namespace rvln {

namespace {

constexpr int kPrecision = 18;

} // namespace

QString floatToLocaleStrFS(const TFormatSettings& pSettings, double pValue, int pDigits)
{
    if (std::isnan(pValue))
        return QStringLiteral("NAN");
    if (std::isinf(pValue))
        return pValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    int digits = pDigits;
    if (digits < 0) {
        // The default number of decimals comes from the thread's locale, not from pSettings; 2
        // applies if that locale gives a negative count.
        TFormatSettings locale;
        getLocaleFormatSettingsSafe(QString(), locale);
        digits = locale.NumberDigits >= 0 ? locale.NumberDigits : 2;
    }
    digits = std::min(digits, kPrecision);

    QString text;
    if (std::fabs(pValue) >= 1e18) {
        // More integer digits than the precision holds: exponent form, as fixed form would invent digits.
        text = QString::number(pValue, 'E', kPrecision - 1);
    } else {
        text = QString::number(pValue, 'f', digits);
        // A value that rounds to zero carries no sign.
        const QStringView magnitude = QStringView(text).mid(1);
        // With two digits, -0.004 becomes "-0.00" and then "0.00". This test looks for ".", so it
        // must run before the separator is replaced.
        if (text.startsWith(u'-')
            && std::all_of(magnitude.begin(), magnitude.end(), [](QChar c) { return c == u'0' || c == u'.'; }))
            text.remove(0, 1);
    }
    text.replace(u'.', pSettings.DecimalSeparator);
    return text;
}

QString floatToLocaleStr(double pValue, int pDigits)
{
    TFormatSettings settings;
    getLocaleFormatSettingsSafe(QString(), settings);
    return floatToLocaleStrFS(settings, pValue, pDigits);
}

} // namespace rvln
