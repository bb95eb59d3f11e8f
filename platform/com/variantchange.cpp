/*
 * Converts a VARIANT from one type to another without using the locale. VariantChangeType takes a
 * private copy of the source with references resolved, lets convert fill a second local VARIANT,
 * and replaces the destination last. convert handles interfaces and the special text cases first;
 * what remains is read by numberOf into a Real and narrowed to the target with a range check. An
 * object is asked once for its value property, whose result goes through convert again.
 * Throughout, the output's tag is set after its value is ready, so a failed conversion leaves
 * nothing to free.
 */
#include "platform/com/variant.h"

#include "platform/com/dispatch.h"
#include "platform/com/variant_p.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

// VariantChangeType. Conversions go through one of three shapes: a number (long double holds every integer type
// and every double exactly, so rounding happens once, at the target), a text, or an interface. Text is read and
// written in the C form ("." decimal point, no thousands separators) and dates in ISO order; see variant.h for why.

using com::detail::copyVariantValue;
using com::detail::isValidVariantType;

namespace {

// ---- numbers --------------------------------------------------------------------------------------------------

using Real = long double;

// Works from the floor, so negative values need no separate case: 2.5 has floor 2, which is even,
// and gives 2; 3.5 gives 4; -2.5 has floor -3, which is odd, and gives -2. An infinity makes diff
// NaN, fails both comparisons and comes back as the same infinity, which toInteger's range check
// then rejects.
Real roundHalfEven(Real v)
{
    const Real f = std::floor(v);
    const Real diff = v - f;
    if (diff > 0.5L)
        return f + 1;
    if (diff < 0.5L)
        return f;
    return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

// A null BSTR counts as an empty string, so the parsers below need no null check of their own.
std::u16string_view textOf(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x00A0;
}

// The text without surrounding blanks, as ASCII; nullopt when it holds anything else.
std::optional<std::string> asciiTrimmed(BSTR text)
{
    std::u16string_view view = textOf(text);
    while (!view.empty() && isBlank(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && isBlank(view.back()))
        view.remove_suffix(1);
    std::string result;
    for (char16_t c : view) {
        // Digits, signs and letters that the parsers accept are all ASCII, so one character beyond
        // it rules the text out. This also makes the narrowing cast below lossless.
        if (c > 0x7E)
            return std::nullopt;
        result.push_back(static_cast<char>(c));
    }
    return result;
}

// word must be given in lower case, because only the characters of text are folded.
bool equalsIgnoringCase(const std::string& text, const char* word)
{
    const std::size_t n = std::strlen(word);
    if (text.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// A number in text: decimal with optional sign, fraction and exponent, or "&H"/"&O" integers.
struct ParsedNumber {
    HRESULT hr = S_OK;
    bool integral = false;
    bool negative = false;
    unsigned __int128 magnitude = 0;  // when integral
    std::string cleaned;               // decimal form for the floating parsers (no leading '+')
};

// Reads the text once and leaves the choice of target to the callers. With integral set, magnitude
// and negative carry the value exactly; otherwise cleaned holds checked decimal text for
// parseFloat. Callers must test hr first, then integral, since a "&H" or "&O" number leaves
// cleaned empty.
ParsedNumber parseNumber(BSTR text)
{
    ParsedNumber p;
    const auto ascii = asciiTrimmed(text);
    if (!ascii || ascii->empty()) {
        p.hr = DISP_E_TYPEMISMATCH;
        return p;
    }
    std::string s = *ascii;
    std::size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        p.negative = s[0] == '-';
        i = 1;
    }
    // Lies above the range of each 64-bit integer type, yet far below the capacity of 128 bits. As
    // magnitude is compared after each digit, it is at most 2^65 before the next multiplication by
    // 8, 10 or 16 and cannot wrap.
    constexpr unsigned __int128 limit = static_cast<unsigned __int128>(1) << 65;
    // At least one digit must follow the prefix. A bare "&H" fails this test, falls through to the
    // decimal check and is rejected there for having no mantissa digits. A sign before the prefix
    // counts, so "-&H1F" is -31.
    if (s.size() > i + 2 && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
        const unsigned base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
        for (std::size_t k = i + 2; k < s.size(); ++k) {
            const char c = s[k];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0 || static_cast<unsigned>(d) >= base) {
                p.hr = DISP_E_TYPEMISMATCH;
                return p;
            }
            p.magnitude = p.magnitude * base + static_cast<unsigned>(d);
            if (p.magnitude > limit) {
                p.hr = DISP_E_OVERFLOW;
                return p;
            }
        }
        p.integral = true;
        return p;
    }
    // Decimal syntax check: digits [. digits] [e [sign] digits], at least one digit in the mantissa.
    std::size_t k = i;
    // Counted across both sides of the point, so ".5" and "5." pass while "." alone does not.
    std::size_t mantissaDigits = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
        ++k;
        ++mantissaDigits;
    }
    bool hasFraction = false;
    if (k < s.size() && s[k] == '.') {
        hasFraction = true;
        ++k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
            ++k;
            ++mantissaDigits;
        }
    }
    bool hasExponent = false;
    if (mantissaDigits > 0 && k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        hasExponent = true;
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        // An exponent letter needs at least one digit after its optional sign: "1e5" passes, "1e"
        // and "1e+" do not.
        const std::size_t expStart = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9')
            ++k;
        if (k == expStart) {
            p.hr = DISP_E_TYPEMISMATCH;
            return p;
        }
    }
    // Whatever the scan did not consume, such as the second point in "1.2.3" or a thousands
    // separator, makes the text no number.
    if (mantissaDigits == 0 || k != s.size()) {
        p.hr = DISP_E_TYPEMISMATCH;
        return p;
    }
    if (!hasFraction && !hasExponent) {
        for (std::size_t d = i; d < s.size(); ++d) {
            p.magnitude = p.magnitude * 10 + static_cast<unsigned>(s[d] - '0');
            // Too many digits for an exact integer is no error here. The number drops to the
            // floating form, so a 30-digit text can still become a VT_R8, while an integer target
            // reports overflow in toInteger.
            if (p.magnitude > limit) {
                p.integral = false;
                break;
            }
            p.integral = true;
        }
    }
    // substr(i) drops the sign that was read, and a minus is put back. std::from_chars accepts a
    // leading "-" but not a "+", so "+1.5" must arrive there as "1.5".
    p.cleaned = (p.negative ? "-" : "") + s.substr(i);
    return p;
}

template <class Float>
HRESULT parseFloat(const std::string& text, Float* out)
{
    // std::from_chars ignores the locale, which keeps "." the decimal point whatever the host has
    // set. The whole text must be consumed, hence the comparison of result.ptr with last.
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, *out, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    if (result.ec != std::errc() || result.ptr != last)
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

HRESULT numberFromText(BSTR text, Real* out)
{
    const ParsedNumber p = parseNumber(text);
    if (FAILED(p.hr))
        return p.hr;
    // The exact integer is used when there is one, so a long digit string such as
    // "9223372036854775807" reaches a VT_I8 without loss.
    if (p.integral) {
        const Real m = static_cast<Real>(p.magnitude);
        *out = p.negative ? -m : m;
        return S_OK;
    }
    return parseFloat(p.cleaned, out);
}

// The mantissa is a 96-bit integer, Hi32 above Lo64, and scale says how many decimal places it
// has: 1234 with scale 2 is divided by 10 twice and gives 12.34. The top bit of sign marks a
// negative value.
Real decimalValue(const DECIMAL& d)
{
    const unsigned __int128 mantissa = (static_cast<unsigned __int128>(d.Hi32) << 64) | d.Lo64;
    Real v = static_cast<Real>(mantissa);
    for (int i = 0; i < d.scale; ++i)
        v /= 10;
    return (d.sign & 0x80) ? -v : v;
}

// The numeric value of a source that has one (interfaces, VT_NULL and VT_ERROR have none).
HRESULT numberOf(const VARIANT& v, Real* out)
{
    switch (v.vt) {
    case VT_EMPTY: *out = 0; return S_OK;
    case VT_I1: *out = static_cast<signed char>(v.cVal); return S_OK;
    case VT_UI1: *out = v.bVal; return S_OK;
    case VT_I2: *out = v.iVal; return S_OK;
    case VT_UI2: *out = v.uiVal; return S_OK;
    case VT_I4: *out = v.lVal; return S_OK;
    case VT_UI4: *out = v.ulVal; return S_OK;
    case VT_INT: *out = v.intVal; return S_OK;
    case VT_UINT: *out = v.uintVal; return S_OK;
    case VT_I8: *out = v.llVal; return S_OK;
    case VT_UI8: *out = v.ullVal; return S_OK;
    case VT_R4: *out = v.fltVal; return S_OK;
    case VT_R8: *out = v.dblVal; return S_OK;
    case VT_DATE: *out = v.date; return S_OK;
    // Currency is stored as ten-thousandths, so int64 12500 reads as 1.25. The VT_CY case in
    // convert multiplies by the same factor on the way back.
    case VT_CY: *out = static_cast<Real>(v.cyVal.int64) / 10000; return S_OK;
    // A true VT_BOOL counts as -1, whichever nonzero bit pattern it holds. It therefore overflows
    // an unsigned target.
    case VT_BOOL: *out = v.boolVal != VARIANT_FALSE ? -1 : 0; return S_OK;
    case VT_DECIMAL: *out = decimalValue(v.decVal); return S_OK;
    case VT_BSTR: return numberFromText(v.bstrVal, out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

template <class Int>
HRESULT toInteger(Real v, Int* out)
{
    // NaN has to be caught here: it compares false with both limits below and would reach the cast
    // to Int, which is undefined for it.
    if (std::isnan(v))
        return DISP_E_OVERFLOW;
    // Rounding comes before the range check, so values just outside the limits are judged by their
    // rounded result. For VT_UI1, 255.4 becomes 255 and fits, 255.5 becomes 256 and overflows, and
    // -0.5 becomes 0 and fits.
    const Real r = roundHalfEven(v);
    if (r < static_cast<Real>(std::numeric_limits<Int>::min()) || r > static_cast<Real>(std::numeric_limits<Int>::max()))
        return DISP_E_OVERFLOW;
    *out = static_cast<Int>(r);
    return S_OK;
}

// ---- dates ----------------------------------------------------------------------------------------------------

constexpr double kMinDate = -657434.0;  // 0100-01-01
constexpr double kMaxDate = 2958465.0;  // 9999-12-31

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days kDateEpoch = sys_days(std::chrono::year(1899) / 12 / 30);

// The limits are widened by almost a day because the fraction extends away from zero on both
// sides: -657434.75 is still 0100-01-01, at 18:00. NaN fails both comparisons and so counts as out
// of range.
bool dateInRange(Real v)
{
    return v > kMinDate - 1 && v < kMaxDate + 1;
}

struct DateParts {
    int year, month, day, hour, minute, second;
    bool hasDate;
};

// The integer part selects the day and the absolute fraction the time, so 2.25 is 1900-01-01
// 06:00:00 and -1.25 is 1899-12-29 06:00:00. Truncation toward zero is what makes this work for
// negative days; a floor would put -1.25 on the day before.
std::optional<DateParts> splitDate(double value)
{
    if (!dateInRange(value))
        return std::nullopt;
    double whole = std::trunc(value);
    // Rounded to whole seconds because a time such as 14:30:15 has no exact binary fraction, and
    // truncating could show one second less.
    long long seconds = std::llround(std::fabs(value - whole) * 86400.0);
    if (seconds >= 86400) {
        // The fraction rounded up to midnight: the next calendar day, whichever side of the epoch.
        seconds -= 86400;
        whole += 1;
    }
    const year_month_day ymd(kDateEpoch + days(static_cast<long long>(whole)));
    DateParts parts{};
    parts.year = static_cast<int>(ymd.year());
    parts.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    // Day 0 stands for a time without a date. Values between -1 and 1 land here too, so -0.75
    // counts as the time 18:00:00.
    parts.hasDate = whole != 0;
    return parts;
}

std::string formatDate(double value, HRESULT* hr)
{
    const auto parts = splitDate(value);
    if (!parts) {
        *hr = DISP_E_OVERFLOW;
        return {};
    }
    char buffer[40];
    // A time of midnight is left out after a date: 2.0 is written "1900-01-01". Day 0 is written
    // as a time alone, even when that is "00:00:00".
    const bool hasTime = parts->hour || parts->minute || parts->second;
    if (!parts->hasDate)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts->hour, parts->minute, parts->second);
    else if (!hasTime)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts->year, parts->month, parts->day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", parts->year, parts->month, parts->day,
                      parts->hour, parts->minute, parts->second);
    *hr = S_OK;
    return buffer;
}

// Reads up to maxDigits digits at pos and moves pos past them. A further digit is left in place,
// where the caller's test for a separator or the end of the text rejects it. pos has moved even on
// failure, so a caller that wants to try another form must reset it. With the callers' limit of
// four digits, value cannot overflow.
bool readInt(const std::string& s, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits, int* out)
{
    std::size_t n = 0;
    int value = 0;
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    *out = value;
    return n >= minDigits;
}

// Seconds may be missing and then count as 0. The hour may have one digit, minutes and seconds
// need two: "9:05" passes, "9:5" does not.
bool readTime(const std::string& s, std::size_t& pos, int* hour, int* minute, int* second)
{
    *second = 0;
    if (!readInt(s, pos, 1, 2, hour) || pos >= s.size() || s[pos] != ':')
        return false;
    ++pos;
    if (!readInt(s, pos, 2, 2, minute))
        return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!readInt(s, pos, 2, 2, second))
            return false;
    }
    return *hour < 24 && *minute < 60 && *second < 60;
}

// "yyyy-mm-dd", "dd.mm.yyyy" (the system's stored form), either followed by " hh:nn[:ss]" (or "T" for ISO), or a
// time alone.
HRESULT dateFromText(BSTR text, double* out)
{
    const auto ascii = asciiTrimmed(text);
    if (!ascii || ascii->empty())
        return DISP_E_TYPEMISMATCH;
    const std::string& s = *ascii;
    std::size_t pos = 0;
    // The date defaults to the epoch day, so a text with a time alone yields day 0 plus its
    // fraction: "06:00" gives 0.25.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    bool hasDate = false;
    int first = 0;
    std::size_t start = pos;
    if (!readInt(s, pos, 1, 4, &first))
        return DISP_E_TYPEMISMATCH;
    // The digit count and the separator together decide the form: four digits and "-" start a
    // year, one or two digits and "." start a day. Neither can be confused with a time, whose
    // first separator is ":".
    const std::size_t firstDigits = pos - start;
    if (pos < s.size() && s[pos] == '-' && firstDigits == 4) {
        ++pos;
        year = first;
        if (!readInt(s, pos, 1, 2, &month) || pos >= s.size() || s[pos] != '-')
            return DISP_E_TYPEMISMATCH;
        ++pos;
        if (!readInt(s, pos, 1, 2, &day))
            return DISP_E_TYPEMISMATCH;
        hasDate = true;
    } else if (pos < s.size() && s[pos] == '.' && firstDigits <= 2) {
        ++pos;
        day = first;
        if (!readInt(s, pos, 1, 2, &month) || pos >= s.size() || s[pos] != '.')
            return DISP_E_TYPEMISMATCH;
        ++pos;
        if (!readInt(s, pos, 4, 4, &year))
            return DISP_E_TYPEMISMATCH;
        hasDate = true;
    } else {
        // Not a date, so the digits already read are given back; they may be the hour, which
        // readTime must see from the start.
        pos = 0;
    }
    if (hasDate && pos < s.size()) {
        if (s[pos] != ' ' && s[pos] != 'T')
            return DISP_E_TYPEMISMATCH;
        // Skips any run of separators. The text was trimmed, so a blank found here cannot merely
        // be trailing; something must follow it, and readTime checks what.
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T'))
            ++pos;
        if (!readTime(s, pos, &hour, &minute, &second))
            return DISP_E_TYPEMISMATCH;
    } else if (!hasDate) {
        if (!readTime(s, pos, &hour, &minute, &second))
            return DISP_E_TYPEMISMATCH;
    }
    if (pos != s.size())
        return DISP_E_TYPEMISMATCH;
    const year_month_day ymd(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day)));
    // ok() refuses days that the calendar lacks, such as 30 February, and the year limits keep the
    // result within kMinDate and kMaxDate.
    if (!ymd.ok() || year < 100 || year > 9999)
        return DISP_E_TYPEMISMATCH;
    const double whole = static_cast<double>((sys_days(ymd) - kDateEpoch).count());
    // Before the epoch the time is subtracted, since the fraction grows away from zero: 1899-12-29
    // 06:00 is -1 - 0.25 = -1.25. splitDate reads it back by the same rule.
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    *out = whole >= 0 ? whole + fraction : whole - fraction;
    return S_OK;
}

