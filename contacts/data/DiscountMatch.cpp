/*
 * Decides whether a stored discount row fits an article on a given day, working on texts and day
 * numbers without any input or output. acceptDiscountRow checks the validity bounds first through
 * parseDiscountDate, then matchesArticle cuts the dependency columns with splitList and tries the
 * resulting patterns with wildcardMatch. An empty column sets no condition, while a filled one
 * needs at least one matching pattern. joinCommaList is the writing counterpart of splitList, so a
 * change to the quoting or cutting rules of one must be carried into the other. The functions
 * share no state and can be called in any order.
 */
#include "contacts/data/DiscountMatch.h"

#include <QDate>

#include <cmath>

namespace discount {

namespace {

// Julian day of 1899-12-30, day 0 of the stored dates' in-memory form.
constexpr qint64 kEpochJulianDay = 2415019;

// Covers the space, tab, line breaks and the other control characters up to 0x20, but not the
// no-break space (0xA0).
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Accepts ASCII digits alone, so signs, inner blanks and digits of other scripts fail before toInt
// sees them; an empty part fails too.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// Backtracking-free glob match: remembers the last star and retries from there, linear in practice.
bool globMatch(const QString& pattern, const QString& value)
{
    qsizetype p = 0, v = 0, star = -1, resume = 0;
    while (v < value.size()) {
        // A star in the pattern is kept out of the literal comparison, so a "*" in the value
        // cannot use it up as an ordinary character.
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == value[v]))) {
            ++p;
            ++v;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = v;
        } else if (star >= 0) {
            // The last star swallows one more character and matching restarts behind it. "A*C"
            // against "ABCC": B fails, so the star takes B; the first C then leaves a C over, so
            // the star takes that too and the last C completes the match.
            p = star + 1;
            v = ++resume;
        } else {
            return false;
        }
    }
    // The value is used up here, so the rest of the pattern may consist of stars alone.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool anyItemMatches(const QStringList& patterns, const QString& value)
{
    for (const QString& pattern : patterns)
        if (wildcardMatch(pattern, value))
            return true;
    return false;
}

} // namespace

DayNumber dayNumberOf(int year, int month, int day)
{
    // QDate rejects impossible days such as 31 February, which then give 0. A valid 1 January 1900
    // gives 2415021 - 2415019 = 2.
    const QDate date(year, month, day);
    return date.isValid() ? date.toJulianDay() - kEpochJulianDay : 0;
}

DayNumber parseDiscountDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return 0;
    // Day and month may have one or two digits, but the year needs four: "1.2.2024" is read,
    // "1.2.24" gives 0.
    const QString &d = parts[0], &m = parts[1], &y = parts[2];
    if (!allDigits(d) || !allDigits(m) || !allDigits(y) || d.size() > 2 || m.size() > 2 || y.size() != 4)
        return 0;
    return dayNumberOf(y.toInt(), m.toInt(), d.toInt());
}

QStringList splitList(const QString& text, const QString& delimiters)
{
    QStringList items;
    const qsizetype n = text.size();
    // The bounds test is part of the lambda, so it may be asked at the end of the text.
    auto isDelimiter = [&](qsizetype i) { return i < n && delimiters.contains(text[i]); };
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // The doubled quote must be tested before the closing one, or an item would
                    // end at its first inner quote. A missing closing quote lets the item run to
                    // the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text[i]) && !isDelimiter(i))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (i < n && isBlank(text[i]))
            ++i;
        // Consumes one delimiter per round, so the next round starts on a second one and yields an
        // empty item. "a;;b;" gives "a", "", "b" and, from the check for the last position, "".
        if (isDelimiter(i)) {
            if (i + 1 == n)
                items << QString();
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

QString joinCommaList(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        // An empty item is written as "" in quotes; a list holding just one empty item would
        // otherwise become an empty text, which reads back as no items.
        bool quote = item.isEmpty();
        for (QChar c : item)
            if (isBlank(c) || c.category() == QChar::Other_Control || c == u',' || c == u';' || c == u'"')
                quote = true;
        if (!quote) {
            out << item;
            continue;
        }
        QString quoted = item;
        // Inner quotes are doubled before the outer ones are added, so the enclosing pair stays
        // single.
        quoted.replace(u'"', QStringLiteral("\"\""));
        out << u'"' + quoted + u'"';
    }
    return out.join(u',');
}

bool wildcardMatch(const QString& pattern, const QString& value)
{
    if (pattern.isEmpty())
        return false;
    // Has to come before the test for an empty value, which would otherwise reject it.
    if (pattern == u"*")
        return true;
    if (value.isEmpty())
        return false;
    return globMatch(pattern, value);
}

bool isValidOn(const DiscountRow& row, DayNumber today)
{
    // Bounds are trimmed first: a bound of blanks is no bound, not an unparsable one that rejects for ever.
    const QString from = row.validFrom.trimmed();
    // Both bounds are inclusive. An unreadable start counts as day 0 and holds back no later day,
    // whereas an unreadable end counts as day 0 and rejects each day after it.
    if (!from.isEmpty() && today < parseDiscountDate(from))
        return false;
    const QString until = row.validUntil.trimmed();
    if (!until.isEmpty() && today > parseDiscountDate(until))
        return false;
    return true;
}

bool matchesArticle(const DiscountRow& row, const ArticleIdentity& article, DiscountKind kind)
{
    // Vendor rows were selected by an exact comparison of this column already.
    if (kind == DiscountKind::Customer && !row.articleManufacturer.isEmpty()
        && !anyItemMatches(splitSemicolonList(row.articleManufacturer), article.manufacturerId))
        return false;
    if (!row.articleProgram.isEmpty() && !anyItemMatches(splitSemicolonList(row.articleProgram), article.seriesId))
        return false;
    if (!row.articleSpec.isEmpty()
        && !anyItemMatches(splitArticleSpecList(row.articleSpec), article.baseArticleNumber))
        return false;
    if (!row.articleFeatures.isEmpty()) {
        const QStringList patterns = splitCommaList(row.articleFeatures);
        // An empty base article number would strip every "." from the entries.
        const QString prefix = article.baseArticleNumber.isEmpty() ? QString() : article.baseArticleNumber + u'.';
        bool found = false;
        // With base article XT100, "MAT1=B9;XT100.COL=RED" is tried as "MAT1=B9" and "COL=RED", so
        // the pattern "COL=*" matches the second. An empty variant code gives no entries, and a
        // row with feature patterns is then rejected.
        for (QString entry : splitSemicolonList(article.variantCode)) {
            if (!prefix.isEmpty())
                entry.remove(prefix, Qt::CaseSensitive);
            if (anyItemMatches(patterns, entry)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool acceptDiscountRow(const DiscountRow& row, const ArticleIdentity& article, DiscountKind kind, DayNumber today)
{
    return isValidOn(row, today) && matchesArticle(row, article, kind);
}

double parseDiscountValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double value = t.toDouble(&ok); // QString::toDouble always reads the C form ("." decimal point)
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace discount
