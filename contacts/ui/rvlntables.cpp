/*
 * Lets the user browse and edit the tables of a database in one grid. setDatabase settles whether
 * writing is allowed and fills the table list, and cbTableNameChange opens the chosen table in the
 * model. An edited or added row stays pending until it is posted by a move to another row or by
 * Enter; Escape, a change of table or a focus move to another control drops it. postPending tells
 * its callers whether they may go on. FReporting and FRestoring mark the window's own dialogs and
 * cursor moves, so that they are not taken for the user's.
 */
#include "contacts/ui/rvlntables.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlntables.h"

#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressDialog>

#include <algorithm>

namespace rvln {

namespace {

constexpr int kColumnWidth = 50;
constexpr const char* kSettingsTable = "IntSettings";

QStringList tableNames(SqliteDatabase& pDb)
{
    QStringList names;
    // The escape makes the underscore literal. Unescaped it would match any character, and a
    // user's table named sqliteData would vanish from the list along with sqlite_sequence.
    SqliteStatement query(pDb, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (query.next()) {
        const QString name = query.text(0);
        // The settings table is left out, so it cannot be opened from this window.
        if (!sameIdentifier(name, QString::fromLatin1(kSettingsTable)))
            names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

TRvln_Tables::TRvln_Tables(QWidget* pParent, IRandomSource* pRandom, TClock pClock)
    : QDialog(pParent), ui(std::make_unique<Ui::TRvln_Tables>()), FRandom(pRandom), FClock(std::move(pClock))
{
    ui->setupUi(this);
    // A random source passed in is not owned and must outlive the window. With nullptr the window
    // makes and keeps its own.
    if (!FRandom) {
        FOwnRandom = std::make_unique<TSeededRandom>();
        FRandom = FOwnRandom.get();
    }
    if (!FClock)
        FClock = [] { return QDateTime::currentDateTime(); };

    QTableView* grid = ui->dbGrid;
    grid->setModel(&FModel);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // The row indicator: a narrow column that marks the row being edited ("I") or added ("*").
    grid->verticalHeader()->setMinimumWidth(18);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->installEventFilter(this);
    grid->setEnabled(false);

    connectGuarded(ui->cbTableName, &QComboBox::currentIndexChanged, this, &TRvln_Tables::cbTableNameChange);
    connectGuarded(ui->btnTestAddJunk, &QPushButton::clicked, this, &TRvln_Tables::btnTestAddJunkClick);
    connectGuarded(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TRvln_Tables::currentRowChanged);
    connectGuarded(qApp, &QApplication::focusChanged, this, &TRvln_Tables::focusChanged);
}

TRvln_Tables::~TRvln_Tables()
{
    // The grid outlives the model and this window's members: nothing it reports while going may reach them.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    disconnect(ui->dbGrid->selectionModel(), nullptr, this, nullptr);
    ui->dbGrid->setModel(nullptr);
}

void TRvln_Tables::execute(SqliteDatabase& pDb, bool pReadOnly, QWidget* pParent)
{
    TRvln_Tables window(pParent);
    window.setDatabase(&pDb, pReadOnly);
    window.exec();
}

QTableView* TRvln_Tables::grid() const
{
    return ui->dbGrid;
}

QComboBox* TRvln_Tables::tableList() const
{
    return ui->cbTableName;
}

void TRvln_Tables::setDatabase(SqliteDatabase* pDb, bool pReadOnly)
{
    FDatabase = pDb;
    FReadOnly = pReadOnly;
    FModel.setDatabase(pDb);
    QStringList names;
    if (pDb && pDb->connected()) {
        try {
            // The file is read-only for every window unless its settings allow writing.
            FReadOnly = FReadOnly || pDb->isReadOnly() || isReadOnlyDatabase(*pDb);
            names = tableNames(*pDb);
        } catch (const SqliteError& error) {
            // If the settings or the table names cannot be read, writing stays off.
            FReadOnly = true;
            showEngineError(error);
        }
    }
    FModel.setReadOnly(FReadOnly);
    ui->dbGrid->setEditTriggers(FReadOnly ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed);
    ui->btnTestAddJunk->setEnabled(!FReadOnly && pDb);
    {
        // Clearing and filling the list would fire cbTableNameChange on the way. It is called once
        // at the end instead, also for an empty list, so that the old table is closed.
        const QSignalBlocker block(ui->cbTableName);
        ui->cbTableName->clear();
        ui->cbTableName->addItems(names);
        ui->cbTableName->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    cbTableNameChange();
}

void TRvln_Tables::cbTableNameChange()
{
    // The grid is enabled again only at the end, so each early return leaves it disabled.
    ui->dbGrid->setEnabled(false);
    // A pending row is dropped here, not stored, and this must happen while its table is still
    // open.
    FModel.revertPending();
    FModel.closeTable();
    const QString name = ui->cbTableName->currentText().trimmed();
    if (name.isEmpty() || !FDatabase)
        return;
    try {
        FModel.openTable(name);
    } catch (const SqliteError& error) {
        showEngineError(error);
        return;
    }
    for (int column = 0; column < FModel.columnCount(); ++column)
        ui->dbGrid->setColumnWidth(column, kColumnWidth);
    ui->dbGrid->setEnabled(true);
}

void TRvln_Tables::btnTestAddJunkClick()
{
    if (!FDatabase || !FDatabase->connected() || FReadOnly)
        return;
    // The user's own edit is stored first; if that fails, the row is still pending and nothing is
    // added.
    if (!postPending())
        return;
    QProgressDialog progressDlg(this);
    progressDlg.setObjectName(QStringLiteral("progressDlg"));
    progressDlg.setCancelButton(nullptr);
    progressDlg.setRange(0, kJunkContacts);
    progressDlg.setMinimumDuration(0);
    progressDlg.setWindowModality(Qt::WindowModal);
    progressDlg.setValue(0);
    // Updating a modal progress dialog processes events, so the grid is disabled to keep edits out
    // while the contacts are written.
    ui->dbGrid->setEnabled(false);
    // A failure rolls everything back and ends quietly.
    addJunkContacts(*FDatabase, *FRandom, FClock, [&progressDlg](int pContact) { progressDlg.setValue(pContact); });
    progressDlg.close();
    ui->dbGrid->setEnabled(true);
    // Opens the table again so that the grid shows the added rows.
    cbTableNameChange();
}

// ---- Editing ----

void TRvln_Tables::showEngineError(const SqliteError& pError)
{
    // The message box takes the focus from the grid. Without the flag, focusChanged could drop the
    // very row whose error is being shown.
    FReporting = true;
    showMessage(pError.message());
    FReporting = false;
}

// Returns true when no row is left pending, whether it was stored, dropped or never there. On
// false the row keeps its edits and callers must stop.
bool TRvln_Tables::postPending()
{
    const int row = FModel.pendingRow();
    if (row < 0)
        return true;
    // A new row the user never filled in is dropped, not stored empty.
    if (FModel.pendingIsNew() && !FModel.pendingChanged()) {
        FModel.revertPending();
        return true;
    }
    try {
        FModel.submitPending();
        return true;
    } catch (const SqliteError& error) {
        showEngineError(error);
        FRestoring = true;
        // Puts the user back on the failed row. Without a current cell the column is -1, which max
        // turns into 0.
        ui->dbGrid->setCurrentIndex(FModel.index(row, std::max(ui->dbGrid->currentIndex().column(), 0)));
        FRestoring = false;
        return false;
    }
}

void TRvln_Tables::currentRowChanged(const QModelIndex& pCurrent, const QModelIndex& pPrevious)
{
    const int pending = FModel.pendingRow();
    // Posts only when the pending row itself is left: with row 4 pending, a move from 4 to 5 posts
    // it, while a move from 5 to 6 does not.
    if (!FRestoring && pending >= 0 && pPrevious.row() == pending && pCurrent.row() != pending)
        postPending();
}

bool TRvln_Tables::insideEditor() const
{
    const QWidget* focus = QApplication::focusWidget();
    // An open cell editor is a descendant of the grid that holds the focus; the grid itself does
    // not count here, though it does in insideGrid.
    return focus && focus != ui->dbGrid && ui->dbGrid->isAncestorOf(focus);
}

bool TRvln_Tables::insideGrid(const QWidget* pWidget) const
{
    return pWidget && (pWidget == ui->dbGrid || ui->dbGrid->isAncestorOf(pWidget));
}

void TRvln_Tables::focusChanged(QWidget* pOld, QWidget* pNow)
{
    // Leaving the grid for another control drops what was not posted; another application taking the focus
    // (pNow null) does not.
    if (FReporting || FModel.pendingRow() < 0 || !pNow)
        return;
    // Moving between the grid and its cell editor counts as staying inside, so opening an editor
    // drops nothing.
    if (insideGrid(pOld) && !insideGrid(pNow))
        FModel.revertPending();
}

void TRvln_Tables::appendRow()
{
    // An earlier pending row must be posted before a new one starts; if that fails, no row is
    // added.
    if (FModel.readOnly() || !postPending())
        return;
    if (FModel.appendRow())
        ui->dbGrid->setCurrentIndex(FModel.index(FModel.rowCount() - 1, 0));
}

void TRvln_Tables::deleteCurrentRow()
{
    const int row = ui->dbGrid->currentIndex().row();
    if (FModel.readOnly() || row < 0)
        return;
    // Set for the same reason as in showEngineError: the question takes the focus and must not
    // cost the user a pending row.
    FReporting = true;
    const bool confirmed = askOkCancel(translateResourceString(QStringLiteral("Delete record?")));
    FReporting = false;
    if (!confirmed)
        return;
    try {
        FModel.deleteRow(row);
    } catch (const SqliteError& error) {
        showEngineError(error);
    }
}

bool TRvln_Tables::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    bool handled = false;
    guarded([&] {
        handled = [&]() -> bool {
            // Keys of the grid itself, not those a cell editor passes up unused while it is open.
            if (pWatched == ui->dbGrid && pEvent->type() == QEvent::KeyPress && !insideEditor()) {
                const auto* key = static_cast<QKeyEvent*>(pEvent);
                // Also true for an empty table without a current cell, where both sides are -1, so
                // Down starts the first row there.
                const bool lastRow = ui->dbGrid->currentIndex().row() == FModel.rowCount() - 1;
                switch (key->key()) {
                case Qt::Key_Insert:
                    appendRow();
                    return true;
                case Qt::Key_Down:
                    if (lastRow && key->modifiers() == Qt::NoModifier && !FModel.readOnly()) {
                        appendRow();
                        return true;
                    }
                    break;
                case Qt::Key_Delete:
                    // Delete without Ctrl goes on to the grid and removes no record.
                    if (key->modifiers() & Qt::ControlModifier) {
                        deleteCurrentRow();
                        return true;
                    }
                    break;
                case Qt::Key_Escape:
                    // The first Escape only drops the pending row; with none pending the key
                    // travels on and can close the window.
                    if (FModel.pendingRow() >= 0) {
                        FModel.revertPending();
                        return true;
                    }
                    break;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    if (FModel.pendingRow() >= 0) {
                        postPending();
                        return true;
                    }
                    break;
                default:
                    break;
                }
            }
            // Keys that left the switch by break arrive here too, and the base filter lets the
            // grid handle them as usual.
            return QDialog::eventFilter(pWatched, pEvent);
        }();
    });
    return handled;
}

} // namespace rvln
