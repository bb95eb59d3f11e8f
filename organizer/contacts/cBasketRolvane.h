#pragma once
// cBasketRolvane: TBasketRolvane, the Organizer's list of contacts (one TBaseContactItem per contact key, in the
// order they were added) and its one client of the contact manager's IRolvane. It moves contacts between the list
// and three stores: the project's document tree ("addresses" and "ActiveContactID" below the plug-in data root),
// the registry (RegRoot\contacts\<key> under HKEY_CURRENT_USER) and the contact manager (search, contact data,
// typed addresses, discounts, text blocks). The contact-manager object is created on first use and kept until
// releaseRolvane or the destructor; the owner must let it go while the COM runtime and the contact manager's
// module are still loaded, so the globals release it at module unload, before the module uninitialises COM.
//
// Used by the globals (its property Rolvane), the controller, the discount application, the contact frames, the
// dialogs, the placeholder expansion and the export. Depends on the contact record, the basket document access,
// the registry accessor, the dialog and translation layers, the COM helpers and the type libraries; no Qt Widgets.
//
// Call order towards IRolvane is part of the contract: selectActiveDB(Database) runs before the search, the
// discount reads and the text manager, never before the contact-data reads (they answer for the contact of the
// last search).

#include "organizer/contacts/cBskContactItem.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "typelibs/Rolvane_TLB.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRecordSet;
class TVANTBasketDOM;
namespace WYICOM {
struct DomNode;
struct Project;
} // namespace WYICOM

// One field of the data-set form of the contacts (see getFieldDef).
enum class TContactFieldType { ftString, ftInteger, ftBoolean, ftMemo };
struct TContactFieldDef {
    QString Name;
    TContactFieldType DataType = TContactFieldType::ftString;
    int Size = 0; // characters, for ftString only
    bool Required = false;
};

class TBasketRolvane {
public:
    // Makes the contact-manager object into pCM (the interface pointer with its own reference). The default
    // creates the registered class through COM activation; tests put a recording object in its place.
    using TRolvaneFactory = std::function<HRESULT(Rolvane::IRolvane** pCM)>;

    TBasketRolvane();
    ~TBasketRolvane();
    TBasketRolvane(const TBasketRolvane&) = delete;
    TBasketRolvane& operator=(const TBasketRolvane&) = delete;

    TVANTBasketDOM* BasketDOM() const { return FBskDOM; }
    void setBasketDOM(TVANTBasketDOM* pValue) { FBskDOM = pValue; }
    const QString& ActiveContactUID() const { return FActiveContactUID; }
    void setActiveContactUID(const QString& pValue) { FActiveContactUID = pValue; }
    const QString& Database() const { return FActiveDB; }
    void setDatabase(const QString& pValue) { FActiveDB = pValue; }
    const QString& RegRoot() const { return FRegRoot; }
    void setRegRoot(const QString& pValue) { FRegRoot = pValue; }
    const QString& Language() const { return FLanguage; }
    void setLanguage(const QString& pValue) { FLanguage = pValue; }

    // ---- the list ----
    void clearContacts();
    // Items that are not fixed lose their data and become non-deviant; fixed items keep theirs.
    void resetContacts();
    // Appends a new item with that key (an existing key is not looked for); the list owns it.
    TBaseContactItem* addContact(const QString& pKey);
    // The first item whose key equals pKey exactly (case-sensitive), or null.
    TBaseContactItem* getContact(const QString& pKey) const;
    // Null for an index outside 0..count()-1.
    TBaseContactItem* getContact(int pIndex) const;
    int count() const { return static_cast<int>(FContacts.size()); }
    // Appends the keys of all items in list order.
    void getContactKeys(QStringList& pKeys) const;

    // ---- the project's document tree (nothing happens without BasketDOM or without a current project) ----
    // Every item below "addresses" (created when missing), then the text of "ActiveContactID".
    void saveAllToDOM();
    // False when there was nowhere to write (no project) or the key cannot be an element name.
    bool saveToDOM(TBaseContactItem& pItem);
    // Only when "addresses" exists: every item, then ActiveContactUID (empty when "ActiveContactID" is missing).
    void loadAllFromDOM();
    void loadFromDOM(TBaseContactItem& pItem);
    // Replaces the list by one item per child element of "addresses", in document order; loads them with pLoad.
    void readContacts(bool pLoad);

