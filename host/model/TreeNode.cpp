/*
 * Builds and edits small XML-like trees in memory, refusing anything that could not later be
 * written as XML. A document node creates the elements and texts, which start without a parent and
 * enter the tree through appendChild or insertBefore. Parents own their children by shared
 * pointer, while links up to the parent and the document are weak, so holding a node does not keep
 * its document alive. Mutators check first, then change the tree, then call changed(), which runs
 * the handler stored on the document.
 */
#include "host/model/TreeNode.h"

#include <QList>

#include <algorithm>

namespace host {

namespace {

bool isNameStart(char32_t c)
{
    // The gaps between the ranges are deliberate exclusions: 0xD7 and 0xF7 are the multiplication
    // and division signs, 0x37E is the Greek question mark.
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    // Digits, hyphen and dot are accepted only after the first character, so "a-1" is a name and
    // "1a" is not.
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The sibling `step` places after `node` (before it when negative); null without a parent or past either end.
std::shared_ptr<TreeNode> siblingOf(const TreeNode& node, std::ptrdiff_t step)
{
    const auto p = node.parent();
    if (!p)
        return nullptr;
    const auto& siblings = p->children();
    // Nodes are compared by identity, not content; two elements with the same tag and attributes
    // stay distinct.
    const auto it = std::find(siblings.begin(), siblings.end(), node.shared_from_this());
    if (it == siblings.end())
        return nullptr;
    const std::ptrdiff_t index = (it - siblings.begin()) + step;
    // The signed index lets a step before the first child show as -1. With three children, index 0
    // and step -1 gives -1, index 2 and step 1 gives 3, and both answer null.
    return index < 0 || index >= std::ssize(siblings) ? nullptr : siblings[static_cast<std::size_t>(index)];
}

} // namespace

// Public so that std::make_shared can call it; the private constructor of Key keeps other classes
// from using it.
TreeNode::TreeNode(Kind kind, Key) : m_kind(kind) {}

std::shared_ptr<TreeNode> TreeNode::makeDocument()
{
    // m_document stays empty in a document node, so methods that need the document must treat this
    // kind separately.
    return std::make_shared<TreeNode>(Kind::Document, Key{});
}

bool TreeNode::isXmlName(const QString& name)
{
    // Working on code points turns a surrogate pair into one value, which the range above 0xFFFF
    // in isNameStart needs.
    const auto codePoints = name.toUcs4();
    // Refusing an empty name here also keeps begin() + 1 below within the list.
    if (codePoints.isEmpty() || !isNameStart(codePoints.front()))
        return false;
    return std::all_of(codePoints.begin() + 1, codePoints.end(), [](char32_t c) { return isNameChar(c); });
}

bool TreeNode::isXmlText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Steps over the low half of a valid pair; otherwise the next round would take it for
            // a lone surrogate.
            ++i;
            continue;
        }
        if (c.isLowSurrogate())
            return false;
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

namespace {
// Callers run this before they assign anything, so a refused text leaves the node as it was.
void requireXmlText(const QString& text)
{
    if (!TreeNode::isXmlText(text))
        throw TreeError("the text contains a character that a project file cannot hold");
}
} // namespace

QString TreeNode::name() const
{
    switch (m_kind) {
    case Kind::Document:
        return QStringLiteral("#document");
    case Kind::Element:
        return m_name;
    case Kind::Text:
        return QStringLiteral("#text");
    }
    return {};
}

// Setting the same data again still counts as a change and calls the handler.
void TreeNode::setData(const QString& data)
{
    if (m_kind != Kind::Text)
        throw TreeError("only a text node has data");
    requireXmlText(data);
    m_data = data;
    changed();
}

// An absent attribute and one with an empty value give the same answer; hasAttribute tells them
// apart.
QString TreeNode::attribute(const QString& name) const
{
    for (const auto& [n, v] : m_attributes)
        if (n == name)
            return v;
    return {};
}

bool TreeNode::hasAttribute(const QString& name) const
{
    return std::any_of(m_attributes.begin(), m_attributes.end(), [&](const Attribute& a) { return a.first == name; });
}

void TreeNode::setAttribute(const QString& name, const QString& value)
{
    if (m_kind != Kind::Element)
        throw TreeError("only an element has attributes");
    if (!isXmlName(name))
        throw TreeError("\"" + name.toStdString() + "\" is not a valid attribute name");
    requireXmlText(value);
    for (auto& [n, v] : m_attributes) {
        if (n == name) {
            // Assigning in place keeps the attribute's position in the order.
            v = value;
            changed();
            return;
        }
    }
    m_attributes.emplace_back(name, value);
    changed();
}

// Returns false, and reports no change, when the attribute does not exist.
bool TreeNode::removeAttribute(const QString& name)
{
    const auto it =
        std::find_if(m_attributes.begin(), m_attributes.end(), [&](const Attribute& a) { return a.first == name; });
    if (it == m_attributes.end())
        return false;
    m_attributes.erase(it);
    changed();
    return true;
}

std::shared_ptr<TreeNode> TreeNode::ownerDocument() const
{
    return m_kind == Kind::Document ? nullptr : m_document.lock();
}

std::shared_ptr<TreeNode> TreeNode::documentElement() const
{
    if (m_kind != Kind::Document)
        return nullptr;
    for (const auto& child : m_children)
        if (child->kind() == Kind::Element)
            return child;
    return nullptr;
}

std::shared_ptr<TreeNode> TreeNode::previousSibling() const
{
    return siblingOf(*this, -1);
}

std::shared_ptr<TreeNode> TreeNode::nextSibling() const
{
    return siblingOf(*this, 1);
}

// Looks at direct children only: for text "a", an element holding "x", and text "c", the result is
// "ac".
QString TreeNode::childText() const
{
    QString text;
    for (const auto& child : m_children)
        if (child->kind() == Kind::Text)
            text += child->m_data;
    return text;
}

std::shared_ptr<TreeNode> TreeNode::createElement(const QString& tagName)
{
    if (m_kind != Kind::Document)
        throw TreeError("only a document creates nodes");
    if (!isXmlName(tagName))
        throw TreeError("\"" + tagName.toStdString() + "\" is not a valid element name");
    auto node = std::make_shared<TreeNode>(Kind::Element, Key{});
    node->m_name = tagName;
    // Creating a node reports no change, but the link set here makes later edits report to the
    // document even before the node is inserted.
    node->m_document = shared_from_this();
    return node;
}

std::shared_ptr<TreeNode> TreeNode::createText(const QString& data)
{
    if (m_kind != Kind::Document)
        throw TreeError("only a document creates nodes");
    requireXmlText(data);
    auto node = std::make_shared<TreeNode>(Kind::Text, Key{});
    node->m_data = data;
    node->m_document = shared_from_this();
    return node;
}

// Makes every test before the caller touches the tree, because a move first detaches the child and
// could not be refused afterwards.
void TreeNode::checkInsert(const std::shared_ptr<TreeNode>& child) const
{
    if (!child)
        throw TreeError("no node to insert");
    if (m_kind == Kind::Text)
        throw TreeError("a text node has no children");
    if (child->m_kind == Kind::Document)
        throw TreeError("a document cannot be inserted");
    // A document has no m_document of its own, so it stands for itself in the comparison.
    const auto myDocument = m_kind == Kind::Document ? shared_from_this() : m_document.lock();
    if (child->m_document.lock() != myDocument)
        throw TreeError("the node belongs to another document");
    // The walk starts at this node, so it also catches inserting a node into itself. A cycle would
    // keep its nodes alive for good through their shared pointers and make walks to the root
    // endless.
    for (auto ancestor = shared_from_this(); ancestor; ancestor = ancestor->parent())
        if (ancestor == child)
            throw TreeError("a node cannot be inserted below itself");
    if (m_kind == Kind::Document) {
        if (child->m_kind == Kind::Text)
            throw TreeError("a document holds no text");
        const auto root = documentElement();
        // The existing root may be inserted again, since that only moves it.
        if (root && root != child)
            throw TreeError("a document has only one root element");
    }
}

// Takes the node out of its parent's list without reporting; the callers report once at the end,
// so a move counts as one change. A node without parent is left alone.
void TreeNode::detach()
{
    if (auto p = parent()) {
        auto& siblings = p->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), shared_from_this()));
        m_parent.reset();
    }
}

