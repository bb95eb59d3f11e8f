// The spooler stand-in over CUPS itself: a scheduler of the test's own with one queue (PPD: A4, Letter, A5; Upper,
// Lower and Manual trays; 300 and 600 dpi) on the null device. Capabilities and codes as the spooler reports them,
// stored defaults that land in the test's own lpoptions (never the system's), and a scheduler that goes away.
#include "platform/print/CupsBackend.h"
#include "platform/print/winspool.h"
#include "platform/win/lasterror.h"

#include <gtest/gtest.h>

#include "tests/support/CupsDaemon.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <filesystem>
#include <map>
#include <vector>

namespace {

const QString Queue = QStringLiteral("TestQ");

std::map<QString, int> namedCodes(WORD pNames, int pWidth, WORD pCodes)
{
    const int n = DeviceCapabilitiesW(u"TestQ", u"", pNames, nullptr, nullptr);
    const int m = DeviceCapabilitiesW(u"TestQ", u"", pCodes, nullptr, nullptr);
    EXPECT_EQ(n, m);
    if (n <= 0 || n != m)
        return {};
    std::vector<WCHAR> names(static_cast<std::size_t>(n) * pWidth);
    std::vector<WORD> codes(static_cast<std::size_t>(n));
    DeviceCapabilitiesW(u"TestQ", u"", pNames, names.data(), nullptr);
    DeviceCapabilitiesW(u"TestQ", u"", pCodes, reinterpret_cast<LPWSTR>(codes.data()), nullptr);
    std::map<QString, int> result;
    for (int i = 0; i < n; ++i) {
        const WCHAR* name = names.data() + static_cast<std::size_t>(i) * pWidth;
        int length = 0;
        while (length < pWidth && name[length])
            ++length;
        result[QString::fromUtf16(name, length)] = codes[static_cast<std::size_t>(i)];
    }
    return result;
}

std::vector<BYTE> printerInfo(HANDLE pHandle)
{
    DWORD needed = 0;
    GetPrinterW(pHandle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(needed > 0 && GetPrinterW(pHandle, 2, buffer.data(), needed, &needed));
    return buffer;
}

// The system's option files, to show they are never written.
std::string systemOptions()
{
    std::string state;
    for (const char* file : {"/etc/cups/lpoptions", "/root/.cups/lpoptions"}) {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(file, ec);
        state += std::string(file) + (ec ? " absent;" : " " + std::to_string(time.time_since_epoch().count()) + ";");
    }
    return state;
}

class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon = std::make_unique<testenv::CupsDaemon>(dir.path());
        if (!daemon->skipReason().empty())
            GTEST_SKIP() << daemon->skipReason();
        std::string output;
        ASSERT_TRUE(daemon->addQueue(Queue.toStdString(), testenv::testPrinterPpd(), &output)) << output;
        ASSERT_EQ(daemon->run({testenv::CupsDaemon::Lpadmin, "-d", Queue.toStdString()}, &output), 0) << output;
        client = std::make_unique<testenv::CupsDaemon::ScopedClient>(*daemon);
    }
    void TearDown() override
    {
        client.reset();
        daemon.reset(); // stops the scheduler by its pid
    }

    testenv::TempDir dir;
    std::unique_ptr<testenv::CupsDaemon> daemon;
    std::unique_ptr<testenv::CupsDaemon::ScopedClient> client;
    print::ScopedPrintBackend cups{std::make_unique<print::CupsBackend>()};
};

