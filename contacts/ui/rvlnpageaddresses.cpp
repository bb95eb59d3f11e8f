/*
 * Shows one address of a contact in editors and check boxes and writes the edits back to the local
 * database. The window's shared state holds the current address ID, the contact that owns it and a
 * changed flag; loadAddress fills all three, edits raise the flag, and saveAddress writes only
 * while it is up. FFilling keeps the page's own filling from counting as an edit. Creating, moving
 * and importing an address all end in loadAddress, so the editors, the list and the details follow
 * the stored record. loadAddress overwrites the editors, so pending edits have to be saved before
 * it is called.
 */
#include "contacts/ui/rvlnpageaddresses.h"

#include "contacts/data/ServerFragment.h"
#include "contacts/data/rvlnAddressStore.h"
#include "contacts/data/rvlnSlotGuard.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnPageParts.h"
#include "contacts/ui/rvlnRecordList.h"
#include "contacts/ui/rvlnimport.h"
#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnpagepersons.h"
#include "contacts/ui/rvlnsearch.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace rvln;
using rvlnpages::makeButton;
using rvlnpages::makeEdit;
using rvlnpages::tr_;

// The signals are connected last, after the type entries exist, so building the page raises no
// changed flag. The controls carry object names because other code, showContactAddresses among it,
// finds them by name under the tab.
TRvln_AddressesPage::TRvln_AddressesPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    auto* layout = new QVBoxLayout(pTab);
    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    edtAddressName = makeEdit(pTab, grid, 0, 0, "edtAddressName", "Organization Name");
    edtStreet = makeEdit(pTab, grid, 1, 0, "edtStreet", "Street");
    edtPostcode = makeEdit(pTab, grid, 2, 0, "edtPostcode", "ZIP");
    edtPostbox = makeEdit(pTab, grid, 3, 0, "edtPostbox", "Postbox");
    edtCity = makeEdit(pTab, grid, 4, 0, "edtCity", "City");
    edtCountry = makeEdit(pTab, grid, 5, 0, "edtCountry", "Country");
    top->addLayout(grid, 2);
    auto* types = new QVBoxLayout;
    auto* typeLabel = new QLabel(tr_("Type"), pTab);
    typeLabel->setObjectName(QStringLiteral("lblAddressType"));
    types->addWidget(typeLabel);
    clbAddressType = new QListWidget(pTab);
    clbAddressType->setObjectName(QStringLiteral("clbAddressType"));
    for (const QString& item : addressTypeItems()) {
        auto* entry = new QListWidgetItem(translateText(item), clbAddressType);
        // Without ItemIsSelectable an entry can be ticked but not selected. ItemIsEnabled is the
        // flag loadAddress later takes away from types that are already in use.
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    typeLabel->setBuddy(clbAddressType);
    types->addWidget(clbAddressType);
    top->addLayout(types, 1);
    layout->addLayout(top);

    auto* listLabel = new QLabel(tr_("Addresses of Contact"), pTab);
    listLabel->setObjectName(QStringLiteral("lblAddressList"));
    layout->addWidget(listLabel);
    auto* list = new QTableWidget(pTab);
    list->setObjectName(QStringLiteral("sgAddresses"));
    // The stretch of 1 gives the table the spare height of the page; the memo below is held to 70
    // pixels.
    layout->addWidget(list, 1);
    auto* memo = new QPlainTextEdit(pTab);
    memo->setObjectName(QStringLiteral("memoAddressDetails"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setMaximumHeight(70);
    layout->addWidget(memo);

    auto* buttons = new QHBoxLayout;
    QPushButton* search = makeButton(pTab, "btnChooseAddressID", "Search", "Choose existing address");
    QPushButton* move = makeButton(pTab, "btnAssignAddressToContact", "...", "Assign this address to another Contact");
    QPushButton* create = makeButton(pTab, "btnNewAddress", "New", "Create new address");
    QPushButton* import = makeButton(pTab, "btnImportAddress", "Import", "Import address");
    QPushButton* erase = makeButton(pTab, "btnDeleteAddress", "Delete", "Remove this address");
    QPushButton* more = makeButton(pTab, "btnAddressMore", "More >>");
    QPushButton* commit = makeButton(pTab, "btnCommitAll02", "Commit");
    for (QPushButton* b : {search, move, create, import, erase, more})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(commit);
    layout->addLayout(buttons);

    rvlnpages::onClick(search, this, &TRvln_AddressesPage::btnChooseAddressIDClick);
    rvlnpages::onClick(move, this, &TRvln_AddressesPage::btnAssignAddressToContactClick);
    rvlnpages::onClick(create, this, &TRvln_AddressesPage::btnNewAddressClick);
    rvlnpages::onClick(import, this, &TRvln_AddressesPage::btnImportAddressClick);
    rvlnpages::onClick(erase, this, &TRvln_AddressesPage::btnDeleteAddressClick);
    rvlnpages::onClick(more, this, &TRvln_AddressesPage::btnAddressMoreClick);
    // textChanged also fires when code calls setText or clear, unlike textEdited. That is why each
    // filling of the editors is bracketed by FFilling.
    for (QLineEdit* e : {edtAddressName, edtStreet, edtPostcode, edtPostbox, edtCity, edtCountry})
        connectGuarded(e, &QLineEdit::textChanged, this, [this] { setAddressChangedFlag(); });
    connectGuarded(clbAddressType, &QListWidget::itemChanged, this, [this] { setAddressChangedFlag(); });
    // The row and column of the click are dropped; sgAddressesClick asks the list driver for the
    // selected ID instead.
    connectGuarded(list, &QTableWidget::cellClicked, this, [this] { guardSlot([this] { sgAddressesClick(); }); });
}

// Both conditions must hold: the window works on its local database, and that database is not
// opened read-only. The commands that change records ask this first.
bool TRvln_AddressesPage::writable() const
{
    return !FMain.serverMode() && !FMain.state().FReadOnly;
}

// Raises the flag and never lowers it; loading, saving and clearing do that. In server mode edits
// are not recorded at all, so no save can become due there.
void TRvln_AddressesPage::setAddressChangedFlag()
{
    if (!FFilling && !FMain.serverMode())
        FMain.state().FAddressChanged = true;
}

// Builds the bit set that saveAddress stores. With rows 0 and 2 ticked the result is
// addressTypeBit(0) | addressTypeBit(2); with nothing ticked it is 0. Types held by another
// address were unticked by loadAddress and so add nothing.
int TRvln_AddressesPage::checkedTypes() const
{
    int bits = 0;
    for (int i = 0; i < clbAddressType->count(); ++i)
        if (clbAddressType->item(i)->checkState() == Qt::Checked)
            bits |= addressTypeBit(i);
    return bits;
}

// Clears the controls without touching the record state; clearAddress handles the ID and the flag.
void TRvln_AddressesPage::emptyEditors()
{
    FFilling = true;
    for (QLineEdit* e : {edtAddressName, edtStreet, edtPostcode, edtPostbox, edtCity, edtCountry})
        e->clear();
    for (int i = 0; i < clbAddressType->count(); ++i) {
        QListWidgetItem* item = clbAddressType->item(i);
        // The last loaded address may have left this type disabled. An empty page has no competing
        // address, so every entry is enabled again.
        item->setFlags(item->flags() | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    FFilling = false;
}

// Returns true when an address of the contact is on the page. On false for a valid contact and an
// open database, the page has been emptied and prepared for a first address; on false for a
// negative ID or a closed database, nothing was changed.
bool TRvln_AddressesPage::showContactAddresses(qint32 pContactID)
{
    if (pContactID < 0 || !FMain.database().connected())
        return false;
    TRvln_MainState& state = FMain.state();
    const qint64 main = mainAddressOf(FMain.database(), pContactID);
    if (main > 0)
        FMain.showAddressPersons(qint32(main));
    // A result of 0 or less is passed on too; the empty page below depends on loadAddress
    // returning false, not on the value of main.
    if (loadAddress(qint32(main)))
        return true;
    // clearAddress leaves the owner as it was, so the contact has to be entered separately.
    // Otherwise the empty page would still belong to the owner of the address shown before.
    clearAddress();
    state.FAddressContactID = pContactID;
    FMain.writeAddressDetails(pContactID, -1);
    FMain.enableEditors(esNoAddress);
    // Set after enableEditors so that this has the last word on the two buttons: a contact without
    // an address can still get one, provided the page is writable.
    for (const char* name : {"btnNewAddress", "btnImportAddress"})
        if (auto* b = FTab->findChild<QPushButton*>(QString::fromLatin1(name)))
            b->setEnabled(writable());
    return false;
}

// Replaces the page's content with the given address. It returns false before anything on the page
// or in the state is touched if the database is closed or the record is not found, so the caller
// decides what to show then.
bool TRvln_AddressesPage::loadAddress(qint32 pAddressID)
{
    TRvln_MainState& state = FMain.state();
    SqliteDatabase& db = FMain.database();
    if (!db.connected())
        return false;
    // The query for the server is built from a fragment kept in the local database, which is why
    // that must be open in this mode as well. This branch leaves the type boxes, the list and the
    // details as they are.
    if (odbc::OdbcConnection* server = FMain.serverConnection()) {
        const QString query = serverFragmentRowQuery(readServerFragment(db, "SearchAddress"), "AddressID");
        const std::optional<odbc::Row> row = server->firstRow(query, pAddressID);
        if (!row)
            return false;
        const TAddressData address = serverAddress(pAddressID, *row);
        FFilling = true;
        state.FAddressIDText = QString::number(pAddressID);
        state.FAddressContactID = qint32(address.ContactID);
        edtAddressName->setText(address.Name);
        edtStreet->setText(address.Street);
        edtCountry->setText(address.Country);
        edtPostcode->setText(address.Postcode);
        edtPostbox->setText(address.Postbox);
        edtCity->setText(address.City);
        FFilling = false;
        FMain.enableEditors(esAll);
    } else {
        const std::optional<TAddressData> address = readAddress(db, pAddressID);
        if (!address)
            return false;
        // From here to the reset, setText and setCheckState emit their change signals. FFilling
        // makes setAddressChangedFlag ignore them.
        FFilling = true;
        state.FAddressIDText = QString::number(pAddressID);
        state.FAddressContactID = qint32(address->ContactID);
        edtAddressName->setText(address->Name);
        edtStreet->setText(address->Street);
        edtCountry->setText(address->Country);
        edtPostcode->setText(address->Postcode);
        edtPostbox->setText(address->Postbox);
        edtCity->setText(address->City);
        // The types held by the contact's other addresses; the address being loaded is passed
        // along so that its own types can be told apart.
        const TAddressTypeSet taken = takenAddressTypes(db, address->ContactID, pAddressID);
        for (int i = 0; i < clbAddressType->count(); ++i) {
            QListWidgetItem* item = clbAddressType->item(i);
            item->setFlags(taken[i] ? item->flags() & ~Qt::ItemIsEnabled : item->flags() | Qt::ItemIsEnabled);
            // A taken type stays unticked even if this address has its bit. If taken[1] is true,
            // row 1 is disabled and unticked whatever addressTypeBit(1) says in AddressType; a
            // free row follows its bit.
            item->setCheckState(!taken[i] && (address->AddressType & addressTypeBit(i)) ? Qt::Checked : Qt::Unchecked);
        }
        FFilling = false;
        FMain.enableEditors(esAll);
        FMain.writeAddressDetails(qint32(address->ContactID), pAddressID);
        if (TRvln_RecordList* list = FMain.recordList(TRecordList::Addresses))
            list->fill(addressListRows(db, address->ContactID), state.FAddressIDText);
    }
    for (QLineEdit* e : {edtAddressName, edtStreet, edtPostcode, edtPostbox, edtCity, edtCountry})
        e->setReadOnly(FMain.serverMode());
    // The editors now match the stored record, so nothing is pending, whatever was typed before
    // the load.
    state.FAddressChanged = false;
    // The window follows the address to its owner. Loading an address of contact 7 while contact 3
    // is current loads contact 7; a negative owner leaves the current contact alone.
    if (state.FAddressContactID != state.FContactID && state.FAddressContactID >= 0)
        FMain.loadContact(state.FAddressContactID);
    FMain.showAddressPersons(pAddressID);
    FMain.setStatusText(tr_("Edit address %d.").replace(QStringLiteral("%d"), QString::number(pAddressID)));
    return true;
}

// True means the caller may leave the record: it was written, or there was nothing to write.
// Server mode drops the flag and counts as nothing to write.
bool TRvln_AddressesPage::saveAddress()
{
    TRvln_MainState& state = FMain.state();
    if (!state.FAddressChanged || state.FAddressIDText.isEmpty())
        return true;
    if (FMain.serverMode()) {
        state.FAddressChanged = false;
        return true;
    }
    TAddressData address;
    address.AddressID = state.FAddressIDText.toLongLong();
    // The owner comes from FAddressContactID and not from the window's current contact. The move
    // to another contact works by changing just this value before the save.
    address.ContactID = state.FAddressContactID;
    address.Name = edtAddressName->text();
    address.Street = edtStreet->text();
    address.Postcode = edtPostcode->text();
    address.Postbox = edtPostbox->text();
    address.City = edtCity->text();
    address.Country = edtCountry->text();
    address.AddressType = checkedTypes();
    // A failed write is shown to the user and ends before the flag is lowered, so the edits stay
    // pending and can be saved again.
    try {
        runUpdate([&] { writeAddress(FMain.database(), address); });
    } catch (const std::exception& e) {
        showMessage(operationErrorText(e));
        return false;
    }
    state.FAddressChanged = false;
    state.FOverviewStale = true;
    // Reads the record back, which also refreshes the list, the details and the disabled types.
    // The ID is taken from the local copy made before the write.
    loadAddress(qint32(address.AddressID));
    return true;
}

// Leaves FAddressContactID alone; callers that need another owner set it themselves. The flag is
// lowered after the editors are emptied, so no edit is pending on the empty page.
void TRvln_AddressesPage::clearAddress()
{
    FMain.state().FAddressIDText.clear();
    emptyEditors();
    FMain.state().FAddressChanged = false;
    if (TRvln_RecordList* list = FMain.recordList(TRecordList::Addresses))
        list->clear();
}

// The record is created in the database at once and then loaded like any other, so the page never
// shows an address without an ID.
void TRvln_AddressesPage::btnNewAddressClick()
{
    if (!writable())
        return;
    if (FMain.state().FContactID < 0) {
        showMessage(tr_("Please choose a contact first."));
        return;
    }
    const qint64 id = runUpdate([this] { return newAddress(FMain.database(), FMain.state().FContactID); });
    loadAddress(qint32(id));
}

// The question depends on whether persons are stored at the address. After the deletion the page
// turns to the current contact's main address, or empties itself.
void TRvln_AddressesPage::btnDeleteAddressClick()
{
    TRvln_MainState& state = FMain.state();
    if (!writable() || state.FAddressIDText.isEmpty())
        return;
    SqliteDatabase& db = FMain.database();
    const qint64 id = state.FAddressIDText.toLongLong();
    // With no person at the address this value stands unchanged; the Yes or No answer replaces it
    // otherwise.
    TAddressPersons persons = TAddressPersons::Delete;
    if (personsAtAddress(db, id) == 0) {
        if (!askOkCancel(tr_("Delete this address?")))
            return;
    } else {
        const int answer = askYesNoCancel(tr_("Also delete all contact persons at this address?"));
        // Everything but a clear Yes or No stops here, so cancelling the question deletes nothing.
        if (answer != IDYES && answer != IDNO)
            return;
        persons = answer == IDYES ? TAddressPersons::Delete : TAddressPersons::Keep;
    }
    runUpdate([&] { deleteAddress(db, id, persons); });
    state.FOverviewStale = true;
    // The Persons page shows nothing of the deleted address.
    if (state.FPersonAddressID == id) {
        FMain.clearPerson();
        state.FPersonAddressID = -1;
    }
    // With an empty ID saveAddress returns without writing, so the editors' old text cannot be
    // stored under the deleted ID while the next address is being shown.
    state.FAddressIDText.clear();
    state.FAddressChanged = false;
    // False also covers the case of no current contact, where showContactAddresses has changed
    // nothing. The page is therefore cleared here, and the details are written for no contact and
    // no address.
    if (!showContactAddresses(state.FContactID)) {
        clearAddress();
        FMain.writeAddressDetails(-1, -1);
    }
    state.FAddressChanged = false;
}

void TRvln_AddressesPage::btnChooseAddressIDClick()
{
    TRvln_SearchForm* search = FMain.searchForm();
    if (!search)
        return;
    search->setColumnMode(2);
    if (search->exec() != QDialog::Accepted)
        return;
    loadAddress(search->getResultAddressID());
}

// Moves the shown address to the contact picked in the search dialog. Only the owner changes; the
// write goes through saveAddress, together with any edits still pending.
void TRvln_AddressesPage::btnAssignAddressToContactClick()
{
    TRvln_SearchForm* search = FMain.searchForm();
    if (!writable() || !search || FMain.state().FAddressIDText.isEmpty())
        return;
    if (search->exec() != QDialog::Accepted)
        return;
    const qint32 contact = search->getResultContactID();
    if (!askOkCancel(tr_("Assign this entry to contact %d?").replace(QStringLiteral("%d"), QString::number(contact))))
        return;
    FMain.state().FAddressContactID = contact;
    // A new owner is not an edit in any control, so no signal reports it. Without the flag
    // saveAddress would return true and write nothing.
    FMain.state().FAddressChanged = true;
    if (!saveAddress())
        return;
    loadAddress(search->getResultAddressID());
}

// A click on the row already shown is ignored, so it does not reload the record over pending
// edits. For another row the edits are saved first, and a failed save keeps the page on the old
// address.
void TRvln_AddressesPage::sgAddressesClick()
{
    TRvln_RecordList* list = FMain.recordList(TRecordList::Addresses);
    if (!list)
        return;
    const QString id = list->selectedID();
    bool ok = false;
    // An ID text that is not a number, such as that of an empty row, leaves ok false and the click
    // has no effect.
    const qint32 address = id.toInt(&ok);
    if (!ok || id == FMain.state().FAddressIDText)
        return;
    if (saveAddress())
        loadAddress(address);
}

// Takes up to two addresses from the import dialog. Each ticked one is created as a new record of
// the current contact, filled and saved before the next begins.
void TRvln_AddressesPage::btnImportAddressClick()
{
    if (!writable() || !rvlnpages::runVCardImport(FMain, vimAddress))
        return;
    TRvln_ImportForm& form = rvlnpages::importForm(FMain);
    const TVCardImportValues values = form.fieldValues();
    const bool add[] = {form.addAddress1(), form.addAddress2()};
    for (int group = 0; group < 2; ++group) {
        if (!add[group])
            continue;
        btnNewAddressClick();
        if (FMain.state().FAddressIDText.isEmpty())
            return;
        const TVCardImportAddress& from = values.Address[size_t(group)];
        // FFilling is off here on purpose: the setText calls must raise the changed flag, or
        // saveAddress would skip the write. Postbox and the address types are not taken from the
        // import.
        edtAddressName->setText(trimBlanks(from.Name));
        edtStreet->setText(trimBlanks(from.Street));
        edtCity->setText(trimBlanks(from.City));
        edtPostcode->setText(trimBlanks(from.ZIP));
        edtCountry->setText(trimBlanks(from.Country));
        if (!saveAddress())
            return;
        bool ok = false;
        const qint32 address = FMain.state().FAddressIDText.toInt(&ok);
        // This runs once per ticked address, so with both addresses ticked importPerson is called
        // twice. showAddressPersons comes first, with the address just saved.
        if (form.addPerson() && ok) {
            FMain.showAddressPersons(address);
            FMain.pages().Persons->importPerson(values.Person);
        }
    }
}

// The additional fields are addressed by table name and record ID, so a page without a loaded
// address has nothing to open.
void TRvln_AddressesPage::btnAddressMoreClick()
{
    if (FMain.state().FAddressIDText.isEmpty())
        return;
    rvlnpages::showAddFields(FMain, QStringLiteral("Addresses"), FMain.state().FAddressIDText.toLongLong());
}
