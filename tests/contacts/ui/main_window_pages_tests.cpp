// The main window's pages, driven offscreen: the Overview (grid, colours, letter links, quick search, sort by
// title, column sizing, the kept selection, the server mode's row limit), the editing model around the record
// pages (which page change stores and loads what, the Edit actions, New, Delete, double click), the keyboard's
// rules, and the record lists and details memos. Recording pages watch what the window asks of the pages.

#include "tests/contacts/ui/MainWindowFixture.h"

#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnOverviewGrid.h"
#include "contacts/ui/rvlnRecordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace mainwin;

namespace {

// Helpers for driving the grid as a user does, with mouse and keys sent to real child widgets.
// EditingModel inherits them, so a change here reaches its tests too.
class Overview : public MainWindowTest {
protected:
    // A failed ASSERT leaves only this function, not the test that called it. Called from a SetUp,
    // it still keeps the test body from running.
    void open(TRvln_MainForm::TPageFactory pPages = {})
    {
        make(std::move(pPages));
        ASSERT_TRUE(form->openDatabase(sampleDatabase()));
    }
    QTableView* grid() const { return child<QTableView>("dbGridOverview"); }
    // Short names of the rows, top to bottom.
    QStringList shown(int pColumn = 0) const
    {
        // Read through the model and not from the picture, so rows scrolled out of view count as
        // well. The order is the one the grid shows, which lets tests check sorting and filtering
        // with one comparison.
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, pColumn).data().toString();
        return out;
    }
    void clickTitle(int pColumn) const
    {
        // A header view takes its mouse events on the viewport, and the point is in viewport
        // coordinates; sent to the header itself, the click would not reach a section.
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(pColumn));
    }
    QPoint titleCentre(int pColumn) const
    {
        // The viewport position already takes horizontal scrolling into account. Unscrolled,
        // column 0 with its width of 105 gives x = 0 + 105 / 2 = 52, well away from the section
        // edges, where a press would start resizing.
        QHeaderView* header = grid()->horizontalHeader();
        return {header->sectionViewportPosition(pColumn) + header->sectionSize(pColumn) / 2, header->height() / 2};
    }
    QPoint cellCentre(int pRow, int pColumn) const
    {
        // The rectangle is in viewport coordinates, so the cell must be on the screen for the
        // point to hit it.
        return grid()->visualRect(grid()->model()->index(pRow, pColumn)).center();
    }
    void typeQuickSearch(const QString& pText, bool pEnter = true) const
    {
        // The old text is cleared first, as typed keys would otherwise be added to it. With pEnter
        // false the text stays in the box without being searched for.
        auto* edit = child<QLineEdit>("edtQuickSearch");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, pText);
        if (pEnter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
};

