#pragma once
// cVANTBasketDOM: TVANTBasketDOM, the Organizer's access to its own subtree of the current project's document tree
// (the host keeps one tree per plug-in, addressed by an application key, and saves it with the project). It wraps
// the host's node interfaces with lookups by name, text and attribute operations and slash-separated paths, and
// holds the one table of all paths the Organizer uses in the subtree (OrgPaths).
//
// Used by the globals, the controller, the contact record and list, the text chooser, the export and the legacy
// discounts. Depends on the host library's type library (WYICOM), the host application's (XQBServer) and the COM
// helpers; no Qt Widgets. The plug-in data root is looked up anew on every call that needs it, never cached.
//
// Failure policy: a failing host call throws com::EOleException; nothing here catches it. Without a current project
// (or without the settings interface that holds the plug-in data) there is no root: operations with a null parent
// find nothing, create nothing and clear nothing.

#include "platform/com/ComPtr.h"
#include "typelibs/WYICOM_TLB.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>

#include <vector>

// Every path of the Organizer's subtree, spelt as stored in existing projects (misspellings included).
namespace OrgPaths {
// Project dates ("text": the user locale's short date; "value": "yyyy-mm-dd") and state.
inline const QString ProjectDateText = QStringLiteral("/project/date/text");
inline const QString ProjectDateValue = QStringLiteral("/project/date/value");
inline const QString OrderDateText = QStringLiteral("/project/orderdate/text");
inline const QString OrderDateValue = QStringLiteral("/project/orderdate/value");
inline const QString DeliveryDateText = QStringLiteral("/project/deliverydate/text");
inline const QString DeliveryDateValue = QStringLiteral("/project/deliverydate/value");
inline const QString ProjectStateText = QStringLiteral("/project/projectstate/text");
// Container of the project's contacts: one element per contact key, one child per field key.
inline const QString Addresses = QStringLiteral("/addresses");
inline const QString AddressesNode = QStringLiteral("addresses");
// E-mail of the account contact, read by the e-mail action.
inline const QString AccountEmail = QStringLiteral("/addresses/account/email");
// The active contact's UID, a child of the subtree's root beside "addresses".
inline const QString ActiveContactID = QStringLiteral("/ActiveContactID");
inline const QString ActiveContactIDNode = QStringLiteral("ActiveContactID");
// Front and end texts with placeholders as edited, and expanded.
inline const QString FrontTextPh = QStringLiteral("/texts/front_text_ph");
inline const QString EndTextPh = QStringLiteral("/texts/end_text_ph");
inline const QString FrontText = QStringLiteral("/texts/front_text");
inline const QString EndText = QStringLiteral("/texts/end_text");
// Header discounts of older versions; the first name is misspelt in every stored project.
inline const QString CalcDiscounts = QStringLiteral("/calc_disounts");
inline const QString CalcTotal = QStringLiteral("/calc_total");
inline const QString CalcDiscountsNode = QStringLiteral("calc_disounts");
inline const QString CalcTotalNode = QStringLiteral("calc_total");
} // namespace OrgPaths

// True for a name the host accepts as an element name (an XML 1.0 Name).
bool isXmlName(const QString& pName);

class TVANTBasketDOM {
public:
    explicit TVANTBasketDOM(const QString& pAppKey = QString());
    ~TVANTBasketDOM();
    TVANTBasketDOM(const TVANTBasketDOM&) = delete;
    TVANTBasketDOM& operator=(const TVANTBasketDOM&) = delete;

    // The host application; one reference is held until another is set or the object goes.
    XQBServer::XQSApplication* Basket() const { return FApp.get(); }
    void setBasket(XQBServer::XQSApplication* pApp) { FApp = com::ComPtr<XQBServer::XQSApplication>(pApp); }
    const QString& AppKey() const { return FAppKey; }
    void setAppKey(const QString& pAppKey) { FAppKey = pAppKey; }

    // The root of the plug-in's subtree in the current project; empty when there is none.
    com::ComPtr<WYICOM::DomNode> PluginDataRoot() const;

    // Removes every child of the root (when there is one).
    void clearAll();
    // Removes the first child of pNode until none is left.
    void clearNode(WYICOM::DomNode* pNode);

    // The first child, in child order, whose name equals pTagName ignoring case; empty when none.
    com::ComPtr<WYICOM::DomNode> findFirstNode(WYICOM::DomNode* pParent, const QString& pTagName);
    // The first child whose name contains pTagName (case-sensitive, anywhere in the name).
    com::ComPtr<WYICOM::DomNode> findNodeStartsWith(WYICOM::DomNode* pParent, const QString& pTagName);

    // Empty for a null node, a node without attributes or without that attribute.
    QString getNodeAttr(WYICOM::DomNode* pNode, const QString& pAttrName);
    // Throws for a node that is no element; nothing for a null node or one without attribute map.
    void setNodeAttr(WYICOM::DomNode* pNode, const QString& pAttrName, const QString& pAttrVal);

    // pDefault for a null node or one without children; else the data of its character-data children in order
    // (empty when there is none).
    QString getNodeText(WYICOM::DomNode* pNode, const QString& pDefault);
    // Replaces all children of pNode by one text node holding pText and returns it; nothing for a null node.
    com::ComPtr<WYICOM::DomCharacterData> setNodeText(WYICOM::DomNode* pNode, const QString& pText);
    // Appends a new element (with a text child when pText is not empty) and returns it; empty without parent and
    // root.
    com::ComPtr<WYICOM::DomNode> addNode(WYICOM::DomNode* pParent, const QString& pTagName, const QString& pText);
    // findFirstNode, then setNodeText on it (an empty text still makes one empty text node), else addNode.
    com::ComPtr<WYICOM::DomNode> setNode(WYICOM::DomNode* pParent, const QString& pTagName, const QString& pText);

    // Follows "/a/b/c" from pRoot (null: the plug-in data root), names matched ignoring case, missing ones
    // created with the path's spelling when pCanCreate is set. A query without leading "/" gives pRoot itself;
    // "/" gives pRoot; a missing step without pCanCreate gives an empty result.
    com::ComPtr<WYICOM::DomNode> queryNode(const QString& pQuery, WYICOM::DomNode* pRoot, bool pCanCreate);
    // queryNode without creating; the found node's text (default empty) into pResult and true, else false and
    // pResult unchanged.
    bool query(const QString& pQuery, WYICOM::DomNode* pRoot, QString& pResult);

    // Helpers for callers that walk a node's children.
    static QString nodeName(WYICOM::DomNode* pNode);
    static std::vector<com::ComPtr<WYICOM::DomNode>> childNodes(WYICOM::DomNode* pNode);

private:
    // pParent itself, or the plug-in data root for a null parent.
    com::ComPtr<WYICOM::DomNode> parentOrRoot(WYICOM::DomNode* pParent) const;

    com::ComPtr<XQBServer::XQSApplication> FApp;
    QString FAppKey;
};
