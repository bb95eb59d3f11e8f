#pragma once
// qzvShortCutsHack: shortcut texts in the user's language ("Strg+S" for Ctrl+S in German) and back, over the
// class library's shortcut encoding: the low byte is a Windows virtual-key code, Shift is 0x2000, Ctrl 0x4000
// and Alt 0x8000. Key names come from the domain "vcl". These are plain functions: callers that show or parse
// shortcut texts call them directly.
// Used by menus and shortcut fields of both servers. Depends on QtCore and the translation facade.

#include <QString>

#include <cstdint>

using TShortCut = std::uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The text of a shortcut with translated key and modifier names; empty for a key without a name.
QString shortCutToTextTr(TShortCut pShortCut);
// The shortcut of a text as shortCutToTextTr writes it (compared without regard to case); "^" also stands for
// Ctrl+. 0 when the text names no key.
TShortCut textToShortCutTr(const QString& pText);

// The class library's key name of index 0 to 17 (BkSp, Tab, Esc, Enter, Space, PgUp, PgDn, End, Home, Left, Up,
// Right, Down, Ins, Del, Shift+, Ctrl+, Alt+), translated in the domain "vcl".
QString translatedKeyName(int pIndex);
// The keyboard's own name of a virtual key that has no name of the class library (US layout, untranslated);
// empty when the key has none.
QString systemKeyName(int pKey);
// When pText starts with pPrefix (compared without regard to case), removes it and returns true.
bool stripTextPrefix(QString& pText, const QString& pPrefix);
