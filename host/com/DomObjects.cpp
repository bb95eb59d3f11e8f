// The document nodes of the plug-in data: elements, texts and the document over the model's TreeNode, attribute
// nodes, the live child list and the attribute map.
#include "host/com/HostObjects_p.h"

using namespace WYICOM;

namespace host::com_objects {

namespace {

// Private to this host: finds the tree node behind a node object a plug-in hands back (appendChild ...).
struct IHostTreeNode : IUnknown {
    // The raw pointer is borrowed: it stays valid only while the node object is held, so
    // treeNodeOf turns it into a shared_ptr before letting go.
    virtual TreeNode* treeNode() = 0;

protected:
    // Protected and not virtual, so that nobody can delete an object through this interface; its
    // lifetime belongs to AddRef and Release.
    ~IHostTreeNode() = default;
};
// treeNodeOf queries for this id and then calls treeNode() on what comes back, so the id must stay
// unique to this interface.
COM_INTERFACE(IHostTreeNode, IUnknown, "{9596DF19-95B7-4286-955D-3DFC66DF8D11}");

// Runs while the arguments of hostCall are being built, outside its body, so it goes through
// treeNodeOf, which answers null, and not through requireTreeNode, which throws. A null node also
// reads "[foreign node]".
QString describeNode(DomNode* node)
{
    const auto tree = treeNodeOf(node);
    return tree ? tree->name() : QStringLiteral("[foreign node]");
}

// Checks only that the object was made by this host, not which document it belongs to or whether
// it fits the place. AttributeObject does not implement IHostTreeNode, so an attribute passed as a
// child ends here with E_INVALIDARG.
std::shared_ptr<TreeNode> requireTreeNode(DomNode* node)
{
    auto tree = treeNodeOf(node);
    if (!tree)
        fail(E_INVALIDARG, QStringLiteral("The node is not a node of this host's document."));
    return tree;
}

// Every exception except TreeError passes through unchanged. Operations that produce a value
// assign it to a variable captured by reference, since nothing is returned here.
template <class Operation>
void treeOperation(Operation&& operation)
{
    try {
        operation();
    } catch (const TreeError& e) {
        fail(E_INVALIDARG, QString::fromStdString(e.what()));
    }
}

// The members every node kind shares; Interface is the node's own interface (derived from DomNode).
template <class Derived, class Interface>
class TreeNodeObject : public HostObject<Derived, Interface, IHostTreeNode> {
public:
    // The context is copied, not moved, because m_entry needs it again. As domNode passes it,
    // entity is the address of the node; with the derived type in the key, the cache can find this
    // object again. The this-> is needed because the base class depends on template parameters.
    TreeNodeObject(ContextPtr context, const void* entity, const QString& subKey, std::shared_ptr<TreeNode> node)
        : m_context(context), m_entry(context, {entity, subKey, std::type_index(typeid(Derived))}, this->unknown()),
          m_node(std::move(node))
    {
    }

    TreeNode* treeNode() override { return m_node.get(); }

