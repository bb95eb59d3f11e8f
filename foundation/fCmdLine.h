#pragma once
// fCmdLine: switch lookup in a command line. Configuration reaches the servers only through switches of the host
// process (or the environment variable the module reads first, see fSystem). A switch is a whole word between
// blanks; the end and the start of the line count as blanks. Depends on QtCore and the process services.

#include <QString>

// The process command line as one text (arguments with blanks in double quotes).
QString processCommandLine();

// True when pSwitch occurs as a whole word in pCmdLine (the process command line when pCmdLine is empty);
// pIgnoreCase compares without regard to letter case.
bool hasSwitch(const QString& pSwitch, const QString& pCmdLine = QString(), bool pIgnoreCase = false);

// The first token of pText: leading characters with codes 1 to 32 and empty pairs of double quotes are skipped,
// then characters are taken up to the next one with a code of 32 or less; a part in double quotes is taken
// without the quotes and may contain blanks (an unclosed quote runs to the end). pEnd := the index after it.
QString nextToken(const QString& pText, qsizetype* pEnd = nullptr);

// The token after the switch, or, when that token is empty, the text up to the next blank; empty when the switch
// is absent or last. With pIgnoreCase the switch is found without regard to case and the value is returned as
// written (a lower-cased value would corrupt paths). Only in modules whose profile has the switch-value routine.
QString getSwitchValue(const QString& pSwitch, const QString& pCmdLine = QString(), bool pIgnoreCase = false);
