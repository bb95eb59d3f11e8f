// The XML content writer over the streaming writer: escaping of text and attribute values, the indented document
// form (prolog, CR LF, <X/>, white-space-only text dropped), the writer's errors, and xmllint accepting what it
// writes, control characters and broken UTF-16 included.
#include "foundation/cSAXMLWriter.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <functional>

namespace {

// Checks the XML writer by the exact bytes it produces and by whether xmllint accepts them. Most
// tests pass a function to a helper that opens a memory buffer, starts the document, runs the
// function and ends the document; the returned bytes are then compared with this prolog plus the
// expected content. Errors raised while writing or at the end of the document pass through that
// helper to the test. The last test writes a real file instead and counts the replacement
// characters in it. Calls have to be nested properly: start and end of the document outside, one
// root element inside.
const QByteArray kProlog = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)";

// xmllint's verdict on a document: empty when it is well-formed, else what it printed.
QString lintErrors(const QByteArray& pDocument)
{
    testenv::TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "doc.xml").string());
    QFile file(path);
    // A failed write is returned as text as well, so the caller's comparison with an empty string
    // fails instead of passing unnoticed.
    if (!file.open(QIODevice::WriteOnly) || file.write(pDocument) != pDocument.size())
        return QStringLiteral("cannot write %1").arg(path);
    // The file has to be closed before xmllint starts, or bytes still in the buffer would be
    // missing from what it reads.
    file.close();
    const testenv::ProgramRun run = testenv::runProgram(QStringLiteral(XMLLINT), {QStringLiteral("--noout"), path});
    // The exit code is added to the message so that the result is not empty even if xmllint fails
    // without printing anything.
    return run.exitCode == 0 ? QString() : run.err + QStringLiteral(" (exit %1)").arg(run.exitCode);
}

// A whole document written into memory by pBody between startDocument and endDocument.
QByteArray document(bool pIndent, const std::function<void(TXMLSAXContentWriter&)>& pBody)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TXMLSAXContentWriter writer(&buffer);
    // Indentation is set before the document starts, because it already affects the line break
    // after the prolog.
    writer.setIndent(pIndent);
    writer.startDocument();
    pBody(writer);
    // An element that is still open is reported by this call. If the body throws, the call is
    // skipped and the exception goes to the caller.
    writer.endDocument();
    return buffer.data();
}

} // namespace

TEST(XmlContentWriter, EscapesTextAndAttributeValues)
{
    struct Case {
        const char* name;
        QString value;
        QString attribute; // null: no attribute
        QByteArray expected;
    };
    // Each control character becomes one blank of its own, so CR LF gives two: "three\r\nfour" is
    // written as "three  four". NUL is different and ends the value: from "ab", NUL, "<cd" only
    // "ab" is written.
    const Case cases[] = {
        {"markup characters in text", QStringLiteral("a<b & \"c\""), QString(),
         "<v>a&lt;b &amp; &quot;c&quot;</v>"},
        {"a line break becomes a blank, as do tab and CR", QStringLiteral("one\ntwo\tthree\r\nfour"), QString(),
         "<v>one two three  four</v>"},
        {"a quote in an attribute", QString(), QStringLiteral("say \"hi\" > x"),
         "<v a=\"say &quot;hi&quot; &gt; x\"/>"},
        {"apostrophes pass in text and attributes", QStringLiteral("it's"), QStringLiteral("'q'"),
         "<v a=\"'q'\">it's</v>"},
        {"NUL ends text and attribute value", QStringLiteral("ab").append(QChar(0)).append(u"<cd"),
         QStringLiteral("x").append(QChar(0)).append(u"\"y"), "<v a=\"x\">ab</v>"},
        {"other control characters become blanks in text", QStringLiteral("a\x01\x1f" "b"), QString(), "<v>a  b</v>"},
        {"attribute values keep line breaks and tabs", QString(), QStringLiteral("a\nb\tc"), "<v a=\"a\nb\tc\"/>"},
        {"umlauts are written as UTF-8", QStringLiteral("Größe"), QString(), "<v>Gr\xC3\xB6\xC3\x9F" "e</v>"},
    };
    for (const auto& c : cases) {
        const QByteArray written = document(false, [&](TXMLSAXContentWriter& w) {
            TSAXAttributesImpl atts;
            // A null string means no attribute, while an empty string that is not null would add
            // one with an empty value.
            if (!c.attribute.isNull())
                atts.addCDATAAttribute(QStringLiteral("a"), c.attribute);
            // A null text is passed on for the attribute-only cases, and the element is then
            // written in its short form, <v .../>.
            w.writeElementString(QStringLiteral("v"), c.value, &atts);
        });
        EXPECT_EQ(written, kProlog + c.expected) << c.name;
        EXPECT_EQ(lintErrors(written), QString()) << c.name;
    }
}

