#pragma once
// TreeNode: the document trees that a project keeps for each plug-in (one document per application key): a
// document node with at most one root element, elements with ordered attributes and children, and text nodes.
// The host's DOM objects (host/com) serve these nodes to plug-ins; the project file saves and loads them. Knows
// nothing about COM or XML files; QtCore only.
//
// Invariants: every node belongs to exactly one document (the one that created it) and has at most one parent;
// only elements and the document have children; element and attribute names are XML names, so a tree can always
// be saved. Each change is reported to the document's change handler (the project marks itself modified).

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace host {

// A refused tree operation; the tree is unchanged.
class TreeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TreeNode : public std::enable_shared_from_this<TreeNode> {
public:
    enum class Kind { Document, Element, Text };
    using Attribute = std::pair<QString, QString>;

    static std::shared_ptr<TreeNode> makeDocument();
    // True for a name the XML specification allows as element or attribute name (no colon rules applied).
    static bool isXmlName(const QString& name);
    // True when every character may appear in XML 1.0 text (no control characters but tab, line feed and
    // carriage return, no lone surrogates); texts and attribute values are checked, so a tree can always be saved.
    static bool isXmlText(const QString& text);

    Kind kind() const noexcept { return m_kind; }
    // The tag of an element, "#text" and "#document" for the others (W3C nodeName).
    QString name() const;
    // The data of a text node; empty for the others.
    const QString& data() const noexcept { return m_data; }
    void setData(const QString& data);

    const std::vector<Attribute>& attributes() const noexcept { return m_attributes; }
    // Empty when absent.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    // Replaces the value of an existing attribute in place, else appends; TreeError on a bad name or value, or a
    // non-element.
    void setAttribute(const QString& name, const QString& value);
    bool removeAttribute(const QString& name);

    std::shared_ptr<TreeNode> parent() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<TreeNode>>& children() const noexcept { return m_children; }
    // The document that created the node; the document itself answers null.
    std::shared_ptr<TreeNode> ownerDocument() const;
    // The document's root element, or null.
    std::shared_ptr<TreeNode> documentElement() const;
    std::shared_ptr<TreeNode> previousSibling() const;
    std::shared_ptr<TreeNode> nextSibling() const;
    // The concatenated data of the text children, in child order.
    QString childText() const;

    // Document only: new nodes without parent. TreeError for a name that is no XML name or text XML cannot hold.
    std::shared_ptr<TreeNode> createElement(const QString& tagName);
    std::shared_ptr<TreeNode> createText(const QString& data);

    // A child that has a parent is moved. TreeError (tree unchanged) for: a node of another document, a document,
    // the node itself or one of its ancestors, a non-element parent, text or a second element under a document,
    // and a reference node that is not a child.
    void appendChild(const std::shared_ptr<TreeNode>& child);
    void insertBefore(const std::shared_ptr<TreeNode>& child, const std::shared_ptr<TreeNode>& reference);
    // TreeError when child is not a child of this node.
    void removeChild(const std::shared_ptr<TreeNode>& child);
    void removeAllChildren();

    // Document only: called after every change of any node of the document.
    void setChangeHandler(std::function<void()> handler);

    // Nodes are made only by makeDocument and a document's create functions.
    struct Key {
    private:
        Key() = default;
        friend class TreeNode;
    };
    TreeNode(Kind kind, Key);

private:
    void checkInsert(const std::shared_ptr<TreeNode>& child) const;
    void detach();
    void changed() const;

    Kind m_kind;
    QString m_name;
    QString m_data;
    std::vector<Attribute> m_attributes;
    std::weak_ptr<TreeNode> m_parent;
    std::weak_ptr<TreeNode> m_document;
    std::vector<std::shared_ptr<TreeNode>> m_children;
    std::function<void()> m_onChange; // document only
};

} // namespace host
