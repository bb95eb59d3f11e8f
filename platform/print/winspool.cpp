/*
 * Answers the Windows spooler calls from the process's print backend. An open handle stands only
 * for a printer name; calls that take one look the name up and have the printer described anew, so
 * they see its current settings. Calls that return structures run the same fill code twice through
 * twoPass, first to measure and then to write into the caller's buffer. Settings travel as device
 * modes: the stored defaults are merged with the caller's marked fields, optionally changed in the
 * dialog, then returned or stored.
 */
#include "platform/print/winspool.h"

#include "platform/print/DeviceModes_p.h"
#include "platform/print/PrintBackend.h"
#include "platform/win/lasterror.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using print::PrinterDescription;
using print::printBackend;

constexpr DWORD InvalidHandle = 6;     // ERROR_INVALID_HANDLE
constexpr DWORD FileNotFound = 2;      // ERROR_FILE_NOT_FOUND
constexpr DWORD InvalidParameter = 87; // ERROR_INVALID_PARAMETER

// ---- printer handles: unique, never reused --------------------------------------------------------------------

struct HandleTable {
    std::mutex lock;
    // Handle to printer name only; no description is cached here.
    std::map<std::uintptr_t, QString> printers;
    // Raised by 0x10 before each use, so the first handle is 0x5010 and a null handle finds
    // nothing.
    std::uintptr_t next = 0x5000;
};

HandleTable& handles()
{
    static HandleTable t;
    return t;
}

// Returns a copy of the name, so the lock is released before the caller goes to the backend.
std::optional<QString> printerOf(HANDLE pHandle)
{
    HandleTable& t = handles();
    std::lock_guard guard(t.lock);
    auto it = t.printers.find(reinterpret_cast<std::uintptr_t>(pHandle));
    if (it == t.printers.end())
        return std::nullopt;
    return it->second;
}

QString text(LPCWSTR pText)
{
    return pText ? QString::fromUtf16(pText) : QString();
}

// The printer of a handle, described afresh; the last error set when there is none.
std::optional<PrinterDescription> describeHandle(HANDLE pHandle)
{
    // Two failures are told apart: a handle that is not open gives InvalidHandle, while a name the
    // backend can no longer describe gives ERROR_INVALID_PRINTER_NAME.
    const std::optional<QString> name = printerOf(pHandle);
    if (!name) {
        SetLastError(InvalidHandle);
        return std::nullopt;
    }
    std::optional<PrinterDescription> printer = printBackend().describe(*name);
    if (!printer)
        SetLastError(ERROR_INVALID_PRINTER_NAME);
    return printer;
}

// ---- the two-call buffer form: a structure, then what it points to, in one caller buffer ----------------------

class BufferLayout {
public:
    // pBuffer is null while measuring; when writing, twoPass has checked that it holds everything.
    BufferLayout(LPBYTE pBuffer, std::size_t pHead) : FBuffer(pBuffer), FUsed(pHead) {}

    // Measures on the first pass (no buffer or too small), writes on the second.
    LPWSTR string(const QString& pText)
    {
        // Size with the terminator: "A4" takes (2 + 1) * 2 = 6 bytes. An empty string still takes
        // 2, so its pointer is not null after writing.
        const std::size_t bytes = (static_cast<std::size_t>(pText.size()) + 1) * sizeof(WCHAR);
        LPWSTR at = fits() ? reinterpret_cast<LPWSTR>(FBuffer + FUsed) : nullptr;
        if (at) {
            std::memcpy(at, pText.utf16(), bytes - sizeof(WCHAR));
            at[pText.size()] = u'\0';
        }
        // Advanced in both passes, as the measured total has to equal what is written later.
        FUsed += bytes;
        return at;
    }
    DEVMODEW* devMode(const DEVMODEW& pMode)
    {
        // Rounds up to a multiple of 8 so the structure's fields are aligned relative to the
        // buffer's start: an offset of 142 becomes 144, and 144 stays.
        FUsed = (FUsed + 7) & ~std::size_t(7);
        DEVMODEW* at = fits() ? reinterpret_cast<DEVMODEW*>(FBuffer + FUsed) : nullptr;
        if (at)
            std::memcpy(at, &pMode, sizeof pMode);
        FUsed += sizeof(DEVMODEW);
        return at;
    }
    // False for the whole measuring pass, so string and devMode return null there and touch no
    // memory.
    bool fits() const { return FBuffer && FWriting; }
    void startWriting() { FWriting = true; }
    std::size_t used() const { return FUsed; }

private:
    LPBYTE FBuffer;
    std::size_t FUsed;
    bool FWriting = false;
};

