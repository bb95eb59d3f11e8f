// The contact search dialog driven as a user drives it (offscreen, by object names, QTest clicks and keys) on
// contact files the tests build; message boxes are answered and recorded by the listener hook.

#include "tests/contacts/SearchContacts.h"

#include "contacts/ui/rvlnsearch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A missing name is recorded as a failure, but the null pointer is still returned, because gtest's
// ASSERT needs a void function. Where a widget is meant to be absent, the tests call findChild
// directly to avoid that failure.
template <class T>
T* child(QWidget* pForm, const QString& pName)
{
    T* found = pForm->findChild<T*>(pName);
    EXPECT_TRUE(found) << pName.toStdString();
    return found;
}

// Fixture that writes a contact file, closes it and opens the dialog on it in column mode 0. Tests
// that need another mode, file or connection change the form or replace it.
class SearchDialog : public testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block closes this connection before the dialog opens the same file.
            testdb::ContactDb db(path);
            testdb::fillSearchContacts(db);
        }
        open();
    }

    // Also used in the middle of a test to get a fresh dialog after the old one has closed. The
    // mode is set before the search is prepared, and the wait makes sure the clicks and focus
    // checks meet a window that is really on screen.
    void open(int pMode = 0)
    {
        form = std::make_unique<TRvln_SearchForm>(HWND(nullptr));
        form->setColumnMode(pMode);
        form->prepareSearch(path);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QTableWidget* grid() { return child<QTableWidget>(form.get(), "sgResults"); }
    // Criterion rows are numbered from 0 and come and go while the dialog runs, so their widgets
    // are looked up by name each time and not kept.
    QLineEdit* edit(int i) { return child<QLineEdit>(form.get(), "edtSearchValue" + QString::number(i)); }
    QComboBox* field(int i) { return child<QComboBox>(form.get(), "cbSearchFld" + QString::number(i)); }
    QComboBox* kind(int i) { return child<QComboBox>(form.get(), "cbSearchKnd" + QString::number(i)); }
    // Looked up anew on each call because the menu is emptied and rebuilt when the mode changes,
    // which would leave a kept action pointer dangling.
    QAction* menuItem(const char* pName) { return child<QMenu>(form.get(), "PopupMenuColumns")->findChild<QAction*>(pName); }
    void click(const char* pButton) { QTest::mouseClick(child<QPushButton>(form.get(), pButton), Qt::LeftButton); }

    int columnOf(const QString& pName)
    {
        // Columns are found by the key stored in the header's user role, not by the caption:
        // "PName" is the key, "Persons Name" the text shown. This keeps the tests independent of
        // captions and column positions.
        for (int c = 0; c < grid()->columnCount(); ++c)
            if (grid()->horizontalHeaderItem(c) && grid()->horizontalHeaderItem(c)->data(Qt::UserRole) == pName)
                return c;
        return -1;
    }
    QStringList column(const QString& pName)
    {
        QStringList texts;
        const int c = columnOf(pName);
        // An unknown column gives an empty list, as -1 stops the loop at once. A cell without an
        // item counts as an empty text, so the list keeps one entry per row.
        for (int r = 0; c >= 0 && r < grid()->rowCount(); ++r)
            texts << (grid()->item(r, c) ? grid()->item(r, c)->text() : QString());
        return texts;
    }
    // The short names the grid lists; none while it is disabled (it then shows one empty row).
    QSet<QString> names()
    {
        if (!grid()->isEnabled())
            return {};
        // As a set this drops the order and repeated names; tests that care about either use
        // column() instead.
        const QStringList list = column("CName");
        return QSet<QString>(list.begin(), list.end());
    }
    QStringList shownColumns()
    {
        QStringList shown;
        for (int c = 0; c < grid()->columnCount(); ++c)
            if (!grid()->isColumnHidden(c))
                shown << grid()->horizontalHeaderItem(c)->data(Qt::UserRole).toString();
        return shown;
    }
    // The term typed into row i and Enter pressed there.
    void searchFor(int i, const QString& pTerm)
    {
        edit(i)->clear();
        QTest::keyClicks(edit(i), pTerm);
        // Enter in a search edit starts the search, so no button is needed.
        QTest::keyClick(edit(i), Qt::Key_Return);
    }
    QStringList picked()
    {
        // In the order contact, address, person and contact UID. -1 means that no row is chosen,
        // while 0 stands for a chosen row without that record, such as a contact that has no
        // person.
        return {QString::number(form->getResultContactID()), QString::number(form->getResultAddressID()),
                QString::number(form->getResultPersonID()), form->getResultContactUID()};
    }

    // Members are destroyed in reverse order, so the dialog goes before the message hook and the
    // directory its file lies in. The path is built from the directory and must stay below it.
    testenv::TempDir dir;
    QString path = QString::fromStdString(dir.file("contacts.sqb"));
    testenv::MsgBoxAnswer boxes;
    std::unique_ptr<TRvln_SearchForm> form;
};

