/*
 * Fills, sorts, selects and paints a record list kept in a table widget. Rows arrive with the
 * record id in column 0, and selection is carried by that id rather than by row number, so it
 * survives a sort. One signed number, the sort setting, holds both the sorted column and the
 * direction; the sort routine and the header's painting both read it. Filling runs in a fixed
 * order: items, widths, sort, selection, then hiding the id column. Drawing is done by a cell
 * delegate and a header subclass that share the same text helpers.
 */
#include "contacts/ui/rvlnRecordList.h"

#include "foundation/ExceptGuard.h"
#include "foundation/fCursors.h"
#include "foundation/qzvGetText.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cstdlib>

using namespace rvln;

namespace {

// The text of a cell or title: 4 pixels in from the left, 1 from the top, one line, vertically centred, an
// ellipsis at the end when it does not fit.
void drawCellText(QPainter* pPainter, const QRect& pTextRect, const QString& pText)
{
    const QString shown = pPainter->fontMetrics().elidedText(pText, Qt::ElideRight, pTextRect.width());
    pPainter->drawText(pTextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

QRect textRect(const QRect& pCell)
{
    // Only the left and top edges move, so the text area shrinks: a cell 100 pixels wide leaves 96
    // for the text, and the ellipsis is worked out from that width.
    return pCell.adjusted(4, 1, 0, 0);
}

class TRecordCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pPainter, const QStyleOptionViewItem& pOption, const QModelIndex& pIndex) const override
    {
        guarded([&] {
            const bool selected = pOption.state & QStyle::State_Selected;
            pPainter->save();
            pPainter->fillRect(pOption.rect, selected ? pOption.palette.highlight() : pOption.palette.base());
            pPainter->setPen(pOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            pPainter->setFont(pOption.font);
            QString text = pIndex.data(Qt::DisplayRole).toString();
            // Line breaks become blanks so that the text stays on one line; a CR LF pair gives two
            // blanks. The item's own text is not changed.
            text.replace(u'\n', u' ').replace(u'\r', u' ');
            drawCellText(pPainter, textRect(pOption.rect), text);
            pPainter->restore();
        });
    }
};

// The header row: titles drawn like the cells, the sorted column's title narrowed by 8 pixels for its triangle.
class TRecordListHeader : public QHeaderView {
public:
    TRecordListHeader(const TRvln_RecordList& pList, QWidget* pParent)
        : QHeaderView(Qt::Horizontal, pParent), FList(pList)
    {
    }

protected:
    void paintSection(QPainter* pPainter, const QRect& pRect, int pSection) const override
    {
        guarded([&] {
            if (!pRect.isValid())
                return;
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = pRect;
            option.section = pSection;
            // With the text emptied, the style paints only the section's background and frame; the
            // title is drawn afterwards at the same offsets as the cells.
            option.text.clear();
            style()->drawControl(QStyle::CE_HeaderSection, &option, pPainter, this);

            // The magnitude is the column and the sign the direction: 3 means column 3 ascending,
            // -3 the same column descending.
            const int sorted = std::abs(FList.sortSetting());
            QRect text = textRect(pRect);
            if (pSection == sorted)
                text.setRight(text.right() - 8);
            pPainter->save();
            pPainter->setPen(palette().color(QPalette::ButtonText));
            drawCellText(pPainter, text, model()->headerData(pSection, Qt::Horizontal, Qt::DisplayRole).toString());
            if (pSection == sorted) {
                pPainter->setPen(palette().color(QPalette::WindowText));
                const int r = pRect.right();
                const int t = pRect.top();
                // Ascending draws the tip on top, descending at the bottom. With the section's
                // right edge at 99 and its top at 0, ascending sets a point at (94, 5), then lines
                // from 93 to 95 and from 92 to 96 below it. The leftmost pixel is r - 7, which the
                // title's 8 pixel cut keeps free.
                if (FList.sortSetting() >= 0) {
                    pPainter->drawPoint(r - 5, t + 5);
                    pPainter->drawLine(r - 6, t + 6, r - 4, t + 6);
                    pPainter->drawLine(r - 7, t + 7, r - 3, t + 7);
                } else {
                    pPainter->drawLine(r - 7, t + 7, r - 3, t + 7);
                    pPainter->drawLine(r - 6, t + 8, r - 4, t + 8);
                    pPainter->drawPoint(r - 5, t + 9);
                }
            }
            pPainter->restore();
        });
    }

private:
    const TRvln_RecordList& FList;
};

} // namespace

// The grid is the QObject parent, so this object is destroyed with it. The header keeps a
// reference to this object and asks for the sort setting at every paint, so a changed setting
// needs no more than a repaint.
TRvln_RecordList::TRvln_RecordList(QTableWidget* pGrid, TRecordList pList)
    : QObject(pGrid), FGrid(pGrid), FList(pList), FSortSetting(recordListLayout(pList).InitialSort)
{
    auto* header = new TRecordListHeader(*this, FGrid);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->setHorizontalHeader(header);
    FGrid->verticalHeader()->hide();
    // The minimum is lowered as well, because a style's own minimum can be larger than this row
    // height and would then win.
    FGrid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    FGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    FGrid->setItemDelegate(new TRecordCellDelegate(FGrid));
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's built-in sorting stays off: it could move a row while its cells are still being set,
    // and it would compete with sortRows().
    FGrid->setSortingEnabled(false);
    FGrid->setWordWrap(false);
    setHeaders();
    FGrid->setRowCount(0);
    // Lists whose layout does not sort by header get no connection, so a press there changes
    // nothing.
    if (recordListLayout(FList).HeaderSorts)
        connectGuarded(header, &QHeaderView::sectionPressed, this, &TRvln_RecordList::setGridSortColumn);
}

void TRvln_RecordList::setHeaders()
{
    const QStringList& headers = recordListLayout(FList).Headers;
    FGrid->setColumnCount(int(headers.size()));
    QStringList translated;
    for (const QString& header : headers)
        translated << translateText(header);
    FGrid->setHorizontalHeaderLabels(translated);
}

void TRvln_RecordList::fill(const QList<QStringList>& pRows, const QString& pCurrentID)
{
    FGrid->clearContents();
    setHeaders();
    const int columns = FGrid->columnCount();
    FGrid->setRowCount(int(pRows.size()));
    const QFontMetrics metrics(FGrid->font());
    QList<int> widest(columns, 0);
    for (int r = 0; r < pRows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // A row with fewer texts than columns gets empty cells, since value() returns an empty
            // string beyond the end.
            const QString text = pRows[r].value(c);
            FGrid->setItem(r, c, new QTableWidgetItem(text));
            // Every visible column but the last is measured; the id column is hidden.
            if (c > 0 && c + 1 < columns)
                widest[c] = std::max(widest[c], metrics.horizontalAdvance(text));
        }
    }
    const int scrollBar = FGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrid);
    const QList<int> widths = recordListWidths(FList, widest, FGrid->width(), scrollBar);
    // A Qt section holds its grid line as well; the widths are those of the cells.
    const int gridLine = FGrid->showGrid() ? 1 : 0;
    // A negative width means that the column keeps the width it has.
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] >= 0)
            FGrid->setColumnWidth(c, widths[c] + gridLine);
    // Sorting comes before selecting because a selection belongs to a grid position, not to a
    // record; selected first, the highlighted row could end up holding another record.
    if (recordListLayout(FList).HeaderSorts)
        sortRows();
    selectID(pCurrentID);
    FGrid->setColumnHidden(0, true);
}

