#pragma once
// cSysInfoIni: the printer section of reports, lines that describe one printer's device, driver and settings
// (device mode fields, device measures, paper sources, paper sizes, resolutions), either as "Name: value" text
// with headings or in INI form ("Name=value" only). Used by the bug report, which calls it with the current
// printer index and only the device-mode details and swallows what it raises. Depends on cPrinters and the module
// profile (the contact manager's copy writes no device measures and other headings); no widgets.

#include <QStringList>

void writePrinterSection(int pIndex, bool pPaperSources, bool pPaperSizes, bool pResolutions, bool pDeviceModeDetails,
                         QStringList& pLines, bool pIniStyle);