TEST_F(SearchDialog, OpensWithOneEmptyCriterionAndAnEmptyGrid)
{
    EXPECT_EQ(form->windowTitle(), "Search");
    EXPECT_EQ(form->size(), QSize(700, 779));
    EXPECT_EQ(form->minimumSize(), QSize(500, 470));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinMaxButtonsHint);

    auto* types = child<QListWidget>(form.get(), "clbContactTypes");
    ASSERT_EQ(types->count(), 5);
    // The loop includes the fifth type, which is hidden but checked like the visible ones.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(types->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_EQ(types->item(4)->text(), "Private");
    EXPECT_TRUE(types->item(4)->isHidden());
    EXPECT_TRUE(child<QRadioButton>(form.get(), "rbOR")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(form.get(), "rbAND")->isChecked());

    EXPECT_EQ(field(0)->currentText(), "Short Name");
    EXPECT_EQ(field(0)->count(), 9);
    EXPECT_EQ(kind(0)->currentText(), "contains");
    EXPECT_TRUE(edit(0)->text().isEmpty());
    EXPECT_EQ(edit(0)->placeholderText(), "enter search term here");
    // The only row left can't be removed, so its button is disabled until a second one is added.
    EXPECT_FALSE(child<QPushButton>(form.get(), "btnSearchRem0")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(form.get(), "btnSearchAdd")->isVisible());
    EXPECT_FALSE(form->findChild<QLineEdit*>("edtSearchValue1"));

    // Enter is never a click: no button is default.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
    EXPECT_FALSE(grid()->isEnabled());
    // The disabled grid still has one row, so a row count of 1 doesn't prove a hit; whether the
    // grid is enabled does.
    EXPECT_EQ(grid()->rowCount(), 1);
    // Before the first search the city stands ahead of the postcode. After a search in this same
    // mode the merge test below expects them the other way round.
    EXPECT_EQ(shownColumns(), (QStringList{"CName", "ExtID", "AName", "AStreet", "ACity", "AZIP", "ACountry", "PName",
                                           "PFName"}));
    EXPECT_EQ(grid()->horizontalHeaderItem(columnOf("PName"))->text(), "Persons Name");
    EXPECT_EQ(picked(), (QStringList{"-1", "-1", "-1", ""}));
    EXPECT_EQ(form->getSearchDatabase(), path);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SearchDialog, TypedTermsFindTheirContacts)
{
    struct Case {
        const char* name;
        int kind;
        const char* term;
        QSet<QString> found;
    };
    // Kind 0 is "is" and kind 1 is "contains". The star stands for any run of characters,
    // including none: as "is", A*B fits AxyB only, while as "contains" it also finds ZAxB and
    // AB-Zwei. Quote and percent are plain characters, so "50% off_x" is not found by a quote
    // followed by a percent sign.
    const Case cases[] = {
        {"no term: every typed contact, type 0 never", 1, "",
         {"Müller & Söhne", "O'Brien", "Privat Paul", "AxyB", "ZAxB", "AB-Zwei", "Ohne Adresse", "50% off_x", "wer?"}},
        {"apostrophe", 1, "'", {"O'Brien"}},
        {"A*B is", 0, "A*B", {"AxyB"}},
        {"A*B contains", 1, "A*B", {"AxyB", "ZAxB", "AB-Zwei"}},
        {"quote and percent", 1, "\"%", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kind(0)->setCurrentIndex(c.kind);
        searchFor(0, QString::fromUtf8(c.term));
        EXPECT_EQ(names(), c.found);
        // Without hits the grid is disabled again, also when the search before it had found
        // something.
        EXPECT_EQ(grid()->isEnabled(), !c.found.isEmpty());
    }
    EXPECT_EQ(boxes.count(), 0);
    // With hits the focus goes to the grid.
    searchFor(0, "wer?");
    EXPECT_TRUE(grid()->hasFocus());
    // Contact 10 has an address but no person, which is reported as 0.
    EXPECT_EQ(picked(), (QStringList{"10", "20", "0", "{UID-10}"}));
}

TEST_F(SearchDialog, MatchAllNeedsBothCriteriaOnOneRow)
{
    click("btnSearchAdd");
    ASSERT_TRUE(form->findChild<QLineEdit*>("edtSearchValue1"));
    // The new row copies the field and kind of the last one.
    EXPECT_EQ(field(1)->currentIndex(), 0);
    EXPECT_EQ(kind(1)->currentIndex(), 1);
    EXPECT_TRUE(child<QPushButton>(form.get(), "btnSearchRem0")->isEnabled());
    // Both rows are set to kind 0, an exact match, so Meier and Anna can be met only by those very
    // names.
    field(0)->setCurrentIndex(7); // Persons Name
    kind(0)->setCurrentIndex(0);
    QTest::keyClicks(edit(0), "Meier");
    field(1)->setCurrentIndex(8); // First Name
    kind(1)->setCurrentIndex(0);
    QTest::keyClicks(edit(1), "Anna");

    QTest::mouseClick(child<QRadioButton>(form.get(), "rbAND"), Qt::LeftButton);
    EXPECT_FALSE(child<QRadioButton>(form.get(), "rbOR")->isChecked());
    click("btnStartSearch");
    // Meier and Anna live at one address, but no row holds both.
    EXPECT_TRUE(names().isEmpty());

    QTest::mouseClick(child<QRadioButton>(form.get(), "rbOR"), Qt::LeftButton);
    EXPECT_FALSE(child<QRadioButton>(form.get(), "rbAND")->isChecked());
    click("btnStartSearch");
    // With OR one match per row is enough: Schmidt is found by the first name Anna, Meier by the
    // surname.
    EXPECT_EQ(column("PName"), (QStringList{"Schmidt", "Meier"}));

    QTest::mouseClick(child<QRadioButton>(form.get(), "rbAND"), Qt::LeftButton);
    edit(1)->clear();
    QTest::keyClicks(edit(1), "Paul");
    click("btnStartSearch");
    // Paul is Meier's own first name, so one row now meets both criteria and the AND search
    // succeeds.
    EXPECT_EQ(column("PName"), QStringList{"Meier"});
}

TEST_F(SearchDialog, ASecondRowAddedWhileTheFirstIsEmptyAddsNoCondition)
{
    click("btnSearchAdd");
    EXPECT_TRUE(edit(0)->text().isEmpty());
    EXPECT_TRUE(edit(1)->text().isEmpty());
    click("btnStartSearch");
    // These are as many contacts as a search without a term finds, so the two empty rows restrict
    // nothing.
    EXPECT_EQ(names().size(), 9);

    // "-" removes its row; the last one left cannot go.
    QTest::keyClicks(edit(1), "wer");
    // The first row is removed while the second holds the text. The remaining row moves up and
    // takes number 0, which is why "wer" is then found in edit 0.
    click("btnSearchRem0");
    EXPECT_EQ(edit(0)->text(), "wer");
    EXPECT_FALSE(form->findChild<QLineEdit*>("edtSearchValue1"));
    EXPECT_FALSE(child<QPushButton>(form.get(), "btnSearchRem0")->isEnabled());
    click("btnStartSearch");
    EXPECT_EQ(names(), QSet<QString>{"wer?"});
}

TEST_F(SearchDialog, RowsMergeOnTheColumnsOfTheMode)
{
    struct Case {
        int mode;
        QStringList columns;
        int rows;
    };
    // Modes 1 and 2 show no person columns, so the two persons at the address fall together into
    // one row. Modes 3 and 0 show their names and keep two. Mode 0 comes last to show that the
    // dialog finds its way back from another mode.
    const Case cases[] = {
        {1, {"CName", "ExtID", "AName", "ACity"}, 1},
        {2, {"CName", "ExtID", "AName", "AStreet", "AZIP", "ACity", "ACountry"}, 1},
        {3, {"CName", "AName", "AStreet", "ACity", "PName", "PFName"}, 2},
        {0, {"CName", "ExtID", "AName", "AStreet", "AZIP", "ACity", "ACountry", "PName", "PFName"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        form->hide();
        form->setColumnMode(c.mode);
        form->show();
        // The term leaves out the umlaut, so it can be typed as plain keys and still matches
        // "Müller & Söhne".
        searchFor(0, "ller & S");
        // Two persons at one address are one row in contact mode; two of one name are one row in every mode.
        EXPECT_EQ(grid()->rowCount(), c.rows);
        EXPECT_EQ(shownColumns(), c.columns);
    }
}

TEST_F(SearchDialog, TheColumnMenuRefusesToHideTheLastColumn)
{
    form->hide();
    form->setColumnMode(1);
    form->show();
    click("btnStartSearch");
    ASSERT_TRUE(menuItem("pmiCName"));
    EXPECT_TRUE(menuItem("pmiCName")->isChecked());
    EXPECT_FALSE(menuItem("pmiAStreet")->isChecked());
    EXPECT_TRUE(menuItem("xxxSeparator")->isSeparator());
    EXPECT_EQ(menuItem("xxxAdjustColWidths")->text(), "Adjust column widths");

    // Four columns are shown in this mode; hiding three leaves the city.
    for (const char* item : {"pmiCName", "pmiExtID", "pmiAName"})
        menuItem(item)->trigger();
    EXPECT_EQ(shownColumns(), QStringList{"ACity"});
    // Rows merge on the one city left: Berlin, Köln and none.
    EXPECT_EQ(grid()->rowCount(), 3);
    // Triggering a checkable action flips its check mark first, so the dialog has to set it back
    // as well as keep the column. Otherwise the menu would show the last column as hidden.
    menuItem("pmiACity")->trigger();
    EXPECT_TRUE(menuItem("pmiACity")->isChecked());
    EXPECT_EQ(shownColumns(), QStringList{"ACity"});
    // Showing a column merges the rows again with the added key, without a new click on Search.
    menuItem("pmiPName")->trigger();
    EXPECT_EQ(shownColumns(), (QStringList{"ACity", "PName"}));
    // With the persons' names Berlin holds Schmidt and Meier, Köln Brien and the rest.
    EXPECT_EQ(grid()->rowCount(), 5);

    // The widths are shared out over the grid's width.
    menuItem("xxxAdjustColWidths")->trigger();
    // One pixel is added for each shown column, so with two columns their widths plus 2 must equal
    // the width of the viewport. Hidden columns don't count.
    int total = 0;
    for (int c = 0; c < grid()->columnCount(); ++c)
        if (!grid()->isColumnHidden(c))
            total += grid()->columnWidth(c) + 1;
    EXPECT_EQ(total, grid()->viewport()->width());

    // A new mode builds the menu again with its own columns.
    form->setColumnMode(3);
    // The menu is empty between the change of mode and the next search, which fills it; the items
    // can be looked up only after that.
    EXPECT_TRUE(child<QMenu>(form.get(), "PopupMenuColumns")->isEmpty());
    click("btnStartSearch");
    EXPECT_TRUE(menuItem("pmiPFName")->isChecked());
    EXPECT_FALSE(menuItem("pmiExtID")->isChecked());
}

TEST_F(SearchDialog, ClearThenOkReportsNoContact)
{
    searchFor(0, "O'Brien");
    EXPECT_EQ(picked(), (QStringList{"2", "12", "104", "{UID-2}"}));
    click("btnClearSearch");
    EXPECT_TRUE(edit(0)->text().isEmpty());
    click("btnSearchOK");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // OK is accepted although nothing is chosen, so a caller must look at the contact ID as well
    // as the dialog's result: -1 means no contact.
    EXPECT_EQ(picked(), (QStringList{"-1", "-1", "-1", ""}));
}

TEST_F(SearchDialog, EnterMovesTheFocusOutsideTheEditsAndTheGrid)
{
    form->activateWindow();
    // Qt gives a widget the focus only in the active window, so the focus checks depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* any = child<QRadioButton>(form.get(), "rbOR");
    auto* search = child<QPushButton>(form.get(), "btnStartSearch");
    // The loop covers a radio button and a push button. The latter matters most, since Enter on it
    // must move on instead of pressing it.
    for (QWidget* start : {static_cast<QWidget*>(any), static_cast<QWidget*>(search)}) {
        SCOPED_TRACE(start->objectName().toStdString());
        start->setFocus();
        ASSERT_TRUE(start->hasFocus());
        QTest::keyClick(start, Qt::Key_Return);
        QWidget* next = QApplication::focusWidget();
        EXPECT_NE(next, start);
        // Shift+Enter goes to the widget that now has the focus and must lead straight back to the
        // start.
        QTest::keyClick(next, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), start);
    }
    // Enter on the Search button did not search, and nothing went wrong.
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.count(), 0);

    // Escape cancels from anywhere.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SearchDialog, TheGridConfirmsWithEnterOrADoubleClick)
{
    searchFor(0, "ller & S");
    ASSERT_EQ(grid()->rowCount(), 2);
    // The details of the first row appear without a click, because a search with hits selects it
    // at once.
    const QString first = form->findChild<QPlainTextEdit*>("memoDetails")->toPlainText();
    EXPECT_TRUE(first.startsWith("Short name: Müller & Söhne\n\nContained discounts:\n- 12.5% Rahmen")) << first.toStdString();
    // Keys move the record; the ids follow.
    QTest::keyClick(grid(), Qt::Key_Down);
    // The second row is the other person at the same address, so of the IDs it is the person's
    // that shows the move.
    EXPECT_EQ(form->getResultPersonID(), 103);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());

    // The first dialog was closed by Enter, so the double click gets a new one.
    open();
    searchFor(0, "O'Brien");
    const QRect cell = grid()->visualItemRect(grid()->item(0, columnOf("CName")));
    // Mouse events of a table go to its viewport, and the cell's rectangle is given in the same
    // coordinates. A plain click comes before the double click, as it does with a real mouse.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(picked(), (QStringList{"2", "12", "104", "{UID-2}"}));
}

TEST_F(SearchDialog, HeaderClicksSortAndTheSelectionStaysOnItsRecord)
{
    click("btnStartSearch");
    QHeaderView* header = grid()->horizontalHeader();
    auto clickHeader = [&](const char* pColumn) {
        const int c = columnOf(pColumn);
        // Clicks just inside the left edge of the column's header section, in viewport
        // coordinates, so it also works when the columns have moved or scrolled.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(c) + 4, 4));
    };
    // Select O'Brien's row, then sort.
    const int obrien = int(column("CName").indexOf("O'Brien"));
    grid()->selectRow(obrien);
    EXPECT_EQ(form->getResultContactID(), 2);

    clickHeader("CName");
    QStringList sorted = column("CName");
    EXPECT_EQ(sorted.first(), "50% off_x");
    EXPECT_EQ(sorted.last(), "ZAxB");
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Sorting moves the rows, so the selection has to follow the record and not the row number;
    // otherwise OK would return another contact.
    EXPECT_EQ(grid()->item(grid()->currentRow(), columnOf("CName"))->text(), "O'Brien");
    EXPECT_EQ(form->getResultContactID(), 2);

    clickHeader("CName");
    EXPECT_EQ(column("CName").first(), "ZAxB");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid()->item(grid()->currentRow(), columnOf("CName"))->text(), "O'Brien");

    // Empty texts last in both directions.
    for (int i = 0; i < 2; ++i) {
        clickHeader("ExtID");
        const QStringList ext = column("ExtID");
        EXPECT_EQ(ext.first(), "K-1");
        EXPECT_TRUE(ext.last().isEmpty());
    }
    EXPECT_EQ(form->getResultContactID(), 2);
}

