// The Identification, Addresses and Persons pages in the real main window on contact files the tests build,
// driven offscreen: editors typed into, buttons and tabs clicked, boxes, input boxes, the search and the vCard
// import dialogs answered by the tests.
#include "tests/contacts/ui/MainWindowFixture.h"

#include "contacts/ui/rvlnimport.h"
#include "contacts/ui/rvlnsearch.h"
#include "tests/contacts/FileDialogAnswer.h"
#include "tests/support/ModalWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include <optional>

using namespace Qt::StringLiterals;
using namespace mainwin;

namespace {

// Runs pAction on the next modal dialog of type T (a file dialog before it is left to its own answerer).
template <class T>
void whenModal(std::function<void(T*)> pAction)
{
    // Polling is needed because a modal dialog blocks the test inside its own event loop, where
    // this timer goes on firing. Arm it before the click that opens the dialog; afterwards the
    // test gets no turn. The timer has no parent, since it must outlive this function.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Filtering by type lets one click open several dialogs in turn: with T as the import form, a
    // file dialog shown first fails the cast and is passed over. The visibility test holds the
    // action back until the dialog is really up.
    QObject::connect(timer, &QTimer::timeout, [timer, pAction] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
            // Stopped before the action runs, because the action may spin the event loop while the
            // dialog is still modal, and a second tick would run it twice. The deletion is
            // deferred, as this lambda belongs to the timer's own connection.
            timer->stop();
            timer->deleteLater();
            pAction(modal);
        }
    });
    timer->start();
}

