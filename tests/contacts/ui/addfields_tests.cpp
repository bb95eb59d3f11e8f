// The additional-fields window on contact files the tests build, driven offscreen: its buttons clicked, its input
// boxes and questions answered by the test, its values typed into the grid's editors.
#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnaddfields.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own contact file in a temporary directory, holding the persons 1 (Berger) and
// 2 (Lind). open() puts a window on one record, and the helpers below it work on that window, so a
// test calls open() before grid(), button(), value() or clickAnswering(). Results are checked
// twice: in the grid, and in the file through columns(), stored() and readIntSetting(). An
// additional field consists of a column such as AF_Persons1 plus a settings row under the same key
// that holds its visible name.
class AddFieldsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The profile is module-wide state, so it is set before the file and the window exist and
        // put back in TearDown.
        setModuleProfile(TModuleProfile::contactManager());
        m_file = std::make_unique<testdb::ContactDb>(path());
        m_file->insert("Persons", {{"PersonID", 1}, {"Name", u"Berger"_s}});
        m_file->insert("Persons", {{"PersonID", 2}, {"Name", u"Lind"_s}});
    }
    void TearDown() override
    {
        // The window works on the database owned by m_file, so it goes first, and while the
        // contact manager profile is still set.
        m_window.reset();
        setModuleProfile(m_savedProfile);
    }

    QString path() const { return QString::fromStdString(m_dir.file("contacts.sqb")); }
    rvln::SqliteDatabase& db() { return m_file->db(); }

    // Calling it again replaces the window; the old one is destroyed only after the new one has
    // been constructed. A test that loops over open() therefore starts each pass with values
    // freshly read from the file.
    void open(const QString& pTable = u"Persons"_s, qint64 pID = 1)
    {
        m_window = std::make_unique<TRvln_AddFields>();
        m_window->setTable(db(), pTable, pID);
        m_window->show();
    }
    QTableWidget* grid() const { return m_window->findChild<QTableWidget*>(u"sgAddFields"_s); }
    // findChild returns null for an unknown name, so a renamed button shows up as a null pointer
    // here and not as a failed expectation.
    QPushButton* button(const char* pName) const { return m_window->findChild<QPushButton*>(QLatin1String(pName)); }
    // Grid columns: 0 is hidden, 1 holds the field name as an item, 2 holds the line edit for the
    // value. The result is null if the cell has no line edit.
    QLineEdit* value(int pRow) const { return qobject_cast<QLineEdit*>(grid()->cellWidget(pRow, 2)); }
    QStringList names() const
    {
        QStringList result;
        // A row without a name item adds an empty string, so the list keeps one entry per row and
        // a missing name still fails the comparison.
        for (int row = 0; row < grid()->rowCount(); ++row)
            result << (grid()->item(row, 1) ? grid()->item(row, 1)->text() : QString());
        return result;
    }

    // Clicks a button whose command asks for a name; pAnswer empty: the box is cancelled.
    void clickAnswering(const char* pButton, std::optional<QString> pAnswer)
    {
        // Registered before the click, because the input box opens inside the click and has to be
        // answered from there. The handler takes the answer by value, and a failed ASSERT in it
        // leaves only the handler, not the test.
        testenv::whenModalShown([pAnswer](QWidget* pModal) {
            auto* box = qobject_cast<QInputDialog*>(pModal);
            ASSERT_NE(box, nullptr);
            // No value means Cancel. An empty string is a value: the box is then accepted with
            // empty text, which is a different case for the window.
            if (!pAnswer) {
                box->reject();
                return;
            }
            box->setTextValue(*pAnswer);
            box->accept();
        });
        QTest::mouseClick(button(pButton), Qt::LeftButton);
    }
    // Always accepts the box. It checks nothing itself, so the caller has to look at the columns
    // or names afterwards.
    void addField(const QString& pName) { clickAnswering("btnAdd", pName); }

    QStringList columns(const char* pTable = "Persons") { return db().tableFields(QLatin1String(pTable)); }
    // Returns the single value of a query as text; a database NULL comes back as "<null>".
    QString stored(const QString& pSql) { return dbtest::scalar(db(), pSql); }

    // Members are destroyed in reverse order: window, then database, then directory. Keep this
    // order, or the directory would be removed while the file in it is still open.
    testenv::TempDir m_dir;
    // Initialized when the fixture is constructed, so it holds the profile from before SetUp
    // changes it.
    TModuleProfile m_savedProfile = moduleProfile();
    std::unique_ptr<testdb::ContactDb> m_file;
    std::unique_ptr<TRvln_AddFields> m_window;
};