// Runs pFill once to measure and, when the buffer is large enough, once more to write.
template <typename Fill>
BOOL twoPass(LPBYTE pBuffer, DWORD pSize, LPDWORD pNeeded, std::size_t pHead, Fill pFill)
{
    // pFill must make the same layout calls in the same order both times. The second pass has no
    // bounds checks of its own and relies on this total.
    BufferLayout measure(nullptr, pHead);
    pFill(measure);
    const std::size_t needed = measure.used();
    // Set on success as well as on failure; a caller may pass null if it does not want the size.
    if (pNeeded)
        *pNeeded = static_cast<DWORD>(needed);
    // A caller normally passes no buffer first, reads the needed size, and calls again. Nothing is
    // written to a buffer that is too small.
    if (!pBuffer || pSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Clears padding and any field pFill leaves alone, so the caller's old bytes do not show
    // through.
    std::memset(pBuffer, 0, needed);
    BufferLayout write(pBuffer, pHead);
    write.startWriting();
    pFill(write);
    return TRUE;
}

// The structure at the buffer's start while writing, the caller's scratch copy while measuring.
template <typename T>
T* headAt(BufferLayout& pLayout, LPBYTE pBuffer, T& pScratch)
{
    // With the scratch copy, fill code can assign every field in both passes without testing which
    // one is running.
    return pLayout.fits() ? reinterpret_cast<T*>(pBuffer) : &pScratch;
}

} // namespace

extern "C" {

BOOL EnumPrintersW(DWORD /*Flags*/, LPWSTR /*Name*/, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // Zeroed before any check, so each failure below leaves a count of 0.
    if (pcReturned)
        *pcReturned = 0;
    if (Level != 4) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::optional<QStringList> names = printBackend().printers();
    if (!names) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return FALSE;
    }
    // The entries form one array at the buffer's start and the names follow it. Each entry's
    // pointer leads into the same buffer, so the buffer must be kept as long as the entries are
    // used.
    const std::size_t head = sizeof(PRINTER_INFO_4W) * static_cast<std::size_t>(names->size());
    const BOOL ok = twoPass(pPrinterEnum, cbBuf, pcbNeeded, head, [&](BufferLayout& pLayout) {
        // The head is an array of varying length, so there is no scratch entry; while measuring,
        // only the names are counted.
        auto* entries = pLayout.fits() ? reinterpret_cast<PRINTER_INFO_4W*>(pPrinterEnum) : nullptr;
        for (qsizetype i = 0; i < names->size(); ++i) {
            LPWSTR name = pLayout.string(names->at(i));
            if (entries) {
                entries[i].pPrinterName = name;
                entries[i].pServerName = nullptr;
                entries[i].Attributes = PRINTER_ATTRIBUTE_LOCAL;
            }
        }
    });
    if (ok && pcReturned)
        *pcReturned = static_cast<DWORD>(names->size());
    return ok;
}

BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer)
{
    if (!pcchBuffer) {
        SetLastError(InvalidParameter);
        return FALSE;
    }
    // The backend also returns an empty name when the print system cannot be reached, so both
    // cases end as FileNotFound.
    const QString name = printBackend().defaultPrinter();
    if (name.isEmpty()) {
        SetLastError(FileNotFound);
        return FALSE;
    }
    // Counted in characters with the terminator, not in bytes: "Laser" needs 6. The same number
    // goes back to the caller on success and when the buffer is too small.
    const DWORD needed = static_cast<DWORD>(name.size()) + 1;
    if (!pszBuffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pszBuffer, name.utf16(), static_cast<std::size_t>(name.size()) * sizeof(WCHAR));
    pszBuffer[name.size()] = u'\0';
    *pcchBuffer = needed;
    return TRUE;
}

BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* /*pDefault*/)
{
    if (!phPrinter) {
        SetLastError(InvalidParameter);
        return FALSE;
    }
    *phPrinter = nullptr;
    const QString name = text(pPrinterName);
    // Checked against the list of names rather than by describing the printer, because the list
    // tells an unreachable print system from an unknown name.
    const std::optional<QStringList> names = printBackend().printers();
    if (!names) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return FALSE;
    }
    // The match is case-sensitive, and a null name arrives here as an empty one and is refused.
    if (name.isEmpty() || !names->contains(name)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    HandleTable& t = handles();
    std::lock_guard guard(t.lock);
    const std::uintptr_t handle = (t.next += 0x10);
    t.printers.emplace(handle, name);
    *phPrinter = reinterpret_cast<HANDLE>(handle);
    return TRUE;
}

BOOL ClosePrinter(HANDLE hPrinter)
{
    HandleTable& t = handles();
    std::lock_guard guard(t.lock);
    if (t.printers.erase(reinterpret_cast<std::uintptr_t>(hPrinter)) == 0) {
        SetLastError(InvalidHandle);
        return FALSE;
    }
    return TRUE;
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::optional<PrinterDescription> p = describeHandle(hPrinter);
    if (!p)
        return FALSE;
    // Filled only when the printer has defaults; the lambda below reads it under the same
    // condition.
    DEVMODEW mode;
    if (p->defaults)
        print::detail::fillDevMode(*p, *p->defaults, mode);
    return twoPass(pPrinter, cbBuf, pcbNeeded, sizeof(PRINTER_INFO_2W), [&](BufferLayout& pLayout) {
        PRINTER_INFO_2W scratch{};
        PRINTER_INFO_2W* info = headAt(pLayout, pPrinter, scratch);
        // Laid out first, directly behind the head and ahead of the strings. A null pointer tells
        // the caller that the printer has no device mode.
        info->pDevMode = p->defaults ? pLayout.devMode(mode) : nullptr;
        info->pServerName = pLayout.string(p->serverName);
        info->pPrinterName = pLayout.string(p->name);
        info->pShareName = pLayout.string(p->shareName);
        info->pPortName = pLayout.string(p->portName);
        info->pDriverName = pLayout.string(p->driverName);
        info->pComment = pLayout.string(p->comment);
        info->pLocation = pLayout.string(p->location);
        info->pSepFile = pLayout.string(p->sepFile);
        info->pPrintProcessor = pLayout.string(p->printProcessor);
        info->pDatatype = pLayout.string(p->datatype);
        info->pParameters = pLayout.string(p->parameters);
        info->pSecurityDescriptor = nullptr;
        info->Attributes = p->attributes;
        info->Priority = p->priority;
        info->DefaultPriority = p->defaultPriority;
        info->StartTime = p->startTime;
        info->UntilTime = p->untilTime;
        info->Status = p->status;
        info->cJobs = p->jobs;
        info->AveragePPM = p->averagePPM;
    });
}

// Stores the device mode and nothing else: other fields of the structure, such as comment or
// location, are ignored.
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD /*Command*/)
{
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pPrinter) {
        SetLastError(InvalidParameter);
        return FALSE;
    }
    const std::optional<PrinterDescription> p = describeHandle(hPrinter);
    if (!p)
        return FALSE;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    if (!info->pDevMode)
        return TRUE; // nothing of the device mode to store
    // Without stored defaults there is no base to merge the marked fields into.
    if (!p->defaults) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Fields the caller did not mark keep the current defaults, so a device mode that marks only
    // the orientation changes only that.
    const print::DeviceSettings settings = print::detail::mergeDevMode(*p, *p->defaults, *info->pDevMode);
    if (!printBackend().storeDefaults(p->name, settings)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return TRUE;
}

BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR /*pEnvironment*/, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded)
{
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::optional<PrinterDescription> p = describeHandle(hPrinter);
    if (!p)
        return FALSE;
    return twoPass(pDriverInfo, cbBuf, pcbNeeded, sizeof(DRIVER_INFO_2W), [&](BufferLayout& pLayout) {
        DRIVER_INFO_2W scratch{};
        DRIVER_INFO_2W* info = headAt(pLayout, pDriverInfo, scratch);
        info->cVersion = p->driverVersion;
        info->pName = pLayout.string(p->driverName);
        info->pEnvironment = pLayout.string(QStringLiteral("Linux"));
        info->pDriverPath = pLayout.string(p->driverPath);
        info->pDataFile = pLayout.string(p->dataFile);
        info->pConfigFile = pLayout.string(p->configFile);
    });
}

// Returns the device mode's size for fMode 0, otherwise 1 for OK, 2 for cancel and -1 with the
// last error set. It works for this one call and does not store anything as the printer's
// defaults, unlike PrinterPropertiesW.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPCWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         const DEVMODEW* pDevModeInput, DWORD fMode)
{
    std::optional<PrinterDescription> p;
    // An open handle takes precedence; the device name counts only when the handle is not open.
    if (printerOf(hPrinter))
        p = describeHandle(hPrinter);
    else if (pDeviceName)
        p = printBackend().describe(text(pDeviceName));
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    if (!p->defaults) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    // Asked after the checks above, so even a size query gives -1 for an unknown printer or one
    // without a device mode. Otherwise the answer is 220.
    if (fMode == 0)
        return static_cast<LONG>(sizeof(DEVMODEW));
    // Settings build up in order: stored defaults, then the marked input fields, then the dialog's
    // choices, each overriding the one before.
    print::DeviceSettings settings = *p->defaults;
    if ((fMode & DM_IN_BUFFER) && pDevModeInput)
        settings = print::detail::mergeDevMode(*p, settings, *pDevModeInput);
    DEVMODEW mode;
    print::detail::fillDevMode(*p, settings, mode);
    if (fMode & DM_IN_PROMPT) {
        switch (print::detail::promptDevMode(hWnd, *p, mode)) {
        case print::detail::PromptResult::Confirmed:
            break;
        case print::detail::PromptResult::Cancelled:
            return 2; // IDCANCEL: nothing written
        case print::detail::PromptResult::Unavailable:
            SetLastError(ERROR_NOT_SUPPORTED);
            return -1;
        }
        // The dialog changes only the paper code, the orientation and their mark bits, so the mode
        // is rebuilt to make its other fields agree with the new settings. The merge returns a
        // separate value before the fill starts, so using mode as both source and target works.
        print::detail::fillDevMode(*p, print::detail::mergeDevMode(*p, settings, mode), mode);
    }
    // Written last from a local copy, so input and output may be the same buffer, and a cancelled
    // or failed dialog leaves the output as it was.
    if ((fMode & DM_OUT_BUFFER) && pDevModeOutput)
        std::memcpy(pDevModeOutput, &mode, sizeof mode);
    return 1; // IDOK
}

// Shows the same dialog as DocumentPropertiesW, but starts from the stored defaults and saves the
// confirmed result as the new ones.
BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter)
{
    const std::optional<PrinterDescription> p = describeHandle(hPrinter);
    if (!p)
        return FALSE;
    if (!p->defaults) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    DEVMODEW mode;
    print::detail::fillDevMode(*p, *p->defaults, mode);
    switch (print::detail::promptDevMode(hWnd, *p, mode)) {
    case print::detail::PromptResult::Confirmed:
        break;
    // Cancelling counts as success here; the defaults stay as they were.
    case print::detail::PromptResult::Cancelled:
        return TRUE;
    case print::detail::PromptResult::Unavailable:
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!printBackend().storeDefaults(p->name, print::detail::mergeDevMode(*p, *p->defaults, mode))) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return TRUE;
}

