/*
 * Exercises the settings store's paths, typed values, listings, deletions, binary streams and
 * dialog state on the fixture's registry. Several tests write through the store and look at the
 * result with a separate TRegistry, so an error shared by the store's reading and writing would
 * still show. Setup names lie below the Settings key of the identity unless they start with "..\",
 * which places them directly below the identity. The notification count runs on through a test,
 * while takeBoxTexts returns just the messages that came since its last call, so the order of the
 * checks matters.
 */
#include "tests/foundation/settings_fixture.h"

#include "foundation/fParse.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace {

// The leading backslash makes this an absolute path for TRegistry; getKeyPath returns the same
// path without it.
const QString kIdent = QStringLiteral("\\Software\\Corvath\\TestApp\\2.5");

TEST_F(SettingsTest, KeyPathWithAndWithoutVersion)
{
    EXPECT_EQ(store.getKeyPath(true), QStringLiteral("Software\\Corvath\\TestApp\\2.5"));
    EXPECT_EQ(store.getKeyPath(false), QStringLiteral("Software\\Corvath\\TestApp"));
    // An empty version drops its path segment together with the separator, so both forms of
    // getKeyPath now agree.
    store.setVersion(QString());
    EXPECT_EQ(store.getKeyPath(true), QStringLiteral("Software\\Corvath\\TestApp"));

    // Without a version the settings live right below the application key.
    ASSERT_TRUE(store.setSettingKey(QStringLiteral("main"), QStringLiteral("a"), QStringLiteral("x")));
    EXPECT_EQ(storedString(QStringLiteral("\\Software\\Corvath\\TestApp\\Settings\\main"), QStringLiteral("a")),
              QStringLiteral("x"));
}