    HRESULT get_nodeName(BSTR* name) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_nodeName", {}, [&] {
            requirePointer(name);
            *name = com::newBstr(m_node->name());
        });
    }
    HRESULT get_nodeValue(BSTR* value) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_nodeValue", {}, [&] {
            requirePointer(value);
            *value = com::newBstr(m_node->data());
        });
    }
    // On an element or document the call does nothing and reports no failure, since only texts
    // carry a value of their own. TextObject::put_data reaches the same string.
    HRESULT put_nodeValue(BSTR value) override
    {
        return hostCall<DomNode>(m_context, "DomNode.put_nodeValue", {com::toQString(value)}, [&] {
            if (m_node->kind() == TreeNode::Kind::Text)
                treeOperation([&] { m_node->setData(com::toQString(value)); });
        });
    }
    HRESULT get_nodeType(LONG* type) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_nodeType", {}, [&] {
            requirePointer(type);
            // There is no case for attributes, which are no TreeNode and answer for themselves in
            // AttributeObject. A new Kind needs a case here and another in domNode.
            switch (m_node->kind()) {
            case TreeNode::Kind::Document:
                *type = NODE_DOCUMENT;
                break;
            case TreeNode::Kind::Element:
                *type = NODE_ELEMENT;
                break;
            case TreeNode::Kind::Text:
                *type = NODE_TEXT;
                break;
            }
        });
    }
    // A node without a parent needs no branch here: domNode turns a null tree node into a null
    // object.
    HRESULT get_parentNode(DomNode** parent) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_parentNode", {},
                                 [&] { handOut<DomNode>(domNode(m_context, m_node->parent()), parent); });
    }
    // Defined further down, because it creates a NodeListObject and that class must be complete by
    // then; get_attributes waits for AttributeMapObject in the same way.
    HRESULT get_childNodes(DomNodeList** children) override;
    HRESULT get_firstChild(DomNode** child) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_firstChild", {}, [&] {
            // The empty test must come first, as front() on an empty list is undefined. With no
            // children domNode receives null.
            const auto& list = m_node->children();
            handOut<DomNode>(domNode(m_context, list.empty() ? nullptr : list.front()), child);
        });
    }
    HRESULT get_lastChild(DomNode** child) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_lastChild", {}, [&] {
            const auto& list = m_node->children();
            handOut<DomNode>(domNode(m_context, list.empty() ? nullptr : list.back()), child);
        });
    }
    HRESULT get_previousSibling(DomNode** sibling) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_previousSibling", {},
                                 [&] { handOut<DomNode>(domNode(m_context, m_node->previousSibling()), sibling); });
    }
    HRESULT get_nextSibling(DomNode** sibling) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_nextSibling", {},
                                 [&] { handOut<DomNode>(domNode(m_context, m_node->nextSibling()), sibling); });
    }
    HRESULT get_attributes(DomNamedNodeMap** attributes) override;
    HRESULT get_ownerDocument(DomDocument** document) override;
    // A null refChild is a legal argument and travels on as a null reference, while a refChild of
    // foreign origin is refused. Both nodes are resolved before the tree is touched, so a bad
    // argument changes nothing.
    HRESULT insertBefore(DomNode* newChild, DomNode* refChild, DomNode** result) override
    {
        return hostCall<DomNode>(m_context, "DomNode.insertBefore",
                                 {describeNode(newChild), refChild ? describeNode(refChild) : QStringLiteral("[null]")},
                                 [&] {
                                     const auto child = requireTreeNode(newChild);
                                     const auto reference = refChild ? requireTreeNode(refChild) : nullptr;
                                     treeOperation([&] { m_node->insertBefore(child, reference); });
                                     // The result is optional: a caller that does not want the
                                     // child back may pass null, and the insertion has already
                                     // happened either way.
                                     if (result)
                                         handOut<DomNode>(domNode(m_context, child), result);
                                 });
    }
    HRESULT removeChild(DomNode* oldChild, DomNode** result) override
    {
        return hostCall<DomNode>(m_context, "DomNode.removeChild", {describeNode(oldChild)}, [&] {
            // This shared_ptr keeps the node alive after the tree has let go of it, so the removed
            // child can still be handed back and inserted elsewhere.
            const auto child = requireTreeNode(oldChild);
            treeOperation([&] { m_node->removeChild(child); });
            if (result)
                handOut<DomNode>(domNode(m_context, child), result);
        });
    }
    HRESULT appendChild(DomNode* newChild, DomNode** result) override
    {
        return hostCall<DomNode>(m_context, "DomNode.appendChild", {describeNode(newChild)}, [&] {
            const auto child = requireTreeNode(newChild);
            treeOperation([&] { m_node->appendChild(child); });
            if (result)
                handOut<DomNode>(domNode(m_context, child), result);
        });
    }
    // VARIANT_TRUE is -1, not 1, so the answer is chosen from the two constants and not converted
    // from a bool.
    HRESULT hasChildNodes(VARIANT_BOOL* value) override
    {
        return hostCall<DomNode>(m_context, "DomNode.hasChildNodes", {}, [&] {
            requirePointer(value);
            *value = m_node->children().empty() ? VARIANT_FALSE : VARIANT_TRUE;
        });
    }

