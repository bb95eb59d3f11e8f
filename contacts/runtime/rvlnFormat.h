#pragma once
// rvlnFormat: the contact manager's messages keep the "%s" and "%d" markers of their catalogue texts (translators
// see the same markers as the original), so they are filled here: each marker, left to right, takes the next
// argument; "%%" is a percent sign. Markers without an argument stay as they are. QtCore only.

#include <QString>
#include <QStringList>

namespace rvln {

QString formatText(const QString& pFormat, const QStringList& pArgs);

inline QString formatText(const QString& pFormat, const QString& pArg)
{
    return formatText(pFormat, QStringList{pArg});
}

inline QString formatText(const QString& pFormat, qint64 pNumber)
{
    return formatText(pFormat, QStringList{QString::number(pNumber)});
}

} // namespace rvln