// ---- texts ----------------------------------------------------------------------------------------------------

template <class Float>
std::string formatFloat(Float value, int precision)
{
    // Catches negative zero as well, which would otherwise be written with a minus sign.
    if (value == 0)
        return "0";
    char buffer[64];
    // General format with a limited precision drops trailing zeros and hides binary noise: 0.1 as
    // a double at 15 digits is written "0.1". Large values take an exponent, such as 1e+20, whose
    // letter is raised to "E" below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string s(buffer, result.ptr);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

// The whole part and the four decimal places are written separately with integer arithmetic, so no
// rounding takes place. For -12500 the magnitude is 12500, the whole part 1 and the fraction
// ".2500", which is trimmed to ".25" and gives "-1.25".
std::string formatCurrency(LONGLONG value)
{
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest LONGLONG has no positive counterpart and negating it
    // as signed would be undefined.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    std::string s = std::to_string(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%04u", fraction);
        std::string f = digits;
        // A nonzero fraction has at least one nonzero digit, so the loop stops before it reaches
        // the point.
        while (f.back() == '0')
            f.pop_back();
        s += f;
    }
    return negative ? "-" + s : s;
}

// Works on the digits themselves instead of decimalValue, so all 96 bits of the mantissa appear
// exactly in the text.
std::string formatDecimal(const DECIMAL& d)
{
    unsigned __int128 mantissa = (static_cast<unsigned __int128>(d.Hi32) << 64) | d.Lo64;
    std::string digits;
    // A do loop, so that a zero mantissa still yields the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa);
    if (d.scale) {
        // Pads until a digit is left in front of the point: mantissa 5 with scale 2 becomes "005"
        // and then "0.05". The trimming below turns 1200 with scale 2 from "12.00" into "12".
        while (digits.size() <= d.scale)
            digits.insert(digits.begin(), '0');
        digits.insert(digits.end() - d.scale, '.');
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    // A zero with the sign bit set is written without the minus.
    return ((d.sign & 0x80) && digits != "0" ? "-" : "") + digits;
}

HRESULT formatText(const VARIANT& v, USHORT flags, std::string* out)
{
    HRESULT hr = S_OK;
    switch (v.vt) {
    case VT_EMPTY: out->clear(); break;
    case VT_I1: *out = std::to_string(static_cast<signed char>(v.cVal)); break;
    case VT_UI1: *out = std::to_string(v.bVal); break;
    case VT_I2: *out = std::to_string(v.iVal); break;
    case VT_UI2: *out = std::to_string(v.uiVal); break;
    case VT_I4: *out = std::to_string(v.lVal); break;
    case VT_UI4: *out = std::to_string(v.ulVal); break;
    case VT_INT: *out = std::to_string(v.intVal); break;
    case VT_UINT: *out = std::to_string(v.uintVal); break;
    case VT_I8: *out = std::to_string(v.llVal); break;
    case VT_UI8: *out = std::to_string(v.ullVal); break;
    // Seven and fifteen significant digits are the usual display precision of float and double;
    // the text need not read back as the identical value.
    case VT_R4: *out = formatFloat(v.fltVal, 7); break;
    case VT_R8: *out = formatFloat(v.dblVal, 15); break;
    case VT_CY: *out = formatCurrency(v.cyVal.int64); break;
    case VT_DECIMAL: *out = formatDecimal(v.decVal); break;
    case VT_DATE: *out = formatDate(v.date, &hr); break;
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            *out = v.boolVal != VARIANT_FALSE ? "True" : "False";
        else
            *out = v.boolVal != VARIANT_FALSE ? "-1" : "0";
        break;
    default: return DISP_E_TYPEMISMATCH;
    }
    return hr;
}

// Widening char by char is correct only for ASCII, which is all the formatters here produce. out
// keeps its VT_EMPTY tag when the allocation fails.
HRESULT newBstr(const std::string& ascii, VARIANT* out)
{
    const std::u16string wide(ascii.begin(), ascii.end());
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!text)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = text;
    return S_OK;
}

