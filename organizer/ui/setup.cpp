/*
 * Runs the settings dialog as a tree whose node ids pick a page and also decide which sections are
 * loaded and stored. Data goes from the registry and the contact store through loadSection into
 * the combo box and the address frames, and back through saveSection on OK. Loading has to come
 * before saving, because saveSection works on the contacts that loading brought in and on what the
 * controls hold. Removing a node takes its section out of both passes, so a single-page dialog
 * leaves the other sections untouched. Silent mode runs the same two passes without using the
 * controls.
 */
#include "organizer/ui/setup.h"

#include "ui_setup.h"

#include "contacts/db/rvlnDatabaseFile.h"
#include "contacts/ui/QtOpenFileDialog.h"
#include "foundation/AppEvent.h"
#include "foundation/AppRegistry.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/ExceptGuard.h"
#include "foundation/qzvGetText.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/cBskContactItem.h"
#include "organizer/control/SetupSettings.h"
#include "organizer/control/frmDM.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "organizer/ui/OrgDefaultFont.h"
#include "organizer/ui/OrgFormPlacement.h"
#include "organizer/ui/frmAdress.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <exception>


namespace {

// Node data: the section id, and the mark that its section was loaded.
constexpr int kSectionRole = Qt::UserRole;
constexpr int kLoadedRole = Qt::UserRole + 1;

struct TSectionNode {
    int Id;
    const char* DesignedText;
    const char* ShownText;
};
// The order here is that of the tree and of both the load and the save pass. Ids have to match the
// pages: id 3 shows page index 2. FormShow replaces DesignedText with the translated ShownText, so
// "Consultant" reads "Sales person" once the dialog is up.
const TSectionNode kSections[] = {
    {TfrmORGSetup::secCommon, "Common", "Common"},
    {TfrmORGSetup::secDealer, "Dealer", "Dealer"},
    {TfrmORGSetup::secConsultant, "Consultant", "Sales person"},
};

bool hostAttached()
{
    return requireORGGlobal().BskMan()->checkBasket();
}

} // namespace

// The nodes are added before the signals are connected, so building the tree runs no handler.
// FormCreate comes last, when the form is complete, and runs guarded like the handlers.
TfrmORGSetup::TfrmORGSetup(QWidget* pOwner, HWND pParent)
    : TParentedForm(pParent, pOwner), ui(std::make_unique<Ui::TfrmORGSetup>()), AppEvents(new TAppEvents(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    applyModuleDefaultFont(this);
    for (const TSectionNode& section : kSections) {
        auto* node = new QTreeWidgetItem(ui->tvSetup, QStringList(QString::fromLatin1(section.DesignedText)));
        node->setData(0, kSectionRole, section.Id);
    }
    // The hidden discount choice has no function; it stays in the form as designed.
    ui->lblDiscounts->hide();
    ui->rbtnApplyManually->hide();
    ui->rbtnApplyAutomatically->hide();
    // Only the page side stretches when the dialog is resized. The tree starts with 140 pixels and
    // the page gets the rest: a width of 640 gives 140 and 500.
    ui->splSetup->setStretchFactor(1, 1);
    ui->splSetup->setSizes({140, width() - 140});

    connectGuarded(ui->tvSetup, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pNode, QTreeWidgetItem*) { tvSetupChange(pNode); });
    // activated: the user's pick only; filling the list from the program changes no database.
    connectGuarded(ui->cbOpenDB, &QComboBox::activated, this, [this](int) { cbOpenDBChange(); });
    connectGuarded(ui->btnOpenDB, &QToolButton::clicked, this, [this](bool) { btnOpenDBClick(); });
    connectGuarded(ui->frmDealerData->chooseContactButton(), &QToolButton::clicked, this, [this](bool) {
                btnChooseCntctClick(ContactKeys::dealer, ui->frmDealerData);
            });
    connectGuarded(ui->frmConsultantData->chooseContactButton(), &QToolButton::clicked, this, [this](bool) {
                btnChooseCntctClick(ContactKeys::consultant, ui->frmConsultantData);
            });
    connectGuarded(ui->tbtnApply, &QPushButton::clicked, this, [this](bool) { tbtnApplyClick(); });
    connectGuarded(ui->tbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    guarded([this] { FormCreate(); });
}

TfrmORGSetup::~TfrmORGSetup()
{
    guarded([this] { FormDestroy(); });
}

std::unique_ptr<TfrmORGSetup> TfrmORGSetup::CreateHidden(QWidget* pOwner, bool pHidden)
{
    auto form = std::make_unique<TfrmORGSetup>(pOwner);
    form->FHiddenMode = pHidden;
    return form;
}

TfrmAddress* TfrmORGSetup::dealerFrame() const
{
    return ui->frmDealerData;
}

TfrmAddress* TfrmORGSetup::consultantFrame() const
{
    return ui->frmConsultantData;
}

void TfrmORGSetup::FormCreate()
{
    FSection = secDealer;
    applyStoredSize(*requireORGGlobal().Reg(), this);
}

void TfrmORGSetup::FormDestroy()
{
    // A dialog can be destroyed when the global object no longer exists; nothing is stored then.
    if (ORGGlobal())
        ORGGlobal()->Reg()->setFormKey(this);
}

void TfrmORGSetup::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // FShown is set before FormShow runs, so a failed FormShow is not repeated at the next
        // show. The inner guard keeps such an error from skipping the base class's handling of the
        // event.
        if (!FShown) {
            FShown = true;
            guarded([this] { FormShow(); });
        }
        TParentedForm::showEvent(pEvent);
    });
}

