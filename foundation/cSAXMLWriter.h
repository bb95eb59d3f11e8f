#pragma once
// cSAXMLWriter: writing an XML document element by element from code. TXMLSAXContentWriter adds short element
// operations to the streaming writer and escapes character data; TSAXAttributesImpl escapes attribute values.
// Used by the SOX order export. Depends on SAXDocumentWriter and QtCore only.
//
// The base behaviour the callers rely on (SAXDocumentWriter.h has the whole of it): UTF-8 to a QIODevice the
// caller opened (a QSaveFile, so that only a complete document replaces the file); the prolog
// <?xml version="1.0" encoding="UTF-8" standalone="no"?>; with Indent on, two blanks per level and CR LF line
// ends, and character data that is only white space dropped; attributes double-quoted in the order added; an
// element without content written as <X/>; ESAXError "Mismatched element" for an end tag that does not name the
// innermost open element.
//
// Escaping: double quote, ampersand, less-than and greater-than become "&quot;", "&amp;", "&lt;" and "&gt;"; every
// other character passes, apostrophes included; the text ends at its first character with code 0. Character data
// then has every character below 32 (tab, CR and LF included) replaced by a blank, so a line break in a value
// reaches the file as a blank. Attribute values keep tab, CR and LF (the base writer turns what XML cannot hold
// into U+FFFD).

#include "foundation/SAXDocumentWriter.h"

class TSAXAttributesImpl : public TAttributesImpl {
public:
    // Escapes pValue, then stores it.
    void addAttribute(const QString& pUri, const QString& pLocalName, const QString& pValue, const QString& pAttrType,
                      const QString& pQName) override;
    // Without namespace and local name, type "CDATA", qualified name pName.
    void addCDATAAttribute(const QString& pName, const QString& pValue);
};

class TXMLSAXContentWriter : public TSAXDocumentWriter {
public:
    using TSAXDocumentWriter::TSAXDocumentWriter;

    // Escapes pText, replaces every character below 32 by a blank and writes the result.
    void Characters(const QString& pText) override;
    // Writes pText as it is (markup included).
    void PlainCharacters(const QString& pText);
    // Without namespace; pAtts may be null.
    void simpleStartElement(const QString& pKey, const TAttributesImpl* pAtts = nullptr);
    void simpleEndElement(const QString& pKey);
    // Start, Characters(pValue), end: an empty value (or one of blanks only while indenting) gives <pKey/>.
    void writeElementString(const QString& pKey, const QString& pValue, const TAttributesImpl* pAtts = nullptr);
};
