#pragma once
// The main window's side of the Discounts page for tests that run the page's editor on its own: the record
// state, the list filled as the window's list driver fills it, the enable states (all on for a discount, only
// Search and New without one, nothing writable on a read-only file), the article dependencies dialog and an
// optional search dialog.

#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnartdep.h"
#include "contacts/ui/rvlndiscountseditor.h"
#include "contacts/ui/rvlnsearch.h"

#include <QTableWidget>

#include <memory>

namespace testdb {

class DiscountsPageHost : public rvln::TDiscountsHost {
public:
    explicit DiscountsPageHost(rvln::SqliteDatabase& pDb) : FDb(pDb) {}

    rvln::SqliteDatabase& database() override { return FDb; }
    bool serverMode() const override { return Server; }
    bool readOnly() const override { return rvln::isReadOnlyDatabase(FDb); }
    QString& discountIDText() override { return IDText; }
    qint32& discountContactID() override { return ContactID; }
    bool& discountChanged() override { return Changed; }
    qint32 currentContactID() const override { return CurrentContact; }
    bool loadContact(qint32 pContactID) override
    {
        CurrentContact = pContactID;
        return true;
    }
    void writeDiscountDetails(qint32 pContactID) override { DetailsContact = pContactID; }
    void enableEditors(rvln::TEditorState pState) override
    {
        for (QWidget* control : Editor->findChildren<QWidget*>())
            control->setEnabled(pState == rvln::esAll && !readOnly());
        const bool withContact = pState == rvln::esAll || pState == rvln::esNoDiscount;
        Editor->findChild<QWidget*>(QStringLiteral("btnChooseDiscount"))->setEnabled(withContact);
        Editor->findChild<QWidget*>(QStringLiteral("btnNewDiscount"))->setEnabled(withContact && !readOnly());
    }
    void fillDiscountList(const QList<QStringList>& pRows, const QString& pCurrentID) override
    {
        QTableWidget* list = Editor->discountsList();
        list->setColumnCount(3);
        list->setRowCount(static_cast<int>(pRows.size()));
        for (int r = 0; r < pRows.size(); ++r) {
            for (int c = 0; c < 3; ++c)
                list->setItem(r, c, new QTableWidgetItem(pRows[r][c]));
            if (pRows[r][0] == pCurrentID)
                list->selectRow(r);
        }
    }
    void clearDiscountList() override { Editor->discountsList()->setRowCount(0); }
    void setStatusText(const QString& pText) override { Status = pText; }
    TRvln_SearchForm* searchForm() override { return Search.get(); }
    TRvln_ArtDepForm* artDepForm() override { return &Dependencies; }

    rvln::TRvln_DiscountsEditor* Editor = nullptr;
    TRvln_ArtDepForm Dependencies;
    std::unique_ptr<TRvln_SearchForm> Search;
    bool Server = false;
    QString IDText;
    qint32 ContactID = -1;
    bool Changed = false;
    qint32 CurrentContact = -1;
    qint32 DetailsContact = -2;
    QString Status;

private:
    rvln::SqliteDatabase& FDb;
};

} // namespace testdb
