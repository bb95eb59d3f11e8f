/*
 * Passes plug-in events to handlers that are looked up at each call, so a handler may be set or
 * replaced up to the moment of its event. An event that finds no handler has no effect. The life
 * of the object ends in finalizePlugin, which a derived destructor may run early; the base
 * destructor's own call then does nothing.
 */
#include "organizer/framework/xqb_baseplugin.h"

#include <exception>

TXQBBasePlugin::TXQBBasePlugin() = default;

TXQBBasePlugin::~TXQBBasePlugin()
{
    finalizePlugin();
}

void TXQBBasePlugin::notifyPluginInitialized()
{
    if (OnPluginInitialized)
        OnPluginInitialized(this);
    else if (ClassOnPluginInitialized)
        ClassOnPluginInitialized(this);
}

void TXQBBasePlugin::selectionChanged()
{
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TXQBBasePlugin::addTableItem(const QString& pItemId, const QString& pBeforeId)
{
    if (OnAddTableItem)
        OnAddTableItem(pItemId, pBeforeId);
}

void TXQBBasePlugin::addTreeItem(const QString& pItemId, const QString& pFatherId, const QString& pBeforeId)
{
    if (OnAddTreeItem)
        OnAddTreeItem(pItemId, pFatherId, pBeforeId);
}

void TXQBBasePlugin::updateItem(const QString& pItemId, int pFlags)
{
    if (OnUpdateItem)
        OnUpdateItem(pItemId, pFlags);
}

bool TXQBBasePlugin::doActionExecute(const QString& pActionKey)
{
    // A false from the instance handler is final; the class-level handler is not asked after it.
    if (OnActionExecute)
        return OnActionExecute(pActionKey);
    if (ClassOnActionExecute)
        return ClassOnActionExecute(pActionKey);
    return false;
}

void TXQBBasePlugin::finalizePlugin() noexcept
{
    if (FFinalized)
        return;
    // Set before the handler runs, so a nested call made from it returns at once.
    FFinalized = true;
    try {
        if (OnPluginFinalize)
            OnPluginFinalize(this);
        else if (ClassOnPluginFinalize)
            ClassOnPluginFinalize(this);
    } catch (const std::exception&) {
        // The host is releasing its last reference and has no one to tell; the application reference must
        // still go.
    }
    FApp = nullptr;
}
