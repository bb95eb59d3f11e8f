// TIniFile32: text and binary forms, damaged files, the cache and case rules, line editing, typed values and
// safe saving.
#include "foundation/FormatSettings.h"
#include "foundation/IniFiles32.h"
#include "foundation/IniText_p.h"
#include "foundation/crc32.h"
#include "foundation/pak.h"

#include "tests/foundation/storage_support.h"
#include "tests/support/Mounts.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Copies the bytes because the offset need not be aligned for an integer. The caller makes sure
// that four bytes are there, and the value is right on a little-endian machine.
std::uint32_t le32(const QByteArray& a, int at)
{
    std::uint32_t v;
    std::memcpy(&v, a.constData() + at, 4);
    return v;
}

void appendLe32(QByteArray& a, std::uint32_t v) { a.append(reinterpret_cast<const char*>(&v), 4); }

// A binary INI file as the format describes it, from raw text bytes (with or without byte-order mark).
QByteArray binaryIni(const QByteArray& pText)
{
    // The text is compressed into a buffer of its own size, cut to the length returned and then
    // scrambled. In the finished file the body starts at offset 32, after 4 bytes of signature, 4
    // of header length, 20 of header and 4 of text length.
    QByteArray body(pText.size(), '\0');
    body.truncate(pakCompress(pText.constData(), body.data(), int(pText.size())));
    pakScramble(body.data(), int(body.size()));
    QByteArray header(20, '\0');
    // The checksum runs over the header while it is still all zeros and then over the scrambled
    // body. It is put into the first four header bytes only afterwards; storing it earlier would
    // change the sum. The text length that follows the header is not covered.
    const std::uint32_t crc = crc32Update(body.constData(), crc32Buf(header.constData(), 20), std::size_t(body.size()));
    std::memcpy(header.data(), &crc, 4);
    QByteArray file;
    appendLe32(file, 0xF001);
    appendLe32(file, 20);
    file += header;
    appendLe32(file, std::uint32_t(pText.size()));
    return file + body;
}

// Gives each test its own folder and a recorder for message boxes, so a test can check that an
// error was shown, or that none was.
class IniFileTest : public testing::Test {
protected:
    QString file(const char* pName) const { return qpath(dir.file(pName)); }
    testenv::TempDir dir;
    TBoxRecorder boxes;
};

} // namespace