// Three additions take the numbers 1, 2 and 3. Removing the second frees 2, and the next addition
// must take 2 again and not 4.
TEST_F(AddFieldsWindow, AddNamesTheColumnByTheLowestFreeNumberAndReusesAFreedOne)
{
    testenv::MsgBoxAnswer answer(IDOK);
    open();
    EXPECT_FALSE(grid()->isEnabled()) << "no field yet";
    EXPECT_FALSE(button("btnRemove")->isEnabled());

    // The blanks around the name are dropped before it is stored: the settings row holds "Hobby".
    addField(u"  Hobby  "_s);
    // Quotes and a percent sign must survive the way into the settings, the grid and the question
    // text, where a format or SQL string could otherwise trip over them.
    addField(u"Shoe \"size\" 100%"_s);
    addField(u"Car"_s);
    EXPECT_TRUE(columns().contains(u"AF_Persons1"_s));
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons1"_s), u"Hobby");
    EXPECT_EQ(names(), (QStringList{u"Hobby"_s, u"Shoe \"size\" 100%"_s, u"Car"_s}));
    EXPECT_TRUE(grid()->isColumnHidden(0));

    // Grid rows count from 0 and columns from 1, so row 1 is the field stored in AF_Persons2.
    grid()->setCurrentCell(1, 1);
    QTest::mouseClick(button("btnRemove"), Qt::LeftButton);
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Caption, u"Remove field");
    EXPECT_EQ(answer.last().Text, u"The field \"Shoe \"size\" 100%\" will be deleted in all datasets! Continue?");
    EXPECT_FALSE(columns().contains(u"AF_Persons2"_s));
    // "-1" is the text readIntSetting returns for a key that has no settings row, so this shows
    // that the row was deleted along with the column.
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons2"_s), u"-1");

    addField(u"Pet"_s);
    EXPECT_TRUE(columns().contains(u"AF_Persons2"_s));
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons2"_s), u"Pet");
    testenv::saveScreenshot(m_window.get(), u"addfields"_s);
}

TEST_F(AddFieldsWindow, RefusalsChangeNothing)
{
    struct Case {
        const char* What;
        std::optional<QString> Answer;
        QString Message; // empty: no message
    };
    // Cancelling ends silently, while accepting a name that is empty after trimming brings exactly
    // one message. Neither may add a column.
    const Case cases[] = {
        {"cancelled", std::nullopt, QString()},
        {"blanks only", u"   "_s, u"Please specify a name for the field."_s},
        {"empty", u""_s, u"Please specify a name for the field."_s},
    };
    open();
    for (const Case& c : cases) {
        // A new answer object in each pass, so that its count covers this case alone.
        testenv::MsgBoxAnswer answer(IDOK);
        const QStringList before = columns();
        clickAnswering("btnAdd", c.Answer);
        EXPECT_EQ(columns(), before) << c.What;
        EXPECT_EQ(answer.count(), c.Message.isEmpty() ? 0 : 1) << c.What;
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(answer.last().Text, c.Message) << c.What;
        }
    }
}

