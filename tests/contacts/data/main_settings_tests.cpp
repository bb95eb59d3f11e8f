// The main window's settings without a window: "rolvane.ini" read once with its defaults and its number rules,
// the enable table, the recent-database list in a test registry, and the texts a failed handler shows.

#include "contacts/data/OdbcConnection.h"
#include "contacts/data/rvlnEditorStates.h"
#include "contacts/data/rvlnMainSettings.h"
#include "contacts/data/rvlnSlotGuard.h"
#include "foundation/AppRegistry.h"
#include "platform/registry/RegKey.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace rvln;

namespace {

// Each call writes the same name, "rolvane.ini", and opening with WriteOnly truncates it, so one
// case never sees text left by the case before. The QFile is closed by its destructor on return,
// which puts the bytes on disk before the caller reads the path.
QString writeIni(const testenv::TempDir& pDir, const QByteArray& pText)
{
    const QString path = QString::fromStdString(pDir.file("rolvane.ini"));
    QFile file(path);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pText);
    return path;
}

// Flattens the settings into one line, so a single comparison covers every field named here and a
// failure prints them side by side. The flags come out as 0 or 1. Both sector texts go through one
// arg() call, so a "%1" inside the first would not be taken as a place for the second.
QString layoutText(const TRvln_Layout& l)
{
    return QStringLiteral("stat=%1 tables=%2 exports=%3 text=%4 disc=%5 more=%6 sector=%7/%8")
        .arg(l.Statistics)
        .arg(l.TableView)
        .arg(l.Exports)
        .arg(l.Textblocks)
        .arg(l.Discounts)
        .arg(l.AddFields)
        .arg(l.Presets.SectorName, l.Presets.SectorComment);
}

