/*
 * Shows one contact at a time in a shared address form and moves its data between the form, the
 * contact list and the project. Each tab carries a pointer to its contact, which the frame does
 * not delete. A tab change, a project load or a project save goes through saveContact (form to
 * contact) or loadContact (contact to form), and both do nothing without an attached host. While
 * loadContact fills the form, FNotEditing keeps the tick box's change from being reported as an
 * edit.
 */
#include "organizer/ui/frameContact.h"

#include "foundation/AppEvent.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/ExceptGuard.h"
#include "foundation/qzvGetText.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/cBskContactItem.h"
#include "organizer/control/ContactEditing.h"
#include "organizer/control/frmDM.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "organizer/ui/frmAdress.h"
#include "platform/com/combase.h"

#include <QAction>
#include <QCheckBox>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

TORGGlobal& globals()
{
    TORGGlobal* global = ORGGlobal();
    if (!global)
        throw std::logic_error("The contact frame needs the Organizer's globals.");
    return *global;
}

bool hostAttached()
{
    return globals().BskMan()->checkBasket();
}

} // namespace

TfrmContact::TfrmContact(QWidget* pOwner)
    : QWidget(pOwner), pcContacts(new QTabBar(this)), cbxDiffContact(new QCheckBox(this)),
      frmAddress(new TfrmAddress(this)), acSwitchDeviantData(new QAction(this)), acChooseContact(new QAction(this)),
      AppEvents(new TAppEvents(this))
{
    setObjectName(QStringLiteral("TfrmContact"));
    pcContacts->setObjectName(QStringLiteral("pcContacts"));
    pcContacts->setExpanding(false);
    pcContacts->setDrawBase(true);
    cbxDiffContact->setObjectName(QStringLiteral("cbxDiffContact"));
    frmAddress->setObjectName(QStringLiteral("frmAddress"));
    acSwitchDeviantData->setObjectName(QStringLiteral("acSwitchDeviantData"));
    acSwitchDeviantData->setText(QStringLiteral("Deviant contact data"));
    acChooseContact->setObjectName(QStringLiteral("acChooseContact"));
    acChooseContact->setText(QStringLiteral("Choose contact"));
    addAction(acSwitchDeviantData);
    addAction(acChooseContact);
    cbxDiffContact->setText(acSwitchDeviantData->text());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcContacts);
    layout->addWidget(cbxDiffContact);
    layout->addWidget(frmAddress, 1);

    // The box runs the action on a user's click only (setChecked emits no clicked) and follows its enabled state.
    connectGuarded(acSwitchDeviantData, &QAction::changed, cbxDiffContact,
            [this] { cbxDiffContact->setEnabled(acSwitchDeviantData->isEnabled()); });
    connectGuarded(cbxDiffContact, &QCheckBox::toggled, this, [this](bool) { doContactChanged(); });
    connectGuarded(cbxDiffContact, &QCheckBox::clicked, this, [this](bool) {
                if (acSwitchDeviantData->isEnabled())
                    acSwitchDeviantData->trigger();
            });
    connectGuarded(acSwitchDeviantData, &QAction::triggered, this, [this](bool) { acSwitchDeviantDataExecute(); });
    connectGuarded(frmAddress->chooseContactButton(), &QToolButton::clicked, this,
            [this](bool) { btnChooseCntctClick(); });
    connectGuarded(pcContacts, &QTabBar::currentChanged, this, [this](int pIdx) { pcContactsChange(pIdx); });
    AppEvents->setOnMessage(
        [this](TAppEvents* pSender, TAppMessage& pMsg) { return AppEventsMessage(pSender, pMsg); });

    buildTabs();
    selectTab(0);
    cbxDiffContact->hide();
    if (!isRolvaneRegistered())
        showInfo(translateText(QStringLiteral("No contact server component found.")));
}

TfrmContact::~TfrmContact() = default;

void TfrmContact::buildTabs()
{
    // Adding the first tab moves the current index from -1 to 0 and would emit currentChanged,
    // which runs pcContactsChange before the tab has its contact pointer.
    QSignalBlocker blocker(pcContacts);
    while (pcContacts->count() > 0)
        pcContacts->removeTab(0);
    const TORGGlobal& global = globals();
    for (const QString& key : global.AdrKeys()) {
        const int tab = pcContacts->addTab(translateText(key));
        pcContacts->setTabData(tab, QVariant::fromValue(static_cast<void*>(global.Rolvane()->getContact(key))));
    }
}

void TfrmContact::selectTab(int pIdx)
{
    // With the signal blocked pcContactsChange does not run, so FShownTab must be set here. It is
    // read back from the bar because an index without a tab is ignored: with no tabs, selectTab(0)
    // leaves it at -1.
    QSignalBlocker blocker(pcContacts);
    pcContacts->setCurrentIndex(pIdx);
    FShownTab = pcContacts->currentIndex();
}

TBaseContactItem* TfrmContact::tabContact(int pIdx) const
{
    // With no tabs resolveIndex(-1) gives 0, which this check turns into null, so callers must
    // test the result.
    if (pIdx < 0 || pIdx >= pcContacts->count())
        return nullptr;
    return static_cast<TBaseContactItem*>(pcContacts->tabData(pIdx).value<void*>());
}

