#pragma once
// Windows codes for the print system's media and media sources: PWG media names (iso_a4_210x297mm ...) map to
// DMPAPER codes and PWG source keywords (top, bottom, manual ...) to DMBIN codes by fixed tables; what the tables
// do not know gets codes from 256 (DMPAPER_USER, DMBIN_USER) upward, in list order. Used by the CUPS backend;
// depends on QtCore and the base types.

#include "platform/wintypes.h"

#include <QString>

#include <vector>

namespace print {

// The DMPAPER code of a medium by its PWG name, else by its portrait size (hundredths of a millimetre, within half
// a millimetre); 0 when neither is known.
SHORT paperCodeForMedia(const QString& pPwgName, LONG pWidth, LONG pLength);
// The PWG name of a DMPAPER code in the table, empty for other codes.
QString mediaNameForPaperCode(SHORT pCode);
// The DMBIN code of a PWG media-source keyword; 0 when it has none.
SHORT binCodeForSource(const QString& pKeyword);

// One code per entry: its known code (non-zero) unless an earlier entry has it already, else the lowest free
// code from pFirstFree upward that no entry of the list has.
std::vector<WORD> assignCodes(const std::vector<SHORT>& pKnown, SHORT pFirstFree);

} // namespace print