void TRvln_RecordList::clear()
{
    FGrid->clearContents();
    FGrid->setRowCount(0);
    setHeaders();
}

QString TRvln_RecordList::selectedID() const
{
    const QList<QTableWidgetItem*> selected = FGrid->selectedItems();
    if (selected.isEmpty())
        return QString();
    // Any selected item serves to find the row; the id is then read from column 0, whichever
    // column the item is in.
    const QTableWidgetItem* id = FGrid->item(selected.front()->row(), 0);
    return id ? id->text() : QString();
}

QStringList TRvln_RecordList::columnTexts(int pColumn) const
{
    QStringList texts;
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        const QTableWidgetItem* item = FGrid->item(r, pColumn);
        // A missing item still adds an empty text, so that positions in the result equal row
        // numbers, which sortRows() relies on.
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// Works out the new setting from the present one and the pressed column, then sorts and restores
// the selection by id. FSorting turns away a press that arrives while a sort is still running.
void TRvln_RecordList::setGridSortColumn(int pColumn)
{
    // The header answers the left button only; the id column's title does not sort.
    if (FSorting || pColumn <= 0 || pColumn >= FGrid->columnCount())
        return;
    const int setting = clickedSortSetting(FSortSetting, pColumn, FGrid->columnCount());
    FSorting = true;
    const IAutoCursor wait = autoWaitCursor();
    // The id must be read before the sort, because afterwards the selected position may hold a
    // different record.
    const QString selected = selectedID();
    FSortSetting = setting;
    sortRows();
    selectID(selected);
    // The header is repainted too, since its triangle depends on the setting just changed.
    FGrid->horizontalHeader()->viewport()->update();
    FGrid->viewport()->update();
    FSorting = false;
}

// Reorders the existing items instead of creating new ones. The order list names, for each new
// row, the old row to put there: 2, 0, 1 brings the former third row to the top.
void TRvln_RecordList::sortRows()
{
    const int column = std::abs(FSortSetting);
    // Fewer than two rows need no sorting, and a setting beyond the last column has no texts to
    // compare.
    if (column >= FGrid->columnCount() || FGrid->rowCount() < 2)
        return;
    const QList<int> order = recordListOrder(columnTexts(column), FSortSetting >= 0);
    const int columns = FGrid->columnCount();
    QList<QList<QTableWidgetItem*>> rows;
    // All items are taken out before the first is put back. takeItem() hands over ownership,
    // whereas setItem() deletes an item it replaces, so moving rows in place would destroy items
    // still needed.
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        QList<QTableWidgetItem*> row;
        for (int c = 0; c < columns; ++c)
            row << FGrid->takeItem(r, c);
        rows << row;
    }
    for (int r = 0; r < order.size(); ++r)
        for (int c = 0; c < columns; ++c)
            FGrid->setItem(r, c, rows[order[r]][c]);
}

// Clears the old selection first, so an empty or unknown id leaves nothing selected. If an id
// occurs twice, the first row wins.
void TRvln_RecordList::selectID(const QString& pID)
{
    FGrid->clearSelection();
    FGrid->setCurrentItem(nullptr);
    if (pID.isEmpty())
        return;
    for (int r = 0; r < FGrid->rowCount(); ++r) {
        const QTableWidgetItem* id = FGrid->item(r, 0);
        if (id && id->text() == pID) {
            // The current cell is put in column 1 because column 0 gets hidden.
            FGrid->setCurrentCell(r, 1);
            FGrid->selectRow(r);
            return;
        }
    }
}
