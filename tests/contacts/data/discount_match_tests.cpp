// The acceptance rules of one discount row: dates, the two list forms, wildcards and the dependency order.

#include "contacts/data/DiscountMatch.h"

#include <gtest/gtest.h>

using namespace discount;

namespace {

// One row of the splitting table: the text, the characters that cut it, and the items expected
// back. delimiters is a set, not a sequence: with ";," both "XT*,AB?" and "XT*;AB?" give the items
// XT* and AB?.
struct ListCase {
    const char* text;
    const char* delimiters;
    QStringList items;
};

class SplitList : public testing::TestWithParam<ListCase> {};

// Runs once per ListCase; the streamed text names the failing row, since all rows share this one
// assertion.
TEST_P(SplitList, CutsAsStored)
{
    const ListCase& c = GetParam();
    EXPECT_EQ(splitList(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiters)), c.items) << c.text;
}

// Empty or blank text gives no items at all, but a delimiter at either end gives an empty one:
// "a;" has two items. Blanks cut as well, yet blanks around a delimiter add nothing, so "a; ;b"
// has three items, not more. Quotes keep delimiters and blanks inside an item, a doubled quote
// stands for one, and a quote left open runs to the end of the text. A character outside the given
// set stays in the item: "a,b" cut at ";" is one item.
INSTANTIATE_TEST_SUITE_P(
    Forms, SplitList,
    testing::Values(ListCase{"", ";", {}}, ListCase{"   ", ";", {}}, ListCase{"a;b", ";", {"a", "b"}},
                    ListCase{"  a  ;  b  ", ";", {"a", "b"}}, ListCase{"a b\tc", ";", {"a", "b", "c"}},
                    ListCase{"a;;b", ";", {"a", "", "b"}}, ListCase{"a; ;b", ";", {"a", "", "b"}},
                    ListCase{"a;", ";", {"a", ""}}, ListCase{";a", ";", {"", "a"}},
                    ListCase{"\"a;b c\";d", ";", {"a;b c", "d"}}, ListCase{"\"say \"\"hi\"\"\"", ";", {"say \"hi\""}},
                    ListCase{"\"open", ";", {"open"}}, ListCase{"a,b", ";", {"a,b"}},
                    ListCase{"a,b", ",", {"a", "b"}}, ListCase{"a;b", ",", {"a;b"}},
                    ListCase{"\"MAT1=B9 X\",COL=*", ",", {"MAT1=B9 X", "COL=*"}},
                    ListCase{"XT*,AB?", ";,", {"XT*", "AB?"}}, ListCase{"XT*;AB?", ";,", {"XT*", "AB?"}}));

// A pattern, a value and whether the pattern covers the whole value, not just a part of it.
struct MatchCase {
    const char* pattern;
    const char* value;
    bool matches;
};

class Wildcard : public testing::TestWithParam<MatchCase> {};

TEST_P(Wildcard, Matches)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(wildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.matches)
        << c.pattern << " vs " << c.value;
}

// An empty pattern matches nothing, not even an empty value, and "**" fails on an empty value
// although "*" accepts it. In "X*1*0" against XT100 the first star takes T and the second takes
// one 0, leaving the last 0 for the pattern's end; XT101 ends in 1 and fails. Letter case counts,
// and square brackets are plain characters, not a character class.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Wildcard,
    testing::Values(MatchCase{"*", "", true}, MatchCase{"*", "ABC", true}, MatchCase{"**", "", false},
                    MatchCase{"", "", false}, MatchCase{"", "A", false}, MatchCase{"???", "ABC", true},
                    MatchCase{"???", "AB", false}, MatchCase{"???", "ABCD", false}, MatchCase{"abc", "ABC", false},
                    MatchCase{"XT*", "XT100", true}, MatchCase{"XT*", "AXT100", false},
                    MatchCase{"*00", "XT100", true}, MatchCase{"X*1*0", "XT100", true},
                    MatchCase{"X*1*0", "XT101", false}, MatchCase{"MAT1=*", "MAT1=B9", true},
                    MatchCase{"[A]", "[A]", true}, MatchCase{"A?C", "A?C", true}));

