#pragma once
// Shared by the spooler functions and the device contexts: device modes made from a printer's description and
// settings, the settings read back from a device mode, and the driver's dialog on a device mode.

#include "platform/print/PrintBackend.h"
#include "platform/win/winuser.h"

namespace print::detail {

// The index of a paper code in the printer's paper codes, or -1.
int paperIndex(const PrinterDescription& pPrinter, SHORT pCode);

// A complete device mode for the settings: the fields the printer supports are marked.
void fillDevMode(const PrinterDescription& pPrinter, const DeviceSettings& pSettings, DEVMODEW& pMode);

// pBase changed by the marked fields of pMode; a paper or source code the printer does not have keeps pBase's.
DeviceSettings mergeDevMode(const PrinterDescription& pPrinter, const DeviceSettings& pBase, const DEVMODEW& pMode);

enum class PromptResult { Confirmed, Cancelled, Unavailable };

// The page-setup dialog of Qt Print Support on the device mode (paper and orientation); pMode changed when
// confirmed. Unavailable without a QApplication or off its thread.
PromptResult promptDevMode(HWND pParent, const PrinterDescription& pPrinter, DEVMODEW& pMode);

// UTF-16 of a QString into a fixed field: cut to pSize characters, the rest zeros (no terminator when full).
void copyFixed(const QString& pText, WCHAR* pField, int pSize);
QString fromFixed(const WCHAR* pField, int pSize);

} // namespace print::detail
