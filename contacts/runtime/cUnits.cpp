/*
 * Finds a length unit in a text, reads the number before it and converts or formats lengths by way
 * of metres. Everything rests on one table indexed by TLengthUnit, built from constant rows on
 * first use. Parsing runs from findUnit through parseLength to parseLengthTo, each adding a step:
 * locating the unit, reading the number, converting it.
 */
#include "contacts/runtime/cUnits.h"

#include "contacts/runtime/fRTL22Migrate.h"
#include "contacts/runtime/rvlnSystem.h"
#include "foundation/fParse.h"
#include "foundation/qzvGetText.h"

#include <array>
#include <cmath>

namespace rvln {

namespace {

struct TUnitRow {
    const char16_t* Abbreviation;
    const char16_t* Alternative;
    const char* DisplayName; // English; translated on first use
    double Factor;
};

// The row order must match TLengthUnit, as the enumerator is used directly as the index. Factors
// are metres per unit.
constexpr std::array<TUnitRow, kLengthUnitCount> kUnitRows = {{
    {u"", u"", "Unknown", 1.0},                         // luNONE
    {u"", u"", "", 1.0},                                // luDEFAULT
    {u"\u00C5", u"", "", 1e-10},                        // luAS
    {u"nm", u"", "Nanometer", 1e-9},                    // luNM
    {u"\u00B5m", u"um", "Micrometer", 1e-6},            // luUM
    {u"mm", u"", "Millimeter", 0.001},                  // luMM
    {u"cm", u"", "Centimeter", 0.01},                   // luCM
    {u"\"", u"inch", "Inch", 0.0254},                   // luIN
    {u"dm", u"", "Decimeter", 0.1},                     // luDM
    {u"ft", u"", "Feet", 0.3048},                       // luFT
    {u"yd", u"", "Yard", 0.9144},                       // luYD
    {u"m", u"", "Meter", 1.0},                          // luM
    {u"km", u"", "Kilometer", 1000},                    // luKM
    {u"mi", u"mile", "Miles", 1609.344},                // luML
    {u"sm", u"", "Sea miles", 1852},                    // luSM
    {u"ae", u"", "", 1.4959787e11},                     // luAE
    {u"ly", u"", "", 9.46053e15},                       // luLY
    {u"pc", u"", "", 3.085680466e16},                   // luPC
    {u"in", u"inch", "Inch", 0.0254},                   // lu_IN
}};

const std::array<TUnitRec, kLengthUnitCount>& unitTable()
{
    // Built once, on first use, so the display names keep the language in force at that moment.
    static const std::array<TUnitRec, kLengthUnitCount> table = [] {
        std::array<TUnitRec, kLengthUnitCount> rows;
        for (int i = 0; i < kLengthUnitCount; ++i) {
            const TUnitRow& row = kUnitRows[i];
            rows[i] = {QString::fromUtf16(row.Abbreviation), QString::fromUtf16(row.Alternative),
                translateText(QString::fromLatin1(row.DisplayName)), row.Factor};
        }
        return rows;
    }();
    return table;
}

// Only A to Z change, one character for one. Full lowering would alter the Å abbreviation's
// counterpart in the text and miss it; equal length keeps positions valid in the unlowered text,
// which parseLength cuts.
QString lowerAsciiLetters(QString pText)
{
    for (QChar& c : pText)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return pText;
}

TLengthUnit metresForNone(TLengthUnit pUnit)
{
    return pUnit == luNONE ? luM : pUnit;
}

} // namespace

const TUnitRec& TUnitMng::unitRec(TLengthUnit pUnit)
{
    return unitTable()[pUnit];
}

TLengthUnit TUnitMng::findUnit(const QString& pText, int& pPosition)
{
    const QString text = lowerAsciiLetters(pText.trimmed());
    TLengthUnit found = luNONE;
    qsizetype foundLength = 0;
    pPosition = 0;
    for (int i = 0; i < kLengthUnitCount; ++i) {
        const QString& abbreviation = unitTable()[i].Abbreviation;
        // Longest match wins: in "5 km" the "m" is found first, then "km" replaces it. In "3,5 cm"
        // the "cm" is found first and "m" is passed over.
        if (abbreviation.size() <= foundLength) // empty never matches; equally long: the earlier one stays
            continue;
        const qsizetype at = text.indexOf(abbreviation);
        if (at < 0)
            continue;
        found = TLengthUnit(i);
        foundLength = abbreviation.size();
        pPosition = int(at) + 1;
    }
    return found;
}

TLengthUnit TUnitMng::parseLength(const QString& pText, double& pValue, bool& pOk)
{
    int position = 0;
    const TLengthUnit unit = findUnit(pText, position);
    const QString text = pText.trimmed();
    // The position counts from 1, so one less is the number of characters before the unit: "3,5
    // cm" gives position 5 and the number text "3,5". Text after the unit is not read.
    const QString number = unit == luNONE ? text : text.left(position - 1).trimmed();
    pOk = tryStrToFloatTolerant(number, pValue);
    return unit;
}

bool TUnitMng::parseLengthTo(const QString& pText, double& pValue, TLengthUnit pDefaultUnit, TLengthUnit pTargetUnit)
{
    double number = 0;
    bool ok = false;
    const TLengthUnit unit = parseLength(pText, number, ok);
    // A unit in the text outranks the default. With "2 ft" and centimetres as target, 2 * 0.3048 /
    // 0.01 gives about 60.96.
    const TLengthUnit source = metresForNone(unit != luNONE ? unit : pDefaultUnit);
    if (ok)
        pValue = convertLength(metresForNone(pTargetUnit), source, number);
    return ok;
}

QString TUnitMng::unitName(TLengthUnit pUnit)
{
    return unitTable()[pUnit].Abbreviation;
}

double TUnitMng::unitFactor(TLengthUnit pUnit)
{
    return unitTable()[pUnit].Factor;
}

int TUnitMng::unitDigits(TLengthUnit pUnit)
{
    // The formula below would give inches only 1 decimal, since log10(0.0254) rounds to -2.
    if (pUnit == luIN || pUnit == lu_IN)
        return 3;
    // One step of the last decimal is then about a millimetre.
    const int digits = int(std::nearbyint(std::log10(unitFactor(pUnit)))) + 3;
    // Centimetres get 1 decimal, metres 3 and kilometres 6; nanometres would come to -6 and are
    // held at 0.
    return digits < 0 ? 0 : digits;
}

double TUnitMng::convertLength(TLengthUnit pTargetUnit, TLengthUnit pSourceUnit, double pValue)
{
    // Multiplying by the source factor gives metres, dividing by the target factor gives the
    // target unit.
    return pValue * unitFactor(pSourceUnit) / unitFactor(pTargetUnit);
}

void TUnitMng::formatLength(TLengthUnit pUnit, bool pWithUnitName, QString& pText, double pValue)
{
    // Replaced before use so that the decimals and the printed name both come from metres; luNONE
    // has an empty abbreviation.
    const TLengthUnit unit = metresForNone(pUnit);
    TFormatSettings settings;
    // An empty locale name selects the user's default number format.
    getLocaleFormatSettingsSafe(QString(), settings);
    pText = floatToLocaleStrFS(settings, pValue, unitDigits(unit));
    if (pWithUnitName)
        pText += u' ' + unitName(unit);
}

} // namespace rvln
