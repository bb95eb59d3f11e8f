/*
 * Holds one contact's fields in a text map and converts them to and from a document element, a
 * registry key and a record. The flag and the kind are members, yet in the tree and the registry
 * they travel as two extra entries beside the fields. Loading therefore puts everything into the
 * map first, and takeReservedEntries then lifts those two out. Writing walks dataKeys, so fields
 * come out in sorted order. The tree and the registry filter keys through isWritableEntry, the
 * record form by the fields the record set has.
 */
#include "organizer/contacts/cBskContactItem.h"

#include "foundation/RegistryAccess.h"
#include "foundation/fAppLogInt.h"
#include "organizer/contacts/RecordSet.h"
#include "organizer/framework/cVANTBasketDOM.h"


namespace {

// Only a to z change: 'b' (98) becomes 'B' (66), while 'ä' stays as it is, so the result does not
// depend on a locale.
QChar foldAsciiUpper(QChar pChar)
{
    const char16_t c = pChar.unicode();
    return (c >= u'a' && c <= u'z') ? QChar(static_cast<char16_t>(c - (u'a' - u'A'))) : pChar;
}

bool equalFoldingAscii(const QString& pA, const QString& pB)
{
    // Folding maps one code unit to one, so texts of different length can't be equal. The test
    // also keeps pB[i] in range below.
    if (pA.size() != pB.size())
        return false;
    for (qsizetype i = 0; i < pA.size(); ++i)
        if (foldAsciiUpper(pA[i]) != foldAsciiUpper(pB[i]))
            return false;
    return true;
}

bool isReservedKey(const QString& pKey)
{
    return pKey == ContactFieldKeys::deviantContact || pKey == ContactFieldKeys::contactKind;
}

int decimalOr(const QString& pText, int pDefault)
{
    bool ok = false;
    // Blanks around the number are tolerated. Empty, non-numeric or overflowing text gives
    // pDefault: " 7 " yields 7, "7a" the default.
    const int value = pText.trimmed().toInt(&ok, 10);
    return ok ? value : pDefault;
}

// Discards the record being appended unless it was posted.
class TPendingRecord {
public:
    explicit TPendingRecord(TRecordSet& pSet) : FSet(pSet) { FSet.append(); }
    ~TPendingRecord()
    {
        if (!FPosted)
            FSet.cancel();
    }
    TPendingRecord(const TPendingRecord&) = delete;
    TPendingRecord& operator=(const TPendingRecord&) = delete;
    void post()
    {
        FSet.post();
        // Set only after FSet.post() has returned, so a post that throws still leads to cancel()
        // in the destructor.
        FPosted = true;
    }

private:
    TRecordSet& FSet;
    bool FPosted = false;
};

} // namespace

QStringList TBaseContactItem::dataKeys() const
{
    QStringList keys = FMap.Keys();
    keys.sort();
    return keys;
}

void TBaseContactItem::assignContact(const TBaseContactItem& pItem)
{
    // Copying an item onto itself must stop here, as the Clear below would empty the source too.
    if (&pItem == this)
        return;
    FMap.Clear();
    FContactType = pItem.FContactType;
    FMap.Assign(pItem.FMap);
}

bool TBaseContactItem::contentEquals(const TBaseContactItem& pItem) const
{
    const auto& theirs = pItem.FMap.items();
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it) {
        // A key missing here reads as empty, so it matches an empty entry of pItem but not a
        // filled one.
        const QString mine = FMap.get(it.key());
        if (mine.isEmpty() && it.value().isEmpty())
            continue;
        if (!equalFoldingAscii(mine, it.value()))
            return false;
    }
    return true;
}

bool TBaseContactItem::isStorableKey(const QString& pKey)
{
    return isXmlName(pKey) && !pKey.contains(u'/') && !pKey.contains(u'\\');
}

bool TBaseContactItem::isWritableEntry(const QString& pKey, const char* pForm) const
{
    if (isReservedKey(pKey))
        return false; // the flag and the kind are written from the item itself
    if (isStorableKey(pKey))
        return true;
    appLog(QStringLiteral("Contact '%1': field key '%2' is not stored in the %3, it is no valid name")
               .arg(FContactKey, pKey, QString::fromLatin1(pForm)),
           omtWarning);
    return false;
}

void TBaseContactItem::saveToDOM(TVANTBasketDOM& pXQBDOM, WYICOM::DomNode* pRootNode) const
{
    for (const QString& key : dataKeys())
        if (isWritableEntry(key, "document"))
            pXQBDOM.setNode(pRootNode, key, FMap.get(key));
    pXQBDOM.setNode(pRootNode, ContactFieldKeys::deviantContact,
                    FDeviantContact ? QStringLiteral("1") : QStringLiteral("0"));
    pXQBDOM.setNode(pRootNode, ContactFieldKeys::contactKind, QString::number(FContactType));
}

void TBaseContactItem::takeReservedEntries()
{
    // Both values must be read before their entries are removed. A missing or unreadable kind
    // gives 0 and any flag text but "1" gives false, so a source without these entries resets both
    // members instead of keeping earlier values.
    FContactType = decimalOr(FMap.get(ContactFieldKeys::contactKind), 0);
    FDeviantContact = FMap.get(ContactFieldKeys::deviantContact) == QStringLiteral("1");
    FMap.Remove(ContactFieldKeys::deviantContact);
    FMap.Remove(ContactFieldKeys::contactKind);
}

void TBaseContactItem::loadFromDOM(TVANTBasketDOM& pXQBDOM, WYICOM::DomNode* pRootNode)
{
    for (const auto& child : TVANTBasketDOM::childNodes(pRootNode)) {
        const QString name = TVANTBasketDOM::nodeName(child.get());
        // Text, comment and other non-element children ("#text" ...) carry no field.
        if (name.isEmpty() || name.startsWith(u'#'))
            continue;
        FMap.Add(name, pXQBDOM.getNodeText(child.get(), QString()));
    }
    takeReservedEntries();
}

void TBaseContactItem::fillDataSet(TRecordSet& pDataSet, const QString& pContactKey) const
{
    if (!pDataSet.isOpen())
        pDataSet.open();
    TPendingRecord record(pDataSet);
    pDataSet.setFieldText(ContactFieldKeys::contactKey, pContactKey);
    // A key without a matching field is left out without a log line, unlike in the other two
    // forms.
    for (const QString& key : dataKeys())
        if (pDataSet.hasField(key))
            pDataSet.setFieldText(key, FMap.get(key));
    record.post();
}

void TBaseContactItem::writeToRegistry(TRegistry& pReg) const
{
    pReg.writeString(ContactFieldKeys::deviantContact, FDeviantContact ? QStringLiteral("1") : QStringLiteral("0"));
    pReg.writeString(ContactFieldKeys::contactKind, QString::number(FContactType));
    for (const QString& key : dataKeys())
        if (isWritableEntry(key, "registry"))
            pReg.writeString(key, FMap.get(key));
}

void TBaseContactItem::readFromRegistry(TRegistry& pReg)
{
    QStringList names;
    pReg.getValueNames(names);
    for (const QString& name : names) {
        // The type is checked before readString, so that one value of another type costs a log
        // line and not the rest of the contact.
        const TRegDataType type = pReg.getDataType(name);
        if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString) {
            appLog(QStringLiteral("Contact '%1': registry value '%2' is no text and is skipped").arg(FContactKey, name),
                   omtWarning);
            continue;
        }
        FMap.Add(name, pReg.readString(name));
    }
    takeReservedEntries();
}
