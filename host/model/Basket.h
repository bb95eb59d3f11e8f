#pragma once
// Basket and BasketView: the items of a project by key, the basket's currency, VAT, currency list and header
// calculation, and the one view that shows the items as rows (view ids, which differ from item keys, in view order,
// optionally as a tree) with its selection. Used by the project, the host's COM objects and the project file.
// Items and rows are looked up by key and view id through hash tables beside the ordered lists, so loading, looking
// up and selecting stay linear in the number of items; the lists keep their order. Plain model: reports nothing
// itself (the application fires the events); QtCore only.

#include "host/model/BasketItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace host {

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BasketTotals {
    double net = 0;
    double gross = 0;
};

class Basket {
public:
    QString currency = QStringLiteral("EUR");
    double vat = 19;                                   // percent
    QStringList currencies{QStringLiteral("EUR")};     // the codes the basket can be priced in
    std::map<int, std::vector<HeaderLine>> header;     // header calculation lines per group

    static constexpr int kFirstHeaderGroup = 0;
    static constexpr int kLastHeaderGroup = 9;

    const std::vector<std::shared_ptr<ItemRecord>>& items() const noexcept { return m_items; }
    std::shared_ptr<ItemRecord> item(const QString& key) const;
    // ModelError for an empty or duplicate key.
    std::shared_ptr<ItemRecord> addItem(ItemRecord data);

    // Net: every item's quantity times list price, reduced by its customer discount lines in turn, then the header
    // discounts (group 6) subtracted and the surcharges (group 7) added. Gross: net plus VAT. Both in whole cents.
    BasketTotals totals() const;

private:
    std::vector<std::shared_ptr<ItemRecord>> m_items;
    QHash<QString, std::shared_ptr<ItemRecord>> m_byKey;
};

struct ViewRow {
    QString viewId;
    QString itemKey;
    QString parentId; // empty at the top of the tree
};

class BasketView {
public:
    QString name = QStringLiteral("Basket");

    const std::vector<ViewRow>& rows() const noexcept { return m_rows; }
    const ViewRow* row(const QString& viewId) const;
    QStringList rowIds() const;
    // The view ids that show the item.
    QStringList idsOfItem(const QString& itemKey) const;
    // ModelError for an empty or duplicate view id, an unknown parent or an unknown "before" row. An empty
    // beforeId appends.
    void addRow(ViewRow row, const QString& beforeId = {});
    // What addRow would refuse, without adding: throws the same ModelError.
    void checkRow(const ViewRow& row, const QString& beforeId = {}) const;

    const QStringList& selection() const noexcept { return m_selection; }
    // Keeps view order and drops duplicates; ModelError (nothing changed) for an unknown id. True when changed.
    bool setSelection(const QStringList& ids);

private:
    // The position of a row in m_rows, -1 when there is none.
    qsizetype indexOf(const QString& viewId) const;

    std::vector<ViewRow> m_rows;
    QHash<QString, qsizetype> m_indexById; // view id -> position in m_rows
    QStringList m_selection;
};

} // namespace host
