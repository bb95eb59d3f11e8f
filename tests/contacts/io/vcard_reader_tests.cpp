// The vCard reader: finding, unfolding and splitting a property, the records a card gives, its limits, and
// public vCard files nobody here wrote.

#include "contacts/io/Msvcard.h"
#include "foundation/fFileUtils.h"
#include "tests/contacts/io/VCardTexts.h"
#include "tests/support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace rvln;
using namespace Qt::StringLiterals;

namespace {

using AT = TmsAddressType;
using PT = TmsPhoneType;
using ET = TmsEmailType;

// The file is opened without the Text flag, so its line endings arrive unchanged; the test of the
// three line endings relies on that. A missing fixture throws, because an empty result would look
// like an empty card.
QByteArray fixture(const char* pName)
{
    QFile file(QStringLiteral(VCARD_FIXTURES "/") + QString::fromLatin1(pName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + pName);
    return file.readAll();
}

// The caller passes the card in, so a test can read twice into the same one and see what the
// second read clears.
void readBytes(TmsVCard& pCard, const QByteArray& pBytes)
{
    QBuffer buffer;
    buffer.setData(pBytes);
    buffer.open(QIODevice::ReadOnly);
    pCard.ReadFromStream(buffer);
}

bool validUtf8(const QByteArray& pBytes)
{
    // Stateless makes an incomplete sequence at the end an error. Otherwise the decoder would keep
    // a lone C3 as the start of a character still to come, and a text cut inside a character would
    // pass as valid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(pBytes); // the decoding runs when the result becomes a QString
    return !decoder.hasError();
}

// ---- the property parser ---------------------------------------------------------------------------------------

TEST(VCardLines, LineBreaksAreCrLfOrCrLf)
{
    // An empty text has no lines, and a break at the end opens no further line: "a\r\n" is one
    // line, "a\r\n\r\n" is "a" and an empty one. The texts with a NUL are built with their length,
    // since the constructor would otherwise stop at the NUL.
    struct Case {
        QByteArray text;
        QByteArrayList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},   // two CR: an empty line between
        {"a\n\r\nb", {"a", "", "b"}}, // LF, then CR LF
        {"a\r\n\r\n", {"a", ""}},
        {QByteArray("a\0b\nc", 5), {QByteArray("a\0b", 3), "c"}}, // NUL is a byte like any other
    };
    for (const Case& c : cases) {
        const TmsLines lines = msSplitLines(c.text);
        QByteArrayList got;
        for (QByteArrayView line : lines)
            got.append(line.toByteArray());
        EXPECT_EQ(got, c.lines) << c.text.toStdString();
    }
}

TEST(VCardParser, FindLineMatchesTheWholeNameBeforeColonOrSemicolon)
{
    // The expected number is the index in the list, or -1 when no line matches. In the TEL row,
    // TELEX goes on with a letter and "TEL :2" with a blank, so index 2 is the first line whose
    // name is followed directly by a separator.
    struct Case {
        const char* name;
        QByteArrayList lines;
        qsizetype found;
    } cases[] = {
        {"N", {}, -1},
        {"N", {"NOTE:x", "N:Family"}, 1},          // NOTE is not N
        {"N", {"N"}, -1},                         // as long as the name: no separator
        {"N", {"N:"}, 0},
        {"n", {"x", "n;CHARSET=x:y"}, 1},        // letter case ignored on both sides
        {"N:", {"N:a"}, 0},                       // one trailing colon of the name is ignored
        {"ADR", {"adr;home:;;Street"}, 0},
        {"ADR", {"item1.ADR:;;Street"}, -1},      // a group prefix never matches
        {"ADR", {" ADR:x"}, -1},                  // nor a continuation line
        {"TEL", {"TELEX:1", "TEL :2", "TEL:3"}, 2},
        {"EMAIL", {"EMAIL", "E-MAIL:x"}, -1},
        {"\xc3\xa4", {"\xc3\x84:x", "\xc3\xa4:y"}, 1}, // only ASCII letters are upper-cased
    };
    for (const Case& c : cases) {
        TmsLines lines;
        for (const QByteArray& line : c.lines)
            lines.append(line);
        // The name is compared as given apart from letter case, and FindLine only searches: the
        // lines stay in the list.
        TmsPropertyParser parser(lines, c.name);
        EXPECT_EQ(parser.FindLine(), c.found) << c.name << " in " << c.lines.join('|').toStdString();
    }
}

TEST(VCardParser, UnfoldJoinsContinuationsWithOneBlankAndConsumesThem)
{
    // The second row traces the join: "def" and "ghi" lose the blanks around them and are added
    // with one blank each, which gives "NOTE:abc def ghi", and three of the four lines are gone.
    // In the last row control bytes inside the text stay, the ones at its end go, and DEL counts
    // as text.
    struct Case {
        QByteArray text;
        QByteArray buffer;
        QByteArrayList rest; // the lines left after the property
    } cases[] = {
        {"NOTE:abc\r\n def\r\nURL:u", "NOTE:abc def", {"URL:u"}},
        {"NOTE:abc\n\tdef\n   ghi  \nX:1", "NOTE:abc def ghi", {"X:1"}},
        {"NOTE:abc \r\n \r\n def", "NOTE:abc def", {}},  // a blank continuation adds nothing
        {"NOTE:abc\r\n\r\n def", "NOTE:abc", {"", " def"}}, // an empty line ends the property
        {"  NOTE:x", "", {"  NOTE:x"}},                     // not found: nothing consumed
        {"X:1\r\nNOTE:\x01\x02 a\x7f \x03\r\nY:2", "NOTE:\x01\x02 a\x7f", {"X:1", "Y:2"}}, // control bytes trimmed
    };
    for (const Case& c : cases) {
        TmsLines lines = msSplitLines(c.text);
        // The parser works on the caller's list and removes what it has read from it, so the list
        // has to live as long as the parser, and what is left can be checked afterwards.
        TmsPropertyParser parser(lines, "NOTE");
        parser.Unfold();
        EXPECT_EQ(parser.Buffer(), c.buffer) << c.text.toStdString();
        QByteArrayList rest;
        for (QByteArrayView line : lines)
            rest.append(line.toByteArray());
        EXPECT_EQ(rest, c.rest) << c.text.toStdString();
    }
}

TEST(VCardParser, ConsumedLinesLetTheNextSearchFindTheNextOccurrence)
{
    // Every Parse searches the list from its start, so moving on depends on the removal of the
    // lines already read. Three rounds take the TEL lines and the fold of the second one, the
    // fourth finds nothing.
    const QByteArray text = "TEL:1\r\nURL:a\r\nTEL:2\r\n 2b\r\nTEL:3";
    TmsLines lines = msSplitLines(text);
    TmsPropertyParser parser(lines, "TEL");
    QByteArrayList numbers;
    for (int i = 0; i < 4; ++i) {
        parser.Parse();
        // The default tells a property that was not found, whose value list is empty, from one
        // with an empty value, which has one empty field.
        numbers.append(parser.Values().value(0, "<none>"));
    }
    EXPECT_EQ(numbers, (QByteArrayList{"1", "2 2b", "3", "<none>"}));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "URL:a");
}