// The sample has three addresses but gives four rows: one for Alpha, two for Beta with its two
// addresses, and one for Gamma, which has none.
TEST_F(Overview, RowsPerAddressColoursAndStatus)
{
    open();
    EXPECT_EQ(shown(), QStringList({"Alpha", "Beta", "Beta", "Gamma"}));
    EXPECT_EQ(form->statusText(), QStringLiteral("Database opened successfully."));
    // The flag makes the next refresh query again. Without it the list counts as current, and the
    // status would keep the message from opening.
    form->state().FOverviewStale = true;
    form->refreshOverview();
    EXPECT_EQ(form->statusText(), QStringLiteral("4 entries found."));
    EXPECT_EQ(grid()->columnWidth(0), 105);
    EXPECT_EQ(grid()->columnWidth(3), 173);
    EXPECT_EQ(grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Organization"));
    // The first row is current; odd record numbers light green, even white.
    EXPECT_EQ(form->currentOverviewRow(), 0);
    // A selected row is painted in the selection colour, which would hide the row colours sampled
    // below.
    grid()->clearSelection();
    const QImage picture = grid()->viewport()->grab().toImage();
    // Records count from one: row index 2 is record 3, odd and tinted, and row index 1 is record
    // 2, even and white. The sampled pixel must lie on the background and not on a letter.
    EXPECT_EQ(picture.pixelColor(cellCentre(2, 1)), TRvln_OverviewGrid::oddRowColour());
    EXPECT_EQ(picture.pixelColor(cellCentre(1, 1)), QColor(Qt::white));
    testenv::saveScreenshot(form.get(), QStringLiteral("main-window-overview"));
}

TEST_F(Overview, LettersQuickSearchAndClear)
{
    open();
    // A letter button fills the quick search and runs it at once, with no Enter. The text matches
    // from the start of the short name, so "B" finds the two Beta rows.
    QTest::mouseClick(child<QPushButton>("btnOverviewSortB"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("edtQuickSearch")->text(), QStringLiteral("B"));
    EXPECT_EQ(shown(), QStringList({"Beta", "Beta"}));
    // The stars let the match lie anywhere in the text: "mm" sits in the middle of "Gamma", where
    // a match from the start would find nothing.
    typeQuickSearch(QStringLiteral("*mm*"));
    EXPECT_EQ(shown(), QStringList{"Gamma"});
    EXPECT_EQ(form->statusText(), QStringLiteral("1 entries found."));
    // A text with a quote is a bound value like any other.
    typeQuickSearch(QStringLiteral("x' OR '1'='1"));
    // Pasted into the SQL text, the OR would make the condition true and list rows. The empty list
    // shows that the whole text was compared as a name.
    EXPECT_TRUE(shown().isEmpty());
    // Typing alone changes nothing; Enter runs it.
    typeQuickSearch(QStringLiteral("Al"), false);
    // "Al" would find Alpha if it had run, so the list that is still empty proves that typing
    // started no query.
    EXPECT_TRUE(shown().isEmpty());
    QTest::mouseClick(child<QPushButton>("btnClearQuickSearch"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("edtQuickSearch")->text(), QString());
    EXPECT_EQ(shown().size(), 4);
}

TEST_F(Overview, TitleClickSortsAndSearchesThatColumnAndDoubleClickSizesIt)
{
    open();
    // The state keeps both the field name for the query and the column number for the grid; the
    // two must change together.
    clickTitle(4);
    EXPECT_EQ(form->state().FSortField, QStringLiteral("ACity"));
    EXPECT_EQ(form->state().FSortColumn, 4);
    // Gamma has no address, so its city is blank and sorts before the named ones.
    EXPECT_EQ(shown(4), QStringList({"", "Aachen", "Berlin", "Bonn"}));
    // Searching follows the sorted column: the same letter that found "Beta" by short name now
    // finds the cities Berlin and Bonn.
    QTest::mouseClick(child<QPushButton>("btnOverviewSortB"), Qt::LeftButton);
    EXPECT_EQ(shown(4), QStringList({"Berlin", "Bonn"}));

    // The first click of a double click sorts (and now filters) by the organization; the column takes the width
    // of the texts on the screen.
    QWidget* titles = grid()->horizontalHeader()->viewport();
    // The "B" from the letter button is still in the quick search, so changing the sort column
    // also changes what it is compared with.
    doubleClick(titles, titleCentre(2));
    EXPECT_EQ(form->state().FSortField, QStringLiteral("AName"));
    EXPECT_EQ(shown(2), QStringList({"Beta Lager", "Beta Werk"}));
    const QFontMetrics metrics(grid()->font());
    // The expected width is the wider of the two listed texts plus 4 pixels. It is measured with
    // the grid's own font, so the test does not depend on the fonts of the machine.
    EXPECT_EQ(grid()->columnWidth(2), std::max(metrics.horizontalAdvance(QStringLiteral("Beta Lager")),
                                               metrics.horizontalAdvance(QStringLiteral("Beta Werk"))) +
                                          4);
    // Nothing on the screen: the column keeps its width.
    typeQuickSearch(QStringLiteral("nobody"));
    // With no rows there is no text to measure. The expected 173 is the width column 3 has after
    // opening, so the sizing must not shrink it to the bare margin.
    doubleClick(titles, titleCentre(3));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(grid()->columnWidth(3), 173);
}

TEST_F(Overview, TheShownAddressStaysSelectedAfterARefresh)
{
    open();
    // The refresh finds its row again by the address id, not by its position. Address 22 is one of
    // Beta's two, so the short name alone would not tell the rows apart.
    form->state().FAddressIDText = QStringLiteral("22");
    form->state().FOverviewStale = true;
    form->refreshOverview();
    ASSERT_GE(form->currentOverviewRow(), 0);
    EXPECT_EQ(form->overview().rows()[form->currentOverviewRow()][rvln::ovAID1], QStringLiteral("22"));
    // No row has address 99, and the selection falls back to the first row instead of to none.
    form->state().FAddressIDText = QStringLiteral("99");
    form->state().FOverviewStale = true;
    form->refreshOverview();
    EXPECT_EQ(form->currentOverviewRow(), 0);
    // Nothing is queried while the list is current.
    rvln::SqliteStatement(form->database(), QStringLiteral("DELETE FROM Addresses")).run();
    form->refreshOverview();
    EXPECT_EQ(form->overview().rowCount(), 4);
}

TEST_F(Overview, ServerModeListsTheServersRowsUpToTheLimit)
{
    // A second SQLite file plays the server, so server mode runs without a network. The block ends
    // the builder's life before the window connects to the file.
    const QString serverPath = path("server.db");
    {
        testdb::ContactDb server(serverPath);
        server.execute("CREATE TABLE SrvOverview (CID1 INTEGER, AID1 INTEGER, CName VARCHAR, ExtID VARCHAR, "
                       "AName VARCHAR, AStreet VARCHAR, ACity VARCHAR)");
        // 120 rows lie above the limit of 100. The number is padded to three digits, so i = 7
        // gives "Srv007", and sorting by text equals sorting by number.
        for (int i = 0; i < 120; ++i)
            server.insert("SrvOverview",
                          {{"CID1", i + 1}, {"AID1", 1000 + i}, {"CName", QStringLiteral("Srv%1").arg(i, 3, 10, QChar(u'0'))}});
    }
    const QString file = path("server-mode.sqb");
    {
        testdb::ContactDb db(file);
        // The connection string in the contact file is what turns server mode on, and the
        // overview's query is taken from the settings too.
        db.setSetting("ConnString", QStringLiteral("DRIVER=SQLite3;Database=") + serverPath);
        db.setSetting("SearchOverviewMode2", QStringLiteral("SELECT * FROM SrvOverview"));
    }
    make();
    ASSERT_TRUE(form->openDatabase(file));
    EXPECT_TRUE(form->serverMode());
    auto* limit = child<QCheckBox>("cbLimitOverview");
    EXPECT_FALSE(limit->isHidden());
    EXPECT_TRUE(limit->isChecked());
    EXPECT_EQ(form->overview().rowCount(), 100);
    // Unticking the box queries again by itself; the test calls no refresh between the two counts.
    QTest::mouseClick(limit, Qt::LeftButton);
    EXPECT_EQ(form->overview().rowCount(), 120);
    // Matched from the start, "Srv11" finds Srv110 to Srv119, ten rows. "Srv011" holds the same
    // digits but begins differently.
    typeQuickSearch(QStringLiteral("Srv11"));
    EXPECT_EQ(shown(), QStringList({"Srv110", "Srv111", "Srv112", "Srv113", "Srv114", "Srv115", "Srv116", "Srv117",
                                    "Srv118", "Srv119"}));

    // A server that does not answer: the message, no database; the limit box hides again.
    testenv::MsgBoxAnswer boxes;
    {
        // The setting is changed through a second connection while the window still has the file
        // open. That connection ends with the block, before the file is opened again.
        rvln::SqliteDatabase db(file, rvln::TOpenMode::MustExist);
        rvln::writeIntSetting(db, QStringLiteral("ConnString"), QStringLiteral("DRIVER=NoSuchDriver;PWD=Geheim-4711"));
    }
    EXPECT_FALSE(form->openDatabase(file));
    // The text is compared whole, so the message may not carry any part of the connection string.
    EXPECT_EQ(texts(boxes), QStringList{QStringLiteral("Error connecting MSSQL Server.")});
    EXPECT_FALSE(form->hasDatabase());
    EXPECT_TRUE(limit->isHidden());
}

// ---- the editing model ----

class EditingModel : public Overview {
protected:
    void SetUp() override
    {
        Overview::SetUp();
        open(recordingPages(log));
        // Opening the database makes calls of its own. They are dropped here so that a test sees
        // just those it causes.
        log.calls.clear();
    }
    void clickTab(int pIndex) const
    {
        // A real click goes the user's way, including the question whether the page left may be
        // stored. Setting the index by hand would not test that.
        QTabBar* bar = child<QTabWidget>("pagectrlContacts")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pIndex).center());
    }
    int page() const { return child<QTabWidget>("pagectrlContacts")->currentIndex(); }
};

TEST_F(EditingModel, LeavingTheOverviewLoadsTheRowsContactAndAddress)
{
    grid()->setCurrentIndex(grid()->model()->index(0, 0));
    clickTab(TRvln_MainForm::pgIdentification);
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);
    // Leaving the Overview stores nothing, as it has no editor. The contact is loaded before its
    // address.
    EXPECT_EQ(log.calls, QStringList({"loadContact(1)", "loadAddress(11)"}));

    // The steps build on each other: each starts on the page the one before ended on. The page
    // left is stored first, then the page entered loads its list, as in "saveContact" followed by
    // "showContactAddresses(1)".
    struct Step {
        int tab;
        QStringList calls;
    } steps[] = {
        {TRvln_MainForm::pgAddresses, {"saveContact", "showContactAddresses(1)"}},
        // No address in the page: entering Persons loads nothing.
        {TRvln_MainForm::pgPersons, {"saveAddress"}},
        {TRvln_MainForm::pgDiscounts, {"savePerson", "showContactDiscounts(1)"}},
        {TRvln_MainForm::pgOverview, {"saveDiscount"}},
    };
    for (const Step& step : steps) {
        log.calls.clear();
        clickTab(step.tab);
        EXPECT_EQ(page(), step.tab);
        EXPECT_EQ(log.calls, step.calls) << step.tab;
    }
    // With an address id in the state, entering Persons does load. The log is not cleared here and
    // holds the calls of both clicks, so the last entry alone is compared.
    form->state().FAddressIDText = QStringLiteral("21");
    clickTab(TRvln_MainForm::pgIdentification);
    clickTab(TRvln_MainForm::pgPersons);
    EXPECT_EQ(log.calls.last(), QStringLiteral("showAddressPersons(21)"));
}

