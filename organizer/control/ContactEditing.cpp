/*
 * Moves contact data from the contact manager into the contact list, and from there into the
 * host's project settings. A pick runs in a fixed order: select, read into the item, mark it
 * deviant, save it, and for an account fill the dependent addresses. The deviant flag steers that
 * last step, since contacts that already have data of their own are passed over. Writing the
 * project settings is a separate path, driven by a table of setters and field keys.
 */
#include "organizer/control/ContactEditing.h"

#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/cBskContactItem.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "typelibs/WYICOM_TLB.h"

namespace contactediting {

namespace {

namespace K = ContactFieldKeys;
using WYICOM::ProjectSettingsAddress;

// Calls one setter through a member pointer, which lets a table drive the whole address block. The
// local holder keeps the BSTR alive during the call. A field the item lacks is passed as empty
// text, not skipped.
void put(ProjectSettingsAddress& pAddress, HRESULT (ProjectSettingsAddress::*pSetter)(BSTR),
         const TBaseContactItem& pItem, const QString& pKey)
{
    const com::BStr value = com::toBStr(pItem.getData(pKey));
    com::OleCheck((pAddress.*pSetter)(value.get()));
}

} // namespace

bool chooseContact(TBasketRolvane& pContacts, TBaseContactItem& pItem)
{
    if (!pContacts.selectFromRvln())
        return false;
    if (pContacts.readFromRvln(pItem)) {
        pItem.setDeviantContact(true);
        // The item is saved before the other addresses are filled, so an error while filling them
        // comes after the pick has been saved.
        pContacts.saveToDOM(pItem);
        if (pItem.ContactType() == Rolvane::atOffer)
            fillAddressesFromAccount(pContacts);
    }
    return true;
}

void fillAddressesFromAccount(TBasketRolvane& pContacts)
{
    const std::pair<const QString*, Rolvane::AddressType> typed[] = {
        {&ContactKeys::shipping, Rolvane::atDelivery},
        {&ContactKeys::confirmation, Rolvane::atConfirmation},
        {&ContactKeys::advisory, Rolvane::atAdvisory},
        {&ContactKeys::assembly, Rolvane::atAssembly},
    };
    // Addresses are filled one by one: an error at "confirmation" leaves "shipping" already
    // handled and the last two untouched.
    for (const auto& [key, type] : typed) {
        TBaseContactItem* item = pContacts.getContact(*key);
        if (item && !item->DeviantContact())
            pContacts.readAddOnsFromRvln(type, *item);
    }
}

void switchDeviantData(const TBasketRolvane& pContacts, const QStringList& pAdrKeys, TBaseContactItem& pItem,
                       bool pDeviant)
{
    // Only the first key counts, and the empty test must come before front(), which needs an
    // element.
    const TBaseContactItem* source = pAdrKeys.isEmpty() ? nullptr : pContacts.getContact(pAdrKeys.front());
    if (source && source != &pItem)
        pItem.assignContact(*source);
    // Runs even when nothing was copied. assignContact leaves the flag alone, so the source's own
    // flag does not carry over.
    pItem.setDeviantContact(pDeviant);
}

void writeProjectSettings(const TBaseContactItem& pFirst, WYICOM::ProjectSettings2* pSettings)
{
    if (!pSettings)
        return;
    if (const auto customer = com::try_query<WYICOM::ProjectSettingsCustomer>(pSettings)) {
        const com::BStr number = com::toBStr(pFirst.getData(K::customerID));
        com::OleCheck(customer->put_CustomerNumber(number.get()));
    }
    const auto address = com::try_query<ProjectSettingsAddress>(pSettings);
    if (!address)
        return;
    // The setters run in this order and the first failure ends the loop: if put_City fails, the
    // five fields before it are already written. "postcode" and "pobox" each feed two setters.
    const std::pair<HRESULT (ProjectSettingsAddress::*)(BSTR), const QString*> fields[] = {
        {&ProjectSettingsAddress::put_Salutation, &K::title},
        {&ProjectSettingsAddress::put_FirstName, &K::firstname},
        {&ProjectSettingsAddress::put_LastName, &K::lastname},
        {&ProjectSettingsAddress::put_Organization, &K::organization},
        {&ProjectSettingsAddress::put_Street, &K::street},
        {&ProjectSettingsAddress::put_City, &K::city},
        {&ProjectSettingsAddress::put_State, &K::state},
        {&ProjectSettingsAddress::put_PostCode, &K::postcode},
        {&ProjectSettingsAddress::put_POBox, &K::pobox},
        {&ProjectSettingsAddress::put_PostCode2, &K::postcode},
        {&ProjectSettingsAddress::put_POBox2, &K::pobox},
        {&ProjectSettingsAddress::put_Country, &K::country},
        {&ProjectSettingsAddress::put_Language, &K::language},
        {&ProjectSettingsAddress::put_Mobile, &K::mobile},
        {&ProjectSettingsAddress::put_Fax, &K::fax},
        {&ProjectSettingsAddress::put_Department, &K::department},
    };
    for (const auto& [setter, key] : fields)
        put(*address, setter, pFirst, *key);
}

} // namespace contactediting
