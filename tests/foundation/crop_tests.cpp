// Bitmap crop: every fast scanner and the slow path against the same pictures, the channel order of each format,
// alpha, tolerance, the picture sizes that are left alone, and random sparse content against a brute-force box.
#include "foundation/fCrop.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <random>

namespace {

struct FormatCase {
    QImage::Format format;
    const char* name;
};

// Grayscale8, BGR888, RGB888, RGB32 and ARGB32 have scanners of their own; the rest go through pixel().
const FormatCase Formats[] = {
    {QImage::Format_Grayscale8, "Grayscale8"},   {QImage::Format_BGR888, "BGR888"},
    {QImage::Format_RGB888, "RGB888"},           {QImage::Format_RGB32, "RGB32"},
    {QImage::Format_ARGB32, "ARGB32"},           {QImage::Format_RGB16, "RGB16 (slow)"},
    {QImage::Format_ARGB32_Premultiplied, "ARGB32 premultiplied (slow)"},
    {QImage::Format_Indexed8, "Indexed8 (slow)"},
};

QImage picture(int pWidth, int pHeight, QRgb pBackground)
{
    QImage image(pWidth, pHeight, QImage::Format_ARGB32);
    image.fill(pBackground);
    return image;
}

// Qt's own conversion to a palette approximates colours; build the exact palette instead.
QImage inFormat(const QImage& pImage, QImage::Format pFormat)
{
    if (pFormat != QImage::Format_Indexed8)
        return pImage.convertToFormat(pFormat);
    QList<QRgb> palette;
    QImage indexed(pImage.size(), QImage::Format_Indexed8);
    for (int y = 0; y < pImage.height(); ++y)
        for (int x = 0; x < pImage.width(); ++x) {
            const QRgb rgb = pImage.pixel(x, y);
            qsizetype index = palette.indexOf(rgb);
            if (index < 0) {
                index = palette.size();
                palette << rgb;
                indexed.setColorTable(palette);
            }
            indexed.setPixel(x, y, uint(index));
        }
    return indexed;
}

void fillRect(QImage& pImage, const QRect& pRect, QRgb pColor)
{
    for (int y = pRect.top(); y <= pRect.bottom(); ++y)
        for (int x = pRect.left(); x <= pRect.right(); ++x)
            pImage.setPixel(x, y, pColor);
}

class CropByFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CropByFormat, BlackBlockOnWhiteIsCutOutWhole)
{
    QImage base = picture(100, 100, qRgb(255, 255, 255));
    fillRect(base, QRect(30, 40, 10, 20), qRgb(0, 0, 0));
    QImage image = inFormat(base, GetParam().format);

    ASSERT_TRUE(autoCrop(image, 0, true));
    EXPECT_EQ(image.size(), QSize(10, 20));
    EXPECT_EQ(image.format(), GetParam().format);
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(9, 19)), 0);
}

TEST_P(CropByFormat, UniformPictureIsLeftAsItIs)
{
    QImage image = inFormat(picture(40, 30, qRgb(200, 200, 200)), GetParam().format);
    const QImage before = image;
    EXPECT_FALSE(autoCrop(image, 0, true));
    EXPECT_EQ(image, before);
}

TEST_P(CropByFormat, SinglePixelGivesOnePixel)
{
    QImage base = picture(50, 50, qRgb(255, 255, 255));
    base.setPixel(49, 0, qRgb(0, 0, 0)); // a corner the first rows from the top reach at once
    QImage image = inFormat(base, GetParam().format);
    ASSERT_TRUE(autoCrop(image, 0, true));
    EXPECT_EQ(image.size(), QSize(1, 1));
}

// The background is given as 0x00BBGGRR: a reader that took the bytes in the wrong order would see the pure red
// picture as another colour and call every pixel content.
TEST_P(CropByFormat, ChannelsAreReadInTheFormatsOwnOrder)
{
    if (GetParam().format == QImage::Format_Grayscale8)
        GTEST_SKIP() << "one channel";
    QImage image = inFormat(picture(20, 20, qRgb(255, 0, 0)), GetParam().format);
    EXPECT_FALSE(autoCropBitmap(image, makeColor(255, 0, 0), 0, true));
    EXPECT_TRUE(autoCropBitmap(image, makeColor(0, 0, 255), 0, true));
    EXPECT_EQ(image.size(), QSize(20, 20));
}