TEST(VCardParser, SplitFieldsHasNoEscapes)
{
    // The count of fields is the count of semicolons plus one, so an empty text still gives one
    // empty field and ";;" gives three.
    struct Case {
        QByteArray text;
        QByteArrayList fields;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a;b;", {"a", "b", ""}},
        {";;", {"", "", ""}},
        {"a\\;b", {"a\\", "b"}}, // a backslash does not keep the semicolon from splitting
        {"a\\nb\\,c", {"a\\nb\\,c"}},
    };
    for (const Case& c : cases) {
        // The entry put in beforehand must be gone afterwards: SplitFields replaces the list and
        // does not add to it.
        QByteArrayList fields{"stale"};
        TmsPropertyParser::SplitFields(c.text, fields);
        EXPECT_EQ(fields, c.fields) << c.text.toStdString();
    }
}

TEST(VCardParser, SplitNameValueCutsAtTheFirstColon)
{
    // Only the first colon separates, so "a:b" stays whole, while semicolons split on both sides
    // of it. "URL;nocolon" is found by its name, but without a colon both lists stay empty, just
    // as for a property that is not found.
    struct Case {
        QByteArray line;
        QByteArrayList params;
        QByteArrayList values;
    } cases[] = {
        {"URL:a:b", {"URL"}, {"a:b"}},
        {"URL;WORK;:http://x;y", {"URL", "WORK", ""}, {"http://x", "y"}},
        {"URL:", {"URL"}, {""}},
        {"URL;nocolon", {}, {}},
        {"OTHER:x", {}, {}}, // not found
    };
    for (const Case& c : cases) {
        TmsLines lines{c.line};
        TmsPropertyParser parser(lines, "URL");
        parser.Parse();
        EXPECT_EQ(parser.Params(), c.params) << c.line.toStdString();
        EXPECT_EQ(parser.Values(), c.values) << c.line.toStdString();
    }
}