int TfrmContact::resolveIndex(int pIdx) const
{
    // -1 is the selected tab; resolving it first keeps the first tab's own data editable and stored.
    return pIdx < 0 ? std::max(pcContacts->currentIndex(), 0) : pIdx;
}

TBaseContactItem* TfrmContact::currentContact() const
{
    return tabContact(resolveIndex(-1));
}

void TfrmContact::activate()
{
    frmAddress->setAllowEditing(true);
}

void TfrmContact::loadPrjSettings()
{
    if (!hostAttached())
        return;
    // The first tab is selected silently, so what the form holds is not written to a contact that
    // is about to be reloaded; loadContact(-1) then resolves to tab 0.
    selectTab(0);
    globals().Rolvane()->loadAllFromDOM();
    loadContact(-1);
}

void TfrmContact::savePrjSettings()
{
    if (!hostAttached())
        return;
    const IAutoCursor cursor = autoWaitCursor();
    // The form's fields must reach the contact before saveAllToDOM, or the project would get the
    // values from before the last edits.
    saveContact(-1);
    TBasketRolvane& contacts = *globals().Rolvane();
    contacts.saveAllToDOM();
    const TBaseContactItem* first = contacts.getContact(0);
    if (!first)
        return;
    const com::ComPtr<WYICOM::ProjectSettings2> settings = globals().BskMan()->getProjectSettings();
    contactediting::writeProjectSettings(*first, settings.get());
}

void TfrmContact::saveContact(int pIdx)
{
    if (!hostAttached())
        return;
    const int idx = resolveIndex(pIdx);
    TBaseContactItem* item = tabContact(idx);
    if (!item)
        return;
    // The first tab counts as deviant whatever the box says. On tab 2 with the box clear, only the
    // flag is set to false: the form then shows the first contact's address, and copying it would
    // overwrite the contact's own data.
    const bool deviant = cbxDiffContact->isChecked() || idx == 0;
    item->setDeviantContact(deviant);
    if (deviant)
        frmAddress->saveToContact(*item);
}

void TfrmContact::loadContact(int pIdx)
{
    if (!hostAttached())
        return;
    const int idx = resolveIndex(pIdx);
    const TBaseContactItem* item = tabContact(idx);
    FNotEditing = true;
    // The guard also runs on the early return and on an exception, so the flag cannot stay set and
    // silence later edits.
    const auto loaded = qScopeGuard([this] {
        FNotEditing = false;
        updateEditState();
    });
    frmAddress->clear();
    if (!item)
        return;
    cbxDiffContact->setChecked(item->DeviantContact() || idx == 0);
    // A contact without its own data shows the first tab's. For tab 0 both choices give the same
    // contact, whatever its flag.
    const TBaseContactItem* shown = item->DeviantContact() ? item : tabContact(0);
    if (shown)
        frmAddress->showContact(*shown);
}

void TfrmContact::updateEditState()
{
    // On the first tab the box is hidden but loadContact has ticked it, so the address fields are
    // enabled there.
    cbxDiffContact->setVisible(pcContacts->currentIndex() > 0);
    frmAddress->setEnabledState(cbxDiffContact->isChecked());
}

bool TfrmContact::isRolvaneRegistered()
{
    CLSID clsid{};
    return SUCCEEDED(CLSIDFromProgID(u"Rolvane.Rolvane", &clsid));
}

void TfrmContact::btnChooseCntctClick()
{
    const IAutoCursor cursor = autoWaitCursor();
    TBaseContactItem* item = currentContact();
    if (!item)
        return;
    if (!contactediting::chooseContact(*globals().Rolvane(), *item))
        return;
    // The edit has to be reported explicitly, as loadContact raises FNotEditing while it shows the
    // chosen data.
    doContactChanged();
    loadContact(-1);
}

void TfrmContact::acSwitchDeviantDataExecute()
{
    TBaseContactItem* item = currentContact();
    if (!item)
        return;
    const TORGGlobal& global = globals();
    contactediting::switchDeviantData(*global.Rolvane(), global.AdrKeys(), *item, cbxDiffContact->isChecked());
    loadContact(-1);
}

void TfrmContact::pcContactsChange(int pNewIdx)
{
    // The tab bar tells only after the change: the tab left is the one still shown.
    const int left = FShownTab;
    FShownTab = pNewIdx;
    // Going from tab 0 to tab 2, saveContact(0) reads fields that still hold tab 0's data, then
    // loadContact(-1) fills them for tab 2. Passing -1 to the store would address the new tab
    // instead, since the bar has already moved.
    if (left >= 0 && left != pNewIdx)
        saveContact(left);
    loadContact(-1);
}

void TfrmContact::doContactChanged()
{
    if (!FNotEditing)
        AppEvents->sendMessage(APPMSG_SETTINGS_EDITED);
}

bool TfrmContact::AppEventsMessage(TAppEvents*, TAppMessage& pMsg)
{
    if (pMsg.ID == APPMSG_STORE_PROJECT_SETTINGS)
        savePrjSettings();
    else if (pMsg.ID == APPMSG_LOAD_PROJECT_SETTINGS)
        loadPrjSettings();
    return true;
}
