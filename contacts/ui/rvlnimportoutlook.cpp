/*
 * Reads contacts from an Outlook source into an editable grid and writes the marked rows into the
 * contact database. FRows holds the data and the grid displays it: a read or a header press
 * changes FRows and prepareGrid rebuilds the cells, while typed text travels back through
 * cellEdited. FFilling tells these two directions apart. An open cell editor holds text that FRows
 * does not have yet, so commitEdit has to run before the rows are replaced, sorted or written. The
 * grid and the write button start disabled and are enabled by a read that prepared rows.
 */
#include "contacts/ui/rvlnimportoutlook.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlnimportoutlook.h"

#include "contacts/db/rvln_util.h"
#include "contacts/io/ComOutlookSource.h"
#include "contacts/io/rvlnFormat.h"
#include "contacts/io/rvlnOutlookImport.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionButton>

namespace rvln {

namespace {

// The header's mark answers clicks within this many pixels of the cell's left edge.
constexpr int kHeaderMarkWidth = 17;
constexpr int kRowHeight = 16;

// The box is drawn by the widget's own style, so it looks like the dialog's real check boxes. It
// is a picture and not a checkable item: a click goes through cellClicked to FRows, and
// updateMarks then picks the matching picture.
QIcon markImage(QWidget* pWidget, bool pMarked)
{
    QPixmap image(14, 14);
    // A new QPixmap has undefined pixels; without this they would show around the indicator.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionButton option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | (pMarked ? QStyle::State_On : QStyle::State_Off);
    pWidget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, pWidget);
    return QIcon(image);
}

} // namespace

// pSource is kept as a plain pointer and used at each click of btnGO, so it has to outlive the
// window.
TRvln_ImportOutlook::TRvln_ImportOutlook(QWidget* pParent, IOutlookSource* pSource)
    : QDialog(pParent), ui(std::make_unique<Ui::TRvln_ImportOutlook>()), FSource(pSource)
{
    ui->setupUi(this);
    pbarImport = new QProgressBar(ui->statusbarImport);
    pbarImport->setObjectName(QStringLiteral("pbarImport"));
    pbarImport->setTextVisible(false);
    ui->statusbarImport->addPermanentWidget(pbarImport, 1);
    // Hidden until a read or a write reports its size through its Started event.
    pbarImport->hide();
    FImages[0] = markImage(this, false);
    FImages[1] = markImage(this, true);

    QTableWidget* grid = ui->sgOutlook;
    grid->setColumnCount(kOutlookColumnCount);
    grid->verticalHeader()->hide();
    // The style's own minimum row height can be larger than 16 pixels and would limit the rows, so
    // the minimum is set together with the default.
    grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    // A header's mouse events arrive at its viewport, not at the header itself, and eventFilter
    // compares with this same object.
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    grid->setColumnWidth(ocMark, 48);

    connectGuarded(ui->btnGO, &QPushButton::clicked, this, &TRvln_ImportOutlook::btnGOClick);
    connectGuarded(ui->btnWrite, &QPushButton::clicked, this, &TRvln_ImportOutlook::btnWriteClick);
    // clicked, unlike toggled, is not sent for setChecked, so setImportMode and checkBoxClick can
    // set the boxes without running this handler again.
    for (QCheckBox* box : {ui->cbIdentification, ui->cbAddresses, ui->cbPersons})
        connectGuarded(box, &QCheckBox::clicked, this, &TRvln_ImportOutlook::checkBoxClick);
    // The press does the sorting. It comes before sectionClicked, so FRows already has the new
    // order when showSortArrow runs for the click.
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionPressed, this, &TRvln_ImportOutlook::headerPressed);
    // The header turns its arrow on every click by itself; the arrow shows the rows' sort state instead.
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TRvln_ImportOutlook::showSortArrow);
    connectGuarded(grid, &QTableWidget::cellClicked, this, &TRvln_ImportOutlook::cellClicked);
    // This signal also comes for changes made by code, which is why the code that fills or colours
    // data cells sets FFilling.
    connectGuarded(grid, &QTableWidget::cellChanged, this, &TRvln_ImportOutlook::cellEdited);
}

TRvln_ImportOutlook::~TRvln_ImportOutlook()
{
    // An editor still open commits while the base class hides the window, after the rows are gone.
    disconnect(ui->sgOutlook, nullptr, this, nullptr);
}

