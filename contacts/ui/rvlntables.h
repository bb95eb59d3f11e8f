#pragma once
// rvlntables: the window "Table View": the raw rows of any table of the contact database but the settings table,
// in a grid that edits them (rvlnTableModel: a row is posted when the user leaves it or presses Enter, Insert
// adds a row, Ctrl+Delete deletes one after the question, leaving the grid drops a pending edit), and the test-data
// generator (rvlnJunkGenerator). A read-only database is only shown. User-interface unit.

#include "contacts/data/rvlnJunkGenerator.h"
#include "contacts/data/rvlnTableModel.h"
#include "contacts/db/SqliteDatabase.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QProgressDialog;
class QTableView;

namespace Ui {
class TRvln_Tables;
}

namespace rvln {

class TRvln_Tables : public QDialog {
    Q_OBJECT

public:
    // pRandom and pClock feed the generator; null: a seeded engine and the system clock.
    explicit TRvln_Tables(QWidget* pParent = nullptr, IRandomSource* pRandom = nullptr, TClock pClock = {});
    ~TRvln_Tables() override;

    // What the main window's menu runs: the window on the open database, shown modally.
    static void execute(SqliteDatabase& pDb, bool pReadOnly, QWidget* pParent = nullptr);

    // Not owned. Fills the table list and shows its first table.
    void setDatabase(SqliteDatabase* pDb, bool pReadOnly = false);

    void cbTableNameChange();
    void btnTestAddJunkClick();

    TTableModel& model() { return FModel; }
    QTableView* grid() const;
    QComboBox* tableList() const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void currentRowChanged(const QModelIndex& pCurrent, const QModelIndex& pPrevious);
    void focusChanged(QWidget* pOld, QWidget* pNow);
    // Posts the pending row; false (message shown, the row kept and made current again) when it failed.
    bool postPending();
    void appendRow();
    void deleteCurrentRow();
    void showEngineError(const SqliteError& pError);
    bool insideGrid(const QWidget* pWidget) const;
    bool insideEditor() const;

    std::unique_ptr<Ui::TRvln_Tables> ui;
    TTableModel FModel;
    std::unique_ptr<IRandomSource> FOwnRandom;
    IRandomSource* FRandom;
    TClock FClock;
    SqliteDatabase* FDatabase = nullptr;
    bool FReadOnly = false;
    bool FReporting = false; // a message about the grid is up: the focus it takes is not the user leaving
    bool FRestoring = false; // the current row is being moved back to a row whose post failed
};

} // namespace rvln