TEST_F(SearchDialog, AQueryErrorIsShownAndTheDialogGoesOn)
{
    {
        // A second connection drops the table after the dialog was prepared, so the error comes up
        // in the search itself and not on opening.
        rvln::SqliteDatabase writer(path, rvln::TOpenMode::MustExist);
        writer.execute("DROP TABLE Persons");
    }
    searchFor(0, "O'Brien");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().Text, "EDataBaseError (no such table: Persons).");
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_EQ(picked(), (QStringList{"-1", "-1", "-1", ""}));
    EXPECT_TRUE(form->isVisible());

    // Still usable: the search is tried again, the criteria can change, the dialog ends normally.
    click("btnStartSearch");
    // Each click runs the query anew and reports again; a failed search doesn't switch the dialog
    // off.
    EXPECT_EQ(boxes.count(), 2);
    click("btnSearchAdd");
    EXPECT_TRUE(form->findChild<QLineEdit*>("edtSearchValue1"));
    click("btnSearchCancel");
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SearchDialog, AMissingFileIsReportedAndSearchDoesNothing)
{
    const QString missing = QString::fromStdString(dir.file("gone.sqb"));
    // Built by hand and not with open(), because that would prepare the search on the fixture's
    // file. The message comes from prepareSearch, before the dialog is shown.
    form = std::make_unique<TRvln_SearchForm>(HWND(nullptr));
    form->prepareSearch(missing);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().Text, missing + ": File seems to be removed or renamed since last use.");
    EXPECT_EQ(boxes.last().Flags, 0);
    form->show();
    click("btnStartSearch");
    EXPECT_FALSE(grid()->isEnabled());
    // Without an open file the search button does nothing and gives no second message.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(form->getSearchDatabase(), QString());
    // SQLite creates a missing file on opening unless told otherwise, so it matters that none has
    // appeared.
    EXPECT_FALSE(QFile::exists(missing));

    // A file that is no database: the engine's message, the file untouched.
    const QString junk = QString::fromStdString(dir.file("junk.sqb"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, '#'));
    }
    // The same dialog is prepared a second time, which shows that a failed file doesn't block a
    // later one. The unchanged size below shows that nothing was written to it.
    form->prepareSearch(junk);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().Text, "EDataBaseError (file is not a database).");
    click("btnStartSearch");
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(QFile(junk).size(), 2048);
}

