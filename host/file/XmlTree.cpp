/*
 * Turns XML text into a plain tree of XmlNode values and back, keeping libxml2's types out of the
 * rest of the program. parseXml drives the streaming reader and builds the tree along a chain of
 * open elements, noting positions for messages; once all is read it strips indentation. writeXml
 * copies such a tree into a libxml2 document and prints it. In between, XmlNode's methods are the
 * small interface used to look up and build content.
 */
#include "host/file/XmlTree.h"

#include <QList>

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <memory>

namespace host::file {

namespace {

// libxml2 holds its strings in UTF-8 whatever the file's encoding. The result is a copy, so it
// outlives the reader's own buffer; null gives an empty string.
QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

struct ReaderDeleter {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The first error the reader reports; later ones follow from it.
struct ErrorSlot {
    bool set = false;
    QString message;
    XmlPosition at;
};

// Called by libxml2 from inside a read, so it only records the error; parseXml throws once the
// loop has ended. For parser errors int2 holds the column.
void onStructuredError(void* userData, xmlError* error)
{
    auto* slot = static_cast<ErrorSlot*>(userData);
    if (slot->set || !error)
        return;
    slot->set = true;
    slot->message = QString::fromUtf8(error->message ? error->message : "malformed XML").trimmed();
    slot->at = {error->line, error->int2};
}

// libxml2 keeps no column for nodes: the element's start tag is searched on its line.
int columnOf(const std::vector<QByteArray>& lines, int line, const QString& name)
{
    if (line < 1 || line > static_cast<int>(lines.size()))
        return 0;
    // Lines count from 1, as do columns: "  <item" is found at index 2 and gives column 3, counted
    // in bytes. 0 means unknown, as when the name stands on another line than the one reported.
    const int index = lines[static_cast<std::size_t>(line - 1)].indexOf("<" + name.toUtf8());
    return index < 0 ? 0 : index + 1;
}

bool isIndentation(const XmlNode& node)
{
    return node.kind == XmlNode::Kind::Text && node.text.trimmed().isEmpty() && node.text.contains(QLatin1Char('\n'));
}

// Whitespace is dropped only beside child elements and only if it has a line break: "\n  " between
// two elements goes, a single space there stays, and a text element holding just "\n" keeps it. It
// needs the complete list of children, so it runs after parsing.
void dropIndentation(XmlNode& element)
{
    bool hasElements = false;
    for (const auto& child : element.children)
        hasElements = hasElements || child.kind == XmlNode::Kind::Element;
    if (hasElements)
        std::erase_if(element.children, isIndentation);
    for (auto& child : element.children)
        if (child.kind == XmlNode::Kind::Element)
            dropIndentation(child);
}

xmlNode* toLibxml(xmlDoc* doc, const XmlNode& node)
{
    // Text is passed raw; libxml2 escapes characters such as < and & when it prints. It copies the
    // strings, so the temporary byte arrays may end with the call.
    if (node.kind == XmlNode::Kind::Text)
        return xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(node.text.toUtf8().constData()));
    xmlNode* element = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>(node.name.toUtf8().constData()),
                                     nullptr);
    for (const auto& [name, value] : node.attributes)
        xmlNewProp(element, reinterpret_cast<const xmlChar*>(name.toUtf8().constData()),
                   reinterpret_cast<const xmlChar*>(value.toUtf8().constData()));
    // Adjacent texts become one, as XML cannot tell them apart anyway.
    for (const auto& child : node.children)
        xmlAddChild(element, toLibxml(doc, child));
    return element;
}

} // namespace

XmlError::XmlError(const QString& message, XmlPosition at)
    : std::runtime_error(message.toStdString()), m_message(message), m_at(at)
{
}

XmlNode XmlNode::element(QString name)
{
    XmlNode node;
    node.kind = Kind::Element;
    node.name = std::move(name);
    return node;
}

XmlNode XmlNode::textNode(QString text)
{
    XmlNode node;
    node.kind = Kind::Text;
    node.text = std::move(text);
    return node;
}

// The reference points into children: finish with a child before adding its next sibling, which
// may move it.
XmlNode& XmlNode::add(XmlNode child)
{
    children.push_back(std::move(child));
    return children.back();
}

XmlNode& XmlNode::addElement(QString name)
{
    return add(element(std::move(name)));
}

// Replaces an existing value in place, so names stay unique and keep their order; toLibxml adds
// each entry without looking for duplicates.
void XmlNode::setAttribute(const QString& name, const QString& value)
{
    for (auto& [n, v] : attributes) {
        if (n == name) {
            v = value;
            return;
        }
    }
    attributes.emplace_back(name, value);
}

