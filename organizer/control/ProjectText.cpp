/*
 * Stores a chooser's text in the project document in two forms, typed and expanded, and reads it
 * back. Both functions first ask the basket manager whether a basket is there, then look for the
 * store node below the plug-in data root; only storing creates it.
 */
#include "organizer/control/ProjectText.h"

#include "organizer/contacts/TextPlaceholders.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/framework/global.h"

namespace projecttext {

void storeText(const TORGGlobal& pGlobal, const TProjectTextKeys& pKeys, const QString& pTyped)
{
    if (!pGlobal.BskMan()->checkBasket())
        return;
    TVANTBasketDOM& dom = *pGlobal.BskDOM();
    const com::ComPtr<WYICOM::DomNode> root = dom.PluginDataRoot();
    if (!root)
        return;
    // Searching before adding lets repeated stores reuse one node instead of adding another with
    // the same path.
    com::ComPtr<WYICOM::DomNode> node = dom.findFirstNode(root.get(), pKeys.StorePath);
    if (!node)
        node = dom.addNode(root.get(), pKeys.StorePath, QString());
    if (!node)
        return;
    dom.setNode(node.get(), pKeys.StoreKeyPH, pTyped);
    // The expansion is done now, from the current contacts and document, so a later change to them
    // shows in this copy only after the text is stored again.
    dom.setNode(node.get(), pKeys.StoreKey, expandTextPlaceholders(pTyped, *pGlobal.Rolvane(), dom));
}

std::optional<QString> loadText(const TORGGlobal& pGlobal, const TProjectTextKeys& pKeys)
{
    if (!pGlobal.BskMan()->checkBasket())
        return std::nullopt;
    TVANTBasketDOM& dom = *pGlobal.BskDOM();
    QString text;
    const com::ComPtr<WYICOM::DomNode> root = dom.PluginDataRoot();
    com::ComPtr<WYICOM::DomNode> node;
    if (root)
        node = dom.findFirstNode(root.get(), pKeys.StorePath);
    // With a host attached, a missing root or store node gives the empty text, which callers can
    // tell apart from nullopt.
    if (!node)
        return text;
    if (const auto typed = dom.findFirstNode(node.get(), pKeys.StoreKeyPH))
        text = dom.getNodeText(typed.get(), QString());
    // An empty typed text counts as missing, so a project holding only the expanded form still
    // shows something.
    if (text.isEmpty())
        if (const auto expanded = dom.findFirstNode(node.get(), pKeys.StoreKey))
            text = dom.getNodeText(expanded.get(), QString());
    return text;
}

} // namespace projecttext