TEST(VCardParser, TypeWordsFromParameters)
{
    // Element 0 is the property name and sets nothing. The other words match without regard to
    // letter case.
    EXPECT_EQ(msAddressAttributes({"ADR", "dom", "INTL", "Postal", "PARCEL", "HOME", "WORK"}),
        (TmsAddressAttributes{AT::msaDomestic, AT::msaInternational, AT::msaPostal, AT::msaParcel, AT::msaHome,
            AT::msaWork}));
    // A parameter has to be the bare word: "TYPE=WORK" and "WORK,HOME" are each compared whole and
    // match nothing, and PREF is a word for phones, not for addresses.
    EXPECT_EQ(msAddressAttributes({"ADR", "TYPE=WORK", "WORK,HOME", "PREF"}), TmsAddressAttributes{});
    // Thirteen words set thirteen different bits, and 0x1FFF is 8191, the lowest thirteen bits all
    // set. Two words sharing one bit would give a smaller number.
    EXPECT_EQ(msPhoneAttributes({"TEL", "PREF", "work", "HOME", "VOICE", "FAX", "MSG", "CELL", "PAGER", "BBS",
                  "MODEM", "CAR", "ISDN", "VIDEO"}).bits(),
        0x1FFF);
    // Parameters are not trimmed, so "CELL " with its blank is not CELL.
    EXPECT_EQ(msPhoneAttributes({"TEL", "CHARSET=UTF-8", "CELL "}), TmsPhoneAttributes{});

    // An e-mail address has a single type, unlike the sets for addresses and phones, so several
    // matching words need an order of precedence. X400 beats INTERNET whichever comes first in the
    // card.
    struct Case {
        QByteArrayList params;
        ET type;
    } emails[] = {
        {{"EMAIL"}, ET::mseDefault},
        {{"EMAIL", "INTERNET"}, ET::mseInternet},
        {{"EMAIL", "INTERNET", "X400"}, ET::mseX400},
        {{"EMAIL", "X400", "INTERNET"}, ET::mseX400}, // the later word of the table wins, not of the card
        {{"EMAIL", "", "AOL"}, ET::mseAOL},          // the empty word matches, a later word beats it
        {{"EMAIL", "TLX", ""}, ET::mseTelex},
        {{"EMAIL", "TYPE=INTERNET", "PREF"}, ET::mseDefault},
        {{"CIS"}, ET::mseDefault}, // element 0 is the property name
        {{"EMAIL", "cis"}, ET::mseCompuserve},
    };
    for (const Case& c : emails)
        EXPECT_EQ(msEmailType(c.params), c.type) << c.params.join(';').toStdString();
}

// ---- whole cards ---------------------------------------------------------------------------------------------------

TEST(VCardReader, PhonesNamesNotesAndUrls)
{
    // The same card is read twice, first with many properties and then with few, so that leftovers
    // of the first read would show in the second.
    TmsVCard card;
    readBytes(card, "TEL;WORK;VOICE:1\r\ntel;home:2\r\nN:Family;Given\r\nNOTE:abc\r\n def\r\nTITLE:Boss\r\n"
                    "EMAIL;INTERNET;X400:a\r\nURL:a:b\r\n");
    const TmsTelecomInfo& telecom = card.TelecomInfo();
    EXPECT_EQ(telecom.Phone1.Number, "1");
    EXPECT_EQ(telecom.Phone1.Attributes, (TmsPhoneAttributes{PT::mstWork, PT::mstVoice}));
    EXPECT_EQ(telecom.Phone2.Number, "2");
    EXPECT_EQ(telecom.Phone2.Attributes, TmsPhoneAttributes{PT::mstHome});
    // There is no third TEL, so the slot stays empty, both number and attributes.
    EXPECT_TRUE(telecom.Phone3.Number.isEmpty());
    EXPECT_TRUE(telecom.Phone3.Attributes.IsEmpty());
    EXPECT_EQ(telecom.Email1.EmailType, ET::mseX400);
    EXPECT_EQ(telecom.Email1.Address, "a");
    EXPECT_EQ(telecom.Email2.EmailType, ET::mseDefault);

    const TmsNameRec& name = card.Identification().Name;
    EXPECT_EQ(name.FamilyName, "Family");
    EXPECT_EQ(name.GivenName, "Given");
    // N has only two fields here; the missing ones read as empty and are no error.
    EXPECT_TRUE(name.AdditionalNames.isEmpty() && name.Prefix.isEmpty() && name.Suffix.isEmpty());

    // The note is unfolded first and split at semicolons afterwards, so Comment is a list even for
    // a single field.
    EXPECT_EQ(card.ExplanatoryInfo().Comment, QByteArrayList{"abc def"});
    // The value is cut at the first colon only, which keeps addresses with a scheme whole.
    EXPECT_EQ(card.ExplanatoryInfo().URL1, "a:b");
    EXPECT_TRUE(card.ExplanatoryInfo().URL2.isEmpty());
    EXPECT_EQ(card.BusinessInfo().Title, "Boss");
    EXPECT_TRUE(card.BusinessInfo().Role.isEmpty());

    // A parameter in the TYPE= form is not recognised, yet the number is still taken. The
    // semicolon in the note gives two comments.
    readBytes(card, "TEL;TYPE=WORK:1\nNOTE:a;b\n");
    EXPECT_EQ(card.TelecomInfo().Phone1.Number, "1");
    EXPECT_TRUE(card.TelecomInfo().Phone1.Attributes.IsEmpty());
    EXPECT_EQ(card.ExplanatoryInfo().Comment, (QByteArrayList{"a", "b"}));
    EXPECT_TRUE(card.ExplanatoryInfo().URL1.isEmpty() && card.ExplanatoryInfo().URL2.isEmpty());
    EXPECT_TRUE(card.Identification().Name.FamilyName.isEmpty()); // each read clears every section
    EXPECT_TRUE(card.BusinessInfo().Title.isEmpty());
}

