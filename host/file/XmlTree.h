#pragma once
// The syntax layer of the project file: XML text to a small tree of elements and texts with source positions,
// and back. Reading uses libxml2's reader (no network, no document type declarations, so no entity expansion);
// an error carries the line and column where it was found. Used only by the project file's mapping layer.
//
// Whitespace: a text child that is only white space and holds a line break, beside element siblings, is the
// file's indentation and is dropped when reading; every other text is kept exactly. An element written as
// <a></a> holds one empty text (the tree may hold empty texts), <a/> holds nothing.

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

namespace host::file {

struct XmlPosition {
    int line = 0;
    int column = 0;
};

// A syntax or mapping error at a position of a file.
class XmlError : public std::runtime_error {
public:
    XmlError(const QString& message, XmlPosition at);
    const QString& message() const noexcept { return m_message; }
    XmlPosition position() const noexcept { return m_at; }

private:
    QString m_message;
    XmlPosition m_at;
};

struct XmlNode {
    enum class Kind { Element, Text };
    Kind kind = Kind::Element;
    QString name;                                    // elements
    QString text;                                    // texts
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<XmlNode> children;
    XmlPosition at;

    static XmlNode element(QString name);
    static XmlNode textNode(QString text);

    // Elements: appends a child and returns it.
    XmlNode& add(XmlNode child);
    XmlNode& addElement(QString name);
    void setAttribute(const QString& name, const QString& value);
    // An element child holding one text.
    void addTextElement(const QString& name, const QString& text);

    const QString* attribute(const QString& name) const;
    // The concatenated texts of the children (elements among them are left out).
    QString childText() const;
};

// The document element of the text; throws XmlError.
XmlNode parseXml(const QByteArray& content);
// An XML declaration (UTF-8) and the element, indented by two blanks where an element holds only elements.
QByteArray writeXml(const XmlNode& root);

} // namespace host::file