protected:
    ContextPtr m_context;
    // Takes this object out of the context's cache on destruction, so that a later lookup cannot
    // find a dead object. It must stay declared after m_context, which is initialized first.
    CacheEntry m_entry;
    // Shared ownership keeps the node alive while a plug-in holds the object, even outside the
    // tree. It also keeps the address used in the cache key from being reused for another node
    // during that time.
    std::shared_ptr<TreeNode> m_node;
};

// domNode creates this class for Kind::Element, and the casts to DomElement in DocumentObject rely
// on that pairing.
class ElementObject final : public TreeNodeObject<ElementObject, DomElement> {
public:
    using TreeNodeObject::TreeNodeObject;

    HRESULT get_tagName(BSTR* name) override
    {
        return hostCall<DomElement>(m_context, "DomElement.get_tagName", {}, [&] {
            requirePointer(name);
            *name = com::newBstr(m_node->name());
        });
    }
    // Makes no test for presence, so an absent name yields whatever TreeNode::attribute answers
    // for it. To tell absent from empty, a caller can use getNamedItem of the attribute map, which
    // gives null for an absent name.
    HRESULT getAttribute(BSTR name, BSTR* value) override
    {
        return hostCall<DomElement>(m_context, "DomElement.getAttribute", {com::toQString(name)}, [&] {
            requirePointer(value);
            *value = com::newBstr(m_node->attribute(com::toQString(name)));
        });
    }
    HRESULT setAttribute(BSTR name, BSTR value) override
    {
        return hostCall<DomElement>(m_context, "DomElement.setAttribute", {com::toQString(name), com::toQString(value)}, [&] {
            treeOperation([&] { m_node->setAttribute(com::toQString(name), com::toQString(value)); });
        });
    }
    HRESULT removeAttribute(BSTR name) override
    {
        return hostCall<DomElement>(m_context, "DomElement.removeAttribute", {com::toQString(name)},
                                    [&] { m_node->removeAttribute(com::toQString(name)); });
    }
};

// Adds data access under DomCharacterData; get_data and the inherited get_nodeValue read the same
// string of the tree node.
class TextObject final : public TreeNodeObject<TextObject, DomCharacterData> {
public:
    using TreeNodeObject::TreeNodeObject;

    HRESULT get_data(BSTR* data) override
    {
        return hostCall<DomCharacterData>(m_context, "DomCharacterData.get_data", {}, [&] {
            requirePointer(data);
            *data = com::newBstr(m_node->data());
        });
    }
    HRESULT put_data(BSTR data) override
    {
        return hostCall<DomCharacterData>(m_context, "DomCharacterData.put_data", {com::toQString(data)},
                                          [&] { treeOperation([&] { m_node->setData(com::toQString(data)); }); });
    }
    // Counts UTF-16 code units, as a BSTR does: a character outside the basic plane, such as an
    // emoji, counts as 2.
    HRESULT get_length(LONG* length) override
    {
        return hostCall<DomCharacterData>(m_context, "DomCharacterData.get_length", {}, [&] {
            requirePointer(length);
            *length = static_cast<LONG>(m_node->data().size());
        });
    }
};

// The document is itself a tree node, so the shared members work on it as well; this class adds
// the root lookup and the creation of new nodes.
class DocumentObject final : public TreeNodeObject<DocumentObject, DomDocument> {
public:
    using TreeNodeObject::TreeNodeObject;

    HRESULT get_documentElement(DomElement** element) override
    {
        return hostCall<DomDocument>(m_context, "DomDocument.get_documentElement", {}, [&] {
            requirePointer(element);
            *element = nullptr;
            // A document without a root element is no error: the pointer stays null. The cast is
            // unchecked and holds because domNode makes an ElementObject, which implements
            // DomElement, for an element; detach passes the reference to the caller.
            if (const auto root = m_node->documentElement())
                *element = static_cast<DomElement*>(domNode(m_context, root).detach());
        });
    }
    // Creates the element without placing it in the tree; appendChild or insertBefore does that
    // later. The out pointer is cleared first, so a name the tree refuses leaves null behind
    // together with E_INVALIDARG.
    HRESULT createElement(BSTR tagName, DomElement** element) override
    {
        return hostCall<DomDocument>(m_context, "DomDocument.createElement", {com::toQString(tagName)}, [&] {
            requirePointer(element);
            *element = nullptr;
            std::shared_ptr<TreeNode> created;
            treeOperation([&] { created = m_node->createElement(com::toQString(tagName)); });
            *element = static_cast<DomElement*>(domNode(m_context, created).detach());
        });
    }
    // Works like createElement, but the cast needs domNode to answer a TextObject, the class that
    // implements DomCharacterData.
    HRESULT createTextNode(BSTR data, DomCharacterData** text) override
    {
        return hostCall<DomDocument>(m_context, "DomDocument.createTextNode", {com::toQString(data)}, [&] {
            requirePointer(text);
            *text = nullptr;
            std::shared_ptr<TreeNode> created;
            treeOperation([&] { created = m_node->createText(com::toQString(data)); });
            *text = static_cast<DomCharacterData*>(domNode(m_context, created).detach());
        });
    }
};