TEST_F(EditingModel, ARefusedSaveKeepsThePageAndTheEditActionsSwitchWithoutLoads)
{
    clickTab(TRvln_MainForm::pgIdentification);
    // The recording page now refuses to store the contact, as a real one does when the name is
    // missing.
    log.contactSaves = false;
    testenv::MsgBoxAnswer boxes;
    log.calls.clear();
    clickTab(TRvln_MainForm::pgAddresses);
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);
    // The change stops at the refusal: no "showContactAddresses" follows, so the other page is not
    // filled for a contact that was not stored.
    EXPECT_EQ(log.calls, QStringList{"saveContact"});
    // The keys on the tabs ask the same.
    QTest::keyClick(child<QTabWidget>("pagectrlContacts")->tabBar(), Qt::Key_Right);
    QTest::keyClick(child<QTabWidget>("pagectrlContacts"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);
    // One message for each attempt: the click, the Right key and Ctrl+Tab.
    EXPECT_EQ(boxes.count(), 3);

    // Edit > Addresses stores every page (each on its own) and switches as the program does.
    log.calls.clear();
    // Unlike a tab click, the action goes on after the contact's refusal: the other three pages
    // are still asked, the page changes, and no list is loaded.
    form->action(QStringLiteral("acCAddresses"))->trigger();
    EXPECT_EQ(page(), TRvln_MainForm::pgAddresses);
    EXPECT_EQ(log.calls, QStringList({"saveContact", "saveAddress", "savePerson", "saveDiscount"}));
    log.calls.clear();
    press(Qt::Key_F2);
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);
    EXPECT_FALSE(log.calls.contains(QStringLiteral("showContactAddresses(-1)")));
    // The page's Commit button is the same command.
    log.calls.clear();
    log.contactSaves = true;
    // The editors are switched on first, since a disabled button ignores the mouse.
    form->enableEditors(rvln::esAll);
    QTest::mouseClick(child<QPushButton>("btnCommitAll01"), Qt::LeftButton);
    EXPECT_EQ(log.calls, QStringList({"saveContact", "saveAddress", "savePerson", "saveDiscount"}));
}

