#pragma once
// rvlnFormat: the contact manager's message patterns with "%s" and "%d" placeholders, filled in order. The
// patterns are the translated texts, so a translation keeps its placeholders where its language needs them.
// Used by the imports, the exports and their windows. QtCore only.

#include <QString>
#include <QStringList>

namespace rvln {

// Replaces each "%s" or "%d" of pPattern, left to right, by the next argument; "%%" gives "%". Placeholders
// beyond the arguments stay as they are; arguments are never scanned for placeholders.
QString formatMessage(const QString& pPattern, const QStringList& pArgs);

} // namespace rvln
