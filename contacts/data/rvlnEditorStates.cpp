/*
 * Holds the enabling rules of the main window's controls as a constant table and evaluates a
 * single rule. For a given state, the rule at that state's index in a row goes to ruleEnabled
 * together with the read-only flag and, where the row names a check box, whether it is checked. A
 * rule that gives no value means the control keeps what it has, so a state about one page can
 * leave the controls of other pages alone.
 */
#include "contacts/data/rvlnEditorStates.h"

namespace rvln {

namespace {

// Short aliases let the rules of a row be read as columns of the table below.
constexpr TEnableRule u = TEnableRule::Unchanged;
constexpr TEnableRule on = TEnableRule::On;
constexpr TEnableRule off = TEnableRule::Off;
constexpr TEnableRule rw = TEnableRule::Writable;
constexpr TEnableRule chk = TEnableRule::CheckedAndWritable;

// fromLatin1 takes each byte as one character, so control names have to stay within Latin-1.
QStringList names(std::initializer_list<const char*> pNames)
{
    QStringList list;
    for (const char* name : pNames)
        list << QString::fromLatin1(name);
    return list;
}

} // namespace

// Built on the first call and shared from then on, so the reference stays valid. The position of a
// rule is the numeric value of its state; a list with too few rules would be filled up with
// Unchanged, the enumerator of value 0. Under esNoDiscount (index 4), btnNewDiscount is rw and
// btnDeleteDiscount off: with no discount loaded one can be created but not deleted. The
// btnCommitAll row is the only one that leaves its controls as they are under esNoDatabase.
const QList<TEditorRow>& editorStateTable()
{
    // Columns: esNoDatabase, esNoContact, esNoAddress, esNoPerson, esNoDiscount, esAll.
    static const QList<TEditorRow> table = {
        {names({"pagectrlContacts"}), {off, on, u, u, u, u}, {}},
        {names({"acSaveAs", "acExport"}), {off, on, u, u, u, on}, {}},
        {names({"acImportOL"}), {off, rw, u, u, u, rw}, {}},
        {names({"btnCOverviewNew", "btnCOverviewDelete"}), {off, rw, u, u, u, rw}, {}},
        {names({"btnChooseContactID"}), {off, on, u, u, u, on}, {}},
        {names({"btnNewContact"}), {off, rw, u, u, u, rw}, {}},
        {names({"btnDeleteContact"}), {off, off, u, u, u, rw}, {}},
        {names({"btnContactMore"}), {off, off, u, u, u, on}, {}},
        {names({"edtContactShortName", "edtExternalID", "edtUstID", "lblContactType", "clbContactType", "lbSectors",
                "btnCAddSector", "btnCDeleteSector", "btnCEditSector", "btnCSetDefaultSector"}),
         {off, off, u, u, u, rw},
         {}},
        {names({"btnChooseAddressID"}), {off, on, on, u, u, on}, {}},
        {names({"memoAddressDetails", "sgAddresses"}), {off, off, off, u, u, on}, {}},
        {names({"btnAssignAddressToContact", "edtAddressName", "lblAddressType", "clbAddressType", "edtStreet",
                "edtCountry", "edtPostcode", "edtPostbox", "edtCity", "lblAddressList", "btnNewAddress",
                "btnDeleteAddress", "btnImportAddress"}),
         {off, off, off, u, u, rw},
         {}},
        {names({"btnChoosePersonID"}), {off, on, u, on, u, on}, {}},
        {names({"memoPersonDetails"}), {off, off, u, off, u, on}, {}},
        {names({"btnAssignPersonToAddress", "edtPersonName", "edtPersonForename", "edtTitle", "edtSalutation1",
                "edtJob", "edtDepartment", "cbGender", "chkbxBirthday", "cbLanguage", "edtPhone1", "edtPhone2",
                "edtPhone3", "edtFax", "edtEMail1", "edtEMail2", "btnNewPerson", "btnImportPerson",
                "btnDeletePerson", "lblPersonList"}),
         {off, off, u, off, u, rw},
         {}},
        {names({"pickerBirthday"}), {off, off, u, off, u, chk}, QStringLiteral("chkbxBirthday")},
        {names({"btnChooseDiscount"}), {off, on, u, u, on, on}, {}},
        {names({"sgDiscountsList"}), {off, off, u, u, off, on}, {}},
        {names({"btnAssignDiscountToContact", "edtDiscountName", "edtDiscountComment", "rgDiscountType",
                "chkbxDiscountHidden", "chkbxDiscountArticleDep", "btnEditArticleDep", "edtDiscountRel",
                "lblDiscountRel", "updownDiscounts", "lblDiscountList", "btnDeleteDiscount", "chkbxDiscountFrom",
                "chkbxDiscountUntil"}),
         {off, off, u, u, off, rw},
         {}},
        {names({"btnNewDiscount"}), {off, off, u, u, rw, rw}, {}},
        {names({"pickerDiscountFrom"}), {off, off, u, u, off, chk}, QStringLiteral("chkbxDiscountFrom")},
        {names({"pickerDiscountUntil"}), {off, off, u, u, off, chk}, QStringLiteral("chkbxDiscountUntil")},
        {names({"btnCommitAll01", "btnCommitAll02", "btnCommitAll03", "btnCommitAll04"}), {u, off, u, u, u, rw}, {}},
    };
    return table;
}

// On ignores both flags, which keeps choosing and exporting available in a read-only database;
// only the last two rules look at the flags.
std::optional<bool> ruleEnabled(TEnableRule pRule, bool pReadOnly, bool pChecked)
{
    switch (pRule) {
    case TEnableRule::Unchanged:
        return std::nullopt;
    case TEnableRule::On:
        return true;
    case TEnableRule::Off:
        return false;
    case TEnableRule::Writable:
        return !pReadOnly;
    case TEnableRule::CheckedAndWritable:
        // Read-only outweighs the check box: a checked box in a read-only database still gives
        // false.
        return pChecked && !pReadOnly;
    }
    // Reached only by a value outside the enumeration, which then counts as Unchanged.
    return std::nullopt;
}

} // namespace rvln
