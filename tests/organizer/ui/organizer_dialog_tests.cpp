// The Organizer dialog on the stand-in host's project, driven as a user does: filling without announcing edits,
// writing the header back, the date warning, the recent states, Esc and the close box, what its release stores,
// the bottom line on the contact database, Enter in single- and multi-line fields, "Update with defaults", the
// contact page, the text page and the dialogs it owns.

#include "tests/organizer/ui/dialogs_fixture.h"

#include "tests/organizer/contacts/client_fixture.h"

#include "organizer/control/OrgPrjSettings.h"
#include "organizer/ui/OrgVersion.h"
#include "organizer/ui/frameContact.h"
#include "organizer/ui/frameTextChooser.h"
#include "organizer/ui/frmTextItemEditor.h"
#include "organizer/ui/org_dialog.h"
#include "organizer/ui/setprjnum.h"
#include "organizer/ui/setup.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

namespace K = ContactFieldKeys;

namespace {

using dialogtest::DialogsTest;
using dialogtest::kNone;
using frametest::WhenModal;

// Compared whole with the recorded box texts, so a box with other wording fails the date test even
// where the number of boxes is right.
const QString kDateWarning = QStringLiteral("Delivery date is prior to order date.");

// Midnight in local time. The dates the dialog writes back are compared with this value, so a time
// of day left in them would fail the comparison although the date is right.
QDateTime day(int pYear, int pMonth, int pDay)
{
    return QDateTime(QDate(pYear, pMonth, pDay), QTime(0, 0));
}

// Owns one dialog and the settings record it is filled from. A test prepares the record, the
// host's project or the registry, calls open(), works the controls it finds through ctl(), and
// then reads the results. Some of them, such as the recent states, are there to be read after
// release(), because the dialog stores them when it goes.
class OrganizerDialog : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The three dates stand in order (1, 10 and 20 March), so a test that leaves them alone
        // opens and closes without the date warning.
        prj.Date = day(2024, 3, 1);
        prj.OrderDate = day(2024, 3, 10);
        prj.DeliveryDate = day(2024, 3, 20);
        prj.State = QStringLiteral("Offer");
    }
    void TearDown() override
    {
        // The dialog stores texts and states as it goes, so it has to go while the base fixture's
        // host and registry are still in place.
        release();
        DialogsTest::TearDown();
    }

    // Made and filled as the controller does it, then shown.
    TfrmOrganizerDialog& open()
    {
        // Without this, the assignment below would build the new dialog first and destroy the old
        // one afterwards, and the new one could miss what the old one stores as it goes.
        release();
        form = std::make_unique<TfrmOrganizerDialog>();
        // The globals get a bare pointer while the fixture keeps ownership, which is why release()
        // has to clear it again.
        global().setMainForm(form.get());
        form->setPrjSettings(&prj);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Focus changes (leaving a field) need the window active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    void release()
    {
        // The dialog is destroyed while it is still registered as the main form; the registration
        // goes straight after, so no dangling pointer stays behind for the next test step.
        form.reset();
        // global() dereferences the unit's pointer, so the call is made only while the fixture
        // still has its globals.
        if (globals)
            global().setMainForm(nullptr);
    }
    // Looks a control up by object name in the dialog open at the moment. The pointer dies with
    // that dialog, so it must be fetched again after release() or another open().
    template <class T>
    T* ctl(const char* pName)
    {
        return part<T>(form.get(), pName);
    }
    void showPage(const char* pName)
    {
        auto* tabs = ctl<QTabWidget>("pcMain");
        tabs->setCurrentWidget(ctl<QWidget>(pName));
    }
    QComboBox* states() { return ctl<QComboBox>("cbPrjState"); }
    // Enters a state and leaves the box with Tab, as a user does.
    void enterState(const QString& pText)
    {
        // The Tab at the end matters: losing the focus is what trims the text and moves the state
        // to the top of the list, so typing alone would leave the list as it was.
        states()->setFocus();
        // The typed keys replace the selected text; otherwise they would be added to the state
        // already shown, giving something like "OfferOrder".
        states()->lineEdit()->selectAll();
        QTest::keyClicks(states(), pText);
        QTest::keyClick(states(), Qt::Key_Tab);
    }
    // One step of the day, down or up, in the focused date edit.
    void stepDay(QDateEdit* pEdit, Qt::Key pKey)
    {
        pEdit->setFocus();
        // An arrow key steps the section the cursor is in, so the day is chosen first; otherwise
        // the step could change the month or the year.
        pEdit->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(pEdit, pKey);
    }
    void storeStates(const QStringList& pStates)
    {
        // PrjState0 is the top of the list, so the order of the argument is the order the box
        // shows.
        for (int k = 0; k < pStates.size(); ++k)
            reg().setSettingKey(QStringLiteral("Recent"), QStringLiteral("PrjState%1").arg(k), pStates[k]);
    }
    QStringList storedStates()
    {
        // Reads five places, the number the dialog keeps. An empty string means the place was
        // written empty; one never written reads as kNone.
        QStringList values;
        for (int k = 0; k < 5; ++k)
            values.append(setting(QStringLiteral("Recent"), QStringLiteral("PrjState%1").arg(k)));
        return values;
    }

    // Declared before the dialog, so it outlives it, and one record serves several open() calls
    // within a test.
    TOrgPrjSettings prj;
    std::unique_ptr<TfrmOrganizerDialog> form;
};

