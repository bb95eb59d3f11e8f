#include "foundation/FileDialogFilter.h"

#include <QStringList>

QString qtFileDialogFilter(const QString& pFilter)
{
    const QStringList parts = pFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        const QString& description = parts[i];
        // Qt reads the patterns from the description's parentheses; one that names them already stays as it is.
        if (description.endsWith(u')') && description.contains(u'('))
            filters.append(description.left(description.lastIndexOf(u'(')) + u'(' + patterns + u')');
        else
            filters.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return filters.join(QStringLiteral(";;"));
}
