#pragma once
// Whole-document comparison for GoogleTest: two texts (a saved file, an export, an XML tree) compared line by line,
// and on a difference the first line that differs, with its number and both lines, in place of two pages of text.
// Use as EXPECT_PRED_FORMAT2(testenv::sameDocument, expected, actual). Byte arrays are read as UTF-8; a line's "\r"
// is shown as \r, so a line-ending difference is visible. Needs QtCore and GoogleTest only.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

namespace testenv {

namespace detail {

inline std::string shownLine(const QStringList& pLines, qsizetype pIndex)
{
    if (pIndex >= pLines.size())
        return "(no such line: the document ends before it)";
    QString line = pLines[pIndex];
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return '"' + line.toStdString() + '"';
}

} // namespace detail

inline ::testing::AssertionResult sameDocument(const char* pExpectedExpr, const char* pActualExpr,
                                               const QString& pExpected, const QString& pActual)
{
    if (pExpected == pActual)
        return ::testing::AssertionSuccess();
    const QStringList expected = pExpected.split(QLatin1Char('\n'));
    const QStringList actual = pActual.split(QLatin1Char('\n'));
    qsizetype line = 0;
    const qsizetype common = std::min(expected.size(), actual.size());
    while (line < common && expected[line] == actual[line])
        ++line;
    return ::testing::AssertionFailure()
           << pActualExpr << " differs from " << pExpectedExpr << " first in line " << line + 1 << " (of "
           << expected.size() << " expected, " << actual.size() << " actual):\n  expected: "
           << detail::shownLine(expected, line) << "\n  actual:   " << detail::shownLine(actual, line);
}

inline ::testing::AssertionResult sameDocument(const char* pExpectedExpr, const char* pActualExpr,
                                               const QByteArray& pExpected, const QByteArray& pActual)
{
    if (pExpected == pActual)
        return ::testing::AssertionSuccess();
    const QString expected = QString::fromUtf8(pExpected);
    const QString actual = QString::fromUtf8(pActual);
    if (expected == actual)
        return ::testing::AssertionFailure() << pActualExpr << " differs from " << pExpectedExpr
                                             << " only in bytes that are no UTF-8";
    return sameDocument(pExpectedExpr, pActualExpr, expected, actual);
}

} // namespace testenv