// Random sparse content, compared with the bounding box of every pixel that differs from pixel (0, 0).
TEST_P(CropByFormat, ContentBoxMatchesBruteForce)
{
    std::mt19937 random(GetParam().format * 7919u);
    for (int round = 0; round < 40; ++round) {
        const int width = 2 + int(random() % 60);
        const int height = 2 + int(random() % 60);
        QImage base = picture(width, height, qRgb(255, 255, 255));
        const int dots = int(random() % 5);
        for (int i = 0; i < dots; ++i)
            base.setPixel(int(random() % width), int(random() % height), qRgb(0, 0, 0));
        QImage image = inFormat(base, GetParam().format);

        QRect expected;
        const QRgb background = image.pixel(0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (image.pixel(x, y) != background)
                    expected |= QRect(x, y, 1, 1);

        const QImage before = image;
        const bool cropped = autoCrop(image, 0, true);
        ASSERT_EQ(cropped, !expected.isNull()) << width << "x" << height << " round " << round;
        if (cropped) {
            ASSERT_EQ(image.size(), expected.size()) << width << "x" << height << " round " << round;
            EXPECT_EQ(image, before.copy(expected));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CropByFormat, ::testing::ValuesIn(Formats),
                         [](const auto& pInfo) {
                             std::string name;
                             for (const char* c = pInfo.param.name; *c && *c != ' '; ++c)
                                 name += *c;
                             return name + (std::string(pInfo.param.name).find("slow") != std::string::npos
                                                ? "_slow"
                                                : "");
                         });

// Summed differences of red, green and blue: 10 + 10 + 10 = 30 is content only below a tolerance of 30.
TEST(Crop, ToleranceComparesTheSummedDifference)
{
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage base = picture(30, 30, qRgb(100, 100, 100));
        fillRect(base, QRect(5, 6, 3, 4), qRgb(110, 110, 110));
        QImage image = inFormat(base, format);
        EXPECT_FALSE(autoCrop(image, 30, true)) << format;
        EXPECT_TRUE(autoCrop(image, 29, true)) << format;
        EXPECT_EQ(image.size(), QSize(3, 4)) << format;
    }
}

// The canvas read of pixel (0, 0) has no alpha, so an opaque 32-bit picture differs from it everywhere in alpha.
TEST(Crop, OpaqueThirtyTwoBitPictureWithAlphaConsideredKeepsItsSize)
{
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        QImage base = picture(40, 40, qRgb(255, 255, 255));
        fillRect(base, QRect(10, 10, 5, 5), qRgb(0, 0, 0));
        QImage image = inFormat(base, format);
        EXPECT_TRUE(autoCrop(image, 0, false)) << format;
        EXPECT_EQ(image.size(), QSize(40, 40)) << format;
        EXPECT_TRUE(autoCrop(image, 0, true)) << format;
        EXPECT_EQ(image.size(), QSize(5, 5)) << format;
    }
}

// Only the 32-bit scanner passes alpha: a block that differs in alpha alone is content there and nowhere else.
TEST(Crop, AlphaCountsOnlyForThirtyTwoBitPicturesAndOnlyWhenNotIgnored)
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 0));
    fillRect(image, QRect(3, 4, 6, 2), qRgba(255, 255, 255, 255));
    const TColor transparentWhite = makeColor(255, 255, 255);

    QImage ignored = image;
    EXPECT_FALSE(autoCropBitmap(ignored, transparentWhite, 0, true));
    QImage considered = image;
    ASSERT_TRUE(autoCropBitmap(considered, transparentWhite, 0, false));
    EXPECT_EQ(considered.size(), QSize(6, 2));
    // The same picture through the slow path: alpha never takes part.
    QImage slow = image.convertToFormat(QImage::Format_RGBA8888);
    EXPECT_FALSE(autoCropBitmap(slow, transparentWhite, 0, false));
}

TEST(Crop, TinyPicturesAreLeftAlone)
{
    QImage single(1, 1, QImage::Format_RGB32);
    single.fill(qRgb(0, 0, 0));
    EXPECT_FALSE(autoCrop(single, 0, true));
    EXPECT_FALSE(autoCropBitmap(single, makeColor(255, 255, 255), 0, true));
    EXPECT_EQ(single.size(), QSize(1, 1));

    // autoCrop wants 2 x 2; the crop itself takes a one-pixel column.
    QImage column(1, 6, QImage::Format_RGB32);
    column.fill(qRgb(255, 255, 255));
    column.setPixel(0, 3, qRgb(0, 0, 0));
    QImage viaAutoCrop = column;
    EXPECT_FALSE(autoCrop(viaAutoCrop, 0, true));
    ASSERT_TRUE(autoCropBitmap(column, makeColor(255, 255, 255), 0, true));
    EXPECT_EQ(column.size(), QSize(1, 1));

    QImage null;
    EXPECT_FALSE(autoCropBitmap(null, 0, 0, true));
}

} // namespace
