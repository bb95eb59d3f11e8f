/*
 * Dresses a table view for showing records: the constructor installs a header and a cell delegate
 * with their own drawing, and both take shared settings from TRvln_OverviewGrid. The header reads
 * boldColumn at each paint, so setBoldColumn just stores the index and requests a repaint.
 * widestShownText measures text with the same line-break replacement the delegate draws with, so
 * the measured width matches what is painted.
 */
#include "contacts/ui/rvlnOverviewGrid.h"

#include "foundation/ExceptGuard.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int kInitialWidths[] = {105, 87, 168, 173, 85};

class TOverviewCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell without the base class, so no style decoration such as a focus frame
    // appears. Row 0 is record 1, hence odd and green; selection overrides the row colour.
    void paint(QPainter* pPainter, const QStyleOptionViewItem& pOption, const QModelIndex& pIndex) const override
    {
        guarded([&] {
            const bool selected = pOption.state & QStyle::State_Selected;
            // Record numbers count from 1.
            const bool odd = (pIndex.row() + 1) % 2 == 1;
            pPainter->save();
            pPainter->fillRect(pOption.rect, selected ? pOption.palette.highlight()
                                                      : QBrush(odd ? TRvln_OverviewGrid::oddRowColour() : Qt::white));
            pPainter->setPen(selected ? pOption.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
            pPainter->setFont(pOption.font);
            QString text = pIndex.data(Qt::DisplayRole).toString();
            // Each break character becomes one space, so CR LF counts as two in the width.
            text.replace(u'\n', u' ').replace(u'\r', u' ');
            const QRect textRect = pOption.rect.adjusted(TRvln_OverviewGrid::kTextInset, 0, 0, 0);
            pPainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                               pPainter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
            pPainter->restore();
        });
    }
};

// Titles: the sort column's in bold; over the title row the vertical sizing cursor (the split cursor of a
// column border stays as the header sets it).
class TOverviewHeader : public QHeaderView {
public:
    TOverviewHeader(const TRvln_OverviewGrid& pGrid, QWidget* pParent)
        : QHeaderView(Qt::Horizontal, pParent), FGrid(pGrid)
    {
        setMouseTracking(true);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintSection(QPainter* pPainter, const QRect& pRect, int pSection) const override
    {
        guarded([&] {
            pPainter->save();
            QFont font = pPainter->font();
            font.setBold(pSection == FGrid.boldColumn());
            pPainter->setFont(font);
            QHeaderView::paintSection(pPainter, pRect, pSection);
            pPainter->restore();
        });
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override
    {
        guarded([&] {
            // The base class goes first because it picks the split cursor near a column border;
            // only elsewhere is the sizing cursor put back.
            QHeaderView::mouseMoveEvent(pEvent);
            if (cursor().shape() != Qt::SplitHCursor)
                setCursor(Qt::SizeVerCursor);
        });
    }

private:
    // The grid helper must outlive the header's painting; both are children of the same table
    // view.
    const TRvln_OverviewGrid& FGrid;
};

} // namespace

TRvln_OverviewGrid::TRvln_OverviewGrid(QTableView* pGrid) : QObject(pGrid), FGrid(pGrid)
{
    auto* header = new TOverviewHeader(*this, FGrid);
    // A header set from outside starts unclickable, unlike the table's built-in one, so title
    // clicks need this.
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    FGrid->setHorizontalHeader(header);
    FGrid->verticalHeader()->hide();
    // One line of text per row, as a data grid shows it.
    FGrid->verticalHeader()->setMinimumSectionSize(FGrid->fontMetrics().height() + 3);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 3);
    FGrid->setItemDelegate(new TOverviewCellDelegate(FGrid));
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setShowGrid(true);
    FGrid->setSortingEnabled(false);
}

void TRvln_OverviewGrid::setBoldColumn(int pColumn)
{
    FBoldColumn = pColumn;
    // A header paints on its viewport, so that is the widget to update.
    FGrid->horizontalHeader()->viewport()->update();
}

void TRvln_OverviewGrid::applyInitialWidths()
{
    for (int c = 0; c < int(std::size(kInitialWidths)); ++c)
        FGrid->setColumnWidth(c, kInitialWidths[c]);
}

int TRvln_OverviewGrid::widestShownText(int pColumn) const
{
    const int rows = FGrid->model() ? FGrid->model()->rowCount() : 0;
    if (rows == 0)
        return -1;
    const int first = std::max(0, FGrid->rowAt(0));
    // rowAt gives -1 below the last row: with 3 rows in a tall view, last becomes 2.
    int last = FGrid->rowAt(FGrid->viewport()->height() - 1);
    if (last < 0)
        last = rows - 1;
    const QFontMetrics metrics(FGrid->font());
    // Stays -1 only if no row is measured; empty texts give 0.
    int widest = -1;
    for (int r = first; r <= last; ++r) {
        QString text = FGrid->model()->index(r, pColumn).data(Qt::DisplayRole).toString();
        text.replace(u'\n', u' ').replace(u'\r', u' ');
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}