void TreeNode::appendChild(const std::shared_ptr<TreeNode>& child)
{
    checkInsert(child);
    // Detaching first keeps a child of this same node from being listed twice: appending a to [a,
    // b, c] gives [b, c, a].
    child->detach();
    m_children.push_back(child);
    child->m_parent = shared_from_this();
    changed();
}

void TreeNode::insertBefore(const std::shared_ptr<TreeNode>& child, const std::shared_ptr<TreeNode>& reference)
{
    if (!reference) {
        appendChild(child);
        return;
    }
    checkInsert(child);
    if (reference->parent() != shared_from_this())
        throw TreeError("the reference node is not a child of this node");
    // Already in place. Going on would detach the reference itself, and the search below would no
    // longer find it.
    if (reference == child)
        return;
    child->detach();
    // The position is looked up after detaching, because that can shift the siblings. Inserting a
    // before c in [a, b, c] leaves [b, c], finds c at 1 and gives [b, a, c].
    const auto it = std::find(m_children.begin(), m_children.end(), reference);
    m_children.insert(it, child);
    child->m_parent = shared_from_this();
    changed();
}

void TreeNode::removeChild(const std::shared_ptr<TreeNode>& child)
{
    if (!child || child->parent() != shared_from_this())
        throw TreeError("the node is not a child of this node");
    child->detach();
    changed();
}

void TreeNode::removeAllChildren()
{
    if (m_children.empty())
        return;
    // Others may still hold these children, so their parent links are cleared before the list is
    // dropped. The whole removal is reported once.
    for (const auto& child : m_children)
        child->m_parent.reset();
    m_children.clear();
    changed();
}

void TreeNode::setChangeHandler(std::function<void()> handler)
{
    m_onChange = std::move(handler);
}

// Runs the handler synchronously, after the change is complete. Without a handler, or once the
// document is gone, the change goes unreported.
void TreeNode::changed() const
{
    const auto document = m_kind == Kind::Document ? shared_from_this() : m_document.lock();
    if (document && document->m_onChange)
        document->m_onChange();
}

} // namespace host
