/*
 * Holds contact items in memory and copies them to and from the project's document tree, the
 * registry and the contact manager, with one-way reads from the host's user data and project
 * settings. Document operations first go through addressesNode, which yields nothing without a
 * project. Contact-manager operations go through rolvane(), which creates the shared object on
 * demand. A search leaves its pick in FActiveContactUID, which readDiscounts passes on and the
 * document tree stores. Each item's deviant flag, set by readAddOnsFromRvln and cleared on reset,
 * decides whose data writeContactsToDataSet exports.
 */
#include "organizer/contacts/cBasketRolvane.h"

#include "foundation/RegistryAccess.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "organizer/contacts/RecordSet.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "platform/com/SafeArrayView.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "platform/com/combase.h"
#include "platform/win/winuser.h"
#include "typelibs/WYICOM_TLB.h"

#include <QList>
#include <QPair>

#include <cstdint>

using com::BStr;
using com::ComPtr;
using com::OleCheck;
using com::toBStr;
using com::toQString;
using Rolvane::IRolvane;

namespace {

const QString kContactsKey = QStringLiteral("contacts");
const QString kDealerKey = QStringLiteral("\\Software\\Corvath\\WYI\\XJQ\\UserData");

using TContactPairs = QList<QPair<QString, QString>>;

// The rows of a ContactDataArray: dimension 1 the rows, columns 1 (key) and 2 (value) of dimension 2. Anything
// else is refused before a single pair is taken, so a malformed answer never leaves a contact half filled.
TContactPairs contactPairs(const com::Variant& pData)
{
    // The loop takes its row limits from the array itself, so it does not matter whether rows
    // count from 0 or 1. Bounds 1 to 3 give three pairs; an upper bound below the lower one gives
    // an empty list, which is no error.
    const com::SafeArrayView rows = com::SafeArrayView::of(pData);
    if (rows.dims() != 2)
        throw com::EOleException(DISP_E_TYPEMISMATCH, u"The contact data is no two-dimensional array.");
    TContactPairs pairs;
    for (LONG r = rows.lowerBound(1); r <= rows.upperBound(1); ++r)
        pairs.append({toQString(rows.text({r, 1})), toQString(rows.text({r, 2}))});
    return pairs;
}

// The search dialog's owner: the window holding the focused control. Without focus the class library took its
// hidden application window; the module has none of its own, so the dialog then goes without an owner (0).
std::uint32_t searchParentWindow()
{
    // Window handles fit in 32 bits (the interface passes them so).
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetFocus()));
}

// Reads one text property through a pointer to the getter, so the same error check serves each
// settings interface. The BStr owns the returned string, and a failed HRESULT throws before
// anything is converted.
template <class Interface>
QString hostText(Interface* pObject, HRESULT (Interface::*pGetter)(BSTR*))
{
    BStr value;
    OleCheck((pObject->*pGetter)(value.put()));
    return toQString(value);
}

} // namespace

TBasketRolvane::TBasketRolvane() = default;

TBasketRolvane::~TBasketRolvane()
{
    // Runs before any member is destroyed. Left to the implicit order, FFactory, declared last,
    // would go before the object it may have made.
    releaseRolvane();
}

// ---- the list ----

void TBasketRolvane::clearContacts()
{
    // The list owns its items, so pointers handed out earlier by addContact or getContact dangle
    // after this.
    FContacts.clear();
}

void TBasketRolvane::resetContacts()
{
    for (const auto& item : FContacts) {
        if (item->FixedContact())
            continue;
        item->resetData();
        // With the flag cleared, writeContactsToDataSet exports the default contact's data for
        // this item instead of its own, now reset, fields.
        item->setDeviantContact(false);
    }
}

// The returned pointer stays valid while further contacts are added: the vector may move its
// unique_ptrs, but the items themselves stay where they are on the heap.
TBaseContactItem* TBasketRolvane::addContact(const QString& pKey)
{
    auto item = std::make_unique<TBaseContactItem>();
    item->setContactKey(pKey);
    FContacts.push_back(std::move(item));
    return FContacts.back().get();
}

