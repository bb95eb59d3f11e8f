/*
 * Converts text one code point at a time: decodeUtf8 reads a value and moves the caller's index,
 * appendUtf8 writes one. isValidUtf8 and utf8ToUtf16 share that decoder, so the text one rejects
 * is exactly the text in which the other puts replacements. The UTF-16 side pairs surrogates by
 * the same rule in both the check and the conversion. No state is kept between calls.
 */
#include "platform/registry/utf.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value starting at text[i]; advances i past it (past one byte when malformed).
char32_t decodeUtf8(std::string_view text, std::size_t& i, bool& ok)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    ok = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t length;
    char32_t value;
    // Smallest value that needs this sequence length; anything below it is an overlong form. C0
    // 80, for example, decodes to 0, which is under 0x80, and is refused.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        value = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        value = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        value = b0 & 0x07;
        // Stray continuation bytes (0x80-0xBF) and lead bytes from 0xF8 up match none of the
        // patterns and end in the last branch.
        minimum = 0x10000;
    } else {
        ok = false;
        ++i;
        return kReplacement;
    }
    // Must come before the loop, which reads up to length - 1 bytes past i without a check of its
    // own.
    if (i + length > text.size()) {
        ok = false;
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ok = false;
            // Skipping only the lead byte lets the next call retry the byte that broke the
            // sequence: E2 41 gives U+FFFD and then "A", so no valid character is swallowed.
            ++i;
            return kReplacement;
        }
        value = (value << 6) | (b & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ok = false;
        ++i;
        return kReplacement;
    }
    i += length;
    return value;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result: a UTF-8 byte never yields more than one UTF-16 unit, malformed
    // bytes included.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool ok;
        const char32_t c = decodeUtf8(text, i, ok);
        if (c >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, whose top
            // bits 0x3D give D83D and low bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Only a starting size: a single unit can take three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            // The low half is already used; without this step it would be seen again as a lone
            // surrogate.
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        bool ok;
        decodeUtf8(text, i, ok);
        if (!ok)
            return false;
    }
    return true;
}

bool isValidUtf16(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHigh(text[i])) {
            if (i + 1 >= text.size() || !isLow(text[i + 1]))
                return false;
            ++i;
        } else if (isLow(text[i])) {
            return false;
        }
    }
    return true;
}

std::u16string cp1252ToUtf16(std::string_view text)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Outside 0x80-0x9F, Windows-1252 equals Latin-1, so the byte value is the code point.
        out += (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}
