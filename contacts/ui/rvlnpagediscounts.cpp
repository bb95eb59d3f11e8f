/*
 * Joins the discounts editor to the main window: page calls are passed down to the editor, and the
 * editor's host calls are answered from the window's state and services. The page keeps no
 * discount data of its own. The editor calls back into the page, so it must not outlive it.
 */
#include "contacts/ui/rvlnpagediscounts.h"

#include "contacts/ui/rvlnRecordList.h"
#include "contacts/ui/rvlnmain.h"

#include <QVBoxLayout>

TRvln_DiscountsPage::TRvln_DiscountsPage(TRvln_MainForm& pMain, QWidget* pTab) : TRvln_RecordPage(pMain, pTab)
{
    // The page's editors, its list, details memo and Commit button are one form; the window finds the list, the
    // memo and the button by their names.
    auto* layout = new QVBoxLayout(pTab);
    // The editor brings its own layout; margins here would indent it a second time.
    layout->setContentsMargins(0, 0, 0, 0);
    FEditor = new rvln::TRvln_DiscountsEditor(*this, pTab);
    layout->addWidget(FEditor);
}

// The editor is also a child of the tab, which may have deleted it already. The QPointer is null
// then, and deleting null does nothing.
TRvln_DiscountsPage::~TRvln_DiscountsPage()
{
    delete FEditor.data();
}

bool TRvln_DiscountsPage::showContactDiscounts(qint32 pContactID)
{
    return FEditor->showContactDiscounts(pContactID);
}

bool TRvln_DiscountsPage::loadDiscount(qint32 pDiscountID)
{
    return FEditor->loadDiscount(pDiscountID);
}

bool TRvln_DiscountsPage::saveDiscount()
{
    return FEditor->saveDiscount();
}

// The flag is lowered after the editor has been emptied, so a change reported meanwhile does not
// stay pending.
void TRvln_DiscountsPage::clearDiscount()
{
    FEditor->clearDiscount();
    FMain.state().FDiscountChanged = false;
}

rvln::SqliteDatabase& TRvln_DiscountsPage::database()
{
    return FMain.database();
}

bool TRvln_DiscountsPage::serverMode() const
{
    return FMain.serverMode();
}

bool TRvln_DiscountsPage::readOnly() const
{
    return FMain.state().FReadOnly;
}

// This and the next two return references into the window's state, so what the editor assigns is
// seen by the whole window at once.
QString& TRvln_DiscountsPage::discountIDText()
{
    return FMain.state().FDiscountIDText;
}

qint32& TRvln_DiscountsPage::discountContactID()
{
    return FMain.state().FDiscountContactID;
}

bool& TRvln_DiscountsPage::discountChanged()
{
    return FMain.state().FDiscountChanged;
}

qint32 TRvln_DiscountsPage::currentContactID() const
{
    return FMain.state().FContactID;
}

bool TRvln_DiscountsPage::loadContact(qint32 pContactID)
{
    return FMain.loadContact(pContactID);
}

void TRvln_DiscountsPage::writeDiscountDetails(qint32 pContactID)
{
    FMain.writeDiscountDetails(pContactID);
}

void TRvln_DiscountsPage::enableEditors(rvln::TEditorState pState)
{
    FMain.enableEditors(pState);
}

// The window may have no list driver; the rows are then dropped.
void TRvln_DiscountsPage::fillDiscountList(const QList<QStringList>& pRows, const QString& pCurrentID)
{
    if (TRvln_RecordList* list = FMain.recordList(rvln::TRecordList::Discounts))
        list->fill(pRows, pCurrentID);
}

void TRvln_DiscountsPage::clearDiscountList()
{
    if (TRvln_RecordList* list = FMain.recordList(rvln::TRecordList::Discounts))
        list->clear();
}

void TRvln_DiscountsPage::setStatusText(const QString& pText)
{
    FMain.setStatusText(pText);
}

TRvln_SearchForm* TRvln_DiscountsPage::searchForm()
{
    return FMain.searchForm();
}

TRvln_ArtDepForm* TRvln_DiscountsPage::artDepForm()
{
    return FMain.artDepForm();
}