// One fixture card with every property the reader knows, in each of the three line endings.
TEST(VCardReader, FullCardInEveryLineEnding)
{
    const QByteArray crlf = fixture("full-2_1.vcf");
    // The other two texts are made by replacing CR LF. If the fixture had been stored with LF
    // only, all three rounds would read the same bytes and prove nothing.
    ASSERT_TRUE(crlf.contains("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    for (const QByteArray& bytes : {crlf, lf, cr}) {
        // A new card in each round keeps values of an earlier line ending from hiding a failure.
        TmsVCard card;
        readBytes(card, bytes);
        const TmsIdentification& id = card.Identification();
        EXPECT_EQ(id.Name.FamilyName, "Keller");
        EXPECT_EQ(id.Name.GivenName, "Anna");
        EXPECT_EQ(id.Name.AdditionalNames, "Maria");
        EXPECT_EQ(id.Name.Prefix, "Dr.");
        EXPECT_EQ(id.Name.Suffix, "MBA");
        EXPECT_EQ(id.FormattedName, "Dr. Anna Maria Keller MBA");

        const TmsAddressRec& a1 = card.DeliveryInfo().Address1;
        EXPECT_EQ(a1.Attributes, (TmsAddressAttributes{AT::msaPostal, AT::msaParcel, AT::msaWork}));
        EXPECT_EQ(a1.POAddress, "PO 12");
        EXPECT_EQ(a1.ExtendedAddress, "Building C");
        EXPECT_EQ(a1.Street, "Hauptstrasse 1");
        EXPECT_EQ(a1.Locality, "Bern");
        EXPECT_EQ(a1.Region, "BE");
        EXPECT_EQ(a1.PostalCode, "3011");
        EXPECT_EQ(a1.Country, "Switzerland");
        const TmsAddressRec& a2 = card.DeliveryInfo().Address2;
        EXPECT_EQ(a2.Attributes, (TmsAddressAttributes{AT::msaDomestic, AT::msaHome}));
        EXPECT_EQ(a2.Street, "Seeweg 5");
        EXPECT_EQ(a2.Locality, "Thun");
        // A QByteArray that was never set compares equal to "", so this holds for an absent field
        // as well as for an empty one.
        EXPECT_EQ(a2.Country, "");

        const TmsTelecomInfo& t = card.TelecomInfo();
        EXPECT_EQ(t.Phone1.Number, "+41 31 123 45 67");
        EXPECT_EQ(t.Phone1.Attributes, (TmsPhoneAttributes{PT::mstPreferred, PT::mstWork, PT::mstVoice}));
        EXPECT_EQ(t.Phone2.Number, "+41 79 765 43 21");
        EXPECT_EQ(t.Phone2.Attributes, (TmsPhoneAttributes{PT::mstCellular}));
        EXPECT_EQ(t.Phone3.Number, "+41 31 123 45 68");
        EXPECT_EQ(t.Phone3.Attributes, (TmsPhoneAttributes{PT::mstWork, PT::mstFax}));
        EXPECT_EQ(t.Email1.Address, "anna.keller@example.ch");
        EXPECT_EQ(t.Email1.EmailType, ET::mseInternet);
        EXPECT_EQ(t.Email2.Address, "keller@x400.example");
        EXPECT_EQ(t.Email2.EmailType, ET::mseX400);

        const TmsBusinessInfo& b = card.BusinessInfo();
        EXPECT_EQ(b.Company.Name, "Keller Consulting Ltd");
        EXPECT_EQ(b.Company.AUnit, "Sales");
        EXPECT_EQ(b.Title, "Head of Sales");
        EXPECT_EQ(b.Role, "Manager");

        const TmsExplanatoryInfo& e = card.ExplanatoryInfo();
        // The fold lies inside the first field and leaves a blank there; the semicolon then starts
        // the second comment.
        EXPECT_EQ(e.Comment, (QByteArrayList{"First line of the note continued", "second field"}));
        EXPECT_EQ(e.URL1, "http://www.example.ch/");
        EXPECT_EQ(e.URL2, "http://anna.example.ch/");
    }
}

// BEGIN and END do not separate cards for the reader. Properties with one slot keep the value of
// the first card, while those with several slots go on filling with lines of the second, so the
// results of the two people mix.
TEST(VCardReader, TwoCardsInOneFileAreOne)
{
    TmsVCard card;
    readBytes(card, fixture("two-cards.vcf"));
    EXPECT_EQ(card.Identification().Name.FamilyName, "First");
    EXPECT_EQ(card.Identification().FormattedName, "Erika First");
    EXPECT_EQ(card.DeliveryInfo().Address1.Street, "First Street 1");
    EXPECT_EQ(card.DeliveryInfo().Address2.Street, "Second Street 2"); // the second card's
    EXPECT_EQ(card.TelecomInfo().Phone1.Number, "111");
    EXPECT_EQ(card.TelecomInfo().Phone2.Number, "222");
}

// Bytes are kept: no decoding of any kind, and a NUL does not end a text.
TEST(VCardReader, BytesAreKeptAsTheyStand)
{
    TmsVCard card;
    readBytes(card, fixture("encoded.vcf"));
    EXPECT_EQ(card.Identification().Name.FamilyName, "M\xfcller"); // Windows-1252, as written
    EXPECT_EQ(card.Identification().Name.GivenName, "J\xc3\xbcrgen"); // UTF-8, as written
    EXPECT_EQ(card.DeliveryInfo().Address1.Street, "Bahnhofstra=DFe 3"); // quoted-printable stays
    // The backslash pairs are still two characters each, and the text is one field because only a
    // semicolon splits.
    EXPECT_EQ(card.ExplanatoryInfo().Comment, (QByteArrayList{"one\\ntwo\\, three"}));
    // The length is given because the constructor would otherwise end the expected text at the
    // NUL, after one byte.
    EXPECT_EQ(card.BusinessInfo().Company.Name, QByteArray("A\0B", 3));
    EXPECT_EQ(card.TelecomInfo().Phone1.Number, "1"); // a group prefix (item1.TEL) never matches
    EXPECT_EQ(card.TelecomInfo().Phone2.Number, "");
}

TEST(VCardReader, StreamIsReadFromItsStart)
{
    QBuffer buffer;
    buffer.setData("N:Family\r\n");
    buffer.open(QIODevice::ReadOnly);
    // This moves the position to the end. A reader that went on from there would get no bytes and
    // leave the name empty, so ReadFromStream has to go back to the start itself.
    buffer.readAll();
    TmsVCard card;
    card.ReadFromStream(buffer);
    EXPECT_EQ(card.Identification().Name.FamilyName, "Family");
}

TEST(VCardReader, FileThatCannotBeOpenedRaisesAndKeepsTheCard)
{
    testenv::TempDir dir;
    const QString good = QString::fromStdString(dir.file("good.vcf"));
    {
        // The block closes the file, which writes its buffered bytes to disk before the card reads
        // it.
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("N:Family\r\n");
    }
    TmsVCard card;
    card.ReadFromFile(good);
    ASSERT_EQ(card.Identification().Name.FamilyName, "Family");

    const QString missing = QString::fromStdString(dir.file("missing.vcf"));
    const QString folder = QString::fromStdString(dir.path().string());
    // A path that does not exist and a path that is a directory fail in different ways in the
    // system, but must give the same exception.
    for (const QString& name : {missing, folder}) {
        try {
            card.ReadFromFile(name);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const EFOpenError& error) {
            // Only the start of the message is compared; what follows the file name is left open.
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(u"Cannot open file \""_s + name + u"\". "_s))
                << error.what();
        }
        // A successful read clears every section first, so the old name can survive only when the
        // file is opened before anything is cleared.
        EXPECT_EQ(card.Identification().Name.FamilyName, "Family");
    }
}

