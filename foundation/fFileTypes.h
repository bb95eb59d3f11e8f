#pragma once
// fFileTypes: the file formats known to the maker's applications (TFileFormat), each with a file-dialog filter
// entry as description (translatable, "name|patterns"), a default extension and extra extensions, and the
// building of file-dialog filters from a list of formats. Filters keep the "name|pattern|name|pattern" form;
// the file-dialog layer turns them into Qt's. Used by the bug report's save dialog. Depends on QtCore and the
// translation layer; no widgets.

#include <QList>
#include <QString>
#include <QVariantList>

// The order is fixed: the values are stored and passed as integers (variantToFileFormats).
enum TFileFormat {
    efNone, efAll, efAny, efBMP, efJPG, efTGA, efRGB, efPCX, efPNG, efTIF, efGIF, efSBMP, efEPX, efEXR, efHDR, efWMF,
    efEMF, efEMF2D, efEPS, efPS, efSLD, efSLB, efDMP, efSYM, efDXF3D, efDXF2D, efGEO, efFamily01, efWRL, ef3DS,
    efPOV, efFamily02, efSKP, efDAE, efSVG, efFBX, efOBJ, efSAT, efFamily03, efSTL, ef3MF, efGLTF, efGLB, efDWG,
    efDWGR15, efDWGR16, efDWGR17, efDWGR18, efDWGR19, efDWGR20, efFamily04, efDWGDXF, efDWT, efCLPBRD, efZIP,
    efLNK, efINI, efFamily05, efFMLGRP, efFML, efENV, efXQB, efFamily06, efFamily07, efFamily08, efFamily09,
    efMAT, efFamily10, efFamily11, efFamily12, efFamily13, efFamily14, efFamily15, efIFC, efFamily16, efCSV,
    efHTM, efPDF, efPDFA, efRTF, efRTFTXT, efTXT, efREP, efXLS, efXLSX, efXLT, efXLXT, efXML, efAVI, efICO
};
constexpr int FileFormatCount = efICO + 1;
static_assert(FileFormatCount == 90);

using TFileFormatArr = QList<TFileFormat>;

// The description through the translation layer, trimmed; empty for a format without one.
QString fileFormatDescription(TFileFormat pFormat);
// The default extension without dot; empty for efNone, efAll and efAny.
QString fileFormatExt(TFileFormat pFormat);
// The further extensions listed after the default one in allSupportedFilter (jpeg for efJPG ...).
QStringList fileFormatExtraExts(TFileFormat pFormat);

// The translated "All supported file types", "|" and "*.ext" of every listed format (efAny and formats without
// extension give none) followed by its extra extensions, separated by ";".
QString allSupportedFilter(const TFileFormatArr& pFormats);
// One entry per format, joined by "|": allSupportedFilter(pFormats) for efAny, the description for the others;
// formats without description add no entry.
QString fileFormatsToFilter(const TFileFormatArr& pFormats);

// pFormats := one format per value, each value taken as an integer. Throws std::invalid_argument naming the value
// when one is no integer or outside the enumeration; pFormats is then unchanged.
void variantToFileFormats(const QVariantList& pValues, TFileFormatArr& pFormats);
