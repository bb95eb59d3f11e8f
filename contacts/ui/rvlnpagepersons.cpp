#include "contacts/ui/rvlnpagepersons.h"

#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnRecordList.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TRvln_PersonsPage::TRvln_PersonsPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    auto* layout = new QVBoxLayout(pTab);
    auto* list = new QTableWidget(pTab);
    list->setObjectName(QStringLiteral("sgPersons"));
    layout->addWidget(list, 1);
    auto* memo = new QPlainTextEdit(pTab);
    memo->setObjectName(QStringLiteral("memoPersonDetails"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo);
    auto* commit = new QPushButton(QStringLiteral("Commit"), pTab);
    commit->setObjectName(QStringLiteral("btnCommitAll03"));
    layout->addWidget(commit, 0, Qt::AlignRight);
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
