/*
 * A constant table holds one row per format, and lookups use the enumeration value as the index. A
 * compile-time check ties the table's order to the enumeration, and a run-time check rejects
 * values outside it. The filter builders take descriptions and extensions from the table and join
 * them with "|" between names and patterns and ";" between patterns. Integers from outside become
 * formats through variantToFileFormats, which accepts a list completely or not at all.
 */
#include "foundation/fFileTypes.h"

#include "foundation/qzvGetText.h"

#include <array>
#include <stdexcept>

namespace {

// The pointers refer to string literals, so a row owns nothing. Format serves only the order
// check; lookups rely on the row's position.
struct TFileFormatRow {
    TFileFormat Format;
    const char* Ext;
    const char* Description; // a resource string: the English filter entry, "name|patterns"
};

// The formats of the maker's own product family (efFamily01 ...) carry names of this system's own.
constexpr std::array<TFileFormatRow, FileFormatCount> Rows{{
    {efNone, "", ""},
    {efAll, "", "All|*.*"},
    {efAny, "", ""},
    {efBMP, "bmp", "Bitmap Graphic (*.bmp)|*.bmp"},
    {efJPG, "jpg", "JPEG Graphic (*.jpg)|*.jpg"},
    {efTGA, "tga", "Targa (*.tga)|*.tga"},
    {efRGB, "rgb", "SGI RGB (*.rgb)|*.rgb"},
    {efPCX, "pcx", "PCX Zsoft Publisher's Paintbrush (*.pcx)|*.pcx"},
    {efPNG, "png", "Portable Network Graphics (*.png)|*.png"},
    {efTIF, "tif", "Tagged Image File Format (*.tif)|*.tif"},
    {efGIF, "gif", "Graphics Interchange Format (*.gif)|*.gif"},
    {efSBMP, "sbm", "Scaled Bitmap (*.bmp)|*.bmp"},
    {efEPX, "epx", "Piranesi Extended Pixel Format (*.epx)|*.epx"},
    {efEXR, "exr", "OpenEXR Format (*.exr)|*.exr"},
    {efHDR, "hdr", "HDR Image Format (*.hdr)|*.hdr"},
    {efWMF, "wmf", "Windows Metafile (*.wmf)|*.wmf"},
    {efEMF, "emf", "Enhanced Metafile (*.emf)|*.emf"},
    {efEMF2D, "emf", "Enhanced Metafile 2D (*.emf)|*.emf"},
    {efEPS, "eps", "Encapsulated Postscript (*.eps)|*.eps"},
    {efPS, "ps", "Postscript (*.ps)|*.ps"},
    {efSLD, "sld", "Slide (*.sld)|*.sld"},
    {efSLB, "slb", "Slides Library (*.slb)|*.slb"},
    {efDMP, "dmp", "DMP (*.dmp)|*.dmp"},
    {efSYM, "sym", "SYM (*.sym)|*.sym"},
    {efDXF3D, "dxf", "DXF (parametric) (*.dxf)|*.dxf"},
    {efDXF2D, "dxf", "DXF 2D (*.dxf)|*.dxf"},
    {efGEO, "geo", "OFF Format (*.geo)|*.geo"},
    {efFamily01, "cvg", "Converter Geometry (*.cvg)|*.cvg"},
    {efWRL, "wrl", "VRML 2.0 (*.wrl)|*.wrl"},
    {ef3DS, "3ds", "3D Studio (*.3ds)|*.3ds"},
    {efPOV, "pov", "POV (*.pov)|*.pov"},
    {efFamily02, "erj", "External Render Job (*.erj)|*.erj"},
    {efSKP, "skp", "SketchUp (*.skp)|*.skp"},
    {efDAE, "dae", "COLLADA (*.dae)|*.dae"},
    {efSVG, "svg", "Scalable Vector Graphics (*.svg)|*.svg"},
    {efFBX, "fbx", "Autodesk FBX (*.fbx)|*.fbx"},
    {efOBJ, "obj", "Alias OBJ (*.obj)|*.obj"},
    {efSAT, "sat", "ACIS SAT (*.sat;*.sab)|*.sat;*.sab"},
    {efFamily03, "w3s", "3D Web Scene (*.w3s)|*.w3s"},
    {efSTL, "stl", "STL (*.stl)|*.stl"},
    // The visible name says "3mfl"; stored translations match this text.
    {ef3MF, "3mf", "3D Manufacturing Format (*.3mfl)|*.3mf"},
    {efGLTF, "gltf", "glTF (GL Transmission Format) (*.gltf;*.glb)|*.gltf;*.glb"},
    {efGLB, "glb", "glTF (GL Transmission Format) (*.glb)|*.glb"},
    {efDWG, "dwg", "DWG (*.dwg)|*.dwg"},
    {efDWGR15, "dwg", "DWG 2000 (*.dwg)|*.dwg"},
    {efDWGR16, "dwg", "DWG 2004 (*.dwg)|*.dwg"},
    {efDWGR17, "dwg", "DWG 2007 (*.dwg)|*.dwg"},
    {efDWGR18, "dwg", "DWG 2010 (*.dwg)|*.dwg"},
    {efDWGR19, "dwg", "DWG 2013 (*.dwg)|*.dwg"},
    {efDWGR20, "dwg", "DWG 2018 (*.dwg)|*.dwg"},
    {efFamily04, "dwv", "Drawing Variant (*.dwv)|*.dwv"},
    {efDWGDXF, "dxf", "DXF (*.dxf)|*.dxf"},
    {efDWT, "dwt", "Drawing Template (*.dwt)|*.dwt"},
    {efCLPBRD, "CLIPBOARD", "Clipboard|"},
    {efZIP, "zip", "ZIP Archive (*.zip)|*.zip"},
    {efLNK, "lnk", "Shell Link (*.lnk)|*.lnk"},
    {efINI, "ini", "Configuration File (*.ini)|*.ini"},
    {efFamily05, "fxa", "FXA (*.fxa)|*.fxa"},
    {efFMLGRP, "ogrp", "OFML Group (*.ogrp)|*.ogrp"},
    {efFML, "fml", "OFML Scene (*.fml)|*.fml"},
    {efENV, "env", "OFML Environment (*.env)|*.env"},
    {efXQB, "xqb", "tKal.basket project (*.xqb)|*.xqb"},
    {efFamily06, "ixf", "Interchange Format (*.ixf)|*.ixf"},
    {efFamily07, "exd", "EXD (*.exd)|*.exd"},
    {efFamily08, "mcp", "Multi-Content Picture (*.mcp)|*.mcp"},
    {efFamily09, "pnr", "Panorama Image (*.pnr)|*.pnr"},
    {efMAT, "mat", "OFML Material (*.mat)|*.mat"},
    {efFamily10, "cmz", "Compressed Material (*.cmz)|*.cmz"},
    {efFamily11, "rst", "Render Styles (*.rst)|*.rst"},
    {efFamily12, "oce", "Online Configurator Exchange (*.oce)|*.oce"},
    {efFamily13, "bix", "Building Model Exchange (*.bix)|*.bix"},
    {efFamily14, "cpx", "Configuration Profiles (*.cpx)|*.cpx"},
    {efFamily15, "cpz", "Compressed Configuration Profiles (*.cpz)|*.cpz"},
    {efIFC, "ifc", "Industry Foundation Classes (*.ifc)|*.ifc"},
    {efFamily16, "exc", "Exchange Container (*.exc)|*.exc"},
    {efCSV, "csv", "CSV (*.csv)|*.csv"},
    {efHTM, "htm", "HTML (*.htm)|*.htm;*.html"},
    {efPDF, "pdf", "PDF Document (*.pdf)|*.pdf"},
    {efPDFA, "pdf", "PDF/A Document (*.pdf)|*.pdf"},
    {efRTF, "rtf", "RTF Document (*.rtf)|*.rtf"},
    {efRTFTXT, "rtf", "RTF Text only Document (*.rtf)|*.rtf"},
    {efTXT, "txt", "Text (*.txt)|*.txt"},
    {efREP, "rep", "Report (*.rep)|*.rep"},
    {efXLS, "xls", "Microsoft Excel|*.xls"},
    {efXLSX, "xlsx", "Microsoft Excel|*.xlsx"},
    {efXLT, "xlt", "Microsoft Excel Templates|*.xlt"},
    {efXLXT, "xltx", "Microsoft Excel Templates|*.xltx"},
    {efXML, "xml", "Extensible Markup Language (*.xml)|*.xml"},
    {efAVI, "avi", "Video files (*.avi)|*.avi"},
    {efICO, "ico", "Windows Icon (*.ico)|*.ico"},
}};

// Evaluated at compile time. A row left out also fails: the array's unfilled last element has
// Format 0, which is efNone and not the value its position requires. A new format therefore needs
// its row at the same position as in the enumeration.
constexpr bool rowsInOrder()
{
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Format != static_cast<TFileFormat>(i))
            return false;
    return true;
}
static_assert(rowsInOrder(), "one row per format, in enumeration order");

