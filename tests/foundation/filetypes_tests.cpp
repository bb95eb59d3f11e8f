// File-type table and filters: the filter strings the save dialogs get, the stored ordinal values, and the
// refusal of integers that are no format.
#include "foundation/fFileTypes.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <stdexcept>

namespace {

TEST(FileTypes, RowsAsTheDialogsShowThem)
{
    struct Row {
        TFileFormat format;
        const char* ext;
        const char* description;
    } rows[] = {
        {efNone, "", ""},
        {efAll, "", "All|*.*"},
        {efAny, "", ""},
        {efZIP, "zip", "ZIP Archive (*.zip)|*.zip"},
        {ef3MF, "3mf", "3D Manufacturing Format (*.3mfl)|*.3mf"}, // the name's "3mfl" is the stored text
        {efCLPBRD, "CLIPBOARD", "Clipboard|"},
        {efHTM, "htm", "HTML (*.htm)|*.htm;*.html"},
        {efSBMP, "sbm", "Scaled Bitmap (*.bmp)|*.bmp"},
        {efXLXT, "xltx", "Microsoft Excel Templates|*.xltx"},
        {efICO, "ico", "Windows Icon (*.ico)|*.ico"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fileFormatExt(row.format), QString::fromUtf8(row.ext)) << row.format;
        EXPECT_EQ(fileFormatDescription(row.format), QString::fromUtf8(row.description)) << row.format;
    }
}

// The family formats carry names of our own: one extension each, used by no other row, named in its entry.
TEST(FileTypes, FamilyFormatsHaveExtensionsOfTheirOwn)
{
    const TFileFormat family[] = {efFamily01, efFamily02, efFamily03, efFamily04, efFamily05, efFamily06,
                                  efFamily07, efFamily08, efFamily09, efFamily10, efFamily11, efFamily12,
                                  efFamily13, efFamily14, efFamily15, efFamily16};
    QStringList others;
    for (int f = 0; f < FileFormatCount; ++f)
        others << fileFormatExt(static_cast<TFileFormat>(f));
    for (TFileFormat format : family) {
        const QString ext = fileFormatExt(format);
        ASSERT_FALSE(ext.isEmpty()) << format;
        EXPECT_EQ(others.count(ext), 1) << ext.toStdString();
        EXPECT_TRUE(fileFormatDescription(format).endsWith(QStringLiteral(" (*.%1)|*.%1").arg(ext))) << format;
    }
}

TEST(FileTypes, AllSupportedListsEachExtensionThenItsExtras)
{
    EXPECT_EQ(allSupportedFilter({efJPG, efTIF}), QStringLiteral("All supported file types|*.jpg;*.jpeg;*.tif;*.tiff"));
    // efAny is the entry itself and formats without extension add no pattern.
    EXPECT_EQ(allSupportedFilter({efAny, efAll, efSAT, efGLTF}),
              QStringLiteral("All supported file types|*.sat;*.sab;*.gltf;*.glb"));
}

TEST(FileTypes, FiltersJoinOneEntryPerFormat)
{
    EXPECT_EQ(fileFormatsToFilter({efZIP, efAll}), QStringLiteral("ZIP Archive (*.zip)|*.zip|All|*.*"));
    EXPECT_EQ(fileFormatsToFilter({efAny, efPNG, efBMP}),
              QStringLiteral("All supported file types|*.png;*.bmp|Portable Network Graphics (*.png)|*.png|"
                             "Bitmap Graphic (*.bmp)|*.bmp"));
    EXPECT_EQ(fileFormatsToFilter({}), QString());
    EXPECT_EQ(fileFormatsToFilter({efNone, efTXT}), QStringLiteral("Text (*.txt)|*.txt"));
}

// Stored values are ordinals: they must keep their positions.
TEST(FileTypes, VariantsBecomeFormatsByOrdinal)
{
    TFileFormatArr formats;
    variantToFileFormats({54, QStringLiteral("61"), 89, 0, 1.0}, formats);
    EXPECT_EQ(formats, (TFileFormatArr{efZIP, efXQB, efICO, efNone, efAll}));
    variantToFileFormats({}, formats);
    EXPECT_TRUE(formats.isEmpty());
}

TEST(FileTypes, ValuesOutsideTheEnumerationAreRefusedAndChangeNothing)
{
    for (const QVariant& bad : {QVariant(90), QVariant(-1), QVariant(QStringLiteral("zip")), QVariant(1LL << 40)}) {
        TFileFormatArr formats{efPDF};
        EXPECT_THROW(variantToFileFormats({8, bad}, formats), std::invalid_argument) << bad.toString().toStdString();
        EXPECT_EQ(formats, TFileFormatArr{efPDF});
    }
    try {
        TFileFormatArr formats;
        variantToFileFormats({90}, formats);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "\"90\" is not a file format (0 to 89).");
    }
}

} // namespace