// Fixture on one small contact file. Contact 1 has addresses 11 and 12, persons 101 and 102 (both
// at address 11) and discount 7; contact 2 has address 21 and an external ID, but no persons.
// SetUp writes the file without opening it in the window, so a test can still change schema or
// settings before it calls openWindow.
class RecordPages : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeIni("[layout]\naddfields=1\n");
        file = std::make_unique<testdb::ContactDb>(path("contacts.sqb"));
        file->insert("Sectors", {{"SectorID", 1}, {"SectorName", u"Standard"_s}});
        file->insert("Sectors", {{"SectorID", 2}, {"SectorName", u"Retail"_s}});
        // The sector IDs run against the contact IDs (contact 1 in sector 2, contact 2 in sector
        // 1), so a page that mixed up the two keys would select the wrong row.
        file->insert("Contacts", {{"ContactID", 1}, {"ShortName", u"Alpha"_s}, {"ContactType", 1}, {"SectorID", 2}});
        file->insert("Contacts", {{"ContactID", 2}, {"ShortName", u"Beta"_s}, {"ContactType", 3}, {"SectorID", 1}});
        file->insert("ExternalIDs", {{"ContactID", 2}, {"ExternalID", u"B-2"_s}});
        // Address types are bit flags, one per list item: 1 | 4 checks items 0 and 2, the 2 of
        // address 12 checks item 1, and the 32 of address 21 checks item 5. The star after the
        // postcode is there to be dropped on loading.
        file->insert("Addresses", {{"AddressID", 11}, {"ContactID", 1}, {"Name", u"Alpha HQ"_s}, {"AddressType", 1 | 4},
                                   {"Postcode", u"53111*"_s}});
        file->insert("Addresses", {{"AddressID", 12}, {"ContactID", 1}, {"Name", u"Alpha Depot"_s}, {"AddressType", 2}});
        file->insert("Addresses", {{"AddressID", 21}, {"ContactID", 2}, {"Name", u"Beta Werk"_s}, {"AddressType", 32}});
        // Both persons carry values the page has to interpret: capital gender letters, an
        // impossible date for 101 and a language code for 102 that the list doesn't have.
        file->insert("Persons", {{"PersonID", 101}, {"AddressID", 11}, {"Name", u"Keller"_s}, {"Gender", u"F"_s},
                                 {"Birthdate", u"31.02.1980"_s}, {"Language", u"de"_s}});
        file->insert("Persons", {{"PersonID", 102}, {"AddressID", 11}, {"Name", u"Lind"_s}, {"Gender", u"M"_s},
                                 {"Birthdate", u"09.03.1975"_s}, {"Language", u"zz"_s}});
        file->insert("Discounts", {{"DiscountID", 7}, {"ContactID", 1}, {"Name", u"Framework"_s}});
    }
    void TearDown() override
    {
        // The base is torn down first and the fixture's own database object goes last.
        MainWindowTest::TearDown();
        file.reset();
    }
    void openWindow()
    {
        // A failed ASSERT in here returns from this helper only, so the calling test would go on
        // to its next line.
        make();
        ASSERT_TRUE(form->openDatabase(path("contacts.sqb")));
    }
    // The fixture's own connection. Tests use it to read what has reached the database, as opposed
    // to what an editor shows, and to change rows behind the window's back.
    rvln::SqliteDatabase& db() { return file->db(); }
    QString stored(const QString& pSql) { return dbtest::scalar(db(), pSql); }

    // A real click on the tab, so that the page change goes through the save checks and can be
    // refused; page() then tells whether it was. Tests that just want to be on a page call
    // setActivePage instead.
    void clickTab(int pIndex) const
    {
        QTabBar* bar = child<QTabWidget>("pagectrlContacts")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pIndex).center());
    }
    int page() const { return child<QTabWidget>("pagectrlContacts")->currentIndex(); }
    void click(const char* pButton) const { QTest::mouseClick(child<QPushButton>(pButton), Qt::LeftButton); }
    void retype(const char* pEdit, const QString& pText) const
    {
        // Typed keys make a line edit emit textEdited, which setText does not, so the window sees
        // a user's change. With an empty pText the deletion is the whole edit.
        QLineEdit* edit = child<QLineEdit>(pEdit);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, pText);
    }
    QListWidget* list(const char* pName) const { return child<QListWidget>(pName); }
    void toggle(const char* pList, int pRow) const
    {
        QListWidgetItem* item = list(pList)->item(pRow);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // The address types' items as "enabled checked" pairs: "+x" enabled and checked, "-." disabled unchecked.
    QString typeStates() const
    {
        QString out;
        QListWidget* types = list("clbAddressType");
        // For example, address 12 with type 2 gives "-.+x-.+.+.+.": item 1 is its own, and items 0
        // and 2 are locked because address 11 holds them.
        for (int i = 0; i < types->count(); ++i) {
            const QListWidgetItem* item = types->item(i);
            out += item->flags() & Qt::ItemIsEnabled ? u'+' : u'-';
            out += item->checkState() == Qt::Checked ? u'x' : u'.';
        }
        return out;
    }
    // Answers the next input box with pText (none: cancelled).
    static void answerInput(std::optional<QString> pText)
    {
        // Has to be armed before the click, because that click returns only once the box is
        // closed. Each call answers one box, so a test with several boxes calls it again before
        // each click.
        testenv::whenModalShown([pText](QWidget* pModal) {
            auto* box = qobject_cast<QInputDialog*>(pModal);
            ASSERT_NE(box, nullptr);
            if (!pText)
                return box->reject();
            box->setTextValue(*pText);
            box->accept();
        });
    }
    // Picks, in the search dialog the next click opens, the row of that contact and address, and confirms.
    static void answerSearch(qint32 pContact, qint32 pAddress)
    {
        testenv::whenModalShown([pContact, pAddress](QWidget* pModal) {
            auto* search = qobject_cast<TRvln_SearchForm*>(pModal);
            ASSERT_NE(search, nullptr);
            // Searching without a term lists the contacts unfiltered, so the wanted row can be
            // found by its IDs.
            QTest::mouseClick(search->findChild<QPushButton*>(u"btnStartSearch"_s), Qt::LeftButton);
            auto* grid = search->findChild<QTableWidget*>(u"sgResults"_s);
            for (int row = 0; row < grid->rowCount(); ++row) {
                // The result getters follow the selected row, hence the selection before each
                // comparison. Both IDs are compared because a contact with two addresses has a row
                // for each: contact 1 is listed with 11 and with 12.
                grid->selectRow(row);
                if (search->getResultContactID() == pContact && search->getResultAddressID() == pAddress)
                    return QTest::mouseClick(search->findChild<QPushButton*>(u"btnSearchOK"_s), Qt::LeftButton);
            }
            ADD_FAILURE() << "no search row " << pContact << "/" << pAddress;
            // The dialog must be closed on failure too, or the click that opened it would not
            // return and the test would hang.
            search->reject();
        });
    }

    std::unique_ptr<testdb::ContactDb> file;
};

