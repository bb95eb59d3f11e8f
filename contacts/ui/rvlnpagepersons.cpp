/*
 * Builds one tab that shows and edits a person of an address, backed by the local database or, in
 * server mode, by a row fetched from the server. Everything ends in loadPerson: choosing an
 * address, clicking the list, creating, importing, moving and a successful save all go through it
 * to refill the editors. The open person's id, its address and the unsaved-edit flag live in the
 * window's shared state, not in the page. User edits raise that flag, and savePerson writes only
 * while it is set. FFilling keeps the page's own filling from counting as an edit.
 */
#include "contacts/ui/rvlnpagepersons.h"

#include "contacts/data/ServerFragment.h"
#include "contacts/data/rvlnPersonStore.h"
#include "contacts/data/rvlnSlotGuard.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/runtime/rvlnLanguages.h"
#include "contacts/ui/rvlnPageParts.h"
#include "contacts/ui/rvlnRecordList.h"
#include "contacts/ui/rvlnimport.h"
#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnsearch.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace rvln;
using rvlnpages::makeButton;
using rvlnpages::makeEdit;
using rvlnpages::tr_;

// The signals are connected last, so building the widgets raises no edit flag. Adding the gender
// items, for example, already moves that combo from index -1 to 0.
TRvln_PersonsPage::TRvln_PersonsPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    auto* layout = new QVBoxLayout(pTab);
    auto* grid = new QGridLayout;
    edtPersonForename = makeEdit(pTab, grid, 0, 0, "edtPersonForename", "First Name");
    edtPersonName = makeEdit(pTab, grid, 0, 2, "edtPersonName", "Last Name");
    edtTitle = makeEdit(pTab, grid, 1, 0, "edtTitle", "Title");
    edtSalutation1 = makeEdit(pTab, grid, 1, 2, "edtSalutation1", "Salutation");
    edtJob = makeEdit(pTab, grid, 2, 0, "edtJob", "Job");
    edtDepartment = makeEdit(pTab, grid, 2, 2, "edtDepartment", "Department");

    grid->addWidget(new QLabel(tr_("Gender"), pTab), 3, 0);
    cbGender = new QComboBox(pTab);
    cbGender->setObjectName(QStringLiteral("cbGender"));
    // The position in this list is the stored value: loadPerson casts the gender to an index and
    // savePerson casts the index back. Reordering or inserting entries would change the meaning of
    // existing records.
    cbGender->addItems({tr_("Unknown"), tr_("Female"), tr_("Male")});
    grid->addWidget(cbGender, 3, 1);
    auto* birthday = new QHBoxLayout;
    chkbxBirthday = new QCheckBox(tr_("Birthday"), pTab);
    chkbxBirthday->setObjectName(QStringLiteral("chkbxBirthday"));
    chkbxBirthday->setToolTip(tr_("Save person's birth date"));
    pickerBirthday = new QDateEdit(pTab);
    pickerBirthday->setObjectName(QStringLiteral("pickerBirthday"));
    // The user's short date form.
    pickerBirthday->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    pickerBirthday->setCalendarPopup(true);
    birthday->addWidget(chkbxBirthday);
    birthday->addWidget(pickerBirthday, 1);
    // The check box and the date picker share one cell that spans columns 2 and 3, the label and
    // editor columns of the right half.
    grid->addLayout(birthday, 3, 2, 1, 2);
    grid->addWidget(new QLabel(tr_("Language"), pTab), 4, 0);
    cbLanguage = new QComboBox(pTab);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    grid->addWidget(cbLanguage, 4, 1);
    edtPhone1 = makeEdit(pTab, grid, 5, 0, "edtPhone1", "Phone 1");
    edtPhone2 = makeEdit(pTab, grid, 5, 2, "edtPhone2", "Phone 2");
    edtPhone3 = makeEdit(pTab, grid, 6, 0, "edtPhone3", "Phone 3");
    edtFax = makeEdit(pTab, grid, 6, 2, "edtFax", "Fax");
    edtEMail1 = makeEdit(pTab, grid, 7, 0, "edtEMail1", "E-mail 1");
    edtEMail2 = makeEdit(pTab, grid, 7, 2, "edtEMail2", "E-mail 2");
    layout->addLayout(grid);

    auto* listLabel = new QLabel(tr_("Persons at address"), pTab);
    listLabel->setObjectName(QStringLiteral("lblPersonList"));
    layout->addWidget(listLabel);
    auto* list = new QTableWidget(pTab);
    list->setObjectName(QStringLiteral("sgPersons"));
    layout->addWidget(list, 1);
    auto* memo = new QPlainTextEdit(pTab);
    memo->setObjectName(QStringLiteral("memoPersonDetails"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setMaximumHeight(70);
    layout->addWidget(memo);

    auto* buttons = new QHBoxLayout;
    // The object names are more than labels: showAddressPersons finds the New and Import buttons
    // again by these strings, so a rename must be made in both places.
    QPushButton* search = makeButton(pTab, "btnChoosePersonID", "Search", "Choose existing person");
    QPushButton* move = makeButton(pTab, "btnAssignPersonToAddress", "...", "Assign this person to another address");
    QPushButton* create = makeButton(pTab, "btnNewPerson", "New", "Create new person");
    QPushButton* import = makeButton(pTab, "btnImportPerson", "Import", "Import person");
    QPushButton* erase = makeButton(pTab, "btnDeletePerson", "Delete", "Remove this person");
    QPushButton* more = makeButton(pTab, "btnPersonMore", "More >>");
    QPushButton* commit = makeButton(pTab, "btnCommitAll03", "Commit");
    for (QPushButton* b : {search, move, create, import, erase, more})
        buttons->addWidget(b);
    // The stretch separates the record commands from Commit, which is therefore left out of the
    // loop above and sits at the right edge.
    buttons->addStretch();
    buttons->addWidget(commit);
    layout->addLayout(buttons);

    rvlnpages::onClick(search, this, &TRvln_PersonsPage::btnChoosePersonIDClick);
    rvlnpages::onClick(move, this, &TRvln_PersonsPage::btnAssignPersonToAddressClick);
    rvlnpages::onClick(create, this, &TRvln_PersonsPage::btnNewPersonClick);
    rvlnpages::onClick(import, this, &TRvln_PersonsPage::btnImportPersonClick);
    rvlnpages::onClick(erase, this, &TRvln_PersonsPage::btnDeletePersonClick);
    rvlnpages::onClick(more, this, &TRvln_PersonsPage::btnPersonMoreClick);
    for (QLineEdit* e : edits())
        connectGuarded(e, &QLineEdit::textChanged, this, [this] { setPersonChangedFlag(); });
    for (QComboBox* c : {cbGender, cbLanguage})
        connectGuarded(c, &QComboBox::currentIndexChanged, this, [this] { setPersonChangedFlag(); });
    connectGuarded(pickerBirthday, &QDateEdit::dateChanged, this, [this] { setPersonChangedFlag(); });
    // The clicked signal comes only from the user, not from setChecked, so loading a person does
    // not run this handler.
    connectGuarded(chkbxBirthday, &QCheckBox::clicked, this, [this] { chkbxBirthdayClick(); });
    connectGuarded(list, &QTableWidget::cellClicked, this, [this] { guardSlot([this] { sgPersonsClick(); }); });
}

// The single list of line edits used for connecting the change signal, for emptying and for
// switching read-only. A new text field has to be added here, and also in loadPerson and
// savePerson, which name each field themselves.
QList<QLineEdit*> TRvln_PersonsPage::edits() const
{
    return {edtPersonForename, edtPersonName, edtTitle, edtSalutation1, edtJob, edtDepartment,
            edtPhone1,         edtPhone2,     edtPhone3, edtFax,        edtEMail1, edtEMail2};
}

// The commands that create, delete, move or import a person test this first. Both conditions must
// hold: a local database and one not opened read-only.
bool TRvln_PersonsPage::writable() const
{
    return !FMain.serverMode() && !FMain.state().FReadOnly;
}

// Called for every change signal, also those caused by setText during a fill. FFilling filters
// those out; in server mode the flag is never raised, as nothing can be written.
void TRvln_PersonsPage::setPersonChangedFlag()
{
    if (!FFilling && !FMain.serverMode())
        FMain.state().FPersonChanged = true;
}

void TRvln_PersonsPage::chkbxBirthdayClick()
{
    // The date can be edited only while it would be stored: with the box unchecked, savePerson
    // writes an invalid date whatever the picker shows.
    pickerBirthday->setEnabled(chkbxBirthday->isChecked() && writable());
    setPersonChangedFlag();
}

void TRvln_PersonsPage::fillLanguageList()
{
    // Without the blocker, clearing and refilling would emit index changes and mark the open
    // person as edited, because FFilling is not set here.
    const QSignalBlocker block(cbLanguage);
    cbLanguage->clear();
    for (const TLanguageEntry& entry : languageEntries())
        cbLanguage->addItem(entry.Text, int(entry.Value));
    cbLanguage->setCurrentIndex(0);
}

// Puts every editor back to its neutral value without raising the edit flag. It ends with FFilling
// false, so it must not be called in the middle of another fill.
void TRvln_PersonsPage::emptyEditors()
{
    FFilling = true;
    for (QLineEdit* e : edits())
        e->clear();
    cbGender->setCurrentIndex(0);
    cbLanguage->setCurrentIndex(0);
    chkbxBirthday->setChecked(false);
    pickerBirthday->setDate(QDate::currentDate());
    FFilling = false;
}

// Tries the address's first person and returns true when one was loaded. Otherwise the page is
// emptied but remembers the address, so that New can still create a person there. An id below 1 or
// a closed database returns false and changes nothing.
bool TRvln_PersonsPage::showAddressPersons(qint32 pAddressID)
{
    if (pAddressID < 1 || !FMain.database().connected())
        return false;
    const qint64 person = firstPersonOf(FMain.database(), pAddressID);
    if (loadPerson(qint32(person)))
        return true;
    clearPerson();
    // clearPerson leaves the address id alone, so the empty address is recorded here;
    // btnNewPersonClick reads it to know where the new person belongs.
    FMain.state().FPersonAddressID = pAddressID;
    FMain.writePersonDetails(pAddressID);
    FMain.enableEditors(esNoPerson);
    // Comes after enableEditors so that this setting is the one that stands: an address without
    // persons must still offer the two ways to add one.
    for (const char* name : {"btnNewPerson", "btnImportPerson"})
        if (auto* b = FTab->findChild<QPushButton*>(QString::fromLatin1(name)))
            b->setEnabled(writable());
    return false;
}

// Reads the person first and touches the editors only once it is found; otherwise the page is
// cleared and false returned. Pending edits are overwritten, so a caller that wants them kept must
// run savePerson before.
bool TRvln_PersonsPage::loadPerson(qint32 pPersonID)
{
    TRvln_MainState& state = FMain.state();
    SqliteDatabase& db = FMain.database();
    std::optional<TPersonData> person;
    if (db.connected()) {
        if (odbc::OdbcConnection* server = FMain.serverConnection()) {
            // The query text itself comes from the local database, so that database must be open
            // in server mode too.
            const QString query = serverFragmentRowQuery(readServerFragment(db, "SearchPerson"), "PersonID");
            if (const std::optional<odbc::Row> row = server->firstRow(query, pPersonID))
                person = serverPerson(pPersonID, *row);
        } else {
            person = readPerson(db, pPersonID);
        }
    }
    if (!person) {
        clearPerson();
        return false;
    }
    FFilling = true;
    state.FPersonIDText = QString::number(pPersonID);
    state.FPersonAddressID = qint32(person->AddressID);
    edtPersonName->setText(person->Name);
    edtPersonForename->setText(person->Forename);
    edtTitle->setText(person->Title);
    edtSalutation1->setText(person->Salutation1);
    edtJob->setText(person->Job);
    edtDepartment->setText(person->Department);
    cbGender->setCurrentIndex(int(person->Gender));
    chkbxBirthday->setChecked(person->Birthdate.isValid());
    // A person without a birth date gets an unchecked box and today's date as a mere starting
    // value; the box, not the picker, says whether a date exists.
    pickerBirthday->setDate(person->Birthdate.isValid() ? person->Birthdate : QDate::currentDate());
    cbLanguage->setCurrentIndex(0);
    // A language code that is not in the list gives a negative index, which is raised to 0, so the
    // first entry is shown.
    cbLanguage->setCurrentIndex(std::max(0, languageEntryOfCode(languageEntries(), person->Language)));
    edtPhone1->setText(person->Phone1);
    edtPhone2->setText(person->Phone2);
    edtPhone3->setText(person->Phone3);
    edtFax->setText(person->Fax);
    edtEMail1->setText(person->EMail1);
    edtEMail2->setText(person->EMail2);
    FFilling = false;
    FMain.enableEditors(esAll);
    // Set on every load, in both directions, so the fields become writable again when a local
    // person follows a server one.
    for (QLineEdit* e : edits())
        e->setReadOnly(FMain.serverMode());
    // The details and the person list come from the local database and are left alone in server
    // mode.
    if (!FMain.serverMode()) {
        FMain.writePersonDetails(state.FPersonAddressID);
        if (TRvln_RecordList* list = FMain.recordList(TRecordList::Persons))
            list->fill(personListRows(db, state.FPersonAddressID), state.FPersonIDText);
    }
    state.FPersonChanged = false;
    // Brings the window to the person's address when another one is open. With person address 12
    // and address text "12" nothing is reloaded; with "3" address 12 is loaded.
    if (!FMain.serverMode() && state.FPersonAddressID >= 0 &&
        state.FAddressIDText != QString::number(state.FPersonAddressID))
        FMain.loadAddress(state.FPersonAddressID);
    FMain.setStatusText(tr_("Edit person %d.").replace(QStringLiteral("%d"), QString::number(pPersonID)));
    return true;
}

// Returns true also when there was nothing to write, so callers can read true as leave to move on.
// After a write the person is loaded again, which refreshes the list and, after a move, the
// address.
bool TRvln_PersonsPage::savePerson()
{
    TRvln_MainState& state = FMain.state();
    if (!state.FPersonChanged || state.FPersonIDText.isEmpty())
        return true;
    if (FMain.serverMode()) {
        state.FPersonChanged = false;
        return true;
    }
    TPersonData person;
    person.PersonID = state.FPersonIDText.toLongLong();
    // The address comes from the shared state, not from an editor; btnAssignPersonToAddressClick
    // relies on this to move a person.
    person.AddressID = state.FPersonAddressID;
    person.Name = edtPersonName->text();
    person.Forename = edtPersonForename->text();
    person.Title = edtTitle->text();
    person.Salutation1 = edtSalutation1->text();
    person.Job = edtJob->text();
    person.Department = edtDepartment->text();
    // A combo without a selection has index -1, which is stored as 0, the first entry.
    person.Gender = TGender(cbGender->currentIndex() < 0 ? 0 : cbGender->currentIndex());
    person.Birthdate = chkbxBirthday->isChecked() ? pickerBirthday->date() : QDate();
    // Only the first two characters of the shown entry are stored, as the code that loadPerson
    // looks up again.
    person.Language = cbLanguage->currentText().left(2);
    person.Phone1 = edtPhone1->text();
    person.Phone2 = edtPhone2->text();
    person.Phone3 = edtPhone3->text();
    person.Fax = edtFax->text();
    person.EMail1 = edtEMail1->text();
    person.EMail2 = edtEMail2->text();
    try {
        runUpdate([&] { writePerson(FMain.database(), person); });
    } catch (const std::exception& e) {
        // The flag stays set and the editors keep their text, so the save can be tried again.
        showMessage(operationErrorText(e));
        return false;
    }
    state.FPersonChanged = false;
    loadPerson(qint32(person.PersonID));
    return true;
}

void TRvln_PersonsPage::clearPerson()
{
    FMain.state().FPersonIDText.clear();
    emptyEditors();
    FMain.state().FPersonChanged = false;
    if (TRvln_RecordList* list = FMain.recordList(TRecordList::Persons))
        list->clear();
}

void TRvln_PersonsPage::btnNewPersonClick()
{
    if (!writable())
        return;
    if (FMain.state().FPersonAddressID < 0) {
        showMessage(tr_("Please choose an address first."));
        return;
    }
    const qint64 id = runUpdate([this] { return newPerson(FMain.database(), FMain.state().FPersonAddressID); });
    loadPerson(qint32(id));
}

// Creates an empty person through the New command, then fills the editors as a user would.
// FFilling is false here, so each changed text raises the edit flag that savePerson needs. Fields
// not named here keep the new record's values.
void TRvln_PersonsPage::importPerson(const TVCardImportPerson& pPerson)
{
    btnNewPersonClick();
    if (FMain.state().FPersonIDText.isEmpty())
        return;
    edtPersonName->setText(trimBlanks(pPerson.Name));
    edtPersonForename->setText(trimBlanks(pPerson.Forename));
    edtTitle->setText(trimBlanks(pPerson.Title));
    edtJob->setText(trimBlanks(pPerson.Job));
    edtPhone1->setText(trimBlanks(pPerson.Phone[0]));
    edtPhone2->setText(trimBlanks(pPerson.Phone[1]));
    edtPhone3->setText(trimBlanks(pPerson.Phone[2]));
    edtEMail1->setText(trimBlanks(pPerson.EMail[0]));
    edtEMail2->setText(trimBlanks(pPerson.EMail[1]));
    savePerson();
}

void TRvln_PersonsPage::btnDeletePersonClick()
{
    TRvln_MainState& state = FMain.state();
    if (!writable() || state.FPersonIDText.isEmpty())
        return;
    if (!askOkCancel(tr_("Delete this person?")))
        return;
    // The id is read from the state before showAddressPersons replaces it with the address's next
    // first person.
    runUpdate([&] { deletePerson(FMain.database(), state.FPersonIDText.toLongLong()); });
    if (showAddressPersons(state.FPersonAddressID))
        return;
    // The address has no person left: every page's editors wait for the next record.
    state.FPersonIDText.clear();
    emptyEditors();
    if (TRvln_RecordList* list = FMain.recordList(TRecordList::Persons))
        list->clear();
    FMain.enableEditors(esNoContact);
    state.FPersonChanged = false;
}

void TRvln_PersonsPage::btnChoosePersonIDClick()
{
    TRvln_SearchForm* search = FMain.searchForm();
    if (!search)
        return;
    search->setColumnMode(3);
    if (search->exec() != QDialog::Accepted)
        return;
    loadPerson(search->getResultPersonID());
}

void TRvln_PersonsPage::btnAssignPersonToAddressClick()
{
    TRvln_SearchForm* search = FMain.searchForm();
    if (!writable() || !search || FMain.state().FPersonIDText.isEmpty())
        return;
    if (search->exec() != QDialog::Accepted)
        return;
    const qint32 address = search->getResultAddressID();
    if (!askOkCancel(tr_("Assign this entry to address %d?").replace(QStringLiteral("%d"), QString::number(address))))
        return;
    // savePerson does nothing without the flag, so it is set even if no field was edited. A person
    // moved from address 3 to 12 is written with 12, together with any pending edits.
    FMain.state().FPersonAddressID = address;
    FMain.state().FPersonChanged = true;
    if (!savePerson())
        return;
    loadPerson(search->getResultPersonID());
}

void TRvln_PersonsPage::sgPersonsClick()
{
    TRvln_RecordList* list = FMain.recordList(TRecordList::Persons);
    if (!list)
        return;
    // The clicked id is read before saving, because savePerson reloads the old person and refills
    // this list.
    const QString id = list->selectedID();
    bool ok = false;
    const qint32 person = id.toInt(&ok);
    // A row without a numeric id is ignored. So is the person already open, as loading it again
    // would discard unsaved edits.
    if (!ok || id == FMain.state().FPersonIDText)
        return;
    // A failed save keeps the old person and its edits on the page.
    if (savePerson())
        loadPerson(person);
}

void TRvln_PersonsPage::btnImportPersonClick()
{
    if (!writable() || !rvlnpages::runVCardImport(FMain, vimPerson))
        return;
    TRvln_ImportForm& form = rvlnpages::importForm(FMain);
    // The import dialog can finish without a person being wanted; only then is no record created.
    if (form.addPerson())
        importPerson(form.fieldValues().Person);
}

void TRvln_PersonsPage::btnPersonMoreClick()
{
    // Additional fields are addressed by table name and record id, so a person must be open.
    if (FMain.state().FPersonIDText.isEmpty())
        return;
    rvlnpages::showAddFields(FMain, QStringLiteral("Persons"), FMain.state().FPersonIDText.toLongLong());
}