TEST(VCardRecords, AssignCopiesAndOtherClassesRaise)
{
    TmsVCard card;
    readBytes(card, fixture("full-2_1.vcf"));

    // Assign copies the nested phone and e-mail records too, down to the last of each.
    TmsTelecomInfo telecom;
    telecom.Assign(card.TelecomInfo());
    EXPECT_EQ(telecom.Phone3.Number, "+41 31 123 45 68");
    EXPECT_EQ(telecom.Email2.EmailType, ET::mseX400);

    TmsVCard other;
    // The setter must copy: the local record is changed right afterwards, and the card has to keep
    // the old number.
    other.setTelecomInfo(telecom);
    telecom.Phone3.Number = "changed";
    EXPECT_EQ(other.TelecomInfo().Phone3.Number, "+41 31 123 45 68"); // the card keeps its own copy
    other.setExplanatoryInfo(card.ExplanatoryInfo());
    EXPECT_EQ(other.ExplanatoryInfo().Comment.size(), 2);

    TmsAddressRec address;
    // The base class reference hides the real class from the compiler, so the mismatch is found at
    // run time. The message names the class of the source first and then that of the target.
    const TmsPersistent& phone = card.TelecomInfo().Phone1;
    try {
        address.Assign(phone);
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Cannot assign a TmsPhoneRec to a TmsAddressRec");
    }

    TmsExplanatoryInfo info;
    info.Assign(card.ExplanatoryInfo());
    // Clear puts a record back to its starting state; for an e-mail record that includes the type,
    // not just the text.
    info.Clear();
    EXPECT_TRUE(info.Comment.isEmpty() && info.URL1.isEmpty());
    TmsEmailRec email;
    email.Assign(card.TelecomInfo().Email1);
    email.Clear();
    EXPECT_EQ(email.EmailType, ET::mseDefault);
    EXPECT_TRUE(email.Address.isEmpty());
}

