// The contact manager's main window, its database lifecycle and settings, driven offscreen on contact files the
// tests build: what creation sets, "rolvane.ini", opening and refusing files (each refusal closes the file),
// read-only databases, the structure upgrade, the recent list in the registry, Open, New, Save as, the tool
// windows and closing. Boxes are answered through the listener hook, file dialogs by FileDialogAnswer.

#include "tests/contacts/ui/MainWindowFixture.h"

#include "tests/contacts/FileDialogAnswer.h"
#include "tests/support/ModalWatch.h"

#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlntextblocks.h"
#include "platform/registry/RegKey.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

using namespace mainwin;
using dbtest::fileBytes;
using dbtest::folderNames;
using dbtest::scalar;

namespace {

// Changes the process-wide default locale for one scope. The destructor puts the old one back even
// when an ASSERT ends the test early, so later tests do not inherit it.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& pLocale) { QLocale::setDefault(pLocale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(FOld); }

private:
    // Members are built before the constructor's body runs, and a default-built QLocale is the
    // current default. This therefore holds the locale from before the change.
    QLocale FOld;
};

// A version 1.0 file as older builds wrote it: no UStID, the old address columns, the given write flag.
QString olderDatabase(const QString& pPath, const char* pWriteEnabled)
{
    // The builder goes out of scope on return, before the caller opens the file in the window.
    testdb::ContactDb db(pPath);
    db.setSetting("MinorVersion", "0");
    db.setSetting("WriteEnabled", pWriteEnabled);
    db.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alt"}});
    return pPath;
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class MainWindow : public MainWindowTest {};

TEST_F(MainWindow, CreationSetsTheUsersSeparatorAndShowsNoDatabase)
{
    ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // Set to a point first, so that the comma expected below can only come from creating the
    // window under the German locale.
    moduleFormatSettings().DecimalSeparator = u'.';
    make();
    EXPECT_EQ(moduleFormatSettings().DecimalSeparator, u',');
    EXPECT_EQ(form->statusText(), QStringLiteral("No open database"));
    EXPECT_FALSE(form->hasDatabase());
    // Without a database the state counts as read-only, the same as for a write-protected file.
    EXPECT_TRUE(form->state().FReadOnly);
    EXPECT_FALSE(enabled("pagectrlContacts"));
    EXPECT_FALSE(enabled("acSaveAs"));
    EXPECT_FALSE(enabled("acImportOL"));
    EXPECT_GE(form->minimumWidth(), 630);
    EXPECT_GE(form->minimumHeight(), 520);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one. In this window Enter moves the focus or runs the quick search, so no button may claim
    // it.
    for (QPushButton* button : form->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->objectName().toStdString();
    testenv::saveScreenshot(form.get(), QStringLiteral("main-window-no-database"));
}

TEST_F(MainWindow, IniFileShowsActionsPagesAndButtons)
{
    // The cases also fix how values are read: 2 counts as on, while "x" and "no" leave the
    // default, so Statistics stays hidden and Discounts stays shown. The View menu appears in the
    // cases that show Statistics or the tables.
    struct Case {
        const char* ini;
        bool statistics, tables, exports, textblocks, discounts, view;
    } cases[] = {
        // No file: only Discounts shows.
        {nullptr, false, false, false, false, true, false},
        {"[layout]\nstatistics=1\n", true, false, false, false, true, true},
        {"[layout]\ntableview=2\nexports=1\ntextblocks=1\ndiscounts=0\n", false, true, true, true, false, true},
        {"[layout]\ndiscounts=no\nstatistics=x\n", false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        // The settings of the case before must not leak into this one, and the window is made anew
        // because it reads the file on creation.
        QFile::remove(iniPath);
        if (c.ini)
            writeIni(c.ini);
        make();
        EXPECT_EQ(form->action(QStringLiteral("acStatistics"))->isVisible(), c.statistics);
        EXPECT_EQ(form->action(QStringLiteral("acViewTables"))->isVisible(), c.tables);
        EXPECT_EQ(form->action(QStringLiteral("acExport"))->isVisible(), c.exports);
        EXPECT_EQ(form->action(QStringLiteral("acTextblocks"))->isVisible(), c.textblocks);
        EXPECT_EQ(form->action(QStringLiteral("acCDiscounts"))->isVisible(), c.discounts);
        // Discounts has both an action and a page, and the setting must switch the two together,
        // or one would lead to a page the other hides.
        EXPECT_EQ(child<QTabWidget>("pagectrlContacts")->isTabVisible(TRvln_MainForm::pgDiscounts), c.discounts);
        EXPECT_EQ(child<QMenu>("mmView")->menuAction()->isVisible(), c.view);
        EXPECT_FALSE(child<QMenu>("mmFileOpenRecent")->menuAction()->isVisible());
    }
}

TEST_F(MainWindow, MoreButtonsShowOnlyForTheTextOne)
{
    // This factory takes the default pages and adds a button under the object name the window
    // looks for. The tab is its parent and owns it.
    const auto withMoreButton = [](TRvln_MainForm& pMain) {
        TRvln_Pages pages = TRvln_MainForm::defaultPages(pMain);
        auto* more = new QPushButton(QStringLiteral("More >>"), pages.Persons->tab());
        more->setObjectName(QStringLiteral("btnPersonMore"));
        return pages;
    };
    // This setting is stricter than the others: just the text "1" shows the button, whereas
    // "tableview=2" above counts as on.
    for (const auto& [text, shown] : {std::pair{"1", true}, std::pair{"true", false}, std::pair{"2", false}}) {
        SCOPED_TRACE(text);
        writeIni(QByteArray("[layout]\naddfields=") + text + "\n");
        make(withMoreButton);
        // isHidden asks for the button's own state. isVisible would also be false for a shown
        // button whose tab is not in front, and could not tell the cases apart.
        EXPECT_EQ(!child<QWidget>("btnPersonMore")->isHidden(), shown);
    }
}

TEST_F(MainWindow, RefusedFilesAreReportedAndNotKeptOpen)
{
    // Textblocks is off by default; it must be on for F6 to have an action to start at the end of
    // each case.
    writeIni("[layout]\ntextblocks=1\n");
    const QString lacking = path("lacking.sqb");
    {
        testdb::ContactDb db(lacking);
        // The file is a proper SQLite database that lacks one table, so it opens and then fails
        // the check of its structure.
        db.execute("DROP TABLE Textblocks");
    }
    const QString text = path("text.sqb");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name;Street\nAlpha;Weg 1\n");
    }
    // A folder with the right extension: the path exists, yet it must be reported like a missing
    // file.
    QDir().mkpath(path("folder.sqb"));
    // A name that is no file comes from the recent list or the caller (the open dialog offers files only); the
    // others are picked in the open dialog, which is then shown again and cancelled.
    struct Case {
        QString file;
        bool picked;
        QString message; // empty: refused without a message
    } cases[] = {
        {path("gone.sqb"), false, QStringLiteral("File seems to be removed or renamed since last use.")},
        {path("folder.sqb"), false, QStringLiteral("File seems to be removed or renamed since last use.")},
        {lacking, true, QString()},
        {text, true, QStringLiteral("EDataBaseError (file is not a database).")},
    };
    const QString good = sampleDatabase();
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A working database first, so that each case shows it is not kept either.
        ASSERT_TRUE(form->openDatabase(good));
        testenv::MsgBoxAnswer boxes;
        if (c.picked) {
            // The first answer picks the file. After the refusal the dialog comes up again, and
            // the empty answer cancels it; without that second answer the loop of asking would not
            // end.
            FileDialogAnswer pick(QStringList{c.file, QString()});
            form->action(QStringLiteral("acOpenDB"))->trigger();
        } else {
            EXPECT_FALSE(form->openDatabase(c.file));
        }
        // Checked before F6 is pressed below, since that adds its own message to the same list.
        EXPECT_EQ(texts(boxes), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_FALSE(form->hasDatabase());
        // The title falls back to the bare prefix, so it does not name the good database that was
        // open before.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Rolvane - "));
        EXPECT_FALSE(enabled("pagectrlContacts"));
        EXPECT_EQ(form->overview().rowCount(), 0);
        // The tool windows see no database.
        press(Qt::Key_F6);
        EXPECT_EQ(boxes.last().Text, QStringLiteral("Please create or open a database first."));
    }
}

TEST_F(MainWindow, OpenAsksAgainAfterARefusalUntilCancelled)
{
    const QString lacking = path("lacking.sqb");
    {
        testdb::ContactDb db(lacking);
        db.execute("DROP TABLE Persons");
    }
    make();
    {
        // Two refused picks and one cancel make three dialogs. The same file may be picked twice;
        // a refusal is not remembered.
        FileDialogAnswer pick(QStringList{lacking, lacking, QString()});
        form->acOpenDBExecute();
        EXPECT_EQ(pick.count(), 3);
        EXPECT_EQ(pick.title(), QStringLiteral("Open database"));
        EXPECT_FALSE(form->hasDatabase());
    }

    FileDialogAnswer good(sampleDatabase());
    form->acOpenDBExecute();
    EXPECT_EQ(good.count(), 1);
    EXPECT_TRUE(form->hasDatabase());
    EXPECT_EQ(form->statusText(), QStringLiteral("Database opened successfully."));

    // The dialog's folder and filter outlive the window in the registry store.
    form.reset();
    TAppRegistry store;
    rvln::setContactManagerIdentity(store);
    const TOSDialogKey stored = store.getOSDialogKey(QStringLiteral("dlgOpenDB"));
    EXPECT_TRUE(stored.Valid);
    // The folder of the picked file is stored, not the file itself.
    EXPECT_EQ(stored.InitialDir, QString::fromStdString(dir.path().string()));
    EXPECT_EQ(stored.FilterIndex, 1);
}

TEST_F(MainWindow, WriteProtectedDatabases)
{
    // At the current structure: opened read-only, Save as and Export stay, nothing can be created.
    const QString current = sampleDatabase("current.sqb");
    // The protection is a setting inside the database, not a file permission, so the window has to
    // read it and obey.
    setSetting(current, "WriteEnabled", "0");
    // Export is hidden by default; it is switched on so that its state can be checked on a
    // read-only database.
    writeIni("[layout]\nexports=1\n");
    make();
    testenv::MsgBoxAnswer boxes;
    ASSERT_TRUE(form->openDatabase(current));
    EXPECT_TRUE(form->state().FReadOnly);
    // What only reads the database stays enabled. Import, New, Delete and Commit would write to it
    // and are off.
    EXPECT_TRUE(enabled("acSaveAs"));
    EXPECT_TRUE(enabled("acExport"));
    EXPECT_FALSE(enabled("acImportOL"));
    EXPECT_FALSE(enabled("btnCOverviewNew"));
    EXPECT_FALSE(enabled("btnCOverviewDelete"));
    EXPECT_FALSE(enabled("btnCommitAll01"));
    EXPECT_TRUE(enabled("pagectrlContacts"));
    EXPECT_EQ(boxes.count(), 0);

    // At an older structure it cannot be upgraded: refused with the message, the file unchanged.
    const QString older = olderDatabase(path("older.sqb"), "0");
    const QByteArray before = fileBytes(older);
    // The window still has the first database open here, so hasDatabase below also shows that a
    // refusal closes the old one.
    EXPECT_FALSE(form->openDatabase(older));
    EXPECT_EQ(texts(boxes), QStringList{QStringLiteral(
                                "The database has an older structure and cannot be updated because it is write-protected.")});
    EXPECT_FALSE(form->hasDatabase());
    // Comparing the bytes shows that no part of an upgrade was written before the refusal.
    EXPECT_EQ(fileBytes(older), before);
}

TEST_F(MainWindow, AnOlderStructureIsUpgradedAndSaysSo)
{
    // The same old structure as in the refused case, but with writing allowed; the flag alone
    // decides between upgrade and refusal.
    const QString older = olderDatabase(path("older.sqb"), "1");
    make();
    testenv::MsgBoxAnswer boxes;
    ASSERT_TRUE(form->openDatabase(older));
    EXPECT_EQ(form->statusText(), QStringLiteral("Database structure updated and opened successfully."));
    EXPECT_FALSE(form->state().FReadOnly);
    // The upgrade stores the new minor version, from 0 to 2. This stored number keeps the second
    // open below from upgrading again.
    EXPECT_EQ(scalar(form->database(), QStringLiteral("SELECT Value FROM IntSettings WHERE Key = 'MinorVersion'")),
              QStringLiteral("2"));
    EXPECT_EQ(boxes.count(), 0);
    // Opened again, it is current.
    ASSERT_TRUE(form->openDatabase(older));
    EXPECT_EQ(form->statusText(), QStringLiteral("Database opened successfully."));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rolvane - ") + older);
}

TEST_F(MainWindow, RecentListKeepsTheMostRecentFirstAndLosesMissingFilesAfterClosing)
{
    const QString gone = path("gone.sqb");
    {
        // The list is written before the window is made, because the window reads it on creation.
        TAppRegistry store;
        rvln::setContactManagerIdentity(store);
        store.setSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb0"), gone);
        store.setSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb1"), path("other.sqb"));
    }
    const QString a = sampleDatabase("a.sqb");
    const QString b = sampleDatabase("b.sqb");
    make();
    // A missing file is still listed at the start; it is not looked for until someone opens it.
    EXPECT_EQ(form->recentFiles(), QStringList({gone, path("other.sqb")}));
    testenv::MsgBoxAnswer boxes;
    EXPECT_FALSE(form->openDatabase(gone));
    ASSERT_TRUE(form->openDatabase(a));
    ASSERT_TRUE(form->openDatabase(b));
    // Opening "a" again moves it to the front without a second entry: after a, b, a the list
    // starts with a, b.
    ASSERT_TRUE(form->openDatabase(a));
    // Nothing is stored before the window closes.
    EXPECT_EQ(storedRecent(0), gone);
    form->close();
    EXPECT_FALSE(form->isVisible());
    // "gone" was tried and failed, so it is dropped. "other.sqb" was not tried and keeps its place
    // behind the two opened files. The empty fourth entry shows that no old value is left over.
    EXPECT_EQ(storedRecent(0), a);
    EXPECT_EQ(storedRecent(1), b);
    EXPECT_EQ(storedRecent(2), path("other.sqb"));
    EXPECT_EQ(storedRecent(3), QString());
}

TEST_F(MainWindow, SaveAsWritesAWriteEnabledCopyAndStaysOnTheSource)
{
    const QString source = sampleDatabase();
    // The source is write-protected, so the copy's own flag can be told apart from one merely
    // copied along.
    setSetting(source, "WriteEnabled", "0");
    make();
    ASSERT_TRUE(form->openDatabase(source));
    // Taken after opening, so the comparisons below measure what saving does to the file and not
    // what opening does.
    const QByteArray before = fileBytes(source);
    const QString copy = path("copy.sqb");
    testenv::MsgBoxAnswer boxes;
    {
        FileDialogAnswer save(copy);
        form->action(QStringLiteral("acSaveAs"))->trigger();
        EXPECT_EQ(save.title(), QStringLiteral("save database"));
    }
    EXPECT_EQ(boxes.count(), 0);
    {
        rvln::SqliteDatabase written(copy, rvln::TOpenMode::ReadOnly);
        // The copy can be written although its source cannot: the flag is changed in the copy
        // alone, as the source's unchanged bytes show below.
        EXPECT_FALSE(rvln::isReadOnlyDatabase(written));
        EXPECT_EQ(scalar(written, QStringLiteral("SELECT COUNT(*) FROM Addresses")), QStringLiteral("3"));
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rolvane - ") + source);
    EXPECT_EQ(form->database().path(), source);
    EXPECT_TRUE(form->state().FReadOnly);
    EXPECT_EQ(fileBytes(source), before);

    // The open file itself is refused and stays as it was, under any name.
    for (const QString& target : {source, path("./contacts.sqb")}) {
        FileDialogAnswer save(target);
        form->action(QStringLiteral("acSaveAs"))->trigger();
        EXPECT_EQ(boxes.last().Text, QStringLiteral("Unable to save file."));
        EXPECT_EQ(fileBytes(source), before);
        EXPECT_TRUE(form->hasDatabase());
        EXPECT_EQ(form->overview().rowCount(), 4);
    }

    // A full disk: the message, the old target unchanged, nothing left behind.
    const QStringList names = folderNames(dir.path().c_str());
    const QByteArray copied = fileBytes(copy);
    {
        FileDialogAnswer save(copy);
        // For this block no file may grow past 4096 bytes, so writing the copy breaks off midway.
        // The limit ends with the block, before the results are read.
        const dbtest::FileSizeLimit full(4096);
        form->action(QStringLiteral("acSaveAs"))->trigger();
    }
    EXPECT_EQ(boxes.last().Text, QStringLiteral("Unable to save file."));
    // The target existed before and must survive a failed save, so it may not be overwritten until
    // the new copy is complete.
    EXPECT_EQ(fileBytes(copy), copied);
    EXPECT_EQ(folderNames(dir.path().c_str()), names);

    // Without a database there is nothing to save.
    form->openDatabase(path("gone.sqb"));
    EXPECT_FALSE(enabled("acSaveAs"));
    // Called directly, since triggering a disabled action does nothing and the method's own check
    // would not be reached.
    form->acSaveAsExecute();
    EXPECT_EQ(boxes.last().Text, QStringLiteral("Please create or open a database first."));
}

TEST_F(MainWindow, NewMakesADatabaseWithThePresetsAndOpensIt)
{
    // The two presets become the name and the comment of the first sector in the new file.
    writeIni("[presets]\ndefaultsector=Allgemein\ndefaultsectorname=Alle Kunden\n");
    make();
    ASSERT_TRUE(form->openDatabase(sampleDatabase()));
    const QString chosen = path("neu.sqb");
    testenv::MsgBoxAnswer boxes;
    {
        FileDialogAnswer save(chosen);
        form->action(QStringLiteral("acNewDB"))->trigger();
    }
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_TRUE(form->hasDatabase());
    // After New, the window works on the new file, unlike Save as, which stays on the source.
    EXPECT_EQ(form->database().path(), chosen);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rolvane - ") + chosen);
    EXPECT_EQ(scalar(form->database(), QStringLiteral("SELECT SectorName || '/' || Comment FROM Sectors")),
              QStringLiteral("Allgemein/Alle Kunden"));
    EXPECT_EQ(form->overview().rowCount(), 0);

    // Another extension becomes ".sqb"; an existing file of that name was not the one confirmed and stays.
    const QByteArray before = fileBytes(chosen);
    {
        // "neu.txt" turns into "neu.sqb", which exists by now. The user agreed to the name
        // "neu.txt" only, so the existing file must not be replaced.
        FileDialogAnswer save(path("neu.txt"));
        form->action(QStringLiteral("acNewDB"))->trigger();
    }
    EXPECT_EQ(boxes.last().Text, QStringLiteral("Unable to create file."));
    EXPECT_EQ(fileBytes(chosen), before);

    // The open database itself may be replaced: its connection is closed first.
    rvln::SqliteStatement(form->database(), QStringLiteral("INSERT INTO Contacts (ShortName) VALUES ('Alt')")).run();
    {
        // This time the dialog returns the very name of the existing file, so replacing it was
        // what the user chose.
        FileDialogAnswer save(chosen);
        form->action(QStringLiteral("acNewDB"))->trigger();
    }
    ASSERT_TRUE(form->hasDatabase());
    EXPECT_EQ(scalar(form->database(), QStringLiteral("SELECT COUNT(*) FROM Contacts")), QStringLiteral("0"));
}

TEST_F(MainWindow, ToolWindowsOpenOnTheDatabaseAfterTheEditsAreStored)
{
    // Four of the five tools are hidden by default and are switched on here; the Outlook import
    // needs no setting.
    writeIni("[layout]\ntextblocks=1\nexports=1\nstatistics=1\ntableview=1\n");
    makeRecording();
    ASSERT_TRUE(form->openDatabase(sampleDatabase()));
    struct Case {
        const char* action;
        Qt::Key key; // 0: from the menu
        const char* window;
    } cases[] = {
        {"acTextblocks", Qt::Key_F6, "rvln::TRvln_Textblocks"},
        {"acViewTables", Qt::Key_T, "rvln::TRvln_Tables"},
        {"acExport", Qt::Key_E, "rvln::TRvln_Export"},
        {"acStatistics", Qt::Key(0), "rvln::TRvln_Stats"},
        {"acImportOL", Qt::Key(0), "rvln::TRvln_ImportOutlook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QString opened;
        QWidget* owner = nullptr;
        // Set up before the trigger, because a modal window blocks the trigger until it closes.
        // The callback notes the window's class and parent, then rejects it, which lets the
        // trigger return to the test.
        testenv::whenModalShown([&](QWidget* pModal) {
            opened = QString::fromLatin1(pModal->metaObject()->className());
            owner = pModal->parentWidget();
            static_cast<QDialog*>(pModal)->reject();
        });
        log.calls.clear();
        // F6 works alone, T and E need Ctrl, and a key of 0 means the tool is started through its
        // action.
        if (c.key == Qt::Key_F6)
            press(c.key);
        else if (c.key != Qt::Key(0))
            press(c.key, Qt::ControlModifier);
        else
            form->action(QString::fromLatin1(c.action))->trigger();
        EXPECT_EQ(opened, QString::fromLatin1(c.window));
        EXPECT_EQ(owner, form.get());
        // Each tool works on the database itself, so the four pages are asked to store their edits
        // whichever tool is opened and whichever way it is started.
        EXPECT_EQ(log.calls, QStringList({"saveContact", "saveAddress", "savePerson", "saveDiscount"}));
    }
}

TEST_F(MainWindow, EveryWayOfClosingAsksThePagesAndStoresTheRecentList)
{
    const QString database = sampleDatabase();
    for (const char* way : {"quit", "reject", "title bar"}) {
        SCOPED_TRACE(way);
        // A fresh log for each round: calls and answers of the window before must not count for
        // this one.
        log = PageLog();
        makeRecording();
        ASSERT_TRUE(form->openDatabase(database));
        int result = -1;
        QObject::connect(form.get(), &QDialog::finished, [&](int pResult) { result = pResult; });
        log.calls.clear();
        {
            // Written after opening, this value would survive if closing stored nothing. Finding
            // the database path in its place shows that the close wrote the list.
            TAppRegistry store;
            rvln::setContactManagerIdentity(store);
            store.setSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb0"), QStringLiteral("x"));
        }
        if (QByteArray(way) == "quit")
            form->action(QStringLiteral("acQuit"))->trigger();
        else if (QByteArray(way) == "reject")
            form->reject();
        else
            form->close();
        EXPECT_FALSE(form->isVisible());
        // The three ways report the same result, so a caller cannot tell them apart and need not.
        EXPECT_EQ(TRvln_MainForm::modalResultOf(result), TRvln_MainForm::mrCancel);
        // Quit stores once for its commit and again for the close request, the other ways may
        // store once. The last four calls are the same in each case.
        EXPECT_EQ(log.calls.mid(log.calls.size() - 4), QStringList({"saveContact", "saveAddress", "savePerson", "saveDiscount"}));
        EXPECT_EQ(storedRecent(0), database);
    }
}

TEST_F(MainWindow, ARefusedSaveKeepsTheWindowOpenAndEscapeDoesNothing)
{
    makeRecording();
    ASSERT_TRUE(form->openDatabase(sampleDatabase()));
    log.contactSaves = false;
    testenv::MsgBoxAnswer boxes;
    log.calls.clear();
    form->action(QStringLiteral("acQuit"))->trigger();
    EXPECT_TRUE(form->isVisible());
    // Once for the commit and once for the close request; the close stops at the refusal.
    EXPECT_EQ(texts(boxes), QStringList(2, QStringLiteral("Please give a name to this contact.")));
    // The commit asks all four pages although the contact refuses. The close request asks again
    // and stops at the first refusal, which makes the fifth call.
    EXPECT_EQ(log.calls, QStringList({"saveContact", "saveAddress", "savePerson", "saveDiscount", "saveContact"}));

    log.calls.clear();
    // Escape rejects a QDialog by default. Here it must not even ask the pages to store, so the
    // log stays empty.
    press(Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(log.calls.isEmpty());

    log.contactSaves = true;
    // The contact now passes and the discount page, asked last, refuses. One refusal anywhere in
    // the row is enough to keep the window open.
    log.discountSaves = false;
    form->reject();
    EXPECT_TRUE(form->isVisible());
    log.discountSaves = true;
    form->reject();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, OpenAndSelectLoadsTheContactOfTheUid)
{
    makeRecording();
    const QString database = sampleDatabase();
    // Making the window logs calls too; they are dropped before the first request.
    log.calls.clear();
    form->openDatabaseAndSelect(database, QStringLiteral("{UID-3}"));
    // Opening the database logs its own calls first, so the end of the log is compared: the
    // current contact is stored, then the wanted one loaded.
    EXPECT_EQ(log.calls.mid(log.calls.size() - 2), QStringList({"saveContact", "loadContact(3)"}));
    EXPECT_EQ(form->state().FContactID, 3);

    log.contactLoads = false;
    log.calls.clear();
    form->openDatabaseAndSelect(database, QStringLiteral("{UID-2}"));
    // When the load fails, the page is cleared and the contact id goes to -1, so the window does
    // not go on with an id whose data it does not show.
    EXPECT_EQ(log.calls.mid(log.calls.size() - 3), QStringList({"saveContact", "loadContact(2)", "clearContact"}));
    EXPECT_EQ(form->state().FContactID, -1);

    // An unknown UID or a quote in it selects nothing.
    log.calls.clear();
    form->openDatabaseAndSelect(database, QStringLiteral("x' OR '1'='1"));
    // The contact is stored just before another is loaded, so a log without "saveContact" shows
    // that the text was looked up as a UID, matched none and led to no selection.
    EXPECT_FALSE(log.calls.contains(QStringLiteral("saveContact")));
}

} // namespace
