/*
 * Splits a text in one forward scan and joins a list by quoting just the items that need it. The
 * scan moves a single position: a quoted item goes to extractQuoted, which advances it past the
 * closing quote, and an unquoted one runs up to a blank or the delimiter. Blanks and at most one
 * delimiter are then skipped before the next item.
 */
#include "foundation/DelimitedText.h"

namespace {

constexpr QChar kQuote = u'"';

bool isBlank(QChar pChar)
{
    return pChar.unicode() >= 1 && pChar.unicode() <= 32;
}

// The quoted item starting at pPos (a quote character); pPos ends after the closing quote, or at the end of an
// unclosed item.
QString extractQuoted(const QString& pText, qsizetype& pPos)
{
    QString item;
    ++pPos;
    while (pPos < pText.size()) {
        const QChar c = pText.at(pPos++);
        if (c != kQuote) {
            item += c;
            continue;
        }
        // Looks one character ahead: "a""b" gives a"b, while a quote followed by something else
        // closes the item.
        if (pPos < pText.size() && pText.at(pPos) == kQuote) {
            item += kQuote;
            ++pPos;
            continue;
        }
        break;
    }
    return item;
}

} // namespace

QStringList splitDelimitedText(const QString& pText, QChar pDelimiter)
{
    QStringList items;
    const qsizetype n = pText.size();
    qsizetype pos = 0;
    // A NUL ends the text, as it ends the class library's character buffer.
    const auto at = [&](qsizetype i) { return i < n ? pText.at(i) : QChar(); };
    while (isBlank(at(pos)))
        ++pos;
    while (!at(pos).isNull()) {
        if (at(pos) == kQuote) {
            items.append(extractQuoted(pText, pos));
        } else {
            const qsizetype start = pos;
            // at() returns NUL past the end, whose code 0 stops this loop without a separate
            // bounds test.
            while (at(pos).unicode() > 32 && at(pos) != pDelimiter)
                ++pos;
            items.append(pText.mid(start, pos - start));
        }
        while (isBlank(at(pos)))
            ++pos;
        if (at(pos) == pDelimiter) {
            // In "a," the outer loop ends after the comma, so the last, empty item has to be added
            // here.
            if (at(pos + 1).isNull())
                items.append(QString());
            do {
                ++pos;
            } while (isBlank(at(pos)));
        }
    }
    return items;
}

QString joinDelimitedText(const QStringList& pItems, QChar pDelimiter)
{
    // Joined plainly this list would give an empty text, which splits into no items.
    if (pItems.size() == 1 && pItems.first().isEmpty())
        return QString(2, kQuote);
    QStringList parts;
    parts.reserve(pItems.size());
    for (const QString& item : pItems) {
        bool quote = false;
        for (QChar c : item)
            if (c.unicode() <= 32 || c == kQuote || c == pDelimiter) {
                quote = true;
                break;
            }
        if (!quote) {
            parts.append(item);
            continue;
        }
        QString quoted = item;
        quoted.replace(kQuote, QStringLiteral("\"\""));
        parts.append(kQuote + quoted + kQuote);
    }
    return parts.join(pDelimiter);
}