// ---- limits ------------------------------------------------------------------------------------------------------

// "NOTE:" followed by pLength bytes of pFill, folded into lines of 70 bytes.
QByteArray foldedNote(qsizetype pLength, QByteArrayView pFill)
{
    // The filler is repeated past the length and then cut, so the value has exactly pLength bytes
    // even when the filler does not divide it.
    QByteArray value;
    while (value.size() < pLength)
        value.append(pFill);
    value.truncate(pLength);
    QByteArray card = "NOTE:";
    // The first piece follows "NOTE:" directly, the others start a new line with one blank. Pieces
    // are counted in bytes, so a filler of two-byte characters is folded only between characters,
    // as 70 is even. The URL at the end shows whether the reader found its way past the note.
    for (qsizetype i = 0; i < value.size(); i += 70)
        card.append(i == 0 ? "" : "\r\n ").append(value.mid(i, 70));
    return card.append("\r\nURL:after\r\n");
}

TEST(VCardLimits, UnfoldedPropertyIsCutAtAUtf8SequenceStart)
{
    // Folds join with a blank, so the unfolded property is longer than the value; what matters is where the cut
    // falls: 8191 bytes, or fewer when that would split a character of a valid UTF-8 text.
    TmsLines lines;
    // 20000 bytes make 286 pieces and so 285 joining blanks; with "NOTE:" the full text would have
    // 20290 bytes, far more than the limit. Every byte is ASCII, so the cut needs no adjustment.
    const QByteArray ascii = foldedNote(20000, "abcdefghij");
    lines = msSplitLines(ascii);
    TmsPropertyParser parser(lines, "NOTE");
    parser.Unfold();
    EXPECT_EQ(parser.Buffer().size(), msMaxPropertyText);
    ASSERT_EQ(lines.size(), 1); // every continuation past the limit consumed
    EXPECT_EQ(lines[0], "URL:after");

    // Two-byte characters whose second byte would be the one at the limit, and an invalid text cut exactly.
    for (const char* fill : {"\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xe4"}) {
        // The shift moves the characters against the limit, so the cut falls at different places
        // within them. With two-byte characters and no shift, 5 + 8186 bytes end exactly on a
        // character, giving 8191; with a shift of 1 the last character would be split, and the cut
        // goes back to 8190.
        for (int shift = 0; shift < 4; ++shift) {
            QByteArray text = "NOTE:" + QByteArray(shift, 'x');
            // The text runs at least 8 bytes past the limit, so there is always something to cut.
            while (text.size() < msMaxPropertyText + 8)
                text.append(fill);
            TmsLines one = msSplitLines(text);
            TmsPropertyParser p(one, "NOTE");
            p.Unfold();
            const bool valid = validUtf8(text);
            EXPECT_EQ(validUtf8(p.Buffer()), valid) << fill << shift;
            EXPECT_LE(p.Buffer().size(), msMaxPropertyText);
            // A character has at most four bytes, so the cut moves back by three at most. That
            // happens for the four-byte filler with a shift of 3: 8 bytes and 2045 whole
            // characters make 8188.
            EXPECT_GT(p.Buffer().size(), msMaxPropertyText - 4);
            if (!valid) {
                EXPECT_EQ(p.Buffer().size(), msMaxPropertyText);
            }
            // The cut may only drop bytes from the end; nothing is replaced or inserted.
            EXPECT_TRUE(text.startsWith(p.Buffer()));
        }
    }
}

TEST(VCardLimits, HeadValueAndFieldsStayWithinTheirLimit)
{
    // Both fillers are longer than the 4095 bytes allowed for a head or a value, but short enough
    // to stay below the limit of the whole property, so only the smaller limit acts here.
    const QByteArray longAscii(6000, 'a');
    QByteArray euro;
    while (euro.size() < 6000)
        euro.append("\xe2\x82\xac");
    // In the third row "x" leaves 4094 bytes, which hold 1364 whole characters, so the field has
    // 4093. In the fourth the head "N;" takes two bytes and leaves 4093 for the parameter, and the
    // value after the colon is still found. A param1 of -1 skips that check.
    struct Case {
        QByteArray card;
        qsizetype field0; // expected size of field 0 of N
        qsizetype param1; // expected size of parameter 1
    } cases[] = {
        {"N:" + longAscii, msMaxPropertyPart, -1},
        {"N:" + euro, 4095, -1},                  // 1365 whole characters of three bytes
        {"N:x" + euro, 1 + 4094 / 3 * 3, -1},     // the cut moves back before a split character
        {"N;" + longAscii + ":v", 1, msMaxPropertyPart - 2}, // the head is cut; its parameter with it
        {"N:a;" + longAscii, 1, -1},              // a long value: its second field takes what is left
    };
    for (const Case& c : cases) {
        TmsLines lines = msSplitLines(c.card);
        TmsPropertyParser parser(lines, "N");
        parser.Parse();
        // The next line reads element 0, so an empty list has to end the test here.
        ASSERT_FALSE(parser.Values().isEmpty()) << c.card.left(20).toStdString();
        EXPECT_EQ(parser.Values()[0].size(), c.field0) << c.card.left(20).toStdString();
        if (c.param1 >= 0) {
            ASSERT_GE(parser.Params().size(), 2);
            EXPECT_EQ(parser.Params()[1].size(), c.param1);
        }
        // The fields are added up with one semicolon each, which is one too many for the whole
        // value, hence the subtraction below. For "N:a;" and the long text this gives 2 + 4094 -
        // 1, which is 4095.
        qsizetype value = 0;
        for (const QByteArray& f : parser.Values()) {
            EXPECT_LE(f.size(), msMaxPropertyPart);
            // A valid card must give valid fields; a card that was invalid from the start would be
            // let through.
            EXPECT_TRUE(validUtf8(f) || !validUtf8(c.card));
            value += f.size() + 1;
        }
        EXPECT_LE(value - 1, msMaxPropertyPart);
    }
}

