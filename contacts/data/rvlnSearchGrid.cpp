/*
 * Works out which records show, how wide the columns are and in which order the rows stand.
 * Records and rows are answered as lists of indexes into the caller's data, which stays unchanged.
 */
#include "contacts/data/rvlnSearchGrid.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace rvlnsearch {

QString mergeKey(const QStringList& pShownTexts)
{
    QString key;
    // For example ("A;", "B") gives "2:A;1:B", while ("A", ";B") gives "1:A2:;B".
    for (const QString& text : pShownTexts)
        key += QString::number(text.size()) + u':' + text;
    return key;
}

QList<int> mergedRecords(const QList<QStringList>& pShownTexts)
{
    QList<int> records;
    QSet<QString> seen;
    for (int i = 0; i < pShownTexts.size(); ++i) {
        const QString key = mergeKey(pShownTexts[i]);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        records << i;
    }
    return records;
}

int naturalColumnWidth(int pWidestText)
{
    return std::max(pWidestText + 8, 30);
}

QList<int> shareColumnWidths(const QList<int>& pNatural, int pClientWidth, int pGridLineWidth)
{
    QList<int> widths = pNatural;
    const qsizetype count = widths.size();
    if (count == 0)
        return widths;
    int left = pClientWidth - int(count) * pGridLineWidth;
    for (int w : widths)
        left -= w;
    if (left <= 0)
        return widths;
    for (qsizetype i = 0; i < count; ++i) {
        // Dividing anew for each column spreads the rounding: 10 pixels over three columns are
        // handed out as 3, 3 and 4, with none lost.
        const int share = left / int(count - i);
        widths[i] += share;
        left -= share;
    }
    return widths;
}

QList<int> sortedOrder(const QStringList& pTexts, bool pAscending)
{
    QList<int> order(pTexts.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString& x = pTexts[a];
        const QString& y = pTexts[b];
        if (x.isEmpty() || y.isEmpty())
            return !x.isEmpty() && y.isEmpty();
        const int c = collator.compare(x, y);
        // The direction is applied here rather than by reversing the result, which would bring
        // empty texts to the front and turn around equal rows. Descending, "b", "", "A" gives 0,
        // 2, 1.
        return pAscending ? c < 0 : c > 0;
    });
    return order;
}

} // namespace rvlnsearch
