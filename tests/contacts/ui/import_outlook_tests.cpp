// The mail-program import window driven offscreen: Connect without the program, Connect on contacts held in
// memory, marks by mouse (a row's and the header's), sorting by header clicks, a cell edited by keys, the check
// boxes, Import into a database the test built, a read-only database, an empty folder and the one-call launcher.

#include "contacts/db/rvln_util.h"
#include "contacts/io/MemoryOutlookSource.h"
#include "contacts/ui/rvlnimportoutlook.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace rvln;

// The hash is keyed by the property names the source would deliver. First name, gender and street
// are the same for each contact, so tests tell rows apart by company, last name, city and ID.
// Gender 1 comes out as "f" in the Persons table, and with an empty company the last name gives
// the short name, as "alpha" shows.
QVariantHash contact(const char* pCompany, const char* pLastName, const char* pCity, const char* pCustomerID = "")
{
    return {{QStringLiteral("CompanyName"), QString::fromUtf8(pCompany)},
            {QStringLiteral("LastName"), QString::fromUtf8(pLastName)},
            {QStringLiteral("FirstName"), QStringLiteral("Eva")},
            {QStringLiteral("Gender"), 1},
            {QStringLiteral("CustomerID"), QString::fromUtf8(pCustomerID)},
            {QStringLiteral("BusinessAddress"), QStringLiteral("x")},
            {QStringLiteral("BusinessAddressStreet"), QStringLiteral("Main St 1")},
            {QStringLiteral("BusinessAddressCity"), QString::fromUtf8(pCity)}};
}

// A test adjusts source.Contacts, calls open(), clicks btnGO to fill the rows, then acts through
// mouse and keys. Results are read from the grid, from window->rows() or from the database in
// file. Rows appear in sorted order, so a row number in a test means the position after the latest
// sort, not the position in source.Contacts.
class ImportWindow : public testing::Test {
protected:
    // The contacts are out of order on purpose: short names arrive as Zeta, alpha, Beta and cities
    // as Ulm, Köln, Bonn, so an import that left them unsorted would fail. Only Zeta has a
    // customer ID.
    void SetUp() override
    {
        setModuleProfile(TModuleProfile::contactManager());
        source.Contacts = {contact("Zeta Tools", "Berg", "Ulm", "Z-1"), contact("", "alpha", "Köln"),
                           contact("Beta Bau GmbH", "Kurz", "Bonn")};
    }
    void TearDown() override { setModuleProfile(saved); }

