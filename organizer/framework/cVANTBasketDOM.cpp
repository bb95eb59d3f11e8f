/*
 * Reads and edits one plug-in's subtree of the host's document tree through COM node interfaces. A
 * lookup starts at the given parent or, for a null one, at a root reached by stepping from the
 * application through project manager, current project and settings to the plug-in data. Names are
 * found by scanning a list of the children taken beforehand, and paths are walked by repeating
 * that scan for each segment. New nodes are created by the document that owns the target and then
 * appended to it. The application must be set first, otherwise calls that rely on the root find
 * nothing.
 */
#include "organizer/framework/cVANTBasketDOM.h"

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <QList>
#include <QStringView>

#include <algorithm>

using com::ComPtr;
using com::OleCheck;
using WYICOM::DomAttr;
using WYICOM::DomCharacterData;
using WYICOM::DomDocument;
using WYICOM::DomElement;
using WYICOM::DomNamedNodeMap;
using WYICOM::DomNode;
using WYICOM::DomNodeList;

namespace {

bool isNameStartChar(char32_t c)
{
    // The gaps between the ranges matter: 0xD7 and 0xF7 (multiplication and division signs) and
    // 0x37E are excluded, as are the surrogates 0xD800 to 0xDFFF, so an unpaired surrogate fails.
    return c == U':' || c == U'_' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    // These extra characters are valid only after the first position: "a-1" is a name, "1a" and
    // "-a" are not.
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The document that creates nodes for pNode's tree (the node itself when it is the document).
ComPtr<DomDocument> documentOf(DomNode* pNode)
{
    ComPtr<DomDocument> doc;
    OleCheck(pNode->get_ownerDocument(doc.put()));
    // The DOM reports no owner for a document node, so a null owner leads to asking whether the
    // node is itself the document.
    if (!doc)
        doc = ComPtr<DomNode>(pNode).try_query<DomDocument>();
    if (!doc)
        throw com::EOleException(E_UNEXPECTED, u"The node belongs to no document");
    return doc;
}

ComPtr<DomNode> appendText(DomNode* pParent, const QString& pText, ComPtr<DomCharacterData>* pTextNode = nullptr)
{
    // The new text node belongs to the document but is in no tree until appendChild succeeds.
    // pTextNode receives it as character data, which spares the caller another interface query on
    // the returned node.
    ComPtr<DomCharacterData> text;
    OleCheck(documentOf(pParent)->createTextNode(com::toBStr(pText).get(), text.put()));
    ComPtr<DomNode> appended;
    OleCheck(pParent->appendChild(text.get(), appended.put()));
    if (pTextNode)
        *pTextNode = text;
    return appended;
}

} // namespace

bool isXmlName(const QString& pName)
{
    if (pName.isEmpty())
        return false;
    // Works on code points, not UTF-16 units: a character above 0xFFFF is stored as two
    // surrogates, and each half alone would be rejected.
    const QList<uint> codes = pName.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto c = static_cast<char32_t>(codes[i]);
        if (i == 0 ? !isNameStartChar(c) : !isNameChar(c))
            return false;
    }
    return true;
}

TVANTBasketDOM::TVANTBasketDOM(const QString& pAppKey) : FAppKey(pAppKey) {}

TVANTBasketDOM::~TVANTBasketDOM() = default;

ComPtr<DomNode> TVANTBasketDOM::PluginDataRoot() const
{
    // A missing link in this chain gives an empty result, while a failing host call throws, so
    // callers can tell "no project" from an error.
    if (!FApp)
        return {};
    ComPtr<WYICOM::_ProjectManager> manager;
    OleCheck(FApp->get_ProjectManager(manager.put()));
    if (!manager)
        return {};
    ComPtr<WYICOM::Project> project;
    OleCheck(manager->get_CurrentProject(project.put()));
    if (!project)
        return {};
    ComPtr<IDispatch> settings;
    OleCheck(project->get_Settings(settings.put()));
    const auto settings2 = settings.try_query<WYICOM::ProjectSettings2>();
    if (!settings2)
        return {};
    ComPtr<IDispatch> data;
    OleCheck(settings2->GetPluginData(com::toBStr(FAppKey).get(), data.put()));
    return data.try_query<DomNode>();
}

