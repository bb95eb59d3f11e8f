/*
 * Turns the bytes of a card into name, address, phone, mail, company and note records. The text is
 * split into line views, and each section reader in turn has a parser find a property, join its
 * continuation lines, take them out of the shared list and split head and value at semicolons.
 * Because lines are consumed, asking for the same property again gives its next occurrence; that
 * is how the second address and the further phones are filled. The loaded bytes must stay alive
 * and unchanged until the last section is read. A property that is not there becomes empty fields,
 * not an error.
 */
#include "contacts/io/Msvcard.h"

#include "foundation/fFileUtils.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace rvln {

namespace {

// Independent of the locale; bytes from 0x80 up pass unchanged, so UTF-8 sequences are not
// altered.
constexpr char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool equalsIgnoringAsciiCase(QByteArrayView pLeft, const char* pRight)
{
    const QByteArrayView right(pRight);
    // Equal sizes let the loop index both sides, and make an empty word match only an empty
    // parameter.
    if (pLeft.size() != right.size())
        return false;
    for (qsizetype i = 0; i < right.size(); ++i)
        if (asciiUpper(pLeft[i]) != asciiUpper(right[i]))
            return false;
    return true;
}

// Blanks and control characters at both ends go.
QByteArrayView trimmed(QByteArrayView pLine)
{
    qsizetype begin = 0;
    qsizetype end = pLine.size();
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters at the ends would be trimmed away.
    while (begin < end && static_cast<unsigned char>(pLine[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(pLine[end - 1]) <= ' ')
        --end;
    return pLine.sliced(begin, end - begin);
}

// Tells whether the bytes fed so far are valid UTF-8 (shortest forms only, no surrogates, nothing above
// U+10FFFF), as the decoder that later reads the texts judges them. Fed piece by piece, so an unfolded property
// is judged whole while only its first bytes are kept.
class TUtf8Check {
public:
    void feed(QByteArrayView pBytes)
    {
        for (qsizetype i = 0; i < pBytes.size() && FValid; ++i)
            feed(static_cast<unsigned char>(pBytes[i]));
    }
    // A sequence still waiting for bytes counts as invalid, so ask only after the last piece.
    bool valid() const { return FValid && FPending == 0; }

private:
    void feed(unsigned char c)
    {
        // Inside a sequence: FPending is the number of bytes still due, and FLow to FHigh the
        // range allowed for the next one.
        if (FPending > 0) {
            if (c < FLow || c > FHigh) {
                FValid = false;
                return;
            }
            --FPending;
            // Only the first byte after the lead can have a narrower range; the later ones take
            // the full 0x80 to 0xBF. E2 82 AC takes FPending from 2 to 1 to 0.
            FLow = 0x80;
            FHigh = 0xBF;
            return;
        }
        if (c < 0x80)
            return;
        // C0 and C1 are left out because they could only begin overlong forms; like a stray
        // continuation byte, they end in the last branch.
        if (c >= 0xC2 && c <= 0xDF)
            FPending = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            FPending = 2;
            if (c == 0xE0)
                FLow = 0xA0; // no overlong three-byte forms
            else if (c == 0xED)
                FHigh = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            FPending = 3;
            if (c == 0xF0)
                FLow = 0x90;
            else if (c == 0xF4)
                FHigh = 0x8F; // nothing above U+10FFFF
        } else
            FValid = false;
    }

    bool FValid = true;
    int FPending = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
};

bool isValidUtf8(QByteArrayView pBytes)
{
    TUtf8Check check;
    check.feed(pBytes);
    return check.valid();
}

// Cuts pText (which may hold more than pLimit bytes) to pLimit; a valid UTF-8 text loses the whole sequence that
// the limit would split.
void cutToLimit(QByteArray& pText, qsizetype pLimit, bool pValidUtf8)
{
    if (pText.size() <= pLimit)
        return;
    qsizetype cut = pLimit;
    // Steps back while the first byte to be dropped is a continuation byte. With a limit of 4095
    // and C3 A9 at offsets 4094 and 4095, the cut moves to 4094 and both bytes go. Reading
    // pText[cut] is in range because the text is longer than the limit.
    if (pValidUtf8)
        while (cut > 0 && (static_cast<unsigned char>(pText[cut]) & 0xC0) == 0x80)
            --cut;
    pText.truncate(cut);
}

QByteArray limitedPart(QByteArrayView pText)
{
    QByteArray part = pText.toByteArray();
    // The validity scan covers the whole part and runs only when something must be cut.
    if (part.size() > msMaxPropertyPart)
        cutToLimit(part, msMaxPropertyPart, isValidUtf8(pText));
    return part;
}

bool isContinuation(QByteArrayView pLine)
{
    // An empty line ends a folded property; a line holding just a blank continues it.
    return !pLine.isEmpty() && (pLine[0] == ' ' || pLine[0] == '\t');
}

// The fields of the next occurrence of pName, and its parameters when asked.
QByteArrayList readProperty(TmsLines& pLines, QByteArrayView pName, QByteArrayList* pParams = nullptr)
{
    // The parser lives for this one read; what lasts is the removal of its lines from pLines.
    TmsPropertyParser parser(pLines, pName);
    parser.Parse();
    if (pParams)
        *pParams = parser.Params();
    return parser.Values();
}

QByteArray field(const QByteArrayList& pFields, qsizetype pIndex)
{
    // Trailing fields may be left out: "N:a;b" has two fields, so index 3 gives an empty text.
    return pIndex < pFields.size() ? pFields[pIndex] : QByteArray();
}

} // namespace

TmsLines msSplitLines(QByteArrayView pText)
{
    TmsLines lines;
    // A guess at the line count that affects memory only, not the result.
    lines.reserve(pText.size() / 32 + 1);
    const qsizetype size = pText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = pText[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(pText.sliced(start, i - start));
        // CR LF is one break, so its LF must not end a second, empty line: "a", CR LF, CR LF, "b"
        // gives "a", "" and "b".
        if (c == '\r' && i + 1 < size && pText[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line too; an empty text gives no lines.
    if (start < size)
        lines.append(pText.sliced(start));
    return lines;
}

TmsPropertyParser::TmsPropertyParser(TmsLines& pLines, QByteArrayView pPropertyName)
    : FLines(pLines), FPropertyName(pPropertyName.toByteArray())
{
}

qsizetype TmsPropertyParser::FindLine() const
{
    if (FLines.isEmpty())
        return -1;
    QByteArray name = FPropertyName;
    for (char& c : name)
        c = asciiUpper(c);
    // Must come before the length is taken, since the byte at that length is tested for the
    // separator.
    if (name.endsWith(':'))
        name.chop(1);
    const qsizetype length = name.size();
    // Compared in place, first bytes only: a long folded value costs one byte per continuation line.
    for (qsizetype index = 0; index < FLines.size(); ++index) {
        const QByteArrayView line = FLines[index];
        // The line must be longer than the name, or line[length] would lie outside it.
        if (line.size() <= length)
            continue;
        // Testing the separator first rejects most lines cheaply and keeps "N" from matching
        // "NOTE:", whose second byte is "O".
        const char next = line[length];
        if (next != ':' && next != ';')
            continue;
        qsizetype i = 0;
        while (i < length && asciiUpper(line[i]) == name[i])
            ++i;
        if (i == length)
            return index;
    }
    return -1;
}

void TmsPropertyParser::Unfold()
{
    // Cleared before the search, so a missing property leaves no text of the previous one for
    // SplitNameValue.
    FBuffer.clear();
    const qsizetype first = FindLine();
    if (first < 0)
        return;
    // One byte beyond the limit is kept, to see whether the cut would split a UTF-8 sequence; what comes after is
    // consumed but only judged for validity.
    TUtf8Check check;
    // Counts every joined byte, also those no longer kept.
    qsizetype unfolded = 0;
    const auto append = [&](QByteArrayView pPiece) {
        check.feed(pPiece);
        unfolded += pPiece.size();
        // With 8000 bytes held, room is 192: a piece of 500 bytes adds its first 192, and later
        // pieces add nothing.
        const qsizetype room = msMaxPropertyText + 1 - FBuffer.size();
        if (room > 0)
            FBuffer.append(pPiece.first(std::min(room, pPiece.size())));
    };
    qsizetype end = first;
    // The found line begins with the property name, so it is taken without the continuation test.
    do {
        const QByteArrayView piece = trimmed(FLines[end]);
        // A blank continuation line adds no separator either: "NOTE:a", " " and " b" join to
        // "NOTE:a b".
        if (!piece.isEmpty()) {
            if (unfolded > 0)
                append(" ");
            append(piece);
        }
        ++end;
    } while (end < FLines.size() && isContinuation(FLines[end]));
    // Done after the last piece is read, because the indexes of the following lines shift here.
    FLines.remove(first, end - first);
    // The validity is that of the whole property, including the bytes that were not kept.
    cutToLimit(FBuffer, msMaxPropertyText, check.valid());
}

void TmsPropertyParser::SplitFields(QByteArrayView pText, QByteArrayList& pFields)
{
    pFields.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype semicolon = pText.indexOf(';', start);
        // The rest after the last semicolon is added even when empty, so the list has at least one
        // field.
        if (semicolon < 0) {
            pFields.append(limitedPart(pText.sliced(start)));
            return;
        }
        pFields.append(limitedPart(pText.sliced(start, semicolon - start)));
        start = semicolon + 1;
    }
}

void TmsPropertyParser::SplitNameValue()
{
    // Both lists are emptied first, so a buffer without a colon leaves nothing from an earlier
    // read.
    FParams.clear();
    FValues.clear();
    // Only the first colon divides: "NOTE:at 10:30" has the value "at 10:30".
    const qsizetype colon = FBuffer.indexOf(':');
    if (colon < 0)
        return;
    SplitFields(limitedPart(QByteArrayView(FBuffer).first(colon)), FParams);
    // The value is cut as a whole before it is split, so fields that begin beyond its first 4095
    // bytes are lost.
    SplitFields(limitedPart(QByteArrayView(FBuffer).sliced(colon + 1)), FValues);
}

void TmsPropertyParser::Parse()
{
    // Fills the buffer that the split then reads, so the order matters.
    Unfold();
    SplitNameValue();
}

TmsAddressAttributes msAddressAttributes(const QByteArrayList& pParams)
{
    TmsAddressAttributes attributes;
    for (std::size_t i = 0; i < msAddressTypeWords.size(); ++i)
        for (const QByteArray& param : pParams)
            if (equalsIgnoringAsciiCase(param, msAddressTypeWords[i]))
                attributes.Include(TmsAddressType(i));
    return attributes;
}

TmsPhoneAttributes msPhoneAttributes(const QByteArrayList& pParams)
{
    // Works as for addresses, with sixteen bits: "TEL;WORK;FAX" includes ordinals 1 and 4, bits
    // 0x12.
    TmsPhoneAttributes attributes;
    for (std::size_t i = 0; i < msPhoneTypeWords.size(); ++i)
        for (const QByteArray& param : pParams)
            if (equalsIgnoringAsciiCase(param, msPhoneTypeWords[i]))
                attributes.Include(TmsPhoneType(i));
    return attributes;
}

TmsEmailType msEmailType(const QByteArrayList& pParams)
{
    TmsEmailType type = TmsEmailType::mseDefault;
    // The table is the outer loop, so a later word overwrites an earlier one whatever the order in
    // the file: "EMAIL;X400;INTERNET" gives X400, ordinal 12, over INTERNET, ordinal 6.
    for (std::size_t i = 0; i < msEmailTypeWords.size(); ++i)
        for (qsizetype p = 1; p < pParams.size(); ++p)
            if (equalsIgnoringAsciiCase(pParams[p], msEmailTypeWords[i]))
                type = TmsEmailType(i);
    return type;
}

void ReadFromLines(TmsNameRec& pName, TmsLines& pLines)
{
    pName.Clear();
    // Fields are taken by position: "N:a;b;;d" gives family name "a", given name "b", no
    // additional names and prefix "d".
    const QByteArrayList fields = readProperty(pLines, "N");
    pName.FamilyName = field(fields, 0);
    pName.GivenName = field(fields, 1);
    pName.AdditionalNames = field(fields, 2);
    pName.Prefix = field(fields, 3);
    pName.Suffix = field(fields, 4);
}

void ReadFromLines(TmsAddressRec& pAddress, TmsLines& pLines)
{
    pAddress.Clear();
    QByteArrayList params;
    const QByteArrayList fields = readProperty(pLines, "ADR", &params);
    pAddress.Attributes = msAddressAttributes(params);
    // Seven positions are read; fields after the seventh are ignored.
    pAddress.POAddress = field(fields, 0);
    pAddress.ExtendedAddress = field(fields, 1);
    pAddress.Street = field(fields, 2);
    pAddress.Locality = field(fields, 3);
    pAddress.Region = field(fields, 4);
    pAddress.PostalCode = field(fields, 5);
    pAddress.Country = field(fields, 6);
}

void ReadFromLines(TmsPhoneRec& pPhone, TmsLines& pLines)
{
    pPhone.Clear();
    QByteArrayList params;
    const QByteArrayList fields = readProperty(pLines, "TEL", &params);
    pPhone.Attributes = msPhoneAttributes(params);
    pPhone.Number = field(fields, 0);
}

void ReadFromLines(TmsEmailRec& pEmail, TmsLines& pLines)
{
    pEmail.Clear();
    QByteArrayList params;
    const QByteArrayList fields = readProperty(pLines, "EMAIL", &params);
    pEmail.EmailType = msEmailType(params);
    pEmail.Address = field(fields, 0);
}

void ReadFromLines(TmsCompanyRec& pCompany, TmsLines& pLines)
{
    pCompany.Clear();
    const QByteArrayList fields = readProperty(pLines, "ORG");
    pCompany.Name = field(fields, 0);
    // Only the first unit is kept; further ones are ignored.
    pCompany.AUnit = field(fields, 1);
}

void ReadFromLines(TmsIdentification& pSection, TmsLines& pLines)
{
    pSection.Clear();
    ReadFromLines(pSection.Name, pLines);
    pSection.FormattedName = field(readProperty(pLines, "FN"), 0);
}

void ReadFromLines(TmsDeliveryInfo& pSection, TmsLines& pLines)
{
    pSection.Clear();
    ReadFromLines(pSection.Address1, pLines);
    // The first read has removed its lines, so this finds the second ADR, or leaves Address2
    // empty.
    ReadFromLines(pSection.Address2, pLines);
}

void ReadFromLines(TmsTelecomInfo& pSection, TmsLines& pLines)
{
    pSection.Clear();
    // Phones fill the three places in file order, whatever their type words say.
    ReadFromLines(pSection.Phone1, pLines);
    ReadFromLines(pSection.Phone2, pLines);
    ReadFromLines(pSection.Phone3, pLines);
    ReadFromLines(pSection.Email1, pLines);
    ReadFromLines(pSection.Email2, pLines);
}

void ReadFromLines(TmsBusinessInfo& pSection, TmsLines& pLines)
{
    pSection.Clear();
    ReadFromLines(pSection.Company, pLines);
    pSection.Title = field(readProperty(pLines, "TITLE"), 0);
    pSection.Role = field(readProperty(pLines, "ROLE"), 0);
}

void ReadFromLines(TmsExplanatoryInfo& pSection, TmsLines& pLines)
{
    pSection.Clear();
    // Every field is kept: "NOTE:a;b" gives two entries, "NOTE:" one empty entry, and a card
    // without a note an empty list.
    pSection.Comment = readProperty(pLines, "NOTE");
    pSection.URL1 = field(readProperty(pLines, "URL"), 0);
    pSection.URL2 = field(readProperty(pLines, "URL"), 0);
}

TmsVCard::TmsVCard(QObject* AOwner) : QObject(AOwner) {}

void TmsVCard::ReadFromFile(const QString& AFileName)
{
    QFile file(AFileName);
    // Opened before any section is touched, so a failure changes nothing in the card.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(fileOpenErrorText(AFileName, file.errorString()));
    ReadFromStream(file);
}

void TmsVCard::ReadFromStream(QIODevice& AStream)
{
    // A sequential device cannot seek, so it is read from where it stands.
    if (!AStream.isSequential())
        AStream.seek(0);
    const QByteArray bytes = AStream.readAll();
    // The views point into bytes, which outlives them.
    TmsLines lines = msSplitLines(bytes);
    // All five calls shorten the same list. They ask for different property names, so their order
    // does not change the result.
    ReadFromLines(FIdentification, lines);
    ReadFromLines(FDeliveryInfo, lines);
    ReadFromLines(FTelecomInfo, lines);
    ReadFromLines(FBusinessInfo, lines);
    ReadFromLines(FExplanatoryInfo, lines);
}

} // namespace rvln
