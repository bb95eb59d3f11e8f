// The text-blocks window and its placeholders window on databases the tests build, driven offscreen by clicks and
// keys; boxes answered through the message-box listener.
#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnplaceholders.h"
#include "contacts/ui/rvlntextblocks.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the text-block window against a real SQLite file in a temporary directory. open() writes
// the given rows through a fixture connection, then opens the file again and hands that connection
// to a new window. The tests act on child widgets found by object name, through clicks, keys or
// direct calls. They check two sides: the widgets and changed() show the pending edit, while
// stored() reads what reached the file over a connection of its own. A MsgBoxAnswer has to be in
// scope before the action that raises a box, because it supplies the answer.
struct Block {
    QString Language;
    QString ShortName;
    QString Text;
};

class TextblocksWindow : public ::testing::Test {
protected:
    // The window runs in the contact manager's module.
    void SetUp() override { setModuleProfile(TModuleProfile::contactManager()); }
    void TearDown() override { setModuleProfile(m_savedProfile); }

    // Can be called again within one test only after m_window and then m_db are reset, since the
    // window works on the raw pointer it got from setDatabase().
    void open(std::initializer_list<Block> pBlocks, rvln::TOpenMode pMode = rvln::TOpenMode::MustExist)
    {
        {
            // The inner scope closes the fixture's connection before the window's own one opens
            // the file, so the rows are complete by then.
            testdb::ContactDb file(path());
            for (const Block& b : pBlocks)
                file.insert("Textblocks",
                            {{"Language", b.Language}, {"ShortName", b.ShortName}, {"Textblock", b.Text}});
        }
        m_db = std::make_unique<rvln::SqliteDatabase>(path(), pMode);
        m_window = std::make_unique<rvln::TRvln_Textblocks>();
        m_window->show();
        m_window->setDatabase(m_db.get());
    }

    QString path() const { return QString::fromStdString(m_dir.file("contacts.sqb")); }

    // A missing control is recorded as a failure under its name and comes back as null; the
    // expectation does not end the test by itself.
    template <class T>
    T* control(const char* pName) const
    {
        T* found = m_window->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(found, nullptr) << pName;
        return found;
    }
    QTableWidget* grid() const { return control<QTableWidget>("sgTextblocks"); }
    QLineEdit* shortName() const { return control<QLineEdit>("edtTextblockShortName"); }
    QComboBox* language() const { return control<QComboBox>("cbTextblockLanguage"); }
    QPlainTextEdit* memo() const { return control<QPlainTextEdit>("memoTextblock"); }
    void click(const char* pButton) const { QTest::mouseClick(control<QPushButton>(pButton), Qt::LeftButton); }
    // visualItemRect() gives viewport coordinates, so the click must go to the viewport and not to
    // the table. Column 2 holds the short name; the row needs an item there.
    void clickRow(int pRow) const
    {
        const QRect cell = grid()->visualItemRect(grid()->item(pRow, 2));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Keys are inserted at the cursor and replace nothing, so callers clear the editor first when
    // they want exactly this text.
    void type(QWidget* pEditor, const QString& pText) const
    {
        pEditor->setFocus();
        QTest::keyClicks(pEditor, pText);
    }
    // Entries read like "de - ...". Searching for the code together with the separator keeps a
    // short code from matching a longer one that starts the same way.
    void selectLanguage(const QString& pCode) const
    {
        language()->setCurrentIndex(language()->findText(pCode + u" - "_s, Qt::MatchStartsWith));
    }

    // Every stored row as "language|short name|text", in TextID order.
    QStringList stored() const
    {
        // A second connection sees only what has been committed to the file, so an edit that is
        // still pending in the window cannot show up here.
        rvln::SqliteDatabase db(path(), rvln::TOpenMode::ReadOnly);
        // A NULL short name stays visible as "<null>", while a NULL language or text reads as
        // empty: the row (NULL, 'plain', 'x') becomes "|plain|x".
        rvln::SqliteStatement q(db, u"SELECT IFNULL(Language,''), IFNULL(ShortName,'<null>'), IFNULL(Textblock,'') "
                                    "FROM Textblocks ORDER BY TextID"_s);
        QStringList rows;
        while (q.next())
            rows << q.text(0) + u'|' + q.text(1) + u'|' + q.text(2);
        return rows;
    }

    // Captured when the fixture is constructed, which is before SetUp() switches the module, so
    // TearDown() can put the earlier profile back.
    TModuleProfile m_savedProfile = moduleProfile();
    testenv::TempDir m_dir;
    testenv::ScopedRegistry m_registry;
    std::unique_ptr<rvln::SqliteDatabase> m_db;
    // Declared after m_db and m_dir because members are destroyed in reverse order: the window
    // goes first, then its connection, then the directory with the file.
    std::unique_ptr<rvln::TRvln_Textblocks> m_window;
};

TEST_F(TextblocksWindow, LanguageListHasEveryLanguageSortedWithTheEmptyEntryFirst)
{
    open({});
    // The empty entry plus 48 languages. The loop below starts at 2, so it compares entries 1 to
    // 48 among themselves; the strict comparison also rules out duplicates.
    ASSERT_EQ(language()->count(), 49);
    EXPECT_EQ(language()->itemText(0), QString());
    for (int i = 2; i < language()->count(); ++i)
        EXPECT_LT(language()->itemText(i - 1), language()->itemText(i));
    EXPECT_TRUE(language()->itemText(1).contains(u" - "_s));
}

TEST_F(TextblocksWindow, EmptyDatabaseShowsOneEmptyRowAndDisabledEditors)
{
    open({});
    // An empty list still has one blank row, so the row count alone does not tell no blocks from
    // one block; the disabled editors do.
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->item(0, 0)->text(), QString());
    EXPECT_FALSE(shortName()->isEnabled());
    EXPECT_FALSE(memo()->isEnabled());
    EXPECT_EQ(language()->currentIndex(), 0);
}

