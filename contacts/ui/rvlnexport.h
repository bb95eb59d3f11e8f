#pragma once
// rvlnexport: the window "Export": the open contact database as a CSV file (rvlnCsvExport) or as a read-only copy
// (rvlnReadOnlyCopy), each chosen through the save dialog and confirmed before an existing file is replaced.
// User-interface unit.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TRvln_Export;
}

namespace rvln {

class TRvln_Export : public QDialog {
    Q_OBJECT

public:
    // pDialog: the save dialog (not owned); null shows the Qt dialog.
    explicit TRvln_Export(QWidget* pParent = nullptr, ISaveFileDialog* pDialog = nullptr);
    ~TRvln_Export() override;

    // What the main window's menu runs: the window on the open database, shown modally.
    static void execute(SqliteDatabase& pDb, QWidget* pParent = nullptr);

    // Not owned.
    void setDatabase(SqliteDatabase* pDb) { FDatabase = pDb; }

    void btnExportCSVClick();
    void btnExportReadOnlyClick();
    void btnBackClick();

private:
    bool chooseFile(const QString& pTitle, const QString& pInitialDir, const QString& pFilter, QString& pFileName);

    std::unique_ptr<Ui::TRvln_Export> ui;
    std::unique_ptr<ISaveFileDialog> FOwnDialog;
    ISaveFileDialog* FDialog;
    SqliteDatabase* FDatabase = nullptr;
};

} // namespace rvln
