// The plug-in document trees: the operations a DOM offers, the refusals that keep a tree savable and whole, and
// the change reports that mark the project modified.
#include "host/model/TreeNode.h"

#include <gtest/gtest.h>

#include <functional>

using host::TreeError;
using host::TreeNode;

// The blocks build on one another: each starts from the tree the one before it left, and changes
// counts over the whole test. A step added or dropped anywhere shifts the total checked at the
// end.
TEST(TreeNode, BuildsMovesAndRemovesNodes)
{
    auto doc = TreeNode::makeDocument();
    int changes = 0;
    doc->setChangeHandler([&] { ++changes; });
    auto root = doc->createElement("plugin-data");
    doc->appendChild(root);
    auto a = doc->createElement("a");
    auto b = doc->createElement("b");
    root->appendChild(a);
    root->appendChild(b);
    auto text = doc->createText("hello");
    a->appendChild(text);
    EXPECT_EQ(a->childText(), "hello");
    EXPECT_EQ(text->parent(), a);
    EXPECT_EQ(a->nextSibling(), b);
    EXPECT_EQ(b->previousSibling(), a);

    // Inserting a node that has a parent moves it.
    root->insertBefore(b, a);
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0], b);
    b->appendChild(text);
    EXPECT_TRUE(a->children().empty());
    EXPECT_EQ(b->childText(), "hello");

    // A removed node loses its parent but still belongs to the document that made it.
    root->removeChild(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->ownerDocument(), doc);
    EXPECT_EQ(doc->documentElement(), root);

    b->setAttribute("x", "1");
    b->setAttribute("y", "2");
    b->setAttribute("x", "3"); // replaced in place
    ASSERT_EQ(b->attributes().size(), 2u);
    EXPECT_EQ(b->attributes()[0], TreeNode::Attribute("x", "3"));
    EXPECT_TRUE(b->removeAttribute("y"));
    EXPECT_FALSE(b->removeAttribute("y"));
    // One report for each change that took effect: four appends, the insertBefore that moves b,
    // the append that moves text, one removal, three setAttribute calls and one removeAttribute,
    // so 4 + 1 + 1 + 1 + 3 + 1 = 11. A move counts once, not as a removal plus an insertion.
    // Creating nodes counts nothing, nor does the second removeAttribute, which finds no y.
    EXPECT_EQ(changes, 11);
}

TEST(TreeNode, RefusesWhatWouldBreakTheTree)
{
    auto doc = TreeNode::makeDocument();
    auto root = doc->createElement("root");
    doc->appendChild(root);
    auto child = doc->createElement("child");
    root->appendChild(child);
    auto other = TreeNode::makeDocument();
    auto foreign = other->createElement("foreign");
    auto text = doc->createText("t");

    struct Row {
        const char* what;
        std::function<void()> operation;
    };
    // The lambdas capture by reference and run later, in the loop, one after another on the same
    // tree. A row that took effect would show in later rows or in the checks at the end.
    const Row rows[] = {
        {"element name with a blank", [&] { doc->createElement("two words"); }},
        {"element name starting with a digit", [&] { doc->createElement("1st"); }},
        {"empty element name", [&] { doc->createElement(""); }},
        {"control character in text", [&] { doc->createText(QString(QChar(1))); }},
        {"lone surrogate in an attribute", [&] { child->setAttribute("a", QString(QChar(0xD800))); }},
        {"attribute name with a blank", [&] { child->setAttribute("a b", "v"); }},
        {"a node of another document", [&] { root->appendChild(foreign); }},
        {"a node below itself", [&] { child->appendChild(root); }},
        {"a second root element", [&] { doc->appendChild(doc->createElement("second")); }},
        {"text below the document", [&] { doc->appendChild(text); }},
        {"a child below a text", [&] { text->appendChild(doc->createElement("x")); }},
        {"removing a node that is no child", [&] { child->removeChild(root); }},
        {"inserting before a node that is no child", [&] { root->insertBefore(text, root); }},
        {"nodes made by an element", [&] { child->createElement("x"); }},
    };
    // EXPECT_THROW lets the loop go on after a failed row, and row.what tells which one it was.
    for (const auto& row : rows)
        EXPECT_THROW(row.operation(), TreeError) << row.what;
    // Nothing changed.
    ASSERT_EQ(root->children().size(), 1u);
    EXPECT_EQ(root->children()[0], child);
    EXPECT_TRUE(child->attributes().empty());
    EXPECT_EQ(doc->children().size(), 1u);
}

TEST(TreeNode, XmlNamesFollowTheXmlRules)
{
    // Hyphen and dot may stand inside a name but not at its start, so x-1.2 passes while -a and .a
    // fail. Letters beyond ASCII count as letters.
    for (const char* good : {"a", "_x", "addresses", "ActiveContactID", "calc_disounts", "x-1.2", "T-ORG"})
        EXPECT_TRUE(TreeNode::isXmlName(QString::fromUtf8(good))) << good;
    EXPECT_TRUE(TreeNode::isXmlName(QString::fromUtf8("Straße")));
    for (const char* bad : {"", "-a", ".a", "a b", "a/b", "a<b", "{GUID}"})
        EXPECT_FALSE(TreeNode::isXmlName(QString::fromUtf8(bad))) << bad;
}
