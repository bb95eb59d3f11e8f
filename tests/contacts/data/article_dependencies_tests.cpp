// The article-dependency lists as the editor writes them and the matching reads them back: the comma writer's
// quoting against both readers, and lines becoming stored texts and stored texts becoming lines.

#include "contacts/data/ArticleDependencies.h"
#include "contacts/data/DiscountMatch.h"

#include <gtest/gtest.h>

using namespace discount;

namespace {

TEST(CommaList, EveryItemReadsBackThroughBothReaders)
{
    const QList<QStringList> lists = {
        {"XT*", "AB?"},
        {"MAT1=B9 X"},
        {"a,b", "c;d", "say \"hi\"", "\"", "tab\there", "ctl\x01x", "del\x7Fx"},
        {"ü=ä", "*"},
        {QString(3000, u'z')},
    };
    for (const QStringList& items : lists) {
        const QString stored = joinCommaList(items);
        EXPECT_EQ(splitCommaList(stored), items) << stored.toStdString();
        EXPECT_EQ(splitArticleSpecList(stored), items) << stored.toStdString();
    }
    EXPECT_EQ(joinCommaList({"XT*", "AB?"}), "XT*,AB?");
    EXPECT_EQ(joinCommaList({"MAT1=B9 X", "c;d", "q\"q"}), "\"MAT1=B9 X\",\"c;d\",\"q\"\"q\"");
    EXPECT_EQ(joinCommaList({}), QString());
}

TEST(DependencyLines, LinesAndStoredTextsConvertAsTheMatchingReads)
{
    struct Case {
        const char* lines;
        const char* stored;
    };
    const Case cases[] = {
        {"XT*\n\nAB?", "XT*,AB?"},
        {"  XT* \r\n\t\n", "XT*"},
        {"MAT1=B9 X", "\"MAT1=B9 X\""},
        {" \n  \n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dependencyListOfLines(QString::fromUtf8(c.lines)), QString::fromUtf8(c.stored)) << c.lines;

    EXPECT_EQ(articleSpecLines("XT*,AB?"), "XT*\nAB?");
    EXPECT_EQ(articleFeatureLines("\"MAT1=B9 X\",COL=*"), "MAT1=B9 X\nCOL=*");
    // An older semicolon list of base articles shows one pattern per line; variant codes are cut at commas only.
    EXPECT_EQ(articleSpecLines("XT*;AB?"), "XT*\nAB?");
    EXPECT_EQ(articleFeatureLines("A=1;B=2"), "A=1;B=2");
    EXPECT_EQ(articleSpecLines(""), "");
    EXPECT_EQ(trimDependency("  \t KRN \x01"), "KRN");
    EXPECT_EQ(trimDependency("   "), "");
}

} // namespace
