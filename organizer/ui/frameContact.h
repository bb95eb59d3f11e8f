#pragma once
// frameContact: TfrmContact, the "Contact" page of the Organizer dialog: one tab per configured contact key over
// one embedded address form. The first contact ("account") always shows and edits its own data; every other
// contact either has data of its own ("Deviant contact data" ticked) or shows the first contact's data in
// disabled fields. "..." picks a contact in the contact manager's search dialog. Works on the contact list of the
// plug-in globals; listens on the module message bus: 500 stores the contacts into the project (before an export),
// 600 reloads them; every message goes on to the other listeners.
// UI unit: Qt Widgets. The rules that need no widget are in organizer/control/ContactEditing.
//
// Tab changes: the tab being left is stored before the new one loads. Selecting a tab or setting the box from the
// program runs neither the store nor the switch; only the user's click does.

#include <QWidget>

class QAction;
class QCheckBox;
class QTabBar;
class TAppEvents;
class TBaseContactItem;
class TfrmAddress;
struct TAppMessage;

class TfrmContact : public QWidget {
    Q_OBJECT

public:
    // Needs the plug-in globals. Shows "No contact server component found." when the contact manager is not
    // registered; the frame stays usable.
    explicit TfrmContact(QWidget* pOwner = nullptr);
    ~TfrmContact() override;

    // From now on the address fields report edits (the dialog calls it when the page is first shown).
    void activate();
    // Only with an attached host: first tab, every contact from the project, the selected one shown.
    void loadPrjSettings();
    // Only with an attached host: the selected contact stored, every contact into the project, then the first
    // contact's customer number and address into the host's project settings. Host errors raise.
    void savePrjSettings();
    // pIdx -1: the selected tab. Nothing without an attached host.
    void saveContact(int pIdx);
    void loadContact(int pIdx);
    // The selected tab's contact (the first tab's when none is selected); null without tabs.
    TBaseContactItem* currentContact() const;
    void updateEditState();

    static bool isRolvaneRegistered();

    QTabBar* pcContacts;
    QCheckBox* cbxDiffContact;
    TfrmAddress* frmAddress;
    QAction* acSwitchDeviantData;
    QAction* acChooseContact;
    TAppEvents* AppEvents;

private:
    void buildTabs();
    TBaseContactItem* tabContact(int pIdx) const;
    int resolveIndex(int pIdx) const;
    void selectTab(int pIdx);
    void btnChooseCntctClick();
    void acSwitchDeviantDataExecute();
    void pcContactsChange(int pNewIdx);
    void doContactChanged();
    bool AppEventsMessage(TAppEvents* pSender, TAppMessage& pMsg);

    bool FNotEditing = false;
    // The tab shown in the address form: the one a tab change leaves.
    int FShownTab = -1;
    bool FSelecting = false;
};
