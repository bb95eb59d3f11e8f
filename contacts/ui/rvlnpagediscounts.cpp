#include "contacts/ui/rvlnpagediscounts.h"

#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnRecordList.h"

TRvln_DiscountsPage::TRvln_DiscountsPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    addWindowControls("sgDiscountsList", "memoDiscountDetails", "btnCommitAll04");
}

bool TRvln_DiscountsPage::showContactDiscounts(qint32)
{
    return false;
}

bool TRvln_DiscountsPage::loadDiscount(qint32)
{
    return false;
}

bool TRvln_DiscountsPage::saveDiscount()
{
    return true;
}

void TRvln_DiscountsPage::clearDiscount()
{
    FMain.state().FDiscountIDText.clear();
    FMain.state().FDiscountChanged = false;
    if (TRvln_RecordList* list = FMain.recordList(rvln::TRecordList::Discounts))
        list->clear();
}
