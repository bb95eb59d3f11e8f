#pragma once
// rvlndiscountseditor: the controls and behaviour of the main window's Discounts page: one discount of a contact
// (name, percent, customer or vendor type, validity, hidden flag, comment, article dependencies), the contact's
// discounts in DiscountID order (the order the Organizer applies them in, set with the arrow buttons), New, Delete,
// Search and the move to another contact. The page reaches what the window owns (its connection, record state,
// list driver, details memo, enable table, search and dependency dialogs) through TDiscountsHost, so the editor
// works in the window and, in tests, on its own.
//
// Pending edits are stored before the page moves on (list click, arrows, Search, another contact); a refused or
// failed store keeps the edits and the selection. Arrow moves exchange the two rows' contents in one transaction.
// UI unit: Qt Widgets.

#include "contacts/data/rvlnDiscountStore.h"
#include "contacts/data/rvlnEditorStates.h"

#include <QWidget>

#include <memory>

class QTableWidget;
class TRvln_ArtDepForm;
class TRvln_SearchForm;
namespace Ui {
class TRvln_DiscountsEditor;
}

namespace rvln {

// What the Discounts page needs from its window.
class TDiscountsHost {
public:
    virtual ~TDiscountsHost() = default;

    virtual SqliteDatabase& database() = 0;
    virtual bool serverMode() const = 0;
    virtual bool readOnly() const = 0;
    // The page's record state (the window keeps it beside the other pages').
    virtual QString& discountIDText() = 0;
    virtual qint32& discountContactID() = 0;
    virtual bool& discountChanged() = 0;
    // The contact of the Identification page and its loading.
    virtual qint32 currentContactID() const = 0;
    virtual bool loadContact(qint32 pContactID) = 0;
    virtual void writeDiscountDetails(qint32 pContactID) = 0;
    // esNoDiscount or esAll of the window's enable table.
    virtual void enableEditors(TEditorState pState) = 0;
    // One row per discount (id, amount, name), the row of pCurrentID selected; or the list's header only.
    virtual void fillDiscountList(const QList<QStringList>& pRows, const QString& pCurrentID) = 0;
    virtual void clearDiscountList() = 0;
    virtual void setStatusText(const QString& pText) = 0;
    virtual TRvln_SearchForm* searchForm() = 0;
    virtual TRvln_ArtDepForm* artDepForm() = 0;
};

class TRvln_DiscountsEditor : public QWidget {
    Q_OBJECT
public:
    TRvln_DiscountsEditor(TDiscountsHost& pHost, QWidget* pParent);
    ~TRvln_DiscountsEditor() override;

    bool showContactDiscounts(qint32 pContactID);
    // False in server mode and for a missing row.
    bool loadDiscount(qint32 pDiscountID);
    // True when nothing was pending or the edits were stored; false after a message (the edits stay).
    bool saveDiscount();
    void clearDiscount();

    QTableWidget* discountsList() const;

    // The commands, as their controls run them.
    void btnNewDiscountClick();
    void btnDeleteDiscountClick();
    void btnChooseDiscountClick();
    void btnAssignDiscountToContactClick();
    void sgDiscountsListClick();
    void btnEditArticleDepClick();
    // pDirection -1 up, +1 down.
    void updownDiscountsChangingEx(int pDirection);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormCreate();
    void chkbxDiscountFromClick();
    void chkbxDiscountUntilClick();
    void chkbxDiscountArticleDepClick();
    void setDiscountChangedFlag();
    void applyTypeRule();
    void fillList();
    // The list's selection back on the page's discount.
    void selectCurrentDiscountRow();
    int selectedType() const;
    void setSelectedType(int pType);
    // The plain box for a failed database operation.
    void showDatabaseError(const std::exception& pError);

    TDiscountsHost& FHost;
    std::unique_ptr<Ui::TRvln_DiscountsEditor> ui;
    bool FLoading = false;
    bool FMoving = false;
    // Set while a mouse press or key press in the list is handled.
    bool FUserPick = false;
};

} // namespace rvln
