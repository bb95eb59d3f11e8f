#pragma once
// TextFile: a whole text file read into one text and written back, as the class library's string lists load and
// save plain text: a byte-order mark selects UTF-8 or UTF-16, a file without one is UTF-8 when valid and otherwise
// Windows-1252 (made on Windows); line breaks of any kind (CR LF, LF, CR) come back as "\n". Writing puts UTF-8
// with each line ended by "\n" to a temporary name and renames it into place, so an existing file is either
// replaced whole or left intact. Used by the Organizer's text choosers. Depends on QtCore and IniText; no widgets.
//
// Failures throw EFOpenError / EFCreateError (fFileUtils) with the file's name and the system's reason.

#include <QString>

// The file's text; a final line break ends the last line and adds no empty one.
QString loadTextFile(const QString& pFileName);
void saveTextFile(const QString& pFileName, const QString& pText);
