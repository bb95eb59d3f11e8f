#pragma once
// ContactEditing: the contact frame's rules that need no widget. Picking a contact from the contact manager into
// a contact of the list (and, for the account, the other typed addresses), switching a contact to data of its own,
// and writing the first contact into the host project's customer number and address block. Used by the contact
// frame; depends on the contact list and the host's project-settings interfaces; no widgets.

#include <QStringList>

class TBaseContactItem;
class TBasketRolvane;
namespace WYICOM {
struct ProjectSettings2;
}

namespace contactediting {

// The contact manager's search for pItem: false when nothing was picked (search cancelled or failed; nothing
// changed). Otherwise the picked contact's data replace pItem's when the contact manager delivers them: pItem is
// then deviant and written into the project at once, and an account (kind atOffer) also fills the other typed
// addresses (fillAddressesFromAccount). True also when the data read gave nothing.
bool chooseContact(TBasketRolvane& pContacts, TBaseContactItem& pItem);

// "shipping", "confirmation", "advisory" and "assembly", in this order, each only when the list has it and it is
// not deviant: the picked contact's address of that type, which makes it deviant where the contact manager has
// one. "invoice" is not filled. Contact-manager errors raise.
void fillAddressesFromAccount(TBasketRolvane& pContacts);

// pItem becomes a copy of the list's contact for the first of pAdrKeys (entries and kind) with pDeviant as its
// flag; nothing is copied when the list has no such contact or it is pItem itself.
void switchDeviantData(const TBasketRolvane& pContacts, const QStringList& pAdrKeys, TBaseContactItem& pItem,
                       bool pDeviant);

// pFirst into the project settings: the customer number when ProjectSettingsCustomer is offered, the address
// block when ProjectSettingsAddress is (Salutation from "title" ... Department, Mobile from "mobile"). E-mail,
// job function and phone are left alone. Host errors raise.
void writeProjectSettings(const TBaseContactItem& pFirst, WYICOM::ProjectSettings2* pSettings);

} // namespace contactediting