TEST_F(OrganizerDialog, FilledFromTheProjectWithoutAnnouncingAnEdit)
{
    // A reference to the host's live record, not a copy: the expectations below compare the fields
    // with what the project holds after filling.
    host::ProjectSettingsData& settings = project().settings;
    settings.projectName = QStringLiteral("Office Keller");
    settings.projectNumber = QStringLiteral("PRJ7");
    settings.personInCharge = QStringLiteral("Anna Muster");
    settings.externalRefNumber = QStringLiteral("EXT-1");
    settings.externalRefText = QStringLiteral("Tender 4");
    settings.description = QStringLiteral("Two floors\nwith kitchen");
    project().fileName = QStringLiteral("/projects/keller.xqb");
    project().created = QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15));
    storeStates({"Order", "Offer"});
    clearBus();
    open();

    EXPECT_EQ(ctl<QLineEdit>("edtPrjName")->text(), settings.projectName);
    EXPECT_EQ(ctl<QLineEdit>("edtPrjNumber")->text(), settings.projectNumber);
    EXPECT_EQ(ctl<QLineEdit>("edtPrjPersonInCharge")->text(), settings.personInCharge);
    // The name cannot be typed here; the "Update with defaults" button is what changes it.
    EXPECT_FALSE(ctl<QLineEdit>("edtPrjPersonInCharge")->isEnabled());
    EXPECT_EQ(ctl<QLineEdit>("edtPrjExtRefNum")->text(), settings.externalRefNumber);
    EXPECT_EQ(ctl<QLineEdit>("edtPrjExtRefText")->text(), settings.externalRefText);
    EXPECT_EQ(ctl<QPlainTextEdit>("rchtxtPrjDesc")->toPlainText(), settings.description);
    EXPECT_EQ(ctl<QDateEdit>("edtPrjDate")->date(), QDate(2024, 3, 1));
    EXPECT_EQ(ctl<QDateEdit>("edtPrjOrderDate")->date(), QDate(2024, 3, 10));
    EXPECT_EQ(ctl<QDateEdit>("edtPrjDeliveryDate")->date(), QDate(2024, 3, 20));
    EXPECT_EQ(states()->currentText(), QStringLiteral("Offer"));
    // The project's state is second in the stored list and stays there: filling selects it but
    // does not move it to the top, as leaving the box would.
    EXPECT_EQ(items(states()), (QStringList{"Order", "Offer"}));
    EXPECT_EQ(ctl<QLineEdit>("edtPrjFile")->text(), QStringLiteral("/projects/keller.xqb"));
    EXPECT_TRUE(ctl<QLineEdit>("edtPrjFile")->isReadOnly());
    // Checks just the minutes and seconds of 09:30:15, since the form of the date and of the hour
    // may depend on the locale.
    EXPECT_TRUE(ctl<QLineEdit>("edtPrjCreateDate")->text().contains(QStringLiteral("30:15")));
    EXPECT_TRUE(ctl<QDateEdit>("edtPrjOrderDate")->calendarPopup());
    EXPECT_EQ(ctl<QComboBox>("cbxCurrenecies")->currentText(), QStringLiteral("EUR"));

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Organizer"));
    EXPECT_EQ(ctl<QLabel>("lblVersion")->text(), QStringLiteral("Organizer v") + moduleProductVersion());
    // Guards the line above, which an empty version would also pass with the bare "Organizer v".
    EXPECT_FALSE(moduleProductVersion().isEmpty());
    EXPECT_EQ(ctl<QToolButton>("btnSetupPrjNum")->toolTip(), QStringLiteral("Setup project number generation"));
    EXPECT_EQ(ctl<QToolButton>("btnUpdateOIC")->toolTip(), QStringLiteral("Update with defaults"));
    EXPECT_EQ(editedCount(), 0) << "filling is no edit";
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();

    for (const char* page : {"tshtOverview", "tshtInformation", "tshtContact", "tshtText"}) {
        showPage(page);
        testenv::saveScreenshot(form.get(), QStringLiteral("org_dialog-") + QString::fromLatin1(page));
    }
}

