/*
 * Finds switches in a command line and cuts out the value behind them. hasSwitch and
 * getSwitchValue both take the process command line in place of an empty one and search with
 * findSwitch; getSwitchValue then runs nextToken on the text after the switch.
 */
#include "foundation/fCmdLine.h"

#include "foundation/ModuleProfile.h"
#include "platform/sys/process.h"

#include <stdexcept>

namespace {

// Index in pCmdLine where the switch word starts, -1 when absent.
qsizetype findSwitch(const QString& pSwitch, const QString& pCmdLine, bool pIgnoreCase)
{
    if (pSwitch.isEmpty())
        return -1;
    // The added blanks let a switch at either end match as a whole word. In "app -x 5" the word "
    // -x " is found at 4 in the padded text, and "-x" starts at 4 in the unpadded one.
    const QString padded = QLatin1Char(' ') + pCmdLine + QLatin1Char(' ');
    const QString word = QLatin1Char(' ') + pSwitch + QLatin1Char(' ');
    const qsizetype at = padded.indexOf(word, 0, pIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at; // the leading blank of the padded text shifts the index onto the switch itself
}

QString commandLineOr(const QString& pCmdLine)
{
    return pCmdLine.isEmpty() ? processCommandLine() : pCmdLine;
}

bool isSeparator(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QString processCommandLine()
{
    return QString::fromStdString(platform::sys::processCommandLine());
}

bool hasSwitch(const QString& pSwitch, const QString& pCmdLine, bool pIgnoreCase)
{
    return findSwitch(pSwitch, commandLineOr(pCmdLine), pIgnoreCase) >= 0;
}

QString nextToken(const QString& pText, qsizetype* pEnd)
{
    const qsizetype n = pText.size();
    qsizetype i = 0;
    for (;;) {
        // Code 0 is not skipped here but does end a token, so text starting with it gives an empty
        // token and an end index of 0.
        if (i < n && pText[i].unicode() >= 1 && pText[i].unicode() <= 32)
            ++i;
        else if (i + 1 < n && pText[i] == u'"' && pText[i + 1] == u'"')
            i += 2;
        else
            break;
    }
    QString token;
    while (i < n && !isSeparator(pText[i])) {
        // Quotes may open in the middle of a token: a"b c"d e gives ab cd and stops at the blank
        // before e.
        if (pText[i] == u'"') {
            const qsizetype close = pText.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? n : close;
            token += pText.mid(i + 1, stop - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            token += pText[i++];
        }
    }
    if (pEnd)
        *pEnd = i;
    return token;
}

QString getSwitchValue(const QString& pSwitch, const QString& pCmdLine, bool pIgnoreCase)
{
    // Checked before the search, so the call throws even when the switch is absent.
    if (!moduleProfile().HasSwitchValue)
        throw std::logic_error("getSwitchValue is not available in this module");
    const QString line = commandLineOr(pCmdLine);
    const qsizetype at = findSwitch(pSwitch, line, pIgnoreCase);
    if (at < 0)
        return QString();
    const QString rest = line.mid(at + pSwitch.size());
    const QString token = nextToken(rest);
    if (!token.isEmpty())
        return token;
    const QString trimmed = rest.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    return blank < 0 ? trimmed : trimmed.left(blank);
}