void TfrmORGSetup::FormShow()
{
    for (const TSectionNode& section : kSections)
        if (QTreeWidgetItem* node = nodeOf(section.Id))
            node->setText(0, translateText(QString::fromLatin1(section.ShownText)));
    ui->frmConsultantData->changeLblCustNumText(translateText(QStringLiteral("Sales Person ID")));
    // Sections already marked as loaded are skipped, so values loaded before the first show stay
    // as they are.
    loadSettings(false);
    if (!FSectionChosen) {
        // The first page; FSection follows only the user's choice of a node.
        const QSignalBlocker blocker(ui->tvSetup);
        ui->tvSetup->setCurrentItem(ui->tvSetup->topLevelItem(0));
        ui->ntbkSetup->setCurrentIndex(0);
    }
}

void TfrmORGSetup::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!handleDialogKey(this, pEvent, false))
            TParentedForm::keyPressEvent(pEvent);
    });
}

// ---- sections ----

int TfrmORGSetup::sectionOf(const QTreeWidgetItem* pNode)
{
    // No section has the id 0, so a null node or a node without data matches none.
    return pNode ? pNode->data(0, kSectionRole).toInt() : 0;
}

// Searches what is left in the tree, not kSections: after hideTree a removed section yields null,
// and loading and saving pass it over.
QTreeWidgetItem* TfrmORGSetup::nodeOf(int pSecID) const
{
    for (int i = 0; i < ui->tvSetup->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = ui->tvSetup->topLevelItem(i);
        if (sectionOf(node) == pSecID)
            return node;
    }
    return nullptr;
}

void TfrmORGSetup::tvSetupChange(QTreeWidgetItem* pNode)
{
    // Null arrives when the tree loses its current node; section and page then stay as they were.
    if (!pNode)
        return;
    FSection = sectionOf(pNode);
    if (nodeOf(FSection))
        ui->ntbkSetup->setCurrentIndex(FSection - 1);
}

bool TfrmORGSetup::showSection(int pSecID)
{
    QTreeWidgetItem* node = nodeOf(pSecID);
    if (!node)
        return false;
    FSectionChosen = true;
    if (node->parent())
        node->parent()->setExpanded(true);
    // Selecting the node that is already current emits no signal, so the handler is called
    // directly.
    if (ui->tvSetup->currentItem() == node)
        tvSetupChange(node);
    else
        ui->tvSetup->setCurrentItem(node);
    FSection = pSecID;
    ui->ntbkSetup->setCurrentIndex(pSecID - 1);
    return true;
}

bool TfrmORGSetup::hideTree(int pSecID)
{
    if (!nodeOf(pSecID))
        return false;
    // Runs backwards because taking an item shifts the indexes of those after it. takeTopLevelItem
    // gives up ownership, so the node has to be deleted here.
    for (int i = ui->tvSetup->topLevelItemCount() - 1; i >= 0; --i)
        if (sectionOf(ui->tvSetup->topLevelItem(i)) != pSecID)
            delete ui->tvSetup->takeTopLevelItem(i);
    // isHidden reports an explicit hide even while the dialog itself is not on screen, so a second
    // call does not narrow the dialog again. With a width of 600, a tree of 140 and a handle of 5
    // the dialog becomes 455 wide, or its minimum width if that is larger.
    if (!ui->tvSetup->isHidden()) {
        const int treeWidth = ui->tvSetup->width() + ui->splSetup->handleWidth();
        ui->tvSetup->hide();
        resize(std::max(minimumWidth(), width() - treeWidth), height());
    }
    return true;
}

