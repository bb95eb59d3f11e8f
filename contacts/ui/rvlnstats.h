#pragma once
// rvlnstats: the window "Statistics": the report of rvlnStatistics in a read-only text, copied to the clipboard
// on request. User-interface unit.

#include "contacts/db/SqliteDatabase.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TRvln_Stats;
}

namespace rvln {

class TRvln_Stats : public QDialog {
    Q_OBJECT

public:
    explicit TRvln_Stats(QWidget* pParent = nullptr);
    ~TRvln_Stats() override;

    // What the main window's menu runs: the report of the open database, shown modally.
    static void execute(SqliteDatabase& pDb, QWidget* pParent = nullptr);

    // Not owned; builds the report.
    void setDatabase(SqliteDatabase* pDb);
    void updateStatistics();
    QString reportText() const;

    void btnCopyStatsClick();

private:
    std::unique_ptr<Ui::TRvln_Stats> ui;
    SqliteDatabase* FDatabase = nullptr;
};

} // namespace rvln
