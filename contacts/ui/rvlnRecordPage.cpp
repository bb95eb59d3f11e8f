/*
 * Builds the common part of a record page inside its tab. The page is a child of the tab and is
 * destroyed with it, while the main window is held by reference and must outlive the page's use of
 * it.
 */
#include "contacts/ui/rvlnRecordPage.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TRvln_RecordPage::TRvln_RecordPage(TRvln_MainForm& pMain, QWidget* pTab) : QObject(pTab), FMain(pMain), FTab(pTab)
{
}

void TRvln_RecordPage::addWindowControls(const char* pList, const char* pMemo, const char* pCommit)
{
    auto* layout = new QVBoxLayout(FTab);
    if (pList) {
        auto* list = new QTableWidget(FTab);
        list->setObjectName(QString::fromLatin1(pList));
        // The stretch of 1 gives the list the spare height, ahead of the memo.
        layout->addWidget(list, 1);
    }
    if (pMemo) {
        auto* memo = new QPlainTextEdit(FTab);
        memo->setObjectName(QString::fromLatin1(pMemo));
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(memo);
    }
    // Without a list or memo, the stretch takes up the height and keeps the button at the bottom.
    if (!pList && !pMemo)
        layout->addStretch();
    auto* commit = new QPushButton(QStringLiteral("Commit"), FTab);
    commit->setObjectName(QString::fromLatin1(pCommit));
    layout->addWidget(commit, 0, Qt::AlignRight);
}