TEST_F(EditingModel, NewDeleteAndDoubleClickOnTheOverview)
{
    grid()->setCurrentIndex(grid()->model()->index(3, 0));
    QTest::mouseClick(child<QPushButton>("btnCOverviewDelete"), Qt::LeftButton);
    // Delete loads the contact of the current row first and then deletes that one; the pages may
    // have been holding another contact until then.
    EXPECT_EQ(log.calls, QStringList({"loadContact(3)", "deleteContact(3)"}));
    // A row whose contact does not load deletes nothing (not the contact loaded before).
    log.contactLoads = false;
    log.calls.clear();
    grid()->setCurrentIndex(grid()->model()->index(0, 0));
    QTest::mouseClick(child<QPushButton>("btnCOverviewDelete"), Qt::LeftButton);
    EXPECT_EQ(log.calls, QStringList{"loadContact(1)"});
    // An empty overview deletes nothing.
    log.contactLoads = true;
    typeQuickSearch(QStringLiteral("nobody"));
    log.calls.clear();
    QTest::mouseClick(child<QPushButton>("btnCOverviewDelete"), Qt::LeftButton);
    EXPECT_TRUE(log.calls.isEmpty());

    QTest::mouseClick(child<QPushButton>("btnClearQuickSearch"), Qt::LeftButton);
    log.calls.clear();
    // Row 1 is the first of Beta's rows, hence contact 2. A double click asks for the contact
    // alone, where a tab click from the Overview also loads the address.
    doubleClick(grid()->viewport(), cellCentre(1, 0));
    EXPECT_EQ(log.calls, QStringList{"loadContact(2)"});
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);

    form->setActivePage(TRvln_MainForm::pgOverview);
    log.calls.clear();
    QTest::mouseClick(child<QPushButton>("btnCOverviewNew"), Qt::LeftButton);
    // New asks for an empty contact and loads nothing from the current row, although one is
    // selected.
    EXPECT_EQ(log.calls, QStringList{"newContact"});
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);
}

