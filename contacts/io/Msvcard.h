#pragma once
// Msvcard: the vCard reader. TmsVCard loads one vCard file (vCard 2.1 forms: type parameters as bare words) into
// the records of Msvcls: the first N and FN, the first two ADR, three TEL, two EMAIL, ORG, TITLE, ROLE, NOTE and
// two URL; everything else in the file is ignored. The whole file is one card: BEGIN, END and VERSION are not
// looked at, so a second card's lines can fill what the first one leaves empty.
//
// Bytes in, bytes kept: a line ends at CR, LF or CR LF; property names are compared with ASCII letters upper-cased;
// nothing is decoded (no quoted-printable, base64, character sets, backslash escapes or groups), and NUL is a plain
// byte. The reader never raises on content. Texts longer than the limits below are cut there, at the start of a
// UTF-8 sequence when the text is valid UTF-8, so a cut never turns a UTF-8 text into an invalid one.
//
// Used by the vCard import dialog. Depends on Msvcls, the foundation's file errors and QtCore.

#include "contacts/io/Msvcls.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>

class QIODevice;

namespace rvln {

// The card's lines while it is read: views into the loaded bytes. A parser removes the lines it consumes, so the
// next search for the same property finds its next occurrence.
using TmsLines = QList<QByteArrayView>;

// The limits of one property (values are part of the format's data model).
inline constexpr qsizetype msMaxPropertyText = 8191; // the unfolded property
inline constexpr qsizetype msMaxPropertyPart = 4095; // its head, its value, each parameter and each field

// The lines of a text; a line break is CR, LF or CR LF, and a final break adds no empty line.
TmsLines msSplitLines(QByteArrayView pText);

// Finds, unfolds and splits one property of a card's lines. Created for one section read.
class TmsPropertyParser {
public:
    explicit TmsPropertyParser(TmsLines& pLines, QByteArrayView pPropertyName = {});
    TmsPropertyParser(const TmsPropertyParser&) = delete;
    TmsPropertyParser& operator=(const TmsPropertyParser&) = delete;

    TmsLines& Lines() const { return FLines; }
    const QByteArray& PropertyName() const { return FPropertyName; }
    void setPropertyName(QByteArrayView pName) { FPropertyName = pName.toByteArray(); }
    // The head split at ";": element 0 is the property name as written, then its parameters.
    const QByteArrayList& Params() const { return FParams; }
    // The value split at ";": the property's fields.
    const QByteArrayList& Values() const { return FValues; }
    // The unfolded property (at most msMaxPropertyText bytes); empty when none was found.
    const QByteArray& Buffer() const { return FBuffer; }

    // The index of the first line that holds the property ("NAME:" or "NAME;" at its start, ASCII letters of
    // both sides upper-cased; one trailing ":" of the name is ignored), or -1.
    qsizetype FindLine() const;
    // Joins the found line and its continuation lines (those that begin with a blank or a TAB), each trimmed and
    // separated by one blank, into Buffer, and removes them from Lines in one step.
    void Unfold();
    // Cuts Buffer at its first ":" into head and value and splits both; both lists stay empty without ":".
    void SplitNameValue();
    // pText split at every ";" (no escapes): "a;b;" gives three fields, an empty text one empty field.
    static void SplitFields(QByteArrayView pText, QByteArrayList& pFields);
    // Unfold, then SplitNameValue: reads the next occurrence of the property.
    void Parse();

private:
    TmsLines& FLines;
    QByteArray FPropertyName;
    QByteArrayList FParams;
    QByteArrayList FValues;
    QByteArray FBuffer;
};

// The type words of a property's parameters. Addresses and phones: every word of the table that equals some
// parameter. E-mail: the word that stands last in the table among the parameters after the name wins; the default
// type matches an empty parameter.
TmsAddressAttributes msAddressAttributes(const QByteArrayList& pParams);
TmsPhoneAttributes msPhoneAttributes(const QByteArrayList& pParams);
TmsEmailType msEmailType(const QByteArrayList& pParams);

// Readers of the records and sections. Each clears its target, then reads the next occurrence of its properties
// from pLines (and consumes them). A property the card does not have leaves its targets empty.
void ReadFromLines(TmsNameRec& pName, TmsLines& pLines);       // N
void ReadFromLines(TmsAddressRec& pAddress, TmsLines& pLines); // ADR
void ReadFromLines(TmsPhoneRec& pPhone, TmsLines& pLines);     // TEL
void ReadFromLines(TmsEmailRec& pEmail, TmsLines& pLines);     // EMAIL
void ReadFromLines(TmsCompanyRec& pCompany, TmsLines& pLines); // ORG
void ReadFromLines(TmsIdentification& pSection, TmsLines& pLines);  // N, FN
void ReadFromLines(TmsDeliveryInfo& pSection, TmsLines& pLines);    // ADR, ADR
void ReadFromLines(TmsTelecomInfo& pSection, TmsLines& pLines);     // TEL x3, EMAIL x2
void ReadFromLines(TmsBusinessInfo& pSection, TmsLines& pLines);    // ORG, TITLE, ROLE
void ReadFromLines(TmsExplanatoryInfo& pSection, TmsLines& pLines); // NOTE, URL, URL

// One card. Owns its five sections; setting a section copies the given one's content into the owned one.
class TmsVCard : public QObject {
public:
    explicit TmsVCard(QObject* AOwner = nullptr);

    const TmsIdentification& Identification() const { return FIdentification; }
    const TmsDeliveryInfo& DeliveryInfo() const { return FDeliveryInfo; }
    const TmsTelecomInfo& TelecomInfo() const { return FTelecomInfo; }
    const TmsBusinessInfo& BusinessInfo() const { return FBusinessInfo; }
    const TmsExplanatoryInfo& ExplanatoryInfo() const { return FExplanatoryInfo; }
    void setIdentification(const TmsIdentification& pValue) { FIdentification.Assign(pValue); }
    void setDeliveryInfo(const TmsDeliveryInfo& pValue) { FDeliveryInfo.Assign(pValue); }
    void setTelecomInfo(const TmsTelecomInfo& pValue) { FTelecomInfo.Assign(pValue); }
    void setBusinessInfo(const TmsBusinessInfo& pValue) { FBusinessInfo.Assign(pValue); }
    void setExplanatoryInfo(const TmsExplanatoryInfo& pValue) { FExplanatoryInfo.Assign(pValue); }

    // Reads the file. A file that cannot be opened raises EFOpenError and leaves the card as it was.
    void ReadFromFile(const QString& AFileName);
    // Reads the whole stream from position 0 (a sequential device from where it stands); every section is
    // cleared first.
    void ReadFromStream(QIODevice& AStream);

private:
    // Declared in creation order; destroyed in reverse.
    TmsIdentification FIdentification;
    TmsDeliveryInfo FDeliveryInfo;
    TmsTelecomInfo FTelecomInfo;
    TmsBusinessInfo FBusinessInfo;
    TmsExplanatoryInfo FExplanatoryInfo;
};

} // namespace rvln