TEST_F(SearchDialog, TheMainWindowsConnectionIsUsedAsHandedOver)
{
    testdb::ContactDb main(QString::fromStdString(dir.file("main.sqb")));
    main.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Nur hier"}, {"ContactType", 1}});
    form->hide();
    // The connection takes the place of the file prepared in SetUp without another call to
    // prepareSearch. Only the contact of this database is found, and none of the fixture's.
    form->setSearchConnection(&main.db());
    form->setColumnMode(2);
    form->show();
    click("btnStartSearch");
    EXPECT_EQ(names(), QSet<QString>{"Nur hier"});
    EXPECT_EQ(form->getSearchDatabase(), main.db().path());
}

// Stands outside the fixture because it needs a file whose settings point to a server database.
TEST(SearchDialogServer, MemoCountsTheRowsTheServerSent)
{
    testenv::TempDir dir;
    testenv::MsgBoxAnswer boxes;
    const QString serverPath = QString::fromStdString(dir.file("server.db"));
    const QString filePath = QString::fromStdString(dir.file("contacts.sqb"));
    testdb::ContactDb server(serverPath);
    server.execute("CREATE TABLE SrvSearch (CID1 INTEGER, CName VARCHAR, CUID VARCHAR, ExtID VARCHAR, AID1 INTEGER, "
                   "AName VARCHAR, AStreet VARCHAR, AZIP VARCHAR, ACity VARCHAR, ACountry VARCHAR, PID INTEGER, "
                   "PName VARCHAR, PFName VARCHAR)");
    // The rows differ in their contact ID but share just two names: the first 42 are "Nord", the
    // other 58 "Sued". That lets the test tell rows received from rows shown.
    for (int i = 0; i < 100; ++i)
        server.insert("SrvSearch", {{"CID1", i + 1}, {"CName", i < 42 ? "Nord" : "Sued"}, {"CUID", "S"}});
    testdb::ContactDb file(filePath);
    file.setSetting("ConnString", "DRIVER=SQLite3;Database=" + serverPath);
    file.setSetting("SearchQueryForm", "SELECT * FROM SrvSearch");

    TRvln_SearchForm form{HWND(nullptr)};
    form.prepareSearch(filePath);
    form.show();
    auto* memo = form.findChild<QPlainTextEdit*>("memoDetails");
    QTest::mouseClick(form.findChild<QPushButton*>("btnStartSearch"), Qt::LeftButton);
    // Exactly 100 rows already bring up this text, because a full batch can't tell whether there
    // would have been more.
    EXPECT_EQ(memo->toPlainText(), "Only the first 100 results shown");
    auto* term = form.findChild<QLineEdit*>("edtSearchValue0");
    QTest::keyClicks(term, "Nord");
    QTest::keyClick(term, Qt::Key_Return);
    // The memo counts the 42 rows received, before they are merged. The shown columns are the same
    // in all of them, so the grid has a single row.
    EXPECT_EQ(memo->toPlainText(), "42 results");
    EXPECT_EQ(form.findChild<QTableWidget*>("sgResults")->rowCount(), 1); // one name, merged
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SearchDialog, Screenshot)
{
    // An empty term lists the contacts unfiltered, which fills the grid for the picture.
    searchFor(0, "");
    testenv::saveScreenshot(form.get(), "contact-search");
}

} // namespace
