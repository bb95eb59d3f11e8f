#pragma once
// VCardImportFields: what the vCard import dialog shows of a card and the rules of its choices, without a widget:
// the card's values for two addresses and one person (decoded as database texts are, UTF-8 or else Windows-1252,
// and trimmed), when "Add person" may be ticked, and the check of the choice before OK. The dialog
// (contacts/ui/rvlnimport) binds its controls to these. Depends on the vCard reader and the database text codec.

#include <QString>

#include <array>
#include <cstdint>

namespace rvln {

class TmsVCard;

// The import modes of the dialog (values fixed: the caller stores the mode as a byte).
enum TVCardImportMode : std::uint8_t {
    vimNone = 0,    // created, no import chosen yet
    vimAddress = 1, // address import: addresses, each with the person
    vimPerson = 2,  // person import: the person alone, under the current address
};

struct TVCardImportAddress {
    QString Name; // the organisation name, the same for both addresses
    QString Street;
    QString ZIP;
    QString City;
    QString Country;
};

struct TVCardImportPerson {
    QString Name;
    QString Forename;
    QString Title;
    QString Job;
    std::array<QString, 3> Phone;
    std::array<QString, 2> EMail;
};

struct TVCardImportValues {
    std::array<TVCardImportAddress, 2> Address;
    TVCardImportPerson Person;
};

TVCardImportValues vcardImportValues(const TmsVCard& pCard);

// Whether "Add person" can be ticked. An address import adds the person under a new address, so without an
// address to add there is nothing to add it to; a person import adds it under the current address, so there it
// depends on nothing but its name.
bool vcardPersonChoosable(std::uint8_t pMode, bool pAddAddress1, bool pAddAddress2);

// The first reason, in this order, why the chosen import cannot be done.
enum class TVCardImportProblem {
    None,
    Address1WithoutName, // address import only
    Address2WithoutName, // address import only
    PersonWithoutName,
};
struct TVCardImportChoice {
    std::uint8_t Mode = vimNone;
    bool AddAddress1 = false;
    QString Address1Name;
    bool AddAddress2 = false;
    QString Address2Name;
    bool AddPerson = false;
    QString PersonName;
};
TVCardImportProblem checkVCardImportChoice(const TVCardImportChoice& pChoice);
// The message of a problem, untranslated (empty for None).
QString vcardImportProblemText(TVCardImportProblem pProblem);

} // namespace rvln
