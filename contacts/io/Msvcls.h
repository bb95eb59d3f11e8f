#pragma once
// Msvcls: the plain records a vCard is read into (name, address, phone, e-mail, company) and the sections that
// group them, with the vCard 2.1 type words of addresses, phones and e-mail addresses. Every text is kept as the
// bytes of the file: nothing here knows a character set, and nothing knows how the records are read (that is
// Msvcard). Used by the vCard reader and the vCard import dialog. Depends on QtCore only.
//
// Assign copies every field and owned record from an object of the same class; any other source raises
// EConvertError, as the persistent base does for a pair it cannot convert.

#include <QByteArray>
#include <QByteArrayList>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

namespace rvln {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A set of enumeration members, one bit per ordinal, in the width the records declare (one byte for address
// types, 16 bits for phone types).
template <typename Enum, typename Bits>
class TmsSet {
public:
    constexpr TmsSet() = default;
    constexpr TmsSet(std::initializer_list<Enum> pMembers)
    {
        for (Enum member : pMembers)
            Include(member);
    }
    constexpr void Include(Enum pMember) { FBits = Bits(FBits | bit(pMember)); }
    constexpr bool Contains(Enum pMember) const { return (FBits & bit(pMember)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr Bits bits() const { return FBits; }
    friend constexpr bool operator==(TmsSet, TmsSet) = default;

private:
    static constexpr Bits bit(Enum pMember) { return Bits(Bits(1) << static_cast<unsigned>(pMember)); }
    Bits FBits = 0;
};

// The type-word tables are indexed by these ordinals: the order is part of the format.
enum class TmsAddressType : std::uint8_t { msaDomestic, msaInternational, msaPostal, msaParcel, msaHome, msaWork };
enum class TmsPhoneType : std::uint8_t {
    mstPreferred, mstWork, mstHome, mstVoice, mstFax, mstMessaging, mstCellular, mstPager, mstBBS, mstModem,
    mstCar, mstISDN, mstVideo
};
enum class TmsEmailType : std::uint8_t {
    mseDefault, mseAOL, mseAppleLink, mseATTMail, mseCompuserve, mseeWorld, mseInternet, mseIBM, mseMCI,
    msePowerShare, mseProdigy, mseTelex, mseX400
};

using TmsAddressAttributes = TmsSet<TmsAddressType, std::uint8_t>;
using TmsPhoneAttributes = TmsSet<TmsPhoneType, std::uint16_t>;
static_assert(sizeof(TmsAddressAttributes) == 1 && sizeof(TmsPhoneAttributes) == 2);

// vCard 2.1 type words by ordinal, compared with a whole parameter without regard to ASCII letter case.
inline constexpr std::array<const char*, 6> msAddressTypeWords = {"DOM", "INTL", "POSTAL", "PARCEL", "HOME", "WORK"};
inline constexpr std::array<const char*, 13> msPhoneTypeWords = {
    "PREF", "WORK", "HOME", "VOICE", "FAX", "MSG", "CELL", "PAGER", "BBS", "MODEM", "CAR", "ISDN", "VIDEO"};
// The default type matches an empty parameter.
inline constexpr std::array<const char*, 13> msEmailTypeWords = {
    "", "AOL", "APPLELINK", "ATTMAIL", "CIS", "EWORLD", "INTERNET", "IBMMAIL", "MCIMAIL", "POWERSHARE", "PRODIGY",
    "TLX", "X400"};

// The persistent base: a class that cannot take the source's content raises the conversion error.
class TmsPersistent {
public:
    virtual ~TmsPersistent() = default;
    virtual void Assign(const TmsPersistent& pSource);
    virtual const char* ClassName() const = 0;

protected:
    TmsPersistent() = default;
    TmsPersistent(const TmsPersistent&) = default;
    TmsPersistent& operator=(const TmsPersistent&) = default;
};

// Records and sections hold their fields and owned records by value, so Assign is the copy of the whole object
// and Clear the assignment of a fresh one (texts and sets empty, the e-mail type the default, the note emptied).
template <typename Derived>
class TmsRecord : public TmsPersistent {
public:
    void Assign(const TmsPersistent& pSource) override
    {
        if (const auto* source = dynamic_cast<const Derived*>(&pSource)) {
            if (source != this)
                static_cast<Derived&>(*this) = *source;
            return;
        }
        TmsPersistent::Assign(pSource);
    }
    void Clear() { static_cast<Derived&>(*this) = Derived(); }
};

struct TmsNameRec : TmsRecord<TmsNameRec> {
    const char* ClassName() const override { return "TmsNameRec"; }
    QByteArray FamilyName;
    QByteArray GivenName;
    QByteArray AdditionalNames;
    QByteArray Prefix;
    QByteArray Suffix;
};

struct TmsAddressRec : TmsRecord<TmsAddressRec> {
    const char* ClassName() const override { return "TmsAddressRec"; }
    TmsAddressAttributes Attributes;
    QByteArray POAddress;
    QByteArray ExtendedAddress;
    QByteArray Street;
    QByteArray Locality;
    QByteArray Region;
    QByteArray PostalCode;
    QByteArray Country;
};

struct TmsPhoneRec : TmsRecord<TmsPhoneRec> {
    const char* ClassName() const override { return "TmsPhoneRec"; }
    TmsPhoneAttributes Attributes;
    QByteArray Number;
};

struct TmsEmailRec : TmsRecord<TmsEmailRec> {
    const char* ClassName() const override { return "TmsEmailRec"; }
    TmsEmailType EmailType = TmsEmailType::mseDefault;
    QByteArray Address;
};

struct TmsCompanyRec : TmsRecord<TmsCompanyRec> {
    const char* ClassName() const override { return "TmsCompanyRec"; }
    QByteArray Name;
    QByteArray AUnit; // organisational unit
};

// The sections own their records.
struct TmsIdentification : TmsRecord<TmsIdentification> {
    const char* ClassName() const override { return "TmsIdentification"; }
    TmsNameRec Name;
    QByteArray FormattedName;
};

struct TmsDeliveryInfo : TmsRecord<TmsDeliveryInfo> {
    const char* ClassName() const override { return "TmsDeliveryInfo"; }
    TmsAddressRec Address1;
    TmsAddressRec Address2;
};

struct TmsTelecomInfo : TmsRecord<TmsTelecomInfo> {
    const char* ClassName() const override { return "TmsTelecomInfo"; }
    TmsPhoneRec Phone1;
    TmsPhoneRec Phone2;
    TmsPhoneRec Phone3;
    TmsEmailRec Email1;
    TmsEmailRec Email2;
};

struct TmsBusinessInfo : TmsRecord<TmsBusinessInfo> {
    const char* ClassName() const override { return "TmsBusinessInfo"; }
    QByteArray Title;
    QByteArray Role;
    TmsCompanyRec Company;
};

struct TmsExplanatoryInfo : TmsRecord<TmsExplanatoryInfo> {
    const char* ClassName() const override { return "TmsExplanatoryInfo"; }
    QByteArrayList Comment; // one entry per line of the note
    QByteArray URL1;
    QByteArray URL2;
};


} // namespace rvln