TEST_F(IniFileTest, TextFormRoundTripKeepsUmlautsAndEncoding)
{
    const QString name = file("plain.ini");
    {
        TIniFile32 ini(name);
        ini.WriteString("Kunde", "Name", "Müller");
        ini.WriteString("Kunde", "Ort", "Köln");
    }
    // The text form is UTF-8 without a byte-order mark, and lines end with CR LF.
    EXPECT_EQ(readFileBytes(name), QByteArray("[Kunde]\r\nName=M\xC3\xBCller\r\nOrt=K\xC3\xB6ln\r\n"));
    TIniFile32 again(name);
    EXPECT_FALSE(again.Binary());
    EXPECT_EQ(again.ReadString("Kunde", "Name", ""), QString("Müller"));

    // A file made on Windows (not UTF-8) is read as Windows-1252 and written back the same way.
    const QString ansi = file("ansi.ini");
    // The bytes FC DF are not valid UTF-8, which is what makes the file count as Windows-1252,
    // where 80 is the euro sign.
    writeFileBytes(ansi, "[s]\r\nk=Gr\xFC\xDF \x80\r\n");
    {
        TIniFile32 ini(ansi);
        EXPECT_EQ(ini.ReadString("s", "k", ""), QString("Grüß €"));
        ini.WriteString("s", "n", "ä");
    }
    // The new value must be the single byte E4, not the UTF-8 pair C3 A4, or the file would hold
    // two encodings at once.
    EXPECT_EQ(readFileBytes(ansi), QByteArray("[s]\r\nk=Gr\xFC\xDF \x80\r\nn=\xE4\r\n"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IniFileTest, BinaryFormHeaderAndRoundTrip)
{
    const QString name = file("bin.ini");
    {
        // The second argument turns on the decoding of coded lines, the third makes lookups ignore
        // case. A cached object does not write by itself, hence the explicit SaveBinary below.
        auto ini = TIniFile32::CreateCached(name, false, false);
        ini->WriteString("Kunde", "Name", "Müller & Söhne");
        ini->WriteString("Kunde", "Straße", "Hauptstraße 1");
        ini->SaveBinary();
        EXPECT_FALSE(ini->Modified());
    }
    const QByteArray bytes = readFileBytes(name);
    // Signature, header length, header and text length take 32 bytes. Stopping here on a shorter
    // file keeps the read at offset 28 within the data.
    ASSERT_GE(bytes.size(), 32);
    // 0xF001 and the header length 20, both little-endian. The size is given because the zero
    // bytes would otherwise end the literal.
    EXPECT_EQ(bytes.left(8), QByteArray("\x01\xF0\x00\x00\x14\x00\x00\x00", 8));
    // The checksum stands at offsets 8 to 11, and the remaining 16 header bytes are zero.
    EXPECT_EQ(bytes.mid(12, 16), QByteArray(16, '\0'));
    // The literal is split after 9F because the following "e" is a hex digit and would be read as
    // part of the escape.
    const QByteArray text = "\xEF\xBB\xBF[Kunde]\r\nName=M\xC3\xBCller & S\xC3\xB6hne\r\nStra\xC3\x9F"
                            "e=Hauptstra\xC3\x9F"
                            "e 1\r\n";
    EXPECT_EQ(le32(bytes, 28), std::uint32_t(text.size()));
    // Compares the whole file with one built by the helper, so the order of compressing,
    // scrambling and checksum is fixed as well.
    EXPECT_EQ(bytes, binaryIni(text));

    auto ini = TIniFile32::CreateCached(name, false, false);
    EXPECT_TRUE(ini->Binary());
    EXPECT_EQ(ini->ReadString("Kunde", "Straße", ""), QString("Hauptstraße 1"));
    EXPECT_EQ(ini->ReadString("Kunde", "Name", ""), QString("Müller & Söhne"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IniFileTest, BinaryBodiesWithoutMarkAndEmptyText)
{
    struct Case {
        const char* name;
        QByteArray text;
        QStringList lines;
    };
    // Without a byte-order mark both encodings of the same word must give the same text. In the
    // third row the 15 bytes are 10 of text, the zero byte and 4 that must not show up. Empty text
    // is a valid file and must not be taken for a damaged one.
    const std::vector<Case> cases = {
        {"system code page, Windows-1252", "[a]\r\nk=M\xFCller\r\n", {"[a]", "k=Müller"}},
        {"system code page, UTF-8", "[a]\r\nk=M\xC3\xBCller\r\n", {"[a]", "k=Müller"}},
        {"text ends at the first zero byte", QByteArray("[a]\r\nk=v\r\n\0junk", 15), {"[a]", "k=v"}},
        {"empty text", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = file("body.ini");
        writeFileBytes(name, binaryIni(c.text));
        auto ini = TIniFile32::CreateCached(name, false, false);
        EXPECT_TRUE(ini->Binary());
        EXPECT_EQ(ini->FileBuffer(), c.lines);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IniFileTest, DamagedBinaryFileGivesMessageAndEmptyContent)
{
    const QByteArray good = binaryIni("\xEF\xBB\xBF[a]\r\nkey=value value value value value\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Works on a copy, so the cases do not add up. XOR with a value other than zero is sure to
    // change the byte.
    auto changed = [&](int pAt, char pXor) {
        QByteArray b = good;
        b[pAt] = char(b[pAt] ^ pXor);
        return b;
    };
    // Offset 28 holds the text length, which the checksum does not cover; a wrong value has to be
    // noticed in another way.
    auto withTextLength = [&](std::uint32_t pLength) {
        QByteArray b = good;
        std::memcpy(b.data() + 28, &pLength, 4);
        return b;
    };
    // Offset 9 lies in the checksum, 20 in the zero part of the header, and 4 turns the header
    // length 20 into 21. Thirty bytes end in the middle of the text length. 0xFFFFFFF0 is -16 when
    // taken as a signed number.
    const std::vector<Case> cases = {
        {"body byte", changed(int(good.size()) - 3, 0x20)},
        {"checksum byte", changed(9, 0x01)},
        {"reserved header byte", changed(20, 0x01)},
        {"header length", changed(4, 0x01)},
        {"file cut short", good.left(30)},
        {"text length beyond the body", withTextLength(le32(good, 28) + 100)},
        {"text length below the body", withTextLength(4)},
        {"negative text length", withTextLength(0xFFFFFFF0u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder serves all cases, so it is emptied each time to count the boxes of one case
        // alone.
        boxes.boxes.clear();
        const QString name = file("damaged.ini");
        writeFileBytes(name, c.bytes);
        std::unique_ptr<TIniFile32> ini;
        // Damage must not raise an exception. The object still counts as binary but has no lines,
        // and reads give their defaults.
        ASSERT_NO_THROW(ini = TIniFile32::CreateCached(name, false, false));
        EXPECT_TRUE(ini->Binary());
        EXPECT_TRUE(ini->FileBuffer().isEmpty());
        EXPECT_EQ(ini->ReadString("a", "key", "default"), QString("default"));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].Text, QString("CRC error reading inifile!"));
        EXPECT_EQ(boxes.boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
    }
}

TEST_F(IniFileTest, DamagedFileIsKeptAsBackupBeforeItIsReplaced)
{
    const QString name = file("keep.ini");
    QByteArray damaged = binaryIni("[a]\r\nk=some text that is worth keeping\r\n");
    // Offset 40 is inside the body, which starts at 32, so the checksum no longer fits.
    damaged[40] = char(damaged[40] ^ 0x10);
    writeFileBytes(name, damaged);
    {
        // A plain object writes each change at once, so WriteString replaces the damaged file
        // without a separate save.
        TIniFile32 ini(name);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        ini.WriteString("a", "k", "new");
    }
    // The backup must hold the damaged bytes exactly as they were, so that nothing is lost when
    // the new content takes their place.
    EXPECT_EQ(readFileBytes(name + ".bak"), damaged);
    auto ini = TIniFile32::CreateCached(name, false, false);
    EXPECT_EQ(ini->ReadString("a", "k", ""), QString("new"));
    // Still the one box from the first load: the new file is read back without complaint.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(IniFileTest, CacheAndCaseRules)
{
    const QString name = file("cache.ini");
    // Joined without a separator, "ab" with "c" and "a" with "bc" would both give "abc", and one
    // value would hide the other.
    writeFileBytes(name, "[ab]\r\nc=first\r\n\r\n[a]\r\nbc=second\r\nempty=\r\n\r\n[Init]\r\nTitle=Organizer\r\n");

    auto sensitive = TIniFile32::CreateCached(name, false, false);
    // Section and key are joined with a separator, so [ab] c and [a] bc are two values.
    EXPECT_EQ(sensitive->ReadString("ab", "c", ""), QString("first"));
    EXPECT_EQ(sensitive->ReadString("a", "bc", ""), QString("second"));
    // Empty values are not cached and a miss does not scan the lines.
    EXPECT_EQ(sensitive->ReadString("a", "empty", "default"), QString("default"));
    // The line lands at the end, under [Init], but it bypasses the cache, so the read below does
    // not find it.
    sensitive->WriteLine("raw=line");
    EXPECT_EQ(sensitive->ReadString("Init", "raw", "default"), QString("default"));
    // Case-sensitive keys: the hash key differs in case and the lines are not scanned.
    EXPECT_EQ(sensitive->ReadString("init", "Title", "default"), QString("default"));
    EXPECT_EQ(sensitive->ReadString("Init", "Title", ""), QString("Organizer"));
    EXPECT_EQ(sensitive->ReadString("Init", "title", "default"), QString("default"));

    auto caseless = TIniFile32::CreateCached(name, false, true);
    EXPECT_EQ(caseless->ReadString("INIT", "title", ""), QString("Organizer"));
    // Section and key are spelled differently from the file, yet the write must reach the existing
    // entry and not add a second one.
    caseless->WriteString("init", "TITLE", "Other");
    EXPECT_EQ(caseless->ReadString("Init", "Title", ""), QString("Other"));

    // A plain (uncached) file scans the lines; section headers are found without regard to case, key names not.
    TIniFile32 plain(name);
    EXPECT_EQ(plain.ReadString("init", "Title", ""), QString("Organizer"));
    EXPECT_EQ(plain.ReadString("Init", "title", "default"), QString("default"));

    // With an empty cache (no value at all) the lines are scanned.
    const QString empties = file("empties.ini");
    // The only value is empty and so is not cached, which leaves the cache without entries.
    writeFileBytes(empties, "[s]\r\nk=\r\n");
    auto blank = TIniFile32::CreateCached(empties, false, false);
    blank->WriteLine("late=found");
    EXPECT_EQ(blank->ReadString("s", "late", ""), QString("found"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IniFileTest, CachedModeWritesOnlyOnRequest)
{
    const QString name = file("lazy.ini");
    writeFileBytes(name, "[s]\r\nk=1\r\n");
    {
        auto ini = TIniFile32::CreateCached(name, false, false);
        ini->WriteString("s", "k", "2");
        EXPECT_TRUE(ini->Modified());
    }
    // The changed object was destroyed without a save, so its change is gone and the file is as
    // before.
    EXPECT_EQ(readFileBytes(name), QByteArray("[s]\r\nk=1\r\n"));
    {
        auto ini = TIniFile32::CreateCached(name, false, false);
        ini->WriteString("s", "k", "3");
        ini->setCached(false); // saves first
        EXPECT_FALSE(ini->Modified());
        EXPECT_EQ(readFileBytes(name), QByteArray("[s]\r\nk=3\r\n"));
        // Back to cached: the cache is filled again, so a value written raw before is found.
        ini->WriteLine("x=raw");
        ini->setCached(true);
        EXPECT_EQ(ini->ReadString("s", "x", ""), QString("raw"));
    }
}

TEST_F(IniFileTest, EncodedLines)
{
    // The second line is a section header so that the test covers headers too: they are coded like
    // other lines.
    const QStringList entries = {"Password=Grüße 42", "[Section]", "User=admin"};
    QStringList lines;
    for (int i = 0; i < entries.size(); ++i)
        lines.append(u'@' + encodeIniLine(entries[i], i));
    for (int i = 0; i < entries.size(); ++i) {
        // Coding keeps the number of characters; the extra one is the "@" that marks a coded line.
        EXPECT_EQ(lines[i].size(), entries[i].size() + 1);
        EXPECT_NE(lines[i].mid(1), entries[i]);
    }
    const QString name = file("coded.ini");
    writeFileBytes(name, encodeText(joinLines(lines), TTextEncoding::Utf8));

    auto decoded = TIniFile32::CreateCached(name, true, false);
    EXPECT_EQ(decoded->FileBuffer(), entries);
    // Decoding while loading does not count as a change, although the lines in memory differ from
    // those in the file.
    EXPECT_FALSE(decoded->Modified());
    EXPECT_EQ(decoded->ReadString("", "Password", ""), QString("Grüße 42"));
    EXPECT_EQ(decoded->ReadString("Section", "User", ""), QString("admin"));

    auto raw = TIniFile32::CreateCached(name, false, false);
    EXPECT_EQ(raw->FileBuffer(), lines);
    QStringList names;
    // Read without decoding, the header is not recognised, so the coded lines belong to no section
    // and are found under the empty name.
    raw->ReadSection("", names);
    for (const QString& n : names)
        EXPECT_TRUE(n.startsWith(u'@'));

    // The coded range maps onto itself: no character becomes a blank or a control.
    QString all;
    for (int c = 33; c <= 255; ++c)
        all += QChar(char16_t(c));
    // The line index takes part in the coding, so the same text is tried at several positions.
    // Decoding needs the index that was used for coding.
    for (int lineIndex : {0, 1, 17, 1000}) {
        const QString coded = encodeIniLine(all, lineIndex);
        for (QChar c : coded)
            EXPECT_TRUE(c.unicode() >= 33 && c.unicode() <= 255);
        EXPECT_EQ(decodeIniLine(coded, lineIndex), all);
    }
}

TEST_F(IniFileTest, LineEditingKeepsTheFileLayout)
{
    const QString name = file("edit.ini");
    // The blanks around [two] are intended: the line must count as a header and keep its blanks
    // when the file is written.
    writeFileBytes(name, "top=1\r\n[one]\r\na=1\r\n\r\n [two] \r\nb=2\r\n");
    TIniFile32 ini(name);
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({"one", "two"}));

    ini.WriteString("one", "new", "x");    // after the empty line that ends the section
    ini.WriteString("one", "a", "changed");
    ini.WriteString("three", "c", "3");    // new section at the end, after an empty line
    ini.WriteString("", "top", "2");       // before the first header, replaced in place
    ini.WriteString("", "lead", "0");      // inserted before the first header, never duplicated
    ini.WriteString("", "lead", "00");
    // The first write of "lead" inserts a line and the second replaces it, so it appears once.
    // "new" stands after the empty line that closed [one], directly before the next header.
    EXPECT_EQ(ini.FileBuffer(), QStringList({"top=2", "lead=00", "[one]", "a=changed", "", "new=x", " [two] ",
                                             "b=2", "", "[three]", "c=3"}));
    EXPECT_EQ(ini.ReadString("", "lead", ""), QString("00"));
    EXPECT_EQ(ini.ReadString("two", "b", ""), QString("2"));

    ini.EraseSection("two"); // an empty line stands where the block was
    ini.DeleteKey("one", "new");
    // Of the two empty lines the first is the one that closed [one], the second is what remains of
    // [two].
    EXPECT_EQ(ini.FileBuffer(), QStringList({"top=2", "lead=00", "[one]", "a=changed", "", "", "[three]", "c=3"}));

    // The values replace the whole content of the section: "a" is gone afterwards, and only "p"
    // and "q" are left.
    ini.WriteSectionValues("one", {"p=1", "q=2"});
    QStringList values;
    ini.ReadSectionValues("one", values);
    EXPECT_EQ(values, QStringList({"p=1", "q=2"}));
    EXPECT_TRUE(ini.SectionExists("three"));
    EXPECT_FALSE(ini.SectionExists("two"));
    // ValueExists ignores case in the key, whereas ReadString on a plain file compares key names
    // exactly.
    EXPECT_TRUE(ini.ValueExists("ONE", "P"));

    // Every write of a plain file is on disk at once.
    TIniFile32 reread(name);
    EXPECT_EQ(reread.FileBuffer(), ini.FileBuffer());

    // In cached mode the values of a section written as a whole are served from the cache.
    auto cached = TIniFile32::CreateCached(name, false, false);
    cached->WriteSectionValues("four", {"r=5"});
    EXPECT_EQ(cached->ReadString("four", "r", ""), QString("5"));
    // Has to remove the values from the cache as well as from the lines, or the read below would
    // still return "3".
    cached->EraseSection("three");
    EXPECT_EQ(cached->ReadString("three", "c", "gone"), QString("gone"));
}

TEST_F(IniFileTest, TypedValues)
{
    TIniFile32 ini(file("typed.ini"));
    struct IntCase {
        const char* text;
        int expected;
    };
    // "$" and "0x" both introduce hexadecimal. Eight digits are taken as a 32-bit pattern, so
    // $FFFFFFFF is -1, while decimal 2147483648 is one above the largest integer and gives the
    // default 7. So do text with trailing letters, a lone "$" and an empty value.
    for (const IntCase& c : std::vector<IntCase>{{"42", 42},
                                                 {"-17", -17},
                                                 {"$1F", 31},
                                                 {"0x10", 16},
                                                 {"$FFFFFFFF", -1},
                                                 {"-$10", -16},
                                                 {"2147483647", 2147483647},
                                                 {"2147483648", 7},
                                                 {"$100000000", 7},
                                                 {"12abc", 7},
                                                 {"$", 7},
                                                 {"", 7}}) {
        ini.WriteString("i", "v", c.text);
        EXPECT_EQ(ini.ReadInteger("i", "v", 7), c.expected) << c.text;
    }
    ini.WriteInteger("i", "w", -5);
    EXPECT_EQ(ini.ReadString("i", "w", ""), QString("-5"));

    ini.WriteBool("b", "on", true);
    ini.WriteBool("b", "off", false);
    // A number other than zero counts as true, not just 1.
    ini.WriteString("b", "two", "2");
    ini.WriteString("b", "word", "yes");
    EXPECT_EQ(ini.ReadString("b", "on", ""), QString("1"));
    EXPECT_TRUE(ini.ReadBool("b", "on", false));
    EXPECT_FALSE(ini.ReadBool("b", "off", true));
    EXPECT_TRUE(ini.ReadBool("b", "two", false));
    EXPECT_FALSE(ini.ReadBool("b", "word", false));
    EXPECT_TRUE(ini.ReadBool("b", "missing", true));

    // Floats: "." whatever the module's separator; read with the module's settings, then with ".".
    TFormatSettings& module = moduleFormatSettings();
    const TFormatSettings saved = module;
    module.DecimalSeparator = u',';
    module.ThousandSeparator = u'.';
    ini.WriteFloat("f", "v", 1234.25);
    EXPECT_EQ(ini.ReadString("f", "v", ""), QString("1234.25"));
    // With "." as thousands separator the first attempt must not turn "1234.25" into 123425; only
    // the second attempt, with "." as decimal separator, gives the right value.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "v", 0), 1234.25);
    ini.WriteString("f", "comma", "3,5");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "comma", 0), 3.5);
    ini.WriteFloat("f", "tenth", 0.1);
    EXPECT_EQ(ini.ReadString("f", "tenth", ""), QString("0.1"));
    ini.WriteString("f", "bad", "abc");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "bad", -1), -1);
    module = saved;

    ini.WriteDate("d", "day", QDate(2024, 3, 5));
    EXPECT_EQ(ini.ReadString("d", "day", ""), QString("05.03.2024"));
    EXPECT_EQ(ini.ReadDate("d", "day", QDate()), QDate(2024, 3, 5));
    ini.WriteString("d", "short", "5.3.2024");
    EXPECT_EQ(ini.ReadDate("d", "short", QDate()), QDate(2024, 3, 5));
    // February has no 31st day, so the default is returned and the date is not moved into March.
    ini.WriteString("d", "bad", "31.02.2024");
    EXPECT_EQ(ini.ReadDate("d", "bad", QDate(2000, 1, 1)), QDate(2000, 1, 1));
    // The stored text ends with the seconds. A time with milliseconds would not come back equal.
    const QDateTime when(QDate(2023, 12, 24), QTime(18, 30, 5));
    ini.WriteDateTime("d", "when", when);
    EXPECT_EQ(ini.ReadString("d", "when", ""), QString("24.12.2023 18:30:05"));
    EXPECT_EQ(ini.ReadDateTime("d", "when", QDateTime()), when);
    ini.WriteTime("d", "time", QTime(7, 5, 0));
    EXPECT_EQ(ini.ReadTime("d", "time", QTime()), QTime(7, 5, 0));
}

TEST_F(IniFileTest, EnhancedStringsBreakLines)
{
    const QString name = file("enh.ini");
    // In the file this is a backslash followed by the letter n, not a line break.
    writeFileBytes(name, "[s]\r\nk=one\\ntwo\r\n");
    auto ini = TIniFile32::CreateCached(name, false, false);
    EXPECT_EQ(ini->ReadString("s", "k", ""), QString("one\\ntwo"));
    // The same object returns the other form at once, so the conversion happens when a value is
    // read and the stored line stays as it is. Defaults are converted too, as the last check
    // shows.
    ini->setEnhStrgs(true);
    EXPECT_EQ(ini->ReadString("s", "k", ""), QString("one\r\ntwo"));
    EXPECT_EQ(ini->ReadString("s", "missing", "a\\nb"), QString("a\r\nb"));
}

TEST_F(IniFileTest, FailedSaveIsReportedAndKeepsModified)
{
    // The parent folder does not exist. Creating the object and changing values works without a
    // file; only saving fails.
    const QString name = file("missing-folder/x.ini");
    auto ini = TIniFile32::CreateCached(name, false, false);
    ini->WriteString("s", "k", "v");
    ini->SaveToFile();
    EXPECT_TRUE(ini->Modified());
    ini->SaveBinary();
    // A failed save must leave the change marked as unsaved, so that it can be tried again.
    EXPECT_TRUE(ini->Modified());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[0].Text.startsWith("Cannot create file \"" + name + "\"."));
    EXPECT_EQ(boxes.boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(QFile::exists(name));
}

// On a full disk the text and the binary form both fail with the reason, and the file keeps what it held.
TEST_F(IniFileTest, ASaveOntoAFullDiskKeepsTheFile)
{
    const std::string folder = dir.file("small");
    std::filesystem::create_directory(folder);
    std::string why;
    // A separate file system of 64 KB can be filled without touching the real disk. Where mounting
    // is not possible the test is skipped with the reason.
    const auto mount = testenv::ScopedMount::tmpfs(folder, 64 * 1024, why);
    if (!mount)
        GTEST_SKIP() << why;
    const QString name = qpath(folder + "/full.ini");
    // Must come before the folder is filled up, as there would be no room for it later.
    writeFileBytes(name, "[s]\r\nk=old\r\n");
    testenv::fillUp(folder);
    // Cached, so that WriteString does not save by itself and the two explicit saves account for
    // exactly two boxes.
    auto ini = TIniFile32::CreateCached(name, false, false);
    ini->WriteString("s", "k", "new");
    ini->SaveToFile();
    ini->SaveBinary();
    EXPECT_TRUE(ini->Modified());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes)
        EXPECT_TRUE(box.Text.endsWith("No space left on device")) << box.Text.toStdString();
    // The old content must survive both attempts, so a save may not empty the file before the new
    // content is completely written.
    EXPECT_EQ(readFileBytes(name), QByteArray("[s]\r\nk=old\r\n"));
}

TEST_F(IniFileTest, ReadingWaitsOutAndThenRefusesAnExclusiveLock)
{
    const QString name = file("locked.ini");
    writeFileBytes(name, "[s]\r\nk=v\r\n");
    // A flock lock belongs to the open file description, so it also holds against a second open in
    // the same process and no other process is needed.
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_THROW(TIniFile32 ini(name), EFOpenError);
    ::close(fd);
    // Closing the descriptor released the lock, so the same file can now be read.
    TIniFile32 ini(name);
    EXPECT_EQ(ini.ReadString("s", "k", ""), QString("v"));

    // A folder in place of the file is no file: empty content, nothing raised.
    EXPECT_NO_THROW(TIniFile32 folder(qpath(dir.path().string())));
}
