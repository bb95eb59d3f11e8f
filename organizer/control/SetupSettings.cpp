/*
 * Carries out what the settings dialog decides: the recent contact databases and the active one,
 * the dealer and the sales person. The registry store holds the lasting copy of both contacts; the
 * contact list holds the working items, which are loaded from the registry and then saved to the
 * basket document. The sales person's details also go to the host's own project settings, where a
 * property is written only if its text differs. Loading has to come before saving, since the
 * document receives whatever the working item holds at that moment.
 */
#include "organizer/control/SetupSettings.h"

#include "organizer/control/RecentList.h"

#include "foundation/AppRegistry.h"
#include "foundation/fFileUtils.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/cBskContactItem.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "typelibs/WYICOM_TLB.h"

namespace orgsetup {

namespace {

namespace K = ContactFieldKeys;

// One property of a host interface, written only when the host holds another text.
template <class Intf>
void putWhenChanged(Intf& pIntf, HRESULT (Intf::*pGetter)(BSTR*), HRESULT (Intf::*pSetter)(BSTR),
                    const QString& pValue)
{
    // Reading first spares the host a write that changes nothing. Only equality counts, so an
    // empty pValue does clear a text the host holds.
    com::BStr current;
    com::OleCheck((pIntf.*pGetter)(current.put()));
    if (com::toQString(current) == pValue)
        return;
    const com::BStr value = com::toBStr(pValue);
    com::OleCheck((pIntf.*pSetter)(value.get()));
}

} // namespace

// ---- the common section ----

QStringList readRecentDatabases(TAppRegistry& pReg)
{
    return recentlist::read(pReg, kRecentSection, kRecentValue, kRecentDatabaseCount);
}

void writeRecentDatabases(TAppRegistry& pReg, const QStringList& pList)
{
    recentlist::write(pReg, kRecentSection, kRecentValue, kRecentDatabaseCount, pList);
}

int placeDatabase(QStringList& pList, const QString& pPath)
{
    if (pPath.isEmpty())
        return -1;
    // The comparison is exact, so a path in other letter case becomes a new entry. A known path
    // keeps its place: with "a.db", "b.db" the path "b.db" gives 1 and leaves the list alone,
    // while "c.db" is put in front and gives 0.
    const qsizetype found = pList.indexOf(pPath);
    if (found >= 0)
        return static_cast<int>(found);
    pList.prepend(pPath);
    return 0;
}

bool activateDatabase(TBasketRolvane& pContacts, const QString& pText)
{
    // A text that fails the file time check leaves the present database active, and the result
    // tells saveCommon not to store that path.
    if (!fileTimeValid(pText))
        return false;
    pContacts.setDatabase(pText);
    return true;
}

void saveCommon(TAppRegistry& pReg, TBasketRolvane& pContacts, const QStringList& pList, const QString& pText)
{
    // The list is stored whether or not the database can be activated below.
    writeRecentDatabases(pReg, pList);
    // The path is stored only after activation succeeded, so a rejected text does not replace the
    // path stored before.
    if (activateDatabase(pContacts, pText))
        pReg.setSettingKey(kContactSection, kDBFileValue, pText);
    // Written as false on each save, whatever value was stored before.
    pReg.setBooleanKey(kSetupSection, kAutoApplyDiscountsValue, false);
}

// ---- the dealer and the sales person ----

TBaseContactItem& loadFixedContact(TBasketRolvane& pContacts, const QString& pKey)
{
    // An existing item is reused, so repeated calls do not add a second one for the key. The
    // registry read below then refreshes it, replacing edits not yet stored there.
    TBaseContactItem* item = pContacts.getContact(pKey);
    if (!item)
        item = pContacts.addContact(pKey);
    item->setDeviantContact(true);
    pContacts.readFromRegistry(*item);
    return *item;
}

void storeDealer(TBasketRolvane& pContacts, TBaseContactItem& pDealer, bool pToRegistry)
{
    if (pToRegistry)
        pContacts.writeToRegistry(pDealer);
    // The flag is set after the registry write and before the document save, so saveToDOM works on
    // an item that has it set.
    pDealer.setDeviantContact(true);
    pContacts.saveToDOM(pDealer);
}

bool storeSalesPerson(TBasketRolvane& pContacts, TBaseContactItem& pSalesPerson)
{
    // A scratch item with the sales person's key takes the stored state. It has to be read before
    // the write below; afterwards the registry would hold the new data and the comparison could
    // not show a change. The result is true when the contents differ.
    TBaseContactItem previous;
    previous.setContactKey(ContactKeys::consultant);
    pContacts.readFromRegistry(previous);
    pContacts.writeToRegistry(pSalesPerson);
    return !previous.contentEquals(pSalesPerson);
}

void updateProject(TORGGlobal& pGlobal)
{
    if (!pGlobal.BskMan()->checkBasket())
        return;
    TBasketRolvane& contacts = *pGlobal.Rolvane();
    TBaseContactItem& dealer = loadFixedContact(contacts, ContactKeys::dealer);
    // The sales person is only refreshed in the contact list here; the document save below
    // concerns the dealer alone.
    loadFixedContact(contacts, ContactKeys::consultant);
    // The dealer has just been read from the registry, so writing it back there is left out.
    storeDealer(contacts, dealer, false);
}

QString salesPersonName(const TBaseContactItem& pSalesPerson)
{
    // "Ann" and "Lee" give "Ann Lee", and a missing first name gives "Lee". The customer number
    // steps in only when both names are empty.
    const QString first = pSalesPerson.getData(K::firstname);
    QString name = first.isEmpty() ? pSalesPerson.getData(K::lastname)
                                   : first + u' ' + pSalesPerson.getData(K::lastname);
    if (name.isEmpty())
        name = pSalesPerson.getData(K::customerID);
    return name;
}

QString updateOIC(TORGGlobal& pGlobal, bool pSaveToPrj)
{
    TBasketRolvane& contacts = *pGlobal.Rolvane();
    TBaseContactItem* item = contacts.getContact(ContactKeys::consultant);
    if (!item)
        item = contacts.addContact(ContactKeys::consultant);
    contacts.readFromRegistry(*item);
    item->setDeviantContact(true);
    const QString name = salesPersonName(*item);
    // Without this flag the item is still refreshed and its name returned, but neither the
    // document nor the host's settings are written.
    if (pSaveToPrj) {
        contacts.saveToDOM(*item);
        // The temporary holder of the settings lives until the call has returned, so the plain
        // pointer stays valid throughout. It may be null, in which case the callee does nothing.
        writeSalesPersonToProject(*item, name, pGlobal.BskMan()->getProjectSettings().get());
    }
    return name;
}

void writeSalesPersonToProject(const TBaseContactItem& pSalesPerson, const QString& pName,
                               WYICOM::ProjectSettings2* pSettings)
{
    using WYICOM::ProjectSettings;
    using WYICOM::ProjectSettingsAddress;
    if (!pSettings)
        return;
    // The interface is named explicitly because the argument is a ProjectSettings2 while the
    // member pointers belong to ProjectSettings, and the compiler could not deduce one type from
    // both.
    putWhenChanged<ProjectSettings>(*pSettings, &ProjectSettings::get_PersonInCharge,
                                    &ProjectSettings::put_PersonInCharge, pName);
    // A host without the customer interface only misses the customer number; the address fields
    // are still attempted.
    if (const auto customer = com::try_query<WYICOM::ProjectSettingsCustomer>(pSettings))
        putWhenChanged(*customer, &WYICOM::ProjectSettingsCustomer::get_CustomerNumber,
                       &WYICOM::ProjectSettingsCustomer::put_CustomerNumber, pSalesPerson.getData(K::customerID));
    const auto address = com::try_query<ProjectSettingsAddress>(pSettings);
    if (!address)
        return;
    // A row ties a getter and setter pair to the contact key that feeds it, so a further address
    // field needs only one more row.
    struct TField {
        HRESULT (ProjectSettingsAddress::*Getter)(BSTR*);
        HRESULT (ProjectSettingsAddress::*Setter)(BSTR);
        const QString* Key;
    };
    // In this order; the host may react to each write. The mobile number is written once, from "mobile": the
    // private phone has no place in the host's address block.
    const TField fields[] = {
        {&ProjectSettingsAddress::get_EMail, &ProjectSettingsAddress::put_EMail, &K::email},
        {&ProjectSettingsAddress::get_JobFunction, &ProjectSettingsAddress::put_JobFunction, &K::jobfunction},
        {&ProjectSettingsAddress::get_Phone, &ProjectSettingsAddress::put_Phone, &K::phone},
        {&ProjectSettingsAddress::get_Mobile, &ProjectSettingsAddress::put_Mobile, &K::mobile},
        {&ProjectSettingsAddress::get_Fax, &ProjectSettingsAddress::put_Fax, &K::fax},
        {&ProjectSettingsAddress::get_Salutation, &ProjectSettingsAddress::put_Salutation, &K::salutation},
        {&ProjectSettingsAddress::get_FirstName, &ProjectSettingsAddress::put_FirstName, &K::firstname},
        {&ProjectSettingsAddress::get_LastName, &ProjectSettingsAddress::put_LastName, &K::lastname},
        {&ProjectSettingsAddress::get_Organization, &ProjectSettingsAddress::put_Organization, &K::organization},
        {&ProjectSettingsAddress::get_Department, &ProjectSettingsAddress::put_Department, &K::department},
        {&ProjectSettingsAddress::get_Street, &ProjectSettingsAddress::put_Street, &K::street},
        {&ProjectSettingsAddress::get_City, &ProjectSettingsAddress::put_City, &K::city},
        {&ProjectSettingsAddress::get_State, &ProjectSettingsAddress::put_State, &K::state},
        {&ProjectSettingsAddress::get_POBox, &ProjectSettingsAddress::put_POBox, &K::pobox},
        {&ProjectSettingsAddress::get_Country, &ProjectSettingsAddress::put_Country, &K::country},
        {&ProjectSettingsAddress::get_Language, &ProjectSettingsAddress::put_Language, &K::language},
    };
    // A host error throws out of the loop, leaving the earlier fields written and the later ones
    // as they were. Running it again skips those that already match.
    for (const TField& field : fields)
        putWhenChanged(*address, field.Getter, field.Setter, pSalesPerson.getData(*field.Key));
}

} // namespace orgsetup
