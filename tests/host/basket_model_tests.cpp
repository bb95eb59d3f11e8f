// The basket's items and the view's rows: looked up by key and view id at any size, kept in the order they were
// added (or inserted before a row), duplicates and dangling references refused without a change, and a selection
// kept in view order.
#include "host/model/Basket.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace host;

namespace {

// The text is derived from the key, so a lookup that returned the wrong item shows in its text:
// key "I-1" gives "text of I-1".
ItemRecord itemWithKey(const QString& key)
{
    ItemRecord item;
    item.key = key;
    item.text = QStringLiteral("text of ") + key;
    return item;
}

QStringList itemKeys(const Basket& basket)
{
    QStringList keys;
    for (const auto& item : basket.items())
        keys << item->key;
    return keys;
}

TEST(BasketModel, ItemsKeepTheirOrderAndAreFoundByExactKey)
{
    Basket basket;
    // The keys are out of sorted order, so a basket that sorted them would fail the order check,
    // and "I-1" and "i-1" differ only in case.
    for (const char* key : {"I-3", "I-1", "i-1", "I-2"})
        basket.addItem(itemWithKey(QString::fromLatin1(key)));
    EXPECT_EQ(itemKeys(basket), QStringList({"I-3", "I-1", "i-1", "I-2"}));
    ASSERT_TRUE(basket.item("I-1"));
    EXPECT_EQ(basket.item("I-1")->text, "text of I-1");
    EXPECT_EQ(basket.item("i-1")->text, "text of i-1") << "keys are compared exactly";
    EXPECT_FALSE(basket.item("I-4"));
    EXPECT_FALSE(basket.item(""));

    // What item() returns is kept here and compared after the refused duplicate, which also
    // catches an item replaced by a new one with the same key.
    const auto before = basket.item("I-2");
    EXPECT_THROW(basket.addItem(itemWithKey("I-2")), ModelError);
    EXPECT_THROW(basket.addItem(itemWithKey("")), ModelError);
    EXPECT_EQ(itemKeys(basket), QStringList({"I-3", "I-1", "i-1", "I-2"}));
    EXPECT_EQ(basket.item("I-2"), before) << "a refused duplicate leaves the first item";
}

TEST(BasketModel, RowsAppendedAndInsertedAreFoundWhereTheyStand)
{
    // The rows grow from V1 V3 to V1 V2 V3, then V0 V1 V2 V3, then V0 V1 V2 V2a V3, and at last V4
    // goes to the end. V2a names V2 as its parent and shares its item, so one item can have two
    // rows.
    BasketView view;
    view.addRow({"V1", "I-1", {}});
    view.addRow({"V3", "I-3", {}});
    view.addRow({"V2", "I-2", {}}, "V3");
    view.addRow({"V0", "I-0", {}}, "V1");
    view.addRow({"V2a", "I-2", "V2"}, "V3");
    view.addRow({"V4", "I-4", {}});
    EXPECT_EQ(view.rowIds(), QStringList({"V0", "V1", "V2", "V2a", "V3", "V4"}));
    for (const auto& row : view.rows()) {
        SCOPED_TRACE(row.viewId.toStdString());
        ASSERT_TRUE(view.row(row.viewId));
        EXPECT_EQ(view.row(row.viewId)->itemKey, row.itemKey) << "each id finds its own row after the insertions";
    }
    EXPECT_EQ(view.row("V2a")->parentId, "V2");
    EXPECT_EQ(view.idsOfItem("I-2"), QStringList({"V2", "V2a"}));

    struct Refused {
        const char* name;
        ViewRow row;
        const char* before;
    };
    // An empty before means appending, so the first three cases fail for the row itself and the
    // last one for the place asked for.
    const Refused refused[] = {
        {"duplicate id", {"V3", "I-9", {}}, ""},
        {"empty id", {"", "I-9", {}}, ""},
        {"unknown parent", {"V9", "I-9", "V8"}, ""},
        {"unknown before", {"V9", "I-9", {}}, "V8"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // checkRow has to refuse the same rows as addRow, so a caller can ask before it changes
        // anything else.
        EXPECT_THROW(view.checkRow(r.row, r.before), ModelError);
        EXPECT_THROW(view.addRow(r.row, r.before), ModelError);
        EXPECT_EQ(view.rowIds(), QStringList({"V0", "V1", "V2", "V2a", "V3", "V4"}));
        EXPECT_EQ(view.row("V3")->itemKey, "I-3");
    }
}

TEST(BasketModel, ASelectionKeepsViewOrderAndAnUnknownIdChangesNothing)
{
    BasketView view;
    for (int i = 0; i < 2000; ++i)
        view.addRow({QStringLiteral("V%1").arg(i), QStringLiteral("I-%1").arg(i), {}});
    // V1500 is given twice and ahead of V3; the selection holds it once, at its place in the view.
    EXPECT_TRUE(view.setSelection({"V1500", "V3", "V1500", "V700"}));
    EXPECT_EQ(view.selection(), QStringList({"V3", "V700", "V1500"}));
    EXPECT_FALSE(view.setSelection({"V700", "V3", "V1500"})) << "the same selection in another order";
    // The last row is V1999, so V2000 is just past the end. V3 is valid and comes first: a
    // selection applied id by id would be left as V3 alone.
    EXPECT_THROW(view.setSelection({"V3", "V2000"}), ModelError);
    EXPECT_EQ(view.selection(), QStringList({"V3", "V700", "V1500"}));
    EXPECT_TRUE(view.setSelection(view.rowIds()));
    EXPECT_EQ(view.selection().size(), 2000);
    EXPECT_TRUE(view.setSelection({}));
    EXPECT_TRUE(view.selection().isEmpty());
}

} // namespace