// ---- the conversion -------------------------------------------------------------------------------------------

// in: a value (no VT_BYREF), different in type from vt. out: empty on entry, the converted value on success.
HRESULT convert(const VARIANT& in, USHORT flags, VARTYPE vt, VARIANT* out, int depth);

// Reads the object's default property and converts that instead. A depth above 0 means the value
// at hand already came from such a property; refusing it then keeps objects that return objects
// from recursing without end. Any failure of Invoke is reported as a type mismatch, whatever code
// the object returned.
HRESULT viaValueProperty(const VARIANT& in, USHORT flags, VARTYPE vt, VARIANT* out, int depth)
{
    if ((flags & VARIANT_NOVALUEPROP) || !in.pdispVal || depth > 0)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    const HRESULT got = in.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                            &none, &value, nullptr, nullptr);
    if (FAILED(got)) {
        VariantClear(&value);
        return DISP_E_TYPEMISMATCH;
    }
    // Tested before convert is called, so an object whose value already has the target type
    // succeeds even where convert has no path, as with VT_DECIMAL.
    if (value.vt == vt) {
        *out = value;  // ownership moves to out
        return S_OK;
    }
    const HRESULT hr = (value.vt & (VT_BYREF | VT_ARRAY)) ? DISP_E_TYPEMISMATCH
                                                         : convert(value, flags, vt, out, depth + 1);
    VariantClear(&value);
    return hr;
}

