#pragma once
// The class library's printer object, one per module: the printer list, the current printer (by index, -1 meaning
// the default printer), its device, driver and port names, its device-mode block and its device context. The
// printer capabilities and the printer report (cPrinters, cSysInfoIni) work on the current printer of this object.
// Selecting another printer loads that printer's own default device mode (a device mode never outlives its
// printer); SetPrinter hands a device mode in, which the object then owns. Belongs to the user-interface thread.
// Depends on the spooler stand-in (platform/print) and QtCore; no widgets.

#include "platform/print/devmode.h"
#include "platform/print/globalmem.h"
#include "platform/print/printdc.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A printer error; the code is the operating system's (0 when the object itself refuses).
class EPrinter : public std::runtime_error {
public:
    explicit EPrinter(const QString& pMessage, DWORD pErrorCode = 0)
        : std::runtime_error(pMessage.toStdString()), FErrorCode(pErrorCode)
    {
    }
    DWORD ErrorCode() const noexcept { return FErrorCode; }

private:
    DWORD FErrorCode;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The printer names, read from the spooler on first use and kept until Refresh.
    const QStringList& Printers();
    // Reads the list again on next use; the index stays as it is (and may then lie beyond the list).
    void Refresh();

    // The current index; when none is selected yet, the default printer is selected first. EPrinter when there is
    // no default printer.
    int PrinterIndex();
    // -1 selects the default printer. EPrinter for an index outside the list. Selecting another printer loads its
    // default device mode; selecting the current one keeps the device mode as it is.
    void setPrinterIndex(int pValue);

    // The current printer's names and device-mode block (owned by this object; 0 when the driver gave none).
    // EPrinter when no printer can be selected or the index lies outside the list.
    void GetPrinter(QString& pDevice, QString& pDriver, QString& pPort, HGLOBAL& pDeviceMode);
    // Selects the printer pDevice (added to the list when it is not there) and takes over pDeviceMode; with 0 the
    // printer's default device mode is loaded.
    void SetPrinter(const QString& pDevice, const QString& pDriver, const QString& pPort, HGLOBAL pDeviceMode);

    // The device context of the current printer with its device mode, made on first use. EPrinter when it cannot
    // be made.
    HDC Handle();

private:
    struct Entry {
        QString Device;
        QString Driver;
        QString Port;
        bool NamesRead = false;
    };
    void readList();
    void selectDefault();
    void select(int pIndex);
    void readNames(Entry& pEntry);
    void loadDefaultDeviceMode();
    void freeDeviceMode();
    void freeHandle();

    QList<Entry> FEntries;
    QStringList FNames;
    bool FListRead = false;
    int FPrinterIndex = -1;
    HGLOBAL FDeviceMode = nullptr;
    HDC FDC = nullptr;
};

// The module's printer object, made on first use.
TPrinter& Printer();
// Puts pPrinter in place of the module's printer object (null: a fresh one on next use) and returns the old one.
std::unique_ptr<TPrinter> replacePrinter(std::unique_ptr<TPrinter> pPrinter);