// The header is written to two places: names, references and description go into the host's
// project settings, dates and state into the record passed in.
TEST_F(OrganizerDialog, WrittenBackIntoTheHostAndTheProjectsDates)
{
    open();
    // Drops whatever opening and showing put on the bus, so the counts below start at zero.
    clearBus();
    // One character in each of the two fields, so two changes of text make exactly two messages.
    type(ctl<QLineEdit>("edtPrjName"), QStringLiteral("N"));
    type(ctl<QLineEdit>("edtPrjNumber"), QStringLiteral("7"));
    EXPECT_EQ(editedCount(), 2);
    type(ctl<QLineEdit>("edtPrjExtRefNum"), QStringLiteral("E-9"));
    type(ctl<QLineEdit>("edtPrjExtRefText"), QStringLiteral("Ref"));
    QTest::keyClicks(ctl<QPlainTextEdit>("rchtxtPrjDesc"), QStringLiteral("Desc"));
    EXPECT_EQ(editedCount(), 2) << "the references and the description announce nothing";
    stepDay(ctl<QDateEdit>("edtPrjDate"), Qt::Key_Up);
    enterState(QStringLiteral("Order"));
    // The day step and the new state add to the two from before. It is a lower bound, because
    // typing a state changes its text several times.
    EXPECT_GE(editedCount(), 4);

    // The controller's writing back is called directly, so the dialog needs no closing and stays
    // open for the checks.
    form->updatePrjSettings(&prj);
    const host::ProjectSettingsData& settings = project().settings;
    EXPECT_EQ(settings.projectName, QStringLiteral("N"));
    EXPECT_EQ(settings.projectNumber, QStringLiteral("7"));
    EXPECT_EQ(settings.externalRefNumber, QStringLiteral("E-9"));
    EXPECT_EQ(settings.externalRefText, QStringLiteral("Ref"));
    EXPECT_EQ(settings.description, QStringLiteral("Desc"));
    // One step up from 1 March, still at midnight.
    EXPECT_EQ(prj.Date, day(2024, 3, 2));
    EXPECT_EQ(prj.State, QStringLiteral("Order"));
    // The two untouched dates make the round trip through their date edits without losing or
    // gaining anything.
    EXPECT_EQ(prj.OrderDate, day(2024, 3, 10));
    EXPECT_EQ(prj.DeliveryDate, day(2024, 3, 20));
    EXPECT_EQ(node("/addresses/account/deviantContact"), QStringLiteral("1")) << "the contacts are stored";
}

