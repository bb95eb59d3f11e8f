// UTF-8 <-> UTF-16 conversion shared by the registry and the COM runtime.
#include "platform/registry/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, ConvertsBothWaysIncludingSurrogatePairs)
{
    // One character for each UTF-8 length from 1 to 4 bytes: 10 bytes in all, and 5 UTF-16 units
    // because U+1F600 takes a surrogate pair.
    const std::string utf8 = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, ä, €, U+1F600
    const std::u16string utf16 = u"a\u00E4\u20AC\U0001F600";
    EXPECT_EQ(utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(utf16ToUtf8(utf16), utf8);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_TRUE(isValidUtf16(utf16));
}

TEST(Utf, MalformedInputBecomesReplacementCharacters)
{
    // A byte that cannot belong to a valid sequence gets its own U+FFFD: 0xC0 never starts one and
    // 0xAF is then a stray continuation, hence two.
    const struct {
        std::string in;
        std::u16string out;
    } utf8Cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},              // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const auto& c : utf8Cases) {
        EXPECT_EQ(utf8ToUtf16(c.in), c.out);
        EXPECT_FALSE(isValidUtf8(c.in));
    }
    // A low surrogate without a high one before it, and a high one at the end. The final 0
    // terminates the string.
    const char16_t lone[] = {u'x', 0xDC00, u'y', 0xD800, 0};
    EXPECT_EQ(utf16ToUtf8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
    EXPECT_FALSE(isValidUtf16(lone));
}

TEST(Utf, WindowsCodePage)
{
    // 0x80 and 0x9F differ from Latin-1 in this code page; 0xA0 and 0xFF do not.
    EXPECT_EQ(cp1252ToUtf16("\x80\x9F\xA0\xFF"), u"\u20AC\u0178\u00A0\u00FF");
}

} // namespace
