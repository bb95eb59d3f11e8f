// The table view window: its table list (odd names too), driven by keys and clicks (edit, insert, delete after the
// question, an engine error keeping the row, leaving the grid dropping a pending edit), a protected file shown
// read-only, and two runs of the test-data generator with a fixed random source and clock.

#include "contacts/data/rvlnJunkGenerator.h"
#include "contacts/data/rvlnTableModel.h"
#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlntables.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace rvln;
using dbtest::rows;
using dbtest::scalar;

// Always draws the same value (capped to the range); remembers the seed.
class ConstantRandom : public IRandomSource {
public:
    explicit ConstantRandom(int pValue) : FValue(pValue) {}
    void seed(quint64 pSeed) override { Seed = pSeed; }
    // The cap keeps the result inside 0 to pCount - 1 for a pCount of at least 1: with the value
    // 7, below(20) gives 7 and below(3) gives 2.
    int below(int pCount) override { return std::min(FValue, pCount - 1); }
    quint64 Seed = 0;

private:
    int FValue;
};

// Gives each test its own file with one sector and two contacts, plus helpers that work the window
// by mouse and keyboard. Tests compare two views of the data: cell() reads what the model holds, a
// pending edit included, while scalar() and rows() ask the database. The gap between the two shows
// whether an edit has been posted.
class TableView : public testing::Test {
protected:
    void SetUp() override
    {
        setModuleProfile(TModuleProfile::contactManager());
        file.insert("Sectors", {{"SectorID", 1}, {"SectorName", "Standard"}});
        file.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alpha"}, {"SectorID", 1}});
        file.insert("Contacts", {{"ContactID", 2}, {"ShortName", "Beta"}, {"SectorID", 1}});
    }
    void TearDown() override { setModuleProfile(saved); }