// An attribute of an element, read and written through the element.
class AttributeObject final : public HostObject<AttributeObject, DomAttr> {
public:
    // Stores element and name but no value, so two objects for the same attribute always agree.
    // They are made anew on each request and do not enter the cache, so comparing their pointers
    // does not tell whether two attributes are the same.
    AttributeObject(ContextPtr context, std::shared_ptr<TreeNode> element, QString name)
        : m_context(std::move(context)), m_element(std::move(element)), m_name(std::move(name))
    {
    }

    // The three node members forward to the DomAttr ones, so hostCall gets the DomAttr member
    // names for them too.
    HRESULT get_nodeName(BSTR* name) override { return get_name(name); }
    HRESULT get_nodeValue(BSTR* value) override { return get_value(value); }
    HRESULT put_nodeValue(BSTR value) override { return put_value(value); }
    HRESULT get_nodeType(LONG* type) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_nodeType", {}, [&] {
            requirePointer(type);
            *type = NODE_ATTRIBUTE;
        });
    }
    // An attribute belongs to its element without being its child, so parent and siblings are
    // null; the call still succeeds.
    HRESULT get_parentNode(DomNode** node) override { return noNode("DomNode.get_parentNode", node); }
    HRESULT get_childNodes(DomNodeList** children) override;
    HRESULT get_firstChild(DomNode** node) override { return noNode("DomNode.get_firstChild", node); }
    HRESULT get_lastChild(DomNode** node) override { return noNode("DomNode.get_lastChild", node); }
    HRESULT get_previousSibling(DomNode** node) override { return noNode("DomNode.get_previousSibling", node); }
    HRESULT get_nextSibling(DomNode** node) override { return noNode("DomNode.get_nextSibling", node); }
    HRESULT get_attributes(DomNamedNodeMap** attributes) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_attributes", {}, [&] {
            requirePointer(attributes);
            *attributes = nullptr;
        });
    }
    // No test for a missing document is needed: domNode gives null for null, and detach and the
    // cast keep it null.
    HRESULT get_ownerDocument(DomDocument** document) override
    {
        return hostCall<DomNode>(m_context, "DomNode.get_ownerDocument", {}, [&] {
            requirePointer(document);
            *document = static_cast<DomDocument*>(domNode(m_context, m_element->ownerDocument()).detach());
        });
    }
    HRESULT insertBefore(DomNode*, DomNode*, DomNode**) override { return noChildren("DomNode.insertBefore"); }
    HRESULT removeChild(DomNode*, DomNode**) override { return noChildren("DomNode.removeChild"); }
    HRESULT appendChild(DomNode*, DomNode**) override { return noChildren("DomNode.appendChild"); }
    HRESULT hasChildNodes(VARIANT_BOOL* value) override
    {
        return hostCall<DomNode>(m_context, "DomNode.hasChildNodes", {}, [&] {
            requirePointer(value);
            *value = VARIANT_FALSE;
        });
    }
    HRESULT get_name(BSTR* name) override
    {
        return hostCall<DomAttr>(m_context, "DomAttr.get_name", {}, [&] {
            requirePointer(name);
            *name = com::newBstr(m_name);
        });
    }
    HRESULT get_value(BSTR* value) override
    {
        return hostCall<DomAttr>(m_context, "DomAttr.get_value", {}, [&] {
            requirePointer(value);
            *value = com::newBstr(m_element->attribute(m_name));
        });
    }
    // Writes by name through the element. If the attribute has been removed in the meantime, this
    // is an ordinary setAttribute for that name.
    HRESULT put_value(BSTR value) override
    {
        return hostCall<DomAttr>(m_context, "DomAttr.put_value", {com::toQString(value)},
                                 [&] { treeOperation([&] { m_element->setAttribute(m_name, com::toQString(value)); }); });
    }

