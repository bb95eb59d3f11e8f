/*
 * Turns a 16-bit shortcut into text in the user's language and back. Writing splits the value into
 * its low byte, which keyText names, and its modifier bits, which become prefixes. Reading strips
 * those prefixes, then finds the key by writing out one candidate after another and comparing, so
 * a new key name needs no second table for parsing. Names are looked up anew on each call, so a
 * text should be read under the language it was written in.
 */
#include "foundation/qzvShortCutsHack.h"

#include "foundation/qzvGetText.h"

#include <array>

namespace {

// The class library's texts; they are the message ids of the "vcl" catalogue.
constexpr std::array<const char*, 18> kKeyNames = {"BkSp", "Tab",  "Esc",  "Enter", "Space", "PgUp",
                                                   "PgDn", "End",  "Home", "Left",  "Up",    "Right",
                                                   "Down", "Ins",  "Del",  "Shift+", "Ctrl+", "Alt+"};

// The table holds the modifiers with their plus sign for use as prefixes; pressed as keys of their
// own they are named without it, so 16 gives "Shift".
QString withoutPlus(QString pName)
{
    pName.remove(u'+');
    return pName;
}

// Key codes reach kKeyNames by offset, so the order of that table matters: 33 gives index 5,
// "PgUp", and 46 gives index 14, "Del".
QString keyText(int pKey)
{
    switch (pKey) {
    case 8:
    case 9:
        return translatedKeyName(pKey - 8);
    case 13:
        return translatedKeyName(3);
    case 16:
    case 17:
    case 18:
        return withoutPlus(translatedKeyName(pKey - 16 + 15));
    case 27:
        return translatedKeyName(2);
    case 45:
    case 46:
        return translatedKeyName(pKey - 45 + 13);
    default:
        break;
    }
    if (pKey >= 32 && pKey <= 40)
        return translatedKeyName(pKey - 32 + 4);
    if ((pKey >= '0' && pKey <= '9') || (pKey >= 'A' && pKey <= 'Z'))
        return QString(QChar(char16_t(pKey)));
    // Keypad digits share their text with the main digits: 101 and 53 both give "5", and reading
    // "5" back finds 53, the lower code.
    if (pKey >= 96 && pKey <= 105)
        return QString(QChar(char16_t('0' + pKey - 96)));
    // 112 gives "F1" and 135 gives "F24".
    if (pKey >= 112 && pKey <= 135)
        return QStringLiteral("F%1").arg(pKey - 111);
    return systemKeyName(pKey);
}

} // namespace

QString translatedKeyName(int pIndex)
{
    if (pIndex < 0 || pIndex >= int(kKeyNames.size()))
        return QString();
    return translateTextInDomain(QStringLiteral("vcl"), QString::fromLatin1(kKeyNames[std::size_t(pIndex)]));
}

QString systemKeyName(int pKey)
{
    // What the keyboard driver of a US layout names the keys that have a scan code but no name above.
    switch (pKey) {
    case 0x03: return QStringLiteral("Break");
    case 0x0C: return QStringLiteral("Num 5");
    case 0x13: return QStringLiteral("Pause");
    case 0x14: return QStringLiteral("Caps Lock");
    case 0x2C: return QStringLiteral("Sys Req");
    case 0x5B: return QStringLiteral("Left Windows");
    case 0x5C: return QStringLiteral("Right Windows");
    case 0x5D: return QStringLiteral("Application");
    case 0x6A: return QStringLiteral("Num *");
    case 0x6B: return QStringLiteral("Num +");
    case 0x6D: return QStringLiteral("Num -");
    case 0x6E: return QStringLiteral("Num Del");
    case 0x6F: return QStringLiteral("Num /");
    case 0x90: return QStringLiteral("Num Lock");
    case 0x91: return QStringLiteral("Scroll Lock");
    case 0xA0: return QStringLiteral("Shift");
    case 0xA1: return QStringLiteral("Right Shift");
    case 0xA2: return QStringLiteral("Ctrl");
    case 0xA3: return QStringLiteral("Right Ctrl");
    case 0xA4: return QStringLiteral("Alt");
    case 0xA5: return QStringLiteral("Right Alt");
    case 0xBA: return QStringLiteral(";");
    case 0xBB: return QStringLiteral("=");
    case 0xBC: return QStringLiteral(",");
    case 0xBD: return QStringLiteral("-");
    case 0xBE: return QStringLiteral(".");
    case 0xBF: return QStringLiteral("/");
    case 0xC0: return QStringLiteral("`");
    case 0xDB: return QStringLiteral("[");
    case 0xDC: return QStringLiteral("\\");
    case 0xDD: return QStringLiteral("]");
    case 0xDE: return QStringLiteral("'");
    case 0xE2: return QStringLiteral("\\");
    default: return QString();
    }
}

bool stripTextPrefix(QString& pText, const QString& pPrefix)
{
    // A text that does not match stays untouched, so the caller can try one prefix after another.
    if (!pText.startsWith(pPrefix, Qt::CaseInsensitive))
        return false;
    pText.remove(0, pPrefix.size());
    return true;
}

QString shortCutToTextTr(TShortCut pShortCut)
{
    const QString name = keyText(pShortCut & 0xFF);
    if (name.isEmpty())
        return QString();
    // The prefixes come out in this fixed order: 0x6053 gives "Shift+Ctrl+S" before translation.
    QString result;
    if (pShortCut & scShift)
        result += translatedKeyName(15);
    if (pShortCut & scCtrl)
        result += translatedKeyName(16);
    if (pShortCut & scAlt)
        result += translatedKeyName(17);
    return result + name;
}

TShortCut textToShortCutTr(const QString& pText)
{
    QString text = pText;
    const QString shift = translatedKeyName(15);
    const QString ctrl = translatedKeyName(16);
    const QString alt = translatedKeyName(17);
    TShortCut flags = 0;
    // Prefixes may come in any order and may repeat, since each pass tries them all and the flags
    // are only OR-ed in. "Ctrl+Shift+S" leaves "S" with flags 0x6000, and key 83 then makes
    // 0x6053.
    for (;;) {
        if (stripTextPrefix(text, shift))
            flags |= scShift;
        else if (stripTextPrefix(text, QStringLiteral("^")) || stripTextPrefix(text, ctrl))
            flags |= scCtrl;
        else if (stripTextPrefix(text, alt))
            flags |= scAlt;
        else
            break;
    }
    // Keys without a name write out as an empty text, so without this test a text of modifiers
    // alone would match the first of them.
    if (text.isEmpty())
        return 0;
    // The class library's range; keys above 255 repeat the low byte and never match first.
    for (int key = 8; key <= 597; ++key)
        if (text.compare(shortCutToTextTr(TShortCut(key)), Qt::CaseInsensitive) == 0)
            return TShortCut(flags | key);
    return 0;
}