TEST_F(TextblocksWindow, FirstBlockLoadedAndTrimmedTextShown)
{
    open({{u"de"_s, u"greeting"_s, u"  Hallo\n\n"_s}, {u"en"_s, u"greeting"_s, u"Hello"_s}});
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(shortName()->text(), u"greeting"_s);
    EXPECT_TRUE(language()->currentText().startsWith(u"de - "_s));
    EXPECT_EQ(memo()->toPlainText(), u"Hallo"_s);
    // Trimming the text for display must not count as an edit, or merely opening the window would
    // leave something to store.
    EXPECT_FALSE(m_window->changed());
    testenv::saveScreenshot(m_window.get(), u"textblocks"_s);
}

TEST_F(TextblocksWindow, CommitStoresTrimmedValuesAndStampsTheDatabase)
{
    open({{u"de"_s, u"greeting"_s, u"Hallo"_s}});
    shortName()->clear();
    type(shortName(), u"  say \"hi\"  "_s);
    selectLanguage(u"en"_s);
    memo()->clear();
    // The blanks at both ends and the line break from Return are trimmed on commit, while the
    // inner tab survives: "  Hello\tthere  \n" is stored as "Hello\tthere".
    type(memo(), u"  Hello\tthere  "_s);
    QTest::keyClick(memo(), Qt::Key_Return);
    click("btnCommitText");
    EXPECT_EQ(stored(), QStringList{u"en|say \"hi\"|Hello\tthere"_s});
    EXPECT_FALSE(m_window->changed());
    EXPECT_EQ(grid()->item(0, 2)->text(), u"say \"hi\""_s);
    // The stamp is read back over a separate connection, which shows that it is in the file. Only
    // its presence is checked, as the value changes with each run.
    rvln::SqliteDatabase db(path(), rvln::TOpenMode::ReadOnly);
    EXPECT_FALSE(rvln::readIntSetting(db, u"LastChange"_s).isEmpty());
}

TEST_F(TextblocksWindow, UniquenessOfShortNameAndLanguage)
{
    // Each case edits the second block, "fr|other", into a given pair and commits it. Only the
    // pair has to be unique: "greeting" with "en" passes beside "greeting" with "de", but not with
    // "de" again.
    struct Case {
        const char* name;
        QString language;   // of the second block after the edit
        QString shortName;  // typed into the second block
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"same name, other language", u"en"_s, u"greeting"_s, true, ""},
        {"same name, same language", u"de"_s, u"greeting"_s, false,
         "This combination of short name and language already exists."},
        {"same name, both without language", QString(), u"plain"_s, false,
         "This combination of short name and language already exists."},
        {"blanks only", u"fr"_s, u"   "_s, false, "Please specify a short name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window goes before the connection it uses, and both before the file is removed, so
        // that each case starts on a new database.
        m_window.reset();
        m_db.reset();
        std::filesystem::remove(path().toStdString());
        // "plain" has no language: a NULL one, which counts as empty.
        open({{u"de"_s, u"greeting"_s, u"Hallo"_s}, {u"fr"_s, u"other"_s, u"Salut"_s}});
        // Added behind the window's back on its own connection, so the list must be reloaded
        // before it knows the row. In SQL, NULL does not equal an empty string, which is why this
        // clash has its own case.
        m_db->execute(u"INSERT INTO Textblocks (Language, ShortName, Textblock) VALUES (NULL, 'plain', 'x')"_s);
        m_window->loadTextblocks();
        clickRow(1);
        ASSERT_EQ(shortName()->text(), u"other"_s);
        shortName()->setText(c.shortName);
        // With an empty code, selectLanguage() would search for an entry starting with " - "; the
        // entry without a language is at index 0.
        if (c.language.isEmpty())
            language()->setCurrentIndex(0);
        else
            selectLanguage(c.language);
        testenv::MsgBoxAnswer boxes(IDOK);
        EXPECT_EQ(m_window->commitText(), c.accepted);
        EXPECT_EQ(boxes.count(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(boxes.last().Text, QString::fromLatin1(c.message));
            // A refused commit leaves the stored row as it was and the edit pending, so the user
            // can correct it.
            EXPECT_EQ(stored()[1], u"fr|other|Salut"_s);
            EXPECT_TRUE(m_window->changed());
        }
    }
}

// A uniqueness check the file cannot answer says so; Commit does not silently do nothing.
TEST_F(TextblocksWindow, FailedUniquenessCheckIsReportedAndStoresNothing)
{
    open({{u"de"_s, u"greeting"_s, u"Hallo"_s}});
    shortName()->setText(u"welcome"_s);
    // Renaming the column on the window's own connection makes its next statement that names
    // ShortName fail, which provokes a database error without damaging the file.
    m_db->execute(u"ALTER TABLE Textblocks RENAME COLUMN ShortName TO Caption"_s);
    testenv::MsgBoxAnswer boxes(IDOK);
    EXPECT_FALSE(m_window->commitText());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().Text, u"An error occured during operation (no such column: ShortName)"_s);
    EXPECT_TRUE(m_window->changed());
    EXPECT_EQ(shortName()->text(), u"welcome"_s);
    // stored() selects ShortName, which no longer exists here, so the row is read through the new
    // column name.
    rvln::SqliteStatement q(*m_db, u"SELECT Caption FROM Textblocks"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), u"greeting"_s);
}