TEST(XmlContentWriter, IndentedDocument)
{
    const QByteArray written = document(true, [](TXMLSAXContentWriter& w) {
        w.simpleStartElement(QStringLiteral("SOBxml"));
        TSAXAttributesImpl version;
        version.addCDATAAttribute(QStringLiteral("Datum"), QStringLiteral("05.04.2005"));
        version.addCDATAAttribute(QStringLiteral("Major"), QStringLiteral("1"));
        w.simpleStartElement(QStringLiteral("VERSION"), &version);
        w.simpleEndElement(QStringLiteral("VERSION"));
        w.simpleStartElement(QStringLiteral("SOBDoks"));
        w.writeElementString(QStringLiteral("SOBDoks_Count"), QStringLiteral("1"));
        w.writeElementString(QStringLiteral("Empty"), QString());
        w.writeElementString(QStringLiteral("Blanks"), QStringLiteral(" \r\n\t ")); // only blanks after escaping
        w.simpleStartElement(QStringLiteral("Mixed"));
        // Plain characters are written as they are, so the <b> tags here reach the file as markup
        // and are not escaped. The caller must supply well-formed content.
        w.PlainCharacters(QStringLiteral("x<b>bold</b>"));
        // Once an element has text, its children follow directly without line break or
        // indentation, since added white space would become part of the content.
        w.writeElementString(QStringLiteral("in"), QStringLiteral("y"));
        w.simpleEndElement(QStringLiteral("Mixed"));
        w.simpleEndElement(QStringLiteral("SOBDoks"));
        w.simpleEndElement(QStringLiteral("SOBxml"));
    });
    // The prolog and each line end with CR LF, the last line included, and each level adds two
    // blanks. An element without content, or with nothing but blanks, takes the short form.
    const QByteArray expected = kProlog + "\r\n"
                                          "<SOBxml>\r\n"
                                          "  <VERSION Datum=\"05.04.2005\" Major=\"1\"/>\r\n"
                                          "  <SOBDoks>\r\n"
                                          "    <SOBDoks_Count>1</SOBDoks_Count>\r\n"
                                          "    <Empty/>\r\n"
                                          "    <Blanks/>\r\n"
                                          "    <Mixed>x<b>bold</b><in>y</in></Mixed>\r\n"
                                          "  </SOBDoks>\r\n"
                                          "</SOBxml>\r\n";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(lintErrors(written), QString());

    // Without indentation nothing is added and blank text is kept.
    const QByteArray flat = document(false, [](TXMLSAXContentWriter& w) {
        w.simpleStartElement(QStringLiteral("a"));
        // The same kind of value is dropped in the indented document above. Here the two blanks
        // are content and must survive.
        w.writeElementString(QStringLiteral("b"), QStringLiteral("  "));
        w.simpleEndElement(QStringLiteral("a"));
    });
    EXPECT_EQ(flat, kProlog + "<a><b>  </b></a>");
}

