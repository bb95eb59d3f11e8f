#pragma once
// rvlnsearch: TRvln_SearchForm, the contact search dialog. The user sets up criteria rows (field, kind, term),
// contact types and AND/OR, searches the contact file (or its server), picks a row of the merged, sortable
// result grid and confirms; the caller then reads the ContactID, AddressID, PersonID and ContactUID of that row.
// The COM object's showSearchGUI makes one per call on a file path (all columns); the main window keeps one,
// hands it its connection and shows it in contact, address or person mode.
//
// A failed database operation is reported in the contact manager's plain box ("EDataBaseError (...)."), leaves
// the grid empty and nothing to report, and the dialog goes on. No button is default: Enter runs the search in a
// criterion edit, confirms in the grid with rows, and elsewhere moves the focus (Shift+Enter backwards); Escape
// cancels. Controls carry the names tests look for (rbAND, cbSearchFld0, sgResults, pmiCName...).
//
// The logic lives in TSearchModel (contacts/data); this class holds the widgets. UI unit: Qt Widgets.

#include "contacts/data/rvlnSearchModel.h"
#include "foundation/cControlsOrg.h"

#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QTableWidgetItem;
namespace Ui {
class TRvln_SearchForm;
}
namespace rvln {
class SqliteDatabase;
}

class TRvln_SearchForm : public TParentedForm {
    Q_OBJECT
public:
    // CreateWithParent: the dialog's window is owned by that window (0, or a handle without a widget: a window of
    // its own). The creator frees the dialog.
    explicit TRvln_SearchForm(HWND pParentWnd);
    // Owned by the window of pOwner, which frees the dialog with itself.
    explicit TRvln_SearchForm(QWidget* pOwner);
    ~TRvln_SearchForm() override;

    // The dialog's own read-only connection to the file; a missing file is reported and leaves no connection.
    // Engine errors are reported as well.
    void prepareSearch(const QString& pPath);
    // A connection that stays the caller's (nullptr: none); decides SQLite or server mode. Errors are reported.
    void setSearchConnection(rvln::SqliteDatabase* pConnection);
    // 0 all columns, 1 contact, 2 address, 3 person.
    void setColumnMode(int pMode);

    // The current row's values after the dialog ended; -1 (or empty) without a reportable row.
    qint32 getResultContactID() const;
    qint32 getResultAddressID() const;
    qint32 getResultPersonID() const;
    QString getResultContactUID() const;
    QString getSearchDatabase() const;

    rvlnsearch::TSearchModel& model() { return FModel; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormCreate();
    void FormShow();
    void resetSearch();
    void buildCriteriaRows();
    void buildQuery();
    void buildColumnMenu();
    void fillResultGrid();
    void adjustColumnWidths();
    void setGridSortColumn(int pColumn);
    void showResultDetails();
    void showColumnMenu(const QPoint& pGlobalPos);
    void gridSelectionChanged();
    void columnItemToggled(QAction* pItem, int pField);
    void reportDatabaseError(const std::exception& pError);
    void watchKeys(QWidget* pControl);
    int recordOfRow(int pRow) const;
    bool isCriterionEdit(QObject* pObject) const;

    std::unique_ptr<Ui::TRvln_SearchForm> ui;
    rvlnsearch::TSearchModel FModel;
    QStringList FFieldLabels;
    QStringList FKindLabels;
    QMenu* PopupMenuColumns = nullptr;
    bool FForceQuery = true;
    bool FWidthsAdjusted = false;
    bool FGridFilled = false;
    bool FSortGuard = false;
    int FSortColumn = -1;
    bool FSortAscending = true;
};
