// The bitmap crop on pictures of fuzzed size, format and pixels: the crop must stay inside the picture and find
// exactly the box of every pixel that differs from the background, for the fast scanners and the slow path alike.
#include "foundation/fCrop.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The third input byte picks from this table by its remainder, so adding or reordering entries
// changes what existing inputs mean.
const QImage::Format Formats[] = {QImage::Format_Grayscale8, QImage::Format_BGR888, QImage::Format_RGB888,
                                  QImage::Format_RGB32,      QImage::Format_ARGB32, QImage::Format_RGB16,
                                  QImage::Format_RGBA8888,   QImage::Format_Mono};

// The box a brute-force walk finds with the crop's own pixel test.
QRect expectedBox(const QImage& pImage, TColor pBackground, int pTolerance, bool pAlpha)
{
    const TCropContext context(pBackground, pTolerance, pAlpha);
    // Alpha counts only for these two formats; for the others, RGBA8888 included, the pixel test
    // gets 0.
    const bool raw32 = pImage.format() == QImage::Format_RGB32 || pImage.format() == QImage::Format_ARGB32;
    // Starts null, and uniting with a null rectangle gives the other one, so the box stays null
    // when no pixel is content.
    QRect box;
    for (int y = 0; y < pImage.height(); ++y)
        for (int x = 0; x < pImage.width(); ++x) {
            const QRgb rgb = pImage.pixel(x, y);
            const int alpha = raw32 && pAlpha ? qAlpha(rgb) : 0;
            if (context.isContentPixel(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha))
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    if (pSize < 8)
        return 0;
    // Sides run from 1 to 48: a byte of 47 gives 48, a byte of 48 gives 1 again.
    const int width = 1 + pData[0] % 48;
    const int height = 1 + pData[1] % 48;
    const QImage::Format format = Formats[pData[2] % std::size(Formats)];
    const int tolerance = pData[3] % 200;
    const bool ignoreAlpha = pData[4] & 1;
    const bool explicitBackground = pData[4] & 2;
    TColor background = 0;
    // These four bytes include the flag byte, so an explicit background always has bit 1 of its
    // first byte set.
    std::memcpy(&background, pData + 4, 4);
    const std::uint8_t* pixels = pData + 8;
    const std::size_t available = pSize - 8;

    QImage image(width, height, format);
    if (image.isNull())
        return 0;
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Fills whole scan lines, padding included, repeating the input when it is shorter than the
    // picture and using zeros when none is left.
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            line[i] = available ? pixels[(static_cast<std::size_t>(y) * image.bytesPerLine() + i) % available] : 0;
    }
    if (format == QImage::Format_RGB32) // its fourth byte is 0xFF by definition
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.scanLine(y)[4 * x + 3] = 0xFF;
    // Keeps the uncropped pixels; the crop below changes the image in place.
    const QImage before = image;
    const bool considerAlpha = !ignoreAlpha &&
                               (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
    bool cropped;
    QRect box;
    if (explicitBackground) {
        // With a given background only a 1x1 picture is expected to stay uncropped; a 1x20 one is
        // still searched.
        box = (width < 2 && height < 2) ? QRect() : expectedBox(before, background, tolerance, considerAlpha);
        cropped = autoCropBitmap(image, background, tolerance, ignoreAlpha);
    } else {
        // Without a given background one side below 2 is enough to expect no crop; otherwise the
        // top left pixel is the background.
        const bool big = width >= 2 && height >= 2;
        box = big ? expectedBox(before, colorFromRgb(before.pixel(0, 0)), tolerance, considerAlpha) : QRect();
        cropped = autoCrop(image, tolerance, ignoreAlpha);
    }
    // A box covering the whole picture still has to be reported as cropped.
    if (cropped != !box.isNull())
        std::abort();
    if (!cropped && image != before)
        std::abort();
    if (cropped && (image.size() != box.size() || image != before.copy(box)))
        std::abort();
    return 0;
}