private:
    // The member name is passed in so that hostCall sees the member the plug-in called, not this
    // helper.
    HRESULT noNode(const char* member, DomNode** node)
    {
        return hostCall<DomNode>(m_context, member, {}, [&] {
            requirePointer(node);
            *node = nullptr;
        });
    }
    // Refuses the three calls that would change children. Their arguments are not looked at and
    // the result pointer is not written.
    HRESULT noChildren(const char* member)
    {
        return hostCall<DomNode>(m_context, member, {},
                                 [&] { fail(E_INVALIDARG, QStringLiteral("An attribute has no children.")); });
    }

    ContextPtr m_context;
    // Keeps the element alive for as long as the attribute object is held, even once the element
    // has left the tree.
    std::shared_ptr<TreeNode> m_element;
    QString m_name;
};

// The children of a node as they are at each call (W3C lists are live); null node: always empty.
class NodeListObject final : public HostObject<NodeListObject, DomNodeList> {
public:
    // The node is null when the list belongs to an attribute; length and item test for that.
    NodeListObject(ContextPtr context, std::shared_ptr<TreeNode> node)
        : m_context(std::move(context)), m_node(std::move(node))
    {
    }
    HRESULT get_length(LONG* length) override
    {
        return hostCall<DomNodeList>(m_context, "DomNodeList.get_length", {}, [&] {
            requirePointer(length);
            *length = m_node ? static_cast<LONG>(m_node->children().size()) : 0;
        });
    }
    // An index out of range gives null, not a failure: with 3 children, 0 to 2 give nodes, 3 and
    // -1 give null. As the list is live, removing item(0) moves the rest down, so item(1) is then
    // the former third child; a caller that removes while looping should run from the end or keep
    // taking item(0).
    HRESULT item(LONG index, DomNode** node) override
    {
        return hostCall<DomNodeList>(m_context, "DomNodeList.item", {QString::number(index)}, [&] {
            std::shared_ptr<TreeNode> child;
            // The order matters: the null test guards the children() call, and the sign test comes
            // before the cast to size_t, which would turn -1 into a huge index.
            if (m_node && index >= 0 && index < static_cast<LONG>(m_node->children().size()))
                child = m_node->children()[static_cast<std::size_t>(index)];
            handOut<DomNode>(domNode(m_context, child), node);
        });
    }

private:
    ContextPtr m_context;
    std::shared_ptr<TreeNode> m_node;
};

// A live view of an element's attributes. The element is used without a null test, which holds
// because get_attributes creates the map from the node object's own m_node, and only for elements.
class AttributeMapObject final : public HostObject<AttributeMapObject, DomNamedNodeMap> {
public:
    AttributeMapObject(ContextPtr context, std::shared_ptr<TreeNode> element)
        : m_context(std::move(context)), m_element(std::move(element))
    {
    }
    HRESULT get_length(LONG* length) override
    {
        return hostCall<DomNamedNodeMap>(m_context, "DomNamedNodeMap.get_length", {}, [&] {
            requirePointer(length);
            *length = static_cast<LONG>(m_element->attributes().size());
        });
    }
    HRESULT getNamedItem(BSTR name, DomNode** node) override
    {
        return hostCall<DomNamedNodeMap>(m_context, "DomNamedNodeMap.getNamedItem", {com::toQString(name)}, [&] {
            requirePointer(node);
            *node = nullptr;
            // The presence test is needed because an AttributeObject can be built for any name and
            // would otherwise stand for an attribute that does not exist.
            if (m_element->hasAttribute(com::toQString(name)))
                *node = com::make<AttributeObject>(m_context, m_element, com::toQString(name)).detach();
        });
    }
    // The index serves only to find the name. The object returned is bound to that name, so it
    // keeps meaning the same attribute when others are added or removed and positions shift. An
    // index out of range gives null.
    HRESULT item(LONG index, DomNode** node) override
    {
        return hostCall<DomNamedNodeMap>(m_context, "DomNamedNodeMap.item", {QString::number(index)}, [&] {
            requirePointer(node);
            *node = nullptr;
            const auto& attributes = m_element->attributes();
            if (index >= 0 && index < static_cast<LONG>(attributes.size()))
                *node = com::make<AttributeObject>(m_context, m_element,
                                                   attributes[static_cast<std::size_t>(index)].first)
                            .detach();
        });
    }

private:
    ContextPtr m_context;
    std::shared_ptr<TreeNode> m_element;
};

