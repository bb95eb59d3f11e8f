#pragma once
// rvlnpageaddresses: the Addresses page of the main window: one address of the current contact, the list of the
// contact's addresses (sgAddresses) and the details memo. The window calls these operations; the page's editors
// and their logic fill this class. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"

#include <QtGlobal>

class TRvln_AddressesPage : public TRvln_RecordPage {
public:
    TRvln_AddressesPage(TRvln_MainForm& pMain, QWidget* pTab);

    // The contact's main address, or an empty page for the contact.
    virtual bool showContactAddresses(qint32 pContactID);
    virtual bool loadAddress(qint32 pAddressID);
    // Always true.
    virtual bool saveAddress();
    virtual void clearAddress();
};