// Walks the two dates past each other. A warning belongs to a change that leaves the delivery
// before the order; equal dates are accepted, and so is a wrong pair that was there on filling.
TEST_F(OrganizerDialog, TheDateWarningFollowsACommittedEarlierDeliveryDate)
{
    // Filling with an earlier delivery warns nobody.
    prj.DeliveryDate = day(2024, 3, 11);
    // One day after the delivery on 11 March, so the pair is wrong from the start and the first
    // step down makes it equal.
    prj.OrderDate = day(2024, 3, 12);
    open();
    EXPECT_EQ(boxes.count(), 0);
    stepDay(ctl<QDateEdit>("edtPrjOrderDate"), Qt::Key_Down); // both on 11 March: accepted
    EXPECT_EQ(boxes.count(), 0);
    stepDay(ctl<QDateEdit>("edtPrjOrderDate"), Qt::Key_Up); // 12 March, delivery on 11 March
    EXPECT_EQ(boxTexts(), QStringList{kDateWarning});
    auto* delivery = ctl<QDateEdit>("edtPrjDeliveryDate");
    // Delivery goes to 10 March against an order date of 12 March: the second box.
    stepDay(delivery, Qt::Key_Down);
    EXPECT_EQ(boxes.count(), 2) << "once per change";
    // Back on 11 March the delivery is still a day early, so even a step in the right direction
    // warns, which makes three. The next step reaches 12 March and adds none.
    stepDay(delivery, Qt::Key_Up);
    stepDay(delivery, Qt::Key_Up); // 12 March: equal
    EXPECT_EQ(boxes.count(), 3);

    // Typing warns when the field gives the date up, not at every key.
    delivery->setFocus();
    // With the day section selected, the two digits replace the day and leave month and year
    // alone.
    delivery->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(delivery, QStringLiteral("05"));
    EXPECT_EQ(boxes.count(), 3);
    // Moving the focus away commits the typed 5 March, and only then is it compared with 12 March:
    // the fourth box.
    ctl<QLineEdit>("edtPrjName")->setFocus();
    EXPECT_EQ(delivery->date(), QDate(2024, 3, 5));
    EXPECT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxTexts().last(), kDateWarning);
}

// The keys typed into the state box, then the text it shows and the list it holds once the focus
// has left it.
struct StateCase {
    const char* name;
    QString typed;
    QString text;
    QStringList list;
};

class StateEntry : public OrganizerDialog, public ::testing::WithParamInterface<StateCase> {};

// Starts from the same three stored states in each case, with the project's "Offer" already on
// top.
TEST_P(StateEntry, LeavingTheBoxPutsTheStateFirst)
{
    const StateCase& c = GetParam();
    storeStates({"Offer", "Order", "Delivered"});
    open();
    enterState(c.typed);
    EXPECT_EQ(states()->currentText(), c.text);
    EXPECT_EQ(items(states()), c.list);
}