ComPtr<DomNode> TVANTBasketDOM::parentOrRoot(DomNode* pParent) const
{
    return pParent ? ComPtr<DomNode>(pParent) : PluginDataRoot();
}

QString TVANTBasketDOM::nodeName(DomNode* pNode)
{
    if (!pNode)
        return QString();
    com::BStr name;
    OleCheck(pNode->get_nodeName(name.put()));
    return com::toQString(name);
}

std::vector<ComPtr<DomNode>> TVANTBasketDOM::childNodes(DomNode* pNode)
{
    // The result holds its own references, so a caller may add or remove children while iterating
    // without shifting the positions still to be visited.
    std::vector<ComPtr<DomNode>> children;
    if (!pNode)
        return children;
    ComPtr<DomNodeList> list;
    OleCheck(pNode->get_childNodes(list.put()));
    if (!list)
        return children;
    LONG count = 0;
    OleCheck(list->get_length(&count));
    // A negative length would turn into a huge size when cast; clamped to 0 it reserves nothing,
    // and the loop below does not run either.
    children.reserve(static_cast<std::size_t>(std::max<LONG>(count, 0)));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<DomNode> child;
        OleCheck(list->item(i, child.put()));
        // Null items are dropped, so callers can use each entry unchecked, but the result may be
        // shorter than the host's count.
        if (child)
            children.push_back(std::move(child));
    }
    return children;
}

void TVANTBasketDOM::clearAll()
{
    const ComPtr<DomNode> root = PluginDataRoot();
    if (root)
        clearNode(root.get());
}

void TVANTBasketDOM::clearNode(DomNode* pNode)
{
    if (!pNode)
        return;
    // Always the first child: removing by index over the live list would skip every second one.
    for (;;) {
        ComPtr<DomNode> child;
        OleCheck(pNode->get_firstChild(child.put()));
        if (!child)
            return;
        // Receives the reference to the detached child and releases it at the end of each turn.
        ComPtr<DomNode> removed;
        OleCheck(pNode->removeChild(child.get(), removed.put()));
    }
}

ComPtr<DomNode> TVANTBasketDOM::findFirstNode(DomNode* pParent, const QString& pTagName)
{
    const ComPtr<DomNode> parent = parentOrRoot(pParent);
    for (const auto& child : childNodes(parent.get()))
        if (nodeName(child.get()).compare(pTagName, Qt::CaseInsensitive) == 0)
            return child;
    return {};
}

ComPtr<DomNode> TVANTBasketDOM::findNodeStartsWith(DomNode* pParent, const QString& pTagName)
{
    const ComPtr<DomNode> parent = parentOrRoot(pParent);
    for (const auto& child : childNodes(parent.get()))
        if (nodeName(child.get()).contains(pTagName, Qt::CaseSensitive))
            return child;
    return {};
}

QString TVANTBasketDOM::getNodeAttr(DomNode* pNode, const QString& pAttrName)
{
    if (!pNode)
        return QString();
    ComPtr<DomNamedNodeMap> attributes;
    OleCheck(pNode->get_attributes(attributes.put()));
    if (!attributes)
        return QString();
    LONG count = 0;
    OleCheck(attributes->get_length(&count));
    if (count <= 0)
        return QString();
    ComPtr<DomNode> item;
    // A missing attribute leaves no item to query, so it returns the same empty string as an
    // attribute whose value is empty.
    OleCheck(attributes->getNamedItem(com::toBStr(pAttrName).get(), item.put()));
    const auto attr = item.try_query<DomAttr>();
    if (!attr)
        return QString();
    com::BStr value;
    OleCheck(attr->get_value(value.put()));
    return com::toQString(value);
}

void TVANTBasketDOM::setNodeAttr(DomNode* pNode, const QString& pAttrName, const QString& pAttrVal)
{
    if (!pNode)
        return;
    // The map serves only as a gate: a node without one returns quietly here, before the element
    // query that would throw.
    ComPtr<DomNamedNodeMap> attributes;
    OleCheck(pNode->get_attributes(attributes.put()));
    if (!attributes)
        return;
    const auto element = ComPtr<DomNode>(pNode).query<DomElement>();
    OleCheck(element->setAttribute(com::toBStr(pAttrName).get(), com::toBStr(pAttrVal).get()));
}

