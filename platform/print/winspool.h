#pragma once
// The print spooler, Windows-shaped, over the process's print backend (PrintBackend.h; CUPS unless a test installs
// another): the printer list and default, printer handles, printer and driver information (level 2), the stored
// defaults (SetPrinter level 2), the device mode (DocumentProperties, with the driver's dialog as Qt's page-setup
// dialog) and the device capabilities (DeviceCapabilities). Results and failure codes follow Windows: counts of -1
// and FALSE with the thread's last error (GetLastError) on failure. A spooler that cannot be reached gives the same
// empty answers as a printer without the capability; no call waits longer than the backend's short timeout.
// Used by the printer object and the printer report of the foundation. The dialog needs a QApplication and the
// GUI thread; this header needs the base types only.

#include "platform/print/devmode.h"
#include "platform/win/winuser.h"

// Failure codes this layer sets: Windows' values.
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;
constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_UNKNOWN_PRINTER_DRIVER = 1797;

// Access rights of OpenPrinter.
constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
constexpr DWORD STANDARD_RIGHTS_READ = 0x00020000;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr DWORD PRINTER_READ = STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE;
constexpr DWORD PRINTER_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;

// EnumPrinters flags.
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;

// PRINTER_INFO_2 attribute and status bits that this layer reports.
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
constexpr DWORD PRINTER_STATUS_PRINTING = 0x00000400;

// DocumentProperties modes and answers.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;

// DeviceCapabilities codes: Windows' values.
constexpr WORD DC_PAPERS = 2;           // WORD paper codes
constexpr WORD DC_PAPERSIZE = 3;        // POINT sizes, tenths of a millimetre
constexpr WORD DC_BINS = 6;             // WORD source codes
constexpr WORD DC_BINNAMES = 12;        // 24 WCHAR per name
constexpr WORD DC_ENUMRESOLUTIONS = 13; // LONG pairs, dots per inch
constexpr WORD DC_PAPERNAMES = 16;      // 64 WCHAR per name
constexpr WORD DC_ORIENTATION = 17;     // the landscape rotation in degrees
constexpr WORD DC_COPIES = 18;          // the largest copy count
constexpr int CCHBINNAME = 24;
constexpr int CCHPAPERNAME = 64;

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    DEVMODEW* pDevMode;
    DWORD DesiredAccess;
};

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;  // the queue's device address, without any user name or password
    LPWSTR pDriverName; // the make and model
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODEW* pDevMode; // the stored defaults; null when the driver gives none
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;        // the make and model
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;  // the driver (filter) that renders for the queue
    LPWSTR pDataFile;    // where the queue's description (PPD) is served
    LPWSTR pConfigFile;
};

extern "C" {

// Level 4 only (printer names and attributes), in the backend's order. The usual two-call form: with too small a
// buffer FALSE, ERROR_INSUFFICIENT_BUFFER and the size in *pcbNeeded.
BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
// The default printer's name; FALSE with ERROR_FILE_NOT_FOUND (2) when there is none, ERROR_INSUFFICIENT_BUFFER
// (and the size with the terminator in *pcchBuffer) when it does not fit.
BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);

// FALSE with ERROR_INVALID_PRINTER_NAME for a printer the backend does not know.
BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
// Level 2: PRINTER_INFO_2W followed by its strings and device mode in the same buffer.
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 2: stores pDevMode's settings as the printer's defaults (the other fields are not changed here).
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// Level 2, for the handle's printer (pEnvironment is ignored).
BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);

// fMode 0: the size of the device mode. Otherwise the printer's defaults, changed by pDevModeInput's marked
// fields (DM_IN_BUFFER), shown in the page-setup dialog (DM_IN_PROMPT) and written to pDevModeOutput
// (DM_OUT_BUFFER); 1 (IDOK), 2 (IDCANCEL) when the dialog was cancelled (nothing written), a negative value on
// failure (also when the dialog cannot be shown: no QApplication, or not its thread).
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPCWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         const DEVMODEW* pDevModeInput, DWORD fMode);
// The dialog on the printer's stored defaults; on OK they are stored back. TRUE when the dialog ran.
BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter);

// The count of entries for fwCapability (or the value, for DC_ORIENTATION and DC_COPIES), and the entries in
// pOutput when given; -1 when the printer is unknown or does not report the capability.
int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode);

} // extern "C"

// Windows' text for a failure code this layer sets (English), or null for other codes.
const char* spoolerErrorText(DWORD pCode);