// The window is a local object and exec blocks, so pDb is needed just for the duration of this
// call. Accepted comes from the accept() at the end of btnWriteClick; closing the window without
// importing gives false.
bool TRvln_ImportOutlook::execute(SqliteDatabase& pDb, bool pReadOnly, QWidget* pParent)
{
    TRvln_ImportOutlook window(pParent);
    window.setImportMode(0);
    window.setDatabase(&pDb, pReadOnly);
    return window.exec() == QDialog::Accepted;
}

QTableWidget* TRvln_ImportOutlook::grid() const
{
    return ui->sgOutlook;
}

// Modes other than 0 leave the boxes as they are. In mode 0 the identification box is ticked and
// locked, so the user can switch off addresses and persons but not the identification.
void TRvln_ImportOutlook::setImportMode(int pMode)
{
    if (pMode != 0)
        return;
    ui->cbIdentification->setChecked(true);
    ui->cbIdentification->setEnabled(false);
    ui->cbAddresses->setChecked(true);
    ui->cbAddresses->setEnabled(true);
    ui->cbPersons->setChecked(true);
    ui->cbPersons->setEnabled(true);
    // While the grid is disabled there are no imported rows to colour; prepareGrid does it when
    // they arrive.
    if (ui->sgOutlook->isEnabled())
        updateColumnColours();
}

void TRvln_ImportOutlook::setDatabase(SqliteDatabase* pDb, bool pReadOnly)
{
    FDatabase = pDb;
    bool readOnly = pReadOnly;
    if (pDb && pDb->connected()) {
        try {
            readOnly = readOnly || pDb->isReadOnly() || isReadOnlyDatabase(*pDb);
        } catch (const SqliteError&) {
            readOnly = true; // a file whose settings cannot be read is not written either
        }
    }
    // The flag is kept once set: after a call with a read-only database, a second call with a
    // writable one still leaves FReadOnly true and the button disabled.
    FReadOnly = FReadOnly || readOnly;
    if (FReadOnly)
        ui->btnWrite->setEnabled(false);
}

void TRvln_ImportOutlook::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QDialog::showEvent(pEvent);
        // Qt sends a show event again when a hidden window comes back. FShown keeps FormShow from
        // throwing away rows that were read in the meantime.
        if (!FShown) {
            FShown = true;
            FormShow();
        }
    });
}

void TRvln_ImportOutlook::FormShow()
{
    FRows.reset(1);
    // Set before prepareGrid, which reads the sort column and direction for the arrow.
    FRows.setSort(ocShortName, false);
    prepareGrid();
    // The disabled grid also blocks header presses and the header mark, since headerPressed and
    // eventFilter test isEnabled.
    ui->sgOutlook->setEnabled(false);
    ui->btnWrite->setEnabled(false);
    pbarImport->hide();
}

void TRvln_ImportOutlook::setStatus(const QString& pText)
{
    ui->statusbarImport->showMessage(pText);
    // The handler keeps this thread busy, so a queued repaint would wait until it is done; the
    // text is painted at once.
    ui->statusbarImport->repaint();
}

// ---- Connect ----

void TRvln_ImportOutlook::btnGOClick()
{
    const IAutoCursor wait = autoWaitCursor();
    setStatus(translateText(QStringLiteral("Connecting to MS Outlook")));
    // An open editor belongs to the rows that the read is about to replace, so its text is handed
    // over while its row still exists.
    commitEdit();
    if (FSource) {
        runRead(*FSource);
    } else {
        // Lives for this one read; the next click makes a new one.
        ComOutlookSource source;
        runRead(source);
    }
}

void TRvln_ImportOutlook::runRead(IOutlookSource& pSource)
{
    TOutlookReadEvents events;
    events.Started = [this](int pMaximum) {
        pbarImport->setRange(0, pMaximum);
        pbarImport->setValue(0);
        pbarImport->show();
        setStatus(translateText(QStringLiteral("Importing contacts")));
    };
    events.Progress = [this](int pPosition) { pbarImport->setValue(pPosition); };
    const TOutlookReadOutcome outcome = readOutlookContacts(pSource, FRows, QDate::currentDate(), events);

    const QString failure = translateResourceString(QStringLiteral("Error")) + QStringLiteral(": ") +
                            translateText(QStringLiteral("Connecting to MS Outlook"));
    // CreateFailed ends here and leaves grid and buttons as they were. ReadFailed shows its
    // message and goes on: with Prepared true the rows read so far are shown and enabled, with
    // Prepared false the grid is not rebuilt.
    switch (outcome.Result) {
    case TOutlookReadResult::CreateFailed:
        pbarImport->hide();
        showError(failure);
        return; // the status text stays
    case TOutlookReadResult::ReadFailed:
        showError(failure);
        break;
    case TOutlookReadResult::NoContacts:
    case TOutlookReadResult::Read:
        break;
    }
    // NoContacts rebuilds the grid too, but with Prepared false it stays disabled, and so does the
    // write button.
    if (outcome.Result == TOutlookReadResult::NoContacts || outcome.Prepared) {
        prepareGrid();
        const bool contacts = outcome.Prepared;
        ui->sgOutlook->setEnabled(contacts);
        ui->btnWrite->setEnabled(contacts && !FReadOnly);
    }
    pbarImport->hide();
    setStatus(translateText(QStringLiteral("Done.")));
}

