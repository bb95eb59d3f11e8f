/*
 * Appends the description of one printer to a list of lines. The printer is selected first, then
 * its names and device mode are fetched, and the locked device mode feeds the driver, detail,
 * source, paper and resolution parts in that order. All output passes through one line writer that
 * knows the chosen form, so the other routines never ask for it. The printer chosen by the index
 * is still the current one on return.
 */
#include "foundation/cSysInfoIni.h"

#include "foundation/ModuleProfile.h"
#include "foundation/cPrinters.h"
#include "platform/print/printdc.h"

#include <vector>

namespace {

// One line by the section's rule: text form "name: value", a name or a value alone, or an empty line; INI form
// only "name=value" (headings and empty lines are left out).
class SectionWriter {
public:
    SectionWriter(QStringList& pLines, bool pIniStyle) : FLines(pLines), FIniStyle(pIniStyle) {}

    // The port "LPT1:" gives "Port: LPT1:" as text and "Port=LPT1:" in INI form. With an empty
    // value, text keeps the bare name while INI form drops the line.
    void line(const QString& pName, const QString& pValue)
    {
        if (FIniStyle) {
            if (!pName.isEmpty() && !pValue.isEmpty())
                FLines << pName + u'=' + pValue;
            return;
        }
        if (!pName.isEmpty() && !pValue.isEmpty())
            FLines << pName + QStringLiteral(": ") + pValue;
        else
            FLines << pName + pValue;
    }
    // A number never becomes empty text, so a zero still gets its line in INI form.
    void line(const QString& pName, long long pValue) { line(pName, QString::number(pValue)); }
    void empty() { line(QString(), QString()); }
    void heading(const QString& pText) { line(pText, QString()); }

private:
    QStringList& FLines;
    bool FIniStyle;
};

// Reads a fixed-size field that may be filled to its last place without a terminator, hence the
// bound pSize beside the test for 0.
QString fixed(const WCHAR* pField, int pSize)
{
    int n = 0;
    while (n < pSize && pField[n])
        ++n;
    return QString::fromUtf16(pField, n);
}

// The pointer leads into pText's own buffer and holds only while that string exists unchanged.
LPCWSTR wide(const QString& pText)
{
    return reinterpret_cast<LPCWSTR>(pText.utf16());
}

void writeDriver(SectionWriter& pOut, const QString& pDevice)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(wide(pDevice), &printer, nullptr))
        return;
    // Declared only after the open succeeded, so each return below closes a valid handle.
    struct Closer {
        HANDLE Handle;
        ~Closer() { ClosePrinter(Handle); }
    } closer{printer};
    DWORD needed = 0;
    // Called without a buffer, this fails as expected but reports the bytes required in needed; if
    // that stays 0 there is nothing to fetch.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return;
    // The structure's string pointers lead into the same buffer, which must therefore outlive the
    // lines written below.
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    auto text = [](LPCWSTR pText) { return pText ? QString::fromUtf16(pText) : QString(); };
    // The driver's name is written only where it differs from the device name by more than case.
    if (text(info->pName).compare(pDevice, Qt::CaseInsensitive) != 0)
        pOut.line(QStringLiteral("Name"), text(info->pName));
    pOut.line(QStringLiteral("Version"), static_cast<long long>(info->cVersion));
    pOut.line(QStringLiteral("Driver Path"), text(info->pDriverPath));
    pOut.line(QStringLiteral("Driver Data"), text(info->pDataFile));
    pOut.line(QStringLiteral("Config File"), text(info->pConfigFile));
}

void writeDeviceModeDetails(SectionWriter& pOut, const DEVMODEW& pMode)
{
    // dmFields tells which members the device mode declares as set; the others are shown in
    // parentheses. Orientation 1 gives "Orientation: 1" with its bit and "Orientation: (1)"
    // without. An empty form name without its bit becomes "()", so it appears even in INI form.
    auto field = [&](const char* pName, DWORD pBit, const QString& pValue) {
        pOut.line(QString::fromLatin1(pName), (pMode.dmFields & pBit) ? pValue : u'(' + pValue + u')');
    };
    auto number = [&](const char* pName, DWORD pBit, long long pValue) {
        field(pName, pBit, QString::number(pValue));
    };
    number("Orientation", DM_ORIENTATION, pMode.dmOrientation);
    number("Paper Size", DM_PAPERSIZE, pMode.dmPaperSize);
    number("Paper Length", DM_PAPERLENGTH, pMode.dmPaperLength);
    number("Paper Width", DM_PAPERWIDTH, pMode.dmPaperWidth);
    number("Scale", DM_SCALE, pMode.dmScale);
    number("Default Source", DM_DEFAULTSOURCE, pMode.dmDefaultSource);
    number("Print Quality", DM_PRINTQUALITY, pMode.dmPrintQuality);
    number("Color", DM_COLOR, pMode.dmColor);
    number("Duplex", DM_DUPLEX, pMode.dmDuplex);
    number("Y Resolution", DM_YRESOLUTION, pMode.dmYResolution);
    number("TrueType", DM_TTOPTION, pMode.dmTTOption);
    number("Collate", DM_COLLATE, pMode.dmCollate);
    field("Form Name", DM_FORMNAME, fixed(pMode.dmFormName, CCHFORMNAME));
    number("Logical Pixels", DM_LOGPIXELS, pMode.dmLogPixels);
}

