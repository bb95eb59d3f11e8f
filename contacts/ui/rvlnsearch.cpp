/*
 * Runs a search dialog in which criteria widgets feed a model, the model's result fills a grid,
 * and the selected grid row sets the record that the result getters report on. Edits in the
 * criteria rows reach the model at once, while the AND/OR choice and the contact types are read
 * when buildQuery runs. Column 0 of the grid is hidden and holds each row's record number, which
 * keeps sorting, selection and model in step. A connection must be set before a search can run.
 * Showing the dialog again clears criteria and result, so the getters must be read before that.
 */
#include "contacts/ui/rvlnsearch.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlnsearch.h"

#include "contacts/data/rvlnSearchGrid.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnControls.h"
#include "foundation/fCursors.h"
#include "foundation/qzvGetText.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

using namespace rvlnsearch;

namespace {

// The grid cell's record number and a header's column name.
constexpr int kColumnNameRole = Qt::UserRole;
constexpr int kRowHeight = 16;
constexpr int kGridLineWidth = 1;

// Every cell shows one line: line breaks inside a stored text become blanks.
class TOneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& pValue, const QLocale& pLocale) const override
    {
        // Characters are replaced one for one and only in the displayed text, so the item keeps
        // its line breaks and a CR LF pair shows as two blanks.
        QString text = QStyledItemDelegate::displayText(pValue, pLocale);
        for (QChar& c : text)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        return text;
    }
};

// Qt reports the main Return key and the keypad's Enter as two different keys.
bool isEnter(const QKeyEvent* pKey)
{
    return pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter;
}

QString messageOf(const std::exception& pError)
{
    return QString::fromUtf8(pError.what());
}

} // namespace

TRvln_SearchForm::TRvln_SearchForm(HWND pParentWnd) : TParentedForm(pParentWnd, nullptr)
{
    FormCreate();
}

TRvln_SearchForm::TRvln_SearchForm(QWidget* pOwner) : TParentedForm(pOwner)
{
    FormCreate();
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TRvln_SearchForm::~TRvln_SearchForm() = default;

// Shared body of both constructors. The widgets must exist before anything else is touched, and
// the label lists must be filled before buildCriteriaRows first copies them into its combo boxes.
void TRvln_SearchForm::FormCreate()
{
    ui = std::make_unique<Ui::TRvln_SearchForm>();
    ui->setupUi(this);
    // Only the close box: no help button, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(700, 779);
    setMinimumSize(500, 470);

    FFieldLabels = fieldLabels();
    FKindLabels = kindLabels();

    const QStringList types = rvln::contactTypeItems();
    // An item's position in the list doubles as the index of its contact type; buildQuery relies
    // on that when it reads the check marks back.
    for (int i = 0; i < types.size() && i < kContactTypeCount; ++i) {
        auto* item = new QListWidgetItem(translateText(types[i]), ui->clbContactTypes);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // "Private" is searched (its bit is in the mask) but never offered.
    if (QListWidgetItem* hidden = ui->clbContactTypes->item(kContactTypeCount - 1))
        hidden->setHidden(true);

    QTableWidget* grid = ui->sgResults;
    // The view does not take ownership of a delegate, so the grid is also made its parent.
    grid->setItemDelegate(new TOneLineDelegate(grid));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt's own sorting would move rows while they are being filled; setGridSortColumn does the
    // sorting instead.
    grid->setSortingEnabled(false);

    // QDialog presses a default or auto-default button on Enter. With none left, Enter keeps the
    // meanings that eventFilter gives it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // This reaches the controls that exist now, nested ones included. The criteria rows are made
    // later and are watched by buildCriteriaRows.
    for (QWidget* control : findChildren<QWidget*>())
        watchKeys(control);
    // Made after the key watch: the menu handles its own keys.
    PopupMenuColumns = new QMenu(this);
    PopupMenuColumns->setObjectName(QStringLiteral("PopupMenuColumns"));

    connectGuarded(ui->btnStartSearch, &QPushButton::clicked, this, &TRvln_SearchForm::buildQuery);
    connectGuarded(ui->btnClearSearch, &QPushButton::clicked, this, [this] {
        // This resets the criteria only; the rows of the last search stay visible in the grid.
        resetSearch();
        // Nothing is reported until the next search.
        FModel.setDataSourceEnabled(false);
    });
    connectGuarded(ui->btnSearchOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(ui->btnSearchCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(grid, &QTableWidget::itemSelectionChanged, this, &TRvln_SearchForm::gridSelectionChanged);
    connectGuarded(grid, &QTableWidget::cellDoubleClicked, this, [this](int pRow, int) {
        // The empty row shown without a result has no record number, so a double click there does
        // not close the dialog.
        if (ui->sgResults->isEnabled() && recordOfRow(pRow) >= 0)
            accept();
    });
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TRvln_SearchForm::setGridSortColumn);
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int) { adjustColumnWidths(); });
    connectGuarded(grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showColumnMenu(ui->sgResults->horizontalHeader()->mapToGlobal(p)); });
    // A scroll area reports this position relative to its viewport, hence a different mapping from
    // the header's.
    connectGuarded(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showColumnMenu(ui->sgResults->viewport()->mapToGlobal(p)); });
}