// Each step mends just the fault that the previous step was refused for and leaves the later ones
// in place, so the single expected message proves the order of the checks: name given, type
// assigned, name unique, external ID unique.
TEST_F(RecordPages, ContactSaveChecksInOrderWithTextAndFocus)
{
    openWindow();
    ASSERT_TRUE(form->loadContact(1));
    form->setActivePage(TRvln_MainForm::pgIdentification);
    EXPECT_EQ(child<QLineEdit>("edtExternalID")->text(), u"");
    // Row 1 is sector 2, "Retail", which is the sector of contact 1.
    EXPECT_EQ(list("lbSectors")->currentRow(), 1);
    struct Step {
        const char* What;
        QString Name;
        bool Typed;
        QString External;
        QString Message; // empty: stored
        const char* Focus;
    };
    // Traced: the blank name comes with no type and the taken ID B-2, yet only the name is
    // reported. " Beta " collides with contact 2 after trimming, while "BETA" gets past that
    // check, so names are compared with regard to case. The last step shows that quotes and
    // percent signs are stored as typed and that " A-1 " is trimmed.
    const Step steps[] = {
        {"blank name", u"   "_s, false, u"B-2"_s, u"Please give a name to this contact."_s, "edtContactShortName"},
        {"no type", u"Beta"_s, false, u"B-2"_s, u"Please assign a contact type."_s, "clbContactType"},
        {"taken name", u" Beta "_s, true, u"B-2"_s, u"A contact with this short name already exists."_s,
         "edtContactShortName"},
        {"taken external id", u"BETA"_s, true, u"B-2"_s, u"This external ID already exists."_s, "edtExternalID"},
        {"stored", u"BETA 100% \"x\""_s, true, u" A-1 "_s, QString(), nullptr},
    };
    for (const Step& step : steps) {
        // A fresh answerer for each step keeps its count and texts free of earlier messages.
        testenv::MsgBoxAnswer boxes;
        retype("edtContactShortName", step.Name);
        retype("edtExternalID", step.External);
        list("clbContactType")->item(0)->setCheckState(step.Typed ? Qt::Checked : Qt::Unchecked);
        // Leaving the page is what triggers the save. A refused step stays on Identification, so
        // the next one can type at once; the step that succeeds has to be last, because it leaves
        // the page.
        clickTab(TRvln_MainForm::pgAddresses);
        if (step.Message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0) << step.What;
            EXPECT_EQ(page(), TRvln_MainForm::pgAddresses) << step.What;
        } else {
            EXPECT_EQ(texts(boxes), QStringList{step.Message}) << step.What;
            EXPECT_EQ(page(), TRvln_MainForm::pgIdentification) << step.What;
            // The focus must land on the editor the message is about, not on the tab just clicked.
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(step.Focus)) << step.What;
        }
    }
    EXPECT_EQ(stored(u"SELECT ShortName || '|' || ContactType FROM Contacts WHERE ContactID = 1"_s),
              u"BETA 100% \"x\"|1");
    EXPECT_EQ(stored(u"SELECT ExternalID FROM ExternalIDs WHERE ContactID = 1"_s), u"A-1");

    // Emptied, the external id's row goes.
    clickTab(TRvln_MainForm::pgIdentification);
    retype("edtExternalID", QString());
    // Saves without a page change, so the stored row can be checked apart from any navigation.
    form->acCommitAllExecute();
    EXPECT_EQ(stored(u"SELECT count(*) FROM ExternalIDs WHERE ContactID = 1"_s), u"0");
    form->setActivePage(TRvln_MainForm::pgIdentification);
    testenv::saveScreenshot(form.get(), u"page-identification"_s);
}

