// The spooler functions and printer device contexts over a test backend: the two-call buffer forms, handles and
// levels, the device mode a printer gives and takes, the capability arrays with their fixed-width names, device
// measures, and a print system that cannot be reached.
#include "platform/print/CupsBackend.h"
#include "platform/print/printdc.h"
#include "platform/print/winspool.h"
#include "platform/win/lasterror.h"

#include <gtest/gtest.h>

#include "tests/support/FakePrintBackend.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <thread>
#include <vector>

namespace {

LPCWSTR w(const QString& pText)
{
    return reinterpret_cast<LPCWSTR>(pText.utf16());
}

QString text(LPCWSTR pText)
{
    return pText ? QString::fromUtf16(pText) : QStringLiteral("<null>");
}

class Spooler : public ::testing::Test {
protected:
    Spooler() : scope(std::make_unique<testenv::FakePrintBackend>())
    {
        fake().add(testenv::officePrinter());
        fake().add(testenv::officePrinter(QStringLiteral("A printer with a rather long queue name")));
        fake().defaultName = QStringLiteral("Office");
    }
    testenv::FakePrintBackend& fake() { return *static_cast<testenv::FakePrintBackend*>(scope.backend()); }

    HANDLE open(const QString& pName)
    {
        HANDLE handle = nullptr;
        EXPECT_TRUE(OpenPrinterW(w(pName), &handle, nullptr)) << pName.toStdString();
        return handle;
    }
    std::vector<BYTE> printerInfo(HANDLE pHandle)
    {
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterW(pHandle, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        EXPECT_FALSE(GetPrinterW(pHandle, 2, buffer.data(), needed - 1, &needed)); // one byte short
        EXPECT_TRUE(GetPrinterW(pHandle, 2, buffer.data(), needed, &needed));
        return buffer;
    }

    print::ScopedPrintBackend scope;
};

TEST_F(Spooler, EnumPrintersListsNamesInTheTwoCallForm)
{
    DWORD needed = 0, count = 7;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    EXPECT_EQ(text(info[0].pPrinterName), "Office");
    EXPECT_EQ(text(info[1].pPrinterName), "A printer with a rather long queue name");
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(Spooler, DefaultPrinterNameNeedsRoomForItsTerminator)
{
    DWORD size = 0;
    EXPECT_FALSE(GetDefaultPrinterW(nullptr, &size));
    EXPECT_EQ(size, 7u);
    std::vector<WCHAR> name(size);
    DWORD small = 6;
    EXPECT_FALSE(GetDefaultPrinterW(name.data(), &small));
    ASSERT_TRUE(GetDefaultPrinterW(name.data(), &size));
    EXPECT_EQ(text(name.data()), "Office");

    fake().defaultName.clear();
    EXPECT_FALSE(GetDefaultPrinterW(name.data(), &size));
    EXPECT_EQ(GetLastError(), 2u); // ERROR_FILE_NOT_FOUND
}

TEST_F(Spooler, HandlesAreCheckedAndNeverReused)
{
    HANDLE handle = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"Nobody", &handle, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(handle, nullptr);

    HANDLE first = open("Office");
    ASSERT_TRUE(ClosePrinter(first));
    HANDLE second = open("Office");
    EXPECT_NE(first, second);
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(first, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), 6u); // ERROR_INVALID_HANDLE
    EXPECT_FALSE(ClosePrinter(first));
    EXPECT_FALSE(GetPrinterW(second, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    ClosePrinter(second);
}

TEST_F(Spooler, PrinterInfoCarriesStringsAndTheDefaultDeviceModeInOneBuffer)
{
    HANDLE handle = open("A printer with a rather long queue name");
    const std::vector<BYTE> buffer = printerInfo(handle);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    const BYTE* end = buffer.data() + buffer.size();
    EXPECT_EQ(text(info->pPrinterName), "A printer with a rather long queue name");
    EXPECT_EQ(text(info->pPortName), "file:/dev/null");
    EXPECT_EQ(text(info->pDriverName), "Test Printer");
    EXPECT_EQ(text(info->pComment), "second floor");
    EXPECT_EQ(info->Attributes, 0x40u);
    ASSERT_NE(info->pDevMode, nullptr);
    const auto* mode = info->pDevMode;
    EXPECT_TRUE(reinterpret_cast<const BYTE*>(mode) > buffer.data() && reinterpret_cast<const BYTE*>(mode + 1) <= end);
    EXPECT_EQ(text(mode->dmDeviceName), "A printer with a rather long qu"); // 31 characters and the terminator
    EXPECT_EQ(mode->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(mode->dmPaperWidth, 2100);
    EXPECT_EQ(mode->dmPaperLength, 2970);
    EXPECT_EQ(text(mode->dmFormName), "A4");
    EXPECT_EQ(mode->dmDefaultSource, DMBIN_UPPER);
    EXPECT_EQ(mode->dmPrintQuality, 600);
    EXPECT_EQ(mode->dmYResolution, 600);
    EXPECT_EQ(mode->dmCopies, 1);
    const DWORD expected = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                           DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME;
    EXPECT_EQ(mode->dmFields, expected); // no colour, duplex, TrueType or logical pixels on this printer
    ClosePrinter(handle);

    // A driver that gives no device mode: the pointer stays null.
    fake().printer("Office").defaults.reset();
    handle = open("Office");
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo(handle).data())->pDevMode, nullptr);
    ClosePrinter(handle);
}

TEST_F(Spooler, DriverInfoNamesTheDescriptionFile)
{
    HANDLE handle = open("Office");
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(handle, nullptr, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(handle, nullptr, 2, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    EXPECT_EQ(info->cVersion, 3u);
    EXPECT_EQ(text(info->pName), "Test Printer");
    EXPECT_EQ(text(info->pDataFile), "/etc/cups/ppd/Office.ppd");
    ClosePrinter(handle);
}

TEST_F(Spooler, SetPrinterStoresTheMarkedSettingsTheDriverKnows)
{
    HANDLE handle = open("Office");
    std::vector<BYTE> buffer = printerInfo(handle);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info->pDevMode->dmPaperSize = DMPAPER_A5;
    info->pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
    info->pDevMode->dmDefaultSource = 99;      // no such tray: the old one stays
    info->pDevMode->dmPrintQuality = 1200;     // no such resolution: the old one stays
    info->pDevMode->dmCopies = 3;
    info->pDevMode->dmFields &= ~DM_COLLATE;
    ASSERT_TRUE(SetPrinterW(handle, 2, buffer.data(), 0));
    ASSERT_EQ(fake().stored.size(), 1u);
    const print::DeviceSettings& s = fake().stored.back().second;
    EXPECT_EQ(s.paper, DMPAPER_A5);
    EXPECT_EQ(s.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(s.source, DMBIN_UPPER);
    EXPECT_EQ(s.resolution, (print::Resolution{600, 600}));
    EXPECT_EQ(s.copies, 3);

    fake().storeFails = true;
    EXPECT_FALSE(SetPrinterW(handle, 2, buffer.data(), 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    ClosePrinter(handle);
}

TEST_F(Spooler, DocumentPropertiesGivesSizeDefaultsAndMergesTheMarkedFields)
{
    HANDLE handle = open("Office");
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", nullptr, nullptr, 0), LONG(sizeof(DEVMODEW)));
    DEVMODEW out{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &out, nullptr, DM_OUT_BUFFER), 1);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);

    DEVMODEW in = out;
    in.dmFields = DM_ORIENTATION;        // only the orientation is marked ...
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmPaperSize = DMPAPER_LETTER;     // ... so the paper is not taken
    DEVMODEW merged{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, nullptr, &merged, &in, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
    EXPECT_EQ(merged.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(merged.dmPaperSize, DMPAPER_A4);
    EXPECT_TRUE(fake().stored.empty()); // the printer's defaults are not touched
    ClosePrinter(handle);

    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, u"Nobody", &out, nullptr, DM_OUT_BUFFER), -1);
    fake().printer("Office").defaults.reset();
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, u"Office", nullptr, nullptr, 0), -1);
}

// Names are fixed-width fields: a name that fills its field has no terminator, a longer one is cut.
TEST_F(Spooler, CapabilityArraysKeepTheirFixedWidths)
{
    const QString full(CCHPAPERNAME, u'F');
    const QString longer(70, u'L');
    print::PrinterDescription& office = fake().printer("Office");
    office.paperNames = {QStringLiteral("A4"), full, longer};
    office.binNames[2] = QString(30, u'B');

    ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERNAMES, nullptr, nullptr), 3);
    std::vector<WCHAR> names(3 * CCHPAPERNAME + 1, u'#');
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERNAMES, names.data(), nullptr), 3);
    EXPECT_EQ(QString::fromUtf16(names.data(), 2), "A4");
    EXPECT_EQ(names[2], u'\0'); // the rest of a short name's field is zero
    EXPECT_EQ(QString::fromUtf16(names.data() + CCHPAPERNAME, CCHPAPERNAME), full);
    EXPECT_EQ(QString::fromUtf16(names.data() + 2 * CCHPAPERNAME, CCHPAPERNAME), longer.left(CCHPAPERNAME));
    EXPECT_EQ(names[3 * CCHPAPERNAME], u'#'); // nothing beyond the last field

