#include "contacts/ui/rvlnpageaddresses.h"

#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnRecordList.h"

TRvln_AddressesPage::TRvln_AddressesPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    addWindowControls("sgAddresses", "memoAddressDetails", "btnCommitAll02");
}

bool TRvln_AddressesPage::showContactAddresses(qint32)
{
    return false;
}

bool TRvln_AddressesPage::loadAddress(qint32)
{
    return false;
}

bool TRvln_AddressesPage::saveAddress()
{
    return true;
}

void TRvln_AddressesPage::clearAddress()
{
    FMain.state().FAddressIDText.clear();
    FMain.state().FAddressChanged = false;
    if (TRvln_RecordList* list = FMain.recordList(rvln::TRecordList::Addresses))
        list->clear();
}
