#pragma once
// Test helper: visits every text a card holds, for checks that hold for all of them (the limits). Shared by the
// reader's tests and its fuzz target.

#include "contacts/io/Msvcard.h"

#include <QByteArray>

namespace testenv {

template <typename Visit>
void forEachVCardText(const rvln::TmsVCard& pCard, Visit&& pVisit)
{
    const rvln::TmsNameRec& name = pCard.Identification().Name;
    for (const QByteArray* text : {&name.FamilyName, &name.GivenName, &name.AdditionalNames, &name.Prefix,
             &name.Suffix, &pCard.Identification().FormattedName})
        pVisit(*text);
    for (const rvln::TmsAddressRec* a : {&pCard.DeliveryInfo().Address1, &pCard.DeliveryInfo().Address2})
        for (const QByteArray* text :
            {&a->POAddress, &a->ExtendedAddress, &a->Street, &a->Locality, &a->Region, &a->PostalCode, &a->Country})
            pVisit(*text);
    const rvln::TmsTelecomInfo& telecom = pCard.TelecomInfo();
    for (const QByteArray* text : {&telecom.Phone1.Number, &telecom.Phone2.Number, &telecom.Phone3.Number,
             &telecom.Email1.Address, &telecom.Email2.Address})
        pVisit(*text);
    const rvln::TmsBusinessInfo& business = pCard.BusinessInfo();
    for (const QByteArray* text : {&business.Title, &business.Role, &business.Company.Name, &business.Company.AUnit})
        pVisit(*text);
    for (const QByteArray& line : pCard.ExplanatoryInfo().Comment)
        pVisit(line);
    pVisit(pCard.ExplanatoryInfo().URL1);
    pVisit(pCard.ExplanatoryInfo().URL2);
}

} // namespace testenv