    void open(bool pReadOnlyFile = false)
    {
        // The setting has to be in the database before setDatabase() hands it to the window,
        // because the tests expect the write state to be known by the time Connect has run.
        if (pReadOnlyFile)
            file.setSetting("WriteEnabled", QStringLiteral("0"));
        window = std::make_unique<TRvln_ImportOutlook>(nullptr, &source);
        window->setImportMode(0);
        window->setDatabase(&file.db());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <class T>
    T* control(const char* pName) const
    {
        // The failed expectation prints the missing name before null goes back to the caller, so a
        // renamed control can be told from the crash that using the null would cause.
        T* found = window->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(found, nullptr) << pName;
        return found;
    }
    QTableWidget* grid() const { return control<QTableWidget>("sgOutlook"); }
    QString status() const { return control<QStatusBar>("statusbarImport")->currentMessage(); }
    void click(const char* pName) const { QTest::mouseClick(control<QAbstractButton>(pName), Qt::LeftButton); }
    void clickCell(int pRow, int pColumn) const
    {
        // visualRect() answers in viewport coordinates, so a cell scrolled out of view would put
        // the click outside the visible area. The click goes to the viewport because that child
        // widget, not the table itself, receives the mouse in item views.
        grid()->scrollTo(grid()->model()->index(pRow, pColumn));
        const QRect cell = grid()->visualRect(grid()->model()->index(pRow, pColumn));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A negative pX clicks the middle of the section, otherwise pX counts from the section's left
    // edge. With a section starting at 100 and 80 wide, the default hits 140 and pX = 6 hits 106.
    void clickHeader(int pColumn, int pX = -1) const
    {
        grid()->scrollTo(grid()->model()->index(0, pColumn));
        QHeaderView* header = grid()->horizontalHeader();
        const int left = header->sectionViewportPosition(pColumn);
        const QPoint at(pX < 0 ? left + header->sectionSize(pColumn) / 2 : left + pX, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Needs a filled grid: item() returns null for a cell that was never given an item.
    QStringList column(int pColumn) const
    {
        QStringList values;
        for (int row = 0; row < grid()->rowCount(); ++row)
            values << grid()->item(row, pColumn)->text();
        return values;
    }
    // Reads the marks from the rows behind the grid, in the same order as the grid shows them, so
    // a sort that moved texts but not marks would be noticed.
    QList<bool> marks() const
    {
        QList<bool> result;
        for (int row = 0; row < window->rows().count(); ++row)
            result << window->rows().marked(row);
        return result;
    }

    // Initialised while the fixture is constructed, before SetUp() switches the profile, so
    // TearDown() can put the earlier one back for later tests.
    TModuleProfile saved = moduleProfile();
    testenv::TempDir dir;
    // Sends temporary files into the test's own directory, which is where the import log is looked
    // up later. Declared after dir because it needs the path.
    const testenv::ScopedEnv temp{"TMPDIR", dir.path().string()};
    testdb::ContactDb file{dbtest::qpath(dir, "contacts.sqb")};
    MemoryOutlookSource source;
    // Declared last so that it is destroyed first, while the source and the database it was given
    // still exist.
    std::unique_ptr<TRvln_ImportOutlook> window;
};

TEST_F(ImportWindow, ShownWithEverythingDisabledUntilConnected)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("MS Outlook Importer"));
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_FALSE(control<QPushButton>("btnWrite")->isEnabled());
    EXPECT_FALSE(control<QProgressBar>("pbarImport")->isVisible());
    // The single row is there before any contact has been read, so a row count of 1 does not mean
    // that one contact was found.
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->columnCount(), 23);
    EXPECT_EQ(grid()->horizontalHeaderItem(22)->text(), QStringLiteral("CustomerID"));
    EXPECT_TRUE(control<QCheckBox>("cbIdentification")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("cbIdentification")->isEnabled());
}

TEST_F(ImportWindow, ConnectWithoutTheMailProgramShowsTheErrorAndKeepsTheGridDisabled)
{
    const testenv::ScopedRegistry registry; // no server for the program's class
    // Built without a source, unlike in open(), so Connect has to look for the real mail program
    // and finds none in the scoped registry.
    window = std::make_unique<TRvln_ImportOutlook>();
    window->setImportMode(0);
    window->setDatabase(&file.db());
    window->show();
    // Must exist before the click: the error box opens inside it, and without a prepared answer
    // the click would wait for a user.
    const testenv::MsgBoxAnswer answer;
    click("btnGO");
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Text, QStringLiteral("Error: Connecting to MS Outlook"));
    EXPECT_EQ(answer.last().Flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_FALSE(control<QPushButton>("btnWrite")->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("Connecting to MS Outlook"));
}

// Each step starts from the order and marks the previous one left, so steps cannot be moved
// freely. Upper case sorts before lower case, which puts "Zeta" ahead of "alpha" in the first
// order.
TEST_F(ImportWindow, ConnectMarksSortsAndEditsTheRows)
{
    open();
    click("btnGO");
    EXPECT_EQ(status(), QStringLiteral("Done."));
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_TRUE(control<QPushButton>("btnWrite")->isEnabled());
    EXPECT_FALSE(control<QProgressBar>("pbarImport")->isVisible());
    // Sorted by short name, letter case counting.
    EXPECT_EQ(column(1), QStringList({"Beta", "Zeta", "alpha"}));
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(marks(), QList<bool>({true, true, true}));

    clickCell(1, 0); // Zeta unmarked
    EXPECT_EQ(marks(), QList<bool>({true, false, true}));
    clickHeader(6); // City ascending: Bonn, Köln, Ulm; the mark travels with Zeta
    EXPECT_EQ(column(1), QStringList({"Beta", "alpha", "Zeta"}));
    EXPECT_EQ(marks(), QList<bool>({true, true, false}));
    // A second click on the same column flips the direction. Zeta goes from row 2 to row 0 and its
    // cleared mark goes with it, turning {true, true, false} into {false, true, true}.
    clickHeader(6); // reversed
    EXPECT_EQ(column(6), QStringList({"Ulm", "Köln", "Bonn"}));
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(marks(), QList<bool>({false, true, true}));

    clickHeader(0, 40); // the header's "All" text, past its mark: nothing
    EXPECT_EQ(marks(), QList<bool>({false, true, true}));
    // The header keeps a mark of its own that did not follow Zeta's. It was still set, so the
    // click clears all rows; flipping each row singly would have given {true, false, false}.
    clickHeader(0, 6); // the header's mark: everything to the opposite of the header's mark
    EXPECT_EQ(marks(), QList<bool>({false, false, false}));
    clickHeader(0, 6);
    EXPECT_EQ(marks(), QList<bool>({true, true, true}));

    // A cell edited by keys reaches the rows.
    clickCell(0, 9);
    QTest::keyClick(grid(), Qt::Key_F2);
    // The editor takes the focus; an earlier one may still wait for its deletion.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Typing replaces the selected text; without the selection the old name would remain part of
    // the result.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Erika"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate hands the text over on the next turn of the loop
    EXPECT_EQ(window->rows().cell(0, 9), QStringLiteral("Erika"));

    grid()->scrollTo(grid()->model()->index(0, 0));
    testenv::saveScreenshot(window.get(), QStringLiteral("import-outlook"));
}

TEST_F(ImportWindow, UncheckingAddressesTakesPersonsAlongAndGreysTheirColumns)
{
    open();
    click("btnGO");
    // Taken before any box is clicked, so the colour checks compare against the grid's own text
    // colour and not a fixed value.
    const QColor normal = grid()->item(0, 3)->foreground().color();
    click("cbAddresses");
    EXPECT_FALSE(control<QCheckBox>("cbPersons")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("cbPersons")->isEnabled());
    EXPECT_NE(grid()->item(0, 3)->foreground().color(), normal);
    EXPECT_NE(grid()->item(0, 9)->foreground().color(), normal);
    EXPECT_EQ(grid()->item(0, 1)->foreground().color(), normal);
    click("cbAddresses");
    EXPECT_TRUE(control<QCheckBox>("cbPersons")->isEnabled());
    // Checking Addresses again only makes Persons available; it stays unchecked until the user
    // sets it. Column 9 is therefore not expected to regain its colour here, while column 3 is.
    EXPECT_FALSE(control<QCheckBox>("cbPersons")->isChecked());
    EXPECT_EQ(grid()->item(0, 3)->foreground().color(), normal);

    // Import with Addresses unchecked: contacts and external IDs only.
    click("cbAddresses");
    const testenv::MsgBoxAnswer answer;
    click("btnWrite");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(dbtest::rows(file.db(), "SELECT ShortName FROM Contacts ORDER BY ShortName"),
              QStringList({"Beta", "Zeta", "alpha"}));
    EXPECT_EQ(dbtest::rows(file.db(), "SELECT ExternalID FROM ExternalIDs"), QStringList({"Z-1"}));
    EXPECT_EQ(dbtest::scalar(file.db(), "SELECT count(*) FROM Addresses"), QStringLiteral("0"));
    // Nothing was skipped, so the import ends without a message. The two contacts with an empty
    // customer ID simply add no row to ExternalIDs.
    EXPECT_EQ(answer.count(), 0);
}

// Three of four rows stay marked: Zeta twice and alpha. Both Zeta rows share one contact but each
// adds a person, giving two contacts and three persons. Z-1 is already Zeta's external ID, so Z-2
// is skipped and logged.
TEST_F(ImportWindow, ImportWritesTheMarkedRowsAndNamesTheLog)
{
    source.Contacts.append(contact("Zeta Tools", "Berg", "Ulm", "Z-2")); // a second ID for Zeta
    open();
    click("btnGO");
    clickCell(0, 0); // Beta unmarked
    const testenv::MsgBoxAnswer answer;
    click("btnWrite");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(dbtest::rows(file.db(), "SELECT ShortName FROM Contacts ORDER BY ShortName"),
              QStringList({"Zeta", "alpha"}));
    EXPECT_EQ(dbtest::rows(file.db(), "SELECT Name, Gender FROM Persons ORDER BY PersonID"),
              QStringList({"Berg|f", "Berg|f", "alpha|f"}));

    const QString log = QString::fromStdString(dir.file("importoutlook.log"));
    ASSERT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.last().Text.contains(log)) << answer.last().Text.toStdString();
    EXPECT_EQ(dbtest::fileBytes(log), QByteArray("SKIPPED: External ID Z-2\n"));
}