const TFileFormatRow& row(TFileFormat pFormat)
{
    // An enum variable can hold a number that was cast into it, so the range is checked before
    // indexing. The functions for description and extension both come through here and throw for
    // such a value.
    const int index = static_cast<int>(pFormat);
    if (index < 0 || index >= FileFormatCount)
        throw std::invalid_argument("no such file format: " + std::to_string(index));
    return Rows[static_cast<std::size_t>(index)];
}

} // namespace

QString fileFormatDescription(TFileFormat pFormat)
{
    const char* description = row(pFormat).Description;
    // efNone and efAny have an empty description and skip the translation lookup.
    if (!*description)
        return QString();
    // The whole text, name and patterns together, is the lookup key, so editing a description in
    // the table also changes the key its translations are found by. Trimming affects only the
    // outer ends, not the spaces around the "|".
    return translateResourceString(QString::fromUtf8(description)).trimmed();
}

QString fileFormatExt(TFileFormat pFormat)
{
    return QString::fromLatin1(row(pFormat).Ext);
}

QStringList fileFormatExtraExts(TFileFormat pFormat)
{
    // Only allSupportedFilter uses these; a format's own filter entry takes its patterns from the
    // description text. Unlike the table lookups, a value outside the enumeration gives an empty
    // list here and does not throw.
    switch (pFormat) {
    case efJPG:
        return {QStringLiteral("jpeg")};
    case efTIF:
        return {QStringLiteral("tiff")};
    case efSAT:
        return {QStringLiteral("sab")};
    case efGLTF:
        return {QStringLiteral("glb")};
    default:
        return {};
    }
}