// Day numbers count from 30.12.1899 as day 0. Blanks around the date and single-digit days and
// months are accepted.
TEST(ParseDiscountDate, ReadsDayMonthYear)
{
    EXPECT_EQ(parseDiscountDate("05.03.2024"), dayNumberOf(2024, 3, 5));
    EXPECT_EQ(parseDiscountDate(" 5.3.2024 "), dayNumberOf(2024, 3, 5));
    EXPECT_EQ(parseDiscountDate("30.12.1899"), 0);
    EXPECT_EQ(parseDiscountDate("31.12.1899"), 1);
    // Unreadable text gives 0, the same number as 30.12.1899, so the result alone can't tell the
    // two apart. The calendar is checked too: 31.02.2024 has the right form but is no day.
    for (const char* bad : {"", "31.02.2024", "2024-03-05", "05/03/2024", "05.03.24", "a.b.cccc", "05.03.2024.1",
                            "0.1.2024", "1.13.2024"})
        EXPECT_EQ(parseDiscountDate(QString::fromUtf8(bad)), 0) << bad;
}

struct ValidityCase {
    const char* from;
    const char* until;
    // Added to the day number of the fixed date: 15 lands on 30.06.2024, the last valid day of the
    // June rows, and 16 on 01.07.2024, the first day after it.
    int todayOffset; // today relative to 15.06.2024
    bool valid;
};

class Validity : public testing::TestWithParam<ValidityCase> {};

// The day is passed in rather than taken from the clock, so the table's results don't change with
// the date of the run.
TEST_P(Validity, BoundsAreInclusive)
{
    const ValidityCase& c = GetParam();
    DiscountRow row;
    row.validFrom = QString::fromUtf8(c.from);
    row.validUntil = QString::fromUtf8(c.until);
    EXPECT_EQ(isValidOn(row, dayNumberOf(2024, 6, 15) + c.todayOffset), c.valid) << c.from << " / " << c.until;
}

// The two "no date" rows agree with an unreadable date counting as day 0: a lower bound of 0 lies
// before today and an upper bound of 0 has long passed. Blank bounds must therefore be told apart
// from unreadable ones, or the last row would be rejected.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Validity,
    testing::Values(ValidityCase{"", "", 0, true}, ValidityCase{"15.06.2024", "15.06.2024", 0, true},
                    ValidityCase{"16.06.2024", "", 0, false}, ValidityCase{"", "14.06.2024", 0, false},
                    ValidityCase{"01.06.2024", "30.06.2024", 15, true},
                    ValidityCase{"01.06.2024", "30.06.2024", 16, false},
                    ValidityCase{"no date", "", 0, true},     // an unreadable lower bound is no bound
                    ValidityCase{"", "no date", 0, false},    // an unreadable upper bound always rejects
                    ValidityCase{"   ", "   ", 0, true}));    // blanks are no bound at all

// Customer and vendor rows share all rules but the manufacturer list.
struct ArticleCase {
    const char* name;
    DiscountRow row;
    DiscountKind kind;
    bool accepted;
};

// Builds a row from its four article lists alone; an empty text sets no restriction. All
// parameters have the same type, so the compiler won't notice two swapped lists.
DiscountRow deps(const char* manufacturer, const char* program, const char* spec, const char* features)
{
    DiscountRow row;
    row.articleManufacturer = QString::fromUtf8(manufacturer);
    row.articleProgram = QString::fromUtf8(program);
    row.articleSpec = QString::fromUtf8(spec);
    row.articleFeatures = QString::fromUtf8(features);
    return row;
}

class ArticleDependencies : public testing::TestWithParam<ArticleCase> {};

TEST_P(ArticleDependencies, Match)
{
    const ArticleCase& c = GetParam();
    // The variant code holds three entries cut at semicolons, with the base article number in
    // front of none, one and two times. The patterns in the table name only the bare feature, such
    // as LEG=3.
    const ArticleIdentity article{"KRN", "S10", "XT100", "MAT1=B9;XT100.COL=RED;XT100.XT100.LEG=3"};
    EXPECT_EQ(matchesArticle(c.row, article, c.kind), c.accepted) << c.name;
}