TEST_F(ImportWindow, AReadOnlyDatabaseKeepsImportDisabled)
{
    open(true);
    click("btnGO");
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_FALSE(control<QPushButton>("btnWrite")->isEnabled());
}

// Connecting succeeds, as "Done." shows, so the controls depend on having rows and not just on a
// connection.
TEST_F(ImportWindow, AnEmptyFolderLeavesGridAndImportDisabled)
{
    source.Contacts.clear();
    open();
    click("btnGO");
    EXPECT_EQ(status(), QStringLiteral("Done."));
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_FALSE(control<QPushButton>("btnWrite")->isEnabled());
}

TEST_F(ImportWindow, TheLauncherShowsItModallyAndWritesNothingOnClose)
{
    const testenv::ScopedRegistry registry;
    bool seen = false;
    // Registered before execute(), which does not return until the modal window closes. The flag
    // proves that the handler ran and met the right window.
    testenv::whenModalShown([&seen](QWidget* pModal) {
        seen = pModal->windowTitle() == QStringLiteral("MS Outlook Importer");
        pModal->close();
    });
    EXPECT_FALSE(TRvln_ImportOutlook::execute(file.db(), false));
    EXPECT_TRUE(seen);
    EXPECT_EQ(dbtest::scalar(file.db(), "SELECT count(*) FROM Contacts"), QStringLiteral("0"));
}

} // namespace
