#include "contacts/ui/rvlnRecordPage.h"

#include <QWidget>

TRvln_RecordPage::TRvln_RecordPage(TRvln_MainForm& pMain, QWidget* pTab) : QObject(pTab), FMain(pMain), FTab(pTab)
{
}