TEST_F(CupsQueue, CapabilitiesAndCodesOfTheQueue)
{
    testenv::CupsDaemon::runClient([&] {
        DWORD size = 64;
        std::vector<WCHAR> name(size);
        ASSERT_TRUE(GetDefaultPrinterW(name.data(), &size));
        EXPECT_EQ(QString::fromUtf16(name.data()), Queue);

        EXPECT_EQ(namedCodes(DC_PAPERNAMES, CCHPAPERNAME, DC_PAPERS),
                  (std::map<QString, int>{{"A4", 9}, {"Letter", 1}, {"A5", 11}}));
        EXPECT_EQ(namedCodes(DC_BINNAMES, CCHBINNAME, DC_BINS),
                  (std::map<QString, int>{{"Top", DMBIN_UPPER}, {"Bottom", DMBIN_LOWER}, {"Manual", DMBIN_MANUAL}}));
        std::vector<LONG> dpi(4);
        ASSERT_EQ(DeviceCapabilitiesW(u"TestQ", u"", DC_ENUMRESOLUTIONS, reinterpret_cast<LPWSTR>(dpi.data()), nullptr), 2);
        EXPECT_EQ(dpi, (std::vector<LONG>{300, 300, 600, 600}));
        EXPECT_EQ(DeviceCapabilitiesW(u"TestQ", u"", DC_ORIENTATION, nullptr, nullptr), 90);

        HANDLE handle = nullptr;
        ASSERT_TRUE(OpenPrinterW(u"TestQ", &handle, nullptr));
        const std::vector<BYTE> buffer = printerInfo(handle);
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        EXPECT_EQ(QString::fromUtf16(info->pPortName), QStringLiteral("file:/dev/null"));
        EXPECT_EQ(QString::fromUtf16(info->pDriverName), QStringLiteral("Test Printer"));
        EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_DEFAULT);
        ASSERT_NE(info->pDevMode, nullptr);
        EXPECT_EQ(info->pDevMode->dmPaperSize, DMPAPER_A4);
        EXPECT_EQ(info->pDevMode->dmDefaultSource, DMBIN_UPPER);
        EXPECT_EQ(info->pDevMode->dmPrintQuality, 600);

        DWORD needed = 0;
        GetPrinterDriverW(handle, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> driver(needed);
        ASSERT_TRUE(GetPrinterDriverW(handle, nullptr, 2, driver.data(), needed, &needed));
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const DRIVER_INFO_2W*>(driver.data())->pDataFile),
                  QString::fromStdString(daemon->serverRoot() + "/ppd/TestQ.ppd"));
        ClosePrinter(handle);
    });
}

TEST_F(CupsQueue, StoredDefaultsLandInTheUsersOwnOptions)
{
    const std::string before = systemOptions();
    testenv::CupsDaemon::runClient([&] {
        HANDLE handle = nullptr;
        ASSERT_TRUE(OpenPrinterW(u"TestQ", &handle, nullptr));
        std::vector<BYTE> buffer = printerInfo(handle);
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        ASSERT_NE(info->pDevMode, nullptr);
        info->pDevMode->dmPaperSize = DMPAPER_A5;
        info->pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
        info->pDevMode->dmDefaultSource = DMBIN_LOWER;
        info->pDevMode->dmPrintQuality = info->pDevMode->dmYResolution = 300;
        ASSERT_TRUE(SetPrinterW(handle, 2, buffer.data(), 0));

        const std::vector<BYTE> again = printerInfo(handle);
        const DEVMODEW* mode = reinterpret_cast<const PRINTER_INFO_2W*>(again.data())->pDevMode;
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->dmPaperSize, DMPAPER_A5);
        EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(mode->dmDefaultSource, DMBIN_LOWER);
        EXPECT_EQ(mode->dmPrintQuality, 300);
        ClosePrinter(handle);
    });
    const std::string options = daemon->read("home/.cups/lpoptions");
    EXPECT_NE(options.find("media=iso_a5_148x210mm"), std::string::npos) << options;
    EXPECT_NE(options.find("media-source=bottom"), std::string::npos) << options;
    EXPECT_EQ(systemOptions(), before);
}

TEST_F(CupsQueue, AStoppedSchedulerGivesEmptyAnswers)
{
    daemon->stop();
    EXPECT_FALSE(daemon->running());
    testenv::CupsDaemon::runClient([] {
        EXPECT_EQ(DeviceCapabilitiesW(u"TestQ", u"", DC_PAPERNAMES, nullptr, nullptr), -1);
        HANDLE handle = nullptr;
        EXPECT_FALSE(OpenPrinterW(u"TestQ", &handle, nullptr));
        EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    });
}

} // namespace
