#pragma once
// Printer device contexts, as far as this system uses them: an information context made for a printer with a
// device mode answers GetDeviceCaps (resolution, page and printable area in pixels, technology). Nothing is drawn
// through them. Made over the process's print backend; null with the last error set when the printer is unknown.
// Needs the base types only.

#include "platform/print/devmode.h"

struct HDC__;
using HDC = HDC__*;

// GetDeviceCaps indices: Windows' values.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;  // printable width in millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;   // printable width in pixels
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// TECHNOLOGY values.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

extern "C" {

// pDevice names the printer; pDriver and pPort are ignored. pDevMode: the settings to measure with (its marked
// paper, orientation and resolution), or the printer's defaults when null.
HDC CreateDCW(LPCWSTR pDriver, LPCWSTR pDevice, LPCWSTR pPort, const DEVMODEW* pDevMode);
HDC CreateICW(LPCWSTR pDriver, LPCWSTR pDevice, LPCWSTR pPort, const DEVMODEW* pDevMode);
BOOL DeleteDC(HDC hdc);
// 0 for an unknown context or index.
int GetDeviceCaps(HDC hdc, int index);

} // extern "C"
