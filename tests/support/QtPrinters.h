#pragma once
// Readable Qt texts in GoogleTest's failure messages. Any test program that compares QStrings includes this
// instead of writing its own printer; needs QtCore only.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& pText, std::ostream* pOut)
{
    *pOut << '"' << pText.toStdString() << '"';
}

#include <QStringList>

inline void PrintTo(const QStringList& pTexts, std::ostream* pOut)
{
    *pOut << '{';
    for (qsizetype i = 0; i < pTexts.size(); ++i) {
        if (i > 0)
            *pOut << ", ";
        PrintTo(pTexts[i], pOut);
    }
    *pOut << '}';
}
