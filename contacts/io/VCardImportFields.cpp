/*
 * Turns a parsed vCard into plain texts for the dialog and judges what the user then picks,
 * keeping no state between calls. Values flow from vcardImportValues to the controls; the choice
 * comes back as a TVCardImportChoice, which checkVCardImportChoice reduces to one problem code for
 * vcardImportProblemText to word.
 */
#include "contacts/io/VCardImportFields.h"

#include "contacts/db/dbTextCodec.h"
#include "contacts/io/Msvcard.h"

namespace rvln {

namespace {

// Because the trim happens here, a field holding only blanks arrives as an empty text.
QString text(const QByteArray& pBytes)
{
    return decodeDbText(pBytes).trimmed();
}

TVCardImportAddress addressOf(const TmsAddressRec& pAddress, const QString& pCompany)
{
    // The braces fill the struct by position, so the order must stay that of its declaration:
    // Name, Street, ZIP, City, Country.
    return {pCompany, text(pAddress.Street), text(pAddress.PostalCode), text(pAddress.Locality),
        text(pAddress.Country)};
}

} // namespace

TVCardImportValues vcardImportValues(const TmsVCard& pCard)
{
    TVCardImportValues values;
    const QString company = text(pCard.BusinessInfo().Company.Name);
    values.Address[0] = addressOf(pCard.DeliveryInfo().Address1, company);
    values.Address[1] = addressOf(pCard.DeliveryInfo().Address2, company);
    TVCardImportPerson& person = values.Person;
    person.Name = text(pCard.Identification().Name.FamilyName);
    person.Forename = text(pCard.Identification().Name.GivenName);
    person.Title = text(pCard.BusinessInfo().Title);
    person.Job = text(pCard.BusinessInfo().Role);
    const TmsTelecomInfo& telecom = pCard.TelecomInfo();
    person.Phone = {text(telecom.Phone1.Number), text(telecom.Phone2.Number), text(telecom.Phone3.Number)};
    person.EMail = {text(telecom.Email1.Address), text(telecom.Email2.Address)};
    return values;
}

bool vcardPersonChoosable(std::uint8_t pMode, bool pAddAddress1, bool pAddAddress2)
{
    // vimNone is judged by the address flags just as vimAddress is: with both flags false the
    // result is false.
    return pMode == vimPerson || pAddAddress1 || pAddAddress2;
}

TVCardImportProblem checkVCardImportChoice(const TVCardImportChoice& pChoice)
{
    // The name of an address that is not ticked is ignored, and outside an address import neither
    // address is looked at.
    if (pChoice.Mode == vimAddress) {
        if (pChoice.AddAddress1 && pChoice.Address1Name.trimmed().isEmpty())
            return TVCardImportProblem::Address1WithoutName;
        if (pChoice.AddAddress2 && pChoice.Address2Name.trimmed().isEmpty())
            return TVCardImportProblem::Address2WithoutName;
    }
    if (pChoice.AddPerson && pChoice.PersonName.trimmed().isEmpty())
        return TVCardImportProblem::PersonWithoutName;
    return TVCardImportProblem::None;
}

QString vcardImportProblemText(TVCardImportProblem pProblem)
{
    switch (pProblem) {
    case TVCardImportProblem::None:
        return QString();
    case TVCardImportProblem::Address1WithoutName:
        return QStringLiteral("Address 1 is missing a name.");
    case TVCardImportProblem::Address2WithoutName:
        return QStringLiteral("Address 2 is missing a name.");
    case TVCardImportProblem::PersonWithoutName:
        return QStringLiteral("Person is missing its name.");
    }
    return QString();
}

} // namespace rvln
