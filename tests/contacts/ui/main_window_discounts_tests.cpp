// The Discounts page in the real main window, driven offscreen: the page's contact chosen through its Search
// button, the window's list driver, enable table, status panel and Commit button around the page.

#include "tests/contacts/ui/MainWindowFixture.h"

#include "contacts/ui/rvlnRecordList.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/ScopedDefaultLocale.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

using namespace mainwin;

namespace {

// Checks compare two views: form and list() show what the window holds, while stored() reads the
// file again through a connection of its own and so sees only what was really written. The test
// runs as one sequence: open, choose the contact, then edit, move and commit.
class DiscountsInTheWindow : public MainWindowTest {
protected:
    void open()
    {
        const QString file = path("contacts.sqb");
        {
            // The inner block ends this connection before the window opens the same file.
            testdb::ContactDb db(file);
            db.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alpha"}, {"ContactType", 1}});
            db.insert("Contacts", {{"ContactID", 2}, {"ShortName", "Beta"}, {"ContactType", 5}});
            // No IDs are given, so the database numbers the discounts 1 to 3 in this order, and
            // the test relies on those numbers. The third value is text that cannot be read as a
            // number.
            for (const auto& [name, rel] : {std::pair{"First", "12.5"}, std::pair{"Second", "3"},
                                            std::pair{"Third", "no number"}})
                db.insert("Discounts", {{"Name", name}, {"ContactID", 2}, {"DiscountType", 1}, {"DiscountRel", rel}});
        }
        make();
        ASSERT_TRUE(form->openDatabase(file));
    }
    void showTab(int pIndex) const
    {
        QTabBar* bar = child<QTabWidget>("pagectrlContacts")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pIndex).center());
    }
    // The dialog's handler is set up first because the click on the Search button returns only
    // after the dialog has closed. Inside, the search must run before row 0 can be selected, and a
    // row must be selected before OK.
    void chooseInSearch(const QString& pName) const
    {
        testenv::whenModalNamed(QStringLiteral("TRvln_SearchForm"), [pName](QWidget* pDialog) {
            QTest::keyClicks(pDialog->findChild<QLineEdit*>(QStringLiteral("edtSearchValue0")), pName);
            QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnStartSearch")), Qt::LeftButton);
            pDialog->findChild<QTableWidget*>(QStringLiteral("sgResults"))->selectRow(0);
            QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnSearchOK")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>("btnChooseDiscount"), Qt::LeftButton);
    }
    TRvln_RecordList* list() const { return form->recordList(rvln::TRecordList::Discounts); }
    QStringList stored(const char* pColumn) const
    {
        // Null becomes an empty text, so there is one entry per discount. Sorting by DiscountID
        // makes a move visible as a changed order. The column name is pasted into the SQL, since a
        // name cannot be bound as a parameter.
        rvln::SqliteDatabase db(path("contacts.sqb"), rvln::TOpenMode::ReadOnly);
        rvln::SqliteStatement q(db, QStringLiteral("SELECT IFNULL(%1, '') FROM Discounts ORDER BY DiscountID")
                                        .arg(QLatin1String(pColumn)));
        QStringList texts;
        while (q.next())
            texts << q.text(0);
        return texts;
    }
};

TEST_F(DiscountsInTheWindow, SearchListArrowsAndCommitThroughTheWindow)
{
    // Set before the window is built so that its controls start with the decimal comma: the stored
    // "12.5" is listed as "12,5%", while the spin box still holds 12.5.
    testenv::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    open();
    showTab(TRvln_MainForm::pgDiscounts);
    ASSERT_EQ(form->activePage(), TRvln_MainForm::pgDiscounts);
    EXPECT_TRUE(enabled("btnChooseDiscount"));
    EXPECT_FALSE(enabled("edtDiscountName"));

    chooseInSearch(QStringLiteral("Beta"));
    EXPECT_EQ(form->state().FDiscountContactID, 2);
    // A value that is no number is listed as it stands, with the percent sign added.
    EXPECT_EQ(list()->columnTexts(1), (QStringList{"12,5%", "3%", "no number%"}));
    EXPECT_TRUE(list()->grid()->isColumnHidden(0));
    EXPECT_EQ(list()->selectedID(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("edtDiscountRel")->value(), 12.5);
    EXPECT_TRUE(enabled("edtDiscountName"));
    EXPECT_TRUE(enabled("rgDiscountType")); // customer and manufacturer: either type
    EXPECT_EQ(form->statusText(), QStringLiteral("Edit discount 1."));

    // A row chosen with the mouse, edited, moved up with its edits, then stored again by Commit.
    QTableWidget* grid = list()->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 2)).center());
    EXPECT_EQ(form->state().FDiscountIDText, QStringLiteral("2"));
    QTest::keyClicks(child<QLineEdit>("edtDiscountName"), QStringLiteral(" bonus"));
    // Moving up also saves the pending name. The discount trades places with its neighbour by ID:
    // "Second bonus" now has ID 1 and "First" has ID 2, and the selection follows to ID 1.
    QTest::mouseClick(child<QToolButton>("btnDiscountUp"), Qt::LeftButton);
    EXPECT_EQ(stored("Name"), (QStringList{"Second bonus", "First", "Third"}));
    EXPECT_EQ(list()->selectedID(), QStringLiteral("1"));
    child<QLineEdit>("edtDiscountComment")->setFocus();
    QTest::keyClicks(child<QLineEdit>("edtDiscountComment"), QStringLiteral("moved"));
    QTest::mouseClick(child<QPushButton>("btnCommitAll04"), Qt::LeftButton);
    // The comment lands in the first entry only, which shows that Commit wrote to the discount's
    // new ID and not to its former ID 2.
    EXPECT_EQ(stored("Comment"), (QStringList{"moved", "", ""}));
    EXPECT_FALSE(form->state().FDiscountChanged);
    testenv::saveScreenshot(form.get(), QStringLiteral("main_window_discounts"));
}

} // namespace
