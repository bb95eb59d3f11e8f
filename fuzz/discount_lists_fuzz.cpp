// The article-dependency columns of stored discounts: the two list forms and the wildcard patterns. Any text cuts
// into items, the comma form written from any items cuts back into the same items, and matching takes any
// pattern and value in bounded time (the fuzzer's timeout catches a pattern that explodes).
#include "contacts/data/DiscountMatch.h"
#include "fuzz/FuzzSupport.h"

using namespace discount;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    const QStringList semicolon = splitSemicolonList(text);
    const QStringList comma = splitCommaList(text);
    splitArticleSpecList(text);
    FUZZ_CHECK(splitCommaList(joinCommaList(semicolon)) == semicolon, "the comma form reads back item for item");
    FUZZ_CHECK(splitArticleSpecList(joinCommaList(comma)) == comma, "patterns read back item for item");

    // Text before the first NUL is the pattern, the rest the value.
    const qsizetype cut = text.indexOf(QChar(u'\0'));
    const QString pattern = cut < 0 ? text : text.left(cut);
    const QString value = cut < 0 ? text : text.mid(cut + 1);
    wildcardMatch(pattern, value);
    FUZZ_CHECK(wildcardMatch(QStringLiteral("*"), value), "\"*\" matches every value");
    if (!pattern.contains(u'*') && !pattern.contains(u'?'))
        FUZZ_CHECK(wildcardMatch(pattern, value) == (!pattern.isEmpty() && pattern == value),
                   "a pattern without wildcards matches itself only");

    DiscountRow row;
    row.articleManufacturer = pattern;
    row.articleProgram = pattern;
    row.articleSpec = pattern;
    row.articleFeatures = value;
    const ArticleIdentity article{value, value, value, pattern};
    matchesArticle(row, article, DiscountKind::Customer);
    matchesArticle(row, article, DiscountKind::Vendor);
    parseDiscountValue(text);
    return 0;
}
