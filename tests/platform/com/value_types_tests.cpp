// GUIDs, BSTRs and the text conversions: the forms other modules and the registry rely on.

#include "platform/com/Holders.h"
#include "platform/com/combase.h"
#include "platform/com/guid.h"

#include <gtest/gtest.h>

namespace {

// Checks the basic value types: GUID parsing and formatting, the memory layout and ownership of
// BSTRs, UTF-8 and UTF-16 conversion, and HRESULT mapping and messages. The lower-case sample GUID
// is the shared input of the GUID tests, which compare its fields, its text form and the way back.
// The C-style functions and the com:: helpers are tested side by side because they must agree on
// the same forms.
constexpr GUID kSample = com::guidLiteral("{95749e31-9eb1-4c86-84ce-2e7c8cb0b85e}");

TEST(Guid, ParsesBothCasesAndFormatsUpperCaseInBraces)
{
    EXPECT_EQ(kSample.Data1, 0x95749E31u);
    EXPECT_EQ(kSample.Data2, 0x9EB1);
    EXPECT_EQ(kSample.Data3, 0x4C86);
    const BYTE tail[8] = {0x84, 0xCE, 0x2E, 0x7C, 0x8C, 0xB0, 0xB8, 0x5E};
    EXPECT_EQ(0, std::memcmp(kSample.Data4, tail, 8));
    EXPECT_EQ(com::guidToString(kSample), u"{95749E31-9EB1-4C86-84CE-2E7C8CB0B85E}");
    EXPECT_EQ(com::parseGuid(com::guidToString(kSample)), kSample);

    // The text has 32 digits, 4 hyphens and 2 braces, which makes 38 characters, and the
    // terminating zero makes 39. The return value counts that zero too.
    OLECHAR buffer[39];
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{95749E31-9EB1-4C86-84CE-2E7C8CB0B85E}");
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0) << "a buffer without room for the zero is refused";
}

TEST(Guid, RejectsMalformedText)
{
    // Apart from the empty text, each entry breaks one rule: missing braces, a digit too few, a
    // digit too many, an underscore for a hyphen, a letter that is no hex digit, and a leading
    // blank.
    for (const char16_t* text : {u"", u"95749E31-9EB1-4C86-84CE-2E7C8CB0B85E", u"{95749E31-9EB1-4C86-84CE-2E7C8CB0B85}",
                                 u"{95749E31-9EB1-4C86-84CE-2E7C8CB0B85EE}", u"{95749E31-9EB1-4C86-84CE_2E7C8CB0B85E}",
                                 u"{95749E3G-9EB1-4C86-84CE-2E7C8CB0B85E}", u" {95749E31-9EB1-4C86-84CE-2E7C8CB0B85E}"}) {
        EXPECT_FALSE(com::parseGuid(std::u16string_view(text))) << com::utf16ToUtf8(text);
        CLSID clsid;
        EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
        IID iid;
        // The same bad text gives a different code here than from CLSIDFromString, so callers
        // cannot test for one code for both.
        EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
    }
    // Starts as a real GUID so that the null GUID below must come from the call.
    IID iid = kSample;
    EXPECT_EQ(IIDFromString(nullptr, &iid), S_OK);
    EXPECT_EQ(iid, IID_NULL);
}

TEST(Guid, StringFromClsidUsesTaskMemory)
{
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
    EXPECT_EQ(std::u16string(text), com::guidToString(kSample));
    CoTaskMemFree(text);
}

TEST(Bstr, KeepsLengthPrefixEmbeddedZerosAndTreatsNullAsEmpty)
{
    const char16_t chars[] = {u'a', 0, u'b'};
    // The explicit length carries the text past its embedded zero; SysAllocString would stop after
    // the first character.
    BSTR s = SysAllocStringLen(chars, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    DWORD prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u) << "byte count just before the characters";
    EXPECT_EQ(s[3], 0) << "terminated beyond its length";
    EXPECT_EQ(s[1], 0);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);

    // Three bytes hold only one whole two-byte character, so the character length rounds down
    // while the byte length stays exact.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    // Reallocation from a text inside the old string.
    EXPECT_TRUE(SysReAllocString(&s, s + 2));
    EXPECT_EQ(com::BStr::view(s), u"b");
    SysFreeString(s);
}

TEST(Utf, RoundTripsAndReplacesMalformedInput)
{
    // The literal is split before the e because a hex escape takes every hex digit that follows
    // it, and e is one.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::u16string wide = com::utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Grüße € \U0001F600");
    EXPECT_EQ(com::utf16ToUtf8(wide), text);

    EXPECT_EQ(com::utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(com::utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong form";
    // These bytes would decode to U+D800. Each rejected byte gives its own replacement character,
    // hence three here and two for the overlong pair above.
    EXPECT_EQ(com::utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "encoded surrogate";
    EXPECT_EQ(com::utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(BStrHolder, OwnsCopiesAndHandsOver)
{
    com::BStr a(u"text");
    com::BStr b = a;
    EXPECT_NE(a.get(), b.get()) << "a copy is a new string";
    EXPECT_EQ(b.view(), u"text");

    // After detach() the caller owns the string; attached() passes that duty to c without copying,
    // so raw must not be freed here.
    BSTR raw = b.detach();
    EXPECT_EQ(b.get(), nullptr);
    com::BStr c = com::BStr::attached(raw);
    EXPECT_EQ(c.toUtf8(), "text");

    // put() frees what was held before the callee writes.
    *c.put() = SysAllocString(u"other");
    EXPECT_EQ(c.view(), u"other");
    EXPECT_EQ(com::BStr::fromUtf8("\xC3\xA4").view(), u"ä");
    EXPECT_TRUE(com::BStr().empty());
}

TEST(HResult, MessagesAndWin32Mapping)
{
    EXPECT_EQ(HRESULT_FROM_WIN32(2), static_cast<HRESULT>(0x80070002));
    // Zero means success and must stay S_OK, whereas error 2 gains the failure bit and facility 7
    // and becomes 0x80070002.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_EQ(com::hresultMessage(REGDB_E_CLASSNOTREG), u"Class not registered");
    // A code without a known message falls back to its hexadecimal value.
    EXPECT_EQ(com::hresultMessage(static_cast<HRESULT>(0x80041234)), u"Error 0x80041234");
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_UNEXPECTED));
}

} // namespace
