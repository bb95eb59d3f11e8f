#include "foundation/fCrop.h"

#include <cstdlib>

namespace {

struct TPixel {
    int Red, Green, Blue, Alpha;
};

// The content rectangle found so far; all -1 before the first content pixel. Right and bottom are inclusive.
struct TContentRect {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;

    bool found() const { return Left >= 0; }
    // The scanners skip pixels already covered; right and bottom count as outside, which only costs an extend
    // that changes nothing.
    bool inside(int pX, int pY) const { return Left <= pX && pX < Right && Top <= pY && pY < Bottom; }
    void extend(int pX, int pY)
    {
        if (Left < 0 || pX < Left)
            Left = pX;
        if (Top < 0 || pY < Top)
            Top = pY;
        if (Right < 0 || pX > Right)
            Right = pX;
        if (Bottom < 0 || pY > Bottom)
            Bottom = pY;
    }
};

// Reads pixels of one row. The fast readers take the bytes as they lie in memory (32-bit pixels are B, G, R, A
// on little-endian); the slow one asks QImage for the colour and passes alpha 0, as a canvas read does.
struct TGray8Reader {
    TPixel operator()(const uchar* pRow, int pX) const { return {pRow[pX], pRow[pX], pRow[pX], 0}; }
};
struct TBgr888Reader {
    TPixel operator()(const uchar* pRow, int pX) const
    {
        const uchar* p = pRow + 3 * pX;
        return {p[2], p[1], p[0], 0};
    }
};
struct TRgb888Reader {
    TPixel operator()(const uchar* pRow, int pX) const
    {
        const uchar* p = pRow + 3 * pX;
        return {p[0], p[1], p[2], 0};
    }
};
struct TBgra32Reader {
    bool FAlpha;
    TPixel operator()(const uchar* pRow, int pX) const
    {
        const uchar* p = pRow + 4 * pX;
        return {p[2], p[1], p[0], FAlpha ? p[3] : 0};
    }
};

template <typename Reader>
class TCropScanner {
public:
    TCropScanner(const QImage& pImage, const TCropContext& pContext, Reader pReader, bool pRawRows)
        : FImage(pImage), FContext(pContext), FReader(pReader), FRawRows(pRawRows)
    {
    }

    // Rows are taken from the top while they hold no content, then from the bottom while they hold none, then
    // from the top again, until the two ends meet; every row is read once.
    TContentRect run()
    {
        int top = 0;
        int bottom = FImage.height() - 1;
        bool fromTop = true;
        while (top <= bottom) {
            if (fromTop) {
                if (scanRow(top++))
                    fromTop = false;
            } else if (scanRow(bottom--)) {
                fromTop = true;
            }
        }
        return FRect;
    }

private:
    TPixel pixelAt(const uchar* pRow, int pX, int pY) const
    {
        if (FRawRows)
            return FReader(pRow, pX);
        const QRgb rgb = FImage.pixel(pX, pY);
        return {qRed(rgb), qGreen(rgb), qBlue(rgb), 0};
    }

    bool isContent(const uchar* pRow, int pX, int pY) const
    {
        if (FRect.inside(pX, pY))
            return false;
        const TPixel p = pixelAt(pRow, pX, pY);
        return FContext.isContentPixel(p.Red, p.Green, p.Blue, p.Alpha);
    }

    // The first content pixel outside the rectangle from the left, then the last one from the right.
    bool scanRow(int pY)
    {
        const uchar* row = FRawRows ? FImage.constScanLine(pY) : nullptr;
        const int width = FImage.width();
        int first = 0;
        while (first < width && !isContent(row, first, pY))
            ++first;
        if (first >= width)
            return false;
        FRect.extend(first, pY);
        for (int x = width - 1; x > first; --x)
            if (isContent(row, x, pY)) {
                FRect.extend(x, pY);
                break;
            }
        return true;
    }

    const QImage& FImage;
    const TCropContext& FContext;
    Reader FReader;
    bool FRawRows;
    TContentRect FRect;
};

template <typename Reader>
TContentRect scan(const QImage& pImage, const TCropContext& pContext, Reader pReader, bool pRawRows)
{
    return TCropScanner<Reader>(pImage, pContext, pReader, pRawRows).run();
}

TContentRect findContent(const QImage& pImage, TColor pBackground, int pTolerance, bool pIgnoreAlpha)
{
    switch (pImage.format()) {
    case QImage::Format_Grayscale8:
        return scan(pImage, TCropContext(pBackground, pTolerance, false), TGray8Reader{}, true);
    case QImage::Format_BGR888:
        return scan(pImage, TCropContext(pBackground, pTolerance, false), TBgr888Reader{}, true);
    case QImage::Format_RGB888:
        return scan(pImage, TCropContext(pBackground, pTolerance, false), TRgb888Reader{}, true);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the 32-bit reader takes B, G, R, A as stored");
        const bool alpha = !pIgnoreAlpha;
        return scan(pImage, TCropContext(pBackground, pTolerance, alpha), TBgra32Reader{alpha}, true);
    }
    default:
        return scan(pImage, TCropContext(pBackground, pTolerance, false), TGray8Reader{}, false);
    }
}

} // namespace

TCropContext::TCropContext(TColor pBackground, int pTolerance, bool pConsiderAlpha)
    : FRed(pBackground & 0xFF),
      FGreen((pBackground >> 8) & 0xFF),
      FBlue((pBackground >> 16) & 0xFF),
      FAlpha((pBackground >> 24) & 0xFF),
      FTolerance(pTolerance),
      FConsiderAlpha(pConsiderAlpha)
{
}

bool TCropContext::isContentPixel(int pRed, int pGreen, int pBlue, int pAlpha) const
{
    if (FConsiderAlpha && std::abs(pAlpha - FAlpha) > FTolerance)
        return true;
    return std::abs(pRed - FRed) + std::abs(pGreen - FGreen) + std::abs(pBlue - FBlue) > FTolerance;
}

bool autoCrop(QImage& pBitmap, int pTolerance, bool pIgnoreAlpha)
{
    if (pBitmap.width() < 2 || pBitmap.height() < 2)
        return false;
    return autoCropBitmap(pBitmap, colorFromRgb(pBitmap.pixel(0, 0)), pTolerance, pIgnoreAlpha);
}

bool autoCropBitmap(QImage& pBitmap, TColor pBackground, int pTolerance, bool pIgnoreAlpha)
{
    if (pBitmap.isNull() || (pBitmap.width() < 2 && pBitmap.height() < 2))
        return false;
    const TContentRect rect = findContent(pBitmap, pBackground, pTolerance, pIgnoreAlpha);
    if (!rect.found())
        return false;
    pBitmap = pBitmap.copy(rect.Left, rect.Top, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
    return true;
}