// ---- Import ----

void TRvln_ImportOutlook::btnWriteClick()
{
    commitEdit();
    {
        const IAutoCursor wait = autoWaitCursor();
        TOutlookImportOptions options;
        options.Addresses = ui->cbAddresses->isChecked();
        // Persons count only together with addresses, the rule checkBoxClick keeps in the boxes:
        // with Addresses off the result is false whatever the persons box says.
        options.Persons = options.Addresses && ui->cbPersons->isChecked();
        TOutlookImportEvents events;
        events.Started = [this](int pTotal) {
            // A QProgressBar with the range 0 to 0 turns into a busy animation, so a total of 0
            // becomes the range 0 to 1.
            pbarImport->setRange(0, std::max(pTotal, 1));
            pbarImport->setValue(0);
            pbarImport->show();
        };
        events.Progress = [this](int pCounter, int pTotal) {
            setStatus(formatMessage(translateText(QStringLiteral("Writing to Organizer database (%d/%d)")),
                                    {QString::number(pCounter), QString::number(pTotal)}));
            pbarImport->setValue(pCounter);
        };
        const TOutlookImportOutcome outcome = importOutlookRows(FDatabase, FRows, options, events);
        setStatus(translateText(QStringLiteral("Done.")));
        pbarImport->hide();

        if (!outcome.Error.isEmpty())
            showMessage(formatMessage(translateText(QStringLiteral("An error occured during operation (%s)")),
                                           {outcome.Error}));
        // Error and Log are separate results, so both messages can appear after one import.
        if (!outcome.Log.isEmpty()) {
            const QString path = outlookImportLogPath();
            // A log that cannot be written is reported here and does not keep the dialog from
            // closing.
            try {
                writeOutlookImportLog(path, outcome.Log);
                showMessage(formatMessage(
                    translateText(QStringLiteral("Some rows were not imported; they are listed in %s")), {path}));
            } catch (const std::exception& error) {
                showMessage(formatMessage(translateText(QStringLiteral("An error occured during operation (%s)")),
                                               {QString::fromStdString(error.what())}));
            }
        }
    }
    accept();
}

// ---- Check boxes, marks and the grid ----

void TRvln_ImportOutlook::checkBoxClick()
{
    if (ui->cbAddresses->isChecked()) {
        ui->cbPersons->setEnabled(true);
    } else {
        // Unticked as well as disabled, because updateColumnColours and the import options read
        // isChecked. Ticking Addresses again enables the box but does not tick it.
        ui->cbPersons->setChecked(false);
        ui->cbPersons->setEnabled(false);
    }
    updateColumnColours();
}

void TRvln_ImportOutlook::markAll(bool pMarked)
{
    const IAutoCursor wait = autoWaitCursor();
    FRows.markAll(pMarked);
    updateMarks();
}

void TRvln_ImportOutlook::prepareGrid()
{
    // Filling the cells makes the widget report changes; with the flag set cellEdited ignores
    // them.
    FFilling = true;
    QTableWidget* grid = ui->sgOutlook;
    grid->clearSelection();
    grid->setRowCount(FRows.count());
    for (int column = 0; column < kOutlookColumnCount; ++column) {
        const QString header = translateText(outlookColumnHeaders()[column]);
        QTableWidgetItem* item = grid->horizontalHeaderItem(column);
        if (!item) {
            item = new QTableWidgetItem();
            grid->setHorizontalHeaderItem(column, item);
        }
        item->setText(header);
    }
    for (int row = 0; row < FRows.count(); ++row) {
        auto* mark = new QTableWidgetItem();
        // Without ItemIsEditable a double click on a mark opens no editor.
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, ocMark, mark);
        // setItem takes ownership and deletes the item it replaces. Row n of the grid is row n of
        // FRows, and cellClicked and cellEdited rely on that.
        for (int column = ocShortName; column < kOutlookColumnCount; ++column)
            grid->setItem(row, column, new QTableWidgetItem(FRows.cell(row, column)));
    }
    showSortArrow();
    // Cleared before the two updates: updateColumnColours sets the flag and clears it itself, and
    // updateMarks touches the mark column, which cellEdited ignores anyway.
    FFilling = false;
    updateMarks();
    updateColumnColours();
}

