/*
 * Puts escaping in front of the base writer, for attribute values as they are added and for
 * character data as it is written. The element helpers end in the base's start and end calls, so
 * nesting is still checked there. Text that already holds entities belongs in PlainCharacters,
 * since Characters would turn "&amp;" into "&amp;amp;".
 */
#include "foundation/cSAXMLWriter.h"

namespace {

// The escaping of text and attribute values, without the replacement of control characters.
QString xmlEscapeText(const QString& pText)
{
    // A miss gives -1 and keeps the whole text; a hit at 0 gives an empty result.
    const qsizetype end = pText.indexOf(QChar(u'\0'));
    const QStringView text = end < 0 ? QStringView(pText) : QStringView(pText).left(end);
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += QStringLiteral("&quot;");
            break;
        case u'&':
            result += QStringLiteral("&amp;");
            break;
        case u'<':
            result += QStringLiteral("&lt;");
            break;
        case u'>':
            result += QStringLiteral("&gt;");
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

} // namespace

void TSAXAttributesImpl::addAttribute(const QString& pUri, const QString& pLocalName, const QString& pValue,
                                      const QString& pAttrType, const QString& pQName)
{
    TAttributesImpl::addAttribute(pUri, pLocalName, xmlEscapeText(pValue), pAttrType, pQName);
}

void TSAXAttributesImpl::addCDATAAttribute(const QString& pName, const QString& pValue)
{
    // Goes through the override above, so the value is escaped exactly once.
    addAttribute(QString(), QString(), pValue, QStringLiteral("CDATA"), pName);
}

void TXMLSAXContentWriter::Characters(const QString& pText)
{
    QString text = xmlEscapeText(pText);
    // Can follow the escaping because no entity contains a character below 32; CR LF becomes two
    // blanks.
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    // The qualified call is needed: a plain Characters would call this override again without end.
    TSAXDocumentWriter::Characters(text);
}

void TXMLSAXContentWriter::PlainCharacters(const QString& pText)
{
    TSAXDocumentWriter::Characters(pText);
}

void TXMLSAXContentWriter::simpleStartElement(const QString& pKey, const TAttributesImpl* pAtts)
{
    startElement(QString(), pKey, pKey, pAtts);
}

void TXMLSAXContentWriter::simpleEndElement(const QString& pKey)
{
    endElement(QString(), pKey, pKey);
}

void TXMLSAXContentWriter::writeElementString(const QString& pKey, const QString& pValue,
                                              const TAttributesImpl* pAtts)
{
    simpleStartElement(pKey, pAtts);
    Characters(pValue);
    simpleEndElement(pKey);
}
