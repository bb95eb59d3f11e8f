#pragma once
// The print backend: what the spooler functions (winspool.h) and printer device contexts (printdc.h) ask of the
// print system, in the terms of the Windows shapes they fill. The process has one backend (CUPS, CupsBackend.h);
// tests install their own to describe printers CUPS could not (a driver whose paper names and codes disagree, a
// printer without device mode). Process-wide; the functions may be called from any thread, one at a time per
// backend (the installer's job). Depends on QtCore and the base types.

#include "platform/print/devmode.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace print {

struct Resolution {
    LONG x = 0;
    LONG y = 0;
    bool operator==(const Resolution&) const = default;
};

// Unprintable edges of a paper in hundredths of a millimetre.
struct Margins {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

// The settings a device mode carries, as the printer knows them.
struct DeviceSettings {
    SHORT paper = 0;  // DMPAPER code
    SHORT source = 0; // DMBIN code; 0 when the printer has no sources
    SHORT orientation = DMORIENT_PORTRAIT;
    SHORT copies = 1;
    Resolution resolution;
    SHORT color = DMCOLOR_MONOCHROME;
    SHORT duplex = DMDUP_SIMPLEX;
    SHORT collate = DMCOLLATE_FALSE;
    bool operator==(const DeviceSettings&) const = default;
};

// Everything the spooler functions report of one printer. The capability lists are taken as they stand: a driver
// may report paper names and paper codes of different counts, and the callers must cope.
struct PrinterDescription {
    // Printer information, level 2.
    QString name, serverName, shareName, portName, driverName, comment, location;
    QString sepFile, printProcessor, datatype, parameters;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0, jobs = 0;
    DWORD averagePPM = 0;
    // Driver information, level 2.
    DWORD driverVersion = 0;
    QString driverPath, dataFile, configFile;
    // Device capabilities.
    QStringList paperNames;
    std::vector<WORD> paperCodes;
    std::vector<POINT> paperSizes;     // tenths of a millimetre, portrait, by paper index
    std::vector<Margins> paperMargins; // by paper index; missing entries count as no margin
    QStringList binNames;
    std::vector<WORD> binCodes;
    std::vector<Resolution> resolutions;
    int landscapeAngle = 90; // 0 when the printer cannot print landscape
    int maxCopies = 1;
    bool canColor = false;
    bool canDuplex = false;
    // The stored defaults; none when the driver gives no device mode.
    std::optional<DeviceSettings> defaults;
};

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // The printer names; nullopt when the print system cannot be reached.
    virtual std::optional<QStringList> printers() = 0;
    // Empty when there is none (or the print system cannot be reached).
    virtual QString defaultPrinter() = 0;
    // Nullopt for an unknown printer or an unreachable print system.
    virtual std::optional<PrinterDescription> describe(const QString& pName) = 0;
    // Stores the settings as the printer's defaults for this user; false when that failed.
    virtual bool storeDefaults(const QString& pName, const DeviceSettings& pSettings) = 0;
};

// The process's backend: CUPS until setPrintBackend installs another.
PrintBackend& printBackend();
// Installs pBackend (null: CUPS again) and returns the previous one; callers must not be using the old one.
std::unique_ptr<PrintBackend> setPrintBackend(std::unique_ptr<PrintBackend> pBackend);

// Installs a backend for a scope and puts the previous one back at its end (tests).
class ScopedPrintBackend {
public:
    explicit ScopedPrintBackend(std::unique_ptr<PrintBackend> pBackend)
        : FBackend(pBackend.get()), FPrevious(setPrintBackend(std::move(pBackend)))
    {
    }
    ~ScopedPrintBackend() { setPrintBackend(std::move(FPrevious)); }
    ScopedPrintBackend(const ScopedPrintBackend&) = delete;
    ScopedPrintBackend& operator=(const ScopedPrintBackend&) = delete;
    PrintBackend* backend() const { return FBackend; }

private:
    PrintBackend* FBackend;
    std::unique_ptr<PrintBackend> FPrevious;
};

} // namespace print
