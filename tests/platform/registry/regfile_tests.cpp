// The REGEDIT4 text form: the exact bytes of an export, and what the reader accepts and refuses.
#include "platform/registry/RegFile.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Checks both directions of the REGEDIT4 text form. The export tests fill a registry of their own
// through RegKey and compare the text from exportRegText. Most import tests call parseRegText
// alone, which turns text into a list of keys without a registry, and compare either that list or
// the message of the RegFileError. The last two go on to applyRegKeys and importRegFile and check
// that a failure leaves the registry unchanged.
std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    // Byte i holds the value i, so a lost, doubled or swapped byte is visible in the hex text;
    // counting(60) ends in 3b.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// Used both to create the branch and to export it, so the header in the expected text follows from
// this path.
const RegPath kBranch{HKEY_CURRENT_USER, u"Software\\Corvath\\Test"};

TEST(RegFileExport, SmallBranchByteForByte)
{
    testenv::ScopedRegistry registry;
    RegKey key = RegKey::create(HKEY_CURRENT_USER, kBranch.subKey);
    // The empty name is the default value, exported as "@". It comes first because it was written
    // first; values keep their order of writing.
    key.writeString(u"", u"default");
    key.writeString(u"Path", u"C:\\dir \"quoted\"");
    key.writeDword(u"Count", 42);
    // Sixty bytes give three lines of 26, 25 and 9 bytes.
    key.writeValue(u"Blob", REG_BINARY, counting(60));
    key.writeString(u"Expand", u"%A%", REG_EXPAND_SZ);
    // Ten bytes: "a" and its zero, "b" and its zero, then one more zero that ends the list.
    key.writeValue(u"Multi", REG_MULTI_SZ, regMultiTextData({u"a", u"b"}));
    // A quote and a backslash in a value name are escaped just as in text. The eight bytes are the
    // number 1, low byte first.
    key.writeValue(u"Na\"me\\", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
    // Two bytes are no complete DWORD, so the export cannot use the dword: form and falls back to
    // hex(4), which keeps the odd length.
    key.writeValue(u"Short", REG_DWORD, {1, 2});
    // One UTF-16 character without a closing zero. Quoted text could not show that the zero is
    // missing, so the value is exported as hex(1).
    key.writeValue(u"NoZero", REG_SZ, {'x', 0});
    RegKey::create(key.get(), u"Sub").writeString(u"x", u"y");

    const std::string expected =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Corvath\\Test]\r\n"
        "@=\"default\"\r\n"
        "\"Path\"=\"C:\\\\dir \\\"quoted\\\"\"\r\n"
        "\"Count\"=dword:0000002a\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n"
        "1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32,\\\r\n"
        "33,34,35,36,37,38,39,3a,3b\r\n"
        "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        "\"Na\\\"me\\\\\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"Short\"=hex(4):01,02\r\n"
        "\"NoZero\"=hex(1):78,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Corvath\\Test\\Sub]\r\n"
        "\"x\"=\"y\"\r\n";
    EXPECT_EQ(exportRegText(kBranch), expected);
}

TEST(RegFileExport, BinaryWrapsAfterEveryTwentyFifthByte)
{
    testenv::ScopedRegistry registry;
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> perLine;
    };
    // The first line takes up to 26 bytes and the following ones up to 25. The sizes sit on both
    // sides of each break: 26 still fits on one line, 27 starts a second, 51 fills it and 52
    // starts a third.
    for (const Case& c : {Case{0, {0}}, Case{26, {26}}, Case{27, {26, 1}}, Case{51, {26, 25}}, Case{52, {26, 25, 1}}}) {
        // Each turn overwrites the same value, so the exported key holds nothing but the current
        // case.
        RegKey::create(HKEY_CURRENT_USER, u"Software\\Wrap").writeValue(u"b", REG_BINARY, counting(c.bytes));
        const std::string text = exportRegText({HKEY_CURRENT_USER, u"Software\\Wrap"});
        // Skips the 8 characters of "b"=hex: so that the first line is measured like the others,
        // by its bytes alone.
        const std::string body = text.substr(text.find("\"b\"=hex:") + 8);
        std::vector<std::size_t> perLine;
        std::size_t start = 0;
        while (start < body.size()) {
            const std::size_t end = body.find("\r\n", start);
            const std::string line = body.substr(start, end - start);
            // A last line of n bytes has 3n - 1 characters, and a continued one has 3n + 1 with
            // its comma and backslash; both give n. For 26 bytes that is (79 + 1) / 3 or (79 + 2 +
            // 1) / 3, each 26 in whole numbers.
            perLine.push_back(line.empty() ? 0 : (line.size() + 1) / 3);
            start = end + 2;
        }
        EXPECT_EQ(perLine, c.perLine) << c.bytes << " bytes";
    }
}