// Within a list one matching pattern is enough: in "X,COL=*" the X misses and COL=* matches
// COL=RED. Across the lists all must match, so MAT2=* alone rejects the last row. A vendor row
// skips the manufacturer list, which is why "ABC" is accepted for KRN.
INSTANTIATE_TEST_SUITE_P(
    Rows, ArticleDependencies,
    testing::Values(ArticleCase{"no restriction", deps("", "", "", ""), DiscountKind::Customer, true},
                    ArticleCase{"manufacturer list", deps("ABC;KRN", "", "", ""), DiscountKind::Customer, true},
                    ArticleCase{"manufacturer case", deps("krn", "", "", ""), DiscountKind::Customer, false},
                    ArticleCase{"manufacturer ???", deps("???", "", "", ""), DiscountKind::Customer, true},
                    ArticleCase{"vendor ignores list", deps("ABC", "", "", ""), DiscountKind::Vendor, true},
                    ArticleCase{"program miss", deps("", "S1?X", "", ""), DiscountKind::Customer, false},
                    ArticleCase{"program blank list", deps("", "S9 S10", "", ""), DiscountKind::Vendor, true},
                    ArticleCase{"spec semicolons", deps("", "", "AB?;XT*", ""), DiscountKind::Customer, true},
                    ArticleCase{"spec commas", deps("", "", "AB?,XT*", ""), DiscountKind::Customer, true},
                    ArticleCase{"spec miss", deps("", "", "AB?,XT2*", ""), DiscountKind::Customer, false},
                    ArticleCase{"feature plain", deps("", "", "", "MAT1=B9"), DiscountKind::Customer, true},
                    ArticleCase{"feature prefixed", deps("", "", "", "COL=RED"), DiscountKind::Customer, true},
                    ArticleCase{"feature prefix twice", deps("", "", "", "LEG=3"), DiscountKind::Customer, true},
                    ArticleCase{"feature wildcard", deps("", "", "", "X,COL=*"), DiscountKind::Vendor, true},
                    ArticleCase{"feature miss", deps("", "", "", "COL=BLUE,MAT1=B8"), DiscountKind::Customer, false},
                    ArticleCase{"all four", deps("K*", "S10", "XT*", "MAT1=*"), DiscountKind::Customer, true},
                    ArticleCase{"one of four fails", deps("K*", "S10", "XT*", "MAT2=*"), DiscountKind::Customer,
                                false}));

TEST(ArticleDependencies, EmptyBaseArticleNumberStripsNothing)
{
    // With no base article number the entry must stay as it is, dots included.
    const DiscountRow row = deps("", "", "", "A.B=1");
    EXPECT_TRUE(matchesArticle(row, {"M", "S", "", "A.B=1"}, DiscountKind::Customer));
    // Dropping the dots would turn the entry A.B=1 into AB=1 and make this row match.
    EXPECT_FALSE(matchesArticle(deps("", "", "", "AB=1"), {"M", "S", "", "A.B=1"}, DiscountKind::Customer));
}

TEST(ArticleDependencies, ExpiredRowIsRejectedEvenWhenArticleMatches)
{
    DiscountRow row = deps("KRN", "", "", "");
    row.validUntil = "14.06.2024";
    const ArticleIdentity article{"KRN", "", "", ""};
    // matchesArticle looks at the lists only and ignores the dates; acceptDiscountRow applies
    // both, and the row ran out one day before the day given.
    EXPECT_TRUE(matchesArticle(row, article, DiscountKind::Customer));
    EXPECT_FALSE(acceptDiscountRow(row, article, DiscountKind::Customer, dayNumberOf(2024, 6, 15)));
}

TEST(ParseDiscountValue, ReadsPointDecimalOnly)
{
    EXPECT_DOUBLE_EQ(parseDiscountValue("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(parseDiscountValue(" 10 "), 10);
    EXPECT_DOUBLE_EQ(parseDiscountValue("-3.25"), -3.25);
    // A comma is refused instead of being read as a decimal sign or skipped, and "nan" and "inf",
    // which number parsers often take, count as unreadable. Such text gives 0, like a discount of
    // zero.
    for (const char* bad : {"", "abc", "12,5", "1.234,5", "nan", "inf", "12.5%"})
        EXPECT_DOUBLE_EQ(parseDiscountValue(QString::fromUtf8(bad)), 0) << bad;
}

} // namespace
