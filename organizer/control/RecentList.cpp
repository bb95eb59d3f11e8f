/*
 * Maps a string list to numbered registry values and back, numbering from 0.
 */
#include "organizer/control/RecentList.h"

#include "foundation/AppRegistry.h"

namespace recentlist {

QStringList read(TAppRegistry& pReg, const QString& pSection, const QString& pPrefix, int pCount)
{
    QStringList list;
    for (int k = 0; k < pCount; ++k) {
        // Gaps close up on reading: "a", empty, "c" gives "a", "c", so a list index need not match
        // the stored number.
        const QString value = pReg.getSettingKeyDef(pSection, pPrefix + QString::number(k), QString());
        if (!value.isEmpty())
            list.append(value);
    }
    return list;
}

void write(TAppRegistry& pReg, const QString& pSection, const QString& pPrefix, int pCount, const QStringList& pList)
{
    for (int k = 0; k < pCount; ++k)
        pReg.setSettingKey(pSection, pPrefix + QString::number(k), k < pList.size() ? pList[k] : QString());
}

} // namespace recentlist