// ---- loading and saving ----

void TfrmORGSetup::loadSettings(bool pUpdatePrj)
{
    if (!hostAttached())
        return;
    for (const TSectionNode& section : kSections) {
        QTreeWidgetItem* node = nodeOf(section.Id);
        if (!node || node->data(0, kLoadedRole).toBool())
            continue;
        loadSection(section.Id, pUpdatePrj);
        // Marked only after loading, so a section whose load throws is tried again by the next
        // call. Silent loading sets the mark too, even for the common section it passes over, so
        // the same object cannot fill its pages later.
        node->setData(0, kLoadedRole, true);
    }
}

// The loaded mark is not tested here, so loadSettings has to have run before. showSetup gets that
// from the first show of the dialog; updatePrj and runSetup call it themselves.
void TfrmORGSetup::saveSettings(bool pUpdatePrj)
{
    if (!hostAttached())
        return;
    for (const TSectionNode& section : kSections)
        if (nodeOf(section.Id))
            saveSection(section.Id, pUpdatePrj);
}

void TfrmORGSetup::loadSection(int pSection, bool pSilent)
{
    TORGGlobal& global = requireORGGlobal();
    TBasketRolvane& contacts = *global.Rolvane();
    switch (pSection) {
    case secCommon: {
        if (pSilent)
            return;
        QStringList list = orgsetup::readRecentDatabases(*global.Reg());
        const int active = orgsetup::placeDatabase(list, contacts.Database());
        fillDatabases(list, active);
        ui->rbtnApplyAutomatically->setChecked(false);
        ui->rbtnApplyManually->setChecked(true);
        return;
    }
    case secDealer: {
        // Done in silent mode as well, because saveSection later asks for the contact under this
        // same key.
        const TBaseContactItem& dealer = orgsetup::loadFixedContact(contacts, ContactKeys::dealer);
        if (!pSilent)
            ui->frmDealerData->showContact(dealer);
        return;
    }
    case secConsultant: {
        const TBaseContactItem& salesPerson = orgsetup::loadFixedContact(contacts, ContactKeys::consultant);
        if (!pSilent)
            ui->frmConsultantData->showContact(salesPerson);
        return;
    }
    default:
        return;
    }
}

void TfrmORGSetup::saveSection(int pSection, bool pSilent)
{
    TORGGlobal& global = requireORGGlobal();
    TBasketRolvane& contacts = *global.Rolvane();
    switch (pSection) {
    case secCommon:
        if (!pSilent)
            orgsetup::saveCommon(*global.Reg(), contacts, databaseList(), ui->cbOpenDB->currentText());
        return;
    case secDealer: {
        TBaseContactItem* dealer = contacts.getContact(ContactKeys::dealer);
        if (!dealer)
            return;
        // In silent mode the frame was never filled, so reading it would overwrite the loaded
        // contact with the form's design values. The contact then goes to storeDealer just as it
        // was loaded.
        if (!pSilent)
            ui->frmDealerData->saveToContact(*dealer);
        orgsetup::storeDealer(contacts, *dealer, !pSilent);
        return;
    }
    case secConsultant: {
        TBaseContactItem* salesPerson = contacts.getContact(ContactKeys::consultant);
        if (pSilent || !salesPerson)
            return;
        ui->frmConsultantData->saveToContact(*salesPerson);
        // The question appears only when storeSalesPerson returns true, and only a yes copies the
        // data into the project.
        if (orgsetup::storeSalesPerson(contacts, *salesPerson)
            && askYesNo(translateText(QStringLiteral("Apply changed sales person data to current project?"))))
            updateOIC(true);
        return;
    }
    default:
        return;
    }
}

// Blocked signals keep the clearing and refilling from reaching listeners as changes of selection.
// An index of -1 leaves no entry selected.
void TfrmORGSetup::fillDatabases(const QStringList& pList, int pSelected)
{
    const QSignalBlocker blocker(ui->cbOpenDB);
    ui->cbOpenDB->clear();
    ui->cbOpenDB->addItems(pList);
    ui->cbOpenDB->setCurrentIndex(pSelected);
}

// Between loading and saving the list lives in the combo box alone; a file added by btnOpenDBClick
// reaches saveCommon through here.
QStringList TfrmORGSetup::databaseList() const
{
    QStringList list;
    for (int i = 0; i < ui->cbOpenDB->count(); ++i)
        list.append(ui->cbOpenDB->itemText(i));
    return list;
}

