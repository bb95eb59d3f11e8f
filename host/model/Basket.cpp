/*
 * Stores items and rows in lists that fix their order, with hash tables beside them for lookup,
 * and computes the totals. The item hash shares its records with the list, while the row hash
 * holds positions, so a row insertion must keep those positions in step. Adding and selecting
 * check their input first and change state only afterwards, so a ModelError leaves everything as
 * it was.
 */
#include "host/model/Basket.h"

#include <QSet>

#include <cmath>

namespace host {

std::shared_ptr<ItemRecord> Basket::item(const QString& key) const
{
    return m_byKey.value(key);
}

std::shared_ptr<ItemRecord> Basket::addItem(ItemRecord data)
{
    if (data.key.isEmpty())
        throw ModelError("an item needs a key");
    if (m_byKey.contains(data.key))
        throw ModelError("the basket already has an item with the key \"" + data.key.toStdString() + "\"");
    // From here on data is moved from, so the key has to be read from the new record.
    auto added = std::make_shared<ItemRecord>(std::move(data));
    m_items.push_back(added);
    m_byKey.insert(added->key, added);
    return added;
}

BasketTotals Basket::totals() const
{
    BasketTotals totals;
    for (const auto& item : m_items) {
        double net = item->quantity * item->calculation.listPrice;
        // Discounts compound: 200 with lines of 10 and 5 percent becomes 180, then 171, not 170.
        for (const auto& line : item->calculation.customerDiscounts)
            net *= 1 - line.value / 100;
        totals.net += net;
    }
    const auto group = [this](int number) {
        // A group without an entry counts as 0, and find() does not create one.
        double sum = 0;
        if (const auto it = header.find(number); it != header.end())
            for (const auto& line : it->second)
                sum += line.amount;
        return sum;
    };
    totals.net += group(7) - group(6);
    // Gross comes from the unrounded net: at 19 percent VAT a net of 0.014 gives 0.02, where the
    // rounded 0.01 would give 0.01.
    totals.gross = totals.net * (1 + vat / 100);
    // Amounts are money: whole cents.
    totals.net = std::round(totals.net * 100) / 100;
    totals.gross = std::round(totals.gross * 100) / 100;
    return totals;
}

qsizetype BasketView::indexOf(const QString& viewId) const
{
    return m_indexById.value(viewId, -1);
}

const ViewRow* BasketView::row(const QString& viewId) const
{
    const qsizetype index = indexOf(viewId);
    // Points into m_rows, so it holds only until the next addRow.
    return index < 0 ? nullptr : &m_rows[static_cast<std::size_t>(index)];
}

QStringList BasketView::rowIds() const
{
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const auto& row : m_rows)
        ids << row.viewId;
    return ids;
}

QStringList BasketView::idsOfItem(const QString& itemKey) const
{
    QStringList ids;
    for (const auto& row : m_rows)
        if (row.itemKey == itemKey)
            ids << row.viewId;
    return ids;
}

void BasketView::checkRow(const ViewRow& newRow, const QString& beforeId) const
{
    if (newRow.viewId.isEmpty())
        throw ModelError("a row needs a view id");
    if (indexOf(newRow.viewId) >= 0)
        throw ModelError("the view already has a row with the id \"" + newRow.viewId.toStdString() + "\"");
    // A parent must be in the view before its children, which also keeps a row from naming itself.
    if (!newRow.parentId.isEmpty() && indexOf(newRow.parentId) < 0)
        throw ModelError("the view has no row \"" + newRow.parentId.toStdString() + "\"");
    if (!beforeId.isEmpty() && indexOf(beforeId) < 0)
        throw ModelError("the view has no row \"" + beforeId.toStdString() + "\"");
}

void BasketView::addRow(ViewRow newRow, const QString& beforeId)
{
    checkRow(newRow, beforeId);
    if (beforeId.isEmpty()) {
        m_indexById.insert(newRow.viewId, static_cast<qsizetype>(m_rows.size()));
        m_rows.push_back(std::move(newRow));
        return;
    }
    // An insertion moves the rows after it: their positions are renumbered.
    const qsizetype at = indexOf(beforeId);
    m_rows.insert(m_rows.begin() + at, std::move(newRow));
    // Inserting X before B in A, B, C writes X=1, B=2, C=3; insert() replaces the old positions.
    for (qsizetype i = at; i < static_cast<qsizetype>(m_rows.size()); ++i)
        m_indexById.insert(m_rows[static_cast<std::size_t>(i)].viewId, i);
}

bool BasketView::setSelection(const QStringList& ids)
{
    QSet<QString> wanted;
    wanted.reserve(ids.size());
    for (const auto& id : ids) {
        if (indexOf(id) < 0)
            throw ModelError("the view has no row \"" + id.toStdString() + "\"");
        wanted.insert(id);
    }
    QStringList ordered;
    // Walking the rows, not the ids, gives view order: C, A, C selects A, C.
    for (const auto& row : m_rows)
        if (wanted.contains(row.viewId))
            ordered << row.viewId;
    if (ordered == m_selection)
        return false;
    m_selection = ordered;
    return true;
}

} // namespace host