TEST(XmlContentWriter, RefusesWhatWouldNotBeAWellFormedDocument)
{
    struct Case {
        const char* name;
        std::function<void(TXMLSAXContentWriter&)> body;
        const char* message;
    };
    const Case cases[] = {
        {"end tag of another element",
         [](TXMLSAXContentWriter& w) {
             w.simpleStartElement(QStringLiteral("a"));
             w.simpleStartElement(QStringLiteral("b"));
             // "a" is open at this point but is not the innermost element, and an end tag may
             // close only the innermost one.
             w.simpleEndElement(QStringLiteral("a"));
         },
         "Mismatched element"},
        {"end tag with nothing open", [](TXMLSAXContentWriter& w) { w.simpleEndElement(QStringLiteral("a")); },
         "Mismatched element"},
        {"element still open at the end", [](TXMLSAXContentWriter& w) { w.simpleStartElement(QStringLiteral("a")); },
         "The element \"a\" is not closed."},
        {"second root element",
         [](TXMLSAXContentWriter& w) {
             w.writeElementString(QStringLiteral("a"), QString());
             // The first element is already complete, so this one would be a second root. The
             // message names the element that was refused.
             w.writeElementString(QStringLiteral("b"), QString());
         },
         "The document already has its root element; \"b\" cannot follow it."},
        {"text outside the root", [](TXMLSAXContentWriter& w) { w.Characters(QStringLiteral("x")); },
         "Character data cannot stand outside the root element."},
        {"element without name", [](TXMLSAXContentWriter& w) { w.simpleStartElement(QString()); },
         "An element needs a name."},
    };
    for (const auto& c : cases) {
        try {
            // The returned bytes are of no interest here: each body has to end in an exception,
            // either from its own calls or from the end of the document.
            document(true, c.body);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ESAXError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }

    // A device that does not take the output.
    QBuffer closed;
    TXMLSAXContentWriter writer(&closed);
    EXPECT_THROW(writer.startDocument(), ESAXError);
}

TEST(XmlContentWriter, NothingXmlForbidsReachesTheFile)
{
    QString everyControl;
    // Builds a string of all 32 characters from U+0000 to U+001F, with NUL in first place so that
    // mid(1) can leave it out.
    for (char16_t c = 0; c < 32; ++c)
        everyControl += QChar(c);
    // Three units are not allowed in XML: a high surrogate followed by a blank, a low surrogate
    // without a high one, and U+FFFE. The pair at the end is valid and must come through as one
    // character.
    const QString broken = QStringLiteral("lone ") + QChar(char16_t(0xD800)) + QStringLiteral(" low ") +
                           QChar(char16_t(0xDC00)) + QStringLiteral(" nonchar ") + QChar(char16_t(0xFFFE)) +
                           QStringLiteral(" pair ") + QString::fromUcs4(U"\U0001F600");

    testenv::TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "controls.xml").string());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TXMLSAXContentWriter w(&file);
    w.setIndent(true);
    w.startDocument();
    TSAXAttributesImpl atts;
    // NUL is left out because it would end the value, and none of the other control characters
    // would then be tested.
    atts.addCDATAAttribute(QStringLiteral("controls"), QStringLiteral("x") + everyControl.mid(1));
    atts.addCDATAAttribute(QStringLiteral("broken"), broken);
    w.simpleStartElement(QStringLiteral("doc"), &atts);
    w.writeElementString(QStringLiteral("text"), everyControl.mid(1) + broken);
    w.simpleStartElement(QStringLiteral("plain"));
    // Plain text gets NUL as well, since here it is replaced and does not end the text. The broken
    // units after it have to be written too.
    w.PlainCharacters(everyControl + broken);
    w.simpleEndElement(QStringLiteral("plain"));
    w.simpleEndElement(QStringLiteral("doc"));
    w.endDocument();
    // QSaveFile writes to a temporary file and puts it in place on commit, so the document can be
    // read from its path only after this call.
    ASSERT_TRUE(file.commit());

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(lintErrors(bytes), QString());
    EXPECT_TRUE(bytes.contains("\xF0\x9F\x98\x80")) << "a surrogate pair is one character";
    // The total is 66. Three broken units in the attribute, the text and the plain text make 9.
    // The 31 controls in the attribute less tab, LF and CR make 28, and the 32 in the plain text
    // less the same three make 29. In the text element controls become blanks and add nothing.
    EXPECT_EQ(bytes.count("\xEF\xBF\xBD"), 3 * 3 + 28 + 29)
        << "three broken units in each of three places, and the controls other than tab, LF and CR in the attribute "
           "(no NUL there) and in the plain text";
}
