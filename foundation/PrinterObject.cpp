/*
 * Keeps a cached printer list, a current index into it, and a device-mode block and device context
 * for the current printer. Most calls work lazily: asking for the context fetches the names, which
 * selects the default printer if none is selected, which in turn reads the list. The device
 * context depends on the printer and its device mode, so a change of either frees it and the next
 * Handle() makes a new one. The object owns both resources and frees them in its destructor.
 */
#include "foundation/PrinterObject.h"

#include "foundation/qzvGetText.h"
#include "platform/print/winspool.h"
#include "platform/win/lasterror.h"

#include <vector>

namespace {

std::unique_ptr<TPrinter>& printerSlot()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

// Codes without a spooler text fall back to the bare number, for example "System Error. Code: 5.".
QString errorText(DWORD pCode)
{
    if (const char* text = spoolerErrorText(pCode))
        return translateResourceString(QString::fromLatin1(text));
    return QStringLiteral("System Error. Code: %1.").arg(pCode);
}

// A printer handle closed when the scope ends.
class OpenedPrinter {
public:
    // A failed open shows only as a null get(), which callers must test before using the handle.
    explicit OpenedPrinter(const QString& pName) { OpenPrinterW(reinterpret_cast<LPCWSTR>(pName.utf16()), &FHandle, nullptr); }
    ~OpenedPrinter()
    {
        if (FHandle)
            ClosePrinter(FHandle);
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE get() const { return FHandle; }

private:
    HANDLE FHandle = nullptr;
};

} // namespace

TPrinter& Printer()
{
    std::unique_ptr<TPrinter>& slot = printerSlot();
    if (!slot)
        slot = std::make_unique<TPrinter>();
    return *slot;
}

// Ownership of the old object goes to the caller. If the result is ignored, that printer is
// destroyed at once, together with its context and device mode.
std::unique_ptr<TPrinter> replacePrinter(std::unique_ptr<TPrinter> pPrinter)
{
    std::unique_ptr<TPrinter> old = std::move(printerSlot());
    printerSlot() = std::move(pPrinter);
    return old;
}

TPrinter::TPrinter() = default;

TPrinter::~TPrinter()
{
    freeHandle();
    freeDeviceMode();
}

// Fills FEntries and FNames in step, so one index serves both. The driver and port stay empty
// until readNames asks for them, which saves opening every printer just to list the names.
void TPrinter::readList()
{
    FEntries.clear();
    FNames.clear();
    DWORD needed = 0, count = 0;
    // The first call has no buffer and only reports the bytes needed; the second fills a buffer of
    // that size.
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed,
                          &count)) {
            const auto* infos = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
            for (DWORD i = 0; i < count; ++i) {
                const QString name = QString::fromUtf16(infos[i].pPrinterName);
                FEntries.push_back(Entry{name, QString(), QString(), false});
                FNames << name;
            }
        }
    }
    // Set even when the enumeration failed, so an empty list is kept and not asked for again until
    // Refresh.
    FListRead = true;
}

const QStringList& TPrinter::Printers()
{
    if (!FListRead)
        readList();
    return FNames;
}

// The device mode is kept; only the context is dropped, along with the list's validity.
void TPrinter::Refresh()
{
    FListRead = false;
    freeHandle();
}

void TPrinter::selectDefault()
{
    // The first call only yields the length. It stays 0 when there is no default printer, which is
    // tested below.
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    std::vector<WCHAR> buffer(size + 1, u'\0');
    if (size == 0 || !GetDefaultPrinterW(buffer.data(), &size))
        throw EPrinter(translateResourceString(QStringLiteral("There is no default printer currently selected")));
    const QString name = QString::fromUtf16(buffer.data());
    // A default printer that is missing from the list is reported in the same way as having none.
    const qsizetype index = Printers().indexOf(name);
    if (index < 0)
        throw EPrinter(translateResourceString(QStringLiteral("There is no default printer currently selected")));
    select(static_cast<int>(index));
}

// Expects an index already checked against the list. Choosing the current index returns early,
// which keeps a device mode handed in through SetPrinter.
void TPrinter::select(int pIndex)
{
    if (pIndex == FPrinterIndex)
        return;
    // The context and the device mode belong to the old printer, so both go before the index
    // moves. If loading the new defaults fails, the device mode stays null.
    freeHandle();
    freeDeviceMode();
    FPrinterIndex = pIndex;
    loadDefaultDeviceMode();
}

int TPrinter::PrinterIndex()
{
    if (FPrinterIndex == -1)
        selectDefault();
    return FPrinterIndex;
}

void TPrinter::setPrinterIndex(int pValue)
{
    if (pValue == -1) {
        selectDefault();
        return;
    }
    if (pValue < 0 || pValue >= Printers().size())
        throw EPrinter(translateResourceString(QStringLiteral("Printer selected is not valid")));
    select(pValue);
}

