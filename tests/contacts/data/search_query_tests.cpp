// The contact search's rules without a database: patterns, masks, the values a statement binds, the merge key, the
// sharing of column widths and the sort order of the grid.

#include "contacts/data/rvlnSearchGrid.h"
#include "contacts/data/rvlnSearchQuery.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace rvlnsearch;

namespace {

TEST(SearchPattern, EachKindShapesTheTrimmedTermWithStarsAsPercent)
{
    struct Case {
        int kind;
        const char* term;
        const char* pattern;
    };
    // Trimming comes first, then each star becomes a percent sign, then the kind adds its own. A
    // term of blanks gives an empty pattern and not "%%", which would match every text. The
    // unknown kind 7 adds nothing, as "is" does: "x*" gives "x%", where "begins with" would give
    // "x%%".
    const Case cases[] = {
        {0, " A*B ", "A%B"},       {1, "A*B", "%A%B%"},     {2, "Mül", "Mül%"},      {3, "GmbH", "%GmbH"},
        // The user's own LIKE characters keep their meaning; "?" is an ordinary character.
        {0, "50%_x", "50%_x"},     {1, "wer?", "%wer?%"},   {1, "O'Brien", "%O'Brien%"},
        {1, "   ", ""},            {0, "", ""},             {7, "x*", "x%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchPattern(c.kind, QString::fromUtf8(c.term)), QString::fromUtf8(c.pattern))
            << c.kind << " " << c.term;
}

TEST(SearchLabels, FieldsKindsAndMasks)
{
    // The position in this list is the field number used in search rows and the bit number in the
    // column masks, so a new order would change the meaning of both.
    EXPECT_EQ(fieldLabels(), (QStringList{"Short Name", "External ID", "Organization", "Street", "City", "ZIP",
                                          "Country", "Persons Name", "First Name"}));
    EXPECT_EQ(kindLabels(), (QStringList{"is", "contains", "begins with", "ends with"}));
    EXPECT_EQ(kindLabel(4), "???");
    EXPECT_EQ(kindLabel(-1), "???");
    // Alias and number must lead back to each other for every field; the lookup is case-sensitive,
    // so "cname" finds nothing.
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_EQ(fieldOfAlias(fieldAlias(i)), i);
    EXPECT_EQ(fieldOfAlias("cname"), -1);
    EXPECT_EQ(fieldAlias(9), QString());

    // 511 is all nine bits; 23 = 1 + 2 + 4 + 16; 127 is the first seven fields; 413 = 1 + 4 + 8 +
    // 16 + 128 + 256.
    EXPECT_EQ(columnModeMask(0), 511);
    EXPECT_EQ(columnModeMask(1), 23);
    EXPECT_EQ(columnModeMask(2), 127);
    EXPECT_EQ(columnModeMask(3), 413);
    EXPECT_EQ(contactTypeMask({true, true, true, true, true}), kAllContactTypes);
    // The second and fourth flags give 2 + 8 = 10.
    EXPECT_EQ(contactTypeMask({false, true, false, true, false}), 10);
    EXPECT_EQ(contactTypeMask({false, false, false, false, false}), 0);
}

TEST(SearchStatement, TermsAreBoundInRowOrderAndNeverPartOfTheText)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE Contacts; --");
    const QList<TSearchRow> rows = {{0, 1, hostile}, {7, 0, QStringLiteral("  ")}, {4, 2, QStringLiteral("Ber*")}};
    const TSearchStatement file = buildFileSearch(rows, true, 5);
    // The contact-type mask is bound first, then the terms in row order. The blank second row
    // binds nothing, and "Ber*" ends in two percent signs, one from the star and one from "begins
    // with".
    EXPECT_EQ(file.Values, (QVariantList{5, u'%' + hostile + u'%', QStringLiteral("Ber%%")}));
    EXPECT_FALSE(file.Sql.contains(QStringLiteral("DROP")));
    EXPECT_TRUE(file.Sql.contains(QStringLiteral("(CName LIKE ? AND ACity LIKE ?)")));
    // Two conditions need one OR between them; the blank row must not leave a second.
    EXPECT_EQ(buildFileSearch(rows, false, 5).Sql.count(QStringLiteral(" OR ")), 1);

    // Without a term the file's statement has only the contact-type condition, the server's none at all.
    const QList<TSearchRow> empty = {{0, 1, QString()}};
    EXPECT_EQ(buildFileSearch(empty, false, 31).Values, QVariantList{31});
    EXPECT_FALSE(buildFileSearch(empty, false, 31).Sql.contains(QStringLiteral("LIKE")));
    const TSearchStatement server = buildServerSearch(empty, false, QStringLiteral("SELECT * FROM v"));
    // Unlike the file's statement, the server's binds no contact-type mask, so two terms give two
    // values below.
    EXPECT_TRUE(server.Values.isEmpty());
    EXPECT_FALSE(server.Sql.contains(QStringLiteral("WHERE")));
    EXPECT_FALSE(server.Sql.contains(QStringLiteral("TOP")));
    EXPECT_TRUE(server.Sql.contains(QStringLiteral("(SELECT * FROM v) AS txxx")));
    EXPECT_EQ(buildServerSearch(rows, false, QStringLiteral("v")).Values.size(), 2);
}

TEST(SearchStatement, ServerResultText)
{
    // The limit itself already counts as capped; 99 is the highest number reported as exact.
    EXPECT_EQ(serverResultText(100), QStringLiteral("Only the first 100 results shown"));
    EXPECT_EQ(serverResultText(99), QStringLiteral("99 results"));
    EXPECT_EQ(serverResultText(0), QStringLiteral("0 results"));
}

TEST(SearchGrid, MergeKeyKeepsNeighbouringTextsApart)
{
    // Joined with a plain ";", both pairs would read "A;;B" and two different records would merge
    // into one.
    EXPECT_NE(mergeKey({"A;", "B"}), mergeKey({"A", ";B"}));
    EXPECT_NE(mergeKey({"1:A", ""}), mergeKey({"", "1:A"}));
    EXPECT_NE(mergeKey({"", ""}), mergeKey({""}));
    EXPECT_EQ(mergeKey({"A", "B"}), mergeKey({"A", "B"}));

    const QList<QStringList> records = {{"A;", "B"}, {"A", ";B"}, {"A;", "B"}, {"", ""}, {"A", ";B"}, {"", ""}};
    // The first index of each distinct record is kept, in order: 2 repeats 0, 4 repeats 1 and 5
    // repeats 3.
    EXPECT_EQ(mergedRecords(records), (QList<int>{0, 1, 3}));
    EXPECT_TRUE(mergedRecords({}).isEmpty());
}

TEST(SearchGrid, WidthsShareTheLeftOverInExactIntegers)
{
    struct Case {
        const char* name;
        QList<int> natural;
        int client;
        int line;
        QList<int> widths;
    };
    // Each column takes the remaining surplus divided by the columns still to serve, so rounding
    // loses no pixel. Without lines, 25 - 20 = 5 gives 5/2 = 2 and then 3, hence 12 and 13. With
    // no surplus the natural widths stay.
    const Case cases[] = {
        // 400 - 3 lines - 180 = 217: 217/3 = 72, 145/2 = 72, the last takes 73.
        {"three columns", {50, 60, 70}, 400, 1, {122, 132, 143}},
        {"one column takes all", {30}, 100, 1, {99}},
        {"exactly full", {50, 48}, 100, 1, {50, 48}},
        {"too narrow", {300, 300}, 200, 1, {300, 300}},
        {"no lines", {10, 10}, 25, 0, {12, 13}},
        {"no columns", {}, 500, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shareColumnWidths(c.natural, c.client, c.line), c.widths) << c.name;
    // A column takes its text width plus 8 but at least 30: 22 + 8 = 30, 23 + 8 = 31.
    EXPECT_EQ(naturalColumnWidth(0), 30);
    EXPECT_EQ(naturalColumnWidth(22), 30);
    EXPECT_EQ(naturalColumnWidth(23), 31);
}

TEST(SearchGrid, SortPutsEmptyTextsLastAndKeepsEqualOnesInOrder)
{
    // The comparison follows the user's locale: in German "Ä" sorts with "A".
    const QLocale before;
    // The default locale is shared by the whole process, so it is put back at the end for the
    // other tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList texts = {"b", "", "Äpfel", "a", "c", "A", ""};
    // "a" and "A" compare as equal and stay in their order, 3 before 5. Descending order does not
    // reverse such ties, and the empty texts 1 and 6 stay last both ways.
    EXPECT_EQ(sortedOrder(texts, true), (QList<int>{3, 5, 2, 0, 4, 1, 6}));
    EXPECT_EQ(sortedOrder(texts, false), (QList<int>{4, 0, 2, 3, 5, 1, 6}));
    EXPECT_TRUE(sortedOrder({}, true).isEmpty());
    QLocale::setDefault(before);
}

} // namespace
