// Text keys and blocks by language with the language-free fall-back, through ITextManager.

#include "tests/contacts/ContactDbFixture.h"

#include "contacts/com/TextMan_IMPL.h"
#include "platform/com/Holders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using com::BStr;

// Asks for the keys of one language and unpacks the returned VARIANT into strings, keeping the
// array order so callers can compare order and duplicates. The EXPECT checks don't stop the
// helper, so a failed call is reported and the unpacking still runs.
std::vector<std::u16string> keysOf(Rolvane::ITextManager& manager, const char16_t* lang)
{
    com::Variant result;
    EXPECT_EQ(manager.getTextKeys(BStr(lang).get(), result.put()), S_OK);
    EXPECT_EQ(result.vt(), VT_ARRAY | VT_VARIANT);
    com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(result.get()->parray);
    EXPECT_EQ(array.dims(), 1u);
    EXPECT_EQ(array.lowerBound(), 0);
    std::vector<std::u16string> keys;
    // SAFEARRAY upper bounds are inclusive, hence <=; an empty array has bounds 0 and -1, and the
    // loop body never runs.
    for (LONG i = array.lowerBound(); i <= array.upperBound(); ++i)
        keys.push_back(array.getVariant({i}).toU16());
    return keys;
}

// Requires S_OK even when no text matches, so a missing block shows up as an empty string and not
// as an error code.
std::u16string blockOf(Rolvane::ITextManager& manager, const char16_t* key, const char16_t* lang)
{
    BStr text;
    EXPECT_EQ(manager.getTextBlock(BStr(key).get(), BStr(lang).get(), text.put()), S_OK);
    return text.toU16();
}

class TextManager : public testing::Test {
protected:
    void SetUp() override
    {
        testdb::ContactDb db(path);
        db.insert("Textblocks", {{"TextID", 1}, {"Language", ""}, {"ShortName", "greeting"}, {"Textblock", "Hello"}});
        db.insert("Textblocks", {{"TextID", 2}, {"Language", "de"}, {"ShortName", "greeting"}, {"Textblock", "Hallo"}});
        db.insert("Textblocks", {{"TextID", 3}, {"Language", "de"}, {"ShortName", "closing"}, {"Textblock", "Grüße"}});
        // A null QVariant stores NULL as the language; the tests expect this row to count as
        // language-free, just like the empty string.
        db.insert("Textblocks", {{"TextID", 4}, {"Language", QVariant()}, {"ShortName", "terms"}, {"Textblock", "T"}});
        // The rows with TextID 0 and -5 are expected to be absent from key lists, yet their blocks
        // can still be fetched by name.
        db.insert("Textblocks", {{"TextID", 0}, {"Language", ""}, {"ShortName", "hidden0"}, {"Textblock", "zero"}});
        db.insert("Textblocks", {{"TextID", -5}, {"Language", "de"}, {"ShortName", "hiddenneg"}, {"Textblock", "neg"}});
        db.insert("Textblocks", {{"TextID", 6}, {"Language", "en"}, {"ShortName", "closing"}, {"Textblock", "Regards"}});
        manager = com::make<TTextManager>();
        manager->openTextDatabase(path);
    }

    // Order matters: path is initialised from dir, and members are destroyed in reverse, so
    // manager is released before dir.
    testenv::TempDir dir;
    QString path = QString::fromStdString(dir.file("texts.sqb"));
    com::ComPtr<TTextManager> manager;
};

TEST_F(TextManager, KeysOfALanguageIncludeTheLanguageFreeOnesTwiceWhenBothExist)
{
    // Rows 1 to 4 match in TextID order: greeting is listed for both its language-free and its
    // German row, without merging.
    EXPECT_EQ(keysOf(*manager, u"de"), (std::vector<std::u16string>{u"greeting", u"greeting", u"closing", u"terms"}));
    EXPECT_EQ(keysOf(*manager, u"en"), (std::vector<std::u16string>{u"greeting", u"terms", u"closing"}));
    EXPECT_EQ(keysOf(*manager, u""), (std::vector<std::u16string>{u"greeting", u"terms"}));
    // Language matching is case-sensitive: "DE" misses the "de" rows and leaves only the
    // language-free keys of rows 1 and 4.
    EXPECT_EQ(keysOf(*manager, u"DE"), (std::vector<std::u16string>{u"greeting", u"terms"}));
}

TEST_F(TextManager, BlockOfTheLanguageElseTheLanguageFreeOne)
{
    struct Case {
        const char16_t* key;
        const char16_t* lang;
        const char16_t* text;
    };
    // greeting in "en" has no row of its own and falls back to "Hello", while closing in "fr"
    // gives an empty text because its rows are only "de" and "en". "Greeting" finds nothing, as
    // keys are case-sensitive too.
    for (const Case& c : {Case{u"greeting", u"de", u"Hallo"}, Case{u"greeting", u"en", u"Hello"},
                          Case{u"greeting", u"", u"Hello"}, Case{u"closing", u"de", u"Grüße"},
                          Case{u"closing", u"fr", u""}, Case{u"terms", u"de", u"T"}, Case{u"hidden0", u"de", u"zero"},
                          Case{u"hiddenneg", u"de", u"neg"}, Case{u"Greeting", u"de", u""}, Case{u"nothing", u"", u""}})
        EXPECT_EQ(blockOf(*manager, c.key, c.lang), c.text) << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
}

TEST(TextManagerFile, EmptyTableGivesEmptyArrayAndTexts)
{
    testenv::TempDir dir;
    const QString path = QString::fromStdString(dir.file("empty.sqb"));
    testdb::ContactDb db(path);
    com::ComPtr<TTextManager> manager = com::make<TTextManager>();
    manager->openTextDatabase(path);
    com::Variant result;
    // ASSERT rather than EXPECT, because the next step dereferences the array inside result.
    ASSERT_EQ(manager->getTextKeys(BStr(u"de").get(), result.put()), S_OK);
    com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(result.get()->parray);
    EXPECT_EQ(array.lowerBound(), 0);
    EXPECT_EQ(array.upperBound(), -1);
    EXPECT_EQ(blockOf(*manager, u"any", u"de"), u"");
}

TEST(TextManagerFile, MissingFileIsNotCreatedAndFailuresCarryNoDescription)
{
    testenv::TempDir dir;
    const std::string missing = dir.file("missing.sqb");
    com::ComPtr<TTextManager> manager = com::make<TTextManager>();
    EXPECT_THROW(manager->openTextDatabase(QString::fromStdString(missing)), rvln::SqliteError);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A file without the table: both methods fail with E_UNEXPECTED and leave no error object behind.
    const QString other = QString::fromStdString(dir.file("other.sqb"));
    { rvln::SqliteDatabase db(other, rvln::TOpenMode::Create); db.execute(QStringLiteral("CREATE TABLE T (x)")); }
    // The same manager is used again after its failed open. Opening succeeds without the table;
    // the error appears only when a method queries it.
    manager->openTextDatabase(other);
    com::Variant keys;
    EXPECT_EQ(manager->getTextKeys(BStr(u"de").get(), keys.put()), E_UNEXPECTED);
    BStr text;
    EXPECT_EQ(manager->getTextBlock(BStr(u"k").get(), BStr(u"de").get(), text.put()), E_UNEXPECTED);
    com::ComPtr<IErrorInfo> info;
    // S_FALSE means that no error object is set for this thread, so the two failed calls above
    // left none.
    EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
    EXPECT_EQ(manager->getTextKeys(BStr(u"de").get(), nullptr), E_UNEXPECTED);
}

} // namespace