    // Kept apart from SetUp() so that a test can still add tables, rows or settings before the
    // window gets the database. The fixed clock of 4242 ms makes the generator's seed predictable.
    void open(bool pReadOnly = false)
    {
        window = std::make_unique<TRvln_Tables>(nullptr, &random, [] { return QDateTime::fromMSecsSinceEpoch(4242); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->setDatabase(&file.db(), pReadOnly);
    }
    void selectTable(const QString& pName) const
    {
        QComboBox* list = window->tableList();
        // For an unknown name findText() gives -1, which clears the selection; the check on the
        // model's table name then fails.
        list->setCurrentIndex(list->findText(pName));
        ASSERT_EQ(window->model().tableName(), pName);
    }
    QTableView* grid() const { return window->grid(); }
    void clickCell(int pRow, int pColumn) const
    {
        // visualRect() answers in viewport coordinates, so the click must go to the viewport and
        // not to the grid itself, whose headers would shift the position.
        const QRect cell = grid()->visualRect(window->model().index(pRow, pColumn));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Opens the cell's editor by key, replaces its text and closes it with Return (the row stays pending).
    void typeInto(int pRow, int pColumn, const QString& pText) const
    {
        clickCell(pRow, pColumn);
        // F2 edits the current cell, which is why the click on the cell comes first.
        QTest::keyClick(grid(), Qt::Key_F2);
        // The editor takes the focus; an earlier one may still wait for its deletion.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The cast also gives null when some other kind of widget has the focus, so this catches
        // an editor that did not open.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, pText);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the delegate hands the text over on the next turn of the loop
    }
    QString cell(int pRow, int pColumn) const
    {
        return window->model().data(window->model().index(pRow, pColumn)).toString();
    }

    // Initialised when the fixture is constructed, so it holds the profile from before SetUp()
    // changes it.
    TModuleProfile saved = moduleProfile();
    testenv::TempDir dir;
    testdb::ContactDb file{dbtest::qpath(dir, "contacts.sqb")};
    ConstantRandom random{7};
    // Declared last and therefore destroyed first, while the database and the random source it was
    // given still exist.
    std::unique_ptr<TRvln_Tables> window;
};

TEST_F(TableView, TheListHoldsEveryTableButTheSettingsAndTheEnginesOwn)
{
    // A doubled quote inside a quoted SQL name stands for one, so the table is called odd "name" ;
    // --. Its semicolon and dashes would break any statement that used the name unquoted.
    // AUTOINCREMENT makes SQLite create its own sqlite_sequence table, which the list must leave
    // out.
    file.execute("CREATE TABLE \"odd \"\"name\"\" ; --\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)");
    file.execute("INSERT INTO \"odd \"\"name\"\" ; --\" (V) VALUES ('x')");
    open();
    QStringList names;
    for (int i = 0; i < window->tableList()->count(); ++i)
        names << window->tableList()->itemText(i);
    // The order ignores case: "odd" stands between "ExternalIDs" and "Persons", whereas a plain
    // byte order would put it last.
    EXPECT_EQ(names, QStringList({"Addresses", "Contacts", "Discounts", "ExternalIDs", "odd \"name\" ; --", "Persons",
                                  "Sectors", "Textblocks"}));
    EXPECT_EQ(window->model().tableName(), QStringLiteral("Addresses"));
    EXPECT_TRUE(grid()->isEnabled());

    selectTable(QStringLiteral("odd \"name\" ; --"));
    EXPECT_EQ(window->model().rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("x"));
    EXPECT_EQ(grid()->columnWidth(0), 50);
}

TEST_F(TableView, EditInsertAndDeleteRoundTrip)
{
    open();
    selectTable(QStringLiteral("Contacts"));
    grid()->setFocus();

    // Edit: posted as one UPDATE when the row is left.
    typeInto(0, 1, QStringLiteral("Alpha2"));
    // Return only closed the cell editor, so the change is still in the model and the database
    // keeps the old name.
    EXPECT_EQ(window->model().pendingRow(), 0);
    EXPECT_EQ(scalar(file.db(), "SELECT ShortName FROM Contacts WHERE ContactID = 1"), QStringLiteral("Alpha"));
    // Moving to another row is what posts the edit; a pendingRow() of -1 means that nothing is
    // waiting.
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(window->model().pendingRow(), -1);
    EXPECT_EQ(scalar(file.db(), "SELECT ShortName FROM Contacts WHERE ContactID = 1"), QStringLiteral("Alpha2"));

    // Insert: a new row at the end, posted with Return; the engine assigns the key and the defaults.
    QTest::keyClick(grid(), Qt::Key_Insert);
    ASSERT_EQ(window->model().rowCount(), 3);
    typeInto(2, 1, QStringLiteral("Gamma"));
    EXPECT_TRUE(window->model().pendingIsNew());
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(rows(file.db(), "SELECT ContactID, ShortName, ContactType, SectorID FROM Contacts WHERE ContactID = 3"),
              QStringList({"3|Gamma|0|1"}));
    // Only the name was typed, so the key and the default seen here show that the model took over
    // the engine's values after posting.
    EXPECT_EQ(cell(2, 0), QStringLiteral("3"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("0"));
    testenv::saveScreenshot(window.get(), QStringLiteral("table-view"));

    // Delete: only after the OK/Cancel question.
    clickCell(1, 1);
    {
        // The block ends the Cancel answer before the OK answer of the next block is set up.
        const testenv::MsgBoxAnswer answer(IDCANCEL);
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(answer.count(), 1);
        EXPECT_EQ(answer.last().Text, QStringLiteral("Delete record?"));
        // The mask leaves only the button set, so icon or default-button flags do not matter to
        // the comparison.
        EXPECT_EQ(answer.last().Flags & MB_TYPEMASK, MB_OKCANCEL);
    }
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Contacts"), QStringLiteral("3"));
    {
        const testenv::MsgBoxAnswer answer(IDOK);
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(rows(file.db(), "SELECT ShortName FROM Contacts ORDER BY ContactID"), QStringList({"Alpha2", "Gamma"}));
    EXPECT_EQ(window->model().rowCount(), 2);

    // A new row left without a value is dropped, not stored empty.
    QTest::keyClick(grid(), Qt::Key_Insert);
    // Clicking another row leaves the new one untouched, and the count falls from 3 back to 2.
    clickCell(0, 1);
    EXPECT_EQ(window->model().rowCount(), 2);
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Contacts"), QStringLiteral("2"));
}

TEST_F(TableView, AnEngineErrorIsShownAndTheRowKept)
{
    open();
    selectTable(QStringLiteral("Contacts"));
    grid()->setFocus();
    typeInto(0, 0, QStringLiteral("not a number")); // the row id column takes integers only
    {
        const testenv::MsgBoxAnswer answer;
        // Down tries to post the row as before, but the engine refuses the text, so the move must
        // not happen either.
        QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_EQ(answer.count(), 1);
        EXPECT_EQ(answer.last().Text, QStringLiteral("datatype mismatch"));
    }
    // The row stays pending and current with the rejected text still in it, ready to be corrected,
    // while the database keeps the old key.
    EXPECT_EQ(window->model().pendingRow(), 0);
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    EXPECT_EQ(cell(0, 0), QStringLiteral("not a number"));
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Contacts WHERE ContactID = 1"), QStringLiteral("1"));

    // This changes the key itself, so the update has to find the row by its stored key 1, not by
    // the new 7. The result 2 and 7 shows that the row was changed and not added a second time.
    typeInto(0, 0, QStringLiteral("7"));
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(rows(file.db(), "SELECT ContactID FROM Contacts ORDER BY ContactID"), QStringList({"2", "7"}));
}

TEST_F(TableView, LeavingTheGridDropsAPendingEdit)
{
    open();
    selectTable(QStringLiteral("Contacts"));
    grid()->setFocus();
    typeInto(1, 1, QStringLiteral("Changed"));
    ASSERT_EQ(window->model().pendingRow(), 1);
    // Moving the focus out of the grid discards the edit, unlike moving to another row, which
    // posts it. The cell then shows the stored value again.
    window->tableList()->setFocus();
    EXPECT_EQ(window->model().pendingRow(), -1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("Beta"));
    EXPECT_EQ(scalar(file.db(), "SELECT ShortName FROM Contacts WHERE ContactID = 2"), QStringLiteral("Beta"));
}

TEST_F(TableView, AProtectedFileIsOnlyShown)
{
    // open() passes false for read-only, so the protection tested here comes from this setting in
    // the file alone.
    file.setSetting("WriteEnabled", QStringLiteral("0"));
    open();
    selectTable(QStringLiteral("Contacts"));
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnTestAddJunk"))->isEnabled());
    EXPECT_FALSE(window->model().flags(window->model().index(0, 1)) & Qt::ItemIsEditable);
    grid()->setFocus();
    clickCell(0, 1);
    QTest::keyClick(grid(), Qt::Key_Insert);
    QTest::keyClicks(grid(), QStringLiteral("typed"));
    // OK is the answer on purpose: if the question did appear, the row would be deleted and the
    // checks below would fail.
    const testenv::MsgBoxAnswer answer(IDOK);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(answer.count(), 0);
    EXPECT_EQ(window->model().rowCount(), 2);
    EXPECT_EQ(rows(file.db(), "SELECT ShortName FROM Contacts"), QStringList({"Alpha", "Beta"}));
    // A disabled button ignores clicks, so the handler is called directly to show that it adds
    // nothing to a protected file by itself.
    window->btnTestAddJunkClick();
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Contacts"), QStringLiteral("2"));
}

TEST_F(TableView, TwoGeneratorRunsContinueAfterTheHighestIds)
{
    // The gap between 2 and 41 tells the highest id from the row count: new contacts must start at
    // 42, not at 4. Likewise new addresses must start at 11.
    file.insert("Contacts", {{"ContactID", 41}, {"ShortName", "Highest"}});
    file.insert("Addresses", {{"AddressID", 10}, {"ContactID", 41}});
    open();
    selectTable(QStringLiteral("Contacts"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnTestAddJunk")), Qt::LeftButton);
    EXPECT_EQ(random.Seed, 4242u);
    // One run adds 100 contacts, and 41 + 100 gives 141 as the last id.
    EXPECT_EQ(rows(file.db(), "SELECT count(*), min(ContactID), max(ContactID) FROM Contacts WHERE ContactID > 41"),
              QStringList({"100|42|141"}));
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM ExternalIDs"), QStringLiteral("100"));
    // Each run makes 300 addresses for 100 contacts and 900 persons for 300 addresses, a ratio of
    // three at both steps.
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Addresses WHERE AddressID > 10"), QStringLiteral("300"));
    EXPECT_EQ(scalar(file.db(), "SELECT count(*) FROM Persons"), QStringLiteral("900"));
    // Two contacts from SetUp(), the one with id 41 and the 100 new ones make 103.
    EXPECT_EQ(window->model().rowCount(), 103); // the table shown anew

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnTestAddJunk")), Qt::LeftButton);
    EXPECT_EQ(rows(file.db(), "SELECT count(*), min(ContactID), max(ContactID) FROM Contacts WHERE ContactID > 141"),
              QStringList({"100|142|241"}));
    // One address existed before, and two runs add 300 each: 601 rows, from the old id 10 up to 10
    // + 600 = 610.
    EXPECT_EQ(rows(file.db(), "SELECT count(*), min(AddressID), max(AddressID) FROM Addresses"),
              QStringList({"601|10|610"}));
    // Persons began empty, so its ids start at 1 and reach 2 * 900 = 1800.
    EXPECT_EQ(rows(file.db(), "SELECT count(*), min(PersonID), max(PersonID) FROM Persons"),
              QStringList({"1800|1|1800"}));

    // With every draw 7: names of 13 (6 + 7) letters "H", ContactType 9 (a draw of 7 never gives 8).
    EXPECT_EQ(rows(file.db(), "SELECT ShortName, ContactType, SectorID, length(ContactUID) FROM Contacts WHERE "
                              "ContactID = 42"),
              QStringList({"HHHHHHHHHHHHH|9|1|38"}));
    EXPECT_EQ(rows(file.db(), "SELECT ExternalID FROM ExternalIDs WHERE ContactID = 42"), QStringList({"TESTe42"}));
    // Address 11 is the first generated one and belongs to contact 42, the first generated
    // contact. The two bars in a row in the expected text mark an empty Postbox.
    EXPECT_EQ(rows(file.db(), "SELECT ContactID, Name, Street, Postcode, Postbox, City, Country, AddressType FROM "
                              "Addresses WHERE AddressID = 11"),
              QStringList({"42|HHHHHHHHHHHHH|Street 11|10007||City|D|9"}));
    // Person 1 belongs to address 11, and the bar at the end of the expected text stands for an
    // empty EMail2.
    EXPECT_EQ(rows(file.db(), "SELECT AddressID, Forename, Gender, Language, Phone1, Phone3, Fax, EMail1, EMail2 "
                              "FROM Persons WHERE PersonID = 1"),
              QStringList({"11|VorHHHHHHHHHHHHH|M|de|01007|01007|01007|HHHHHHHHHHHHH@junk.example.org|"}));
}

TEST_F(TableView, TheLauncherShowsItModally)
{
    bool seen = false;
    // Registered before execute(), which blocks until the callback closes the window; seen stays
    // false if the title differs.
    testenv::whenModalShown([&seen](QWidget* pModal) {
        seen = pModal->windowTitle() == QStringLiteral("Table View");
        pModal->close();
    });
    TRvln_Tables::execute(file.db(), false);
    EXPECT_TRUE(seen);
}

} // namespace