void TRvln_SearchForm::watchKeys(QWidget* pControl)
{
    pControl->installEventFilter(this);
}

// ---- the interface ----

void TRvln_SearchForm::prepareSearch(const QString& pPath)
{
    // A missing file comes back as false and an engine failure as an exception. Both end in a
    // message here, so the caller is not told of either.
    try {
        if (!FModel.prepareSearch(pPath))
            rvln::showMessage(pPath + QStringLiteral(": ") +
                              translateText(QStringLiteral("File seems to be removed or renamed since last use.")));
    } catch (const std::exception& e) {
        reportDatabaseError(e);
    }
}

void TRvln_SearchForm::setSearchConnection(rvln::SqliteDatabase* pConnection)
{
    try {
        FModel.setSearchConnection(pConnection);
    } catch (const std::exception& e) {
        reportDatabaseError(e);
    }
}

void TRvln_SearchForm::setColumnMode(int pMode)
{
    FModel.setColumnMode(pMode);
    // An empty menu is the signal for buildColumnMenu to choose the columns anew at the next
    // search. Without clearing it, the columns of the old mode would stay.
    PopupMenuColumns->clear();
    FWidthsAdjusted = false;
}

qint32 TRvln_SearchForm::getResultContactID() const
{
    return FModel.resultContactID();
}

qint32 TRvln_SearchForm::getResultAddressID() const
{
    return FModel.resultAddressID();
}

qint32 TRvln_SearchForm::getResultPersonID() const
{
    return FModel.resultPersonID();
}

QString TRvln_SearchForm::getResultContactUID() const
{
    return FModel.resultContactUID();
}

QString TRvln_SearchForm::getSearchDatabase() const
{
    return FModel.searchDatabase();
}

// ---- showing and criteria ----

void TRvln_SearchForm::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        TParentedForm::showEvent(pEvent);
        // The window system sends spontaneous show events, for example when a minimised window is
        // restored; those must not wipe the criteria and the result.
        if (!pEvent->spontaneous())
            FormShow();
    });
}

void TRvln_SearchForm::FormShow()
{
    resetSearch();
    FForceQuery = true;
    FWidthsAdjusted = false;
    FModel.closeResult();
    ui->memoDetails->clear();
    fillResultGrid();
}

void TRvln_SearchForm::resetSearch()
{
    FModel.resetCriteria();
    // The hidden last item is checked as well, so its type stays part of the search.
    for (int i = 0; i < ui->clbContactTypes->count(); ++i)
        ui->clbContactTypes->item(i)->setCheckState(Qt::Checked);
    buildCriteriaRows();
}