TEST_F(SettingsTest, MissingApplicationGivesOneMessagePerCallAndTheDefault)
{
    store.setApplication(QString());
    // The list and the bytes start with known content because a refused call must leave the
    // caller's variables as they were.
    QStringList list{QStringLiteral("kept")};
    QByteArray bytes("kept");
    // Wrapping the calls lets the loop check the messages after each one, so a call that stays
    // silent or reports twice is found by its index.
    const std::vector<std::function<void()>> calls = {
        [&] { EXPECT_EQ(store.getSettingKeyDef("s", "k", "def"), QStringLiteral("def")); },
        [&] { EXPECT_FALSE(store.setSettingKey("s", "k", "v")); },
        [&] { EXPECT_EQ(store.getIntegerKeyDef("s", "k", 7), 7); },
        [&] { EXPECT_TRUE(store.getBooleanKeyDef("s", "k", true)); },
        [&] { EXPECT_FALSE(store.getOSDialogKey(QStringLiteral("dlg")).Valid); },
        [&] { store.getSettingKeys("s", list); },
        [&] { EXPECT_FALSE(store.readStream("p", "n", bytes)); },
        [&] { EXPECT_FALSE(store.resetAll()); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i]();
        EXPECT_EQ(takeBoxTexts(), QStringList{QStringLiteral("IdentKeys not complete.")}) << "call " << i;
    }
    EXPECT_EQ(boxes.last().Caption, QStringLiteral("TAppRegistry"));
    // The mask picks out the icon bits, so the buttons and other flags of the box are not part of
    // the check.
    EXPECT_EQ(boxes.last().Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(bytes, QByteArray("kept"));
    EXPECT_EQ(changes.count, 0);
    // Neither the refused reads nor the refused writes may leave a key behind.
    EXPECT_FALSE(TRegistry().keyExists(QStringLiteral("\\Software\\Corvath")));
}

TEST_F(SettingsTest, SameTextTwiceWritesAndNotifiesOnce)
{
    EXPECT_TRUE(store.setSettingKey(QStringLiteral("main"), QStringLiteral("name"), QStringLiteral("Müller")));
    EXPECT_EQ(changes.count, 1);
    // Listeners receive the address of the store itself as the parameter, not the name of the
    // setting that changed.
    EXPECT_EQ(changes.lastParam, static_cast<void*>(&store));
    // An unchanged text still returns true: the result says that the registry holds the value, not
    // that something was written.
    EXPECT_TRUE(store.setSettingKey(QStringLiteral("main"), QStringLiteral("name"), QStringLiteral("Müller")));
    EXPECT_EQ(changes.count, 1);
    // Texts are compared exactly: a change of case is a change.
    EXPECT_TRUE(store.setSettingKey(QStringLiteral("main"), QStringLiteral("name"), QStringLiteral("müller")));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(store.getSettingKey(QStringLiteral("main"), QStringLiteral("name")), QStringLiteral("müller"));
    EXPECT_TRUE(takeBoxTexts().isEmpty());
}

TEST_F(SettingsTest, FailedWriteIsReportedAndNotAnnounced)
{
    // A settings path with an empty key name inside cannot be opened.
    EXPECT_FALSE(store.setSettingKey(QStringLiteral("a\\\\b"), QStringLiteral("k"), QStringLiteral("v")));
    // The message quotes the identity path, not the settings path that could not be opened.
    EXPECT_EQ(takeBoxTexts(),
              QStringList{QStringLiteral("Failed to set data for 'Software\\Corvath\\TestApp\\2.5'")});
    EXPECT_EQ(changes.count, 0);

    // The same failure below a "..\" path fails quietly, but still without an announcement.
    EXPECT_FALSE(store.setSettingKey(QStringLiteral("..\\a\\\\b"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(takeBoxTexts().isEmpty());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(SettingsTest, UnwritableRegistryFileFailsToOpenTheIdentity)
{
    // The registry file's path is a folder: nothing can be opened or created.
    testenv::ScopedEnv env("PLATFORM_REGISTRY", registry.dir().path().string());
    EXPECT_FALSE(store.setSettingKey(QStringLiteral("main"), QStringLiteral("k"), QStringLiteral("v")));
    // Here the identity key itself cannot be opened, which gives a different text from a failure
    // further down at the settings path.
    EXPECT_EQ(takeBoxTexts(), QStringList{QStringLiteral("Open IdentKey failed.")});
    EXPECT_EQ(changes.count, 0);
    // A read from the unusable registry falls back to the caller's default.
    EXPECT_EQ(store.getSettingKeyDef(QStringLiteral("main"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(SettingsTest, RelativeSetupNameLeavesTheSettingsKey)
{
    ASSERT_TRUE(store.setSettingKey(QStringLiteral("..\\Other"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(storedString(kIdent + QStringLiteral("\\Other"), QStringLiteral("k")), QStringLiteral("v"));
    // The value went to a key beside Settings, and Settings was not created along the way.
    EXPECT_FALSE(TRegistry().keyExists(kIdent + QStringLiteral("\\Settings")));
    EXPECT_EQ(store.getSettingKey(QStringLiteral("..\\Other"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_TRUE(store.hasSettingKey(QStringLiteral("..\\Other")));
    EXPECT_TRUE(store.hasSettingValue(QStringLiteral("..\\Other"), QStringLiteral("k")));
    // A leading backslash after "..\" does not reach outside the identity key.
    ASSERT_TRUE(store.setSettingKey(QStringLiteral("..\\\\Escape"), QStringLiteral("k"), QStringLiteral("v")));
    // The setup name is "..\\Escape" with two backslashes. Once "..\" is taken off, "\Escape"
    // remains, which TRegistry would take as a path from the root; the key must still land below
    // the identity.
    EXPECT_TRUE(TRegistry().keyExists(kIdent + QStringLiteral("\\Escape")));
    EXPECT_FALSE(TRegistry().keyExists(QStringLiteral("\\Escape")));
}

TEST_F(SettingsTest, TypedTextForms)
{
    store.setBooleanKey("t", "yes", true);
    store.setBooleanKey("t", "no", false);
    store.setIntegerKey("t", "int", -12);
    store.setFloatKey("t", "float", 1234.5);
    // The texts are read past the store's typed getters, because the stored form is itself part of
    // what is fixed here.
    const QString key = kIdent + QStringLiteral("\\Settings\\t");
    EXPECT_EQ(storedString(key, "yes"), QStringLiteral("1"));
    EXPECT_EQ(storedString(key, "no"), QStringLiteral("0"));
    EXPECT_EQ(storedString(key, "int"), QStringLiteral("-12"));
    EXPECT_EQ(storedString(key, "float"), QStringLiteral("1234.5"));
    EXPECT_EQ(store.getIntegerKey("t", "int"), -12);
    EXPECT_DOUBLE_EQ(store.getFloatKey("t", "float"), 1234.5);
    // Four different values were written, one notification for each.
    EXPECT_EQ(changes.count, 4);
}

TEST_F(SettingsTest, BooleanAndIntegerReadingOfStoredTexts)
{
    // One stored text with the results expected from both readers. The boolean is read with the
    // default in def, the integer always with 7, so a 7 in the last column means that the text was
    // not accepted as a number.
    struct Case {
        const char* stored; // nullptr: no value
        bool def;
        bool boolean;
        int integerDef7;
    };
    // A number decides the boolean by its lowest byte: 256 is 0x100, whose low byte is 0, so it
    // reads as false even with a default of true, while -1 ends in 0xff and reads as true. Text
    // that is no number, empty text and a missing value give the default.
    const Case cases[] = {
        {"0", true, false, 0},    {"1", false, true, 1},   {"2", false, true, 2},
        {"256", true, false, 256}, // only the lowest byte counts
        {"-1", false, true, -1},  {"abc", true, true, 7}, {"abc", false, false, 7},
        {"", true, true, 7},      {nullptr, true, true, 7}, {nullptr, false, false, 7},
    };
    for (const Case& c : cases) {
        // Removes what the previous case stored, so that a case with nullptr really finds no
        // value. On the first pass the key does not exist yet, which does no harm.
        store.deleteSettingsValue("b", "v");
        if (c.stored)
            store.setSettingKey("b", "v", QString::fromUtf8(c.stored));
        // Streaming a null char pointer is undefined, so the missing case gets a readable name for
        // the failure message.
        const char* shown = c.stored ? c.stored : "(missing)";
        EXPECT_EQ(store.getBooleanKeyDef("b", "v", c.def), c.boolean) << shown << " def " << c.def;
        EXPECT_EQ(store.getIntegerKeyDef("b", "v", 7), c.integerDef7) << shown;
    }
}

TEST(SettingTextForms, FloatsInGeneralFormatWithPoint)
{
    // At most 15 significant digits are kept: 123456789012345 is printed in full, while 1e15 would
    // need a sixteenth digit and switches to an exponent. Small numbers stay plain at 0.00001 and
    // have switched by 1.5E-7. The exponent has neither a plus sign nor leading zeros.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {1.5, "1.5"},           {-12.25, "-12.25"},       {0.1, "0.1"},
        {1e20, "1E20"},      {1.5e-7, "1.5E-7"},     {0.00001, "0.00001"},     {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},      {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(TAppRegistry::floatToSettingText(value), QString::fromLatin1(text)) << value;
        double back = 0;
        EXPECT_TRUE(tryStrToFloat(QString::fromLatin1(text), back, TFormatSettings{})) << text;
        // The parsed number is compared with the text and not with the original value, because 15
        // digits can lose precision. The text for 1/3 is about six units in the last place away
        // from the double, more than the four that EXPECT_DOUBLE_EQ accepts.
        EXPECT_DOUBLE_EQ(back, std::stod(text));
    }
}

TEST_F(SettingsTest, FloatReadingIsTolerantAndFallsBackToTheDefault)
{
    store.setSettingKey("f", "point", "2.75");
    store.setSettingKey("f", "junk", "two");
    EXPECT_DOUBLE_EQ(store.getFloatKeyDef("f", "point", 9), 2.75);
    EXPECT_DOUBLE_EQ(store.getFloatKeyDef("f", "junk", 9), 9);
    EXPECT_DOUBLE_EQ(store.getFloatKeyDef("f", "missing", -0.5), -0.5);
    // The variant without a default parameter falls back to 0 for text that is no number.
    EXPECT_DOUBLE_EQ(store.getFloatKey("f", "junk"), 0);
}

TEST_F(SettingsTest, NonTextValueReadsAsDefaultAndIsReplacedOnWrite)
{
    {
        // Writes an integer where the store expects text. The inner block ends this TRegistry
        // before the store looks at the key.
        TRegistry reg;
        ASSERT_TRUE(reg.openKey(kIdent + QStringLiteral("\\Settings\\n"), true));
        reg.writeInteger(QStringLiteral("v"), 5);
    }
    EXPECT_EQ(store.getSettingKeyDef("n", "v", "d"), QStringLiteral("d"));
    EXPECT_TRUE(store.setSettingKey("n", "v", "5"));
    // The integer 5 and the text "5" do not count as equal, so the write takes place and is
    // announced.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(store.getSettingKey("n", "v"), QStringLiteral("5"));
}

TEST_F(SettingsTest, ListingsReplaceTheListOrLeaveItAlone)
{
    store.setSettingKey("list", "b", "1");
    store.setSettingKey("list", "a", "2");
    // These two create sub keys of list, while a and b above are values in it. The listings must
    // keep the two kinds apart.
    store.setSettingKey("list\\sub1", "x", "1");
    store.setSettingKey("list\\sub2", "x", "1");

    QStringList names{QStringLiteral("old")};
    // getSettingKeys lists the names of values and getSettingNames the names of sub keys. Both
    // drop the old content of the list when the key exists.
    store.getSettingKeys("list", names);
    // Sorted first, so the test does not depend on the order in which the registry lists its
    // names.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a", "b"}));
    QStringList subs{QStringLiteral("old")};
    store.getSettingNames("list", subs);
    subs.sort();
    EXPECT_EQ(subs, (QStringList{"sub1", "sub2"}));

    QStringList untouched{QStringLiteral("old")};
    // A missing key leaves the list unchanged instead of emptying it, so a caller has to clear the
    // list itself to tell the cases apart.
    store.getSettingKeys("nothing", untouched);
    store.getSettingNames("nothing", untouched);
    EXPECT_EQ(untouched, QStringList{QStringLiteral("old")});
}

TEST_F(SettingsTest, Deleting)
{
    store.setSettingKey("d", "v", "1");
    store.setSettingKey("d\\deep", "v", "1");
    store.setSettingKey("..\\Branch\\deep", "v", "1");

    EXPECT_TRUE(store.deleteSettingsValue("nokey", "v")); // a missing settings key counts as success
    // Here the key exists and just the value is missing, which is a failure, unlike the missing
    // key above.
    EXPECT_FALSE(store.deleteSettingsValue("d", "missing"));
    EXPECT_TRUE(store.deleteSettingsValue("d", "v"));
    EXPECT_FALSE(store.hasSettingValue("d", "v"));

    // The key still contains the sub key deep, so this also shows that a whole branch is deleted.
    EXPECT_TRUE(store.deleteSettingsKey("d"));
    EXPECT_FALSE(store.hasSettingKey("d"));
    // eraseKey takes its path from the identity key and not from Settings, so "Branch" names what
    // was written as "..\Branch" above.
    EXPECT_TRUE(store.eraseKey("Branch"));
    EXPECT_FALSE(TRegistry().keyExists(kIdent + QStringLiteral("\\Branch")));
    EXPECT_TRUE(TRegistry().keyExists(kIdent));

    {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Other\\Deep"), true));
    }
    // deleteKey works on a full path below the given root, outside the store's identity, and takes
    // the sub key Deep along.
    EXPECT_TRUE(store.deleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Other")));
    EXPECT_FALSE(TRegistry(HKEY_LOCAL_MACHINE).keyExists(QStringLiteral("\\Software\\Other")));

    EXPECT_TRUE(store.resetAll());
    // Resetting removes the key of the current version, and the application key above it stays.
    EXPECT_FALSE(TRegistry().keyExists(kIdent));
    EXPECT_TRUE(TRegistry().keyExists(QStringLiteral("\\Software\\Corvath\\TestApp")));
}

TEST_F(SettingsTest, Streams)
{
    // An empty stream is refused: the call returns false and nothing is announced.
    EXPECT_FALSE(store.writeStream("blobs", "empty", QByteArray()));
    EXPECT_EQ(changes.count, 0);

    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. Three escaped bytes, the space and the seven letters of payload make 11.
    const QByteArray bytes("\x00\x01\xff payload", 11);
    EXPECT_TRUE(store.writeStream("blobs", "data", bytes));
    EXPECT_EQ(changes.count, 1);

    // The buffer starts out longer than the stored data, so leftover bytes at its end would show
    // up in the comparison.
    QByteArray back("previous content that is longer");
    EXPECT_TRUE(store.readStream("blobs", "data", back));
    EXPECT_EQ(back, bytes);

    // Streams lie directly below the identity, so the "..\" prefix puts this text into the same
    // blobs key that readStream uses.
    store.setSettingKey("..\\blobs", "text", "not binary");
    QByteArray untouched("x");
    // A value of the wrong type, a missing value and a missing key all return false and leave the
    // buffer alone.
    EXPECT_FALSE(store.readStream("blobs", "text", untouched));
    EXPECT_FALSE(store.readStream("blobs", "missing", untouched));
    EXPECT_FALSE(store.readStream("nokey", "data", untouched));
    EXPECT_EQ(untouched, QByteArray("x"));
    // A failed read must not create the key it was looking for.
    EXPECT_FALSE(TRegistry().keyExists(kIdent + QStringLiteral("\\nokey")));
}

TEST_F(SettingsTest, FileDialogStateWithoutDialog)
{
    EXPECT_FALSE(store.getOSDialogKey(QStringLiteral("dlgOpen")).Valid);
    store.setOSDialogKey(QStringLiteral("dlgOpen"), QStringLiteral("/home/user/db"), 2);
    const TOSDialogKey key = store.getOSDialogKey(QStringLiteral("dlgOpen"));
    EXPECT_TRUE(key.Valid);
    EXPECT_EQ(key.InitialDir, QStringLiteral("/home/user/db"));
    EXPECT_EQ(key.FilterIndex, 2);
    // Remembering a dialog's folder and filter is not a change of settings, so listeners are not
    // called.
    EXPECT_EQ(changes.count, 0);

    // A key with only one of the two values is no valid state.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.openKey(kIdent + QStringLiteral("\\OSDialog\\half"), true));
        reg.writeString(QStringLiteral("InitialDir"), QStringLiteral("/tmp"));
    }
    EXPECT_FALSE(store.getOSDialogKey(QStringLiteral("half")).Valid);
}

// Every unit names its keys and values with constants that wrap literals. Neither the store nor its accessor may
// change such a string while reading it: reallocated in place, the constant would own heap memory that is freed
// when its unit unloads, and a unit finalised later would store its value under whatever text then lies there.
TEST_F(SettingsTest, CallersConstantsStayLiterals)
{
    struct Case {
        const char* what;
        // Takes the three strings by const reference, so a case works on the caller's own objects
        // and not on copies made for the call.
        std::function<void(const QString& setup, const QString& name, const QString& text)> run;
    };
    const std::vector<Case> cases = {
        {"setSettingKey", [&](auto& s, auto& n, auto& t) { EXPECT_TRUE(store.setSettingKey(s, n, t)); }},
        {"setSettingKey unchanged",
         [&](auto& s, auto& n, auto& t) {
             // Stores the same text first, so that the call under test takes the path that
             // compares and skips the write.
             store.setSettingKey(QStringLiteral("contact"), QStringLiteral("DBFile"), QStringLiteral("/db/c.sqb"));
             EXPECT_TRUE(store.setSettingKey(s, n, t));
         }},
        {"getSettingKeyDef", [&](auto& s, auto& n, auto& t) { store.getSettingKeyDef(s, n, t); }},
        {"hasSettingValue", [&](auto& s, auto& n, auto&) { store.hasSettingValue(s, n); }},
        {"deleteSettingsValue", [&](auto& s, auto& n, auto&) { store.deleteSettingsValue(s, n); }},
        {"TRegistry",
         [&](auto& s, auto& n, auto& t) {
             TRegistry reg;
             ASSERT_TRUE(reg.openKey(kIdent + QStringLiteral("\\Settings\\") + s, true));
             reg.writeString(n, t);
             // Replaces the value under the same name with the expandable type. The text has no
             // percent sign, so readString must return it unchanged.
             reg.writeExpandString(n, t);
             EXPECT_TRUE(reg.valueExists(n));
             EXPECT_EQ(reg.readString(n), t);
             EXPECT_TRUE(reg.deleteValue(n));
         }},
    };
    for (const Case& c : cases) {
        const QString setup = QStringLiteral("contact");
        const QString name = QStringLiteral("DBFile");
        const QString text = QStringLiteral("/db/c.sqb");
        // A QStringLiteral points at static data, and a string that detaches or reallocates moves
        // to a buffer on the heap. Comparing the addresses before and after the call therefore
        // reveals a change even when the text is still the same.
        const QChar* const literals[] = {setup.constData(), name.constData(), text.constData()};
        c.run(setup, name, text);
        EXPECT_EQ(setup.constData(), literals[0]) << c.what;
        EXPECT_EQ(name.constData(), literals[1]) << c.what;
        EXPECT_EQ(text.constData(), literals[2]) << c.what;
    }

    // A value written under such a constant is found under exactly that name.
    ASSERT_TRUE(store.setSettingKey(QStringLiteral("contact"), QStringLiteral("DBFile"), QStringLiteral("/db/d")));
    QStringList names;
    TRegistry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(kIdent + QStringLiteral("\\Settings\\contact")));
    reg.getValueNames(names);
    // All cases above used this one name, so a second entry would mean that a value was stored
    // under a damaged name.
    EXPECT_EQ(names, QStringList{QStringLiteral("DBFile")});
}

} // namespace
