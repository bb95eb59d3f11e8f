#include "contacts/data/ArticleDependencies.h"

#include "contacts/data/DiscountMatch.h"

#include <QStringList>

namespace discount {

QString trimDependency(const QString& pText)
{
    qsizetype start = 0;
    qsizetype end = pText.size();
    while (start < end && pText[start].unicode() <= u' ')
        ++start;
    while (end > start && pText[end - 1].unicode() <= u' ')
        --end;
    return pText.mid(start, end - start);
}

QString dependencyListOfLines(const QString& pLines)
{
    QStringList items;
    for (const QString& line : pLines.split(u'\n')) {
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
