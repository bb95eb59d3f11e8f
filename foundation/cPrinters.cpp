/*
 * Reads and changes the settings of the selected printer through the global Printer() object and
 * the Windows spooler. Most queries start with currentPrinter, which fetches device, driver, port
 * and the device mode handle, and then ask the driver with DeviceCapabilities or look into the
 * locked device mode. Setters change that block in place and hand it back with SetPrinter. Driver
 * lists are read in two steps, first the count and then the data. Errors inside the helpers are
 * thrown as EPrinter, which many of the public methods turn into a neutral result such as false, 0
 * or an empty list. Handles and memory locks are held by scope objects, and several inner blocks
 * exist to release them before the next step.
 */
#include "foundation/cPrinters.h"

#include "foundation/ModuleProfile.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "platform/win/lasterror.h"

#include <cstring>
#include <vector>

namespace {

// The pointer refers to the string's own data and is valid only while that string lives unchanged,
// so it may be passed to a call but not kept.
LPCWSTR wide(const QString& pText)
{
    return reinterpret_cast<LPCWSTR>(pText.utf16());
}

QString systemText(DWORD pCode)
{
    // Texts known for spooler errors are translated; a null answer leads to the general text with
    // the code number.
    if (const char* text = spoolerErrorText(pCode))
        return translateResourceString(QString::fromLatin1(text));
    return QStringLiteral("System Error. Code: %1.").arg(pCode);
}

[[noreturn]] void raiseLastError()
{
    // The code is fetched before anything else, because building the message could call functions
    // that overwrite it. For the same reason callers come here straight after the failed call.
    const DWORD code = GetLastError();
    throw EPrinter(systemText(code), code);
}

// A spooler handle closed when the scope ends.
class PrinterHandle {
public:
    // Does not throw: a failed open shows as a null get(), and the user decides whether that is an
    // error. Access 0 passes no defaults at all, which asks for the spooler's default rights.
    PrinterHandle(const QString& pName, DWORD pAccess)
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, pAccess};
        OpenPrinterW(wide(pName), &FHandle, pAccess ? &defaults : nullptr);
    }
    ~PrinterHandle()
    {
        if (FHandle)
            ClosePrinter(FHandle);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return FHandle; }

private:
    HANDLE FHandle = nullptr;
};