    std::vector<WCHAR> bins(3 * CCHBINNAME + 1, u'#');
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_BINNAMES, bins.data(), nullptr), 3);
    EXPECT_EQ(QString::fromUtf16(bins.data() + 2 * CCHBINNAME, CCHBINNAME), QString(CCHBINNAME, u'B'));
    EXPECT_EQ(bins[3 * CCHBINNAME], u'#');

    std::vector<WORD> codes(3);
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()), nullptr), 3);
    EXPECT_EQ(codes, (std::vector<WORD>{9, 1, 11}));
    std::vector<POINT> sizes(3);
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr), 3);
    EXPECT_EQ(sizes[2].x, 1480);
    EXPECT_EQ(sizes[2].y, 2100);
    std::vector<LONG> dpi(4);
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_ENUMRESOLUTIONS, reinterpret_cast<LPWSTR>(dpi.data()), nullptr), 2);
    EXPECT_EQ(dpi, (std::vector<LONG>{300, 300, 600, 600}));
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_ORIENTATION, nullptr, nullptr), 90);
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_COPIES, nullptr, nullptr), 99);

    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", 9999, nullptr, nullptr), -1);
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", u"", DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(Spooler, DeviceContextsMeasureThePaperAtTheResolution)
{
    HDC dc = CreateICW(nullptr, u"Office", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7016); // 297 mm
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 150); // a quarter inch
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4661);
    EXPECT_EQ(GetDeviceCaps(dc, 9999), 0);
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);

    DEVMODEW mode{};
    mode.dmFields = DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    mode.dmPrintQuality = 300;
    mode.dmYResolution = 300;
    dc = CreateDCW(nullptr, u"Office", nullptr, &mode);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3508); // 297 mm across
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 2480);
    DeleteDC(dc);

    EXPECT_EQ(CreateICW(nullptr, u"Nobody", nullptr, nullptr), nullptr);
}