void XmlNode::addTextElement(const QString& name, const QString& text)
{
    XmlNode& child = addElement(name);
    if (!text.isEmpty())
        child.add(textNode(text));
}

const QString* XmlNode::attribute(const QString& name) const
{
    for (const auto& [n, v] : attributes)
        if (n == name)
            return &v;
    return nullptr;
}

QString XmlNode::childText() const
{
    QString out;
    for (const auto& child : children)
        if (child.kind == Kind::Text)
            out += child.text;
    return out;
}

XmlNode parseXml(const QByteArray& content)
{
    std::vector<QByteArray> lines;
    for (const auto& line : content.split('\n'))
        lines.push_back(line);

    // Declared before the reader, which holds its address, so it is destroyed after it.
    ErrorSlot error;
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
        xmlReaderForMemory(content.constData(), static_cast<int>(content.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOCDATA));
    if (!reader)
        throw XmlError(QStringLiteral("the file cannot be read as XML"), {1, 1});
    xmlTextReaderSetStructuredErrorHandler(reader.get(), onStructuredError, &error);

    XmlNode root;
    bool haveRoot = false;
    // These pointers stay valid because a parent gets another child only after its last open child
    // has been popped.
    std::vector<XmlNode*> open; // the chain of elements being read
    int rc = 0;
    while ((rc = xmlTextReaderRead(reader.get())) == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        const int line = static_cast<int>(xmlGetLineNo(xmlTextReaderCurrentNode(reader.get())));
        switch (type) {
        case XML_READER_TYPE_DOCUMENT_TYPE: {
            // libxml2 keeps no line for the declaration: it is found in the text.
            int at = 1;
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i].contains("<!DOCTYPE")) {
                    at = static_cast<int>(i) + 1;
                    break;
                }
            throw XmlError(QStringLiteral("a project file has no document type declaration"), {at, 1});
        }
        case XML_READER_TYPE_ELEMENT: {
            XmlNode element = XmlNode::element(fromXml(xmlTextReaderConstName(reader.get())));
            element.at = {line, columnOf(lines, line, element.name)};
            while (xmlTextReaderMoveToNextAttribute(reader.get()) == 1)
                element.attributes.emplace_back(fromXml(xmlTextReaderConstName(reader.get())),
                                                fromXml(xmlTextReaderConstValue(reader.get())));
            // Needed before the next call: while the reader stands on an attribute it reports the
            // element as not empty. <a x="1"/> would then be pushed with no end event to pop it,
            // and would swallow its following siblings.
            xmlTextReaderMoveToElement(reader.get());
            const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
            XmlNode* placed = nullptr;
            if (open.empty()) {
                root = std::move(element);
                haveRoot = true;
                placed = &root;
            } else {
                placed = &open.back()->add(std::move(element));
            }
            if (!empty)
                open.push_back(placed);
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            if (!open.empty()) {
                // <a></a>: an element that holds one empty text.
                if (open.back()->children.empty())
                    open.back()->add(XmlNode::textNode(QString()));
                open.pop_back();
            }
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            if (!open.empty()) {
                XmlNode text = XmlNode::textNode(fromXml(xmlTextReaderConstValue(reader.get())));
                text.at = {line, 0};
                auto& siblings = open.back()->children;
                // Joins pieces split by something that is skipped: ab<!-- x -->cd becomes the one
                // text "abcd", at the position of its first piece.
                if (!siblings.empty() && siblings.back().kind == XmlNode::Kind::Text)
                    siblings.back().text += text.text;
                else
                    siblings.push_back(std::move(text));
            }
            break;
        default:
            break; // comments and processing instructions carry no data
        }
    }
    // An error the parser recovered from lets the loop end normally with rc 0, so the slot is
    // tested as well and the file is still refused.
    if (rc < 0 || error.set)
        throw XmlError(error.set ? error.message : QStringLiteral("malformed XML"), error.at);
    if (!haveRoot)
        throw XmlError(QStringLiteral("the file holds no XML element"), {1, 1});
    dropIndentation(root);
    return root;
}

QByteArray writeXml(const XmlNode& root)
{
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlDocSetRootElement(doc.get(), toLibxml(doc.get(), root));
    xmlChar* buffer = nullptr;
    int size = 0;
    // Format 1 indents the output, but libxml2 adds no indentation inside an element that holds
    // text, so text content is not altered.
    xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, "UTF-8", 1);
    QByteArray out(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return out;
}

} // namespace host::file
