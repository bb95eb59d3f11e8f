/*
 * Fills message markers in a single pass, so markers inside an inserted argument are not expanded:
 * "%s: 5%%" with "Tax" gives "Tax: 5%".
 */
#include "contacts/runtime/rvlnFormat.h"

namespace rvln {

QString formatText(const QString& pFormat, const QStringList& pArgs)
{
    QString result;
    result.reserve(pFormat.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pFormat.size(); ++i) {
        const QChar c = pFormat[i];
        if (c != u'%' || i + 1 >= pFormat.size()) {
            result += c;
            continue;
        }
        const QChar marker = pFormat[i + 1];
        if (marker == u'%') {
            result += u'%';
            ++i;
        } else if ((marker == u's' || marker == u'd') && next < pArgs.size()) {
            result += pArgs[next++];
            ++i;
        } else {
            // Only the percent sign is copied; the next pass copies the character after it.
            result += c;
        }
    }
    return result;
}

} // namespace rvln
