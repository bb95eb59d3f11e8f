#pragma once
// MemoryOutlookSource: a contact source whose items are records held in memory, each a map of property names to
// values (QString for text, an integer for numbers, QDate or QDateTime for dates). It answers only the name space
// "MAPI" and the contacts folder, records every call in order, and can be told to fail where the real program
// may fail (creation, an item) or to change its folder between two passes, so the import's handling of each case
// can be shown without the mail program. QtCore only.

#include "contacts/io/OutlookSource.h"

#include <QList>
#include <QStringList>
#include <QVariantHash>

#include <functional>

namespace rvln {

class MemoryOutlookSource : public IOutlookSource {
public:
    // The folder's items, in folder order.
    QList<QVariantHash> Contacts;
    // createApplication fails, as when the program is not installed.
    bool FailCreate = false;
    // Item(FailAtItem) fails (0: none does).
    int FailAtItem = 0;
    // Called at each Items() with its number (1 for the first pass), before the items are taken.
    std::function<void(int pCall)> OnItems;
    // "createApplication", "GetNamespace(MAPI)", "Logon", "GetDefaultFolder(10)", "Items", "Count", "Item(3)",
    // "Logoff": every call, in order.
    QStringList Calls;

    std::unique_ptr<IOutlookApplication> createApplication() override;

private:
    friend class MemoryOutlookObjects;
    int FItemsCalls = 0;
};

} // namespace rvln