TBaseContactItem* TBasketRolvane::getContact(const QString& pKey) const
{
    // The search stops at the first match, so a later item with the same key can be reached only
    // by index or by iterating.
    for (const auto& item : FContacts)
        if (item->ContactKey() == pKey)
            return item.get();
    return nullptr;
}

TBaseContactItem* TBasketRolvane::getContact(int pIndex) const
{
    // The check must come before the cast below, where -1 would turn into a huge unsigned index.
    if (pIndex < 0 || pIndex >= count())
        return nullptr;
    return FContacts[static_cast<std::size_t>(pIndex)].get();
}

void TBasketRolvane::getContactKeys(QStringList& pKeys) const
{
    for (const auto& item : FContacts)
        pKeys.append(item->ContactKey());
}

// ---- the document tree ----

ComPtr<WYICOM::DomNode> TBasketRolvane::addressesNode(bool pCanCreate) const
{
    // Callers rely on this check: a non-null result proves that FBskDOM is set, so they use it
    // without testing it again.
    if (!FBskDOM)
        return {};
    const ComPtr<WYICOM::DomNode> root = FBskDOM->PluginDataRoot();
    if (!root)
        return {};
    // Loading passes false and takes the plain search, so reading a project does not add an
    // "addresses" element to it; only the save paths ask for creation.
    return pCanCreate ? FBskDOM->queryNode(OrgPaths::Addresses, root.get(), true)
                      : FBskDOM->findFirstNode(root.get(), OrgPaths::AddressesNode);
}

bool TBasketRolvane::saveContactNode(WYICOM::DomNode* pAddresses, TBaseContactItem& pItem)
{
    // A configured key that is no element name would make the host refuse the element halfway through a save.
    if (!TBaseContactItem::isStorableKey(pItem.ContactKey())) {
        appLog(QStringLiteral("Contact key '%1' is no valid element name; the contact is not stored in the project")
                   .arg(pItem.ContactKey()),
               omtWarning);
        return false;
    }
    // An existing element is reused but emptied first; otherwise fields the contact no longer has
    // could survive from the previous save and come back on the next load.
    ComPtr<WYICOM::DomNode> node = FBskDOM->findFirstNode(pAddresses, pItem.ContactKey());
    if (node)
        FBskDOM->clearNode(node.get());
    else
        node = FBskDOM->addNode(pAddresses, pItem.ContactKey(), QString());
    if (!node)
        return false;
    pItem.saveToDOM(*FBskDOM, node.get());
    return true;
}

// Accepts two kinds of node: the contact's own element, as readContacts passes it, or the parent
// "addresses", as loadAllFromDOM and loadFromDOM pass it. The comparison of node name and key
// tells them apart.
void TBasketRolvane::loadContactNode(WYICOM::DomNode* pNode, TBaseContactItem& pItem)
{
    // The reset comes before the search, so a contact with no element in this project ends up
    // reset instead of keeping data from the project loaded before.
    pItem.resetData();
    pItem.setDeviantContact(false);
    if (TVANTBasketDOM::nodeName(pNode) == pItem.ContactKey()) {
        pItem.loadFromDOM(*FBskDOM, pNode);
        return;
    }
    if (const ComPtr<WYICOM::DomNode> child = FBskDOM->findFirstNode(pNode, pItem.ContactKey()))
        pItem.loadFromDOM(*FBskDOM, child.get());
}

void TBasketRolvane::saveAllToDOM()
{
    const ComPtr<WYICOM::DomNode> addresses = addressesNode(true);
    if (!addresses)
        return;
    // The result is ignored on purpose of the loop: a contact whose key is refused is logged and
    // skipped, and the remaining ones are still saved.
    for (const auto& item : FContacts)
        saveContactNode(addresses.get(), *item);
    if (const ComPtr<WYICOM::DomNode> root = FBskDOM->PluginDataRoot())
        FBskDOM->setNode(root.get(), OrgPaths::ActiveContactIDNode, FActiveContactUID);
}