TEST_F(EditingModel, OpeningAnotherDatabaseClearsThePagesWithoutStoring)
{
    // The flag says there is an edit not yet stored. Opening a database must drop it: stored after
    // the change, it would land in the wrong file.
    form->state().FContactChanged = true;
    ASSERT_TRUE(form->openDatabase(form->database().path()));
    EXPECT_FALSE(log.calls.contains(QStringLiteral("saveContact")));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("clearContact")));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("loadSectors")));
    EXPECT_FALSE(form->state().FContactChanged);
    EXPECT_EQ(page(), TRvln_MainForm::pgOverview);
}

TEST_F(EditingModel, TabAndEnterMoveTheFocusExceptInMultiLineEditsAndTheQuickSearch)
{
    form->setActivePage(TRvln_MainForm::pgIdentification);
    // Disabled edits cannot take the focus, so the editors must be on before the keys are tried.
    form->enableEditors(rvln::esAll);
    auto* shortName = child<QLineEdit>("edtContactShortName");
    auto* externalId = child<QLineEdit>("edtExternalID");
    auto* memo = child<QPlainTextEdit>("memoContactNotes");
    shortName->setFocus();
    QTest::keyClick(shortName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), externalId);
    QTest::keyClick(externalId, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), shortName);
    // The Enter of the number pad is a key code of its own, different from Return, and needs its
    // own check.
    QTest::keyClick(shortName, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), externalId);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    // In the memo, Return has to stay text: the result is "a\nb" and the focus does not move.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), memo);

    form->setActivePage(TRvln_MainForm::pgOverview);
    auto* quick = child<QLineEdit>("edtQuickSearch");
    typeQuickSearch(QStringLiteral("G"));
    // Return runs the search here instead of moving on. The count of one, for Gamma, shows that it
    // ran, and the focus stays for the next search.
    EXPECT_EQ(QApplication::focusWidget(), quick);
    EXPECT_EQ(form->statusText(), QStringLiteral("1 entries found."));
}

// ---- record lists and details ----

class RecordLists : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        make();
        ASSERT_TRUE(form->openDatabase(sampleDatabase()));
        form->enableEditors(rvln::esAll);
        // The Persons page must be in front, or the clicks on its titles would go to a hidden
        // widget.
        form->setActivePage(TRvln_MainForm::pgPersons);
        persons = form->recordList(rvln::TRecordList::Persons);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer unchecked. The list belongs to the window.
        ASSERT_NE(persons, nullptr);
    }
    // Takes the list as a parameter so that the discount list can be clicked as well; the overload
    // below is for the persons list.
    static void pressTitle(TRvln_RecordList* pList, int pColumn)
    {
        QHeaderView* header = pList->grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(pColumn) + header->sectionSize(pColumn) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void pressTitle(int pColumn) const { pressTitle(persons, pColumn); }
    TRvln_RecordList* persons = nullptr;
};

