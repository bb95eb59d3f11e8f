/*
 * Checks the conversion between text and numbers and a few string helpers, mostly through tables
 * of input and expected result. Plain tests cover the helpers, writing with a decimal point,
 * strict reading and reading back what was written. Tests on the fixture run under a German locale
 * and cover the reader that tries several separators in turn. The fixture changes the program-wide
 * default locale and the module profile, so it sets both again after each test.
 */
#include "foundation/fParse.h"

#include "foundation/ModuleProfile.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

TEST(CoreParse, CutEndsAndSplitFirst)
{
    EXPECT_EQ(cutEnds(""), "");
    EXPECT_EQ(cutEnds("a"), "");
    EXPECT_EQ(cutEnds("ab"), "");
    EXPECT_EQ(cutEnds("\"C:/my file\""), "C:/my file");

    struct Case {
        const char* text;
        const char* head;
        const char* rest;
    } cases[] = {{"a=b=c", "a", "b=c"}, {"abc", "abc", ""}, {"ab=", "ab", ""}, {"=x", "", "x"}, {"", "", ""}};
    for (const auto& c : cases) {
        // head starts out filled so that a case with an empty head, such as "=x", proves it is
        // overwritten. When the separator is missing, the whole text moves to head and text ends
        // empty, just as when the separator comes last.
        QString text = c.text, head = "stale";
        splitFirst(u'=', text, head);
        EXPECT_EQ(head, c.head) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(CoreParse, LastPos)
{
    // Positions count from 1 and 0 means not found: "an" starts at 2 and 4 in "banana", so the
    // answer is 4. Case matters, and an empty search text counts as not found.
    EXPECT_EQ(lastPos("\\", "C:\\a\\b"), 5);
    EXPECT_EQ(lastPos("a", "banana"), 6);
    EXPECT_EQ(lastPos("an", "banana"), 4);
    EXPECT_EQ(lastPos("A", "banana"), 0);
    EXPECT_EQ(lastPos("abc", "ab"), 0);
    EXPECT_EQ(lastPos("", "abc"), 0);
}

TEST(CoreParse, ReplaceStr)
{
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        bool caseSensitive;
        const char* expected;
    } cases[] = {
        {"A#B#", "#", "", true, "AB"},
        {"xABy", "ab", "", false, "xy"},
        {"xABy", "ab", "", true, "xABy"},
        {"aaa", "a", "aa", true, "aaaaaa"}, // replaced text is not scanned again
        {"Hello hello", "HELLO", "bye", false, "bye bye"},
        {"abab", "aba", "X", true, "Xb"},
        {"abc", "", "", true, "abc"},
        {"", "", "x", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceStr(c.text, c.oldText, c.newText, c.caseSensitive), c.expected) << c.text << " " << c.oldText;
    // An empty search text throws when there is text to search and something to insert; the rows
    // above where either of those is empty return the text unchanged.
    EXPECT_THROW(replaceStr("abc", "", "x", true), std::invalid_argument);
}

TEST(CoreParse, FloatToPointStr)
{
    // Zero digits still rounds to a whole number but writes one decimal: -1.5 becomes "-2.0".
    // Rounding works on the exact binary value, so 0.125 is a true half and gives 0.13, while
    // 2.675 lies just below its half.
    struct Case {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {1234.5, 2, "1234.50"},
        {12, 0, "12.0"},
        {0.125, 2, "0.13"},   // half away from zero
        {-0.125, 2, "-0.13"},
        {2.675, 2, "2.67"},   // 2.67499999... in binary
        {-1.5, 0, "-2.0"},
        {-0.001, 2, "0.00"},  // no sign on a rounded zero
        {0, 3, "0.000"},
        {999.996, 2, "1000.00"},
        {3.14159, -1, "3.14"}, // the locale's digit count
        {1e20, 1, "100000000000000000000.0"},
        {0.1, 18, "0.100000000000000006"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatToPointStr(c.value, c.digits), c.expected) << c.value << " " << c.digits;
}

TEST(CoreParse, FloatToGeneralPointStrReadsBack)
{
    const double largest = std::numeric_limits<double>::max();
    // Fifteen significant digits are the rule. 1.7976931348623151e308 would become
    // 1.79769313486232E308, above the largest double, so 17 digits are written there.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {123456789012345, "123456789012345"},
        {1.5e20, "1.5E20"},
        {1e-7, "1E-7"},
        {1.797693134862315e308, "1.79769313486231E308"},
        // From here on 15 digits would round past the largest double.
        {1.7976931348623151e308, "1.7976931348623151E308"},
        {largest, "1.7976931348623157E308"},
        {-largest, "-1.7976931348623157E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const QString text = floatToGeneralPointStr(c.value);
        EXPECT_EQ(text, c.expected);
        double back = 0;
        ASSERT_TRUE(tryStrToFloat(text, back, pointFormatSettings()));
        // The tolerance is relative, since 15 digits may lose the last bits. For 0 and the
        // smallest denormal it comes to 0, so those must read back exactly.
        EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-14);
    }
    EXPECT_EQ(floatToGeneralPointStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(floatToGeneralPointStr(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(floatToGeneralPointStr(std::nan("")), "NAN");
}

TEST(CoreParse, PointStrToFloatAndStrictReading)
{
    EXPECT_DOUBLE_EQ(pointStrToFloat("3.5"), 3.5);
    EXPECT_DOUBLE_EQ(pointStrToFloat(" -2.25 "), -2.25);
    EXPECT_DOUBLE_EQ(pointStrToFloat("1e3"), 1000);
    EXPECT_DOUBLE_EQ(pointStrToFloat("+.5"), 0.5);
    EXPECT_DOUBLE_EQ(pointStrToFloat("7."), 7);
    // Failure returns 0, which a caller cannot tell from a real zero; 1e400 overflows and counts
    // as a failure instead of giving infinity.
    for (const char* bad : {"", "abc", "3,5", "1.2.3", ".", "1e", "1 000", "--1", "1e400", "0x10"})
        EXPECT_EQ(pointStrToFloat(bad), 0.0) << bad;

    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    double value = 42;
    EXPECT_FALSE(tryStrToFloat("3.5", value, comma));
    EXPECT_EQ(value, 42); // unchanged on failure
    EXPECT_TRUE(tryStrToFloat("3,5", value, comma));
    EXPECT_EQ(value, 3.5);
}

// The user's locale writes a decimal comma; restores the locale and the module's profile.
class CoreParseCommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        setModuleProfile(TModuleProfile::organizer()); // the module follows the user: ","
    }
    // Runs even when a test body stops at a failed ASSERT, so later tests do not inherit the comma
    // or the contact manager profile.
    void TearDown() override
    {
        QLocale::setDefault(m_saved);
        setModuleProfile(TModuleProfile::organizer());
    }
    // Built before SetUp runs. A default-constructed QLocale takes the default locale of that
    // moment, so this keeps the one to restore.
    QLocale m_saved;
};

TEST_F(CoreParseCommaLocale, WritingIgnoresTheLocale)
{
    // Without a comma in the user's settings the checks below would prove nothing about ignoring
    // the locale.
    ASSERT_EQ(userDefaultFormatSettings().DecimalSeparator, u',');
    EXPECT_EQ(floatToPointStr(1234.5, 2), "1234.50");
    EXPECT_EQ(floatToPointStr(12, 0), "12.0");
    EXPECT_DOUBLE_EQ(pointStrToFloat("3.5"), 3.5);
    EXPECT_EQ(pointStrToFloat("3,5"), 0.0);
}

TEST_F(CoreParseCommaLocale, TolerantReaderTriesThreeFormats)
{
    // First attempt: the given settings; second: the module's (","), because they differ; third: ".".
    TFormatSettings given = userDefaultFormatSettings();
    given.DecimalSeparator = u';';
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"3;5", true, 3.5}, {"3,5", true, 3.5}, {"3.5", true, 3.5}, {"x", false, -1}, {"", false, -1}};
    for (const auto& c : cases) {
        // The failing rows expect this same -1, which shows that a failed read leaves the value
        // alone.
        double value = -1;
        EXPECT_EQ(tryStrToFloatTolerant(c.text, value, given), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Without settings the user's come first.
    double value = 0;
    EXPECT_TRUE(tryStrToFloatTolerant("3,5", value));
    EXPECT_EQ(value, 3.5);
    EXPECT_TRUE(tryStrToFloatTolerant("3.5", value));
    EXPECT_EQ(value, 3.5);
    EXPECT_EQ(tryStrToFloatTolerant("2,25"), 2.25);
    EXPECT_EQ(tryStrToFloatTolerant("junk"), 0.0);
}

TEST_F(CoreParseCommaLocale, ModuleSeparatorFollowsTheProfile)
{
    EXPECT_EQ(moduleFormatSettings().DecimalSeparator, u',');
    setModuleProfile(TModuleProfile::contactManager());
    EXPECT_EQ(moduleFormatSettings().DecimalSeparator, u'.');
    // The user's comma fails first, the module's point reads it second.
    double value = 0;
    EXPECT_TRUE(tryStrToFloatTolerant("3.5", value));
    EXPECT_EQ(value, 3.5);
}
