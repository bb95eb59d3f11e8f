#pragma once
// cUnits: lengths written with a unit of measure. TUnitMng holds the table of length units (abbreviation, factor
// in metres, display name) and reads a length from a text such as "2 ft" or "3,5 cm", converts it between units
// and formats it with the decimals that make one step of the last digit about a millimetre. Used by the numeric
// edit control's unit modes. Depends on the foundation's number reader, the translation layer and the contact
// manager's locale number texts; no widgets.

#include <QString>

#include <cstdint>

namespace rvln {

// Values in table order (the table is indexed by them).
enum TLengthUnit : std::uint8_t {
    luNONE, luDEFAULT, luAS, luNM, luUM, luMM, luCM, luIN, luDM, luFT, luYD, luM, luKM, luML, luSM, luAE, luLY,
    luPC, lu_IN
};
inline constexpr int kLengthUnitCount = lu_IN + 1;

struct TUnitRec {
    QString Abbreviation; // what findUnit looks for; empty never matches
    QString Alternative;  // another way to write it (shown, never looked for)
    QString DisplayName;  // translated when the table is first used
    double Factor;        // metres per unit
};

// Class-level operations only.
class TUnitMng {
public:
    TUnitMng() = delete;

    static const TUnitRec& unitRec(TLengthUnit pUnit);

    // The unit whose abbreviation occurs in the trimmed text (ASCII letters lowered) and is the longest of those
    // that occur, the first in table order between equally long ones; pPosition is where its first occurrence
    // starts (1-based). luNONE and 0 when none occurs.
    static TLengthUnit findUnit(const QString& pText, int& pPosition);
    // findUnit, then the number: the trimmed text before the unit (the whole trimmed text without one), read by
    // the tolerant number reader; pOk tells whether it read. pValue is left alone when it did not.
    static TLengthUnit parseLength(const QString& pText, double& pValue, bool& pOk);
    // parseLength; a unit in the text replaces pDefaultUnit (luNONE meaning metres); a number read is converted
    // into pTargetUnit (luNONE meaning metres) and stored in pValue. Whether a number was read.
    static bool parseLengthTo(const QString& pText, double& pValue, TLengthUnit pDefaultUnit, TLengthUnit pTargetUnit);

    static QString unitName(TLengthUnit pUnit); // the abbreviation
    static double unitFactor(TLengthUnit pUnit);
    // Decimals: 3 for inches, else round(log10(factor)) + 3, at least 0.
    static int unitDigits(TLengthUnit pUnit);
    static double convertLength(TLengthUnit pTargetUnit, TLengthUnit pSourceUnit, double pValue);
    // pValue (not converted) with the unit's decimals in the thread locale's form, then " " and the abbreviation
    // when pWithUnitName; luNONE means metres.
    static void formatLength(TLengthUnit pUnit, bool pWithUnitName, QString& pText, double pValue);
};

} // namespace rvln
