#pragma once
// The four article-dependency texts of a discount as the article dependencies editor shows and returns them: the
// manufacturer and program as single texts, the base article patterns and the variant codes one item per line.
// Lines become the stored comma list and stored lists become lines exactly as the discount matching reads them,
// so a list written here and loaded back shows the same lines, and an older ";" list of base article patterns
// shows one pattern per line. Used by the article dependencies dialog. Pure logic on QtCore: no widgets.

#include <QString>

namespace discount {

// The text with blanks and control characters at both ends removed.
QString trimDependency(const QString& pText);

// The lines of a multi-line editor, each trimmed, the then empty ones dropped, as a comma list.
QString dependencyListOfLines(const QString& pLines);
// A stored base-article list one pattern per line, cut where the matching cuts it (at "," and ";").
QString articleSpecLines(const QString& pStored);
// A stored variant-code list one code per line (the comma form).
QString articleFeatureLines(const QString& pStored);

} // namespace discount
