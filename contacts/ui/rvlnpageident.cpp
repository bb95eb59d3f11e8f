#include "contacts/ui/rvlnpageident.h"

#include "contacts/ui/rvlnmain.h"

TRvln_IdentificationPage::TRvln_IdentificationPage(TRvln_MainForm& pMain, QWidget* pTab)
    : TRvln_RecordPage(pMain, pTab)
{
    addWindowControls(nullptr, nullptr, "btnCommitAll01");
}

bool TRvln_IdentificationPage::loadContact(qint32)
{
    return false;
}

bool TRvln_IdentificationPage::saveContact()
{
    return true;
}

void TRvln_IdentificationPage::clearContact()
{
    rvln::TRvln_MainState& state = FMain.state();
    state.FContactID = -1;
    state.FContactIDText.clear();
    state.FContactChanged = false;
    FMain.enableEditors(rvln::esNoContact);
}

void TRvln_IdentificationPage::loadSectors() {}

void TRvln_IdentificationPage::btnNewContactClick() {}

void TRvln_IdentificationPage::btnDeleteContactClick() {}