TEST(MainSettings, IniValuesAndTheirDefaults)
{
    testenv::TempDir dir;
    const QString defaults = QStringLiteral("stat=0 tables=0 exports=0 text=0 disc=1 more=0 sector=Standard/Standardbranche");
    EXPECT_EQ(layoutText(readMainSettings(QString::fromStdString(dir.file("missing.ini")))), defaults);
    // The directory itself is passed as the file: a path that exists but cannot be read as an ini
    // file gives the same defaults as a missing one.
    EXPECT_EQ(layoutText(readMainSettings(QString::fromStdString(dir.path().string()))), defaults);

    // Numbers count as on when they are not zero, so tableview=7 and exports=-1 both give 1.
    // Discounts is the one flag that is on by default: "discounts=0" turns it off, while
    // "discounts=off" is no number and leaves it at 1. "addfields=01" stays 0 because that key is
    // compared as text. In [presets], defaultsector fills SectorName and defaultsectorname fills
    // SectorComment.
    struct Case {
        const char* ini;
        const char* expected;
    } cases[] = {
        {"[layout]\nstatistics=1\ntableview=7\nexports=-1\ntextblocks=0\ndiscounts=0\naddfields=1\n",
         "stat=1 tables=1 exports=1 text=0 disc=0 more=1 sector=Standard/Standardbranche"},
        // A value that is no number counts as missing; only the text "1" shows the "More >>" buttons.
        {"[layout]\nstatistics=yes\ndiscounts=off\naddfields=true\n", "stat=0 tables=0 exports=0 text=0 disc=1 more=0 "
                                                                      "sector=Standard/Standardbranche"},
        {"[layout]\naddfields=01\n[presets]\ndefaultsector=Allgemein\ndefaultsectorname=Alle Kunden\n",
         "stat=0 tables=0 exports=0 text=0 disc=1 more=0 sector=Allgemein/Alle Kunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(layoutText(readMainSettings(writeIni(dir, c.ini))), QString::fromUtf8(c.expected));
    }
}

TEST(MainSettings, TheShippedFileHoldsTheDefaultsAndOffersTheTextBlocksAndTheAdditionalFields)
{
    // A default-constructed layout carries the built-in defaults, so only the two flags in which
    // the shipped file differs are set here. A changed default in the struct or a changed value in
    // the shipped file makes the two lines differ.
    TRvln_Layout shipped;
    shipped.Textblocks = true;
    shipped.AddFields = true;
    EXPECT_EQ(layoutText(readMainSettings(QStringLiteral(SOURCE_DIR "/contacts/config/rolvane.ini"))),
              layoutText(shipped));
}

TEST(EditorStates, RulesByStateAndReadOnlyMode)
{
    // Looks up the first row that lists the control and evaluates its rule for the state. The
    // state's number is the index into Rules, so the order of TEditorState and the order of the
    // rules in a row must stay the same. The result has three values: enabled, disabled, or
    // nullopt where the table gives no answer for that state.
    const auto enabled = [](const char* pControl, TEditorState pState, bool pReadOnly,
                            bool pChecked = false) -> std::optional<bool> {
        for (const TEditorRow& row : editorStateTable())
            if (row.Controls.contains(QString::fromLatin1(pControl)))
                return ruleEnabled(row.Rules[size_t(pState)], pReadOnly, pChecked);
        // A misspelt or removed control also returns nullopt, which some cases expect, so it is
        // reported as a failure of its own.
        ADD_FAILURE() << pControl << " is in no row";
        return std::nullopt;
    };
    // pChecked matters to the date pickers: pickerBirthday in esAll is enabled when checked and
    // disabled when not, but read-only mode disables it even when checked. Read-only mode does not
    // disable everything: acSaveAs, acExport and the choose and "more" buttons listed here stay
    // enabled, while controls that change data do not.
    struct Case {
        const char* control;
        TEditorState state;
        bool readOnly;
        bool checked;
        std::optional<bool> expected;
    } cases[] = {
        {"pagectrlContacts", esNoDatabase, false, false, false},
        {"pagectrlContacts", esNoContact, true, false, true},
        {"pagectrlContacts", esAll, false, false, std::nullopt},
        {"acSaveAs", esNoContact, true, false, true},
        {"acExport", esAll, true, false, true},
        {"acImportOL", esNoContact, true, false, false},
        {"acImportOL", esAll, false, false, true},
        {"btnChooseContactID", esNoContact, true, false, true},
        {"btnNewContact", esNoContact, true, false, false},
        {"btnDeleteContact", esNoContact, false, false, false},
        {"btnContactMore", esAll, true, false, true},
        {"edtContactShortName", esAll, true, false, false},
        {"btnChooseAddressID", esNoAddress, false, false, true},
        {"sgAddresses", esNoAddress, false, false, false},
        {"sgAddresses", esNoPerson, false, false, std::nullopt},
        {"memoPersonDetails", esNoPerson, false, false, false},
        {"pickerBirthday", esAll, false, true, true},
        {"pickerBirthday", esAll, false, false, false},
        {"pickerBirthday", esAll, true, true, false},
        {"btnNewDiscount", esNoDiscount, false, false, true},
        {"btnNewDiscount", esNoDiscount, true, false, false},
        {"pickerDiscountUntil", esAll, false, true, true},
        {"btnCommitAll03", esNoDatabase, false, false, std::nullopt},
        {"btnCommitAll03", esNoContact, false, false, false},
        {"btnCommitAll01", esAll, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.control, c.state, c.readOnly, c.checked), c.expected)
            << c.control << " state " << c.state << " read-only " << c.readOnly;
    // The lists and buttons the table leaves alone.
    for (const char* untouched : {"sgPersons", "btnAddressMore", "btnPersonMore"})
        for (const TEditorRow& row : editorStateTable())
            EXPECT_FALSE(row.Controls.contains(QString::fromLatin1(untouched))) << untouched;
}

class RecentFiles : public testing::Test {
protected:
    // The identity decides under which registry path the store keeps its settings. It has to be
    // set before a test reads or writes, and it must lead to the path that
    // ValuesThatAreNoTextsCountAsMissing opens directly.
    void SetUp() override { setContactManagerIdentity(store); }
    // Reads the stored values without going through TRecentFiles, so the tests also fix the key
    // names "recentdb0", "recentdb1" and so on. A missing value compares equal to an empty
    // QString.
    QString stored(int pIndex)
    {
        return store.getSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb%1").arg(pIndex));
    }
    // Declared before the store: members are built in this order and destroyed in reverse, so the
    // test registry is there for the store's whole life.
    testenv::ScopedRegistry registry;
    TAppRegistry store;
};

TEST_F(RecentFiles, MostRecentFirstNoDuplicateTenKept)
{
    TRecentFiles recent;
    // Twelve files go in, c0 to c11, and the ten newest are c11 down to c2. Moving c5 to the front
    // takes it out of its old place. Adding C5 then makes one entry too many, c2 falls off the
    // end, and c3 is left at index 9.
    for (int i = 0; i < 12; ++i)
        recent.moveToFront(QStringLiteral("/data/c%1.sqb").arg(i));
    recent.moveToFront(QStringLiteral("/data/c5.sqb"));
    // Linux names are case-sensitive: another spelling is another file.
    recent.moveToFront(QStringLiteral("/data/C5.sqb"));
    recent.save(store);
    EXPECT_EQ(stored(0), QStringLiteral("/data/C5.sqb"));
    EXPECT_EQ(stored(1), QStringLiteral("/data/c5.sqb"));
    EXPECT_EQ(stored(2), QStringLiteral("/data/c11.sqb"));
    EXPECT_EQ(stored(9), QStringLiteral("/data/c3.sqb"));

    TRecentFiles again;
    again.load(store);
    ASSERT_EQ(again.files().size(), 10);
    EXPECT_EQ(again.files().count(QStringLiteral("/data/c5.sqb")), 1);
    again.remove(QStringLiteral("/data/c5.sqb"));
    // Nine files remain, so this save must also clear the tenth value. Otherwise "recentdb9" would
    // still hold c3 from the first save and the next load would bring it back.
    again.save(store);
    EXPECT_EQ(stored(1), QStringLiteral("/data/c11.sqb"));
    EXPECT_EQ(stored(9), QString());
}

TEST_F(RecentFiles, ValuesThatAreNoTextsCountAsMissing)
{
    store.setSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb0"), QStringLiteral("/a.sqb"));
    // Written past the store, because setSettingKey is given texts and this case needs a DWORD.
    // Indexes 1 and 2 are unusable, yet index 3 is still loaded: a gap does not end the reading,
    // and the list closes up.
    RegKey::create(HKEY_CURRENT_USER, u"Software\\Corvath\\tKal.Organizer\\1.0\\Settings\\QZVContactBase")
        .writeDword(u"recentdb1", 7);
    store.setSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb2"), QString());
    store.setSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb3"), QStringLiteral("/b.sqb"));
    TRecentFiles recent;
    recent.load(store);
    EXPECT_EQ(recent.files(), QStringList({"/a.sqb", "/b.sqb"}));
}

TEST(SlotGuard, EachKindOfFailureHasItsText)
{
    // The first two cases throw the same type, but runUpdate turns the first into an update error
    // whose text includes the code. A bare SqliteError shows its message alone. The last case
    // stands for any other standard exception and gets the general wording.
    struct Case {
        std::function<void()> fail;
        const char* text;
    } cases[] = {
        {[] { runUpdate([] { throw SqliteError(QStringLiteral("database or disk is full"), 13); }); },
         "EUpdateError (database or disk is full, Code 13)."},
        {[] { throw SqliteError(QStringLiteral("no such table: Persons"), 1); }, "EDataBaseError (no such table: Persons)."},
        {[] { throw odbc::OdbcError("[08001] no server"); }, "EDataBaseError ([08001] no server)."},
        {[] { throw std::runtime_error("The server query SearchOverviewMode2 is not set up in the database."); },
         "An error occured during operation (The server query SearchOverviewMode2 is not set up in the database.)."},
    };
    for (const Case& c : cases) {
        // A new recorder per case, so the count of one box belongs to this failure and not to an
        // earlier one.
        testenv::MsgBoxAnswer boxes;
        bool after = false;
        // The flag shows that the exception left the body at once, and reaching the checks below
        // shows that guardSlot let nothing out. An exception must not travel through Qt's event
        // handling, so the guard has to end it here.
        guardSlot([&] {
            c.fail();
            after = true;
        });
        EXPECT_FALSE(after);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().Text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.last().Flags, MB_OK);
    }
    // What a write returns passes through.
    EXPECT_EQ(runUpdate([] { return 7; }), 7);
}

} // namespace
