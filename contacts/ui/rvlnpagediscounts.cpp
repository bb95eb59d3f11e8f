#include "contacts/ui/rvlnpagediscounts.h"

#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnRecordList.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TRvln_DiscountsPage::TRvln_DiscountsPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    auto* layout = new QVBoxLayout(pTab);
    auto* list = new QTableWidget(pTab);
    list->setObjectName(QStringLiteral("sgDiscountsList"));
    layout->addWidget(list, 1);
    auto* memo = new QPlainTextEdit(pTab);
    memo->setObjectName(QStringLiteral("memoDiscountDetails"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo);
    auto* commit = new QPushButton(QStringLiteral("Commit"), pTab);
    commit->setObjectName(QStringLiteral("btnCommitAll04"));
    layout->addWidget(commit, 0, Qt::AlignRight);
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