    // ---- the registry (nothing happens when the key cannot be opened) ----
    void writeToRegistry(const TBaseContactItem& pItem);
    // Opens the key without creating it: reading never leaves keys behind.
    void readFromRegistry(TBaseContactItem& pItem);

    // ---- the contact manager ----
    // Creates the contact manager into pCM and sets its language. Any failure shows "Could not create contact
    // manager." and gives false; when only the language call failed, pCM already holds the object. The controller
    // uses it for an object of its own.
    bool createRolvane(com::ComPtr<Rolvane::IRolvane>& pCM, const QString& pLang);
    // The search dialog: True when a contact was picked (ActiveContactUID is then its ContactUID). Failures show
    // "Could not get address data from contact server." and give false.
    bool selectFromRvln();
    // The contact of the last search into pItem (its data replaced); false, pItem unchanged, when none was found
    // or any call failed.
    bool readFromRvln(TBaseContactItem& pItem);
    // One typed address of the last search added to pItem (same keys replaced, others kept), which becomes
    // deviant. Errors propagate.
    bool readAddOnsFromRvln(Rolvane::AddressType pType, TBaseContactItem& pItem);
    // The DiscountArray of the active contact's customer discounts, and of the manufacturer's vendor discounts,
    // for the article. Errors propagate.
    com::Variant readDiscounts(const QString& pArticleManufacturerID, const QString& pArticleSeriesID,
                               const QString& pBaseArticleNumber, const QString& pArticleVariantCode);
    com::Variant readVendorDiscounts(const QString& pArticleManufacturerID, const QString& pArticleSeriesID,
                                     const QString& pBaseArticleNumber, const QString& pArticleVariantCode);
    // Errors propagate.
    com::ComPtr<Rolvane::ITextManager> getTextManager();

    // Lets the contact-manager object go; the next contact-manager operation creates a new one.
    void releaseRolvane() { FRvln = nullptr; }
    bool hasRolvane() const { return static_cast<bool>(FRvln); }
    void setRolvaneFactory(TRolvaneFactory pFactory) { FFactory = std::move(pFactory); }

    // ---- further forms ----
    // Appends the fields of the contacts' data-set form: "contactKey", "contactKind", "deviantContact", then the
    // field keys with their sizes, "description" as memo.
    static void getFieldDef(std::vector<TContactFieldDef>& pFieldDefs);
    // One record per item: a deviant item with its own data, any other with the data of the item pDefaultContactKey
    // (skipped when there is none); each record carries the key of the item it stands for.
    void writeContactsToDataSet(TRecordSet& pDataSet, const QString& pDefaultContactKey) const;
    // The host installation's user data (HKCU "Software\Corvath\WYI\XJQ\UserData", never created) into pItem;
    // false, pItem unchanged, when the key is missing.
    static bool readDealerFromBKReg(TBaseContactItem& pItem);
    // The customer number and the address block of the project's settings into pItem. Host failures raise.
    static void readPrjSettings(WYICOM::Project* pProject, TBaseContactItem& pItem);

private:
    // FRvln, created on first use; throws when there is none afterwards (the creation error was shown).
    Rolvane::IRolvane& rolvane();
    // "addresses" below the plug-in data root, created when pCanCreate; empty without BasketDOM or project.
    com::ComPtr<WYICOM::DomNode> addressesNode(bool pCanCreate) const;
    bool saveContactNode(WYICOM::DomNode* pAddresses, TBaseContactItem& pItem);
    void loadContactNode(WYICOM::DomNode* pNode, TBaseContactItem& pItem);
    // RegRoot\contacts\<key>; empty when the item's key cannot name a registry key.
    QString registryPath(const TBaseContactItem& pItem) const;

    TVANTBasketDOM* FBskDOM = nullptr;
    std::vector<std::unique_ptr<TBaseContactItem>> FContacts;
    QString FActiveContactUID;
    QString FActiveDB;
    QString FRegRoot;
    QString FLanguage;
    com::ComPtr<Rolvane::IRolvane> FRvln;
    TRolvaneFactory FFactory;
};
