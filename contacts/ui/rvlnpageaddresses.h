#pragma once
// rvlnpageaddresses: the Addresses page of the main window: one address of the current contact (its editors and
// address types, the types another address of the contact holds disabled), the list of the contact's addresses
// (sgAddresses), the details memo, and the commands New, Delete, Search, the move to another contact, the vCard
// import and the additional fields. Records are read and written by contacts/data/rvlnAddressStore. In the server
// mode the address comes from the server and the page writes nothing. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"

#include <QtGlobal>

class QLineEdit;
class QListWidget;

class TRvln_AddressesPage : public TRvln_RecordPage {
public:
    TRvln_AddressesPage(TRvln_MainForm& pMain, QWidget* pTab);

    // The contact's main address, or an empty page for the contact.
    virtual bool showContactAddresses(qint32 pContactID);
    virtual bool loadAddress(qint32 pAddressID);
    // False only when the write failed (the message shown, the edits kept).
    virtual bool saveAddress();
    virtual void clearAddress();

    void btnNewAddressClick();
    void btnDeleteAddressClick();
    void btnChooseAddressIDClick();
    void btnAssignAddressToContactClick();
    void btnImportAddressClick();
    void btnAddressMoreClick();
    void sgAddressesClick();
    void setAddressChangedFlag();

private:
    bool writable() const;
    int checkedTypes() const;
    void emptyEditors();

    QLineEdit* edtAddressName;
    QLineEdit* edtStreet;
    QLineEdit* edtPostcode;
    QLineEdit* edtPostbox;
    QLineEdit* edtCity;
    QLineEdit* edtCountry;
    QListWidget* clbAddressType;
    bool FFilling = false;
};