// Throws away the row widgets and makes them again from the model's rows. The handlers capture a
// row's index, and adding or removing a row would leave the captured indexes wrong if the old
// widgets were kept.
void TRvln_SearchForm::buildCriteriaRows()
{
    // The old rows go once their own signal (a "+" or "-" click) has returned.
    if (QWidget* old = ui->pnlSearchCrits->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("pnlSearchCritsRows"));
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(4);
    layout->setColumnStretch(2, 1);

    const QList<TSearchRow>& rows = FModel.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const QString n = QString::number(i);
        auto* field = new QComboBox(box);
        field->setObjectName(QStringLiteral("cbSearchFld") + n);
        field->addItems(FFieldLabels);
        field->setCurrentIndex(rows[i].Field);
        field->setFixedWidth(100);
        auto* kind = new QComboBox(box);
        kind->setObjectName(QStringLiteral("cbSearchKnd") + n);
        kind->addItems(FKindLabels);
        kind->setCurrentIndex(rows[i].Kind);
        kind->setFixedWidth(100);
        auto* term = new QLineEdit(box);
        term->setObjectName(QStringLiteral("edtSearchValue") + n);
        term->setPlaceholderText(translateText(QStringLiteral("enter search term here")));
        term->setText(rows[i].Term);
        auto* remove = new QPushButton(QStringLiteral("-"), box);
        remove->setObjectName(QStringLiteral("btnSearchRem") + n);
        remove->setFixedWidth(25);
        remove->setAutoDefault(false);
        // The button works only with two or more rows, so the user cannot remove the last
        // criterion.
        remove->setEnabled(rows.size() > 1);

        layout->addWidget(field, i, 0);
        layout->addWidget(kind, i, 1);
        layout->addWidget(term, i, 2);
        layout->addWidget(remove, i, 3);
        for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(kind),
                                 static_cast<QWidget*>(term), static_cast<QWidget*>(remove)})
            watchKeys(control);

        // The handlers are connected after the widgets got their starting values, so filling them
        // writes nothing back into the model.
        connectGuarded(field, &QComboBox::currentIndexChanged, this, [this, i](int pIndex) { FModel.setRowField(i, pIndex); });
        connectGuarded(kind, &QComboBox::currentIndexChanged, this, [this, i](int pIndex) { FModel.setRowKind(i, pIndex); });
        connectGuarded(term, &QLineEdit::textChanged, this, [this, i](const QString& pText) { FModel.setRowTerm(i, pText); });
        connectGuarded(remove, &QPushButton::clicked, this, [this, i] {
            FModel.removeRow(i);
            buildCriteriaRows();
        });
    }
    auto* add = new QPushButton(QStringLiteral("+"), box);
    add->setObjectName(QStringLiteral("btnSearchAdd"));
    add->setFixedSize(25, 21);
    add->setAutoDefault(false);
    // The "+" button goes below the last row and the line after it takes the spare height. With
    // two criteria rows, "+" stands in grid row 2 and row 3 stretches, which keeps everything at
    // the top.
    layout->addWidget(add, int(rows.size()), 3);
    layout->setRowStretch(int(rows.size()) + 1, 1);
    watchKeys(add);
    connectGuarded(add, &QPushButton::clicked, this, [this] {
        FModel.addRow();
        buildCriteriaRows();
    });

    ui->pnlSearchCrits->setWidget(box);
    box->show();
    // Computes the geometry now, because ensureWidgetVisible needs the final position of the "+"
    // button.
    layout->activate();
    ui->pnlSearchCrits->verticalScrollBar()->setValue(0);
    ui->pnlSearchCrits->ensureWidgetVisible(add, 0, 8);
}

bool TRvln_SearchForm::isCriterionEdit(QObject* pObject) const
{
    // Recognises the edit by the name prefix that buildCriteriaRows gives it, so edtSearchValue0
    // matches; the two places must change together.
    return qobject_cast<QLineEdit*>(pObject) && pObject->objectName().startsWith(QLatin1String("edtSearchValue"));
}

// Decides what a key means before the watched control sees it. Returning true swallows the key,
// and returning false lets the control handle it as usual.
bool TRvln_SearchForm::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    bool handled = false;
    guarded([&] {
        handled = [&]() -> bool {
            if (pEvent->type() != QEvent::KeyPress)
                return TParentedForm::eventFilter(pWatched, pEvent);
            const auto* key = static_cast<QKeyEvent*>(pEvent);
            if (isCriterionEdit(pWatched)) {
                // Escape also takes this way out: the edit leaves it unused, so it travels up to
                // QDialog, which cancels.
                if (!isEnter(key))
                    return false;
                buildQuery();
                return true;
            }
            if (pWatched == ui->sgResults && ui->sgResults->isEnabled()) {
                if (!isEnter(key))
                    return false;
                // Enter is swallowed even without records, so it neither closes the dialog nor
                // moves the focus away from the grid.
                if (FModel.hasRecords())
                    accept();
                return true;
            }
            // Every other control: the form sees the key first.
            if (isEnter(key)) {
                // This holds for buttons too: Enter on a focused button moves on instead of
                // pressing it, while Space still clicks.
                focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            return false;
        }();
    });
    return handled;
}

