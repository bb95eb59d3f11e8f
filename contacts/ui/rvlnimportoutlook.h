#pragma once
// rvlnimportoutlook: the window "MS Outlook Importer". It reads the desktop mail program's contacts into an
// editable grid, one row per contact address, lets the user mark rows, edit cells and sort by a column, and
// writes the marked rows into the open contact database. The rows, the reading and the writing live in contacts/io
// (rvlnOutlookRows, rvlnOutlookImport); this class binds them to the grid. The mail program is reached through
// ComOutlookSource unless a caller hands in another source. User-interface unit.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/io/OutlookSource.h"
#include "contacts/io/rvlnOutlookRows.h"

#include <QDialog>
#include <QIcon>

#include <memory>

class QProgressBar;
class QTableWidget;

namespace Ui {
class TRvln_ImportOutlook;
}

namespace rvln {

class TRvln_ImportOutlook : public QDialog {
    Q_OBJECT

public:
    // pSource: where the contacts come from (not owned); null reaches the mail program through COM.
    explicit TRvln_ImportOutlook(QWidget* pParent = nullptr, IOutlookSource* pSource = nullptr);
    ~TRvln_ImportOutlook() override;

    // What the main window's menu runs: the full import on the open database, shown modally. True when the
    // window closed with OK (rows were written: the caller stamps the last change and reloads its views).
    static bool execute(SqliteDatabase& pDb, bool pReadOnly, QWidget* pParent = nullptr);

    // 0, the full import: every check box checked, Addresses and Persons enabled.
    void setImportMode(int pMode);
    // Not owned. A read-only database (or pReadOnly) keeps Import disabled for the life of the window.
    void setDatabase(SqliteDatabase* pDb, bool pReadOnly = false);

    const TOutlookRows& rows() const { return FRows; }
    QTableWidget* grid() const;

    void btnGOClick();
    void btnWriteClick();
    void checkBoxClick();
    void markAll(bool pMarked);

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormShow();
    // The grid shows the rows: header texts, marks, cells, the sort arrow, the colours of unchecked groups.
    void prepareGrid();
    void showSortArrow();
    void updateMarks();
    void updateColumnColours();
    void headerPressed(int pColumn);
    void cellClicked(int pRow, int pColumn);
    void cellEdited(int pRow, int pColumn);
    // An open cell editor hands its text to the rows.
    void commitEdit();
    void setStatus(const QString& pText);
    void runRead(IOutlookSource& pSource);

    std::unique_ptr<Ui::TRvln_ImportOutlook> ui;
    QProgressBar* pbarImport = nullptr;
    QIcon FImages[2]; // unmarked, marked
    IOutlookSource* FSource;
    SqliteDatabase* FDatabase = nullptr;
    bool FReadOnly = false;
    TOutlookRows FRows;
    bool FShown = false;
    bool FBusy = false;    // a header click is being handled
    bool FFilling = false; // the grid is being filled: edits are not the user's
};

} // namespace rvln