void TPrinter::readNames(Entry& pEntry)
{
    if (pEntry.NamesRead)
        return;
    // Marked before the attempt, so a printer that cannot be opened is tried once and not on each
    // call. Reading the list again creates new entries and so allows another try.
    pEntry.NamesRead = true;
    OpenedPrinter printer(pEntry.Device);
    if (!printer.get())
        return;
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed))
        return;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // Names given through SetPrinter win; the spooler only fills in those still empty.
    if (pEntry.Driver.isEmpty() && info->pDriverName)
        pEntry.Driver = QString::fromUtf16(info->pDriverName);
    if (pEntry.Port.isEmpty() && info->pPortName)
        pEntry.Port = QString::fromUtf16(info->pPortName);
}

// The block returned in pDeviceMode still belongs to this object. The caller must not free it, and
// it becomes invalid when another printer or device mode is set.
void TPrinter::GetPrinter(QString& pDevice, QString& pDriver, QString& pPort, HGLOBAL& pDeviceMode)
{
    // Comes before the range check because it may select the default printer. An index left over
    // from before a Refresh can lie past the new list and is refused below.
    const int index = PrinterIndex();
    Printers();
    if (index < 0 || index >= FEntries.size())
        throw EPrinter(translateResourceString(QStringLiteral("Printer selected is not valid")));
    Entry& entry = FEntries[index];
    readNames(entry);
    pDevice = entry.Device;
    pDriver = entry.Driver;
    pPort = entry.Port;
    pDeviceMode = FDeviceMode;
}

void TPrinter::SetPrinter(const QString& pDevice, const QString& pDriver, const QString& pPort, HGLOBAL pDeviceMode)
{
    // A caller may pass back the very block it got from GetPrinter. Freeing it then would leave
    // FDeviceMode pointing to released memory, so only a different block replaces the old one.
    if (pDeviceMode != FDeviceMode) {
        freeDeviceMode();
        FDeviceMode = pDeviceMode;
    }
    // Needed even when the printer stays the same, as the context was made with the earlier device
    // mode or names.
    freeHandle();
    Printers();
    int index = -1;
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Device.compare(pDevice, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    if (index < 0) {
        // A printer added this way lasts until the list is read again, since readList clears both
        // lists.
        FEntries.push_back(Entry{pDevice, QString(), QString(), false});
        FNames << pDevice;
        index = static_cast<int>(FEntries.size()) - 1;
    }
    Entry& entry = FEntries[index];
    // Empty names leave the entry as it is, so readNames can still supply them.
    if (!pDriver.isEmpty())
        entry.Driver = pDriver;
    if (!pPort.isEmpty())
        entry.Port = pPort;
    FPrinterIndex = index;
    if (!FDeviceMode)
        loadDefaultDeviceMode();
}

// Callers must have released the old device mode, because the pointer is overwritten at the end.
// Failures are silent and leave the field as it was, so printing can go on without a device mode.
void TPrinter::loadDefaultDeviceMode()
{
    if (FPrinterIndex < 0 || FPrinterIndex >= FEntries.size())
        return;
    const QString& device = FEntries[FPrinterIndex].Device;
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(device.utf16());
    OpenedPrinter printer(device);
    if (!printer.get())
        return;
    // Mode 0 without buffers asks for the size of the block, which includes the driver's private
    // data and so can exceed sizeof(DEVMODEW).
    const LONG size = DocumentPropertiesW(nullptr, printer.get(), name, nullptr, nullptr, 0);
    if (size <= 0)
        return;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(size));
    auto* mode = static_cast<DEVMODEW*>(block ? GlobalLock(block) : nullptr);
    if (!mode) {
        if (block)
            GlobalFree(block);
        return;
    }
    const bool ok = DocumentPropertiesW(nullptr, printer.get(), name, mode, nullptr, DM_OUT_BUFFER) >= 0;
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return;
    }
    // Stored only once it is filled and unlocked, so a half-written block does not become the
    // current one.
    FDeviceMode = block;
}

void TPrinter::freeDeviceMode()
{
    if (FDeviceMode)
        GlobalFree(FDeviceMode);
    FDeviceMode = nullptr;
}

void TPrinter::freeHandle()
{
    if (FDC)
        DeleteDC(FDC);
    FDC = nullptr;
}

// The context stays owned by this object. Callers should ask again and not keep it across a change
// of printer or a Refresh, both of which delete it.
HDC TPrinter::Handle()
{
    if (FDC)
        return FDC;
    QString device, driver, port;
    HGLOBAL mode = nullptr;
    GetPrinter(device, driver, port, mode);
    auto* devMode = static_cast<const DEVMODEW*>(mode ? GlobalLock(mode) : nullptr);
    FDC = CreateDCW(reinterpret_cast<LPCWSTR>(driver.utf16()), reinterpret_cast<LPCWSTR>(device.utf16()),
                    reinterpret_cast<LPCWSTR>(port.utf16()), devMode);
    // Read right after the creation attempt, because GlobalUnlock below may overwrite the thread's
    // last error.
    const DWORD error = GetLastError();
    if (devMode)
        GlobalUnlock(mode);
    if (!FDC)
        throw EPrinter(errorText(error), error);
    return FDC;
}
