/*
 * Shows and edits the contact itself (names, type bits and sector) and maintains the list of
 * sectors. loadContact fills the controls and the window's state, edits raise FContactChanged, and
 * saveContact checks the values before writing them. FSectorIDs in the shared state runs parallel
 * to the rows of the sector list, so a row number is what links the visible name to the stored ID.
 * Sector commands change the database at once, while the contact's choice of sector waits for the
 * next save.
 */
#include "contacts/ui/rvlnpageident.h"

#include "contacts/data/ServerFragment.h"
#include "contacts/data/rvlnAddressStore.h"
#include "contacts/data/rvlnContactStore.h"
#include "contacts/data/rvlnPersonStore.h"
#include "contacts/data/rvlnSlotGuard.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnControls.h"
#include "contacts/ui/rvlnPageParts.h"
#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnsearch.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace rvln;
using rvlnpages::tr_;

namespace {

// Draws a sector with the page's text for it (the default sector's marker), 2 pixels in from the left.
class TSectorDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the page, so the page must live as long as the list is painted.
    TSectorDelegate(const TRvln_IdentificationPage& pPage, QObject* pParent)
        : QStyledItemDelegate(pParent), FPage(pPage)
    {
    }
    // The text comes from the page and not from the item. The default marker is thus only painted,
    // and item->text() stays the plain sector name that the Edit command offers for renaming.
    void paint(QPainter* pPainter, const QStyleOptionViewItem& pOption, const QModelIndex& pIndex) const override
    {
        // initStyleOption writes into the option, and the one passed in is const, so it works on a
        // copy.
        QStyleOptionViewItem option = pOption;
        initStyleOption(&option, pIndex);
        const bool selected = option.state & QStyle::State_Selected;
        pPainter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        pPainter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        pPainter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                           FPage.sectorItemText(pIndex.row()));
    }

private:
    const TRvln_IdentificationPage& FPage;
};

} // namespace

