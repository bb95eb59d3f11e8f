#pragma once
// SAXDocumentWriter: a small streaming XML writer with the SAX shape (start and end the document, start and end
// elements with an attribute list, character data), writing UTF-8 to a QIODevice the caller owns and has opened,
// so that a caller can write through a QSaveFile and commit only a complete document. The base of the content
// writer (cSAXMLWriter), which adds the escaping; on its own it escapes nothing.
// Depends on QtCore only.
//
// What it writes:
// - startDocument: the prolog <?xml version="1.0" encoding="UTF-8" standalone="no"?>.
// - startElement: "<" name, then the attributes in the order they were added, each as name="value" after one
//   blank, values as they are held (no escaping: the attribute list's subclass escapes). An element ended without
//   any content in between is written as <name/>.
// - Characters: the text as it is (markup passes, escaping is the caller's). Empty text writes nothing.
// - With Indent on: every start tag goes on a line of its own, indented by two blanks per open element, lines
//   ending with CR LF; an end tag after child elements gets its own line too, and the document ends with CR LF.
//   Character data that is only white space (blank, tab, CR, LF) is dropped, so an element holding nothing else
//   is written as <name/>. Inside an element that holds text nothing more is indented (the indentation would
//   become part of its content).
// - Whatever the caller hands over, no character XML 1.0 cannot hold reaches the device: characters below 32
//   other than tab, LF and CR, a lone UTF-16 surrogate, U+FFFE and U+FFFF become U+FFFD.
//
// Failures raise ESAXError: "Mismatched element" for an end tag that does not name the innermost open element (or
// with none open); an element without name, a second root element, text other than white space outside the root
// element, an element still open at endDocument; and a device that does not take the output. The writer holds
// no state a later caller could trip over: after an error the document is simply not complete.

#include <QIODevice>
#include <QString>

#include <stdexcept>
#include <vector>

class ESAXError : public std::runtime_error {
public:
    explicit ESAXError(const QString& pMessage) : std::runtime_error(pMessage.toStdString()) {}
};

// The attribute list handed to startElement, in the order of addAttribute.
class TAttributesImpl {
public:
    virtual ~TAttributesImpl() = default;

    // Stores the value as it is. The element's attribute is written with pQName (pLocalName when it is empty).
    virtual void addAttribute(const QString& pUri, const QString& pLocalName, const QString& pValue,
                              const QString& pAttrType, const QString& pQName);
    void clear() { FAttributes.clear(); }

    int getLength() const { return static_cast<int>(FAttributes.size()); }
    // Index 0 to getLength() - 1.
    const QString& getURI(int pIndex) const { return FAttributes.at(pIndex).Uri; }
    const QString& getLocalName(int pIndex) const { return FAttributes.at(pIndex).LocalName; }
    const QString& getQName(int pIndex) const { return FAttributes.at(pIndex).QName; }
    const QString& getType(int pIndex) const { return FAttributes.at(pIndex).Type; }
    const QString& getValue(int pIndex) const { return FAttributes.at(pIndex).Value; }

private:
    struct TAttribute {
        QString Uri;
        QString LocalName;
        QString QName;
        QString Type;
        QString Value;
    };
    std::vector<TAttribute> FAttributes;
};

class TSAXDocumentWriter {
public:
    // pOutput is not owned and must outlive the writer.
    explicit TSAXDocumentWriter(QIODevice* pOutput);
    virtual ~TSAXDocumentWriter() = default;
    TSAXDocumentWriter(const TSAXDocumentWriter&) = delete;
    TSAXDocumentWriter& operator=(const TSAXDocumentWriter&) = delete;

    bool Indent() const { return FIndent; }
    void setIndent(bool pValue) { FIndent = pValue; }

    void startDocument();
    void endDocument();
    // The element is written with pQName (pLocalName when it is empty); pUri is not written. pAtts may be null.
    void startElement(const QString& pUri, const QString& pLocalName, const QString& pQName,
                      const TAttributesImpl* pAtts);
    void endElement(const QString& pUri, const QString& pLocalName, const QString& pQName);
    // The character output: pText as it is.
    virtual void Characters(const QString& pText);

private:
    struct TOpenElement {
        QString Name;
        bool HasChildren = false;
        bool HasText = false;
    };

    // Ends a start tag still waiting for content or its end.
    void closeStartTag();
    void newLine(int pDepth);
    bool indentInside() const;
    void write(const QString& pText);

    QIODevice* FOutput;
    bool FIndent = false;
    bool FStartTagOpen = false;
    bool FRootDone = false;
    bool FWrittenAny = false;
    std::vector<TOpenElement> FOpen;
};
