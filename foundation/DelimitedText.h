#pragma once
// DelimitedText: the class library's delimited-text form of a string list, used where the system splits a text
// into items (language lists, version texts) and joins items back. Splitting is the loose form: blanks and control
// characters separate items as well as the delimiter, and an item in double quotes stays one item (a doubled
// quote inside stands for one). Joining quotes an item that holds a blank, a control character, a quote or the
// delimiter. Used by cInternat and cGlobal. Depends on QtCore only.

#include <QChar>
#include <QString>
#include <QStringList>

// "a,b c" with "," gives a, b and c; "a,,b" gives a, an empty item and b; a trailing delimiter adds an empty item.
QStringList splitDelimitedText(const QString& pText, QChar pDelimiter);
// The items joined by pDelimiter; a list of one empty item gives two quote characters.
QString joinDelimitedText(const QStringList& pItems, QChar pDelimiter);
