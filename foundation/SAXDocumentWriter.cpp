/*
 * Turns SAX-style calls into UTF-8 text that goes to the device at once; what stays in memory is
 * the stack of open elements and a few flags. startElement leaves its tag without the closing
 * bracket, so that the call after it can settle whether the tag ends in > or />. Calls have to
 * nest: an end tag is checked against the top of the stack, and endDocument expects an empty
 * stack. A failed check or device write throws, and output written before it stays on the device.
 */
#include "foundation/SAXDocumentWriter.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kMismatched = QStringLiteral("Mismatched element");

bool isXmlWhiteSpace(QChar pChar)
{
    return pChar == u' ' || pChar == u'\t' || pChar == u'\r' || pChar == u'\n';
}

bool isWhiteSpaceOnly(const QString& pText)
{
    for (const QChar c : pText)
        if (!isXmlWhiteSpace(c))
            return false;
    return true;
}

// The text with every UTF-16 unit that XML 1.0 cannot hold replaced by U+FFFD; pairs of surrogates stay.
QString xmlCharacters(const QString& pText)
{
    QString result = pText;
    const qsizetype length = result.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = result.at(i).unicode();
        // A valid pair is stepped over as a whole. A high surrogate at the very end has no
        // partner, so it falls through and is replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(result.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool forbidden = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
                               c == 0xFFFE || c == 0xFFFF;
        if (forbidden)
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

} // namespace

void TAttributesImpl::addAttribute(const QString& pUri, const QString& pLocalName, const QString& pValue,
                                   const QString& pAttrType, const QString& pQName)
{
    FAttributes.push_back({pUri, pLocalName, pQName, pAttrType, pValue});
}

TSAXDocumentWriter::TSAXDocumentWriter(QIODevice* pOutput) : FOutput(pOutput) {}

void TSAXDocumentWriter::startDocument()
{
    write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)"));
}

void TSAXDocumentWriter::endDocument()
{
    if (!FOpen.empty())
        throw ESAXError(QStringLiteral("The element \"%1\" is not closed.").arg(FOpen.back().Name));
    if (FIndent && FWrittenAny)
        write(kLineBreak);
}

void TSAXDocumentWriter::startElement(const QString& /*pUri*/, const QString& pLocalName, const QString& pQName,
                                      const TAttributesImpl* pAtts)
{
    const QString name = pQName.isEmpty() ? pLocalName : pQName;
    if (name.isEmpty())
        throw ESAXError(QStringLiteral("An element needs a name."));
    if (FOpen.empty() && FRootDone)
        throw ESAXError(
            QStringLiteral("The document already has its root element; \"%1\" cannot follow it.").arg(name));
    // The parent's bracket has to be out before the line break, or the break would land inside the
    // parent's tag.
    closeStartTag();
    if (indentInside() && FWrittenAny)
        newLine(static_cast<int>(FOpen.size()));
    // Marked before the new element is pushed, while the top of the stack is still the parent.
    if (!FOpen.empty())
        FOpen.back().HasChildren = true;

    QString tag = QLatin1Char('<') + name;
    if (pAtts)
        for (int i = 0; i < pAtts->getLength(); ++i) {
            const QString& attrName = pAtts->getQName(i).isEmpty() ? pAtts->getLocalName(i) : pAtts->getQName(i);
            tag += QLatin1Char(' ') + attrName + QStringLiteral("=\"") + pAtts->getValue(i) + QLatin1Char('"');
        }
    write(tag);
    FOpen.push_back({name});
    FStartTagOpen = true;
}

void TSAXDocumentWriter::endElement(const QString& /*pUri*/, const QString& pLocalName, const QString& pQName)
{
    const QString name = pQName.isEmpty() ? pLocalName : pQName;
    if (FOpen.empty() || FOpen.back().Name != name)
        throw ESAXError(kMismatched);
    // A copy, because popping destroys the entry whose flags are needed below.
    const TOpenElement element = FOpen.back();
    if (FStartTagOpen) {
        FStartTagOpen = false;
        FOpen.pop_back();
        write(QStringLiteral("/>"));
    } else {
        FOpen.pop_back();
        // The pop comes first so that the depth is the element's own: closing the root after a
        // child gives depth 0. Its own text flag is tested separately because indentInside now
        // sees the ancestors alone.
        if (FIndent && element.HasChildren && !element.HasText && indentInside())
            newLine(static_cast<int>(FOpen.size()));
        write(QStringLiteral("</") + name + QLatin1Char('>'));
    }
    if (FOpen.empty())
        FRootDone = true;
}

void TSAXDocumentWriter::Characters(const QString& pText)
{
    if (pText.isEmpty())
        return;
    const bool blank = isWhiteSpaceOnly(pText);
    if (blank && FIndent)
        return;
    if (FOpen.empty()) {
        if (!blank)
            throw ESAXError(QStringLiteral("Character data cannot stand outside the root element."));
        write(pText);
        return;
    }
    closeStartTag();
    // The flag stays until the element is closed and stops indentation in its descendants too.
    FOpen.back().HasText = true;
    write(pText);
}

void TSAXDocumentWriter::closeStartTag()
{
    if (!FStartTagOpen)
        return;
    FStartTagOpen = false;
    write(QStringLiteral(">"));
}

void TSAXDocumentWriter::newLine(int pDepth)
{
    write(kLineBreak + QString(2 * pDepth, QLatin1Char(' ')));
}

// Indentation is white space, which inside an element with text would become part of the text.
bool TSAXDocumentWriter::indentInside() const
{
    if (!FIndent)
        return false;
    for (const auto& element : FOpen)
        if (element.HasText)
            return false;
    return true;
}

void TSAXDocumentWriter::write(const QString& pText)
{
    // Each piece is checked by itself, so both halves of a surrogate pair have to come in one
    // call; split over two, each half becomes U+FFFD.
    const QByteArray bytes = xmlCharacters(pText).toUtf8();
    // A short write counts as a failure just as -1 does; the comparison catches both.
    if (!FOutput || FOutput->write(bytes) != bytes.size())
        throw ESAXError(QStringLiteral("The XML document could not be written: %1")
                            .arg(FOutput ? FOutput->errorString() : QStringLiteral("no output")));
    FWrittenAny = true;
}
