#pragma once
// cBskContactItem: TBaseContactItem, one contact of the Organizer: its contact key ("account", "dealer" ...), the
// kind of address the contact manager delivers for it, the deviant and fixed flags, and a map from field keys to
// text values. The item is stored in three forms: as an element of the project's document tree (one child per
// field, then "deviantContact" and "contactKind"), as a registry key (one string value per field plus the same
// two), and as one record of a record set. Values are text; the item neither checks nor converts them.
//
// Used by the contact list, the contact frames, the settings dialog, the placeholder expansion and the SOX export.
// Depends on the foundation (TStringHash, registry accessor, logging), the basket document access and the record
// interface; no Qt Widgets.
//
// Only keys that are valid element names (and hold neither "/" nor "\") are written to the tree or the registry;
// any other key would break the document or the key layout, so it is skipped with a log line.

#include "foundation/cClasses.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TRecordSet;
class TRegistry;
class TVANTBasketDOM;
namespace WYICOM {
struct DomNode;
}

// The contact keys the Organizer sets up (the configured list may hold others).
namespace ContactKeys {
inline const QString account = QStringLiteral("account");
inline const QString invoice = QStringLiteral("invoice");
inline const QString shipping = QStringLiteral("shipping");
inline const QString confirmation = QStringLiteral("confirmation");
inline const QString advisory = QStringLiteral("advisory");
inline const QString assembly = QStringLiteral("assembly");
inline const QString dealer = QStringLiteral("dealer");
inline const QString consultant = QStringLiteral("consultant");
} // namespace ContactKeys

// The field keys every writer and reader of contact data uses; the map may hold others as well.
namespace ContactFieldKeys {
inline const QString customerID = QStringLiteral("customerID");
inline const QString organization = QStringLiteral("organization");
inline const QString department = QStringLiteral("department");
inline const QString title = QStringLiteral("title");
inline const QString salutation = QStringLiteral("salutation");
inline const QString firstname = QStringLiteral("firstname");
inline const QString lastname = QStringLiteral("lastname");
inline const QString email = QStringLiteral("email");
inline const QString street = QStringLiteral("street");
inline const QString postcode = QStringLiteral("postcode");
inline const QString city = QStringLiteral("city");
inline const QString pobox = QStringLiteral("pobox");
inline const QString state = QStringLiteral("state");
inline const QString country = QStringLiteral("country");
inline const QString phone = QStringLiteral("phone");
inline const QString mobile = QStringLiteral("mobile");
inline const QString privatephone = QStringLiteral("privatephone");
inline const QString fax = QStringLiteral("fax");
inline const QString jobfunction = QStringLiteral("jobfunction");
inline const QString gender = QStringLiteral("gender");
inline const QString language = QStringLiteral("language");
inline const QString additional = QStringLiteral("additional");
inline const QString description = QStringLiteral("description");
inline const QString salestaxID = QStringLiteral("salestaxID");
inline const QString birthdate = QStringLiteral("birthdate");
inline const QString privateemail = QStringLiteral("privateemail");

// Names of the stored forms, never entries of a loaded map.
inline const QString deviantContact = QStringLiteral("deviantContact");
inline const QString contactKind = QStringLiteral("contactKind");
// The key column of the record form.
inline const QString contactKey = QStringLiteral("contactKey");
} // namespace ContactFieldKeys

class TBaseContactItem {
public:
    TBaseContactItem() = default;
    ~TBaseContactItem() = default;
    TBaseContactItem(const TBaseContactItem&) = delete;
    TBaseContactItem& operator=(const TBaseContactItem&) = delete;

    const QString& ContactKey() const { return FContactKey; }
    void setContactKey(const QString& pValue) { FContactKey = pValue; }
    bool DeviantContact() const { return FDeviantContact; }
    void setDeviantContact(bool pValue) { FDeviantContact = pValue; }
    bool FixedContact() const { return FFixedContact; }
    void setFixedContact(bool pValue) { FFixedContact = pValue; }
    // An AddressType value of the contact manager.
    std::int32_t ContactType() const { return FContactType; }
    void setContactType(std::int32_t pValue) { FContactType = pValue; }

    // The value; empty when the key is absent (an absent key and an empty value read the same).
    QString getData(const QString& pKey) const { return FMap.get(pKey); }
    void setData(const QString& pKey, const QString& pValue) { FMap.Add(pKey, pValue); }
    // Empties the map; key, flags and kind stay.
    void resetData() { FMap.Clear(); }
    // The keys of the map, sorted (the map's own order changes from run to run).
    QStringList dataKeys() const;
    int dataCount() const { return FMap.Count(); }

    // Empties the map, then copies pItem's kind and entries; the key and both flags stay.
    void assignContact(const TBaseContactItem& pItem);
    // True when every entry of pItem has an equal value here (both empty, or equal with a-z folded to upper
    // case). One-directional: entries only this item has are not looked at.
    bool contentEquals(const TBaseContactItem& pItem) const;

    // Writes the entries below pRootNode, each child found or created and its text replaced, then
    // "deviantContact" ("1"/"0") and "contactKind" (decimal).
    void saveToDOM(TVANTBasketDOM& pXQBDOM, WYICOM::DomNode* pRootNode) const;
    // Adds an entry per element child of pRootNode (a later child of a name wins), then takes the flag and the
    // kind out of the map. The map is not emptied first.
    void loadFromDOM(TVANTBasketDOM& pXQBDOM, WYICOM::DomNode* pRootNode);

    // Appends one record: "contactKey" := pContactKey (the record set must have that field), then every entry
    // whose key names a field. A failure discards the new record.
    void fillDataSet(TRecordSet& pDataSet, const QString& pContactKey) const;

    // The registry form in the accessor's current key, which the caller opens and closes.
    void writeToRegistry(TRegistry& pReg) const;
    // Adds every text value of the current key (values of other types are skipped), then takes the flag and
    // the kind out of the map.
    void readFromRegistry(TRegistry& pReg);

    // A key that can be an element name and a value name of the stored forms.
    static bool isStorableKey(const QString& pKey);

private:
    // Moves "deviantContact" and "contactKind" out of the map into the flag and the kind.
    void takeReservedEntries();
    bool isWritableEntry(const QString& pKey, const char* pForm) const;

    QString FContactKey;
    bool FDeviantContact = false;
    bool FFixedContact = false;
    std::int32_t FContactType = 0;
    TStringHash FMap;
};
