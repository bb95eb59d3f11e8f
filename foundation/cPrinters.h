#pragma once
// cPrinters: questions about the current printer of the module's printer object (PrinterObject.h): paper names,
// codes and sizes, paper sources, resolutions and copies from the device capabilities and the device mode; the
// spooler's printer information; printer pixels to and from hundredths of a millimetre; the driver's dialogs; and
// free routines for the printer index and for saving and restoring a printer selection. Paper codes are Windows'
// DMPAPER values, sources its DMBIN values. Used by the printer report (cSysInfoIni) and the bug report. Runs on
// the user-interface thread. Depends on the printer object, the spooler stand-in, the logger, the message boxes,
// the translation layer and the module profile; no widgets (the dialogs are the spooler's).
//
// Failures follow the capability functions: unequal or zero counts give an empty list and -1 or false, a printer
// that cannot be asked keeps the caller's list as it was; nothing raises except where noted.

#include "foundation/PrinterObject.h"
#include "platform/print/winspool.h"
#include "platform/win/winuser.h"

#include <QList>
#include <QPoint>
#include <QString>

// One entry of a name list with its code (paper code or bin identifier), the list object of the class library.
struct TCodedName {
    QString Name;
    int Code = 0;
    bool operator==(const TCodedName&) const = default;
};
using TCodedNames = QList<TCodedName>;

// The spooler's printer information, level 2, without device mode and security descriptor.
struct TPrinterInfo {
    QString ServerName, PrinterName, ShareName, PortName, DriverName, Comment, Location, SepFile, PrintProcessor,
        Datatype, Parameters;
    DWORD Attributes = 0, Priority = 0, DefaultPriority = 0, StartTime = 0, UntilTime = 0, Status = 0, Jobs = 0,
          AveragePPM = 0;
    void Clear() { *this = TPrinterInfo(); }
};

#pragma pack(push, 1)
// PaperName holds at most 63 characters and its terminator; PaperSize is in tenths of a millimetre.
struct TPaperInfo {
    WCHAR PaperName[64];
    SHORT PaperID;
    POINT PaperSize;
    QString name() const;
};
#pragma pack(pop)
static_assert(sizeof(TPaperInfo) == 64 * 2 + 2 + 8, "packed, no gaps");
using TPaperInfos = QList<TPaperInfo>;
using TPaperSizes = QList<POINT>;

class TPrintCaps {
public:
    // The printer object's device context; 0 when it cannot be made.
    static HDC getHandle();
    // Level 2 information; EPrinter with the system's text on failure.
    static void getPrinterInfo(HANDLE pPrinter, TPrinterInfo& pInfo);
    // Opens pName for reading (0x20008) first; EPrinter when that fails. The handle is closed in every case.
    static void getPrinterInfo(const QString& pName, TPrinterInfo& pInfo);
    static QString getPrinterName();
    // "Raster Printer" ... for the current printer's technology; empty when not usable or not in the table.
    static QString getTechnology();

    // The driver's printer properties (opened with 0xF0008; EPrinter when that fails).
    static bool showPrinterPropertiesDlg(HWND pParentWnd);
    // The document settings dialog; true when confirmed, nothing applied.
    static bool _showDocumentPropertiesDlg(HWND pParentWnd);
    // The document settings dialog on a copy of the device mode; on confirmation the printer object takes it.
    static bool showDocumentPropertiesDlg(HWND pParentWnd);
    // The dialog on the printer's stored defaults; true only when they were stored back.
    static bool showDocumentPropertiesDlg2(HWND pParentWnd);

    static void getPrinterPaperInfos(TPaperInfos& pInfos);
    static QString getPrinterPaperName();
    static void getPrinterPaperSizes(TPaperSizes& pSizes);
    static int getPrinterPaperNames(TCodedNames& pPaperNames);
    // The paper names with their codes; the index of the current paper in the list, or -1.
    static int getPrinterPaperNames(const QString& pDevice, const QString& pPort, TCodedNames& pPaperNames);
    // The device mode's paper code (0 without device mode); marks the field as set.
    static SHORT getPrinterPaperSize();
    // False without device mode.
    static bool setPrinterPaperSize(SHORT pSize);
    static QString getPaperName(int pSize);
    static int getSizeMM(int pSizePix);
    static int getSizePix(int pSizeMM);
    static bool getPrinterBins(TCodedNames& pBins);
    // False for unequal or zero counts (list cleared) and when the printer cannot be asked (list unchanged).
    static bool getPrinterBins(const QString& pDevice, const QString& pPort, TCodedNames& pBins);
    static void getPrinterDPIList(const QString& pDevice, const QString& pPort, QList<QPoint>& pDPIList);
    // The device mode's copy count (1 without device mode); marks the field as set.
    static SHORT getCopiesCount();
    // False without device mode.
    static bool setCopiesCount(SHORT pCopies);
};

bool isPrinterUsable();
int getPrinterIndex();
bool setPrinterIndex(int pIndex);
// EPrinter with the system's text for the thread's last error when pOk is false.
void checkPrinterResult(bool pOk);
// The current printer's device name and device-mode handle, and a new names block (DEVNAMES layout: the driver,
// device and port names from character offset 8); no names block without device mode. EPrinter when the block
// cannot be had.
void savePrinterSelection(QString& pDevice, HGLOBAL& pDeviceMode, HGLOBAL& pNames);
// Hands the names of the block and the device mode to the printer object, then frees the block.
void restorePrinterSelection(HGLOBAL pDeviceMode, HGLOBAL pNames);
// A new zero-initialised movable block of the same size and content; 0 for 0.
HGLOBAL copyGlobalBlock(HGLOBAL pHandle);
