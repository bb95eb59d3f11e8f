#pragma once
// dbTextCodec: how texts cross the boundary between the contact manager and its database files. Texts are
// written as UTF-8; a stored text that is not valid UTF-8 was written on Windows in its ANSI code page and is read
// as Windows-1252, so old files keep their umlauts. Used by the SQLite wrapper and by anything that reads raw bytes
// of such files. Depends on QtCore only.

#include <QByteArray>
#include <QString>

namespace rvln {

// The UTF-8 bytes of a text, as they are stored.
QByteArray encodeDbText(const QString& pText);

// A stored text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
QString decodeDbText(const char* pBytes, qsizetype pSize);
inline QString decodeDbText(const QByteArray& pBytes) { return decodeDbText(pBytes.constData(), pBytes.size()); }

// Windows-1252 decoding alone; the five bytes the code page leaves undefined map to the same code points.
QString decodeWindows1252(const char* pBytes, qsizetype pSize);

} // namespace rvln