HRESULT convert(const VARIANT& in, USHORT flags, VARTYPE vt, VARIANT* out, int depth)
{
    // Any source may become VT_EMPTY; out is empty on entry, so nothing has to be written.
    if (vt == VT_EMPTY)
        return S_OK;
    if (vt == VT_NULL)
        return in.vt == VT_EMPTY ? (out->vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    // Arrays are not converted element by element. An array whose type equals the target does not
    // get this far, as VariantChangeType moves it across unchanged.
    if ((vt & VT_ARRAY) || (in.vt & VT_ARRAY))
        return DISP_E_TYPEMISMATCH;

    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (in.vt == VT_EMPTY) {
            out->vt = vt;
            out->punkVal = nullptr;
            return S_OK;
        }
        if (in.vt != VT_UNKNOWN && in.vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        void* target = nullptr;
        // A null interface pointer converts to a null one of the other type without a call.
        // Otherwise QueryInterface returns a reference of its own, which out then owns.
        if (in.punkVal) {
            const HRESULT hr = in.punkVal->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &target);
            if (FAILED(hr))
                return hr;
        }
        out->vt = vt;
        out->punkVal = static_cast<IUnknown*>(target);
        return S_OK;
    }

    // Must stand before the next test, because an object's value property may still supply a
    // VT_ERROR or VT_DECIMAL that the test would refuse as a target.
    if (in.vt == VT_DISPATCH)
        return viaValueProperty(in, flags, vt, out, depth);
    if (in.vt == VT_NULL || in.vt == VT_ERROR || in.vt == VT_UNKNOWN || vt == VT_ERROR || vt == VT_DECIMAL)
        return DISP_E_TYPEMISMATCH;

    if (vt == VT_BSTR) {
        std::string text;
        const HRESULT hr = formatText(in, flags, &text);
        return FAILED(hr) ? hr : newBstr(text, out);
    }

    // Other texts fall through to the numeric path, so "0" becomes false and "-3" true, while a
    // word such as "yes" ends in a type mismatch.
    if (vt == VT_BOOL && in.vt == VT_BSTR) {
        const auto word = asciiTrimmed(in.bstrVal);
        if (word && (equalsIgnoringCase(*word, "true") || equalsIgnoringCase(*word, "false"))) {
            out->vt = VT_BOOL;
            out->boolVal = equalsIgnoringCase(*word, "true") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }

    // A text must be a written date or time here; a plain day number such as "45000" is refused,
    // though the same number in a numeric VARIANT converts.
    if (vt == VT_DATE && in.vt == VT_BSTR) {
        double date = 0;
        const HRESULT hr = dateFromText(in.bstrVal, &date);
        if (FAILED(hr))
            return hr;
        out->vt = VT_DATE;
        out->date = date;
        return S_OK;
    }

    // Texts to floating types are parsed straight into the target type: going through long double first could
    // round twice.
    if (in.vt == VT_BSTR && (vt == VT_R8 || vt == VT_R4)) {
        const ParsedNumber p = parseNumber(in.bstrVal);
        if (FAILED(p.hr))
            return p.hr;
        // Integral texts go on to the numeric path below, where their value is already held as an
        // integer.
        if (!p.integral) {
            HRESULT hr;
            if (vt == VT_R8)
                hr = parseFloat(p.cleaned, &out->dblVal);
            else
                hr = parseFloat(p.cleaned, &out->fltVal);
            if (SUCCEEDED(hr))
                out->vt = vt;
            return hr;
        }
    }

    Real value = 0;
    HRESULT hr = numberOf(in, &value);
    if (FAILED(hr))
        return hr;
    switch (vt) {
    case VT_I1: {
        signed char c = 0;
        hr = toInteger(value, &c);
        out->cVal = static_cast<char>(c);
        break;
    }
    case VT_UI1: hr = toInteger(value, &out->bVal); break;
    case VT_I2: hr = toInteger(value, &out->iVal); break;
    case VT_UI2: hr = toInteger(value, &out->uiVal); break;
    case VT_I4: hr = toInteger(value, &out->lVal); break;
    case VT_UI4: hr = toInteger(value, &out->ulVal); break;
    case VT_INT: hr = toInteger(value, &out->intVal); break;
    case VT_UINT: hr = toInteger(value, &out->uintVal); break;
    case VT_I8: hr = toInteger(value, &out->llVal); break;
    case VT_UI8: hr = toInteger(value, &out->ullVal); break;
    case VT_R4:
        // Checked before the cast because converting a finite value beyond the target's range is
        // undefined. Infinities and NaN skip the check and are passed on as they are.
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
            hr = DISP_E_OVERFLOW;
        else
            out->fltVal = static_cast<float>(value);
        break;
    case VT_R8:
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<double>::max())
            hr = DISP_E_OVERFLOW;
        else
            out->dblVal = static_cast<double>(value);
        break;
    // Scaled first and rounded afterwards, so half-to-even applies to the fourth decimal place:
    // 0.03125 becomes 312.5, rounds to 312 and is stored as 0.0312.
    case VT_CY: hr = toInteger(value * 10000, &out->cyVal.int64); break;
    case VT_DATE:
        if (!dateInRange(value))
            hr = DISP_E_OVERFLOW;
        else
            out->date = static_cast<double>(value);
        break;
    case VT_BOOL: out->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: return DISP_E_BADVARTYPE;
    }
    // The tag is written last. Until then out is VT_EMPTY, and clearing it after a failure ignores
    // whatever the value field holds.
    if (SUCCEEDED(hr))
        out->vt = vt;
    return hr;
}

} // namespace