// A locked global block, unlocked when the scope ends.
template <typename T>
class Locked {
public:
    // Accepts a null block and then holds null data, so one test of the object covers both a
    // missing block and a failed lock. The object has to be gone before the block is freed or
    // handed to another owner.
    explicit Locked(HGLOBAL pBlock) : FBlock(pBlock), FData(pBlock ? static_cast<T*>(GlobalLock(pBlock)) : nullptr) {}
    ~Locked()
    {
        if (FData)
            GlobalUnlock(FBlock);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    T* get() const { return FData; }
    T* operator->() const { return FData; }
    explicit operator bool() const { return FData != nullptr; }

private:
    HGLOBAL FBlock;
    T* FData;
};

// DeviceMode is the handle the printer object gave out and may be null. Code here does not free
// it; where an independent block is needed, copyGlobalBlock makes one.
struct CurrentPrinter {
    QString Device, Driver, Port;
    HGLOBAL DeviceMode = nullptr;
};

CurrentPrinter currentPrinter()
{
    // Errors of the printer object pass through, so callers that must not fail catch EPrinter
    // around this call.
    CurrentPrinter p;
    Printer().GetPrinter(p.Device, p.Driver, p.Port, p.DeviceMode);
    return p;
}

int capability(const QString& pDevice, const QString& pPort, WORD pCapability, void* pOutput = nullptr)
{
    // Without pOutput the driver only reports how many entries it has, with it the entries are
    // written there. The result is negative on failure. The size of pOutput is not passed, so the
    // caller has to allocate from a count asked before.
    return DeviceCapabilitiesW(wide(pDevice), wide(pPort), pCapability, static_cast<LPWSTR>(pOutput), nullptr);
}

// The names of a name capability, each at most pWidth characters up to its first zero.
QStringList readNames(const QString& pDevice, const QString& pPort, WORD pCapability, int pCount, int pWidth)
{
    // Names lie at fixed distances and not one after the other: with a width of 64 the third
    // starts at character 128. A name that fills its whole field has no terminating zero, which is
    // why the search below also stops at pWidth.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(pCount) * pWidth + 1, u'\0');
    capability(pDevice, pPort, pCapability, buffer.data());
    QStringList names;
    for (int i = 0; i < pCount; ++i) {
        const WCHAR* name = buffer.data() + static_cast<std::size_t>(i) * pWidth;
        int n = 0;
        while (n < pWidth && name[n])
            ++n;
        names << QString::fromUtf16(name, n);
    }
    return names;
}

std::vector<WORD> readWords(const QString& pDevice, const QString& pPort, WORD pCapability, int pCount)
{
    // The spare element keeps the buffer from being empty and is cut off again after the call.
    std::vector<WORD> words(static_cast<std::size_t>(pCount) + 1, 0);
    capability(pDevice, pPort, pCapability, words.data());
    words.resize(static_cast<std::size_t>(pCount));
    return words;
}

// The contact manager's copy reads at most a fixed number of entries.
int limited(int pCount, int pLimit)
{
    // A limit of 0 or less means no limit: 80 entries stay 80 with limit 0 and become 50 with
    // limit 50.
    return pLimit > 0 && pCount > pLimit ? pLimit : pCount;
}

// The current device mode, locked, with the field bit set; the setters hand it back to the printer object.
template <typename Change>
bool changeDeviceMode(DWORD pField, Change pChange, bool pHandBack)
{
    // Serves getters and setters alike: a getter copies a value out in pChange and passes false
    // for pHandBack. False as the result means there was no device mode or it could not be locked,
    // and pChange has not run then.
    const CurrentPrinter p = currentPrinter();
    if (!p.DeviceMode)
        return false;
    {
        Locked<DEVMODEW> mode(p.DeviceMode);
        if (!mode)
            return false;
        mode->dmFields |= pField;
        // Runs while the block is locked; the scope ends before SetPrinter so that the printer
        // object receives an unlocked handle.
        pChange(*mode.get());
    }
    if (pHandBack)
        Printer().SetPrinter(p.Device, p.Driver, p.Port, p.DeviceMode);
    return true;
}

int horizontalResolution()
{
    // 0 stands for an unknown resolution. getSizeMM and getSizePix test for it before they divide
    // or scale.
    if (!isPrinterUsable())
        return 0;
    const HDC dc = TPrintCaps::getHandle();
    return dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
}

// pNumerator / pDenominator (> 0) to the nearest integer, halves to the even one; exact, so a half is a half.
int roundHalfEven(long long pNumerator, long long pDenominator)
{
    long long quotient = pNumerator / pDenominator;
    long long remainder = pNumerator % pDenominator;
    // C++ division truncates towards zero; this step turns it into rounding down, so that the
    // remainder is never negative and one comparison serves both signs. For -7 / 2 the pair -3, -1
    // becomes -4, 1.
    if (remainder < 0) {
        remainder += pDenominator;
        --quotient;
    }
    // 5 / 2 is a half above the even 2 and stays 2; 7 / 2 is a half above the odd 3 and becomes 4;
    // the -4 from -7 / 2 is even and stays.
    if (2 * remainder > pDenominator || (2 * remainder == pDenominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

struct PaperText {
    int Code;
    const char* Text;
};

// Display names of the paper codes (resource strings); every other code is "Custom Size". 68 and 118 share a text.
constexpr PaperText PaperTexts[] = {
    {0, "Default Size"},
    {1, "Letter (8.5 x 11 in)"},
    {2, "Letter Small (8.5 x 11 in)"},
    {3, "Tabloid (11 x 17 in)"},
    {4, "Ledger (17 x 11 in)"},
    {5, "Legal (8.5 x 14 in)"},
    {6, "Statement (5.5 x 8.5 in)"},
    {7, "Executive (7.25 x 10.5 in)"},
    {8, "A3 (297 x 420 mm)"},
    {9, "A4 (210 x 297 mm)"},
    {10, "A4 Small (210 x 297 mm)"},
    {11, "A5 (148 x 210 mm)"},
    {12, "B4 (JIS) (250 x 354 mm)"},
    {13, "B5 (JIS) (182 x 257 mm)"},
    {14, "Folio (8.5 x 13 in)"},
    {15, "Quarto (215 x 275 mm)"},
    {16, "Standard (10 x 14 in)"},
    {17, "Standard (10 x 17 in)"},
    {18, "Note (8.5 x 11 in)"},
    {19, "#9 Envelope (3.875 x 8.875 in)"},
    {20, "#10 Envelope (4.125 x 9.5 in)"},
    {21, "#11 Envelope (4.5 x 10.375 in)"},
    {22, "#12 Envelope (4.75 x 11 in)"},
    {23, "#14 Envelope (5 x 11.5 in)"},
    {24, "C Sheet (17 x 22 in)"},
    {25, "D Sheet (22 x 34 in)"},
    {26, "E Sheet (34 x 44 in)"},
    {27, "DL Envelope (110 x 220mm)"},
    {28, "C5 Envelope (162 x 229 mm)"},
    {29, "C3 Envelope (324 x 458 mm)"},
    {30, "C4 Envelope (229 x 324 mm)"},
    {31, "C6 Envelope (114 x 162 mm)"},
    {32, "C54 Envelope (114 x 229 mm)"},
    {33, "B4 Envelope (250 x 353 mm)"},
    {34, "B5 Envelope (176 x 250 mm)"},
    {35, "B6 Envelope (176 x 125 mm)"},
    {36, "Italy Envelope (110 x 230 mm)"},
    {37, "Monarch Envelope (3.875 x 7.5 in)"},
    {38, "6 3/4 US Envelope (3.625 x 6.5 in)"},
    {39, "US Standard Fanfold (14.875 x 11 in)"},
    {40, "German Standard Fanfold (8.5 x 12 in)"},
    {41, "German Legal Fanfold (8.5 x 13 in)"},
    {42, "B4 (ISO) (250 x 353 mm)"},
    {43, "Japanese Postcard (100 x 148 mm)"},
    {44, "Standard (9 x 11 in)"},
    {45, "Standard (10 x 11 in)"},
    {46, "Standard (15 x 11 in)"},
    {47, "Invitation Envelope (220 x 220 mm)"},
    {50, "Letter Extra (9.275 x 12 in)"},
    {51, "Legal Extra (9.275 x 15 in)"},
    {52, "Tabloid Extra (11.69 x 18 in)"},
    {53, "A4 Extra (236 x 322 mm)"},
    {54, "Letter Transverse (8.275 x 11 in)"},
    {55, "A4 Transverse (210 x 297 mm)"},
    {56, "Letter Extra Transverse (9.275 x 12 in)"},
    {57, "SuperA/SuperA/A4 (227 x 356 mm)"},
    {58, "SuperB/SuperB/A3 (305 x 487 mm)"},
    {59, "Letter Plus (8.5 x 12.69 in)"},
    {60, "A4 Plus (210 x 330 mm)"},
    {61, "A5 Transverse (148 x 210 mm)"},
    {62, "B5 (JIS) Transverse (182 x 257 mm)"},
    {63, "A3 Extra (322 x 445 mm)"},
    {64, "A5 Extra (174 x 235 mm)"},
    {65, "B5 (ISO) Extra (201 x 276 mm)"},
    {66, "A2 (420 x 594 mm)"},
    {67, "A3 Transverse (297 x 420 mm)"},
    {68, "A3 Extra Transverse (322 x 445 mm)"},
    {118, "A3 Extra Transverse (322 x 445 mm)"},
    {260, "A0 (840 x 1180 mm)"},
    {261, "A1 (594 x 840 mm)"},
    {262, "A Sheet (8.5 x 11 in)"},
    {263, "B Sheet (11 x 17 in)"},
    {264, "F Sheet (28 x 40 in)"},
};
// Catches a row lost or added by accident. Codes have gaps, so getPaperName searches for the code
// and does not use it as an index.
static_assert(std::size(PaperTexts) == 73);

// The position is the value GetDeviceCaps returns for TECHNOLOGY, so the order must not change.
const char* const TechnologyTexts[] = {"Vector Plotter", "Raster Display",   "Raster Printer", "Raster Camera",
                                       "Character Stream", "Metafile", "Display file"};

} // namespace

QString TPaperInfo::name() const
{
    // The bound of 64 covers a field that is filled completely and has no terminator.
    int n = 0;
    while (n < 64 && PaperName[n])
        ++n;
    return QString::fromUtf16(PaperName, n);
}

// ---- TPrintCaps -------------------------------------------------------------------------------------------------

HDC TPrintCaps::getHandle()
{
    // A printer object without a usable device throws; callers here get null instead and test for
    // that.
    try {
        return Printer().Handle();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TPrintCaps::getPrinterInfo(HANDLE pPrinter, TPrinterInfo& pInfo)
{
    // The first call has no buffer and serves only to learn the size, so its failure is expected.
    // A size of still 0 means that it failed for another reason.
    DWORD needed = 0;
    GetPrinterW(pPrinter, 2, nullptr, 0, &needed);
    if (needed == 0)
        raiseLastError();
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(pPrinter, 2, buffer.data(), needed, &needed))
        raiseLastError();
    // The string members point into buffer, so their texts are copied into QString before it goes
    // out of scope. A null pointer becomes an empty text.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    auto text = [](LPCWSTR pText) { return pText ? QString::fromUtf16(pText) : QString(); };
    // Cleared only after both calls have succeeded; when an error is thrown, the caller's record
    // is unchanged.
    pInfo.Clear();
    pInfo.ServerName = text(info->pServerName);
    pInfo.PrinterName = text(info->pPrinterName);
    pInfo.ShareName = text(info->pShareName);
    pInfo.PortName = text(info->pPortName);
    pInfo.DriverName = text(info->pDriverName);
    pInfo.Comment = text(info->pComment);
    pInfo.Location = text(info->pLocation);
    pInfo.SepFile = text(info->pSepFile);
    pInfo.PrintProcessor = text(info->pPrintProcessor);
    pInfo.Datatype = text(info->pDatatype);
    pInfo.Parameters = text(info->pParameters);
    pInfo.Attributes = info->Attributes;
    pInfo.Priority = info->Priority;
    pInfo.DefaultPriority = info->DefaultPriority;
    pInfo.StartTime = info->StartTime;
    pInfo.UntilTime = info->UntilTime;
    pInfo.Status = info->Status;
    pInfo.Jobs = info->cJobs;
    pInfo.AveragePPM = info->AveragePPM;
}

void TPrintCaps::getPrinterInfo(const QString& pName, TPrinterInfo& pInfo)
{
    // The handle is closed on the error path as well, since the exception unwinds this scope.
    PrinterHandle printer(pName, PRINTER_READ);
    if (!printer.get())
        raiseLastError();
    getPrinterInfo(printer.get(), pInfo);
}

QString TPrintCaps::getPrinterName()
{
    const int index = getPrinterIndex();
    if (index < 0)
        return QString();
    // value() gives an empty string for an index outside the list, should the list have changed
    // since the check.
    return Printer().Printers().value(index);
}

QString TPrintCaps::getTechnology()
{
    if (!isPrinterUsable())
        return QString();
    const HDC dc = getHandle();
    if (!dc)
        return QString();
    const int technology = GetDeviceCaps(dc, TECHNOLOGY);
    // Drivers may return other numbers than the table knows; those give an empty text.
    if (technology < 0 || technology >= static_cast<int>(std::size(TechnologyTexts)))
        return QString();
    return QString::fromLatin1(TechnologyTexts[technology]);
}

bool TPrintCaps::showPrinterPropertiesDlg(HWND pParentWnd)
{
    // A printer that cannot be opened raises EPrinter here, whereas the document dialogs below
    // return false in that case.
    const CurrentPrinter p = currentPrinter();
    PrinterHandle printer(p.Device, STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_USE);
    if (!printer.get())
        raiseLastError();
    return PrinterPropertiesW(pParentWnd, printer.get()) != FALSE;
}

bool TPrintCaps::_showDocumentPropertiesDlg(HWND pParentWnd)
{
    const CurrentPrinter p = currentPrinter();
    PrinterHandle printer(p.Device, 0);
    if (!printer.get())
        return false;
    // Mode 0 asks the driver how large its device mode is. The answer has to be used for the
    // buffer, since drivers append private data behind the DEVMODEW structure.
    const LONG size = DocumentPropertiesW(pParentWnd, printer.get(), wide(p.Device), nullptr, nullptr, 0);
    if (size <= 0)
        return false;
    std::vector<BYTE> buffer(static_cast<std::size_t>(size), 0);
    // The dialog's settings go into the local buffer and end with it, so the caller learns only
    // whether the user confirmed. showDocumentPropertiesDlg is the variant that applies them.
    return DocumentPropertiesW(pParentWnd, printer.get(), wide(p.Device), reinterpret_cast<DEVMODEW*>(buffer.data()),
                               nullptr, DM_IN_PROMPT | DM_OUT_BUFFER) == IDOK;
}

bool TPrintCaps::showDocumentPropertiesDlg(HWND pParentWnd)
{
    QString device;
    HGLOBAL deviceMode = nullptr;
    HGLOBAL names = nullptr;
    try {
        savePrinterSelection(device, deviceMode, names);
    } catch (const EPrinter& e) {
        appLogException(true);
        showError(QString::fromStdString(e.what()));
        return false;
    }
    // Nothing is left to free here: savePrinterSelection builds the names block only when there is
    // a device mode.
    if (!deviceMode)
        return false;
    // The dialog works on a copy, so that cancelling leaves the printer object's own device mode
    // as it was. If no copy could be made, the lock below is empty and the result stays false.
    HGLOBAL copy = copyGlobalBlock(deviceMode);
    bool result = false;
    {
        // Unlocks the copy and closes the printer at the end of this block, before the copy is
        // handed over or freed.
        PrinterHandle printer(device, 0);
        Locked<DEVMODEW> mode(copy);
        if (printer.get() && mode)
            result = DocumentPropertiesW(pParentWnd, printer.get(), wide(device), mode.get(), mode.get(),
                                         DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER) == IDOK;
    }
    // On success both blocks leave this method's care, the names being freed by
    // restorePrinterSelection. Otherwise both are freed here.
    if (result) {
        restorePrinterSelection(copy, names); // the printer object owns the copy from now on
    } else {
        if (copy)
            GlobalFree(copy);
        if (names)
            GlobalFree(names);
    }
    return result;
}

bool TPrintCaps::showDocumentPropertiesDlg2(HWND pParentWnd)
{
    const CurrentPrinter p = currentPrinter();
    PrinterHandle printer(p.Device, PRINTER_ACCESS_USE);
    if (!printer.get())
        return false;
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    // Declared before the lock on purpose: destruction runs in reverse order, so the block is
    // unlocked first and freed afterwards, on each return below.
    struct Block {
        HGLOBAL Handle;
        ~Block() { GlobalFree(Handle); }
    } block{GlobalAlloc(GHND, needed)};
    Locked<BYTE> data(block.Handle);
    if (!data || !GetPrinterW(printer.get(), 2, data.get(), needed, &needed))
        return false;
    // pDevMode points into the same block, so the dialog edits the printer record in place, and
    // that whole record is what SetPrinterW receives. The Printer() object is not involved in this
    // step.
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(data.get());
    if (!info->pDevMode)
        return false;
    if (DocumentPropertiesW(pParentWnd, printer.get(), wide(p.Device), info->pDevMode, info->pDevMode,
                            DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER) != IDOK)
        return false;
    return SetPrinterW(printer.get(), 2, data.get(), 0) != FALSE;
}

void TPrintCaps::getPrinterPaperInfos(TPaperInfos& pInfos)
{
    // Names and sizes come from separate queries and are matched by position. The name list
    // decides the length, including any limit from the module profile.
    TCodedNames names;
    getPrinterPaperNames(names);
    TPaperSizes sizes;
    getPrinterPaperSizes(sizes);
    pInfos.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        TPaperInfo info;
        // Zeroing supplies the terminator for the name, which is copied without one, and leaves
        // the size at 0 when the size list is shorter.
        std::memset(&info, 0, sizeof info);
        // The field keeps its terminator: a name of 64 characters stands here with its first 63.
        const QString name = names[i].Name.left(63);
        std::memcpy(info.PaperName, name.utf16(), static_cast<std::size_t>(name.size()) * sizeof(WCHAR));
        info.PaperID = static_cast<SHORT>(names[i].Code);
        if (i < sizes.size())
            info.PaperSize = sizes[i];
        pInfos << info;
    }
}

QString TPrintCaps::getPrinterPaperName()
{
    TCodedNames names;
    getPrinterPaperNames(names);
    // When the current size cannot be read, the code is 0. The first paper with the current code
    // wins; with no match the name is empty.
    const SHORT current = getPrinterPaperSize();
    for (const TCodedName& paper : names)
        if (paper.Code == current)
            return paper.Name;
    return QString();
}

void TPrintCaps::getPrinterPaperSizes(TPaperSizes& pSizes)
{
    pSizes.clear();
    CurrentPrinter p;
    try {
        p = currentPrinter();
    } catch (const EPrinter&) {
        return;
    }
    // A failed count (-1) gives no sizes; a size list shorter than the paper list leaves zeros.
    const int papers = capability(p.Device, p.Port, DC_PAPERS);
    if (papers <= 0)
        return;
    const int available = capability(p.Device, p.Port, DC_PAPERSIZE);
    // The driver writes as many points as it reports, while the loop reads one for each paper, so
    // the larger count sets the size. With 5 papers and 3 sizes the last two points stay zero;
    // with 3 papers and 5 sizes the surplus is not read.
    std::vector<POINT> points(static_cast<std::size_t>(std::max(papers, available)), POINT{0, 0});
    if (available > 0)
        capability(p.Device, p.Port, DC_PAPERSIZE, points.data());
    for (int i = 0; i < papers; ++i)
        pSizes << points[static_cast<std::size_t>(i)];
}

int TPrintCaps::getPrinterPaperNames(TCodedNames& pPaperNames)
{
    // If the current printer cannot be determined, the result is -1 and the caller's list is left
    // as it was.
    CurrentPrinter p;
    try {
        p = currentPrinter();
    } catch (const EPrinter&) {
        return -1;
    }
    return getPrinterPaperNames(p.Device, p.Port, pPaperNames);
}

int TPrintCaps::getPrinterPaperNames(const QString& pDevice, const QString& pPort, TCodedNames& pPaperNames)
{
    const int n = capability(pDevice, pPort, DC_PAPERNAMES);
    const int m = capability(pDevice, pPort, DC_PAPERS);
    if (n < 0 && m < 0)
        return -1; // the printer cannot be asked: the list stays
    // Names and codes can be paired only if there are equally many of them; otherwise the list is
    // emptied.
    if (n != m || m <= 0) {
        pPaperNames.clear();
        return -1;
    }
    const SHORT current = getPrinterPaperSize();
    const QStringList names = readNames(pDevice, pPort, DC_PAPERNAMES, n, CCHPAPERNAME);
    const std::vector<WORD> codes = readWords(pDevice, pPort, DC_PAPERS, m);
    pPaperNames.clear();
    int result = -1;
    // The result is the position of the current paper within the shortened list, so a current
    // paper beyond the limit gives -1 although the list is filled. A caller therefore cannot read
    // -1 as failure alone. If a code occurs twice, the later position is returned.
    const int count = limited(n, moduleProfile().PrinterMaxNames);
    for (int k = 0; k < count; ++k) {
        pPaperNames << TCodedName{names[k], static_cast<SHORT>(codes[static_cast<std::size_t>(k)])};
        // The driver delivers unsigned words while dmPaperSize is signed; the cast makes the two
        // comparable.
        if (static_cast<SHORT>(codes[static_cast<std::size_t>(k)]) == current)
            result = k;
    }
    return result;
}

SHORT TPrintCaps::getPrinterPaperSize()
{
    SHORT size = 0;
    try {
        // size keeps its 0 when there is no device mode, so "no device mode" and "printer cannot
        // be asked" look the same to the caller.
        changeDeviceMode(DM_PAPERSIZE, [&](DEVMODEW& pMode) { size = pMode.dmPaperSize; }, false);
    } catch (const EPrinter&) {
        return 0;
    }
    return size;
}

bool TPrintCaps::setPrinterPaperSize(SHORT pSize)
{
    try {
        // True means the changed block went back to the printer object. Whether the driver
        // supports the code is not checked here.
        return changeDeviceMode(DM_PAPERSIZE, [&](DEVMODEW& pMode) { pMode.dmPaperSize = pSize; }, true);
    } catch (const EPrinter&) {
        return false;
    }
}

QString TPrintCaps::getPaperName(int pSize)
{
    // Works on the fixed table and does not ask the printer: 9 gives the A4 text, 48 is not listed
    // and gives "Custom Size".
    for (const PaperText& paper : PaperTexts)
        if (paper.Code == pSize)
            return translateResourceString(QString::fromLatin1(paper.Text));
    return translateResourceString(QStringLiteral("Custom Size"));
}

int TPrintCaps::getSizeMM(int pSizePix)
{
    const int d = horizontalResolution();
    if (d <= 0)
        return 0;
    // 2540 is an inch in hundredths of a millimetre, so that is the unit of the result: 300 pixels
    // at 600 per inch give 1270. The product is formed in 64 bits because it can exceed an int.
    return roundHalfEven(static_cast<long long>(pSizePix) * 2540, d);
}

int TPrintCaps::getSizePix(int pSizeMM)
{
    const int d = horizontalResolution();
    if (d <= 0)
        return 0;
    // The inverse of getSizeMM: 1270 at 600 pixels per inch gives 300 again. Both use the
    // horizontal resolution, so vertical lengths fit only where the two resolutions are equal.
    return roundHalfEven(static_cast<long long>(pSizeMM) * d, 2540);
}

bool TPrintCaps::getPrinterBins(TCodedNames& pBins)
{
    CurrentPrinter p;
    // A printer that cannot be determined gives false and leaves pBins as it was.
    try {
        p = currentPrinter();
    } catch (const EPrinter&) {
        return false;
    }
    return getPrinterBins(p.Device, p.Port, pBins);
}

bool TPrintCaps::getPrinterBins(const QString& pDevice, const QString& pPort, TCodedNames& pBins)
{
    const int n = capability(pDevice, pPort, DC_BINNAMES);
    const int m = capability(pDevice, pPort, DC_BINS);
    if (n < 0 && m < 0)
        return false; // the printer cannot be asked: the list stays
    // The same pairing rule as for paper names: unequal counts, or no bins at all, empty the list
    // and give false.
    if (n != m || m <= 0) {
        pBins.clear();
        return false;
    }
    const QStringList names = readNames(pDevice, pPort, DC_BINNAMES, n, CCHBINNAME);
    const std::vector<WORD> codes = readWords(pDevice, pPort, DC_BINS, m);
    pBins.clear();
    const int count = limited(n, moduleProfile().PrinterMaxNames);
    for (int k = 0; k < count; ++k)
        pBins << TCodedName{names[k], codes[static_cast<std::size_t>(k)]};
    return true;
}

void TPrintCaps::getPrinterDPIList(const QString& pDevice, const QString& pPort, QList<QPoint>& pDPIList)
{
    // Cleared before the query, so here a failure always leaves an empty list, unlike the name
    // lists, which may stay.
    pDPIList.clear();
    const int n = capability(pDevice, pPort, DC_ENUMRESOLUTIONS);
    if (n <= 0)
        return;
    // Each resolution takes two values, horizontal then vertical: entry k stands at 2k and 2k + 1,
    // so two resolutions need four values.
    std::vector<LONG> pairs(2 * static_cast<std::size_t>(n), 0);
    capability(pDevice, pPort, DC_ENUMRESOLUTIONS, pairs.data());
    const int count = limited(n, moduleProfile().PrinterMaxResolutions);
    for (int k = 0; k < count; ++k)
        pDPIList << QPoint(pairs[2 * static_cast<std::size_t>(k)], pairs[2 * static_cast<std::size_t>(k) + 1]);
}

SHORT TPrintCaps::getCopiesCount()
{
    // One copy is the answer when there is no device mode or the printer cannot be asked.
    SHORT copies = 1;
    try {
        changeDeviceMode(DM_COPIES, [&](DEVMODEW& pMode) { copies = pMode.dmCopies; }, false);
    } catch (const EPrinter&) {
        return 1;
    }
    return copies;
}

bool TPrintCaps::setCopiesCount(SHORT pCopies)
{
    try {
        // The count goes into the device mode unchecked; a value that makes sense is up to the
        // caller.
        return changeDeviceMode(DM_COPIES, [&](DEVMODEW& pMode) { pMode.dmCopies = pCopies; }, true);
    } catch (const EPrinter&) {
        return false;
    }
}

// ---- free routines ----------------------------------------------------------------------------------------------

bool isPrinterUsable()
{
    // Checks from cheap to costly: a printer is listed, the index lies in the list, the spooler
    // can open it by name, and its device mode can be locked. The opened handle is closed before
    // the device mode is asked for.
    try {
        TPrinter& printer = Printer();
        const int count = static_cast<int>(printer.Printers().size());
        const int index = printer.PrinterIndex();
        if (count < 1 || index < 0)
            return false;
        if (index >= count)
            return false; // an index beyond the list has no name to open
        {
            PrinterHandle opened(printer.Printers()[index], 0);
            if (!opened.get())
                return false;
        }
        // A device mode that is missing or cannot be locked makes the printer unusable, but an
        // exception while fetching it does not.
        bool usable = true;
        try {
            const CurrentPrinter p = currentPrinter();
            Locked<DEVMODEW> mode(p.DeviceMode);
            usable = static_cast<bool>(mode);
        } catch (const std::exception&) {
            // the open above already answered
        }
        return usable;
    } catch (const std::exception&) {
        return false;
    }
}

int getPrinterIndex()
{
    try {
        // The handler is needed although isPrinterUsable catches its own errors, since the index
        // is asked for a second time after it.
        return isPrinterUsable() ? Printer().PrinterIndex() : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

bool setPrinterIndex(int pIndex)
{
    try {
        TPrinter& printer = Printer();
        printer.setPrinterIndex(pIndex);
        // The fetched handle is deliberately ignored: SetPrinter gets the same names with a null
        // device mode.
        if (moduleProfile().PrinterIndexReloadsDeviceMode) {
            // The contact manager drops the device mode so the driver's defaults are loaded afresh.
            QString device, driver, port;
            HGLOBAL mode = nullptr;
            printer.GetPrinter(device, driver, port, mode);
            printer.SetPrinter(device, driver, port, nullptr);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void checkPrinterResult(bool pOk)
{
    // Has to follow the spooler call directly, because the message is made from the thread's last
    // error code.
    if (!pOk)
        raiseLastError();
}

void savePrinterSelection(QString& pDevice, HGLOBAL& pDeviceMode, HGLOBAL& pNames)
{
    // Set first, so that a caller has no stray handle to free if fetching the printer throws.
    pNames = nullptr;
    const CurrentPrinter p = currentPrinter();
    pDevice = p.Device;
    // This is the printer object's handle and not a copy. pNames, in contrast, is a new block that
    // the caller has to free or pass to restorePrinterSelection.
    pDeviceMode = p.DeviceMode;
    if (!p.DeviceMode)
        return;
    // DEVNAMES: four words (the character offsets of driver, device and port, then 0), the names from character
    // offset 8 on, each with its terminator.
    constexpr int First = 8;
    // Driver "winspool", device "Office" and port "LPT1:" give the offsets 8, 17 and 24 and a
    // total of 30 characters, which is 60 bytes. Each + 1 leaves room for a terminator.
    const WORD driverAt = First;
    const WORD deviceAt = static_cast<WORD>(driverAt + p.Driver.size() + 1);
    const WORD portAt = static_cast<WORD>(deviceAt + p.Device.size() + 1);
    const std::size_t chars = static_cast<std::size_t>(portAt) + static_cast<std::size_t>(p.Port.size()) + 1;
    HGLOBAL block = GlobalAlloc(GHND, chars * sizeof(WCHAR));
    if (!block)
        raiseLastError();
    {
        Locked<WCHAR> data(block);
        if (!data) {
            // Freeing inside the scope is possible only because the lock failed: data is null, so
            // its destructor will not touch the block.
            GlobalFree(block);
            raiseLastError();
        }
        auto* offsets = reinterpret_cast<WORD*>(data.get());
        offsets[0] = driverAt;
        offsets[1] = deviceAt;
        offsets[2] = portAt;
        offsets[3] = 0;
        // Only the characters are copied; the terminators are already there, because GHND fills
        // the block with zeros.
        std::memcpy(data.get() + driverAt, p.Driver.utf16(), static_cast<std::size_t>(p.Driver.size()) * sizeof(WCHAR));
        std::memcpy(data.get() + deviceAt, p.Device.utf16(), static_cast<std::size_t>(p.Device.size()) * sizeof(WCHAR));
        std::memcpy(data.get() + portAt, p.Port.utf16(), static_cast<std::size_t>(p.Port.size()) * sizeof(WCHAR));
    }
    pNames = block;
}

void restorePrinterSelection(HGLOBAL pDeviceMode, HGLOBAL pNames)
{
    QString device, driver, port;
    {
        // A null pNames gives an empty lock, which leaves the three names empty and skips
        // SetPrinter below.
        Locked<WCHAR> data(pNames);
        if (data) {
            const auto* offsets = reinterpret_cast<const WORD*>(data.get());
            const std::size_t chars = GlobalSize(pNames) / sizeof(WCHAR);
            auto at = [&](WORD pOffset) {
                // Offsets come from the block itself, so both the start and the search for the
                // terminator are held within the block's size. An offset outside gives an empty
                // text.
                if (pOffset >= chars)
                    return QString();
                const WCHAR* s = data.get() + pOffset;
                std::size_t n = 0;
                while (pOffset + n < chars && s[n])
                    ++n;
                return QString::fromUtf16(s, static_cast<qsizetype>(n));
            };
            driver = at(offsets[0]);
            device = at(offsets[1]);
            port = at(offsets[2]);
        }
    }
    // The names are copies by now and the block is unlocked, so it can be freed afterwards.
    // Freeing is part of this function's contract: the caller must not use pNames again.
    if (!device.isEmpty())
        Printer().SetPrinter(device, driver, port, pDeviceMode);
    if (pNames)
        GlobalFree(pNames);
}

HGLOBAL copyGlobalBlock(HGLOBAL pHandle)
{
    if (!pHandle)
        return nullptr;
    // GlobalSize may be somewhat larger than the size once requested; the surplus is copied along.
    // The result is a separate block that the caller has to free or hand over.
    const SIZE_T size = GlobalSize(pHandle);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (!copy)
        return nullptr;
    // Both locks end when the function returns, so the caller receives an unlocked copy.
    Locked<BYTE> from(pHandle);
    Locked<BYTE> to(copy);
    if (from && to)
        std::memcpy(to.get(), from.get(), size);
    return copy;
}