// List capabilities return their number of entries, and also copy them when pOutput is given. No
// buffer size is passed, so the caller must ask for the count with a null pOutput first and
// provide enough room.
int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR /*pPort*/, WORD fwCapability, LPWSTR pOutput,
                        const DEVMODEW* /*pDevMode*/)
{
    const std::optional<PrinterDescription> p = printBackend().describe(text(pDevice));
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    // Names go into fixed fields without gaps: entry 2 starts at 2 * pWidth characters. A name
    // that fills its field has no terminator, so readers must stop at the width.
    auto names = [&](const QStringList& pNames, int pWidth) {
        if (pOutput)
            for (qsizetype i = 0; i < pNames.size(); ++i)
                print::detail::copyFixed(pNames[i], pOutput + i * pWidth, pWidth);
        return static_cast<int>(pNames.size());
    };
    auto words = [&](const std::vector<WORD>& pWords) {
        if (pOutput)
            std::memcpy(pOutput, pWords.data(), pWords.size() * sizeof(WORD));
        return static_cast<int>(pWords.size());
    };
    // Names, codes and sizes are counted separately and may differ for one printer, so a count
    // from one query must not size the buffer of another.
    switch (fwCapability) {
    case DC_PAPERNAMES:
        return names(p->paperNames, CCHPAPERNAME);
    case DC_PAPERS:
        return words(p->paperCodes);
    case DC_PAPERSIZE:
        if (pOutput)
            std::memcpy(pOutput, p->paperSizes.data(), p->paperSizes.size() * sizeof(POINT));
        return static_cast<int>(p->paperSizes.size());
    case DC_BINNAMES:
        return names(p->binNames, CCHBINNAME);
    case DC_BINS:
        return words(p->binCodes);
    case DC_ENUMRESOLUTIONS: {
        // Each resolution takes two LONGs, x then y: 600 x 600 and 1200 x 600 are written as 600,
        // 600, 1200, 600, with a return value of 2.
        auto* out = reinterpret_cast<LONG*>(pOutput);
        if (out)
            for (std::size_t i = 0; i < p->resolutions.size(); ++i) {
                out[2 * i] = p->resolutions[i].x;
                out[2 * i + 1] = p->resolutions[i].y;
            }
        return static_cast<int>(p->resolutions.size());
    }
    // From here on the return value is the answer itself, not a count, and pOutput is left alone.
    case DC_ORIENTATION:
        return p->landscapeAngle;
    case DC_COPIES:
        return p->maxCopies;
    default:
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
}

} // extern "C"

// The texts are string literals, so the caller must not free them. A code not listed gives null,
// which the caller has to handle.
const char* spoolerErrorText(DWORD pCode)
{
    switch (pCode) {
    case 2:
        return "The system cannot find the file specified.";
    case InvalidHandle:
        return "The handle is invalid.";
    case InvalidParameter:
        return "The parameter is incorrect.";
    case ERROR_NOT_SUPPORTED:
        return "The request is not supported.";
    case ERROR_INSUFFICIENT_BUFFER:
        return "The data area passed to a system call is too small.";
    case ERROR_INVALID_LEVEL:
        return "The system call level is not correct.";
    case ERROR_CANCELLED:
        return "The operation was canceled by the user.";
    case RPC_S_SERVER_UNAVAILABLE:
        return "The RPC server is unavailable.";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
        return "The printer driver is unknown.";
    case ERROR_INVALID_PRINTER_NAME:
        return "The printer name is invalid.";
    default:
        return nullptr;
    }
}