TEST_F(AddFieldsWindow, TheTwoHundredFiftySixthFieldIsTheLast)
{
    {
        // All 256 columns and names are written in one transaction. The inner block ends it before
        // the record is inserted and the window reads the table.
        rvln::SqliteTransaction transaction(db());
        for (int n = 1; n <= 256; ++n) {
            const QString column = u"AF_Contacts"_s + QString::number(n);
            db().execute(u"ALTER TABLE Contacts ADD COLUMN %1 VARCHAR"_s.arg(column));
            // The settings row is needed as well: a column without one is not listed, and the grid
            // would not reach 256 rows.
            rvln::writeIntSetting(db(), column, u"Field "_s + QString::number(n));
        }
        transaction.commit();
    }
    m_file->insert("Contacts", {{"ContactID", 5}, {"ShortName", u"Keller"_s}});
    open(u"Contacts"_s, 5);
    EXPECT_EQ(grid()->rowCount(), 256);
    testenv::MsgBoxAnswer answer(IDOK);
    // Clicked directly and not through clickAnswering(), which would leave a handler waiting for
    // an input box that must not come.
    QTest::mouseClick(button("btnAdd"), Qt::LeftButton); // no input box may open
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Text, u"Maximum number of additional fields reached.");
    // The table's 6 own columns plus the 256 added ones; the refused click must not make it 263.
    EXPECT_EQ(columns("Contacts").size(), 6 + 256);
}

TEST_F(AddFieldsWindow, ValuesAreStoredOnEveryWayOutAndByTheRecordsId)
{
    db().execute(u"ALTER TABLE Persons ADD COLUMN AF_Persons1 VARCHAR"_s);
    rvln::writeIntSetting(db(), u"AF_Persons1"_s, u"Hobby"_s);
    // The record is found by its id, wherever it stands in the table.
    db().execute(u"DELETE FROM Persons WHERE PersonID = 1"_s);
    m_file->insert("Persons", {{"PersonID", 1}, {"Name", u"Berger"_s}});

    struct Way {
        const char* What;
        void (*Leave)(TRvln_AddFields&);
    };
    // Lambdas without captures convert to the plain function pointer in Way. Each one leaves the
    // window by another route, and all of them must store the typed value.
    const Way ways[] = {
        {"close box", [](TRvln_AddFields& w) { w.close(); }},
        {"Escape", [](TRvln_AddFields& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Back", [](TRvln_AddFields& w) {
             QTest::mouseClick(w.findChild<QPushButton*>(u"btnBack"_s), Qt::LeftButton);
         }},
    };
    for (const Way& way : ways) {
        open(u"Persons"_s, 1);
        // The text probes the storing: outer blanks are trimmed, the leading zeros must stay (so
        // the value is kept as text, not as a number), and the quotes and the percent sign must
        // not disturb the SQL. The way's name makes it differ in each pass, so a value left from
        // the pass before cannot satisfy the check.
        const QString text = u"  00123 '%' from "_s + QLatin1String(way.What);
        value(0)->setFocus();
        // From the second pass on the editor already holds the stored text; typing over the
        // selection replaces it instead of adding to it.
        value(0)->selectAll();
        QTest::keyClicks(value(0), text);
        way.Leave(*m_window);
        EXPECT_FALSE(m_window->isVisible()) << way.What;
        EXPECT_EQ(stored(u"SELECT AF_Persons1 FROM Persons WHERE PersonID = 1"_s), text.trimmed()) << way.What;
        // Person 2 never got a value. Any text here would mean that the update was not limited to
        // the record's id.
        EXPECT_EQ(stored(u"SELECT AF_Persons1 FROM Persons WHERE PersonID = 2"_s), u"<null>") << way.What;
    }
    // Storing a value also writes the LastChange setting, which is "-1" as long as it has no row.
    EXPECT_NE(rvln::readIntSetting(db(), u"LastChange"_s), u"-1");
}

