/*
 * Exercises the basket DOM helper on a project's live tree: path lookups with and without
 * creation, child searches, node texts, attributes and clearing, plus the XML name check, which
 * needs no project. The fixture cases build small trees through dom and mostly compare them as
 * dump strings, where children stand in parentheses after their parent's name and text nodes
 * appear in quotes. A null parent or start node stands for the root in most calls, so such nodes
 * turn up in the dump of root(). Whole dumps also reveal nodes created by mistake, which a lookup
 * alone would miss.
 */
#include "tests/organizer/data_fixture.h"

using com::ComPtr;
using WYICOM::DomNode;

namespace {

TEST_F(BasketDataTest, PathsAreCreatedWithTheirSpellingAndFoundIgnoringCase)
{
    const ComPtr<DomNode> text = dom.queryNode(OrgPaths::ProjectDateText, nullptr, true);
    ASSERT_TRUE(text);
    dom.setNodeText(text.get(), QStringLiteral("21.12.2024"));
    dom.queryNode(OrgPaths::CalcDiscounts, nullptr, true);
    // The existing "project" serves for "/Project" and keeps its lower-case name; only
    // DeliveryDate and Text are new, so only they take the spelling of this path.
    dom.queryNode(QStringLiteral("/Project/DeliveryDate/Text"), nullptr, true);
    EXPECT_EQ(dumpChildren(root().get()),
              QStringLiteral("project(date(text(\"21.12.2024\")) DeliveryDate(Text)) calc_disounts"));

    // Found again in any letter case, nothing new created.
    const ComPtr<DomNode> again = dom.queryNode(QStringLiteral("/PROJECT/Date/TEXT"), nullptr, true);
    EXPECT_TRUE(sameNode(again.get(), text.get()));
    QString value;
    // A node that exists without text counts as found and gives an empty string; a missing node
    // gives false instead.
    EXPECT_TRUE(dom.query(QStringLiteral("/project/deliverydate/text"), nullptr, value));
    EXPECT_EQ(value, QString());
    EXPECT_TRUE(dom.query(OrgPaths::ProjectDateText, nullptr, value));
    EXPECT_EQ(value, QStringLiteral("21.12.2024"));
    EXPECT_EQ(dumpChildren(root().get()),
              QStringLiteral("project(date(text(\"21.12.2024\")) DeliveryDate(Text)) calc_disounts"));
}

TEST_F(BasketDataTest, QueryStartsAndMissingSteps)
{
    const ComPtr<DomNode> project = dom.queryNode(QStringLiteral("/project"), nullptr, true);
    ASSERT_TRUE(project);

    // Without leading "/" the start node itself, and nothing is created.
    EXPECT_FALSE(dom.queryNode(QStringLiteral("project/date"), nullptr, true));
    // The create flag is true here on purpose: without the leading "/" neither date nor x may
    // appear below project, which the dump at the end confirms.
    EXPECT_TRUE(sameNode(dom.queryNode(QStringLiteral("date/x"), project.get(), true).get(), project.get()));
    // "/" is the start node too.
    EXPECT_FALSE(dom.queryNode(QStringLiteral("/"), nullptr, false));
    // With a null start, "/" gives null and not the root, although "/project" with a null start is
    // looked up from the root.
    EXPECT_TRUE(sameNode(dom.queryNode(QStringLiteral("/"), project.get(), false).get(), project.get()));
    // Relative to a start node.
    const ComPtr<DomNode> state = dom.queryNode(QStringLiteral("/projectstate/text"), project.get(), true);
    ASSERT_TRUE(state);
    // The node made relative to project must be the very one that the full path from the root
    // reaches.
    EXPECT_TRUE(sameNode(dom.queryNode(OrgPaths::ProjectStateText, nullptr, false).get(), state.get()));

    // A missing step without creating: nothing, and the result text stays.
    EXPECT_FALSE(dom.queryNode(QStringLiteral("/project/missing/text"), nullptr, false));
    // Preset to a marker, so that a failed query that cleared or overwrote the result would show.
    QString value = QStringLiteral("unchanged");
    EXPECT_FALSE(dom.query(QStringLiteral("/project/missing"), nullptr, value));
    EXPECT_EQ(value, QStringLiteral("unchanged"));
    // Only the one relative path made nodes: project, then projectstate and text below it. The
    // failed lookups left nothing behind.
    EXPECT_EQ(dumpChildren(root().get()), QStringLiteral("project(projectstate(text))"));
}

TEST_F(BasketDataTest, WithoutProjectThereIsNoRoot)
{
    // From here a null parent has no root to stand for, so the calls below must come back
    // empty-handed and must not create or fail hard.
    closeProject();
    EXPECT_FALSE(root());
    EXPECT_FALSE(dom.queryNode(QStringLiteral("/project/date"), nullptr, true));
    EXPECT_FALSE(dom.addNode(nullptr, QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(dom.findFirstNode(nullptr, QStringLiteral("x")));
    EXPECT_FALSE(dom.setNode(nullptr, QStringLiteral("x"), QStringLiteral("y")));
    // Has no result to compare; the check is that it returns normally without a tree.
    dom.clearAll();
    QString value = QStringLiteral("unchanged");
    EXPECT_FALSE(dom.query(QStringLiteral("/x"), nullptr, value));
    EXPECT_EQ(value, QStringLiteral("unchanged"));
}

TEST_F(BasketDataTest, FindingChildren)
{
    // Placed first so that the searches for Addresses must pass a sibling that does not match; it
    // also is the node that the last check must not find from below Addresses.
    dom.addNode(nullptr, QStringLiteral("texts"), QString());
    const ComPtr<DomNode> addresses = dom.addNode(nullptr, QStringLiteral("Addresses"), QString());
    EXPECT_TRUE(sameNode(dom.findFirstNode(nullptr, QStringLiteral("addresses")).get(), addresses.get()));
    // Despite the method's name the match may lie inside the node name: "ddr" begins at the second
    // letter of "Addresses".
    EXPECT_TRUE(sameNode(dom.findNodeStartsWith(nullptr, QStringLiteral("ddr")).get(), addresses.get()));
    EXPECT_FALSE(dom.findNodeStartsWith(nullptr, QStringLiteral("DDR"))); // case-sensitive
    // Letter case is ignored but the whole name must match, so a leading part such as "addr" is
    // not enough.
    EXPECT_FALSE(dom.findFirstNode(nullptr, QStringLiteral("addr")));
    EXPECT_FALSE(dom.findFirstNode(addresses.get(), QStringLiteral("texts"))); // only direct children
}

TEST_F(BasketDataTest, TextOfANodeIsItsTextChildrenOnly)
{
    // The children end up as text "a", element inner with "x", text "b". The direct texts are
    // joined in order to "ab", and the "x" one level deeper is left out.
    const ComPtr<DomNode> mixed = dom.addNode(nullptr, QStringLiteral("mixed"), QStringLiteral("a"));
    dom.addNode(mixed.get(), QStringLiteral("inner"), QStringLiteral("x"));
    addText(mixed.get(), QStringLiteral("b"));
    EXPECT_EQ(dom.getNodeText(mixed.get(), QStringLiteral("def")), QStringLiteral("ab"));

    // The default answers only for a null node or one without children. After the first child of
    // any kind the result is the joined text, even when that is empty.
    const ComPtr<DomNode> parent = dom.addNode(nullptr, QStringLiteral("parent"), QString());
    EXPECT_EQ(dom.getNodeText(parent.get(), QStringLiteral("def")), QStringLiteral("def")); // no children
    dom.addNode(parent.get(), QStringLiteral("child"), QStringLiteral("x"));
    EXPECT_EQ(dom.getNodeText(parent.get(), QStringLiteral("def")), QString()); // children, none of them text
    EXPECT_EQ(dom.getNodeText(nullptr, QStringLiteral("def")), QStringLiteral("def"));
}

TEST_F(BasketDataTest, SettingTextsAndNodes)
{
    // The node gets a text, an element and a second text, so that setNodeText has to replace all
    // three kinds of leftovers by the single text "new".
    const ComPtr<DomNode> node = dom.addNode(nullptr, QStringLiteral("n"), QStringLiteral("old"));
    dom.addNode(node.get(), QStringLiteral("child"), QString());
    addText(node.get(), QStringLiteral("more"));
    EXPECT_TRUE(dom.setNodeText(node.get(), QStringLiteral("new")));
    EXPECT_EQ(dump(node.get()), QStringLiteral("n(\"new\")"));

    // setNode on an existing node with an empty text: one empty text node.
    EXPECT_TRUE(sameNode(dom.setNode(nullptr, QStringLiteral("N"), QString()).get(), node.get()));
    EXPECT_EQ(dump(node.get()), QStringLiteral("n(\"\")"));
    // Empty and not "def", because the empty text node is still a child.
    EXPECT_EQ(dom.getNodeText(node.get(), QStringLiteral("def")), QString());

    // setNode on a missing node: added with the given name; an empty text adds no text node.
    dom.setNode(nullptr, QStringLiteral("fresh"), QString());
    dom.setNode(nullptr, QStringLiteral("filled"), QStringLiteral("v"));
    // "N" found the existing n in spite of its case, so no second node was added for it.
    EXPECT_EQ(dumpChildren(root().get()), QStringLiteral("n(\"\") fresh filled(\"v\")"));
    EXPECT_FALSE(dom.setNodeText(nullptr, QStringLiteral("x")));
}

TEST_F(BasketDataTest, ClearingRemovesEveryChild)
{
    // Several children in a row, because a loop that steps on from a node it has just removed
    // would leave some of them behind.
    const ComPtr<DomNode> list = dom.addNode(nullptr, QStringLiteral("list"), QString());
    for (int i = 0; i < 5; ++i)
        dom.addNode(list.get(), QStringLiteral("item%1").arg(i), QString::number(i));
    // A text node at the end shows that clearing is not limited to elements.
    addText(list.get(), QStringLiteral("tail"));
    dom.clearNode(list.get());
    // Only the children go; the list node itself stays in the tree.
    EXPECT_EQ(dump(list.get()), QStringLiteral("list"));

    dom.addNode(nullptr, QStringLiteral("a"), QString());
    dom.addNode(nullptr, QStringLiteral("b"), QString());
    dom.addNode(nullptr, QStringLiteral("c"), QString());
    // The emptied list from above is still under the root, so four children have to go here.
    dom.clearAll();
    EXPECT_EQ(dumpChildren(root().get()), QString());
}

TEST_F(BasketDataTest, Attributes)
{
    const ComPtr<DomNode> node = dom.addNode(nullptr, QStringLiteral("n"), QStringLiteral("t"));
    EXPECT_EQ(dom.getNodeAttr(node.get(), QStringLiteral("id")), QString()); // empty map
    dom.setNodeAttr(node.get(), QStringLiteral("id"), QStringLiteral("7"));
    dom.setNodeAttr(node.get(), QStringLiteral("kind"), QStringLiteral("x"));
    EXPECT_EQ(dom.getNodeAttr(node.get(), QStringLiteral("id")), QStringLiteral("7"));
    // A missing attribute and a null node both read as an empty string, so callers cannot tell
    // either from an attribute whose value is empty.
    EXPECT_EQ(dom.getNodeAttr(node.get(), QStringLiteral("missing")), QString());
    EXPECT_EQ(dom.getNodeAttr(nullptr, QStringLiteral("id")), QString());
    // A text node has no attribute map: nothing is read or written.
    const auto children = TVANTBasketDOM::childNodes(node.get());
    // Must stop the test on failure, since children[0] is used next. The one child is the text "t"
    // given to addNode.
    ASSERT_EQ(children.size(), 1u);
    dom.setNodeAttr(children[0].get(), QStringLiteral("id"), QStringLiteral("1"));
    EXPECT_EQ(dom.getNodeAttr(children[0].get(), QStringLiteral("id")), QString());
}

TEST(XmlNames, ValidAndInvalid)
{
    // Letters outside ASCII and a namespace colon are accepted, and a hyphen or dot is fine after
    // the first character.
    for (const char* name : {"a", "customerID", "_x", "a-b.c", "ns:tag", "Straße"})
        EXPECT_TRUE(isXmlName(QString::fromUtf8(name))) << name;
    // "-a" fails where "a-b.c" passes: the hyphen is barred only at the start. Refusing "/" also
    // matters for the path queries, which use it to separate steps.
    for (const char* name : {"", "1abc", "a b", "a/b", "x\\y", "-a", "#text", "a<b"})
        EXPECT_FALSE(isXmlName(QString::fromUtf8(name))) << name;
}

} // namespace
