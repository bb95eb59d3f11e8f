#pragma once
// RecentList: a most-recent-first list kept in the registry as numbered values of one settings section
// ("recentdb0" ... of the contact databases, "PrjState0" ... of the project states). Reading skips empty values;
// writing writes every number, empty where the list is shorter, so an older, longer list leaves nothing behind.
// Used by the settings dialog's and the Organizer dialog's logic; depends on the registry settings store.

#include <QString>
#include <QStringList>

class TAppRegistry;

namespace recentlist {

// The values pPrefix + 0 to pPrefix + (pCount - 1) of pSection that are not empty, in that order.
QStringList read(TAppRegistry& pReg, const QString& pSection, const QString& pPrefix, int pCount);
// All pCount values: the first pCount entries of pList, empty values for the rest.
void write(TAppRegistry& pReg, const QString& pSection, const QString& pPrefix, int pCount, const QStringList& pList);

} // namespace recentlist