bool TBasketRolvane::saveToDOM(TBaseContactItem& pItem)
{
    const ComPtr<WYICOM::DomNode> addresses = addressesNode(true);
    // Without a project nothing was written: saying otherwise would lose the contact silently.
    if (!addresses)
        return false;
    return saveContactNode(addresses.get(), pItem);
}

void TBasketRolvane::loadAllFromDOM()
{
    const ComPtr<WYICOM::DomNode> addresses = addressesNode(false);
    // Leaving here keeps the items and FActiveContactUID as they were; nothing is reset when the
    // project has no "addresses".
    if (!addresses)
        return;
    for (const auto& item : FContacts)
        loadContactNode(addresses.get(), *item);
    const ComPtr<WYICOM::DomNode> root = FBskDOM->PluginDataRoot();
    const ComPtr<WYICOM::DomNode> active =
        root ? FBskDOM->findFirstNode(root.get(), OrgPaths::ActiveContactIDNode) : ComPtr<WYICOM::DomNode>();
    FActiveContactUID = FBskDOM->getNodeText(active.get(), QString());
}

void TBasketRolvane::loadFromDOM(TBaseContactItem& pItem)
{
    if (const ComPtr<WYICOM::DomNode> addresses = addressesNode(false))
        loadContactNode(addresses.get(), pItem);
}

void TBasketRolvane::readContacts(bool pLoad)
{
    // Cleared before the project is looked at, so the list is empty, not stale, when there is no
    // project or no "addresses".
    clearContacts();
    const ComPtr<WYICOM::DomNode> addresses = addressesNode(false);
    if (!addresses)
        return;
    for (const ComPtr<WYICOM::DomNode>& child : TVANTBasketDOM::childNodes(addresses.get())) {
        LONG type = 0;
        OleCheck(child->get_nodeType(&type));
        // Text and comment nodes may sit between the elements; taken as contacts, they would add
        // items with names that are no contact keys.
        if (type != WYICOM::NODE_ELEMENT)
            continue;
        TBaseContactItem* item = addContact(TVANTBasketDOM::nodeName(child.get()));
        // The element itself is passed, not its parent. Its name is the key just given to the
        // item, so loadContactNode reads it directly, and two elements of the same name each load
        // their own data.
        if (pLoad)
            loadContactNode(child.get(), *item);
    }
}

// ---- the registry ----

QString TBasketRolvane::registryPath(const TBaseContactItem& pItem) const
{
    // Leading backslashes are stripped so that exactly one can be put in front again. RegRoot
    // "\Software\X" and key "Office" give "\Software\X\contacts\Office", and so does "Software\X".
    // A root of backslashes alone becomes empty and is refused below.
    QString root = FRegRoot;
    while (root.startsWith(u'\\'))
        root.remove(0, 1);
    // Without a settings key the contacts would land at the top of the user's hive; a key holding "\" would
    // address some other key.
    if (root.isEmpty() || !TBaseContactItem::isStorableKey(pItem.ContactKey()))
        return QString();
    return u'\\' + root + u'\\' + kContactsKey + u'\\' + pItem.ContactKey();
}

void TBasketRolvane::writeToRegistry(const TBaseContactItem& pItem)
{
    const QString path = registryPath(pItem);
    if (path.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER);
    // True asks for the key to be created when missing, unlike the read side, which opens it
    // read-only.
    if (!reg.openKey(path, true))
        return;
    pItem.writeToRegistry(reg);
    reg.closeKey();
}

