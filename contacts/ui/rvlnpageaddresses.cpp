#include "contacts/ui/rvlnpageaddresses.h"

#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnRecordList.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TRvln_AddressesPage::TRvln_AddressesPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    auto* layout = new QVBoxLayout(pTab);
    auto* list = new QTableWidget(pTab);
    list->setObjectName(QStringLiteral("sgAddresses"));
    layout->addWidget(list, 1);
    auto* memo = new QPlainTextEdit(pTab);
    memo->setObjectName(QStringLiteral("memoAddressDetails"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo);
    auto* commit = new QPushButton(QStringLiteral("Commit"), pTab);
    commit->setObjectName(QStringLiteral("btnCommitAll02"));
    layout->addWidget(commit, 0, Qt::AlignRight);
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