// As signals are connected after all controls are built and filled, construction does not mark the
// contact as changed. The sector list stays empty until loadSectors is called.
TRvln_IdentificationPage::TRvln_IdentificationPage(TRvln_MainForm& pMain, QWidget* pTab)
    : TRvln_RecordPage(pMain, pTab)
{
    auto* layout = new QVBoxLayout(pTab);
    auto* grid = new QGridLayout;
    edtContactShortName = rvlnpages::makeEdit(pTab, grid, 0, 0, "edtContactShortName", "Short Name");
    edtExternalID = rvlnpages::makeEdit(pTab, grid, 1, 0, "edtExternalID", "External ID");
    edtUstID = rvlnpages::makeEdit(pTab, grid, 2, 0, "edtUstID", "USt ID");
    auto* typeLabel = new QLabel(tr_("Contact Types"), pTab);
    typeLabel->setObjectName(QStringLiteral("lblContactType"));
    grid->addWidget(typeLabel, 3, 0, Qt::AlignTop);
    clbContactType = new QListWidget(pTab);
    clbContactType->setObjectName(QStringLiteral("clbContactType"));
    // Two columns of check items.
    clbContactType->setFlow(QListView::TopToBottom);
    clbContactType->setWrapping(true);
    clbContactType->setResizeMode(QListView::Adjust);
    // The height limit is what makes the wrapping take effect: entries run downwards and start a
    // new column when the height is used up.
    clbContactType->setMaximumHeight(80);
    for (const QString& item : contactTypeItems()) {
        auto* entry = new QListWidgetItem(translateText(item), clbContactType);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    typeLabel->setBuddy(clbContactType);
    grid->addWidget(clbContactType, 3, 1);
    layout->addLayout(grid);

    auto* sectors = new QGroupBox(tr_(" Sectors "), pTab);
    auto* sectorLayout = new QHBoxLayout(sectors);
    lbSectors = new QListWidget(sectors);
    lbSectors->setObjectName(QStringLiteral("lbSectors"));
    // A view does not take ownership of its delegate, so the list is given as its parent and
    // deletes it.
    lbSectors->setItemDelegate(new TSectorDelegate(*this, lbSectors));
    sectorLayout->addWidget(lbSectors, 1);
    auto* sectorButtons = new QVBoxLayout;
    QPushButton* add = rvlnpages::makeButton(sectors, "btnCAddSector", "New");
    QPushButton* rename = rvlnpages::makeButton(sectors, "btnCEditSector", "Edit");
    QPushButton* remove = rvlnpages::makeButton(sectors, "btnCDeleteSector", "Delete");
    QPushButton* setDefault = rvlnpages::makeButton(sectors, "btnCSetDefaultSector", "Set default");
    for (QPushButton* b : {add, rename, remove, setDefault})
        sectorButtons->addWidget(b);
    sectorButtons->addStretch();
    sectorLayout->addLayout(sectorButtons);
    layout->addWidget(sectors, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* search = rvlnpages::makeButton(pTab, "btnChooseContactID", "Search", "Choose existing contact");
    QPushButton* create = rvlnpages::makeButton(pTab, "btnNewContact", "New", "Create new contact");
    QPushButton* erase = rvlnpages::makeButton(pTab, "btnDeleteContact", "Delete", "Remove this contact");
    QPushButton* more = rvlnpages::makeButton(pTab, "btnContactMore", "More >>");
    QPushButton* commit = rvlnpages::makeButton(pTab, "btnCommitAll01", "Commit");
    for (QPushButton* b : {search, create, erase, more})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(commit);
    layout->addLayout(buttons);

    rvlnpages::onClick(add, this, &TRvln_IdentificationPage::btnCAddSectorClick);
    rvlnpages::onClick(rename, this, &TRvln_IdentificationPage::btnCEditSectorClick);
    rvlnpages::onClick(remove, this, &TRvln_IdentificationPage::btnCDeleteSectorClick);
    rvlnpages::onClick(setDefault, this, &TRvln_IdentificationPage::btnCSetDefaultSectorClick);
    rvlnpages::onClick(search, this, &TRvln_IdentificationPage::btnChooseContactIDClick);
    rvlnpages::onClick(create, this, &TRvln_IdentificationPage::btnNewContactClick);
    rvlnpages::onClick(erase, this, &TRvln_IdentificationPage::btnDeleteContactClick);
    rvlnpages::onClick(more, this, &TRvln_IdentificationPage::btnContactMoreClick);
    for (QLineEdit* e : {edtContactShortName, edtExternalID, edtUstID})
        connectGuarded(e, &QLineEdit::textChanged, this, [this] { setContactsChangedFlag(); });
    connectGuarded(clbContactType, &QListWidget::itemChanged, this, [this] { setContactsChangedFlag(); });
    // itemClicked comes from the user alone, so selectSector can move the selection without
    // marking the contact as changed. Handlers that want it marked call setContactsChangedFlag
    // themselves.
    connectGuarded(lbSectors, &QListWidget::itemClicked, this, [this] { setContactsChangedFlag(); });
}

// Asked by the commands that change contacts or sectors. Searching and loading do not need it and
// work in server mode too.
bool TRvln_IdentificationPage::writable() const
{
    return !FMain.serverMode() && !FMain.state().FReadOnly;
}

// Ignored while the page fills its own controls and in server mode, where nothing is written back.
void TRvln_IdentificationPage::setContactsChangedFlag()
{
    if (!FFilling && !FMain.serverMode())
        FMain.state().FContactChanged = true;
}

// Bit i stands for row i. A value of 5 (1 + 4) ticks rows 0 and 2 and unticks the others; 0
// unticks them all. Callers set FFilling first, as each change of a box emits itemChanged.
void TRvln_IdentificationPage::fillTypes(int pBits)
{
    for (int i = 0; i < clbContactType->count(); ++i)
        clbContactType->item(i)->setCheckState(pBits & (1 << i) ? Qt::Checked : Qt::Unchecked);
}

// The reverse of fillTypes: rows 0 and 2 ticked give 1 | 4 = 5. Bits above the last row have no
// box and do not come back: with three rows, a stored 9 (8 + 1) would be read as 1.
int TRvln_IdentificationPage::checkedTypes() const
{
    int bits = 0;
    for (int i = 0; i < clbContactType->count(); ++i)
        if (clbContactType->item(i)->checkState() == Qt::Checked)
            bits |= 1 << i;
    return bits;
}

// Reads the contact from the server or from the local database and then shows it the same way for
// both. If it is not found, false is returned before the page or the state is changed. Pending
// edits are overwritten, so they must be saved beforehand.
bool TRvln_IdentificationPage::loadContact(qint32 pContactID)
{
    TRvln_MainState& state = FMain.state();
    SqliteDatabase& db = FMain.database();
    std::optional<TContactData> contact;
    if (odbc::OdbcConnection* server = FMain.serverConnection()) {
        const QString query = serverFragmentRowQuery(readServerFragment(db, "SearchContact"), "ContactID");
        if (const std::optional<odbc::Row> row = server->firstRow(query, pContactID))
            contact = serverContact(pContactID, *row);
    } else {
        contact = readContact(db, pContactID);
    }
    if (!contact)
        return false;
    {
        // Blocks the signals of the page object only. The editors and lists still emit theirs, and
        // FFilling is what keeps those from raising the flag.
        const QSignalBlocker guard(this);
        FFilling = true;
        state.FContactID = pContactID;
        state.FContactIDText = QString::number(pContactID);
        edtContactShortName->setText(contact->ShortName);
        edtUstID->setText(contact->UStID);
        edtExternalID->setText(contact->ExternalID);
        fillTypes(contact->ContactType);
        // The server's contact shows the first sector.
        const int sector = FMain.serverMode() ? 0 : int(state.FSectorIDs.indexOf(contact->SectorID));
        // Guards the server case with an empty list: row 0 is not below a count of 0, so -1 is
        // passed.
        selectSector(sector < lbSectors->count() ? sector : -1);
        FFilling = false;
    }
    FMain.enableEditors(esAll);
    const bool readOnly = FMain.serverMode();
    for (QLineEdit* e : {edtContactShortName, edtExternalID, edtUstID})
        e->setReadOnly(readOnly);
    // Lowered at the end, when the controls match the record. A caller that wants the loaded
    // contact to count as unsaved must raise the flag after this call.
    state.FContactChanged = false;
    FMain.setStatusText(translateText(QStringLiteral("Edit contact %d")).replace(QStringLiteral("%d"), QString::number(pContactID)));
    return true;
}

// True means the caller may leave the contact: it was stored, or nothing was pending. False comes
// after a message, with the edits still on the page and the flag still up.
bool TRvln_IdentificationPage::saveContact()
{
    TRvln_MainState& state = FMain.state();
    if (!state.FContactChanged || state.FContactIDText.isEmpty())
        return true;
    if (FMain.serverMode()) {
        state.FContactChanged = false;
        return true;
    }
    SqliteDatabase& db = FMain.database();
    TContactData contact;
    contact.ContactID = state.FContactID;
    contact.ShortName = edtContactShortName->text();
    contact.ExternalID = edtExternalID->text();
    contact.UStID = edtUstID->text();
    contact.ContactType = checkedTypes();
    // Empty when no sector is selected.
    contact.SectorID = selectedSectorID();
    // Shows the reason, puts the focus on the control to be corrected and returns the false that
    // saveContact hands on.
    const auto refuse = [](const char* pText, QWidget* pControl) {
        showMessage(tr_(pText));
        setFocusSafe(pControl);
        return false;
    };
    // The checks run before the write, so a contact that breaks one of these rules never reaches
    // the database. They get the open database too, since a name or external ID can only be
    // compared with the stored contacts there.
    switch (checkContact(db, contact)) {
    case TContactCheck::NoName:
        return refuse("Please give a name to this contact.", edtContactShortName);
    case TContactCheck::NoType:
        return refuse("Please assign a contact type.", clbContactType);
    case TContactCheck::NameTaken:
        return refuse("A contact with this short name already exists.", edtContactShortName);
    case TContactCheck::ExternalIDTaken:
        return refuse("This external ID already exists.", edtExternalID);
    case TContactCheck::Ok:
        break;
    }
    try {
        runUpdate([&] { writeContact(db, contact); });
    } catch (const std::exception& e) {
        // The edits stay for another try; the caller stays where it is.
        showMessage(operationErrorText(e));
        return false;
    }
    state.FContactChanged = false;
    // This only marks the overview as out of date; the commands that need it redrawn at once call
    // refreshOverview themselves.
    state.FOverviewStale = true;
    return true;
}

// Leaves the window without a current contact: ID -1, an empty ID text and the editors set for
// esNoContact. With the ID text empty, saveContact writes nothing.
void TRvln_IdentificationPage::clearContact()
{
    TRvln_MainState& state = FMain.state();
    FFilling = true;
    state.FContactID = -1;
    state.FContactIDText.clear();
    edtContactShortName->clear();
    edtExternalID->clear();
    edtUstID->clear();
    fillTypes(0);
    selectSector(-1);
    FFilling = false;
    state.FContactChanged = false;
    FMain.enableEditors(esNoContact);
}

// Rebuilds the list and FSectorIDs together. Both are appended to in the same loop, so entry n of
// one belongs to entry n of the other, and neither may be changed alone. The selection is lost, so
// callers select a row again.
void TRvln_IdentificationPage::loadSectors()
{
    FFilling = true;
    lbSectors->clear();
    QStringList& ids = FMain.state().FSectorIDs;
    ids.clear();
    if (FMain.database().connected())
        for (const TSector& sector : readSectors(FMain.database())) {
            lbSectors->addItem(sector.Name);
            ids.append(sector.ID);
        }
    FFilling = false;
    refreshDefaultSector();
}

// Looks up the name that belongs to the stored default ID. If the database is closed or no sector
// has that ID, the name stays empty and no row is marked.
void TRvln_IdentificationPage::refreshDefaultSector()
{
    FDefaultSectorName.clear();
    if (FMain.database().connected()) {
        const QString id = readDefaultSector(FMain.database());
        for (const TSector& sector : readSectors(FMain.database()))
            if (sector.ID == id)
                FDefaultSectorName = sector.Name;
    }
    // The items themselves have not changed, so the view would not repaint by itself; the delegate
    // picks up the new default when it draws.
    lbSectors->viewport()->update();
}

// The default is recognised by name and not by ID. With FDefaultSectorName "Trade", the row
// "Trade" is drawn with the translated word for Default in brackets after it, and other rows as
// they are.
QString TRvln_IdentificationPage::sectorItemText(int pRow) const
{
    const QListWidgetItem* item = lbSectors->item(pRow);
    if (!item)
        return QString();
    if (!FDefaultSectorName.isEmpty() && item->text() == FDefaultSectorName)
        return item->text() + QStringLiteral(" (") + tr_("Default") + QStringLiteral(")");
    return item->text();
}

// A current row may exist without being selected, and it then counts as no choice. value() also
// returns an empty string for a row outside FSectorIDs, so callers need to test for empty only.
QString TRvln_IdentificationPage::selectedSectorID() const
{
    const int row = lbSectors->currentRow();
    return lbSectors->currentItem() && lbSectors->currentItem()->isSelected() ? FMain.state().FSectorIDs.value(row)
                                                                               : QString();
}

// Every row outside the list means no selection. Callers rely on this with count() - 1, which is
// -1 for an empty list.
void TRvln_IdentificationPage::selectSector(int pRow)
{
    if (pRow < 0 || pRow >= lbSectors->count()) {
        // The current row and the selection are separate in Qt, so both are reset.
        lbSectors->setCurrentRow(-1);
        lbSectors->clearSelection();
        return;
    }
    lbSectors->setCurrentRow(pRow);
}

// pName is written only when the dialog is accepted. It may be empty after trimming, so callers
// check the name themselves.
bool TRvln_IdentificationPage::askSectorName(const QString& pCaption, const QString& pValue, QString& pName)
{
    QInputDialog box(&FMain);
    box.setObjectName(QString::fromLatin1(kInputBoxName));
    box.setWindowTitle(pCaption);
    box.setLabelText(tr_("Name"));
    box.setTextValue(pValue);
    if (box.exec() != QDialog::Accepted)
        return false;
    pName = trimBlanks(box.textValue());
    return true;
}

// Pending edits are saved first because loadContact overwrites the editors; if that save is
// refused, no new contact is made. The new record is in the database before it is named.
void TRvln_IdentificationPage::btnNewContactClick()
{
    if (!writable() || !saveContact())
        return;
    const qint64 id = runUpdate([this] { return newContact(FMain.database()); });
    FMain.state().FOverviewStale = true;
    // Loading lowers the changed flag, so it has to come before the flag is raised below.
    loadContact(qint32(id));
    // The empty contact is an unsaved edit: it must be named and typed before the page can be left.
    FMain.state().FContactChanged = true;
    FMain.refreshOverview();
}

// Deletes the contact and then clears each page whose record went with it.
void TRvln_IdentificationPage::btnDeleteContactClick()
{
    TRvln_MainState& state = FMain.state();
    if (!writable() || state.FContactIDText.isEmpty())
        return;
    SqliteDatabase& db = FMain.database();
    const qint64 id = state.FContactID;
    // Counted before the question, so the user is warned when addresses or discounts go too. With
    // 2 addresses and no discounts the sum is 2 and the stronger text is used.
    const TContactDependents dependents = countContactDependents(db, id);
    const QString question = dependents.Addresses + dependents.Discounts > 0
                                 ? tr_("All connected datasets (addresses, discounts, ...) will also be deleted!")
                                 : tr_("Delete this contact?");
    if (!askOkCancel(question))
        return;
    runUpdate([&] { deleteContact(db, id); });
    state.FOverviewStale = true;
    // No page may go on showing a record of the deleted contact.
    if (!state.FPersonIDText.isEmpty() && !readPerson(db, state.FPersonIDText.toLongLong())) {
        FMain.clearPerson();
        state.FPersonAddressID = -1;
    }
    // The shown person and address are looked up again after the deletion, and a page is cleared
    // only if its record is gone. An address of another contact therefore stays on display. The
    // discount is judged by its owner instead.
    if (!state.FAddressIDText.isEmpty() && !readAddress(db, state.FAddressIDText.toLongLong())) {
        FMain.clearAddress();
        state.FAddressContactID = -1;
    }
    if (state.FDiscountContactID == id) {
        FMain.clearDiscount();
        state.FDiscountContactID = -1;
    }
    // Comes after the discount test and drops the current contact from the state, so the overview
    // is refreshed with none selected.
    clearContact();
    FMain.refreshOverview();
}

void TRvln_IdentificationPage::btnChooseContactIDClick()
{
    TRvln_SearchForm* search = FMain.searchForm();
    if (!search)
        return;
    search->setColumnMode(1);
    if (search->exec() != QDialog::Accepted)
        return;
    // The result of loading is not needed: when the contact is not found, the page stays as it
    // was.
    loadContact(search->getResultContactID());
}

void TRvln_IdentificationPage::btnContactMoreClick()
{
    if (FMain.state().FContactIDText.isEmpty())
        return;
    rvlnpages::showAddFields(FMain, QStringLiteral("Contacts"), FMain.state().FContactID);
}

// The new sector is stored at once. It is then chosen for the shown contact, which is written only
// with the next save.
void TRvln_IdentificationPage::btnCAddSectorClick()
{
    if (!writable())
        return;
    SqliteDatabase& db = FMain.database();
    // The proposal is the number of sectors plus one: with 3 sectors it is the translated "Sector"
    // followed by 4. It is only a suggestion, and checkNewSectorName decides on the name entered.
    const QString proposed = tr_("Sector") + QString::number(readSectors(db).size() + 1);
    QString name;
    if (!askSectorName(tr_("Add sector"), proposed, name))
        return;
    switch (checkNewSectorName(db, name)) {
    case TSectorNameCheck::Invalid:
        showMessage(tr_("Invalid sector name."));
        return;
    case TSectorNameCheck::Exists:
        showMessage(tr_("A sector with this name already exists."));
        return;
    case TSectorNameCheck::Ok:
        break;
    }
    runUpdate([&] { addSector(db, name); });
    loadSectors();
    // loadSectors has dropped the selection, so the last row is chosen now. Moving the selection
    // raises no flag, hence the explicit call after it.
    selectSector(lbSectors->count() - 1);
    setContactsChangedFlag();
}

// Renames the sector under its existing ID, so contacts that refer to the ID are not touched.
void TRvln_IdentificationPage::btnCEditSectorClick()
{
    const QString id = selectedSectorID();
    if (!writable() || id.isEmpty())
        return;
    const int row = lbSectors->currentRow();
    QString name;
    if (!askSectorName(tr_("New sector name"), lbSectors->item(row)->text(), name))
        return;
    if (name.isEmpty()) {
        showMessage(tr_("Invalid sector name."));
        return;
    }
    runUpdate([&] { renameSector(FMain.database(), id, name); });
    // A rename is no edit of the contact. The flag is put back to its earlier value after the list
    // has been rebuilt and the same row selected.
    const bool changed = FMain.state().FContactChanged;
    loadSectors();
    selectSector(row);
    FMain.state().FContactChanged = changed;
}

// The contacts of a deleted sector go over to the default one, so the default has to remain and is
// refused here.
void TRvln_IdentificationPage::btnCDeleteSectorClick()
{
    const QString id = selectedSectorID();
    if (!writable() || id.isEmpty())
        return;
    SqliteDatabase& db = FMain.database();
    const QString defaultID = readDefaultSector(db);
    if (id == defaultID) {
        showMessage(tr_("The default sector cannot be deleted."));
        return;
    }
    // The number of contacts using the sector picks the question: from one upwards the user is
    // told that they will be moved.
    const QString question = contactsOfSector(db, id) > 0
                                 ? tr_("Contacts with this sector will be changed to the default sector.")
                                 : tr_("Delete this sector?");
    if (!askOkCancel(question))
        return;
    runUpdate([&] { deleteSector(db, id, defaultID); });
    loadSectors();
    // The deleted row is gone, so another is selected and the contact is marked as changed: its
    // next save stores the sector now selected.
    selectSector(lbSectors->count() - 1);
    setContactsChangedFlag();
}

void TRvln_IdentificationPage::btnCSetDefaultSectorClick()
{
    const QString id = selectedSectorID();
    if (!writable() || id.isEmpty())
        return;
    // The new default and the stamp are written within one runUpdate call.
    runUpdate([&] {
        writeDefaultSector(FMain.database(), id);
        stampLastChange(&FMain.database());
    });
    // Only the marker moves. The list, the selection and the contact's own sector stay, so no flag
    // is raised.
    refreshDefaultSector();
}
