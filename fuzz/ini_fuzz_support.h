#pragma once
// The INI targets' common view of a file: every section with its values, as the reader's callers see them.

#include "foundation/IniFiles32.h"

#include <QStringList>

namespace fuzzing {

inline QStringList contentOf(TIniFile32& ini)
{
    QStringList content;
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString& section : sections) {
        QStringList values;
        ini.ReadSectionValues(section, values);
        content << QStringLiteral("[") + section + QStringLiteral("]") << values;
    }
    return content;
}

} // namespace fuzzing
