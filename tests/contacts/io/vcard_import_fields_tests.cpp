// What the vCard import dialog takes from a card, and the rules of its choices, without a window.

#include "contacts/io/Msvcard.h"
#include "contacts/io/VCardImportFields.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace rvln;
using namespace Qt::StringLiterals;

namespace {

TVCardImportValues valuesOf(const QByteArray& pCard)
{
    // The card is read from memory. QBuffer accepts setData only while it is closed, so the data
    // goes in before open.
    QBuffer buffer;
    buffer.setData(pCard);
    buffer.open(QIODevice::ReadOnly);
    TmsVCard card;
    card.ReadFromStream(buffer);
    return vcardImportValues(card);
}

TEST(VCardImportFields, ValuesAreDecodedAndTrimmed)
{
    // N holds family name, given name, additional names and prefix in this order; only the first
    // two reach the person's name fields. The title comes from TITLE, not from the prefix "Dr.".
    const TVCardImportValues v = valuesOf(
        "N:  M\xc3\xbcller ;J\xfcrgen;Additional;Dr.\r\n" // UTF-8, then Windows-1252
        "FN:ignored\r\nORG: Acme AG ;Unit\r\nTITLE:CEO \r\nROLE:Founder\r\n"
        "ADR;WORK:PO;Ext;Street 1 ;Town;Region;1234;Country\r\n"
        "ADR:;;Second 2;Village;;9876;Land\r\n"
        "TEL:1\r\nTEL:2\r\nTEL: 3 \r\nTEL:4\r\nEMAIL:a@x\r\nEMAIL:b@x\r\nNOTE:n\r\nURL:u\r\n");
    EXPECT_EQ(v.Address[0].Name, u"Acme AG");
    EXPECT_EQ(v.Address[1].Name, u"Acme AG"); // the organisation names both addresses
    EXPECT_EQ(v.Address[0].Street, u"Street 1");
    EXPECT_EQ(v.Address[0].ZIP, u"1234");
    EXPECT_EQ(v.Address[0].City, u"Town");
    EXPECT_EQ(v.Address[0].Country, u"Country");
    // The second ADR leaves the first two fields and the region empty; empty fields keep their
    // place, so the ZIP is still the sixth field.
    EXPECT_EQ(v.Address[1].Street, u"Second 2");
    EXPECT_EQ(v.Address[1].ZIP, u"9876");
    EXPECT_EQ(v.Address[1].City, u"Village");
    EXPECT_EQ(v.Address[1].Country, u"Land");
    // The encoding is settled for each field, not for the whole card: the family name is valid
    // UTF-8, while the single byte FC in the given name is not and is read as Windows-1252.
    EXPECT_EQ(v.Person.Name, u"Müller");
    EXPECT_EQ(v.Person.Forename, u"Jürgen");
    EXPECT_EQ(v.Person.Title, u"CEO");
    EXPECT_EQ(v.Person.Job, u"Founder");
    // There are three phone slots, filled in card order, so the fourth TEL is dropped. The blanks
    // around "3" are trimmed.
    EXPECT_EQ(v.Person.Phone, (std::array<QString, 3>{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(v.Person.EMail, (std::array<QString, 2>{u"a@x"_s, u"b@x"_s}));

    // A card without properties is no error and gives empty values.
    const TVCardImportValues empty = valuesOf("BEGIN:VCARD\r\nEND:VCARD\r\n");
    EXPECT_TRUE(empty.Address[0].Name.isEmpty() && empty.Address[1].Street.isEmpty() && empty.Person.Name.isEmpty());
}

TEST(VCardImportFields, PersonCanBeChosenOnlyWithAnAddressInAnAddressImport)
{
    // In the two modes other than vimPerson one chosen address is enough, whichever it is, and
    // with none the person cannot be chosen.
    struct Case {
        std::uint8_t mode;
        bool add1, add2, choosable;
    } cases[] = {
        {vimAddress, false, false, false}, {vimAddress, true, false, true}, {vimAddress, false, true, true},
        {vimNone, false, false, false},    {vimNone, true, true, true},
        // A person import adds under the current address; the address boxes do not matter.
        {vimPerson, false, false, true},
    };
    // The mode is a std::uint8_t, which a stream would print as a character, so it is cast to int.
    for (const Case& c : cases)
        EXPECT_EQ(vcardPersonChoosable(c.mode, c.add1, c.add2), c.choosable)
            << int(c.mode) << c.add1 << c.add2;
}

TEST(VCardImportFields, ChecksInOrder)
{
    using P = TVCardImportProblem;
    // A choice lists the mode, then a flag and a name each for address 1, address 2 and the
    // person. The first row has all three names blank and reports address 1 only, so the checks
    // stop at the first problem. A name of blanks or a tab counts as missing, and a part that is
    // not chosen needs no name.
    struct Case {
        TVCardImportChoice choice;
        P problem;
    } cases[] = {
        {{vimAddress, true, u"  "_s, true, QString(), true, QString()}, P::Address1WithoutName},
        {{vimAddress, true, u"A"_s, true, u" "_s, true, QString()}, P::Address2WithoutName},
        {{vimAddress, true, u"A"_s, true, u"B"_s, true, u"\t"_s}, P::PersonWithoutName},
        {{vimAddress, false, QString(), false, QString(), false, QString()}, P::None},
        {{vimAddress, true, u"A"_s, false, QString(), true, u"P"_s}, P::None},
        // The address names are checked in an address import only.
        {{vimPerson, true, QString(), true, QString(), true, u"P"_s}, P::None},
        {{vimPerson, true, QString(), true, QString(), true, QString()}, P::PersonWithoutName},
        {{vimNone, true, QString(), false, QString(), false, QString()}, P::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkVCardImportChoice(c.choice), c.problem) << int(c.choice.Mode);

    EXPECT_EQ(vcardImportProblemText(P::Address1WithoutName), u"Address 1 is missing a name.");
    EXPECT_EQ(vcardImportProblemText(P::Address2WithoutName), u"Address 2 is missing a name.");
    EXPECT_EQ(vcardImportProblemText(P::PersonWithoutName), u"Person is missing its name.");
    // No problem gives an empty text.
    EXPECT_TRUE(vcardImportProblemText(P::None).isEmpty());
}

} // namespace
