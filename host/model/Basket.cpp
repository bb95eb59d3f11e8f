#include "host/model/Basket.h"

#include <algorithm>
#include <cmath>

namespace host {

std::shared_ptr<ItemRecord> Basket::item(const QString& key) const
{
    for (const auto& item : m_items)
        if (item->key == key)
            return item;
    return nullptr;
}

std::shared_ptr<ItemRecord> Basket::addItem(ItemRecord data)
{
    if (data.key.isEmpty())
        throw ModelError("an item needs a key");
    if (item(data.key))
        throw ModelError("the basket already has an item with the key \"" + data.key.toStdString() + "\"");
    auto added = std::make_shared<ItemRecord>(std::move(data));
    m_items.push_back(added);
    return added;
}

BasketTotals Basket::totals() const
{
    BasketTotals totals;
    for (const auto& item : m_items) {
        double net = item->quantity * item->calculation.listPrice;
        for (const auto& line : item->calculation.customerDiscounts)
            net *= 1 - line.value / 100;
        totals.net += net;
    }
    const auto group = [this](int number) {
        double sum = 0;
        if (const auto it = header.find(number); it != header.end())
            for (const auto& line : it->second)
                sum += line.amount;
        return sum;
    };
    totals.net += group(7) - group(6);
    totals.gross = totals.net * (1 + vat / 100);
    // Amounts are money: whole cents.
    totals.net = std::round(totals.net * 100) / 100;
    totals.gross = std::round(totals.gross * 100) / 100;
    return totals;
}

const ViewRow* BasketView::row(const QString& viewId) const
{
    for (const auto& row : m_rows)
        if (row.viewId == viewId)
            return &row;
    return nullptr;
}

QStringList BasketView::rowIds() const
{
    QStringList ids;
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

void BasketView::addRow(ViewRow newRow, const QString& beforeId)
{
    if (newRow.viewId.isEmpty())
        throw ModelError("a row needs a view id");
    if (row(newRow.viewId))
        throw ModelError("the view already has a row with the id \"" + newRow.viewId.toStdString() + "\"");
    if (!newRow.parentId.isEmpty() && !row(newRow.parentId))
        throw ModelError("the view has no row \"" + newRow.parentId.toStdString() + "\"");
    auto at = m_rows.end();
    if (!beforeId.isEmpty()) {
        at = std::find_if(m_rows.begin(), m_rows.end(), [&](const ViewRow& r) { return r.viewId == beforeId; });
        if (at == m_rows.end())
            throw ModelError("the view has no row \"" + beforeId.toStdString() + "\"");
    }
    m_rows.insert(at, std::move(newRow));
}

bool BasketView::setSelection(const QStringList& ids)
{
    for (const auto& id : ids)
        if (!row(id))
            throw ModelError("the view has no row \"" + id.toStdString() + "\"");
    QStringList ordered;
    for (const auto& row : m_rows)
        if (ids.contains(row.viewId))
            ordered << row.viewId;
    if (ordered == m_selection)
        return false;
    m_selection = ordered;
    return true;
}

} // namespace host