QString TVANTBasketDOM::getNodeText(DomNode* pNode, const QString& pDefault)
{
    if (!pNode)
        return pDefault;
    const auto children = childNodes(pNode);
    if (children.empty())
        return pDefault;
    QString text;
    for (const auto& child : children) {
        // Child elements are skipped, not descended into: text "x", an element holding "y", then
        // text "z" gives "xz". A node with only element children gives an empty string, not
        // pDefault.
        const auto data = child.try_query<DomCharacterData>();
        if (!data)
            continue;
        com::BStr part;
        OleCheck(data->get_data(part.put()));
        text += com::toQString(part);
    }
    return text;
}

ComPtr<DomCharacterData> TVANTBasketDOM::setNodeText(DomNode* pNode, const QString& pText)
{
    if (!pNode)
        return {};
    // Child elements go as well as old text. There is no rollback: if the append below throws, the
    // node stays empty.
    clearNode(pNode);
    ComPtr<DomCharacterData> text;
    appendText(pNode, pText, &text);
    return text;
}

ComPtr<DomNode> TVANTBasketDOM::addNode(DomNode* pParent, const QString& pTagName, const QString& pText)
{
    const ComPtr<DomNode> parent = parentOrRoot(pParent);
    if (!parent)
        return {};
    ComPtr<DomElement> element;
    // If this call fails, the exception leaves before the parent has been changed.
    OleCheck(documentOf(parent.get())->createElement(com::toBStr(pTagName).get(), element.put()));
    ComPtr<DomNode> appended;
    OleCheck(parent->appendChild(element.get(), appended.put()));
    // With empty text the element stays childless, so getNodeText later returns its default; after
    // setNodeText with empty text it returns an empty string instead.
    if (!pText.isEmpty())
        appendText(element.get(), pText);
    return element.query<DomNode>();
}

ComPtr<DomNode> TVANTBasketDOM::setNode(DomNode* pParent, const QString& pTagName, const QString& pText)
{
    ComPtr<DomNode> node = findFirstNode(pParent, pTagName);
    if (node) {
        // The existing element is kept, with its attributes and its own spelling of the name; only
        // its children are replaced.
        setNodeText(node.get(), pText);
        return node;
    }
    return addNode(pParent, pTagName, pText);
}

ComPtr<DomNode> TVANTBasketDOM::queryNode(const QString& pQuery, DomNode* pRoot, bool pCanCreate)
{
    ComPtr<DomNode> node(pRoot);
    if (!pQuery.startsWith(u'/'))
        return node;
    QStringView rest = QStringView(pQuery).mid(1);
    // Returns before the root is looked up, so "/" with a null pRoot gives an empty result, not
    // the plug-in data root.
    if (rest.isEmpty())
        return node;
    // Only a null start means the plug-in data root; a step that yields nothing ends the walk (it must not start
    // over at the root).
    if (!node)
        node = PluginDataRoot();
    while (node && !rest.isEmpty()) {
        // For "/texts/front_text" the first turn finds the slash at 5, takes "texts" and leaves
        // "front_text"; the second finds none, takes the remainder and empties rest, which ends
        // the loop.
        const qsizetype slash = rest.indexOf(u'/');
        const QString segment = (slash < 0 ? rest : rest.left(slash)).toString();
        rest = slash < 0 ? QStringView() : rest.mid(slash + 1);
        if (segment.isEmpty())
            continue; // "a//b" is "a/b"
        // The first matching sibling is followed without backtracking: if it lacks the next step,
        // a later sibling of the same name is not tried.
        ComPtr<DomNode> child = findFirstNode(node.get(), segment);
        // Steps created here stay in the tree even if a later step throws.
        if (!child && pCanCreate)
            child = addNode(node.get(), segment, QString());
        node = std::move(child);
    }
    return node;
}

bool TVANTBasketDOM::query(const QString& pQuery, DomNode* pRoot, QString& pResult)
{
    const ComPtr<DomNode> node = queryNode(pQuery, pRoot, false);
    if (!node)
        return false;
    // Assigned only once the text has been read, so a throwing host call also leaves pResult as it
    // was.
    pResult = getNodeText(node.get(), QString());
    return true;
}