void TBasketRolvane::readFromRegistry(TBaseContactItem& pItem)
{
    // Both early returns leave pItem untouched, so a contact without a registry key keeps the
    // values it already had.
    const QString path = registryPath(pItem);
    if (path.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    if (!reg.openKeyReadOnly(path))
        return;
    pItem.readFromRegistry(reg);
    reg.closeKey();
}

// ---- the contact manager ----

bool TBasketRolvane::createRolvane(ComPtr<IRolvane>& pCM, const QString& pLang)
{
    try {
        // Creation goes into a local pointer first, so pCM keeps its former value when activation
        // fails.
        ComPtr<IRolvane> created;
        OleCheck(FFactory ? FFactory(created.put())
                          : CoCreateInstance(Rolvane::CLSID_Rolvane, nullptr, CLSCTX_INPROC_SERVER,
                                             Rolvane::IID_IRolvane, created.put_void()));
        // A factory or class may report success and still deliver no object; this turns that case
        // into an ordinary failure before the pointer is used.
        if (!created)
            throw com::EOleException(E_NOINTERFACE);
        pCM = created;
        OleCheck(pCM->setGUILanguage(toBStr(pLang).get()));
        return true;
    } catch (const std::exception&) {
        appLogException(false);
        showError(translateResourceString(QStringLiteral("Could not create contact manager.")));
        return false;
    }
}

IRolvane& TBasketRolvane::rolvane()
{
    // The result is not tested because FRvln itself decides. If only the language call failed, the
    // message has been shown but the object is there and is used; later calls find it and do not
    // try again. If creation failed, FRvln stays empty and the next call starts over.
    if (!FRvln)
        createRolvane(FRvln, FLanguage);
    if (!FRvln)
        throw com::EOleException(
            E_FAIL, translateResourceString(QStringLiteral("Could not create contact manager.")).toStdU16String());
    return *FRvln;
}

bool TBasketRolvane::selectFromRvln()
{
    try {
        IRolvane& cm = rolvane();
        const std::uint32_t parent = searchParentWindow();
        OleCheck(cm.selectActiveDB(toBStr(FActiveDB).get()));
        BStr contactUID;
        VARIANT_BOOL found = VARIANT_FALSE;
        const std::int32_t result = cm.showSearchGUI(parent, contactUID.put(), &found);
        // A non-zero result or no pick ends quietly without a message; only exceptions lead to the
        // error box. FActiveContactUID is assigned after this test, so a cancelled search keeps
        // the contact chosen before.
        if (result != 0 || found == VARIANT_FALSE)
            return false;
        FActiveContactUID = toQString(contactUID);
        return true;
    } catch (const std::exception&) {
        appLogException(false);
        showError(translateText(QStringLiteral("Could not get address data from contact server.")));
        return false;
    }
}

bool TBasketRolvane::readFromRvln(TBaseContactItem& pItem)
{
    // The pairs are gathered outside the item and the item is reset only after the try block, so a
    // failed call or malformed array cannot cost the caller the old data.
    TContactPairs pairs;
    try {
        IRolvane& cm = rolvane();
        com::Variant data;
        VARIANT_BOOL found = VARIANT_FALSE;
        OleCheck(cm.readContactData(data.put(), &found));
        if (found == VARIANT_FALSE)
            return false;
        pairs = contactPairs(data);
    } catch (const std::exception&) {
        appLogException(false);
        return false;
    }
    pItem.resetData();
    for (const auto& [key, value] : pairs)
        pItem.setData(key, value);
    return true;
}

bool TBasketRolvane::readAddOnsFromRvln(Rolvane::AddressType pType, TBaseContactItem& pItem)
{
    IRolvane& cm = rolvane();
    com::Variant data;
    VARIANT_BOOL found = VARIANT_FALSE;
    OleCheck(cm.readTypedContactData(pType, data.put(), &found));
    if (found == VARIANT_FALSE)
        return false;
    // contactPairs converts the whole array before the first setData, so a malformed answer throws
    // with pItem unchanged. There is no reset here: the typed address is laid over the fields
    // already present.
    for (const auto& [key, value] : contactPairs(data))
        pItem.setData(key, value);
    pItem.setDeviantContact(true);
    return true;
}

com::Variant TBasketRolvane::readDiscounts(const QString& pArticleManufacturerID, const QString& pArticleSeriesID,
                                           const QString& pBaseArticleNumber, const QString& pArticleVariantCode)
{
    IRolvane& cm = rolvane();
    // Selected before every read, since Database can change between calls while the
    // contact-manager object lives on.
    OleCheck(cm.selectActiveDB(toBStr(FActiveDB).get()));
    com::Variant result;
    OleCheck(cm.readDiscounts(toBStr(FActiveContactUID).get(), toBStr(pArticleManufacturerID).get(),
                              toBStr(pArticleSeriesID).get(), toBStr(pBaseArticleNumber).get(),
                              toBStr(pArticleVariantCode).get(), result.put()));
    return result;
}

com::Variant TBasketRolvane::readVendorDiscounts(const QString& pArticleManufacturerID,
                                                 const QString& pArticleSeriesID, const QString& pBaseArticleNumber,
                                                 const QString& pArticleVariantCode)
{
    // Unlike readDiscounts, this passes no contact, so the answer does not depend on
    // FActiveContactUID.
    IRolvane& cm = rolvane();
    OleCheck(cm.selectActiveDB(toBStr(FActiveDB).get()));
    com::Variant result;
    OleCheck(cm.readVendorDiscounts(toBStr(pArticleManufacturerID).get(), toBStr(pArticleSeriesID).get(),
                                    toBStr(pBaseArticleNumber).get(), toBStr(pArticleVariantCode).get(), result.put()));
    return result;
}

ComPtr<Rolvane::ITextManager> TBasketRolvane::getTextManager()
{
    IRolvane& cm = rolvane();
    OleCheck(cm.selectActiveDB(toBStr(FActiveDB).get()));
    ComPtr<Rolvane::ITextManager> manager;
    OleCheck(cm.getTextManager(manager.put()));
    return manager;
}

// ---- further forms ----

void TBasketRolvane::getFieldDef(std::vector<TContactFieldDef>& pFieldDefs)
{
    using F = TContactFieldType;
    namespace K = ContactFieldKeys;
    pFieldDefs.push_back({K::contactKey, F::ftString, 20});
    pFieldDefs.push_back({K::contactKind, F::ftInteger, 0});
    pFieldDefs.push_back({K::deviantContact, F::ftBoolean, 0});
    // Pairs each key with its size in characters; the table holds pointers, so the key strings are
    // copied only once, into the definitions.
    const std::pair<const QString*, int> texts[] = {
        {&K::customerID, 40}, {&K::organization, 60}, {&K::title, 40},      {&K::firstname, 40},
        {&K::lastname, 40},   {&K::email, 60},        {&K::street, 40},     {&K::postcode, 20},
        {&K::city, 30},       {&K::pobox, 30},        {&K::phone, 30},      {&K::mobile, 30},
        {&K::fax, 30},        {&K::state, 40},        {&K::country, 40},    {&K::jobfunction, 60},
        {&K::department, 60}, {&K::gender, 20},       {&K::language, 20},   {&K::additional, 200}};
    for (const auto& [name, size] : texts)
        pFieldDefs.push_back({*name, F::ftString, size});
    pFieldDefs.push_back({K::description, F::ftMemo, 0});
}

void TBasketRolvane::writeContactsToDataSet(TRecordSet& pDataSet, const QString& pDefaultContactKey) const
{
    const TBaseContactItem* defaultItem = getContact(pDefaultContactKey);
    for (const auto& item : FContacts) {
        // Suppose the default is "main" and the list holds "main", "delivery" (deviant) and
        // "invoice". "delivery" is written with its own data, while "main" and "invoice" both get
        // the data of "main", each under its own key. If "main" did not exist, only "delivery"
        // would be written.
        const TBaseContactItem* source = item->DeviantContact() ? item.get() : defaultItem;
        if (source)
            source->fillDataSet(pDataSet, item->ContactKey());
    }
}

bool TBasketRolvane::readDealerFromBKReg(TBaseContactItem& pItem)
{
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    if (!reg.openKeyReadOnly(kDealerKey))
        return false;
    const auto value = [&](const char* pName) { return reg.readString(QString::fromLatin1(pName)); };
    namespace K = ContactFieldKeys;
    // Everything is read before the item changes, so a value of the wrong type leaves the item as it was.
    const QPair<QString, QString> entries[] = {
        {K::phone, value("BusinessPhone")},
        {K::mobile, value("Mobile")},
        {K::city, value("City")},
        {K::organization, value("Company")},
        {K::country, value("Country")},
        {K::additional, QStringList{value("Custom1"), value("Custom2"), value("Custom3"), value("Custom4")}.join(u' ')},
        {K::email, value("EmailAddr")},
        {K::fax, value("Fax")},
        {K::firstname, value("FirstName") + u' ' + value("SecondName")},
        {K::jobfunction, value("JobFunction")},
        {K::language, value("Language")},
        {K::lastname, value("LastName")},
        {K::description, value("Notes")},
        {K::department, value("Organization")},
        {K::pobox, value("POBox")},
        {K::postcode, value("PostalCode")},
        {K::title, value("Salutation")},
        {K::state, value("StateOrProvince")},
        {K::street, value("Street")},
        {K::customerID, QString()},
        {K::gender, QString()},
    };
    // Customer number and gender have no source here and are set to empty text, so values from
    // another contact do not remain beside the dealer's.
    for (const auto& [key, text] : entries)
        pItem.setData(key, text);
    return true;
}

void TBasketRolvane::readPrjSettings(WYICOM::Project* pProject, TBaseContactItem& pItem)
{
    if (!pProject)
        return;
    ComPtr<IDispatch> settings;
    OleCheck(pProject->get_Settings(settings.put()));
    // Acts as a gate: settings without this interface contribute nothing, not even the customer
    // number.
    if (!settings.try_query<WYICOM::ProjectSettings2>())
        return;
    namespace K = ContactFieldKeys;
    // Customer number and address block are queried separately, so either can be filled in when
    // the other is not offered.
    if (const auto customer = settings.try_query<WYICOM::ProjectSettingsCustomer>())
        pItem.setData(K::customerID, hostText(customer.get(), &WYICOM::ProjectSettingsCustomer::get_CustomerNumber));
    const auto address = settings.try_query<WYICOM::ProjectSettingsAddress>();
    if (!address)
        return;
    using A = WYICOM::ProjectSettingsAddress;
    // Each call overwrites the item's field even with an empty text. Fields not listed below, such
    // as mobile or gender, are not touched, as the item is not reset first.
    const auto set = [&](const QString& pKey, HRESULT (A::*pGetter)(BSTR*)) {
        pItem.setData(pKey, hostText(address.get(), pGetter));
    };
    set(K::email, &A::get_EMail);
    set(K::jobfunction, &A::get_JobFunction);
    set(K::title, &A::get_Salutation);
    set(K::firstname, &A::get_FirstName);
    set(K::lastname, &A::get_LastName);
    set(K::organization, &A::get_Organization);
    set(K::street, &A::get_Street);
    set(K::city, &A::get_City);
    set(K::state, &A::get_State);
    set(K::postcode, &A::get_PostCode);
    set(K::pobox, &A::get_POBox);
    // The second postcode and PO box win only when they hold something; an empty one would wipe the first.
    if (const QString postCode2 = hostText(address.get(), &A::get_PostCode2); !postCode2.isEmpty())
        pItem.setData(K::postcode, postCode2);
    // With a first PO box "12", an empty second one leaves "12", while "34" replaces it.
    if (const QString poBox2 = hostText(address.get(), &A::get_POBox2); !poBox2.isEmpty())
        pItem.setData(K::pobox, poBox2);
    set(K::country, &A::get_Country);
    set(K::language, &A::get_Language);
    set(K::phone, &A::get_Phone);
    set(K::fax, &A::get_Fax);
    set(K::department, &A::get_Department);
}
