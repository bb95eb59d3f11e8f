/*
 * Shows the text that statisticsReport builds for a database in a modal window, builds it anew
 * whenever a database is set, and copies it through the text widget's own selection.
 */
#include "contacts/ui/rvlnstats.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlnstats.h"

#include "contacts/data/rvlnStatistics.h"
#include "contacts/runtime/rvlnDialogs.h"

namespace rvln {

TRvln_Stats::TRvln_Stats(QWidget* pParent) : QDialog(pParent), ui(std::make_unique<Ui::TRvln_Stats>())
{
    ui->setupUi(this);
    connectGuarded(ui->btnCopyStats, &QPushButton::clicked, this, &TRvln_Stats::btnCopyStatsClick);
    connectGuarded(ui->btnBack, &QPushButton::clicked, this, &QDialog::accept);
}

TRvln_Stats::~TRvln_Stats() = default;

void TRvln_Stats::execute(SqliteDatabase& pDb, QWidget* pParent)
{
    // The window lives on the stack, so pDb only has to last until exec returns.
    TRvln_Stats window(pParent);
    window.setDatabase(&pDb);
    window.exec();
}

void TRvln_Stats::setDatabase(SqliteDatabase* pDb)
{
    FDatabase = pDb;
    updateStatistics();
}

void TRvln_Stats::updateStatistics()
{
    // Cleared first, so a failing report leaves an empty text rather than the old one.
    ui->memoStats->clear();
    try {
        ui->memoStats->setPlainText(statisticsReport(FDatabase).join(u'\n'));
    } catch (const SqliteError& error) {
        showMessage(QStringLiteral("EDataBaseError (%1).").arg(error.message()));
    }
}

QString TRvln_Stats::reportText() const
{
    return ui->memoStats->toPlainText();
}

void TRvln_Stats::btnCopyStatsClick()
{
    ui->memoStats->selectAll();
    ui->memoStats->copy();
    // copy() needs a selection; it is removed afterwards so the text does not stay highlighted.
    QTextCursor cursor = ui->memoStats->textCursor();
    cursor.clearSelection();
    ui->memoStats->setTextCursor(cursor);
}

} // namespace rvln