TEST_F(AddFieldsWindow, ARecordDeletedMeanwhileIsReportedAndNotCreated)
{
    db().execute(u"ALTER TABLE Persons ADD COLUMN AF_Persons1 VARCHAR"_s);
    rvln::writeIntSetting(db(), u"AF_Persons1"_s, u"Hobby"_s);
    open(u"Persons"_s, 2);
    // Deleted after the window has loaded the record, so the window still holds an id that no
    // longer matches a row.
    db().execute(u"DELETE FROM Persons WHERE PersonID = 2"_s);
    QTest::keyClicks(value(0), u"x"_s);
    testenv::MsgBoxAnswer answer(IDOK);
    // Called directly, so that the message can be checked without closing the window.
    m_window->saveValues();
    ASSERT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.last().Text.startsWith(u"EUpdateError ("_s)) << answer.last().Text.toStdString();
    // Only person 1 is left. A count of 2 would mean that saving had inserted the missing record
    // again.
    EXPECT_EQ(stored(u"SELECT count(*) FROM Persons"_s), u"1");
}

TEST_F(AddFieldsWindow, ReadOnlyDatabaseShowsButChangesNothing)
{
    db().execute(u"ALTER TABLE Persons ADD COLUMN AF_Persons1 VARCHAR"_s);
    rvln::writeIntSetting(db(), u"AF_Persons1"_s, u"Hobby"_s);
    db().execute(u"UPDATE Persons SET AF_Persons1 = 'Chess' WHERE PersonID = 1"_s);
    // Set last, after the field and its value have been prepared. The byte copy below has to come
    // after it, since this line changes the file too.
    m_file->setSetting("WriteEnabled", u"0"_s);
    const QByteArray before = dbtest::fileBytes(path());
    testenv::MsgBoxAnswer answer(IDOK);
    open();
    EXPECT_EQ(names(), QStringList{u"Hobby"_s});
    EXPECT_EQ(value(0)->text(), u"Chess");
    for (const char* name : {"btnAdd", "btnChangeName", "btnRemove"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_FALSE(grid()->isEnabled());
    // A click on a disabled button does nothing, so the commands are called directly to show that
    // they refuse on their own, without a message or an input box.
    m_window->btnAddClick();
    m_window->btnRemoveClick();
    // setText gets past the disabled grid and leaves a changed value, which closing the window
    // would store in a writable file.
    value(0)->setText(u"Go"_s);
    m_window->close();
    EXPECT_EQ(answer.count(), 0);
    // Comparing the bytes also catches a write that the grid would not show, such as a new
    // LastChange.
    EXPECT_EQ(dbtest::fileBytes(path()), before);
}

TEST_F(AddFieldsWindow, RenameAndRemoveNeedASelectedField)
{
    testenv::MsgBoxAnswer answer(IDOK);
    open();
    // There is no field yet, so nothing can be selected and the command answers with a message
    // instead of the input box.
    m_window->btnChangeNameClick();
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Text, u"Please select a field first.");

    addField(u"Hobby"_s);
    grid()->setCurrentCell(0, 1);
    // Typed but not stored yet. The rename has to save it first, or the value would be lost when
    // the grid is filled again.
    value(0)->setText(u"Chess"_s);
    clickAnswering("btnChangeName", u" Pastime "_s);
    // Renaming changes the text in the settings row and keeps the column AF_Persons1, so the
    // stored values stay attached. The blanks around the new name are trimmed.
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons1"_s), u"Pastime");
    EXPECT_EQ(names(), QStringList{u"Pastime"_s});
    // The rename stored the typed value first.
    EXPECT_EQ(stored(u"SELECT AF_Persons1 FROM Persons WHERE PersonID = 1"_s), u"Chess");
    EXPECT_EQ(value(0)->text(), u"Chess");
}

TEST_F(AddFieldsWindow, RemovedFieldIsGoneFromEveryRecordAndCancelKeepsIt)
{
    db().execute(u"ALTER TABLE Persons ADD COLUMN AF_Persons1 VARCHAR"_s);
    rvln::writeIntSetting(db(), u"AF_Persons1"_s, u"Hobby"_s);
    // Without a WHERE clause, so both persons have a value that the removal takes away.
    db().execute(u"UPDATE Persons SET AF_Persons1 = 'x'"_s);
    open();
    grid()->setCurrentCell(0, 1);
    {
        // The inner block ends the Cancel answer before the OK answer is set up.
        testenv::MsgBoxAnswer cancel(IDCANCEL);
        m_window->btnRemoveClick();
        EXPECT_TRUE(columns().contains(u"AF_Persons1"_s));
    }
    testenv::MsgBoxAnswer ok(IDOK);
    m_window->btnRemoveClick();
    EXPECT_FALSE(columns().contains(u"AF_Persons1"_s));
    // Both persons remain: removing a field drops a column, not records.
    EXPECT_EQ(stored(u"SELECT count(*) FROM Persons"_s), u"2");
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons1"_s), u"-1");
    // It was the only field, so the grid is disabled again, as in a window without fields.
    EXPECT_FALSE(grid()->isEnabled());
}

TEST_F(AddFieldsWindow, OrphanColumnsAndSettingsRowsAndLookalikeKeys)
{
    // A column without its settings row, a settings row without its column, and keys that LIKE would take for
    // this table's ("_" matching any character) or another table's.
    db().execute(u"ALTER TABLE Persons ADD COLUMN AF_Persons1 VARCHAR"_s);
    // Number 3 is the only complete field, with both column and settings row, and so the only one
    // listed at first.
    db().execute(u"ALTER TABLE Persons ADD COLUMN AF_Persons3 VARCHAR"_s);
    rvln::writeIntSetting(db(), u"AF_Persons3"_s, u"Hobby"_s);
    rvln::writeIntSetting(db(), u"AF_Persons2"_s, u"Gone"_s);
    rvln::writeIntSetting(db(), u"AFxPersons9"_s, u"Not a field"_s);
    rvln::writeIntSetting(db(), u"AF_Contacts1"_s, u"Other table"_s);
    testenv::MsgBoxAnswer answer(IDOK);
    open();
    EXPECT_EQ(names(), QStringList{u"Hobby"_s});

    addField(u"Pet"_s); // 1 is taken by the column; 2 has only a stale settings row
    EXPECT_EQ(answer.count(), 0);
    EXPECT_TRUE(columns().contains(u"AF_Persons2"_s));
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons2"_s), u"Pet");
    // Pet has number 2 but stands after Hobby with number 3, so the list does not follow the
    // numbers.
    EXPECT_EQ(names(), (QStringList{u"Hobby"_s, u"Pet"_s}));
}

TEST_F(AddFieldsWindow, AFailedAdditionLeavesTheSettingsUnchanged)
{
    open();
    // Another connection holds the write lock: the column cannot be added.
    rvln::SqliteDatabase other(path(), rvln::TOpenMode::MustExist);
    // With a timeout of 0 SQLite reports a held lock at once instead of waiting for it; the same
    // is set on the window's connection below, where the addition has to fail.
    other.execute(u"PRAGMA busy_timeout = 0"_s);
    rvln::SqliteTransaction lock(other);
    db().execute(u"PRAGMA busy_timeout = 0"_s);
    EXPECT_THROW(rvln::addAddField(db(), u"Persons"_s, u"AF_Persons1"_s, u"Hobby"_s), rvln::SqliteError);
    // The lock is released before the checks, so they read the file as the failed addition left
    // it.
    lock.commit();
    EXPECT_FALSE(columns().contains(u"AF_Persons1"_s));
    // The name must not be stored when the column could not be made; otherwise a settings row
    // without its column would remain.
    EXPECT_EQ(rvln::readIntSetting(db(), u"AF_Persons1"_s), u"-1");
}

} // namespace