TEST(VCardLimits, PropertiesAfterAnOverlongOneAreStillRead)
{
    // The name is over the limit for the whole property even before its fold, and the note is too.
    // FN and URL stand behind them and can be found only if all lines of the long ones are
    // consumed.
    TmsVCard card;
    readBytes(card, "N:" + QByteArray(9000, 'n') + "\r\n " + QByteArray(9000, 'm') + "\r\nFN:after\r\n" +
                        foldedNote(30000, "\xc3\xa4\xc3\xb6"));
    EXPECT_EQ(card.Identification().Name.FamilyName.size(), msMaxPropertyPart);
    EXPECT_EQ(card.Identification().FormattedName, "after");
    ASSERT_EQ(card.ExplanatoryInfo().Comment.size(), 1);
    // The folds fall between characters here, so an invalid text could only come from a cut at one
    // of the limits.
    EXPECT_TRUE(validUtf8(card.ExplanatoryInfo().Comment[0]));
    EXPECT_EQ(card.ExplanatoryInfo().URL1, "after");
}

// ---- public vCard files ------------------------------------------------------------------------------------------

class KContactsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The directory is fixed when the tests are built. Where the probe file is absent,
        // skipping in SetUp also keeps the test body from running, so the tests count as skipped
        // and not as failed.
        FDir = QDir(QStringLiteral(KCONTACTS_VCARDS));
        if (!FDir.exists(QStringLiteral("vcard1.vcf")))
            GTEST_SKIP() << "the public vCard files are not at " << KCONTACTS_VCARDS;
    }
    QDir FDir;
};

TEST_F(KContactsFiles, EveryFileReadsWithinTheLimits)
{
    const QStringList names = FDir.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.2_1ref")}, QDir::Files);
    // With an empty or wrong listing the loop would run no checks and the test would pass, so a
    // minimum count is required.
    EXPECT_GE(names.size(), 14);
    for (const QString& name : names) {
        TmsVCard card;
        ASSERT_NO_THROW(card.ReadFromFile(FDir.filePath(name))) << name.toStdString();
        // The helper hands over the texts of the card one by one, and the file name in the message
        // tells which card broke the limit.
        testenv::forEachVCardText(card, [&](const QByteArray& pText) {
            EXPECT_LE(pText.size(), msMaxPropertyPart) << name.toStdString();
        });
    }
}

TEST_F(KContactsFiles, Vcard1In21Form)
{
    TmsVCard card;
    card.ReadFromFile(FDir.filePath(QStringLiteral("vcard1.vcf.2_1ref")));
    const TmsAddressRec& a = card.DeliveryInfo().Address1;
    // In this form each type is a parameter of its own, so the words are recognised. The order
    // does not matter, because the attributes are a set.
    EXPECT_EQ(a.Attributes, (TmsAddressAttributes{AT::msaPostal, AT::msaParcel, AT::msaWork}));
    EXPECT_EQ(a.Street, "6544 Battleford Drive");
    EXPECT_EQ(a.Locality, "Raleigh");
    EXPECT_EQ(a.Region, "NC");
    EXPECT_EQ(a.PostalCode, "27613-3502");
    EXPECT_EQ(a.Country, "U.S.A.");
    EXPECT_TRUE(card.DeliveryInfo().Address2.Street.isEmpty());
    const TmsTelecomInfo& t = card.TelecomInfo();
    EXPECT_EQ(t.Phone1.Number, "+1-919-676-9515");
    EXPECT_EQ(t.Phone1.Attributes, (TmsPhoneAttributes{PT::mstMessaging, PT::mstVoice, PT::mstWork}));
    EXPECT_EQ(t.Phone2.Attributes, (TmsPhoneAttributes{PT::mstFax, PT::mstWork}));
    EXPECT_EQ(t.Email1.Address, "Frank_Dawson@Lotus.com");
    EXPECT_EQ(t.Email1.EmailType, ET::mseInternet); // PREF is no e-mail word
    EXPECT_EQ(t.Email2.EmailType, ET::mseInternet);
    EXPECT_EQ(card.Identification().FormattedName, "Frank Dawson");
    // The formatted name is not split up to fill the name record; without a usable N the family
    // name stays empty.
    EXPECT_TRUE(card.Identification().Name.FamilyName.isEmpty());
    EXPECT_EQ(card.BusinessInfo().Company.Name, "Lotus Development Corporation");
    EXPECT_EQ(card.ExplanatoryInfo().URL1, "http://home.earthlink.net/~fdawson");
}