TEST_F(Spooler, AnUnreachablePrintSystemGivesEmptyAnswers)
{
    fake().reachable = false;
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    HANDLE handle = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"Office", &handle, nullptr));
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERNAMES, nullptr, nullptr), -1);
    EXPECT_EQ(spoolerErrorText(RPC_S_SERVER_UNAVAILABLE), std::string("The RPC server is unavailable."));
}

// CUPS itself with no scheduler behind its socket: answers at once, and empty.
TEST(CupsBackend, ASchedulerThatIsDownGivesNoPrintersAndNoDescription)
{
    testenv::TempDir dir;
    testenv::ScopedEnv server("CUPS_SERVER", dir.file("no-scheduler.sock"));
    testenv::ScopedEnv root("CUPS_SERVERROOT", dir.path().string());
    // libcups reads its settings once per thread: ask from a thread of its own.
    std::thread([] {
        print::CupsBackend cups;
        EXPECT_FALSE(cups.printers().has_value());
        EXPECT_EQ(cups.defaultPrinter(), QString());
        EXPECT_FALSE(cups.describe(QStringLiteral("Office")).has_value());
        EXPECT_FALSE(cups.storeDefaults(QStringLiteral("Office"), print::DeviceSettings{}));
    }).join();
}

} // namespace