// ---- the search ----

void TRvln_SearchForm::reportDatabaseError(const std::exception& pError)
{
    rvln::showMessage(dataBaseErrorText(messageOf(pError)));
}

// Does one search from the widgets to the filled grid. Without a connection it returns silently.
// The criteria rows need no copying here because their handlers have already stored each change in
// the model.
void TRvln_SearchForm::buildQuery()
{
    if (!FModel.hasConnection())
        return;
    FModel.MatchAll = ui->rbAND->isChecked();
    for (int i = 0; i < ui->clbContactTypes->count() && i < FModel.ContactTypes.size(); ++i)
        FModel.ContactTypes[i] = ui->clbContactTypes->item(i)->checkState() == Qt::Checked;
    try {
        {
            // The inner block ends the life of the wait cursor object before the focus moves or an
            // error box opens.
            const IAutoCursor wait = autoWaitCursor();
            // Until the grid is filled again its rows belong to the old result, so selection and
            // sorting must ignore them.
            FGridFilled = false;
            FModel.search(FForceQuery);
            // Reached only when the search did not throw, so a failed first search after showing
            // is forced again next time.
            FForceQuery = false;
            ui->memoDetails->clear();
            if (const std::optional<QString> details = FModel.details())
                ui->memoDetails->setPlainText(*details);
            // Must come before fillResultGrid: on an empty menu this call chooses the columns, and
            // the grid then asks the model which of them are shown.
            buildColumnMenu();
            fillResultGrid();
        }
        // With the focus in the grid, the next Enter confirms the selected row.
        if (FModel.hasRecords())
            rvln::setFocusSafe(ui->sgResults);
    } catch (const std::exception& e) {
        // The grid shows nothing and nothing is reported; the dialog goes on.
        FModel.closeResult();
        FModel.setDataSourceEnabled(false);
        ui->memoDetails->clear();
        fillResultGrid();
        reportDatabaseError(e);
    }
}

void TRvln_SearchForm::buildColumnMenu()
{
    // A filled menu is kept, so the user's choice of columns survives further searches in the same
    // mode.
    if (!PopupMenuColumns->isEmpty())
        return;
    FModel.chooseColumns();
    for (int field = 0; field < kFieldCount; ++field) {
        QAction* item = PopupMenuColumns->addAction(FFieldLabels.value(field));
        item->setObjectName(QStringLiteral("pmi") + fieldAlias(field));
        item->setCheckable(true);
        // Each field owns one bit of the mask; field 3, for instance, is tested with 1 << 3 = 8.
        item->setChecked((FModel.shownFields() & (1 << field)) != 0);
        connectGuarded(item, &QAction::triggered, this, [this, item, field] { columnItemToggled(item, field); });
    }
    QAction* separator = PopupMenuColumns->addSeparator();
    separator->setText(QStringLiteral("-"));
    separator->setObjectName(QStringLiteral("xxxSeparator"));
    QAction* adjust = PopupMenuColumns->addAction(translateText(QStringLiteral("Adjust column widths")));
    adjust->setObjectName(QStringLiteral("xxxAdjustColWidths"));
    connectGuarded(adjust, &QAction::triggered, this, &TRvln_SearchForm::adjustColumnWidths);
}

void TRvln_SearchForm::columnItemToggled(QAction* pItem, int pField)
{
    // The action has already flipped its own check mark when this runs. Setting it back below
    // emits no triggered signal, so this method is not entered again.
    const bool accepted = FModel.toggleField(pField);
    // The check follows the model: a refused toggle leaves the last column checked.
    pItem->setChecked((FModel.shownFields() & (1 << pField)) != 0);
    if (!accepted)
        return;
    // Another set of columns needs its widths shared out afresh, which fillResultGrid does when
    // this flag is false.
    FWidthsAdjusted = false;
    fillResultGrid();
}

