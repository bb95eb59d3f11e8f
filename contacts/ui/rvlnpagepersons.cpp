#include "contacts/ui/rvlnpagepersons.h"

#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnRecordList.h"

TRvln_PersonsPage::TRvln_PersonsPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    addWindowControls("sgPersons", "memoPersonDetails", "btnCommitAll03");
}

void TRvln_PersonsPage::fillLanguageList() {}

bool TRvln_PersonsPage::showAddressPersons(qint32)
{
    return false;
}

bool TRvln_PersonsPage::loadPerson(qint32)
{
    return false;
}

bool TRvln_PersonsPage::savePerson()
{
    return true;
}

void TRvln_PersonsPage::clearPerson()
{
    FMain.state().FPersonIDText.clear();
    FMain.state().FPersonChanged = false;
    if (TRvln_RecordList* list = FMain.recordList(rvln::TRecordList::Persons))
        list->clear();
}