void writeDeviceCaps(SectionWriter& pOut, const QString& pDriver, const QString& pDevice, const QString& pPort,
                     const DEVMODEW& pMode)
{
    // An information context is enough for queries and cannot be drawn on. If none can be made,
    // the line is left out.
    HDC ic = CreateICW(wide(pDriver), wide(pDevice), wide(pPort), &pMode);
    if (!ic)
        return;
    // Apart from the pixels per inch, the values are device pixels: the physical size is the whole
    // sheet, Res its printable part. At 600 per inch, a sheet 8.5 inches wide has a physical width
    // of 5100.
    pOut.line(QStringLiteral("DeviceCaps"),
              QStringLiteral("LogPixs: %1 x %2; PhysOfs: %3 x %4; PhysDims: %5 x %6; Res: %7 x %8")
                  .arg(GetDeviceCaps(ic, LOGPIXELSX))
                  .arg(GetDeviceCaps(ic, LOGPIXELSY))
                  .arg(GetDeviceCaps(ic, PHYSICALOFFSETX))
                  .arg(GetDeviceCaps(ic, PHYSICALOFFSETY))
                  .arg(GetDeviceCaps(ic, PHYSICALWIDTH))
                  .arg(GetDeviceCaps(ic, PHYSICALHEIGHT))
                  .arg(GetDeviceCaps(ic, HORZRES))
                  .arg(GetDeviceCaps(ic, VERTRES)));
    DeleteDC(ic);
}

} // namespace

void writePrinterSection(int pIndex, bool pPaperSources, bool pPaperSizes, bool pResolutions, bool pDeviceModeDetails,
                         QStringList& pLines, bool pIniStyle)
{
    const TModuleProfile& profile = moduleProfile();
    SectionWriter out(pLines, pIniStyle);
    // Has to precede GetPrinter, which reports on the current printer.
    setPrinterIndex(pIndex);
    QString device, driver, port;
    HGLOBAL deviceMode = nullptr;
    Printer().GetPrinter(device, driver, port, deviceMode);

    out.empty();
    // Without a device mode, or when it cannot be locked, the section ends after the device and
    // port lines.
    auto* mode = static_cast<DEVMODEW*>(deviceMode ? GlobalLock(deviceMode) : nullptr);
    out.line(QStringLiteral("Device"), mode ? device : device + QStringLiteral(" (not accessible)"));
    if (!port.isEmpty())
        out.line(QStringLiteral("Port"), port);
    if (!mode)
        return;
    // Keeps the block locked until the function returns, since mode is used down to the rotation
    // line. It only unlocks; the block is not freed here.
    struct Unlock {
        HGLOBAL Block;
        ~Unlock() { GlobalUnlock(Block); }
    } unlock{deviceMode};

    // The field has room for CCHDEVICENAME characters, so a longer device name cannot match and
    // gets this extra line.
    const QString modeDevice = fixed(mode->dmDeviceName, CCHDEVICENAME);
    if (modeDevice.compare(device, Qt::CaseInsensitive) != 0)
        out.line(QStringLiteral("Device Name"), modeDevice);
    out.line(QStringLiteral("Driver Version"), static_cast<long long>(mode->dmDriverVersion));
    writeDriver(out, device);

    if (pDeviceModeDetails) {
        writeDeviceModeDetails(out, *mode);
        if (profile.PrinterSectionDeviceCaps)
            writeDeviceCaps(out, driver, device, port, *mode);
        // The answer is the return value, so no output buffer is passed: the degrees from portrait
        // to landscape, 90 or 270, or 0 without landscape.
        out.line(QStringLiteral("Rotation"),
                 static_cast<long long>(DeviceCapabilitiesW(wide(device), wide(port), DC_ORIENTATION, nullptr, mode)));
    }
    if (pPaperSources) {
        if (profile.PrinterSectionSourceHeading) {
            out.empty();
            out.heading(QStringLiteral("Paper Source"));
        }
        // Starts empty, so a printer that cannot be asked simply adds no lines.
        TCodedNames bins;
        TPrintCaps::getPrinterBins(device, port, bins);
        // The line writer tests only for empty names; one made of blanks would pass it and give a
        // line such as "  : 7".
        for (const TCodedName& bin : bins)
            if (!bin.Name.trimmed().isEmpty())
                out.line(bin.Name, bin.Code);
    }
    // Applies to the two headings below, not to "Paper Source", and shows only in text form
    // because INI form has no headings.
    const QString colon = profile.PrinterSectionHeadingColons ? QStringLiteral(":") : QString();
    if (pPaperSizes) {
        out.empty();
        out.heading(QStringLiteral("Paper Sizes") + colon);
        TCodedNames papers;
        TPrintCaps::getPrinterPaperNames(device, port, papers);
        for (const TCodedName& paper : papers)
            if (!paper.Name.trimmed().isEmpty())
                out.line(paper.Name, paper.Code);
    }
    if (pResolutions) {
        out.empty();
        out.heading(QStringLiteral("Resolutions") + colon);
        QList<QPoint> resolutions;
        TPrintCaps::getPrinterDPIList(device, port, resolutions);
        // Numbered from 0, and the value begins with a blank: the first entry reads "Resolution_0=
        // 600 x 600" in INI form and has two blanks after the colon as text.
        for (qsizetype k = 0; k < resolutions.size(); ++k)
            out.line(QStringLiteral("Resolution_%1").arg(k),
                     QStringLiteral(" %1 x %2").arg(resolutions[k].x()).arg(resolutions[k].y()));
    }
}
