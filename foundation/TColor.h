#pragma once
// TColor: the class library's colour value, 0x00BBGGRR (red in the low byte); the high byte is 0 for a plain
// colour. Stored settings and the picture tray carry colours in this form, so it is never Qt's 0xAARRGGBB.
// Used by the bitmap crop and the picture tray. Depends on QtGui's QRgb only.

#include <QColor>

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor makeColor(int pRed, int pGreen, int pBlue)
{
    return static_cast<TColor>((pRed & 0xFF) | ((pGreen & 0xFF) << 8) | ((pBlue & 0xFF) << 16));
}
constexpr int colorRed(TColor pColor) { return pColor & 0xFF; }
constexpr int colorGreen(TColor pColor) { return (pColor >> 8) & 0xFF; }
constexpr int colorBlue(TColor pColor) { return (pColor >> 16) & 0xFF; }

// A pixel as the class library reads it from a canvas: the colour only, high byte 0 whatever the alpha.
constexpr TColor colorFromRgb(QRgb pRgb) { return makeColor(qRed(pRgb), qGreen(pRgb), qBlue(pRgb)); }
// An opaque Qt colour value.
constexpr QRgb colorToRgb(TColor pColor) { return qRgb(colorRed(pColor), colorGreen(pColor), colorBlue(pColor)); }
