#pragma once
// rvlnOverviewGrid: the widget side of the main window's overview grid (dbGridOverview, a QTableView over
// TOverviewModel): rows in alternating colours (odd record numbers light green, even white, the selection in the
// highlight colours), the bold title of the sort column, the vertical sizing cursor over the titles, and sizing a
// column to the widest text of the rows on screen. The window handles title clicks and double clicks. UI unit:
// Qt Widgets.

#include <QColor>
#include <QObject>

class QTableView;

class TRvln_OverviewGrid : public QObject {
public:
    // Light green of the odd record numbers (red 215, green 237, blue 205).
    static QColor oddRowColour() { return QColor(215, 237, 205); }

    // Sets the grid up: header, cell drawing, whole-row selection, the initial column widths.
    explicit TRvln_OverviewGrid(QTableView* pGrid);

    QTableView* grid() const { return FGrid; }
    int boldColumn() const { return FBoldColumn; }
    void setBoldColumn(int pColumn);
    // 105, 87, 168, 173 and 85 pixels; once the model is set.
    void applyInitialWidths();
    // The widest text of the column among the rows painted on the screen; -1 when no row shows.
    int widestShownText(int pColumn) const;
    // The text drawing's inset (the measured width plus 4 fits a text exactly).
    static constexpr int kTextInset = 2;

private:
    QTableView* FGrid;
    int FBoldColumn = 0;
};
