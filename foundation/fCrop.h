#pragma once
// fCrop: cuts a picture down to its content, everything that differs from a background colour by more than a
// tolerance. Common pixel formats are read row by row straight from the image bits; every other format goes
// through QImage::pixel. Used by the picture tray. Depends on QtGui (QImage) only; no widgets.
//
// The background is a TColor (0x00BBGGRR); its high byte is taken as the background alpha. Alpha takes part only
// for 32-bit pictures (RGB32, ARGB32) and only when not ignored; since autoCrop reads the background as the
// class library's canvas does (high byte 0), an opaque 32-bit picture cropped with alpha considered counts every
// pixel as content and keeps its size.

#include "foundation/TColor.h"

#include <QImage>

// The pixel test of one crop: content when alpha is considered and differs by more than the tolerance, or when
// the summed differences of red, green and blue exceed it.
class TCropContext {
public:
    TCropContext(TColor pBackground, int pTolerance, bool pConsiderAlpha);
    bool isContentPixel(int pRed, int pGreen, int pBlue, int pAlpha) const;

private:
    int FRed, FGreen, FBlue, FAlpha;
    int FTolerance;
    bool FConsiderAlpha;
};

// With a picture of at least 2 x 2 pixels: autoCropBitmap with the colour of pixel (0, 0) as background, read as
// a TColor (alpha dropped). False when the picture is smaller or holds no content.
bool autoCrop(QImage& pBitmap, int pTolerance, bool pIgnoreAlpha);

// Finds the content rectangle and, when there is content, replaces the picture by that rectangle (same format);
// true then. False and the picture unchanged when every pixel is background or the picture is smaller than 2
// pixels in both directions.
bool autoCropBitmap(QImage& pBitmap, TColor pBackground, int pTolerance, bool pIgnoreAlpha);
