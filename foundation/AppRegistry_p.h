#pragma once
// The read and compare-before-write steps shared by TAppRegistry's typed getters and setters in AppRegistry.cpp
// (settings) and AppRegistryForms.cpp (values of a form), so both halves of the store keep one rule: a value that
// already reads the same is not written again, only a real write notifies SettingsChanged_DP, and a value that is
// missing or of another type reads as the caller's default. Private to those two sources; no Qt Widgets.

#include "foundation/AppRegistry.h"

#include <QString>

namespace appregistry {

inline const QString kSetDataFailed = QStringLiteral("Failed to set data for '%1'");

// Tells SettingsChanged_DP's listeners that pStore was written; they receive the store itself.
inline void notifyWritten(TAppRegistry& pStore)
{
    pStore.SettingsChanged_DP().callDispProcs(static_cast<void*>(&pStore));
}

// Runs on the key the caller has just opened (pOpened false: it could not be opened or created), closes it and
// notifies after a write. pSame tells whether the stored value already reads as the new one; pWrite stores it.
// Both may throw ERegistryException; failures are shown through showRegError unless pQuiet. True when the value
// now holds what was asked.
template <class Same, class Write>
bool storeIfChanged(TAppRegistry& pStore, bool pOpened, bool pQuiet, Same&& pSame, Write&& pWrite)
{
    TRegistry& registry = pStore.Registry();
    if (!pOpened) {
        if (!pQuiet)
            pStore.showRegError(kSetDataFailed.arg(registry.currentPath()));
        registry.closeKey();
        return false;
    }
    bool written = false;
    bool stored = true;
    try {
        if (!pSame()) {
            pWrite();
            written = true;
        }
    } catch (const ERegistryException& e) {
        if (!pQuiet)
            pStore.showRegError(e.message());
        stored = false;
    }
    registry.closeKey();
    if (written)
        notifyWritten(pStore);
    return stored;
}

// Whether the open key's value pName is text (plain or expandable) that reads as pValue.
inline bool holdsText(const TRegistry& pRegistry, const QString& pName, const QString& pValue)
{
    const TRegDataType type = pRegistry.getDataType(pName);
    const bool isText = type == TRegDataType::rdString || type == TRegDataType::rdExpandString;
    return isText && pRegistry.readString(pName) == pValue;
}

// The value pName of the key pOpen opens, read by pRead; pDef when the key or the value is missing or the value
// does not read as T. Closes the key.
template <class T, class Open>
T readOrDefault(TRegistry& pRegistry, Open&& pOpen, const QString& pName, const T& pDef,
                T (TRegistry::*pRead)(const QString&) const)
{
    T result = pDef;
    try {
        if (pOpen() && pRegistry.valueExists(pName))
            result = (pRegistry.*pRead)(pName);
    } catch (const ERegistryException&) {
        result = pDef;
    }
    pRegistry.closeKey();
    return result;
}

} // namespace appregistry