// ---- handlers ----

void TfrmORGSetup::cbOpenDBChange()
{
    orgsetup::activateDatabase(*requireORGGlobal().Rolvane(), ui->cbOpenDB->currentText());
}

void TfrmORGSetup::btnOpenDBClick()
{
    QString path = ui->cbOpenDB->currentText();
    rvln::TQtOpenFileDialog dialog(this);
    if (!rvln::chooseDatabaseFile(path, dialog))
        return;
    QStringList list = databaseList();
    const int selected = orgsetup::placeDatabase(list, path);
    // Selecting from the program does not emit activated, so cbOpenDBChange does not run for the
    // chosen file. It becomes the current text, which saveCommon receives on OK.
    fillDatabases(list, selected);
}

void TfrmORGSetup::btnChooseCntctClick(const QString& pContactKey, TfrmAddress* pFrame)
{
    const IAutoCursor cursor = autoWaitCursor();
    try {
        TBasketRolvane& contacts = *requireORGGlobal().Rolvane();
        // The search makes its pick the project's active contact; the dealer and the sales person are not the
        // customer whose discounts the project gets.
        const QString activeContact = contacts.ActiveContactUID();
        const bool picked = contacts.selectFromRvln();
        // Put back before the result is looked at, so an abandoned search leaves the active
        // contact alone too.
        contacts.setActiveContactUID(activeContact);
        if (!picked)
            return;
        TBaseContactItem* item = contacts.getContact(pContactKey);
        if (item) {
            // Reading comes first, so that the DOM and the frame both get the fresh data.
            contacts.readFromRvln(*item);
            contacts.saveToDOM(*item);
            pFrame->showContact(*item);
        }
        doProjChanged();
    } catch (const std::exception&) {
        showError(translateText(QStringLiteral("Could not get address data from contact server.")));
    }
}

void TfrmORGSetup::tbtnApplyClick()
{
    // Leaving the focused control commits what it holds, as every editor's edit has been taken when OK runs.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // If saving throws, accept is not reached and the dialog stays open.
    saveSettings(false);
    accept();
}

void TfrmORGSetup::doProjChanged()
{
    AppEvents->sendMessage(APPMSG_SETTINGS_EDITED);
}

// ---- class operations ----

void TfrmORGSetup::updatePrj()
{
    // Uses an object of its own, whose sections are not yet marked as loaded. It is never shown,
    // so FormShow does not run and the silent load below is its only one.
    const std::unique_ptr<TfrmORGSetup> form = CreateHidden(requireORGGlobal().MainForm(), true);
    form->loadSettings(true);
    form->saveSettings(true);
}

QString TfrmORGSetup::updateOIC(bool pSaveToPrj)
{
    return orgsetup::updateOIC(requireORGGlobal(), pSaveToPrj);
}

void TfrmORGSetup::showSetup(int pSection, bool pNoTree)
{
    TAppRegistry& reg = *requireORGGlobal().Reg();
    TfrmORGSetup form(requireORGGlobal().MainForm());
    form.FSection =
        pSection != 0 ? pSection : reg.getIntegerKeyDef(orgsetup::kSetupSection, orgsetup::kLastPageValue, 1);
    if (pNoTree)
        form.hideTree(form.FSection);
    // An id without a node leaves FSectionChosen unset, and FormShow then opens the first page.
    form.showSection(form.FSection);
    form.exec();
    // With pSection 0 and a stored 3 the "Sales person" page opens; if the user moves to "Dealer",
    // 2 is stored, after Cancel as well. A page named by the caller does not replace the
    // remembered one.
    if (pSection == 0)
        reg.setIntegerKey(orgsetup::kSetupSection, orgsetup::kLastPageValue, form.FSection);
}

void TfrmORGSetup::runSetup()
{
    const bool first =
        requireORGGlobal().Reg()->getBooleanKeyDef(orgsetup::kInitSection, orgsetup::kFirstStartValue, true);
    {
        // Not the silent mode: the frames are filled and their contents written back. The block
        // destroys this form before showSetup creates another.
        const std::unique_ptr<TfrmORGSetup> form = CreateHidden(requireORGGlobal().MainForm(), !first);
        form->loadSettings(false);
        form->saveSettings(false);
    }
    // With the other nodes removed, OK stores the dealer section alone.
    if (first)
        showSetup(secDealer, true);
}