void TRvln_SearchForm::showColumnMenu(const QPoint& pGlobalPos)
{
    // The menu stays empty until a search has built it, and nothing pops up before then.
    if (!PopupMenuColumns->isEmpty())
        PopupMenuColumns->popup(pGlobalPos);
}

// ---- the grid ----

int TRvln_SearchForm::recordOfRow(int pRow) const
{
    // Column 0 holds the index into the result's Records as text, so "7" gives 7. A missing item
    // or a text that is no number gives -1.
    const QTableWidgetItem* item = ui->sgResults->item(pRow, 0);
    if (!item)
        return -1;
    bool ok = false;
    const int record = item->data(Qt::DisplayRole).toInt(&ok);
    return ok ? record : -1;
}

// Rebuilds the grid from the model, either with the records found or, without any, as a disabled
// grid with headings. It also forgets the sort column, so the first click on a heading afterwards
// sorts ascending.
void TRvln_SearchForm::fillResultGrid()
{
    QTableWidget* grid = ui->sgResults;
    // Selecting rows below would otherwise call gridSelectionChanged in the middle of the rebuild.
    // This is why the current record is set by hand further down.
    const QSignalBlocker quiet(grid);
    FGridFilled = false;
    FSortColumn = -1;
    grid->horizontalHeader()->setSortIndicatorShown(false);
    grid->setRowCount(0);

    auto setHeader = [grid](int pColumn, const QString& pName, const QString& pLabel) {
        auto* header = new QTableWidgetItem(pLabel);
        // The column's name is kept beside its caption because adjustColumnWidths measures both.
        header->setData(kColumnNameRole, pName);
        grid->setHorizontalHeaderItem(pColumn, header);
    };

    const TSearchResult* result = FModel.result();
    if (FModel.hasRecords()) {
        grid->setEnabled(true);
        // The extra column is the hidden index, so result column c stands in grid column c + 1.
        grid->setColumnCount(int(result->Columns.size()) + 1);
        setHeader(0, QString(), QStringLiteral("index"));
        grid->setColumnHidden(0, true);
        for (int c = 0; c < result->Columns.size(); ++c) {
            const QString& name = result->Columns[c];
            setHeader(c + 1, name, rvln::getFieldCaption(name));
            // Set in both directions, because a column hidden for an earlier result would
            // otherwise stay hidden.
            grid->setColumnHidden(c + 1, !FModel.isShownColumn(name));
        }
        // These are indexes into Records, not grid rows. With 0, 2, 5 the grid's row 1 gets "2" in
        // column 0 and the texts of Records[2].
        const QList<int> records = FModel.shownRecords();
        grid->setRowCount(int(records.size()));
        for (int r = 0; r < records.size(); ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(QString::number(records[r])));
            const QStringList& texts = result->Records[records[r]];
            for (int c = 0; c < texts.size(); ++c)
                grid->setItem(r, c + 1, new QTableWidgetItem(texts[c]));
        }
        // Once adjusted, the widths are left alone, so those the user dragged survive the next
        // search.
        if (!FWidthsAdjusted) {
            adjustColumnWidths();
            FWidthsAdjusted = true;
        }
        FGridFilled = true;
        grid->setCurrentCell(0, 0);
        grid->selectRow(0);
        const int before = FModel.currentRecord();
        // An empty list gives -1, meaning no current record. The details are loaded again only if
        // the record changed, since buildQuery has already shown those of the previous one.
        FModel.setCurrentRecord(records.value(0, -1));
        if (FModel.currentRecord() != before)
            showResultDetails();
        return;
    }

    // No result: the mode's columns over one empty row.
    QList<int> fields;
    const int mask = columnModeMask(FModel.columnMode());
    // Collects the fields whose bits are set. A mask of 5 (binary 101) gives fields 0 and 2, and
    // so three grid columns with the index.
    for (int field = 0; field < kFieldCount; ++field)
        if (mask & (1 << field))
            fields << field;
    grid->setColumnCount(int(fields.size()) + 1);
    setHeader(0, QString(), QStringLiteral("index"));
    grid->setColumnHidden(0, true);
    for (int i = 0; i < fields.size(); ++i) {
        const QString alias = fieldAlias(fields[i]);
        setHeader(i + 1, alias, rvln::getFieldCaption(alias));
        grid->setColumnHidden(i + 1, false);
    }
    grid->setRowCount(1);
    adjustColumnWidths();
    // These widths fit headings only, so the first real result must be measured again.
    FWidthsAdjusted = false;
    grid->setEnabled(false);
}

