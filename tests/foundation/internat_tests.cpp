// The locale tables: code and name lookups in both directions, the rows the system fixes, the language lists, the
// two servers' differences and the locale identifiers; and the delimited-text form the lists are parsed with.
#include "foundation/DelimitedText.h"
#include "foundation/ModuleProfile.h"
#include "foundation/cInternat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The contact manager's copy of the tables for the scope of a test.
class ContactManagerProfile {
public:
    // The profile is set through a free function, so the switch lasts until the destructor runs.
    // That puts the organizer's profile back, not whichever was active before, so an object nested
    // inside another one would end the contact manager's tables for the outer scope too.
    ContactManagerProfile() { setModuleProfile(TModuleProfile::contactManager()); }
    ~ContactManagerProfile() { setModuleProfile(TModuleProfile::organizer()); }
};

TEST(LocaleTables, LanguageCodeAcceptsBothCodesAndLocaleNames)
{
    // Case is ignored, and a text with an underscore is cut there before the lookup: "de_CH" is
    // looked up as "de", while "_x" leaves an empty text and so gives ilNull, not ilInvalid. A
    // hyphen cuts nothing, so "de-CH" is looked up whole and fails. Chinese is found by "chi" but
    // not by "zho".
    const struct {
        const char* text;
        TISOLanguage expected;
    } cases[] = {
        {"DE", ilDE},  {"deu", ilDE}, {"de_CH", ilDE},      {"de_", ilDE},  {"", ilNull},   {"_x", ilNull},
        {"xx", ilInvalid}, {"de-CH", ilInvalid}, {"el", ilER}, {"ELL", ilER}, {"hr", ilHR}, {"chi", ilZH},
        {"zho", ilInvalid}, {"th", ilTH}, {"cs", ilCS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLocaleFuncs::LanguageCode(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LocaleTables, LanguageRows)
{
    EXPECT_EQ(TLocaleFuncs::LanguageStr(ilDE), QStringLiteral("de"));
    EXPECT_EQ(TLocaleFuncs::LanguageStr2(ilDE), QStringLiteral("deu"));
    EXPECT_EQ(TLocaleFuncs::LanguageBaseName(ilDE), QStringLiteral("German"));
    EXPECT_EQ(TLocaleFuncs::LanguageName(ilDE), QStringLiteral("German")); // no catalogue loaded
    // Croatian and Serbian carry their two-letter code in both columns.
    EXPECT_EQ(TLocaleFuncs::LanguageStr2(ilHR), QStringLiteral("hr"));
    EXPECT_EQ(TLocaleFuncs::LanguageStr2(ilSR), QStringLiteral("sr"));
    EXPECT_EQ(TLocaleFuncs::LanguageBaseName(ilBE), QStringLiteral("Byelorussian"));
    // Both values have empty columns, so their codes can't tell them apart: storing ilInvalid as
    // its code and reading it back would give ilNull.
    for (TISOLanguage empty : {ilInvalid, ilNull}) {
        EXPECT_TRUE(TLocaleFuncs::LanguageStr(empty).isEmpty());
        EXPECT_TRUE(TLocaleFuncs::LanguageStr2(empty).isEmpty());
        EXPECT_TRUE(TLocaleFuncs::LanguageName(empty).isEmpty());
        EXPECT_FALSE(TLocaleFuncs::LanguageValid(empty));
    }
    EXPECT_TRUE(TLocaleFuncs::LanguageValid(ilTH));
    // A value outside the enumeration (a cast stored number) reads as an empty row.
    EXPECT_TRUE(TLocaleFuncs::LanguageStr(static_cast<TISOLanguage>(200)).isEmpty());
    EXPECT_FALSE(TLocaleFuncs::LanguageValid(static_cast<TISOLanguage>(200)));
}

// Every real value must come back from its own code: a duplicated or mistyped code in the tables would send a
// stored code to another language, currency or country.
TEST(LocaleTables, EveryCodeLeadsBackToItsValue)
{
    const QList<TISOLanguage> languages = TLocaleFuncs::Languages();
    // The count includes the values without a code. It is asserted because first() must not be
    // called on an empty list.
    ASSERT_EQ(languages.size(), 50);
    EXPECT_EQ(languages.first(), ilInvalid);
    for (TISOLanguage lang : languages) {
        // Values without a code are skipped because they can't make the round trip: the code of
        // ilInvalid is empty, and an empty text leads to ilNull.
        if (!TLocaleFuncs::LanguageValid(lang))
            continue;
        EXPECT_EQ(TLocaleFuncs::LanguageCode(TLocaleFuncs::LanguageStr(lang)), lang) << int(lang);
        EXPECT_EQ(TLocaleFuncs::LanguageCode(TLocaleFuncs::LanguageStr2(lang)), lang) << int(lang);
    }
    const QList<TISOCurrency> currencies = TLocaleFuncs::Currencies();
    ASSERT_EQ(currencies.size(), 169);
    // The enumeration has icGRD in both programs, but the organizer's list leaves it out. The
    // contact manager's list also has 169 entries: it lacks the invalid value and has icGRD in its
    // place.
    EXPECT_FALSE(currencies.contains(icGRD));
    for (TISOCurrency cur : currencies) {
        if (!TLocaleFuncs::CurrencyValid(cur))
            continue;
        EXPECT_EQ(TLocaleFuncs::CurrencyCode(TLocaleFuncs::CurrencyStr(cur)), cur) << int(cur);
    }
    const QList<TISOCountry> countries = TLocaleFuncs::Countries();
    ASSERT_EQ(countries.size(), 248);
    for (TISOCountry country : countries) {
        if (!TLocaleFuncs::CountryValid(country))
            continue;
        EXPECT_EQ(TLocaleFuncs::CountryCode(TLocaleFuncs::CountryStr(country)), country) << int(country);
        // The name is checked only for being present, since several countries may have names that
        // CountryRows does not spell out.
        EXPECT_FALSE(TLocaleFuncs::CountryBaseName(country).isEmpty()) << int(country);
    }
}

TEST(LocaleTables, CurrencyRows)
{
    // The numeric code is compared as text because it need not be a number: XFU has "Nil". A
    // precision of -1 differs from 0 and does not mark an invalid currency, since TWD is a real
    // row and has it, while JPY has 0.
    const struct {
        TISOCurrency cur;
        const char* code;
        const char* num;
        int decimals;
        const char* symbol;
    } rows[] = {
        {icEUR, "EUR", "978", 2, "EUR"}, {icUSD, "USD", "840", 2, "$"},   {icKWD, "KWD", "414", 3, "KD"},
        {icCLP, "CLP", "152", 0, "$"},   {icTWD, "TWD", "901", -1, "NTD"}, {icJPY, "JPY", "392", 0, "JPY"},
        {icXAG, "XAG", "961", 0, ""},    {icXFU, "XFU", "Nil", 0, ""},    {icXXX, "XXX", "999", 0, ""},
        {icEEK, "EEK", "233", 2, "EEK"}, {icInvalid, "", "", -1, ""},     {icNull, "", "", -1, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(TLocaleFuncs::CurrencyStr(r.cur), QString::fromUtf8(r.code));
        EXPECT_EQ(TLocaleFuncs::CurrencyNum(r.cur), QString::fromUtf8(r.num));
        EXPECT_EQ(TLocaleFuncs::DefaultCurrencyPrec(r.cur), r.decimals);
        EXPECT_EQ(TLocaleFuncs::CurrencySymbol(r.cur), QString::fromUtf8(r.symbol));
    }
    EXPECT_EQ(TLocaleFuncs::CurrencyCode(QStringLiteral("eur")), icEUR);
    // An empty text and an unknown one are told apart here: the first gives icNull, the second
    // icInvalid. "EURO" shows that a code followed by more letters does not match.
    EXPECT_EQ(TLocaleFuncs::CurrencyCode(QString()), icNull);
    EXPECT_EQ(TLocaleFuncs::CurrencyCode(QStringLiteral("EURO")), icInvalid);
    // GRD is a row of the contact manager's table only.
    EXPECT_EQ(TLocaleFuncs::CurrencyCode(QStringLiteral("GRD")), icInvalid);
    EXPECT_FALSE(TLocaleFuncs::CurrencyValid(icGRD));
    EXPECT_TRUE(TLocaleFuncs::CurrencyStr(icGRD).isEmpty());
}

TEST(LocaleTables, CountryRows)
{
    // Both empty rows report 65535 as their number, whereas 0 occurs in valid rows such as INT, AX
    // and IM. A test for a missing number must therefore not compare with 0.
    const struct {
        TISOCountry country;
        const char* code;
        int num;
        const char* name;
    } rows[] = {
        {ccDE, "DE", 276, "Germany"},   {ccAT, "AT", 40, "Austria"},      {ccAN, "AN", 530, "Netherlands Antilles"},
        {ccYU, "YU", 891, "Yugoslavia"}, {ccINT, "INT", 0, "International"}, {ccAX, "AX", 0, nullptr},
        {ccIM, "IM", 0, nullptr},       {ccInvalid, "", 65535, ""},       {ccNull, "", 65535, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(TLocaleFuncs::CountryStr(r.country), QString::fromUtf8(r.code));
        EXPECT_EQ(TLocaleFuncs::CountryNum(r.country), r.num);
        // A null name means that the row's name is not compared. An empty string is compared, so
        // ccInvalid and ccNull must really return an empty name.
        if (r.name) {
            EXPECT_EQ(TLocaleFuncs::CountryBaseName(r.country), QString::fromUtf8(r.name));
        }
    }
    EXPECT_EQ(TLocaleFuncs::CountryCode(QStringLiteral("de")), ccDE);
    EXPECT_EQ(TLocaleFuncs::CountryCode(QStringLiteral("int")), ccINT);
    EXPECT_EQ(TLocaleFuncs::CountryCode(QString()), ccNull);
    EXPECT_EQ(TLocaleFuncs::CountryCode(QStringLiteral("ZZ")), ccInvalid);
    EXPECT_FALSE(TLocaleFuncs::CountryValid(ccNull));
    EXPECT_TRUE(TLocaleFuncs::CountryValid(ccZW));
}

TEST(LocaleTables, ContactManagerTablesHaveNoInvalidValueAndHoldGRD)
{
    // Declared first so that every lookup in this test reads the contact manager's tables; the
    // organizer's come back when the test is left, also after a failed ASSERT.
    ContactManagerProfile profile;
    // With no invalid value in these tables, an unknown code ends as the null value. A caller here
    // can't tell an unknown text from an empty one.
    EXPECT_EQ(TLocaleFuncs::LanguageCode(QStringLiteral("xx")), ilNull);
    EXPECT_EQ(TLocaleFuncs::LanguageCode(QStringLiteral("de_AT")), ilDE);
    EXPECT_EQ(TLocaleFuncs::CountryCode(QStringLiteral("ZZ")), ccNull);
    EXPECT_EQ(TLocaleFuncs::CurrencyCode(QStringLiteral("xyz")), icNull);

    const QList<TISOLanguage> languages = TLocaleFuncs::Languages();
    // One less than the organizer's 50, because the list starts at ilNull and not at ilInvalid.
    // The countries drop from 248 to 247 in the same way.
    EXPECT_EQ(languages.size(), 49);
    EXPECT_EQ(languages.first(), ilNull);
    EXPECT_EQ(TLocaleFuncs::Countries().size(), 247);

    const QList<TISOCurrency> currencies = TLocaleFuncs::Currencies();
    ASSERT_EQ(currencies.size(), 169);
    EXPECT_EQ(currencies.first(), icNull);
    const qsizetype gbp = currencies.indexOf(icGBP);
    // indexOf gives -1 when nothing is found, and the neighbours below would then be read from the
    // wrong place.
    ASSERT_GE(gbp, 0);
    EXPECT_EQ(currencies.at(gbp + 1), icGRD);
    EXPECT_EQ(currencies.at(gbp + 2), icHKD);
    EXPECT_EQ(TLocaleFuncs::CurrencyCode(QStringLiteral("grd")), icGRD);
    EXPECT_EQ(TLocaleFuncs::CurrencyNum(icGRD), QStringLiteral("300"));
    EXPECT_EQ(TLocaleFuncs::DefaultCurrencyPrec(icGRD), 2);
}

TEST(LocaleTables, ParseLanguagesFromText)
{
    // An unknown piece is left out and makes the result false, but the pieces around it are kept:
    // "de,en;fr" splits at the comma into "de" and "en;fr", which gives only ilDE. Blanks separate
    // as well, so "de xx fr" has three pieces. Empty pieces, and "_x", which reads as ilNull, are
    // dropped without a failure. Duplicates stay.
    const struct {
        const char* text;
        QChar separator;
        TISOLangArr expected;
        bool result;
    } cases[] = {
        {"de,en;fr", u',', {ilDE}, false},
        {"DE, fr ,\"en\",,deu", u',', {ilDE, ilFR, ilEN, ilDE}, true},
        {"de xx fr", u',', {ilDE, ilFR}, false},
        {"de;en_GB", u';', {ilDE, ilEN}, true},
        {"", u',', {}, true},
        {"_x,de", u',', {ilDE}, true},
    };
    for (const auto& c : cases) {
        // Starts with a language that no case expects, so a call that appends to the array, or
        // leaves it alone for an empty text, is noticed.
        TISOLangArr result{ilTH};
        EXPECT_EQ(TLocaleFuncs::parseLanguages(QString::fromUtf8(c.text), result, c.separator), c.result) << c.text;
        // As vectors: comparing an empty QList with an unallocated one trips the undefined-behaviour checks.
        EXPECT_EQ(std::vector<TISOLanguage>(result.begin(), result.end()),
                  std::vector<TISOLanguage>(c.expected.begin(), c.expected.end()))
            << c.text;
    }
}

TEST(LocaleTables, LanguageSetsAndArraysAsText)
{
    TISOLanguageSet set;
    // Set in a different order from the expected text: a set does not keep the order of insertion,
    // so "de" comes out before "fr" although ilFR was set first.
    set.set(ilFR).set(ilDE).set(ilTH);
    // The old content has to be replaced, and the empty set further down has to clear the text and
    // still report success.
    QString text = QStringLiteral("old");
    EXPECT_TRUE(TLocaleFuncs::parseLanguages(set, text, u';'));
    EXPECT_EQ(text, QStringLiteral("de;fr;th"));
    EXPECT_TRUE(TLocaleFuncs::parseLanguages(TISOLanguageSet(), text, u';'));
    EXPECT_EQ(text, QString());

    // An array, unlike a set, keeps order and duplicates. The search gives the first position, so
    // ilFR is found at 0 and not at 2, and -1 means not found.
    const TISOLangArr langs{ilFR, ilDE, ilFR};
    EXPECT_EQ(TLocaleFuncs::LangArray2Str(langs, u','), QStringLiteral("fr,de,fr"));
    EXPECT_EQ(TLocaleFuncs::FindLangInArray(ilFR, langs), 0);
    EXPECT_EQ(TLocaleFuncs::FindLangInArray(ilDE, langs), 1);
    EXPECT_EQ(TLocaleFuncs::FindLangInArray(ilEN, langs), -1);
}

TEST(LocaleTables, LocaleIdentifiers)
{
    // The low ten bits of an identifier are the language and the bits above them the region.
    // 0x0407, 0x0807 and 0x0C07 all have 7 in the low bits, so all three are German.
    EXPECT_EQ(TLocaleFuncs::getDefaultLCIDbyISOLang(QStringLiteral("DE")), 0x0407u);
    // The first in identifier order: Brazilian before European Portuguese, Taiwan before the mainland.
    EXPECT_EQ(TLocaleFuncs::getDefaultLCIDbyISOLang(QStringLiteral("pt")), 0x0416u);
    // 0x0404 is lower than 0x0804, so it wins although both have the same language bits.
    EXPECT_EQ(TLocaleFuncs::getDefaultLCIDbyISOLang(QStringLiteral("zh")), 0x0404u);
    EXPECT_EQ(TLocaleFuncs::getDefaultLCIDbyISOLang(QStringLiteral("xx")), 0u);
    EXPECT_EQ(TLocaleFuncs::getDefaultLCIDbyISOLang(QString()), 0u);

    EXPECT_EQ(TLocaleFuncs::LCIDToISOLang(0x0C07), QStringLiteral("de"));
    // This three-letter form depends on the region: 0x0807 gives "des", not the "deu" that
    // LanguageStr2 gives for German.
    EXPECT_EQ(TLocaleFuncs::LCIDToISO2Lang(0x0807), QStringLiteral("des"));
    EXPECT_EQ(TLocaleFuncs::LCIDToISOLangNameEN(0x0409), QStringLiteral("english"));
    EXPECT_EQ(TLocaleFuncs::LCIDToISOCountryNameEN(0x0409), QStringLiteral("united states"));
    // Names longer than six characters come back whole.
    EXPECT_EQ(TLocaleFuncs::LCIDToISOCountryName(0x0407), QStringLiteral("germany"));
    EXPECT_EQ(TLocaleFuncs::LCIDToISOCountryName(0x0C07), QStringLiteral("austria"));
    EXPECT_EQ(TLocaleFuncs::LCIDToISOCountry(0x0407), QStringLiteral("deu"));
    EXPECT_EQ(TLocaleFuncs::LCIDToCodePage(0x0407), 1252);
    EXPECT_EQ(TLocaleFuncs::LCIDToCodePage(0x0419), 1251);
    // 0 is the answer here and also for the unknown identifiers below, so it does not show whether
    // an identifier is known.
    EXPECT_EQ(TLocaleFuncs::LCIDToCodePage(0x042B), 0);

    // 0x0400 has the same region bits as 0x0407 but no language in the low ten bits, so it must
    // not be taken for one of its neighbours.
    for (quint32 unknown : {0u, 0x1234u, 0x0400u}) {
        EXPECT_TRUE(TLocaleFuncs::LCIDToISOLang(unknown).isEmpty());
        EXPECT_TRUE(TLocaleFuncs::LCIDToISOCountryName(unknown).isEmpty());
        EXPECT_EQ(TLocaleFuncs::LCIDToCodePage(unknown), 0);
    }
}

TEST(DelimitedText, SplitAndJoin)
{
    // Outside quotes a blank separates like the separator, yet blanks around a separator add no
    // item. Two separators in a row, or one at the end, do give an empty item. In quotes a doubled
    // quote stands for one, and a quote left open runs to the end of the text. Blank text gives no
    // items, not one empty item.
    const struct {
        const char* text;
        QStringList items;
    } splits[] = {
        {"a,b c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"  a , b  ", {"a", "b"}},
        {"\"x y\",z", {"x y", "z"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"open", {"open"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& s : splits)
        EXPECT_EQ(splitDelimitedText(QString::fromUtf8(s.text), u','), s.items) << s.text;

    // A lone empty item has to be written as two quotes, because an empty text would be read back
    // as no items at all. In "a," the separator already shows the second item, so it needs no
    // quotes.
    EXPECT_EQ(joinDelimitedText({QString()}, u','), QStringLiteral("\"\""));
    EXPECT_EQ(joinDelimitedText({"a b", "c", "d,e", "q\"q"}, u','), QStringLiteral("\"a b\",c,\"d,e\",\"q\"\"q\""));
    EXPECT_EQ(joinDelimitedText({"a", ""}, u','), QStringLiteral("a,"));
    // Holds an item for each special case: a blank, nothing, a quote and plain text. Joined it
    // reads "x y";;"a""b";plain, and splitting must return the same four items.
    const QStringList roundTrip{"x y", "", "a\"b", "plain"};
    EXPECT_EQ(splitDelimitedText(joinDelimitedText(roundTrip, u';'), u';'), roundTrip);
}

} // namespace
