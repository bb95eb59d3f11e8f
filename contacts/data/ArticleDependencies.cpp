/*
 * Converts article dependency texts between the editor's one item per line and the stored lists,
 * using the shared list functions for splitting and joining.
 */
#include "contacts/data/ArticleDependencies.h"

#include "contacts/data/DiscountMatch.h"
#include "contacts/db/rvln_util.h"

#include <QStringList>

namespace discount {

QString trimDependency(const QString& pText)
{
    return rvln::trimBlanks(pText);
}

QString dependencyListOfLines(const QString& pLines)
{
    QStringList items;
    for (const QString& line : pLines.split(u'\n')) {
        // Trimming has to come before the empty test, so that a line of blanks is dropped: "A1 ",
        // "  " and "B2" leave the items "A1" and "B2".
        const QString item = trimDependency(line);
        if (!item.isEmpty())
            items << item;
    }
    return joinCommaList(items);
}

QString articleSpecLines(const QString& pStored)
{
    return splitArticleSpecList(pStored).join(u'\n');
}

QString articleFeatureLines(const QString& pStored)
{
    return splitCommaList(pStored).join(u'\n');
}

} // namespace discount
