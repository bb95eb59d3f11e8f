#pragma once
// rvlnSystem: the contact manager's number texts for the user: a value in fixed-point form with the decimal
// separator of the user's locale (or of given settings) and no grouping. Used by the numeric edit and the
// units-of-measure texts. Depends on the format-settings shim and QtCore only.

#include "foundation/FormatSettings.h"

#include <QString>

namespace rvln {

// pDigits decimals (negative: the locale's number of fraction digits), at most 18 significant digits, the
// settings' decimal separator, no grouping.
QString floatToLocaleStrFS(const TFormatSettings& pSettings, double pValue, int pDigits);
// The same with the settings of the thread's locale.
QString floatToLocaleStr(double pValue, int pDigits);

} // namespace rvln
