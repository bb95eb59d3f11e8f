#pragma once
// Text files as the string list of the class library reads and writes them: the byte-order mark selects UTF-8 or
// UTF-16; without one the bytes are in the system code page, which is UTF-8 here, and a file that is not valid
// UTF-8 (made on Windows) is read as Windows-1252. Saving uses the encoding the text was loaded with, so a file is
// never silently converted. Also the encoded form of "@" lines. Shared by IniFiles32, the language detection
// of the translation layer and TextFile. Depends on QtCore only.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TTextEncoding { Utf8, Utf8Bom, Windows1252, Utf16LE, Utf16BE };

// The text of pBytes; pEncoding tells how it was read.
QString decodeText(const QByteArray& pBytes, TTextEncoding& pEncoding);
// Bytes in the system code page (no mark): UTF-8 when valid, else Windows-1252.
QString decodeSystemText(const QByteArray& pBytes);
// The bytes of pText in pEncoding, with the byte-order mark where the encoding has one. Characters that
// Windows-1252 cannot hold become "?".
QByteArray encodeText(const QString& pText, TTextEncoding pEncoding);

// Lines as the string list splits them: at CR LF, LF or CR; a final line break ends the last line.
QStringList splitLines(const QString& pText);
// Each line followed by CR LF.
QString joinLines(const QStringList& pLines);

// The encoded form of an entry on an "@" line (the text after the "@"), for the line's index pLineIndex in the
// file. Each character from 33 to 255 is shifted within 33..255 by an amount that depends on the line index, the
// text's length and its position; blanks, controls and characters above 255 stay as they are, so the encoded text
// is one line of the same length. Files written with this form rely on it: it must not change.
QString decodeIniLine(const QString& pText, int pLineIndex);
QString encodeIniLine(const QString& pText, int pLineIndex);