TEST_F(RecordPages, TheUnnamedNewContactCannotBeLeft)
{
    openWindow();
    form->loadContact(2);
    form->setActivePage(TRvln_MainForm::pgIdentification);
    testenv::MsgBoxAnswer boxes;
    click("btnNewContact");
    // The ID is kept as a copy, to show later that the second click on New didn't start another
    // contact.
    const QString id = form->state().FContactIDText;
    // The new contact starts in sector 1, the one the page marks as default on this file.
    EXPECT_EQ(stored(u"SELECT SectorID FROM Contacts WHERE ContactID = "_s + id), u"1");
    EXPECT_EQ(stored(u"SELECT length(ContactUID) FROM Contacts WHERE ContactID = "_s + id), u"38");
    EXPECT_EQ(boxes.count(), 0);

    clickTab(TRvln_MainForm::pgAddresses);
    EXPECT_EQ(page(), TRvln_MainForm::pgIdentification);
    // Starting another contact would also leave the unnamed one, so it goes through the same check
    // as the tab and is refused.
    click("btnNewContact");
    EXPECT_EQ(form->state().FContactIDText, id) << "no second contact";
    form->acQuitExecute();
    EXPECT_TRUE(form->isVisible());
    // Three attempts (tab, New, Quit) bring up four boxes, so the number of messages is not one
    // per attempt. A change to the quit or save path can alter this count without altering what
    // the user is able to do.
    EXPECT_EQ(texts(boxes), QStringList(4, u"Please give a name to this contact."_s));

    // Enter and Shift+Enter in the short name move the focus on and back.
    QLineEdit* name = child<QLineEdit>("edtContactShortName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), name);
    // Sent to whichever widget now has the focus, so the test doesn't depend on which control
    // comes next in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(RecordPages, DeletingAContactAsksOnceAndClearsEveryPage)
{
    openWindow();
    // An address, a person and the discounts of contact 1 are loaded first, so that the pages have
    // something to clear.
    ASSERT_TRUE(form->loadAddress(11));
    ASSERT_TRUE(form->loadPerson(102));
    form->showContactDiscounts(1);
    testenv::MsgBoxAnswer boxes(IDOK);
    click("btnDeleteContact");
    EXPECT_EQ(texts(boxes), QStringList{u"All connected datasets (addresses, discounts, ...) will also be deleted!"_s});
    // A sum of counts is 0 only if each count is 0. Persons and Discounts need no filter, since
    // all their rows in this file belong to contact 1.
    EXPECT_EQ(stored(u"SELECT (SELECT count(*) FROM Addresses WHERE ContactID = 1) + (SELECT count(*) FROM Persons) "
                     "+ (SELECT count(*) FROM Discounts) + (SELECT count(*) FROM Contacts WHERE ContactID = 1)"_s),
              u"0");
    const rvln::TRvln_MainState& state = form->state();
    EXPECT_TRUE(state.FContactIDText.isEmpty());
    EXPECT_TRUE(state.FAddressIDText.isEmpty());
    EXPECT_TRUE(state.FPersonIDText.isEmpty());
    EXPECT_TRUE(child<QLineEdit>("edtAddressName")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("edtPersonName")->text().isEmpty());

    // A contact without anything is asked about plainly; Cancel keeps it.
    form->loadContact(2);
    // Contact 2 loses its external ID and its address after it was loaded. The plain question that
    // follows shows that the wording depends on the rows present when Delete is pressed.
    db().execute(u"DELETE FROM ExternalIDs"_s);
    db().execute(u"DELETE FROM Addresses"_s);
    // A second answerer takes over while the first is still in scope; the question below is
    // recorded in this one and answered with Cancel.
    testenv::MsgBoxAnswer cancel(IDCANCEL);
    click("btnDeleteContact");
    EXPECT_EQ(texts(cancel), QStringList{u"Delete this contact?"_s});
    EXPECT_EQ(stored(u"SELECT count(*) FROM Contacts WHERE ContactID = 2"_s), u"1");
}

TEST_F(RecordPages, Sectors)
{
    openWindow();
    form->loadContact(2);
    QListWidget* sectors = list("lbSectors");
    auto* page = form->pages().Identification.get();
    EXPECT_EQ(page->sectorItemText(0), u"Standard (Default)");
    EXPECT_EQ(page->sectorItemText(1), u"Retail");

    testenv::MsgBoxAnswer boxes(IDOK);
    // The blanks are there on purpose: " Retail " counts as the existing "Retail", so names are
    // trimmed before they are compared.
    answerInput(u" Retail "_s);
    click("btnCAddSector");
    EXPECT_EQ(texts(boxes), QStringList{u"A sector with this name already exists."_s});
    // A cancelled box must add nothing. The count of 3 after Sector3 covers both this and the
    // refused duplicate.
    answerInput(std::nullopt);
    click("btnCAddSector");
    answerInput(u"Sector3"_s);
    click("btnCAddSector");
    ASSERT_EQ(sectors->count(), 3);
    EXPECT_EQ(sectors->currentRow(), 2);

    // Renamed like the default sector: both carry the marker, and each command acts on the selected one.
    sectors->setCurrentRow(2);
    // Unlike adding, renaming accepts a name already in use. The marker follows the name, so rows
    // 0 and 2 both read "Standard (Default)" and only the sector ID tells them apart.
    answerInput(u"Standard"_s);
    click("btnCEditSector");
    EXPECT_EQ(page->sectorItemText(2), u"Standard (Default)");
    sectors->setCurrentRow(2);
    click("btnCSetDefaultSector");
    // The default is kept by ID: sector 3 was selected, and 3 is stored although sector 1 has the
    // same name.
    EXPECT_EQ(rvln::readDefaultSector(db()), u"3");

    sectors->setCurrentRow(2);
    boxes.requests();
    testenv::MsgBoxAnswer refuse(IDOK);
    click("btnCDeleteSector");
    EXPECT_EQ(texts(refuse), QStringList{u"The default sector cannot be deleted."_s});
    // Row 0 is sector 1, which gave up being the default just before and may now go. Contact 2
    // still uses it and is moved to sector 3; had the default not been changed first, this
    // deletion would be refused as well.
    sectors->setCurrentRow(0);
    click("btnCDeleteSector");
    EXPECT_EQ(texts(refuse).back(), u"Contacts with this sector will be changed to the default sector.");
    EXPECT_EQ(stored(u"SELECT SectorID FROM Contacts WHERE ContactID = 2"_s), u"3");
    EXPECT_EQ(dbtest::rows(db(), u"SELECT SectorID FROM Sectors"_s), (QStringList{u"2"_s, u"3"_s}));
}

// Among the addresses of one contact a type can be held once. An item is disabled when a sibling
// holds it, and stays enabled when it is free or the address's own. Address 21 has no sibling, so
// all its items are enabled.
TEST_F(RecordPages, AddressTypesOfSiblingsFollowTheContact)
{
    openWindow();
    ASSERT_TRUE(form->loadAddress(12));
    EXPECT_EQ(typeStates(), u"-.+x-.+.+.+.") << "offer and confirmation are held by address 11";
    ASSERT_TRUE(form->loadAddress(21));
    EXPECT_EQ(typeStates(), u"+.+.+.+.+.+x");
    ASSERT_TRUE(form->loadAddress(11));
    EXPECT_EQ(typeStates(), u"+x-.+x+.+.+.");
    // Stored as "53111*"; the star is not shown.
    EXPECT_EQ(child<QLineEdit>("edtPostcode")->text(), u"53111");
    EXPECT_EQ(form->state().FContactID, 1) << "the address's contact is loaded";
    form->setActivePage(TRvln_MainForm::pgAddresses);
    testenv::saveScreenshot(form.get(), u"page-addresses"_s);
}

TEST_F(RecordPages, DeletingAnAddressWithYesNoAndCancel)
{
    openWindow();
    struct Case {
        int Answer;
        const char* Persons; // remaining persons of the address, and without one
        bool Deleted;
    };
    // The order matters: Cancel changes nothing, so address 11 is still there for the No case. No
    // deletes the address but keeps its two persons with a NULL AddressID, which turns "2|0" into
    // "0|2".
    const Case cases[] = {{IDCANCEL, "2|0", false}, {IDNO, "0|2", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(form->loadAddress(11));
        ASSERT_TRUE(form->loadPerson(101));
        testenv::MsgBoxAnswer boxes(c.Answer);
        click("btnDeleteAddress");
        EXPECT_EQ(texts(boxes), QStringList{u"Also delete all contact persons at this address?"_s});
        EXPECT_EQ(stored(u"SELECT (SELECT count(*) FROM Persons WHERE AddressID = 11) || '|' || "
                         "(SELECT count(*) FROM Persons WHERE AddressID IS NULL)"_s),
                  QLatin1String(c.Persons));
        EXPECT_EQ(stored(u"SELECT count(*) FROM Addresses WHERE AddressID = 11"_s), c.Deleted ? u"0" : u"1");
    }
    EXPECT_TRUE(form->state().FPersonIDText.isEmpty()) << "the Persons page left the deleted address";
    EXPECT_EQ(form->state().FAddressIDText, u"12") << "the contact's remaining address";

    // Yes on the contact's last address with persons; the page is empty afterwards.
    file->insert("Persons", {{"PersonID", 103}, {"AddressID", 12}});
    testenv::MsgBoxAnswer yes(IDYES);
    click("btnDeleteAddress");
    EXPECT_EQ(stored(u"SELECT count(*) FROM Persons WHERE PersonID = 103"_s), u"0");
    EXPECT_TRUE(form->state().FAddressIDText.isEmpty());
    EXPECT_TRUE(child<QLineEdit>("edtAddressName")->text().isEmpty());
    EXPECT_EQ(child<QTableWidget>("sgAddresses")->rowCount(), 0);
}

TEST_F(RecordPages, ATwoAddressVCardAddsTwoAddressesEachWithThePerson)
{
    openWindow();
    ASSERT_TRUE(form->loadContact(2));
    {
        // One click opens two dialogs in turn, the file dialog and then the import form, so both
        // answers have to be armed before it. The block ends the file answerer before the next
        // choice.
        FileDialogAnswer pick(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
        whenModal<rvln::TRvln_ImportForm>([](rvln::TRvln_ImportForm* import) {
            QTest::mouseClick(import->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
        });
        click("btnImportAddress");
    }
    // Address 21 was there before and is left out. The second imported address has no postcode,
    // hence the bar at the end of its row.
    EXPECT_EQ(dbtest::rows(db(), u"SELECT Name, Street, Postcode FROM Addresses WHERE ContactID = 2 AND AddressID <> 21"_s),
              (QStringList{u"Keller Consulting Ltd|Hauptstrasse 1|3011"_s, u"Keller Consulting Ltd|Seeweg 5|"_s}));
    // The card's one person is stored twice, once for each address, because a person row belongs
    // to a single address.
    EXPECT_EQ(stored(u"SELECT count(*) FROM Persons p JOIN Addresses a ON a.AddressID = p.AddressID "
                     "WHERE a.ContactID = 2 AND p.Name = 'Keller' AND p.Forename = 'Anna'"_s),
              u"2");

    // A file that is not a vCard by its name is ignored; one that cannot be read says so.
    testenv::MsgBoxAnswer boxes;
    {
        FileDialogAnswer other(path("contacts.sqb"));
        click("btnImportAddress");
        EXPECT_EQ(boxes.count(), 0);
    }
    // A file gone between the choice and the reading.
    const QString gone = path("gone.VCF");
    // The file has to exist while the dialog is open, or the choice itself could fail rather than
    // the reading.
    QFile::copy(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"), gone);
    whenModal<QFileDialog>([gone](QFileDialog* pDialog) {
        pDialog->selectFile(gone);
        // A focused name field keeps its text through selectFile: the name is typed there.
        if (auto* name = pDialog->findChild<QLineEdit*>(u"fileNameEdit"_s))
            name->setText(gone);
        // QFileDialog declares accept() as protected while QDialog has it public. The cast gets at
        // the slot, and the virtual call still runs the file dialog's own version.
        static_cast<QDialog*>(pDialog)->accept();
        // This still runs inside the dialog's event loop, so the file is gone before the import
        // code gets the chosen name back.
        QFile::remove(gone);
    });
    click("btnImportAddress");
    EXPECT_EQ(boxes.count(), 1);
    // Three addresses from SetUp plus the two imported; neither of the failed choices added one.
    EXPECT_EQ(stored(u"SELECT count(*) FROM Addresses"_s), u"5");
}

TEST_F(RecordPages, AMovedAddressLosesTheTypesItsNewContactHolds)
{
    openWindow();
    ASSERT_TRUE(form->loadAddress(21)); // Invoice of Beta
    testenv::MsgBoxAnswer ok(IDOK);
    // To Alpha, whose address 11 holds Offer and Confirmation; then Alpha's address 11 is shown.
    db().execute(u"UPDATE Addresses SET AddressType = 1 | 4 | 32 WHERE AddressID = 21"_s);
    // Loaded again, because the types were changed in the file behind the window.
    ASSERT_TRUE(form->loadAddress(21));
    answerSearch(1, 11);
    click("btnAssignAddressToContact");
    EXPECT_EQ(texts(ok), QStringList{u"Assign this entry to contact 1?"_s});
    // The address arrives with 1 | 4 | 32. Alpha's address 11 holds 1 and 4 and its address 12
    // holds 2, so only 32 is left.
    EXPECT_EQ(stored(u"SELECT ContactID || ':' || AddressType FROM Addresses WHERE AddressID = 21"_s), u"1:32");
    EXPECT_EQ(form->state().FAddressIDText, u"11");
}

TEST_F(RecordPages, PersonsReadAsImportsStoreThem)
{
    openWindow();
    ASSERT_TRUE(form->loadPerson(101));
    auto* gender = child<QComboBox>("cbGender");
    auto* language = child<QComboBox>("cbLanguage");
    auto* birthday = child<QCheckBox>("chkbxBirthday");
    EXPECT_EQ(gender->currentText(), u"Female");
    EXPECT_FALSE(birthday->isChecked()) << "the 31st of February is no date";
    // Without a valid birthday the picker shows today, so the check box alone says whether there
    // is a birthday; reading just the picker would invent one.
    EXPECT_EQ(child<QDateEdit>("pickerBirthday")->date(), QDate::currentDate());
    EXPECT_TRUE(language->currentText().startsWith(u"de - "_s));
    EXPECT_EQ(language->count(), 49);
    retype("edtJob", u"Sales"_s);
    form->acCommitAllExecute();
    // Only the job was typed, yet the save rewrites the other fields in the page's own form: "F"
    // becomes "f" and the impossible date becomes empty. It is an empty text and not NULL, as
    // SQL's || would turn the whole result into NULL.
    EXPECT_EQ(stored(u"SELECT Gender || '|' || Birthdate || '|' || Language || '|' || Job FROM Persons "
                     "WHERE PersonID = 101"_s),
              u"f||de|Sales");
    form->setActivePage(TRvln_MainForm::pgPersons);
    testenv::saveScreenshot(form.get(), u"page-persons"_s);

    ASSERT_TRUE(form->loadPerson(102));
    EXPECT_EQ(gender->currentText(), u"Male");
    EXPECT_TRUE(birthday->isChecked());
    // The stored "09.03.1975" is read day first, as the 9th of March.
    EXPECT_EQ(child<QDateEdit>("pickerBirthday")->date(), QDate(1975, 3, 9));
    EXPECT_EQ(language->currentIndex(), 0) << "an unknown code: the empty entry";
    // Clearing the box locks the picker, and the save then empties the stored birthday. The
    // unknown language "zz" is emptied by the same save, since the page had fallen back to the
    // empty entry.
    QTest::mouseClick(birthday, Qt::LeftButton);
    EXPECT_FALSE(child<QDateEdit>("pickerBirthday")->isEnabled());
    form->acCommitAllExecute();
    EXPECT_EQ(stored(u"SELECT Gender || '|' || Birthdate || '|' || Language FROM Persons WHERE PersonID = 102"_s),
              u"m||");
}

TEST_F(RecordPages, DeletingTheLastPersonDisablesEveryPage)
{
    openWindow();
    ASSERT_TRUE(form->loadPerson(101));
    testenv::MsgBoxAnswer ok(IDOK);
    click("btnDeletePerson");
    // After the first deletion the page moves on to the other person at the address, so the second
    // click deletes 102 and leaves none.
    EXPECT_EQ(form->state().FPersonIDText, u"102");
    click("btnDeletePerson");
    EXPECT_EQ(texts(ok), QStringList(2, u"Delete this person?"_s));
    EXPECT_TRUE(form->state().FPersonIDText.isEmpty());
    // The list takes in editors of the other two pages and the New button, because the disabling
    // reaches beyond the Persons page.
    for (const char* name : {"edtPersonName", "edtContactShortName", "edtAddressName", "btnNewPerson"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_EQ(stored(u"SELECT count(*) FROM Persons"_s), u"0");
}

TEST_F(RecordPages, ASaveOfARowDeletedMeanwhileKeepsTheEditsAndThePage)
{
    openWindow();
    ASSERT_TRUE(form->loadPerson(101));
    form->setActivePage(TRvln_MainForm::pgPersons);
    retype("edtJob", u"Sales"_s);
    // Deleted after the typing, so the page holds an unsaved edit for a row that no longer exists.
    db().execute(u"DELETE FROM Persons WHERE PersonID = 101"_s);
    testenv::MsgBoxAnswer boxes;
    clickTab(TRvln_MainForm::pgAddresses);
    ASSERT_EQ(boxes.count(), 1);
    // Only the start is compared, which is enough to know the kind of error without tying the test
    // to its details.
    EXPECT_TRUE(boxes.last().Text.startsWith(u"EUpdateError ("_s)) << boxes.last().Text.toStdString();
    EXPECT_EQ(page(), TRvln_MainForm::pgPersons);
    EXPECT_EQ(child<QLineEdit>("edtJob")->text(), u"Sales");
    // The failed save must not bring the row back by inserting it.
    EXPECT_EQ(stored(u"SELECT count(*) FROM Persons WHERE PersonID = 101"_s), u"0");
}

TEST_F(RecordPages, MoreOpensTheAdditionalFieldsOfTheRecord)
{
    // The column and the setting of the same name are added before the window opens the file, so
    // both are in place when it is read.
    db().execute(u"ALTER TABLE Addresses ADD COLUMN AF_Addresses1 VARCHAR"_s);
    rvln::writeIntSetting(db(), u"AF_Addresses1"_s, u"Gate"_s);
    openWindow();
    ASSERT_TRUE(form->loadAddress(12));
    testenv::whenModalShown([](QWidget* pModal) {
        ASSERT_EQ(pModal->objectName(), u"TRvln_AddFields");
        auto* grid = pModal->findChild<QTableWidget*>(u"sgAddFields"_s);
        qobject_cast<QLineEdit*>(grid->cellWidget(0, 2))->setText(u"North"_s);
        // Escape closes the dialog, and the text must be stored all the same: here closing doesn't
        // mean discarding.
        QTest::keyClick(pModal, Qt::Key_Escape);
    });
    click("btnAddressMore");
    EXPECT_EQ(stored(u"SELECT AF_Addresses1 FROM Addresses WHERE AddressID = 12"_s), u"North");
}

TEST_F(RecordPages, ServerModeReadsTheServerAndWritesNothing)
{
    const QString serverPath = path("server.db");
    {
        // The block closes the server database before the window connects to it.
        testdb::ContactDb server(serverPath);
        server.execute("CREATE TABLE SrvContacts (ContactID INTEGER, ShortName VARCHAR, ExternalID VARCHAR)");
        server.execute("CREATE TABLE SrvAddresses (AddressID INTEGER, ContactID INTEGER, City VARCHAR, ZIP VARCHAR)");
        server.execute("CREATE TABLE SrvPersons (PersonID INTEGER, AddressID INTEGER, PName VARCHAR)");
        // The server tables use their own column names, such as ZIP and PName, and leave out
        // others. The pages have to match what is there and leave the remaining editors blank. The
        // blanks around the name are trimmed on loading.
        server.insert("SrvContacts", {{"ContactID", 1}, {"ShortName", u" Server Alpha "_s}, {"ExternalID", u"S-1"_s}});
        server.insert("SrvAddresses", {{"AddressID", 11}, {"ContactID", 1}, {"City", u"Bonn"_s}, {"ZIP", u"53111"_s}});
        server.insert("SrvPersons", {{"PersonID", 101}, {"AddressID", 11}, {"PName", u"Server Keller"_s}});
    }
    // These settings have to be in the file before openWindow, since the connection string is what
    // puts the window into server mode.
    file->setSetting("ConnString", u"DRIVER=SQLite3;Database="_s + serverPath);
    file->setSetting("SearchContact", u"SELECT ContactID, ShortName, ExternalID FROM SrvContacts"_s);
    file->setSetting("SearchAddress", u"SELECT AddressID, ContactID, City, ZIP FROM SrvAddresses"_s);
    file->setSetting("SearchPerson", u"SELECT PersonID, AddressID, PName FROM SrvPersons"_s);
    file->setSetting("SearchOverviewMode2", u"SELECT 1 AS CID1, 11 AS AID1, 'Server Alpha' AS CName, 'S-1' AS ExtID, "
                                            "'' AS AName, '' AS AStreet, 'Bonn' AS ACity"_s);
    openWindow();
    ASSERT_TRUE(form->serverMode());
    // Taken after opening, so the comparison covers what the loading, typing, commands and closing
    // do.
    const QByteArray before = dbtest::fileBytes(path("contacts.sqb"));
    ASSERT_TRUE(form->loadAddress(11));
    EXPECT_TRUE(child<QLineEdit>("edtAddressName")->text().isEmpty()) << "no Name column";
    EXPECT_EQ(child<QLineEdit>("edtPostcode")->text(), u"53111");
    EXPECT_EQ(child<QLineEdit>("edtContactShortName")->text(), u"Server Alpha");
    ASSERT_TRUE(form->loadPerson(101));
    EXPECT_EQ(child<QLineEdit>("edtPersonName")->text(), u"Server Keller");
    EXPECT_EQ(child<QComboBox>("cbGender")->currentIndex(), 0);

    testenv::MsgBoxAnswer boxes(IDOK);
    QTest::keyClicks(child<QLineEdit>("edtContactShortName"), u"x"_s);
    QTest::keyClicks(child<QLineEdit>("edtPersonName"), u"x"_s);
    form->acCommitAllExecute();
    // Every command that would write is tried. click() does nothing on a disabled button, so a
    // command passes either by being disabled or by returning without a box or a change.
    for (const char* command : {"btnNewContact", "btnDeleteContact", "btnNewAddress", "btnDeleteAddress",
                                "btnNewPerson", "btnDeletePerson", "btnCOverviewNew", "btnCOverviewDelete"})
        QMetaObject::invokeMethod(child<QPushButton>(command), "click");
    EXPECT_EQ(boxes.count(), 0);
    // The window is destroyed before the comparison, so that anything written on closing would
    // show up too.
    form.reset();
    EXPECT_EQ(dbtest::fileBytes(path("contacts.sqb")), before);
}

} // namespace