TEST_F(TextblocksWindow, MovingToAnotherBlockStoresFirstAndStaysWhenRefused)
{
    open({{u"de"_s, u"a"_s, u"A"_s}, {u"de"_s, u"b"_s, u"B"_s}});
    shortName()->setText(u"b"_s); // clashes with the second block
    {
        testenv::MsgBoxAnswer boxes(IDOK);
        // Leaving row 0 commits it first. The pair "de" and "b" already belongs to row 1, so the
        // commit is refused and the selection stays on row 0 with the text still in the editor.
        clickRow(1);
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(shortName()->text(), u"b"_s);

    shortName()->setText(u"a2"_s);
    // "a2" is free, so the same click now stores row 0 and then loads row 1, whose short name is
    // "b".
    clickRow(1);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(shortName()->text(), u"b"_s);
    EXPECT_EQ(stored(), (QStringList{u"de|a2|A"_s, u"de|b|B"_s}));

    // The selected row again: nothing happens, the pending edit stays pending.
    shortName()->setText(u"b-edited"_s);
    clickRow(1);
    EXPECT_TRUE(m_window->changed());
    EXPECT_EQ(shortName()->text(), u"b-edited"_s);
}

TEST_F(TextblocksWindow, NewBlockNeedsAShortNameAndIsRemovedWhenNeverCommitted)
{
    open({{u"en"_s, u"a"_s, u"A"_s}});
    click("btnNewTextblock");
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_TRUE(language()->currentText().startsWith(u"en - "_s)); // the previous language again
    EXPECT_TRUE(m_window->changed());
    {
        testenv::MsgBoxAnswer boxes(IDOK);
        // The new block has no short name, so the commit that comes before the move fails and the
        // new row stays selected.
        clickRow(0);
        EXPECT_EQ(boxes.last().Text, u"Please specify a short name."_s);
        EXPECT_EQ(grid()->currentRow(), 1);
    }
    m_window->close();
    EXPECT_EQ(stored(), QStringList{u"en|a|A"_s});

    // Committed, it stays.
    m_window.reset();
    // A second window on the same open connection: closing and destroying the first one leaves the
    // database usable.
    m_window = std::make_unique<rvln::TRvln_Textblocks>();
    m_window->show();
    m_window->setDatabase(m_db.get());
    click("btnNewTextblock");
    type(shortName(), u"b"_s);
    type(memo(), u"B"_s);
    click("btnCommitText");
    m_window->close();
    EXPECT_EQ(stored(), (QStringList{u"en|a|A"_s, u"en|b|B"_s}));
}

TEST_F(TextblocksWindow, DeleteAsksAndCancelKeepsThePendingEdits)
{
    open({{u"de"_s, u"a"_s, u"A"_s}, {u"de"_s, u"b"_s, u"B"_s}, {u"de"_s, u"c"_s, u"C"_s}});
    clickRow(2);
    shortName()->setText(u"c-pending"_s);
    {
        testenv::MsgBoxAnswer boxes(IDCANCEL);
        // The pending name must survive the question: on Cancel neither the edit nor the three
        // stored rows change.
        click("btnDeleteTextblock");
        EXPECT_EQ(boxes.last().Text, u"Delete this textblock?"_s);
    }
    EXPECT_EQ(shortName()->text(), u"c-pending"_s);
    EXPECT_TRUE(m_window->changed());
    EXPECT_EQ(stored().size(), 3);

    // OK on the last row: the new last row is selected.
    testenv::MsgBoxAnswer ok(IDOK);
    // The pending "c-pending" is dropped with its block. Row 2 no longer exists, so the selection
    // falls to row 1, which is loaded unchanged.
    click("btnDeleteTextblock");
    EXPECT_EQ(stored(), (QStringList{u"de|a|A"_s, u"de|b|B"_s}));
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(shortName()->text(), u"b"_s);
    EXPECT_FALSE(m_window->changed());

    // Deleting down to nothing leaves the empty list and disabled editors.
    click("btnDeleteTextblock");
    // The two clicks remove "b" and then "a"; the answer object above is still in scope and
    // confirms each of them. The remaining row is the blank one of an empty list.
    click("btnDeleteTextblock");
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_FALSE(shortName()->isEnabled());
}

TEST_F(TextblocksWindow, ReadOnlyDatabaseCannotBeChangedAndStaysByteIdentical)
{
    {
        testdb::ContactDb file(path());
        file.insert("Textblocks", {{"Language", u"de"_s}, {"ShortName", u"a"_s}, {"Textblock", u"A"_s}});
        // The setting makes the database read-only for the window, although the connection below
        // is opened in the ordinary mode. It has to be in the file before the window gets the
        // database, so open() is not used here.
        file.setSetting("WriteEnabled", u"0"_s);
    }
    const auto digest = [this] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    m_db = std::make_unique<rvln::SqliteDatabase>(path(), rvln::TOpenMode::MustExist);
    m_window = std::make_unique<rvln::TRvln_Textblocks>();
    m_window->show();
    m_window->setDatabase(m_db.get());
    for (const char* name : {"btnNewTextblock", "btnCommitText", "btnDeleteTextblock"})
        EXPECT_FALSE(control<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(shortName()->isEnabled());
    EXPECT_FALSE(memo()->isEnabled());
    // The text stays readable although its editor is disabled.
    EXPECT_EQ(memo()->toPlainText(), u"A"_s);
    m_window->close();
    m_window.reset();
    // The window and the connection are gone before the second digest, so a write made while
    // closing would be caught too.
    m_db.reset();
    EXPECT_EQ(digest(), before);
}

TEST_F(TextblocksWindow, PlaceholderReplacesTheSelectionAndLeavesTheClipboard)
{
    open({{u"de"_s, u"a"_s, u"Dear NAME,"_s}});
    control<QPushButton>("btnPlaceholders")->click();
    rvln::TRvln_Placeholders* tool = m_window->placeholders();
    ASSERT_TRUE(tool->isVisible());
    testenv::saveScreenshot(tool, u"textblocks-placeholders"_s);
    auto* aorg = tool->findChild<QPushButton*>(u"btnAORG"_s);
    ASSERT_NE(aorg, nullptr);

    QClipboard* clipboard = QApplication::clipboard();
    // Positions 5 to 9 enclose "NAME" in "Dear NAME,". The undo below brings that text back, so
    // the same positions fit the second round as well.
    const auto selectName = [this] {
        QTextCursor cursor = memo()->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    };

    clipboard->setText(u"kept text"_s);
    selectName();
    QTest::mouseClick(aorg, Qt::LeftButton);
    EXPECT_EQ(memo()->toPlainText(), u"Dear #AORG#,"_s);
    // The cursor ends behind the inserted text: start 5 plus the six characters of "#AORG#" gives
    // 11.
    EXPECT_EQ(memo()->textCursor().position(), 11);
    EXPECT_EQ(clipboard->text(), u"kept text"_s);
    EXPECT_TRUE(m_window->changed());
    memo()->undo(); // one undo step restores the selection's text
    EXPECT_EQ(memo()->toPlainText(), u"Dear NAME,"_s);

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // An image would be lost if the insertion went through the clipboard and only its text were
    // put back afterwards.
    clipboard->setImage(picture);
    selectName();
    QTest::mouseClick(aorg, Qt::LeftButton);
    EXPECT_EQ(memo()->toPlainText(), u"Dear #AORG#,"_s);
    EXPECT_TRUE(clipboard->mimeData()->hasImage());

    // A disabled editor gets nothing.
    memo()->setEnabled(false);
    QTest::mouseClick(aorg, Qt::LeftButton);
    EXPECT_EQ(memo()->toPlainText(), u"Dear #AORG#,"_s);

    // The same button that opened the tool window hides it again.
    control<QPushButton>("btnPlaceholders")->click();
    EXPECT_FALSE(tool->isVisible());
}

} // namespace
