/*
 * Lets the user browse text blocks in a grid and edit the current one in three editors. FRows
 * mirrors the grid, FTextID names the block in the editors and FChanged tells whether they hold
 * unsaved input. Choosing another row runs commitText first, and the new row is loaded only when
 * that succeeds. FFilling is raised while a list or a block is being loaded, so that the signals
 * this causes count neither as a click nor as an edit. Until setDatabase has run there is no
 * store, and loading and storing do nothing.
 */
#include "contacts/ui/rvlntextblocks.h"

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnControls.h"
#include "contacts/ui/rvlnplaceholders.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "ui_rvlntextblocks.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace rvln {

namespace {

QString failureText(const std::exception& pError)
{
    // A database error carries its own message; what() is the fallback for the rest and is read as
    // UTF-8.
    if (const auto* engine = dynamic_cast<const SqliteError*>(&pError))
        return engine->message();
    return QString::fromUtf8(pError.what());
}

void showOperationError(const std::exception& pError)
{
    // The text is translated before %s is filled in, so a translation has to keep the %s or the
    // reason is lost.
    showError(translateText(QStringLiteral("An error occured during operation (%s)"))
                  .replace(QStringLiteral("%s"), failureText(pError)));
}

} // namespace

TRvln_Textblocks::TRvln_Textblocks(QWidget* pParent) : QDialog(pParent), ui(std::make_unique<Ui::TRvln_Textblocks>())
{
    ui->setupUi(this);
    FormCreate();
}

TRvln_Textblocks::~TRvln_Textblocks()
{
    // A window destroyed without being closed must not leave its unnamed block behind either.
    removeUncommittedBlock();
}

// The editors' signals are connected last: adding the first language already changes the combo box
// index, which would otherwise mark a block as changed before one is loaded.
void TRvln_Textblocks::FormCreate()
{
    FLanguages = languageEntries();
    for (const TLanguageEntry& entry : FLanguages)
        ui->cbTextblockLanguage->addItem(entry.Text, static_cast<int>(entry.Value));
    ui->cbTextblockLanguage->setCurrentIndex(0);

    ui->sgTextblocks->setColumnCount(3);
    ui->sgTextblocks->setHorizontalHeaderLabels(
        {translateText(QStringLiteral("ID")), translateText(QStringLiteral("Language")),
         translateText(QStringLiteral("Short Name"))});
    // The given widths, widened where a translated title would not fit.
    QHeaderView* header = ui->sgTextblocks->horizontalHeader();
    // The labels must be set by now, as the hint is measured from them: a title needing 34 pixels
    // gives max(20, 34) = 34.
    ui->sgTextblocks->setColumnWidth(0, std::max(20, header->sectionSizeHint(0)));
    ui->sgTextblocks->setColumnWidth(1, std::max(50, header->sectionSizeHint(1)));
    ui->sgTextblocks->horizontalHeader()->setStretchLastSection(true);

    FPlaceholders = new TRvln_Placeholders(this);
    FPlaceholders->setTarget(ui->memoTextblock);

    connectGuarded(ui->sgTextblocks, &QTableWidget::currentCellChanged, this,
            [this](int pRow, int, int, int) { sgTextblocksClick(pRow); });
    connectGuarded(ui->btnCommitText, &QPushButton::clicked, this, &TRvln_Textblocks::btnCommitTextClick);
    connectGuarded(ui->btnNewTextblock, &QPushButton::clicked, this, &TRvln_Textblocks::btnNewTextblockClick);
    connectGuarded(ui->btnDeleteTextblock, &QPushButton::clicked, this, &TRvln_Textblocks::btnDeleteTextblockClick);
    connectGuarded(ui->btnPlaceholders, &QPushButton::clicked, this, &TRvln_Textblocks::btnPlaceholdersClick);
    connectGuarded(ui->edtTextblockShortName, &QLineEdit::textChanged, this, &TRvln_Textblocks::setTextblockChangedFlag);
    connectGuarded(ui->cbTextblockLanguage, &QComboBox::currentIndexChanged, this,
            &TRvln_Textblocks::setTextblockChangedFlag);
    connectGuarded(ui->memoTextblock, &QPlainTextEdit::textChanged, this, &TRvln_Textblocks::setTextblockChangedFlag);
}