// Each call makes a new list object over the same node, so the lists differ as COM objects but
// show the same children.
template <class Derived, class Interface>
HRESULT TreeNodeObject<Derived, Interface>::get_childNodes(DomNodeList** children)
{
    return hostCall<DomNode>(m_context, "DomNode.get_childNodes", {},
                             [&] { handOut<DomNodeList>(com::make<NodeListObject>(m_context, m_node), children); });
}

template <class Derived, class Interface>
HRESULT TreeNodeObject<Derived, Interface>::get_attributes(DomNamedNodeMap** attributes)
{
    return hostCall<DomNode>(m_context, "DomNode.get_attributes", {}, [&] {
        requirePointer(attributes);
        *attributes = nullptr;
        // Texts and documents have no attribute map; for them the call succeeds with null, so
        // callers must test the pointer as well as the result code.
        if (m_node->kind() == TreeNode::Kind::Element)
            handOut<DomNamedNodeMap>(com::make<AttributeMapObject>(m_context, m_node), attributes);
    });
}

template <class Derived, class Interface>
HRESULT TreeNodeObject<Derived, Interface>::get_ownerDocument(DomDocument** document)
{
    return hostCall<DomNode>(m_context, "DomNode.get_ownerDocument", {}, [&] {
        requirePointer(document);
        *document = nullptr;
        if (const auto owner = m_node->ownerDocument())
            *document = static_cast<DomDocument*>(domNode(m_context, owner).detach());
    });
}

// A null node makes a list that is always empty, so a caller can loop over it without a special
// case.
HRESULT AttributeObject::get_childNodes(DomNodeList** children)
{
    return hostCall<DomNode>(m_context, "DomNode.get_childNodes", {},
                             [&] { handOut<DomNodeList>(com::make<NodeListObject>(m_context, nullptr), children); });
}

} // namespace

// The one place where a tree node becomes a COM object. Lookup goes by node address and class, so
// while an object for a node lives, asking again gives that same object. The class chosen for each
// kind is a contract: callers cast the result to DomElement, DomCharacterData or DomDocument
// without a check.
com::ComPtr<DomNode> domNode(const ContextPtr& context, const std::shared_ptr<TreeNode>& node)
{
    if (!node)
        return nullptr;
    // Without a default label a compiler can warn when a new Kind has no case; the return after
    // the switch covers values outside the enum.
    switch (node->kind()) {
    case TreeNode::Kind::Element:
        return com::ComPtr<DomNode>(cachedObject<ElementObject>(context, node.get(), {}, node).get());
    case TreeNode::Kind::Text:
        return com::ComPtr<DomNode>(cachedObject<TextObject>(context, node.get(), {}, node).get());
    case TreeNode::Kind::Document:
        return com::ComPtr<DomNode>(cachedObject<DocumentObject>(context, node.get(), {}, node).get());
    }
    return nullptr;
}

// The way back from domNode. An object that does not know the private interface gives null, not an
// error, so each caller decides: describeNode writes a placeholder and requireTreeNode fails.
std::shared_ptr<TreeNode> treeNodeOf(DomNode* node)
{
    if (!node)
        return nullptr;
    com::ComPtr<IHostTreeNode> own;
    if (FAILED(node->QueryInterface(com::iidOf<IHostTreeNode>(), own.put_void())) || !own)
        return nullptr;
    // Must be taken while own still holds the object; the shared_ptr then keeps the node alive by
    // itself. It works because the node is already owned by the m_node of that object.
    return own->treeNode()->shared_from_this();
}

} // namespace host::com_objects
