/*
 * Fills a pattern in one pass, looking one character ahead at each percent sign; the only state is
 * the index of the next argument.
 */
#include "contacts/io/rvlnFormat.h"

namespace rvln {

QString formatMessage(const QString& pPattern, const QStringList& pArgs)
{
    QString result;
    result.reserve(pPattern.size() + 16);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pPattern.size(); ++i) {
        const QChar c = pPattern[i];
        if (c == u'%' && i + 1 < pPattern.size()) {
            const QChar kind = pPattern[i + 1];
            if (kind == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if ((kind == u's' || kind == u'd') && next < pArgs.size()) {
                result += pArgs[next++];
                ++i;
                continue;
            }
        }
        // A "%" at the very end or before another letter is copied too. Example: "%s of %d" with
        // the single argument "3" gives "3 of %d".
        result += c;
    }
    return result;
}

} // namespace rvln