// Measures the widest text of each visible column and lets shareColumnWidths fit the results to
// the viewport. The two lists run in parallel: natural[i] belongs to grid column columns[i], and
// hidden columns appear in neither.
void TRvln_SearchForm::adjustColumnWidths()
{
    QTableWidget* grid = ui->sgResults;
    const QFontMetrics cells(grid->font());
    const QFontMetrics header(grid->horizontalHeader()->font());
    QList<int> columns;
    QList<int> natural;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int widest = 0;
        if (const QTableWidgetItem* h = grid->horizontalHeaderItem(c)) {
            widest = std::max(widest, header.horizontalAdvance(h->text()));
            widest = std::max(widest, header.horizontalAdvance(h->data(kColumnNameRole).toString()));
        }
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const QTableWidgetItem* item = grid->item(r, c))
                widest = std::max(widest, cells.horizontalAdvance(item->text()));
        columns << c;
        natural << naturalColumnWidth(widest);
    }
    const QList<int> widths = shareColumnWidths(natural, grid->viewport()->width(), kGridLineWidth);
    for (int i = 0; i < columns.size(); ++i)
        grid->setColumnWidth(columns[i], widths[i]);
}

void TRvln_SearchForm::setGridSortColumn(int pColumn)
{
    QTableWidget* grid = ui->sgResults;
    // Column 0 is the hidden index and is never sorted. The guard stops a second sort from
    // starting while one is running.
    if (FSortGuard || pColumn <= 0 || !FGridFilled || grid->rowCount() == 0)
        return;
    FSortGuard = true;
    // A second click on the same column reverses the order, and another column starts ascending.
    // Clicks on 3, 3, 2 give ascending, descending, ascending.
    FSortAscending = pColumn == FSortColumn ? !FSortAscending : true;
    FSortColumn = pColumn;

    // Remembered by record number, because the row number will change.
    const int current = FModel.currentRecord();
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, pColumn) ? grid->item(r, pColumn)->text() : QString());
    // order[r] is the old row that moves to row r; with 2, 0, 1 the old row 2 comes first.
    const QList<int> order = sortedOrder(texts, FSortAscending);

    // The rows are taken out and put back in their new order; items keep their texts and record numbers.
    QList<QList<QTableWidgetItem*>> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QList<QTableWidgetItem*> items;
        // takeItem passes ownership to this method and setItem gives it back. Each old row must
        // therefore occur exactly once in order, or its items would be lost or inserted twice.
        for (int c = 0; c < grid->columnCount(); ++c)
            items << grid->takeItem(r, c);
        rows << items;
    }
    {
        const QSignalBlocker quiet(grid);
        int selected = 0;
        for (int r = 0; r < order.size(); ++r) {
            const QList<QTableWidgetItem*>& items = rows[order[r]];
            for (int c = 0; c < items.size(); ++c)
                grid->setItem(r, c, items[c]);
            // Finds the current record in its new place so that the selection follows it; if it is
            // not found, row 0 is selected.
            if (recordOfRow(r) == current)
                selected = r;
        }
        grid->setCurrentCell(selected, 0);
        grid->selectRow(selected);
        grid->scrollToItem(grid->item(selected, 0));
    }
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(pColumn, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    FSortGuard = false;
}

void TRvln_SearchForm::gridSelectionChanged()
{
    if (!FGridFilled)
        return;
    const QList<QTableWidgetItem*> selected = ui->sgResults->selectedItems();
    if (selected.isEmpty())
        return;
    const int record = recordOfRow(selected.first()->row());
    // Selecting the current record again, or a row without a number, loads nothing.
    if (record < 0 || record == FModel.currentRecord())
        return;
    FModel.setCurrentRecord(record);
    showResultDetails();
}

void TRvln_SearchForm::showResultDetails()
{
    try {
        // Without a value the old text stays, unlike in buildQuery, which clears it first.
        if (const std::optional<QString> details = FModel.details()) {
            ui->memoDetails->clear();
            ui->memoDetails->setPlainText(*details);
        }
    } catch (const std::exception& e) {
        reportDatabaseError(e);
    }
}
