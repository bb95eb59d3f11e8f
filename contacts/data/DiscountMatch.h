#pragma once
// The rules that decide whether one stored discount row applies to an article on a given day: the date form of
// the validity bounds, the two list forms of the article-dependency columns, the wildcard match and the
// acceptance tests in their fixed order. Used by the discount reader of the contact manager's COM object and by
// the article dependencies editor, which writes the lists this unit reads (joinCommaList beside their readers).
// Pure logic on QtCore texts: no database, no COM, no widgets.

#include <QString>
#include <QStringList>

namespace discount {

// Days since 1899-12-30, the epoch of the stored dates' in-memory form.
using DayNumber = qint64;

// "dd.mm.yyyy" (day, month, year, "." between); blanks at both ends are ignored. 0 (30 December 1899) when the
// text is no date.
DayNumber parseDiscountDate(const QString& text);
DayNumber dayNumberOf(int year, int month, int day);

// Cuts a dependency list into items. Items end at a delimiter or at a run of blanks or control characters (a run
// next to a delimiter counts with it as one cut); leading blanks are skipped; an item opening with a double quote
// runs to its closing quote and may hold delimiters and blanks (a doubled quote inside stands for one); a
// delimiter followed by another delimiter gives an empty item, and so does a delimiter at the very end.
QStringList splitList(const QString& text, const QString& delimiters);
// The semicolon form written by older files and the host (list form A).
inline QStringList splitSemicolonList(const QString& text) { return splitList(text, QStringLiteral(";")); }
// The comma form written by the article dependencies editor (list form B).
inline QStringList splitCommaList(const QString& text) { return splitList(text, QStringLiteral(",")); }
// Base article patterns: files hold both forms, so either separator cuts.
inline QStringList splitArticleSpecList(const QString& text) { return splitList(text, QStringLiteral(";,")); }

// The comma form as the article dependencies editor writes it, read back item for item by splitCommaList and by
// splitArticleSpecList: items joined by ","; an item holding a blank, a control character, ",", ";" or a double
// quote is enclosed in double quotes with each inner double quote doubled (";" too, because the base article
// patterns are also cut there).
QString joinCommaList(const QStringList& items);

// "*" any run of characters, "?" exactly one, everything else itself (case-sensitive); the pattern must cover the
// whole value. "*" alone matches every value, also the empty one; no other pattern matches an empty value; the
// empty pattern matches nothing.
bool wildcardMatch(const QString& pattern, const QString& value);

// The article as the host describes it.
struct ArticleIdentity {
    QString manufacturerId;
    QString seriesId;
    QString baseArticleNumber;
    QString variantCode; // feature entries in the semicolon form, e.g. "MAT1=B9;XT100.COL=RED"
};

// The columns of one Discounts row that the selection reads, as stored texts.
struct DiscountRow {
    qint64 discountId = 0;
    QString name;
    QString articleManufacturer;
    QString articleProgram;
    QString articleSpec;
    QString articleFeatures;
    QString discountRel;
    QString isHidden;
    QString validFrom;
    QString validUntil;
};

enum class DiscountKind { Customer, Vendor };

// The tests run in the stored order (validity, manufacturer for customer discounts only, program, base article,
// features); the first that fails rejects the row.
bool isValidOn(const DiscountRow& row, DayNumber today);
bool matchesArticle(const DiscountRow& row, const ArticleIdentity& article, DiscountKind kind);
bool acceptDiscountRow(const DiscountRow& row, const ArticleIdentity& article, DiscountKind kind, DayNumber today);

// The stored percent text read with "." whatever the locale; 0 for text that is no finite number.
double parseDiscountValue(const QString& text);

} // namespace discount
