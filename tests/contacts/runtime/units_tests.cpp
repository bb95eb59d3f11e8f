// Units of measure: finding a unit in a text, reading, converting and formatting lengths, in a German and a C
// locale.

#include "contacts/runtime/cUnits.h"
#include "tests/support/ScopedDefaultLocale.h"

#include <gtest/gtest.h>

using namespace rvln;
using namespace Qt::StringLiterals;
using testenv::ScopedDefaultLocale;

namespace {

// Names the country as well as the language, so the expected texts do not depend on the machine's
// own settings.
const QLocale kGerman(QLocale::German, QLocale::Germany);

TEST(Units, FindUnitTakesTheLongestAbbreviation)
{
    // The position counts from 1 in the trimmed text, and 0 means that no unit was found. "  3 CM
    // " is therefore searched as "3 cm" and gives 3, not 5. The unit need not stand at the end, as
    // "mm 5" shows.
    struct Case {
        QString text;
        TLengthUnit unit;
        int position;
    } cases[] = {
        {u"5 mm"_s, luMM, 3},      // not luM
        {u"1 mile"_s, luML, 3},
        {u"4 in"_s, lu_IN, 3},
        {u"4\""_s, luIN, 2},
        {u"  3 CM  "_s, luCM, 3},  // trimmed, ASCII letters lowered
        {u"12"_s, luNONE, 0},
        {QString(), luNONE, 0},
        {u"1 \u00C5"_s, luAS, 3},
        {u"2 \u00B5m"_s, luUM, 3},
        {u"2 um"_s, luM, 4},       // the alternative form is never looked for: its "m" is found
        {u"7 nm"_s, luNM, 3},
        {u"10 km"_s, luKM, 4},
        {u"3 dm"_s, luDM, 3},
        {u"1 ft 2 mm"_s, luMM, 8}, // equally long: the first in table order (mm before ft)
        {u"mm 5"_s, luMM, 1},
        {u"1 sm"_s, luSM, 3},
        {u"2 ly"_s, luLY, 3},
    };
    for (const Case& c : cases) {
        // Starts at a value that is never expected, so the rows without a unit prove that 0 is
        // written.
        int position = -1;
        EXPECT_EQ(TUnitMng::findUnit(c.text, position), c.unit) << c.text.toStdString();
        EXPECT_EQ(position, c.position) << c.text.toStdString();
    }
}

TEST(Units, ParseLengthUnderGermanAndCLocale)
{
    // The number is returned in the unit of the text, not converted: "2 ft" gives 2. A decimal
    // comma is read only under the German locale. The unit is reported even when the number cannot
    // be read, so callers have to look at ok.
    struct Case {
        QLocale locale;
        QString text;
        TLengthUnit unit;
        bool ok;
        double value;
    } cases[] = {
        {kGerman, u"2 ft"_s, luFT, true, 2},
        {kGerman, u"3,5 cm"_s, luCM, true, 3.5},
        {kGerman, u"3.5 cm"_s, luCM, true, 3.5}, // "." is always tried as well
        {kGerman, u" -1,25mm "_s, luMM, true, -1.25},
        {QLocale::c(), u"3.5 cm"_s, luCM, true, 3.5},
        {QLocale::c(), u"3,5 cm"_s, luCM, false, -7},
        {kGerman, u"12"_s, luNONE, true, 12},
        {kGerman, u"mm"_s, luMM, false, -7},
        {kGerman, u"abc km"_s, luKM, false, -7},
        {kGerman, u"1e400 m"_s, luM, false, -7}, // out of range is unreadable, not infinite
    };
    for (const Case& c : cases) {
        // The locale has to be in place before the call, because parseLength takes no locale of
        // its own and reads the default.
        ScopedDefaultLocale locale(c.locale);
        // The -7 shows up again in the failing rows: an unreadable number leaves the caller's
        // value untouched.
        double value = -7;
        // Starts as the opposite of the expected answer, so a flag that is never written fails the
        // row.
        bool ok = !c.ok;
        EXPECT_EQ(TUnitMng::parseLength(c.text, value, ok), c.unit) << c.text.toStdString();
        EXPECT_EQ(ok, c.ok) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(value, c.value) << c.text.toStdString();
    }
}

TEST(Units, ParseLengthToConvertsIntoTheTarget)
{
    ScopedDefaultLocale german(kGerman);
    // The unit in the text wins over the default unit. "2 ft" is 2 * 0.3048 = 0.6096 metres, which
    // are 609.6 mm; "12" without any unit is 12 metres and so 12000 mm.
    struct Case {
        QString text;
        TLengthUnit defaultUnit;
        TLengthUnit target;
        bool ok;
        double value;
    } cases[] = {
        {u"2 ft"_s, luMM, luMM, true, 609.6},
        {u"3,5 cm"_s, luMM, luMM, true, 35},
        {u"12"_s, luMM, luMM, true, 12},     // no unit: the default
        {u"12"_s, luNONE, luMM, true, 12000}, // no default: metres
        {u"1 km"_s, luMM, luNONE, true, 1000}, // no target: metres
        {u"1 mile"_s, luMM, luKM, true, 1.609344},
        {u"4 in"_s, luCM, luMM, true, 101.6},
        {u"x mm"_s, luMM, luMM, false, -1}, // unread: the value stays
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(TUnitMng::parseLengthTo(c.text, value, c.defaultUnit, c.target), c.ok) << c.text.toStdString();
        // The tolerance is relative, because the results run from about 1.6 to 12000. The absolute
        // value keeps it positive for the failing row, which expects -1.
        EXPECT_NEAR(value, c.value, 1e-9 * std::abs(c.value)) << c.text.toStdString();
    }
}

TEST(Units, TableDigitsAndConversion)
{
    // Indexed by the number of the TLengthUnit value, so the entries must follow the order of that
    // enumeration. An entry left out at the end would silently count as 0 digits.
    const int digits[kLengthUnitCount] = {3, 3, 0, 0, 0, 0, 1, 3, 2, 2, 3, 3, 6, 6, 6, 14, 19, 19, 3};
    for (int unit = 0; unit < kLengthUnitCount; ++unit)
        EXPECT_EQ(TUnitMng::unitDigits(TLengthUnit(unit)), digits[unit]) << unit;

    EXPECT_EQ(TUnitMng::unitName(luMM), u"mm");
    EXPECT_EQ(TUnitMng::unitName(luIN), u"\"");
    EXPECT_EQ(TUnitMng::unitName(luUM), u"\u00B5m");
    // Both special units have no abbreviation to print, although luNONE does have a display name.
    EXPECT_TRUE(TUnitMng::unitName(luNONE).isEmpty() && TUnitMng::unitName(luDEFAULT).isEmpty());
    EXPECT_EQ(TUnitMng::unitRec(luUM).Alternative, u"um");
    EXPECT_EQ(TUnitMng::unitRec(luML).Alternative, u"mile");
    EXPECT_EQ(TUnitMng::unitRec(luSM).DisplayName, u"Sea miles");
    EXPECT_EQ(TUnitMng::unitRec(luNONE).DisplayName, u"Unknown");
    EXPECT_TRUE(TUnitMng::unitRec(luAE).DisplayName.isEmpty());
    // A factor is the number of metres in one unit.
    EXPECT_DOUBLE_EQ(TUnitMng::unitFactor(luPC), 3.085680466e16);
    EXPECT_DOUBLE_EQ(TUnitMng::unitFactor(luAS), 1e-10);

    // The target comes first, then the source, then the value: one inch gives 25.4 mm and two
    // yards give 6 feet. Swapping the units compiles just as well and gives the inverse ratio.
    // luDEFAULT counts as metres.
    EXPECT_DOUBLE_EQ(TUnitMng::convertLength(luMM, luIN, 1), 25.4);
    EXPECT_DOUBLE_EQ(TUnitMng::convertLength(luFT, luYD, 2), 6);
    EXPECT_DOUBLE_EQ(TUnitMng::convertLength(luM, luDEFAULT, 5), 5);
}

TEST(Units, FormatLengthInTheThreadLocale)
{
    // The value is taken to be in the given unit already and is only rounded to that unit's digits
    // from the table: 609.6 has none for mm and becomes "610", and 3.26 has one for cm and becomes
    // "3,3". A small negative that rounds to zero loses its sign.
    struct Case {
        QLocale locale;
        TLengthUnit unit;
        bool withName;
        double value;
        QString text;
    } cases[] = {
        {kGerman, luMM, true, 609.6, u"610 mm"_s},
        {kGerman, luNONE, true, 1.5, u"1,500 m"_s}, // luNONE is metres
        {kGerman, luCM, false, 3.26, u"3,3"_s},
        {kGerman, luKM, true, 1.609344, u"1,609344 km"_s},
        {kGerman, lu_IN, true, 2, u"2,000 in"_s},
        {QLocale::c(), luFT, true, 2.005, u"2.00 ft"_s}, // not converted; binary 2.005 lies below the half
        {QLocale::c(), luIN, true, 1.5, u"1.500 \""_s},
        {QLocale::c(), luMM, true, -0.2, u"0 mm"_s},
    };
    for (const Case& c : cases) {
        ScopedDefaultLocale locale(c.locale);
        // The old content has to be replaced, not appended to.
        QString text = u"stale"_s;
        TUnitMng::formatLength(c.unit, c.withName, text, c.value);
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