extern "C" {

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (!isValidVariantType(source->vt))
        return DISP_E_BADVARTYPE;
    // A VT_BYREF target is refused because the result would have to point to storage that nobody
    // provides.
    if ((vt & VT_BYREF) || (!isValidVariantType(vt) && vt != VT_EMPTY && vt != VT_NULL))
        return DISP_E_BADVARTYPE;
    VARIANT in;
    VariantInit(&in);
    // Converting from a private copy is what lets dest and source be the same VARIANT. It also
    // resolves VT_BYREF, so convert sees plain values.
    HRESULT hr = VariantCopyInd(&in, source);
    if (FAILED(hr))
        return hr;
    VARIANT out;
    VariantInit(&out);
    if (in.vt == vt) {
        // The bytes move to out and in is reset without being cleared; clearing it would free the
        // string, array or reference that out now owns.
        out = in;
        VariantInit(&in);
    } else {
        hr = convert(in, flags, vt, &out, 0);
        VariantClear(&in);
        if (FAILED(hr)) {
            VariantClear(&out);
            return hr;
        }
    }
    // dest is touched for the first time here, after everything that can fail in the conversion.
    // If it cannot be cleared, as with a locked array, replaceVariant frees out and returns the
    // error.
    return com::detail::replaceVariant(dest, &out);
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID, USHORT flags, VARTYPE vt)
{
    return VariantChangeType(dest, source, flags, vt);
}

} // extern "C"