TEST_F(RecordLists, FillSortAndKeepTheSelection)
{
    // Each row starts with the record's id, which goes into the hidden column 0. The second
    // argument is the id to select, found by value, so sorting does not matter to it.
    persons->fill({{"101", "Schmidt", "Anna", "Vertrieb", "Nord"},
                   {"102", "meier", "Paul", "", "Süd"},
                   {"103", "Albers", "Jan", "Einkauf", "West"}},
                  QStringLiteral("102"));
    QTableWidget* grid = persons->grid();
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Name"));
    EXPECT_EQ(grid->rowHeight(0), TRvln_RecordList::kRowHeight);
    // Sorted by the list's setting (the name, ascending, without regard to case).
    EXPECT_EQ(persons->columnTexts(1), QStringList({"Albers", "meier", "Schmidt"}));
    EXPECT_EQ(persons->selectedID(), QStringLiteral("102"));
    testenv::saveScreenshot(form.get(), QStringLiteral("main-window-persons-list"));

    // By "Job": the blank one last ascending, first descending; the selected record stays selected.
    pressTitle(3);
    // The number is the column and its sign the direction: 3 is Job ascending, -3 descending. A
    // further click on the same title flips the sign, so the third click is back at 3.
    EXPECT_EQ(persons->sortSetting(), 3);
    EXPECT_EQ(persons->columnTexts(1), QStringList({"Albers", "Schmidt", "meier"}));
    EXPECT_EQ(persons->selectedID(), QStringLiteral("102"));
    pressTitle(3);
    EXPECT_EQ(persons->sortSetting(), -3);
    EXPECT_EQ(persons->columnTexts(1), QStringList({"meier", "Schmidt", "Albers"}));
    EXPECT_EQ(persons->selectedID(), QStringLiteral("102"));
    pressTitle(3);
    EXPECT_EQ(persons->sortSetting(), 3);
    // The id column's title does not sort.
    persons->setGridSortColumn(0);
    EXPECT_EQ(persons->sortSetting(), 3);

    // One record, not the current one: the header and one row, none selected.
    persons->fill({{"104", "Neu", "", "", ""}}, QStringLiteral("102"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(persons->selectedID(), QString());
    persons->clear();
    // Clearing removes the rows but keeps the five columns, the hidden id and the four shown, so
    // the header stays.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnCount(), 5);
}

TEST_F(RecordLists, TheDiscountListKeepsItsOrderAndItsHeaderDoesNotSort)
{
    TRvln_RecordList* discounts = form->recordList(rvln::TRecordList::Discounts);
    // The rows are given against the order of both ids and names, so sorting by either would show.
    discounts->fill({{"7", "5%", "Zeta"}, {"3", "3%", "Alpha"}}, QStringLiteral("3"));
    EXPECT_EQ(discounts->columnTexts(2), QStringList({"Zeta", "Alpha"}));
    EXPECT_EQ(discounts->selectedID(), QStringLiteral("3"));
    // 55 for the cell and one for its grid line.
    EXPECT_EQ(discounts->grid()->columnWidth(1), 56);
    // SetUp left the Persons page in front; the discount header takes a click only when its own
    // page is shown.
    form->setActivePage(TRvln_MainForm::pgDiscounts);
    pressTitle(discounts, 2);
    EXPECT_EQ(discounts->columnTexts(2), QStringList({"Zeta", "Alpha"}));
    // 0 means no sorting, and the click on the title leaves it at that.
    EXPECT_EQ(discounts->sortSetting(), 0);
}

TEST_F(RecordLists, DetailsMemosDescribeTheOwner)
{
    // Address 21 is Beta's. A missing external ID is written as "-", and the city is indented
    // under the address.
    form->writePersonDetails(21);
    EXPECT_EQ(child<QPlainTextEdit>("memoPersonDetails")->toPlainText(),
              QStringLiteral("Contact: Beta () External ID: -\nAddress: Beta Werk\n  Aachen"));
    // The arguments are the contact and the address. The count is for that address, and 0 is
    // written out, not left blank.
    form->writeAddressDetails(1, 11);
    EXPECT_EQ(child<QPlainTextEdit>("memoAddressDetails")->toPlainText(),
              QStringLiteral("Contact: Alpha () External ID: K-1\nPersons at this address: 0"));
    // -1 means no address. The memo still holds the text of the call before, so the empty result
    // shows it was cleared and not merely left alone.
    form->writeAddressDetails(1, -1);
    EXPECT_EQ(child<QPlainTextEdit>("memoAddressDetails")->toPlainText(), QString());
    form->writeDiscountDetails(3);
    EXPECT_EQ(child<QPlainTextEdit>("memoDiscountDetails")->toPlainText(),
              QStringLiteral("Contact: Gamma () External ID: -"));
}

} // namespace