TEST_F(KContactsFiles, Vcard1In30FormSetsNoTypesAndKeepsTheFoldBlank)
{
    TmsVCard card;
    card.ReadFromFile(FDir.filePath(QStringLiteral("vcard1.vcf")));
    const TmsAddressRec& a = card.DeliveryInfo().Address1;
    // The whole parameter is compared as one word, so no attribute is set, though the address
    // itself is read as usual.
    EXPECT_TRUE(a.Attributes.IsEmpty()); // TYPE=WORK,POSTAL,PARCEL
    // Blanks are trimmed at the ends of the unfolded property, not at the ends of its fields, so
    // one in front of a semicolon survives.
    EXPECT_EQ(a.Street, "6544 Battleford Drive "); // the fold's blank ends the street
    EXPECT_EQ(a.Locality, "Raleigh");
    EXPECT_EQ(a.Country, "U.S.A.");
    EXPECT_TRUE(card.TelecomInfo().Phone1.Attributes.IsEmpty());
    EXPECT_EQ(card.TelecomInfo().Email1.EmailType, ET::mseDefault);
    EXPECT_EQ(card.TelecomInfo().Email2.Address, "fdawson@earthlink.net");
}

TEST_F(KContactsFiles, LowerCaseNamesAndTwoAddresses)
{
    TmsVCard v3;
    v3.ReadFromFile(FDir.filePath(QStringLiteral("vcard3.vcf")));
    EXPECT_EQ(v3.Identification().Name.FamilyName, "geiser");
    EXPECT_EQ(v3.Identification().Name.GivenName, "ian");
    EXPECT_EQ(v3.TelecomInfo().Email1.EmailType, ET::mseInternet);
    EXPECT_EQ(v3.BusinessInfo().Title, "VP of Engineering");

    TmsVCard v5;
    v5.ReadFromFile(FDir.filePath(QStringLiteral("vcard5.vcf")));
    EXPECT_EQ(v5.DeliveryInfo().Address1.Street, "Buehlauer Strasse 45");
    EXPECT_EQ(v5.DeliveryInfo().Address1.Country, "German y"); // folded inside the word
    EXPECT_EQ(v5.DeliveryInfo().Address2.Street, "Prager Strasse 55");
    EXPECT_EQ(v5.TelecomInfo().Phone3.Number, "0173 223344");
    EXPECT_EQ(v5.BusinessInfo().Company.Name, "KDE");
    EXPECT_EQ(v5.BusinessInfo().Role, "Developer");
    // The backslash and the n stay as two characters, and the commas do not split, so the note is
    // a single entry.
    EXPECT_EQ(v5.ExplanatoryInfo().Comment,
        QByteArrayList{"I'm a friendly note text,\\nplease copy me to your address book..."});
    EXPECT_EQ(v5.ExplanatoryInfo().URL1, "http://www.mustermann.de/~heiko/");
}

TEST_F(KContactsFiles, FoldInsideAMultiByteCharacter)
{
    TmsVCard card;
    card.ReadFromFile(FDir.filePath(QStringLiteral("vcard9.vcf")));
    // Folded between characters: still UTF-8, with the fold's blank in it.
    const QByteArray family = card.Identification().Name.FamilyName;
    // The start and end are checked apart from each other; the blank in the second text is where
    // two lines were joined.
    EXPECT_TRUE(family.startsWith("123\xe3\x84\x93"));
    EXPECT_TRUE(family.endsWith("\xe3\x84\xa4 \xe3\x84\x93\xe3\x84\x95\xe3\x84\x96"));
    EXPECT_TRUE(validUtf8(family));
    // The note is folded inside a two-byte character: the blank lands between its bytes, and nothing mends it.
    ASSERT_EQ(card.ExplanatoryInfo().Comment.size(), 1);
    const QByteArray note = card.ExplanatoryInfo().Comment[0];
    // D0 BB is one character. With the blank between them, D0 lacks its second byte and BB stands
    // alone, which makes the whole note invalid UTF-8.
    EXPECT_TRUE(note.contains("\xd0\xb1\xd0\xbe\xd0 \xbb\xd0\xb5\xd0\xb5 70"));
    EXPECT_TRUE(note.contains("\\, \xd1\x87")); // the escape stays, and the doubled fold blank is one
    EXPECT_FALSE(validUtf8(note));
}

} // namespace
