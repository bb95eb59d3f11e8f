/*
 * Converts between the backend's device settings and the Windows DEVMODEW structure. One direction
 * fills a complete structure from a printer's description and settings; the other takes over from
 * a caller's structure only the fields that are flagged and that the printer supports. Both look
 * up papers by code through the same search, and two helpers move text in and out of fixed-size
 * fields.
 */
#include "platform/print/DeviceModes_p.h"

#include <algorithm>
#include <cstring>

namespace print::detail {

// Codes are stored as WORD but arrive as SHORT, so the cast makes values above 32767, negative as
// SHORT, compare equal. Gives -1 for an unknown code.
int paperIndex(const PrinterDescription& pPrinter, SHORT pCode)
{
    for (std::size_t i = 0; i < pPrinter.paperCodes.size(); ++i)
        if (pPrinter.paperCodes[i] == static_cast<WORD>(pCode))
            return static_cast<int>(i);
    return -1;
}

// Clears the whole field, then copies what fits. Text that fills the field leaves no terminator,
// so callers that need one shorten the text to pSize - 1 first.
void copyFixed(const QString& pText, WCHAR* pField, int pSize)
{
    std::fill(pField, pField + pSize, u'\0');
    const int n = std::min<int>(pSize, static_cast<int>(pText.size()));
    for (int i = 0; i < n; ++i)
        pField[i] = pText[i].unicode();
}

QString fromFixed(const WCHAR* pField, int pSize)
{
    // Stops at the field's end as well, since a full field may have no terminator.
    int n = 0;
    while (n < pSize && pField[n])
        ++n;
    return QString::fromUtf16(pField, n);
}

void fillDevMode(const PrinterDescription& pPrinter, const DeviceSettings& pSettings, DEVMODEW& pMode)
{
    std::memset(&pMode, 0, sizeof pMode);
    // The name field holds 31 characters and its terminator, as Windows cuts it.
    copyFixed(pPrinter.name.left(CCHDEVICENAME - 1), pMode.dmDeviceName, CCHDEVICENAME);
    pMode.dmSpecVersion = DM_SPECVERSION;
    pMode.dmDriverVersion = static_cast<WORD>(pPrinter.driverVersion);
    pMode.dmSize = sizeof(DEVMODEW);
    // Only the members set in every case are flagged here; the others add their flag where they
    // are filled, so a reader never takes a zero for a setting.
    pMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_COLLATE;
    pMode.dmOrientation = pSettings.orientation;
    pMode.dmPaperSize = pSettings.paper;
    pMode.dmScale = 100;
    pMode.dmCopies = pSettings.copies;
    pMode.dmCollate = pSettings.collate;
    const int paper = paperIndex(pPrinter, pSettings.paper);
    // Each list is checked against its own length, so a paper without a size or name just leaves
    // those members unflagged.
    if (paper >= 0 && paper < static_cast<int>(pPrinter.paperSizes.size())) {
        pMode.dmPaperWidth = static_cast<SHORT>(pPrinter.paperSizes[paper].x);
        pMode.dmPaperLength = static_cast<SHORT>(pPrinter.paperSizes[paper].y);
        pMode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
    if (paper >= 0 && paper < static_cast<int>(pPrinter.paperNames.size())) {
        copyFixed(pPrinter.paperNames[paper].left(CCHFORMNAME - 1), pMode.dmFormName, CCHFORMNAME);
        pMode.dmFields |= DM_FORMNAME;
    }
    if (pSettings.source != 0) {
        pMode.dmDefaultSource = pSettings.source;
        pMode.dmFields |= DM_DEFAULTSOURCE;
    }
    if (pSettings.resolution.x > 0) {
        pMode.dmPrintQuality = static_cast<SHORT>(pSettings.resolution.x);
        pMode.dmYResolution = static_cast<SHORT>(pSettings.resolution.y > 0 ? pSettings.resolution.y : pSettings.resolution.x);
        pMode.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    }
    if (pPrinter.canColor) {
        pMode.dmColor = pSettings.color;
        pMode.dmFields |= DM_COLOR;
    }
    if (pPrinter.canDuplex) {
        pMode.dmDuplex = pSettings.duplex;
        pMode.dmFields |= DM_DUPLEX;
    }
}

// Starts from pBase and replaces one setting at a time, so an unflagged, invalid or unsupported
// value keeps the base value instead of failing the call.
DeviceSettings mergeDevMode(const PrinterDescription& pPrinter, const DeviceSettings& pBase, const DEVMODEW& pMode)
{
    DeviceSettings s = pBase;
    const DWORD f = pMode.dmFields;
    if ((f & DM_ORIENTATION) &&
        (pMode.dmOrientation == DMORIENT_PORTRAIT || pMode.dmOrientation == DMORIENT_LANDSCAPE))
        s.orientation = pMode.dmOrientation;
    if ((f & DM_PAPERSIZE) && paperIndex(pPrinter, pMode.dmPaperSize) >= 0)
        s.paper = pMode.dmPaperSize;
    // Limited to the printer's maximum: 500 copies with a maximum of 99 give 99. The inner bounds
    // keep that limit within 1 to 32767, so the cast to SHORT cannot overflow.
    if ((f & DM_COPIES) && pMode.dmCopies >= 1)
        s.copies = std::min<SHORT>(pMode.dmCopies, static_cast<SHORT>(std::max(1, std::min(pPrinter.maxCopies, 32767))));
    if (f & DM_DEFAULTSOURCE) {
        const auto& bins = pPrinter.binCodes;
        if (std::find(bins.begin(), bins.end(), static_cast<WORD>(pMode.dmDefaultSource)) != bins.end())
            s.source = pMode.dmDefaultSource;
    }
    // Windows uses negative qualities for draft to high, which name no resolution and are passed
    // over.
    if ((f & DM_PRINTQUALITY) && pMode.dmPrintQuality > 0) {
        // Without a usable vertical value the horizontal one serves for both, so 600 alone asks
        // for 600 by 600. The pair must match a listed resolution exactly.
        const Resolution wanted{pMode.dmPrintQuality, (f & DM_YRESOLUTION) && pMode.dmYResolution > 0
                                                          ? pMode.dmYResolution
                                                          : pMode.dmPrintQuality};
        const auto& list = pPrinter.resolutions;
        if (std::find(list.begin(), list.end(), wanted) != list.end())
            s.resolution = wanted;
    }
    if ((f & DM_COLOR) && pPrinter.canColor &&
        (pMode.dmColor == DMCOLOR_MONOCHROME || pMode.dmColor == DMCOLOR_COLOR))
        s.color = pMode.dmColor;
    if ((f & DM_DUPLEX) && pPrinter.canDuplex && pMode.dmDuplex >= DMDUP_SIMPLEX && pMode.dmDuplex <= DMDUP_HORIZONTAL)
        s.duplex = pMode.dmDuplex;
    if ((f & DM_COLLATE) && (pMode.dmCollate == DMCOLLATE_FALSE || pMode.dmCollate == DMCOLLATE_TRUE))
        s.collate = pMode.dmCollate;
    return s;
}

} // namespace print::detail