// "  Quote  " is trimmed and becomes a fourth entry on top. "delivered" matches "Delivered"
// whatever the case, so the old spelling is replaced and the list stays at three. Blanks trim to
// nothing: the list is unchanged and the blanks stay in the box. The names become part of the test
// names, where GoogleTest takes no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    States, StateEntry,
    ::testing::Values(StateCase{"trimmedNewState", "  Quote  ", "Quote", {"Quote", "Offer", "Order", "Delivered"}},
                      StateCase{"alreadyFirst", "Offer", "Offer", {"Offer", "Order", "Delivered"}},
                      StateCase{"otherLetterCase", "delivered", "delivered", {"delivered", "Offer", "Order"}},
                      StateCase{"onlyBlanks", "   ", "   ", {"Offer", "Order", "Delivered"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The open list may grow beyond five; the cut comes with storing. Five stored and two entered make
// seven, of which S7, S6, S1, S2 and S3 are kept while S4 and S5 drop out. The project's own
// "Offer" is not counted, because filling adds nothing to the list.
TEST_F(OrganizerDialog, FiveRecentStatesAreStoredWhenTheDialogGoes)
{
    storeStates({"S1", "S2", "S3", "S4", "S5"});
    open();
    enterState(QStringLiteral("S6"));
    enterState(QStringLiteral("S7"));
    ASSERT_EQ(states()->count(), 7);
    release();
    EXPECT_EQ(storedStates(), (QStringList{"S7", "S6", "S1", "S2", "S3"}));

    // Clears the five values just stored; otherwise S2 and S3 would still be in the fourth and
    // fifth places behind A, B and C.
    reg().deleteSettingsKey(QStringLiteral("Recent"));
    storeStates({"A", "B", "C"});
    open();
    release();
    // Places without a state are written as empty strings, so a shorter list also overwrites what
    // a longer one left there.
    EXPECT_EQ(storedStates(), (QStringList{"A", "B", "C", "", ""}));
}

// Esc ends this dialog as accepted, unlike the settings and number dialogs, where it cancels. The
// close box rejects, yet the texts, states and dealer are stored all the same.
TEST_F(OrganizerDialog, EscKeepsTheEditsTheCloseBoxStillStoresTextsStatesAndDealer)
{
    open();
    QTest::keyClick(ctl<QLineEdit>("edtPrjName"), Qt::Key_Escape);
    EXPECT_EQ(form->result(), int(QDialog::Accepted));

    // The dealer is put into the registry before the dialog opens; from there it has to reach the
    // project's nodes without an edit on the contact page.
    storeContact(ContactKeys::dealer, {{K::organization, "Handel AG"}});
    open();
    ctl<TfrmTextChooser>("frmFrontText")->editor()->setPlainText(QStringLiteral("Dear customer"));
    ctl<TfrmTextChooser>("frmEndText")->editor()->setPlainText(QStringLiteral("Regards"));
    enterState(QStringLiteral("Lost"));
    form->close();
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    // The project and the registry are read after the dialog is destroyed, since part of the
    // storing happens only then.
    release();
    EXPECT_EQ(node("/texts/front_text_ph"), QStringLiteral("Dear customer"));
    EXPECT_EQ(node("/texts/end_text_ph"), QStringLiteral("Regards"));
    EXPECT_EQ(setting(QStringLiteral("Recent"), QStringLiteral("PrjState0")), QStringLiteral("Lost"));
    EXPECT_EQ(node("/addresses/dealer/organization"), QStringLiteral("Handel AG"));

    // Reopened, the texts come back from the project, and the placement was stored.
    open();
    EXPECT_EQ(ctl<TfrmTextChooser>("frmFrontText")->editor()->toPlainText(), QStringLiteral("Dear customer"));
    EXPECT_TRUE(reg().getFormKey(form.get()).Valid);
}

// The file name and the exists flag together give three situations: no path, a path to nothing,
// and a real file.
struct DatabaseCase {
    const char* name;
    const char* file; // in the test's folder; nullptr: no path
    bool exists;
    QString caption;
    bool hintIsPath;
};

class DatabaseLine : public OrganizerDialog, public ::testing::WithParamInterface<DatabaseCase> {};

TEST_P(DatabaseLine, NamesTheActiveDatabaseOrSaysThereIsNone)
{
    const DatabaseCase& c = GetParam();
    QString path;
    // existingFile() leaves a file on the disk, while dir.file() gives just a path, so the second
    // case names a file that is not there.
    if (c.file)
        path = c.exists ? existingFile(QString::fromLatin1(c.file)) : QString::fromStdString(dir.file(c.file));
    // Set before opening, so that the line is right from the first showing without a later change
    // of database.
    global().Rolvane()->setDatabase(path);
    open();
    auto* line = ctl<QLabel>("lblActiveDBInfo");
    EXPECT_EQ(line->text(), c.caption);
    // The caption has room for the bare file name, so the full path is in the tooltip; without a
    // database the tooltip points to the settings instead.
    EXPECT_EQ(line->toolTip(), c.hintIsPath ? path : QStringLiteral("Check Organizer settings dialog"));
}

// A path whose file is missing counts as no database at all: it gives the same caption and the
// same hint as an empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, DatabaseLine,
    ::testing::Values(
        DatabaseCase{"none", nullptr, false, "Active contact database: NO DATABASE SPECIFIED!", false},
        DatabaseCase{"missingFile", "gone.sqb", false, "Active contact database: NO DATABASE SPECIFIED!", false},
        DatabaseCase{"existingFile", "contacts.sqb", true, "Active contact database: contacts.sqb", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter works like Tab in single-line fields, and Shift+Enter goes back. The multi-line
// description has to keep the key for itself.
TEST_F(OrganizerDialog, EnterMovesOnInSingleLineFieldsAndBreaksTheLineInTheDescription)
{
    open();
    auto* name = ctl<QLineEdit>("edtPrjName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), ctl<QLineEdit>("edtPrjNumber"));
    QTest::keyClick(form->focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form->focusWidget(), name);

    auto* description = ctl<QPlainTextEdit>("rchtxtPrjDesc");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("one"));
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, QStringLiteral("two"));
    EXPECT_EQ(description->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(form->focusWidget(), description);

    // The state box takes no entry of its own and presses no button.
    states()->setFocus();
    states()->lineEdit()->selectAll();
    // The trailing blank shows the trimming: the box holds "Draft ", the list gets "Draft".
    QTest::keyClicks(states(), QStringLiteral("Draft "));
    QTest::keyClick(states(), Qt::Key_Return);
    EXPECT_NE(form->focusWidget(), states());
    EXPECT_EQ(items(states()), QStringList{"Draft"}) << "only leaving the box adds it, trimmed";
    // Enter must not reach a default button, which would close the dialog in the middle of an
    // entry.
    EXPECT_TRUE(form->isVisible());
}

// The button takes the stored sales person into the project at once. The later writing back must
// not bring back the name the dialog was filled with.
TEST_F(OrganizerDialog, UpdateWithDefaultsShowsTheSalesPersonAndOkKeepsTheName)
{
    storeContact(ContactKeys::consultant, {{K::firstname, "Anna"}, {K::lastname, "Muster"}, {K::city, "Bern"}});
    project().settings.personInCharge = QStringLiteral("Old Name");
    open();
    showPage("tshtInformation");
    clearBus();
    QTest::mouseClick(ctl<QToolButton>("btnUpdateOIC"), Qt::LeftButton);
    EXPECT_EQ(ctl<QLineEdit>("edtPrjPersonInCharge")->text(), QStringLiteral("Anna Muster"));
    // Already in the host's settings before updatePrjSettings() runs, as is the city below.
    EXPECT_EQ(project().settings.personInCharge, QStringLiteral("Anna Muster"));
    EXPECT_EQ(project().settings.address.city, QStringLiteral("Bern"));
    // One message for the whole update, although name and address both change.
    EXPECT_EQ(editedCount(), 1);
    // Stands for OK: "Old Name" was shown on opening and must not return here.
    form->updatePrjSettings(&prj);
    EXPECT_EQ(project().settings.personInCharge, QStringLiteral("Anna Muster"));
}

// The address frame refuses editing until its page has been shown, so filling it in the background
// is not taken for an edit.
TEST_F(OrganizerDialog, TheContactPageReportsAddressEditsOnceShown)
{
    open();
    auto* contact = ctl<TfrmContact>("frmeContact");
    EXPECT_FALSE(contact->frmAddress->AllowEditing());
    showPage("tshtContact");
    EXPECT_TRUE(contact->frmAddress->AllowEditing());
    clearBus();
    // A single character, so that one change gives exactly one message.
    type(field(contact->frmAddress, K::lastname), QStringLiteral("K"));
    EXPECT_EQ(editedCount(), 1);
}

// Both halves use whole pixels, and an odd pixel goes to the lower one: a page 401 high gives 200
// to the front text and 201 to the end text.
TEST_F(OrganizerDialog, TheTextPageIsSplitInHalves)
{
    open();
    showPage("tshtText");
    form->resize(form->width(), form->height() + 41);
    // Lets the pending resize events run, so the geometry read below belongs to the new height.
    QTest::qWait(0);
    auto* page = ctl<QWidget>("tshtText");
    auto* front = ctl<TfrmTextChooser>("frmFrontText");
    auto* end = ctl<TfrmTextChooser>("frmEndText");
    EXPECT_EQ(front->geometry(), QRect(0, 0, page->width(), page->height() / 2));
    EXPECT_EQ(end->geometry(), QRect(0, page->height() / 2, page->width(), page->height() - page->height() / 2));
    EXPECT_TRUE(front->findChild<QGroupBox*>()->title().contains(QStringLiteral("Front text")));
    EXPECT_EQ(end->findChild<QGroupBox*>()->title(), QStringLiteral(" End Text "));
    EXPECT_EQ(front->findChild<QToolButton*>(QStringLiteral("btnGetText"))->text(), QStringLiteral("..."));
}

// OK in the number dialog stores the rule for numbers but leaves the number of the open project
// alone.
TEST_F(OrganizerDialog, TheProjectNumberDialogOpensOwnedByItAndChangesNoField)
{
    open();
    const QString number = ctl<QLineEdit>("edtPrjNumber")->text();
    // Has to be in place before the click: the click runs the modal dialog's own loop and returns
    // after that dialog has ended.
    WhenModal<TfrmSetPrjNum> numbers([&](TfrmSetPrjNum& pDialog) {
        EXPECT_EQ(pDialog.parentWidget(), form.get());
        QTest::mouseClick(pDialog.findChild<QPushButton*>(QStringLiteral("tbtnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(ctl<QToolButton>("btnSetupPrjNum"), Qt::LeftButton);
    // Without this check a dialog that did not open would pass, since the field would be unchanged
    // in that case too.
    EXPECT_TRUE(numbers.ran());
    EXPECT_EQ(ctl<QLineEdit>("edtPrjNumber")->text(), number);
    // The default format is now in the registry, which shows that OK really took effect.
    EXPECT_EQ(setting("setup", "NIFormat"), QStringLiteral("PRJ#"));
}

TEST_F(OrganizerDialog, TheTextComposerOpensOwnedByIt)
{
    // Uses the real contact manager, not the fake, because the composer needs a database with text
    // blocks. Nothing below makes sense if registering fails, hence the assertion.
    ASSERT_TRUE(registerModule(rolvaneModule()));
    clienttest::TContactFile database(dir);
    database.addTextBlock(QStringLiteral("en"), QStringLiteral("Greeting"), QStringLiteral("Dear customer,"));
    global().Rolvane()->setDatabase(database.path());
    open();
    showPage("tshtText");
    WhenModal<TfrmTextItemEditor> composer([&](TfrmTextItemEditor& pComposer) {
        EXPECT_EQ(pComposer.parentWidget(), form.get());
        // Ends the modal loop; without it the click below would not return.
        pComposer.reject();
    });
    QTest::mouseClick(ctl<TfrmTextChooser>("frmFrontText")->findChild<QToolButton*>(QStringLiteral("btnGetText")),
                      Qt::LeftButton);
    EXPECT_TRUE(composer.ran());
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

// The dialogs take only the family from the message box font; the point size stays that of the
// application.
TEST_F(OrganizerDialog, FormsTakeTheMessageBoxFontsFaceAndLeaveTheApplicationsFont)
{
    const QFont applicationFont = QApplication::font();
    const QFont boxFont = QApplication::font("QMessageBox");
    QFont themed = boxFont;
    // The family need not be installed: QFont::family() gives the requested name, not that of the
    // font found for it.
    themed.setFamily(QStringLiteral("Themed Box Face"));
    QApplication::setFont(themed, "QMessageBox");
    // Application fonts hold for the whole process, so the old one is put back on every way out;
    // otherwise later tests would run with the changed face.
    const auto restore = qScopeGuard([&] { QApplication::setFont(boxFont, "QMessageBox"); });
    open();
    // Built after the font change and not shown: the font must be in place once the constructor is
    // done.
    TfrmORGSetup settings;
    TfrmSetPrjNum numbers;
    TfrmTextItemEditor composer;
    for (QWidget* window : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(&settings),
                            static_cast<QWidget*>(&numbers), static_cast<QWidget*>(&composer)}) {
        EXPECT_EQ(window->font().family(), QStringLiteral("Themed Box Face")) << window->metaObject()->className();
        EXPECT_EQ(window->font().pointSizeF(), applicationFont.pointSizeF());
    }
    EXPECT_EQ(ctl<QLineEdit>("edtPrjName")->font().family(), QStringLiteral("Themed Box Face"));
    EXPECT_EQ(QApplication::font(), applicationFont) << "the host's windows keep theirs";
}

// Does not use open(), because the error comes out of the filling and has to be caught right
// there.
TEST_F(OrganizerDialog, WithoutAProjectFillingRaisesTheHostsError)
{
    ASSERT_TRUE(host->app.closeProject());
    form = std::make_unique<TfrmOrganizerDialog>();
    try {
        form->setPrjSettings(&prj);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // The host's own message has to reach the caller, who can then show it.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("No project is open."))) << e.what();
    }
    // Destroys a dialog that was never filled, still without a project. The box count comes after
    // it, so a complaint raised on the way out would be caught as well.
    release();
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

} // namespace
