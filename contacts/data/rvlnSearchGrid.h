#pragma once
// rvlnSearchGrid: the rules of the search result grid that need no widget: which records show (records that look
// the same in the shown columns show once, as their first record), how the column widths share the grid's width,
// and the order of the rows when sorted by one column's text.
// Used by the search model and the search dialog. Pure logic on QtCore: no database, no widgets.

#include <QList>
#include <QString>
#include <QStringList>

namespace rvlnsearch {

// The key under which a record's shown texts are merged. Each text is framed by its length, so no text runs into
// its neighbour: ("A;", "B") and ("A", ";B") give different keys.
QString mergeKey(const QStringList& pShownTexts);

// The indexes of the records that show: the first of each merge key, in record order.
QList<int> mergedRecords(const QList<QStringList>& pShownTexts);

// A column's width before the sharing: its widest text plus 8 pixels, at least 30.
int naturalColumnWidth(int pWidestText);

// The widths after the sharing: the client width left over (less one grid line per column) is handed out in
// column order, each column getting what is left divided by the number of columns not yet served (integer
// division), so the last one takes the rest. Nothing is shared when nothing is left.
QList<int> shareColumnWidths(const QList<int>& pNatural, int pClientWidth, int pGridLineWidth);

// The row order that sorts the texts (one per row) ascending or descending, by a case-insensitive comparison of
// the user's locale; empty texts come last either way, and rows with equal texts keep their order.
QList<int> sortedOrder(const QStringList& pTexts, bool pAscending);

} // namespace rvlnsearch