TEST(RegFileExport, MissingKeyGivesOnlyItsHeader)
{
    testenv::ScopedRegistry registry;
    // A missing key is not an error for the export function. The reg tool's own export refuses
    // such a key, as its tests show.
    EXPECT_EQ(exportRegText({HKEY_CURRENT_USER, u"Software\\None"}),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\None]\r\n");
}

TEST(RegFileImport, ReadsFilesOfOtherToolsToo)
{
    // LF line ends, indented continuation, comments, upper-case hex, a text with a line break inside.
    const std::string text =
        "REGEDIT4\n"
        "; a comment\n"
        "[HKEY_LOCAL_MACHINE\\Software\\X]  \n"
        "\"bin\"=hex:01,02,\\\n"
        "  0A,ff\n"
        "\"two lines\"=\"first\nsecond\"\n"
        "@=dword:FFFFFFFF ; trailing comment\n"
        "\n"
        "[HKCU\\Software\\Y]\n";
    const auto keys = parseRegText(text);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].path.root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(keys[0].path.subKey, u"Software\\X");
    ASSERT_EQ(keys[0].values.size(), 3u);
    // The bytes on both sides of the continued line form one value; the indentation is skipped.
    EXPECT_EQ(keys[0].values[0].data, (std::vector<std::uint8_t>{1, 2, 10, 255}));
    // The line break within the quotes belongs to the text, so the value does not end at the first
    // line.
    EXPECT_EQ(toRegText(keys[0].values[1].data), u"first\nsecond");
    EXPECT_EQ(keys[0].values[2].name, u"");
    // A dword is stored as four bytes, and the comment behind it is dropped.
    EXPECT_EQ(keys[0].values[2].data, (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(keys[1].path.root, HKEY_CURRENT_USER);
}

TEST(RegFileImport, WindowsCodePageFileIsDecoded)
{
    // The bytes 80, 84 and 93 are printable in Windows-1252 but control characters in Latin-1, so
    // the test tells the two apart. As placed here they are not valid UTF-8 either.
    const auto keys = parseRegText("REGEDIT4\r\n[HKEY_CURRENT_USER\\S]\r\n\"Preis\"=\"5 \x80 f\xFCr \x84x\x93\"\r\n");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(toRegText(keys[0].values[0].data), u"5 \u20AC f\u00FCr \u201Ex\u201C");
}

TEST(RegFileImport, FaultyFilesNameTheLineAndChangeNothing)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Windows Registry Editor Version 5.00\r\n", "line 1: not a REGEDIT4 file"},
        {"REGEDIT4\r\n\"v\"=\"x\"\r\n", "line 2: a value before the first key"},
        {"REGEDIT4\r\n[HKEY_USERS\\x]\r\n", "line 2: unknown hive"},
        {"REGEDIT4\r\n[HKCU\\x\r\n", "line 2: a key line without"},
        {"REGEDIT4\r\n[-HKCU\\x]\r\n", "line 2: deleting keys"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=-\r\n", "line 3: deleting values"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=hex:1g\r\n", "line 3: unexpected text after the value"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=hex:123\r\n", "line 3: too many hex digits"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=dword:123456789\r\n", "line 3: too many hex digits"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=\"open\r\n", "line 4: a text without its closing quote"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"\r\n", "line 3: \"=\" expected"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=hex:01,\\\r\n", "line 3: the continuation line is missing"},
        {"REGEDIT4\r\n[HKCU\\x]\r\n\"v\"=str\r\n", "line 3: unknown value data"},
    };
    for (const auto& c : cases) {
        try {
            parseRegText(c.text);
            // Records the failure and goes on, so one run shows every text that was wrongly
            // accepted.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RegFileError& e) {
            // Compares just the start of the message, so that wording after it may vary.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// Names the registry cannot hold are refused while reading, so that nothing is written; the message quotes at
// most the first 80 characters of a name.
TEST(RegFileImport, NamesBeyondTheRegistrysLimitsAreRefusedWhileReading)
{
    // Both names are one character over their limits of 255 and 16383.
    const std::string longKey(256, 'k');
    const std::string longValue(16384, 'v');
    // std::string instead of a char pointer, because two cases hold a NUL that would cut a C
    // string short. In the messages such a NUL appears as \0. The long key path is cut after 80
    // characters: 22 for "HKEY_CURRENT_USER\Imp\" and 58 of the k's.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"REGEDIT4\r\n[HKCU\\Imp\\\\Bad]\r\n", "line 2: a key name in \"HKEY_CURRENT_USER\\Imp\\\\Bad\" is empty"},
        {"REGEDIT4\r\n[HKCU\\\\Imp]\r\n", "line 2: a key name in \"HKEY_CURRENT_USER\\\\Imp\" is empty"},
        {"REGEDIT4\r\n[HKCU\\Imp\\\\]\r\n", "line 2: a key name in \"HKEY_CURRENT_USER\\Imp\\\" is empty"},
        {"REGEDIT4\r\n[HKCU\\Imp\\" + longKey + "]\r\n",
         "line 2: a key name in \"HKEY_CURRENT_USER\\Imp\\" + std::string(58, 'k') +
             "...\" is longer than 255 characters"},
        {"REGEDIT4\r\n[HKCU\\Imp\\a" + std::string(1, '\0') + "b]\r\n",
         "line 2: a key name in \"HKEY_CURRENT_USER\\Imp\\a\\0b\" holds a NUL character"},
        {"REGEDIT4\r\n[HKCU\\Imp]\r\n\"" + longValue + "\"=\"x\"\r\n",
         "line 3: the value name \"" + std::string(80, 'v') + "...\" is longer than 16383 characters"},
        {"REGEDIT4\r\n[HKCU\\Imp]\r\n\"a" + std::string(1, '\0') + "b\"=\"x\"\r\n",
         "line 3: the value name \"a\\0b\" holds a NUL character"},
    };
    for (const auto& c : cases) {
        try {
            parseRegText(c.text);
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const RegFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Exactly at the limits is fine.
    const auto keys = parseRegText("REGEDIT4\r\n[HKCU\\" + std::string(255, 'k') + "]\r\n\"" +
                                   std::string(16383, 'v') + "\"=\"x\"\r\n");
    // The hive is not counted in the 255 characters of the key name.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].values.at(0).name.size(), 16383u);
}

// The whole import is one transaction: a failure while it is written leaves the registry as it was.
TEST(RegFileImport, AFailureWhileWritingWritesNothing)
{
    testenv::ScopedRegistry registry;
    RegKey::create(HKEY_CURRENT_USER, u"Software\\Imp").writeString(u"kept", u"old");
    std::vector<RegFileKey> keys(2);
    // The keys are built by hand, which bypasses the name checks of parseRegText; this way the
    // fault turns up during writing.
    keys[0].path = RegPath{HKEY_CURRENT_USER, u"Software\\Imp\\Good"};
    keys[0].values.push_back(RegValue{u"a", REG_SZ, regTextData(u"1")});
    keys[1].path = RegPath{HKEY_CURRENT_USER, u"Software\\Imp"};
    keys[1].values.push_back(RegValue{u"kept", REG_SZ, regTextData(u"new")});
    // The faulty value comes last, after a new key and an overwritten value, so there is something
    // to roll back.
    keys[1].values.push_back(RegValue{std::u16string(16384, u'v'), REG_SZ, regTextData(u"2")});
    try {
        applyRegKeys(keys);
        FAIL() << "accepted";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), ERROR_INVALID_PARAMETER);
        EXPECT_NE(std::string(e.what()).find("nothing was written"), std::string::npos) << e.what();
        // The message must shorten the name of 16384 characters instead of quoting it in full.
        EXPECT_LT(std::string(e.what()).size(), 400u) << e.what();
    }
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Imp\\Good"));
    // The old text shows that an overwritten value is restored too, not just that new keys vanish.
    EXPECT_EQ(RegKey::open(HKEY_CURRENT_USER, u"Software\\Imp").readString(u"kept"), u"old");
}

TEST(RegFileImport, FaultLateInTheFileWritesNothingBeforeIt)
{
    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    const std::string file = dir.file("bad.reg");
    std::ofstream(file, std::ios::binary) << "REGEDIT4\r\n\r\n[HKCU\\Software\\Before]\r\n\"a\"=\"b\"\r\n"
                                             "\r\n[HKCU\\Software\\After]\r\n\"c\"=oops\r\n";
    try {
        importRegFile(file);
        FAIL() << "accepted";
    } catch (const RegFileError& e) {
        EXPECT_STREQ(e.what(), "line 7: unknown value data");
    }
    // The first key is faultless and stands before the error, so its absence shows that the whole
    // text is read before writing starts.
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Before"));
    EXPECT_THROW(importRegFile(dir.file("missing.reg")), RegFileError);
}

} // namespace
