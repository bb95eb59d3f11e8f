/*
 * Loads a text file by decoding its bytes and joining the split lines, and saves by splitting
 * again and encoding each line. Both directions share failureText for their exceptions.
 */
#include "foundation/TextFile.h"

#include "foundation/IniText_p.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileUtils.h"
#include "platform/sys/filesave.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

QString failureText(const char* pFormat, const QString& pFileName, const QString& pReason)
{
    return msgDlgTranslate(QString::fromLatin1(pFormat)).arg(QDir::toNativeSeparators(pFileName), pReason);
}

} // namespace

QString loadTextFile(const QString& pFileName)
{
    QFile file(pFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(failureText("Cannot open file \"%1\". %2", pFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own, so without this test a partly read file would pass
    // as complete.
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(failureText("Cannot open file \"%1\". %2", pFileName, file.errorString()));
    TTextEncoding encoding = TTextEncoding::Utf8;
    return splitLines(decodeText(bytes, encoding)).join(u'\n');
}

void saveTextFile(const QString& pFileName, const QString& pText)
{
    QByteArray bytes;
    // Each line gets its own break, so "a" is written as "a\n".
    for (const QString& line : splitLines(pText))
        bytes += line.toUtf8() + '\n';
    QString why;
    if (!platform::sys::saveFileContents(pFileName, bytes, why))
        throw EFCreateError(failureText("Cannot create file \"%1\". %2", pFileName, why));
}