// The list {efAny, efJPG, efPNG} gives "All supported file types|*.jpg;*.jpeg;*.png" when
// untranslated. Patterns keep the order of the list and duplicates stay: efGLTF followed by efGLB
// yields "*.gltf;*.glb;*.glb".
QString allSupportedFilter(const TFileFormatArr& pFormats)
{
    QStringList patterns;
    for (TFileFormat format : pFormats) {
        const QString ext = fileFormatExt(format);
        // efAny stands for this very entry; a format without extension has no pattern ("*." would match only
        // names without extension).
        if (format == efAny || ext.isEmpty())
            continue;
        patterns << QStringLiteral("*.") + ext;
        for (const QString& extra : fileFormatExtraExts(format))
            patterns << QStringLiteral("*.") + extra;
    }
    // Only the label is translated. The "|" is written even when no pattern was collected, so the
    // entry then ends in an empty pattern.
    return translateResourceString(QStringLiteral("All supported file types")) + u'|' + patterns.join(u';');
}

// The order of pFormats becomes the order of the entries in the dialog. {efBMP, efAll} gives
// "Bitmap Graphic (*.bmp)|*.bmp|All|*.*" when untranslated.
QString fileFormatsToFilter(const TFileFormatArr& pFormats)
{
    QStringList entries;
    for (TFileFormat format : pFormats) {
        // efAny receives the whole list, so its entry covers formats before and after it, wherever
        // it stands.
        const QString entry = format == efAny ? allSupportedFilter(pFormats) : fileFormatDescription(format);
        // An empty entry would leave two adjacent separators and shift the pairing of names and
        // patterns for everything after it.
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries.join(u'|');
}

void variantToFileFormats(const QVariantList& pValues, TFileFormatArr& pFormats)
{
    // Collected in a local list, so a throw halfway leaves the caller's list as it was.
    TFileFormatArr formats;
    formats.reserve(pValues.size());
    for (const QVariant& value : pValues) {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // The range is tested on the 64-bit number, before it is narrowed to the enumeration:
        // 4294967299 is rejected here, whereas cut to 32 bits it would turn into 3, which is
        // efBMP. A text that converts to a number is accepted, so "3" also gives efBMP.
        if (!ok || number < 0 || number >= FileFormatCount)
            throw std::invalid_argument(QStringLiteral("\"%1\" is not a file format (0 to %2).")
                                            .arg(value.toString())
                                            .arg(FileFormatCount - 1)
                                            .toStdString());
        formats << static_cast<TFileFormat>(number);
    }
    // Replaces the previous content and does not append; an empty pValues therefore empties the
    // caller's list.
    pFormats = formats;
}