// pDb must not be null, since it is dereferenced at once. FReadOnly has to be known before the
// list loads, because loading a row decides through it whether the editors open.
void TRvln_Textblocks::setDatabase(SqliteDatabase* pDb)
{
    FDb = pDb;
    FStore.emplace(*pDb);
    FReadOnly = isReadOnlyDatabase(*pDb);
    if (FReadOnly) {
        for (QWidget* control : std::initializer_list<QWidget*>{ui->btnNewTextblock, ui->btnCommitText,
                                                               ui->btnDeleteTextblock})
            control->setEnabled(false);
    }
    loadTextblocks();
}

// Reloads the list and shows its first block. Unsaved input is dropped without a question, so
// callers commit or discard it beforehand.
void TRvln_Textblocks::loadTextblocks()
{
    if (!FStore)
        return;
    fillGrid();
    if (FRows.isEmpty()) {
        FTextID.clear();
        FFilling = true;
        clearEditors();
        ui->cbTextblockLanguage->setCurrentIndex(0);
        FFilling = false;
        enableEditors(false);
        FChanged = false;
        return;
    }
    FTextID.clear();
    selectRow(0);
    loadRow(0);
}

void TRvln_Textblocks::fillGrid()
{
    // The former value is put back instead of false, so a caller that is itself filling keeps its
    // protection.
    const bool filling = FFilling;
    FFilling = true;
    FRows = FStore->list();
    QTableWidget* grid = ui->sgTextblocks;
    // An empty list still shows one blank row. It has no entry in FRows, so the range checks in
    // sgTextblocksClick and loadRow ignore it.
    grid->setRowCount(std::max<int>(1, static_cast<int>(FRows.size())));
    for (int row = 0; row < grid->rowCount(); ++row) {
        const TTextblockRow entry = row < FRows.size() ? FRows[row] : TTextblockRow{};
        const QString cells[] = {entry.TextID, entry.Language, entry.ShortName};
        for (int column = 0; column < 3; ++column)
            grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    FFilling = filling;
}

int TRvln_Textblocks::rowOfTextID(const QString& pTextID) const
{
    for (int row = 0; row < FRows.size(); ++row)
        if (FRows[row].TextID == pTextID)
            return row;
    return -1;
}

void TRvln_Textblocks::selectRow(int pRow)
{
    const bool filling = FFilling;
    FFilling = true;
    ui->sgTextblocks->setCurrentCell(pRow, 0);
    FFilling = filling;
}

void TRvln_Textblocks::sgTextblocksClick(int pRow)
{
    // The signal also comes when only the column changes; the same TextID then means the block is
    // already loaded, and reloading it would lose pending edits.
    if (FFilling || pRow < 0 || pRow >= FRows.size() || FRows[pRow].TextID == FTextID)
        return;
    if (!commitText()) {
        // The refused block is still in the editors, so the selection returns to its row.
        // selectRow raises FFilling, which keeps this from starting another commit.
        selectRow(rowOfTextID(FTextID));
        return;
    }
    selectRow(pRow);
    loadRow(pRow);
}

void TRvln_Textblocks::loadRow(int pRow)
{
    if (pRow < 0 || pRow >= FRows.size())
        return;
    const TTextblockRow row = FRows[pRow];
    FFilling = true;
    clearEditors();
    enableEditors(!FReadOnly);
    FTextID = row.TextID;
    ui->edtTextblockShortName->setText(row.ShortName);
    ui->cbTextblockLanguage->setCurrentIndex(languageEntryOfCode(FLanguages, row.Language));
    try {
        ui->memoTextblock->setPlainText(FStore->text(row.TextID).trimmed());
    } catch (const std::exception& e) {
        FFilling = false;
        showOperationError(e);
    }
    FFilling = false;
    // Cleared after the editors are filled: a freshly loaded block has nothing to store.
    FChanged = false;
}

void TRvln_Textblocks::enableEditors(bool pEnabled)
{
    // Read-only wins over whatever the caller asks for.
    const bool enabled = pEnabled && !FReadOnly;
    ui->edtTextblockShortName->setEnabled(enabled);
    ui->cbTextblockLanguage->setEnabled(enabled);
    ui->memoTextblock->setEnabled(enabled);
}

void TRvln_Textblocks::clearEditors()
{
    ui->edtTextblockShortName->clear();
    ui->memoTextblock->clear();
}

// The stored language is the first two characters of the entry's visible text, not the value
// attached to the item in FormCreate.
QString TRvln_Textblocks::storedLanguage() const
{
    return ui->cbTextblockLanguage->currentText().left(2);
}

bool TRvln_Textblocks::commitText()
{
    // This test comes before the read-only one, so unchanged blocks can still be browsed in a
    // read-only database.
    if (!FChanged)
        return true;
    if (FReadOnly || !FStore)
        return false;
    const QString shortName = ui->edtTextblockShortName->text().trimmed();
    if (shortName.isEmpty()) {
        rvln::showMessage(translateText(QStringLiteral("Please specify a short name.")));
        if (canFocusSafe(ui->edtTextblockShortName))
            ui->edtTextblockShortName->setFocus();
        return false;
    }
    const QString language = storedLanguage();
    try {
        if (FStore->isTaken(shortName, language, FTextID)) {
            rvln::showMessage(translateText(QStringLiteral("This combination of short name and language already exists.")));
            if (canFocusSafe(ui->edtTextblockShortName))
                ui->edtTextblockShortName->setFocus();
            return false;
        }
        FStore->update(FTextID, language, shortName, ui->memoTextblock->toPlainText().trimmed());
        stampLastChange(FDb);
    } catch (const std::exception& e) {
        showOperationError(e);
        return false;
    }
    // Once stored, the block is an ordinary one and must no longer be removed when the window
    // closes.
    if (FTextID == FUncommittedTextID)
        FUncommittedTextID.clear();
    FChanged = false;
    // The list shows the stored values; the block being left stays selected until the caller moves on.
    const int selected = rowOfTextID(FTextID);
    try {
        fillGrid();
    } catch (const std::exception& e) {
        showOperationError(e);
    }
    selectRow(selected);
    return true;
}

void TRvln_Textblocks::btnCommitTextClick()
{
    commitText();
}

void TRvln_Textblocks::btnNewTextblockClick()
{
    if (FReadOnly || !FStore || !commitText())
        return;
    // Remembered now because loading the new row resets the combo box; the new block starts with
    // the language last shown.
    const int language = ui->cbTextblockLanguage->currentIndex();
    try {
        const QString id = FStore->insertEmpty();
        // Noted before the reload, so that the inserted row is still removed at closing if loading
        // fails.
        FUncommittedTextID = id;
        loadTextblocks();
        const int row = rowOfTextID(id);
        selectRow(row);
        loadRow(row);
    } catch (const std::exception& e) {
        showOperationError(e);
        return;
    }
    ui->cbTextblockLanguage->setCurrentIndex(language);
    ui->memoTextblock->clear();
    // Without the flag commitText would return true at once and let the user leave a nameless
    // block. With it, leaving demands a short name.
    FChanged = true;
    setFocusSafe(ui->edtTextblockShortName);
}

void TRvln_Textblocks::btnDeleteTextblockClick()
{
    if (FReadOnly || !FStore || FTextID.isEmpty())
        return;
    // Cancel keeps everything as it is, pending edits included.
    if (!askOkCancel(translateText(QStringLiteral("Delete this textblock?"))))
        return;
    const int position = ui->sgTextblocks->currentRow();
    try {
        FStore->remove(FTextID);
    } catch (const std::exception& e) {
        showOperationError(e);
        return;
    }
    if (FTextID == FUncommittedTextID)
        FUncommittedTextID.clear();
    // Edits to the deleted block have nowhere to go, so they must not be committed later.
    FChanged = false;
    loadTextblocks();
    if (!FRows.isEmpty()) {
        // The selection stays at the same position, or moves to the new last row: deleting index 4
        // of five rows gives min(4, 3) = 3, deleting index 1 gives min(1, 3) = 1.
        const int row = std::min<int>(position, static_cast<int>(FRows.size()) - 1);
        FTextID.clear();
        selectRow(row);
        loadRow(row);
    }
}

void TRvln_Textblocks::btnPlaceholdersClick()
{
    FPlaceholders->setVisible(!FPlaceholders->isVisible());
}

void TRvln_Textblocks::setTextblockChangedFlag()
{
    if (!FFilling)
        FChanged = true;
}

void TRvln_Textblocks::removeUncommittedBlock()
{
    if (FUncommittedTextID.isEmpty() || !FStore)
        return;
    const QString id = FUncommittedTextID;
    // Forgotten before the attempt, so the destructor, running after done, does not try a second
    // time even if the removal failed.
    FUncommittedTextID.clear();
    try {
        FStore->remove(id);
    } catch (const std::exception&) {
        // The window is going and cannot ask any more; the block stays as it is.
    }
}

void TRvln_Textblocks::done(int pResult)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        removeUncommittedBlock();
        QDialog::done(pResult);
    });
}

} // namespace rvln