void TRvln_ImportOutlook::showSortArrow()
{
    ui->sgOutlook->horizontalHeader()->setSortIndicator(
        FRows.sortColumn(), FRows.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TRvln_ImportOutlook::updateMarks()
{
    QTableWidget* grid = ui->sgOutlook;
    // Both counts limit the loop, as the grid keeps its old row count until prepareGrid runs.
    for (int row = 0; row < grid->rowCount() && row < FRows.count(); ++row)
        if (QTableWidgetItem* item = grid->item(row, ocMark))
            item->setIcon(FImages[FRows.marked(row) ? 1 : 0]);
    if (QTableWidgetItem* header = grid->horizontalHeaderItem(ocMark))
        header->setIcon(FImages[FRows.headerMarked() ? 1 : 0]);
}

void TRvln_ImportOutlook::updateColumnColours()
{
    // The groups are ranges of column numbers, so the order of the oc constants matters: a column
    // placed between ocAddressName and ocCountry follows the Addresses box.
    const auto greyed = [this](int pColumn) {
        if (pColumn == ocShortName || pColumn == ocCustomerID)
            return !ui->cbIdentification->isChecked();
        if (pColumn >= ocAddressName && pColumn <= ocCountry)
            return !ui->cbAddresses->isChecked();
        if (pColumn >= ocPersonName && pColumn <= ocEMail2)
            return !ui->cbPersons->isChecked();
        return false;
    };
    FFilling = true;
    QTableWidget* grid = ui->sgOutlook;
    // Grey is a colour and nothing more; the cells of an unchecked group can still be edited.
    const QBrush normal = palette().brush(QPalette::Active, QPalette::Text);
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    for (int column = ocShortName; column < kOutlookColumnCount; ++column) {
        const QBrush& brush = greyed(column) ? grey : normal;
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QTableWidgetItem* item = grid->item(row, column))
                item->setForeground(brush);
    }
    FFilling = false;
}

void TRvln_ImportOutlook::headerPressed(int pColumn)
{
    if (pColumn <= ocMark || FBusy || !ui->sgOutlook->isEnabled())
        return;
    FBusy = true;
    // The edited cell is known by its row number, so its text must reach FRows before the sort
    // gives that number to another row.
    commitEdit();
    FRows.clickHeader(pColumn);
    prepareGrid();
    FBusy = false;
}

void TRvln_ImportOutlook::cellClicked(int pRow, int pColumn)
{
    if (pColumn != ocMark || pRow < 0 || pRow >= FRows.count())
        return;
    FRows.toggleMark(pRow);
    // Redraws the header as well, because its mark comes from FRows and may change with a single
    // row.
    updateMarks();
}

void TRvln_ImportOutlook::cellEdited(int pRow, int pColumn)
{
    if (FFilling || pColumn <= ocMark || pRow < 0 || pRow >= FRows.count())
        return;
    if (const QTableWidgetItem* item = ui->sgOutlook->item(pRow, pColumn))
        FRows.setCell(pRow, pColumn, item->text());
}

void TRvln_ImportOutlook::commitEdit()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && ui->sgOutlook->viewport()->isAncestorOf(focus))
        focus->clearFocus(); // the cell editor hands its text over when it loses the focus
}

bool TRvln_ImportOutlook::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    bool handled = false;
    guarded([&] {
        handled = [&]() -> bool {
            QHeaderView* header = ui->sgOutlook->horizontalHeader();
            if (pWatched == header->viewport() && pEvent->type() == QEvent::MouseButtonRelease) {
                const auto* mouse = static_cast<QMouseEvent*>(pEvent);
                const int x = mouse->position().toPoint().x();
                // Subtracting the section's position keeps the test right when the grid is
                // scrolled sideways. With the section at -10, a release at x = 5 lies 15 pixels
                // inside the cell and counts; one at x = 7 lies 17 inside and does not.
                if (mouse->button() == Qt::LeftButton && ui->sgOutlook->isEnabled()
                    && header->logicalIndexAt(x) == ocMark
                    && x - header->sectionViewportPosition(ocMark) < kHeaderMarkWidth)
                    markAll(!FRows.headerMarked());
            }
            return QDialog::eventFilter(pWatched, pEvent);
        }();
    });
    return handled;
}

} // namespace rvln
