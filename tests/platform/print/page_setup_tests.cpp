// The driver's dialog of the spooler: Qt's page-setup dialog, driven like a user would (a paper and landscape
// picked, then OK or Cancel), with its answer mapped back into the device mode or the printer's defaults.
#include "platform/print/winspool.h"
#include "platform/win/lasterror.h"

#include <gtest/gtest.h>

#include "tests/support/FakePrintBackend.h"
#include "tests/support/PageSetupDriver.h"
#include "tests/support/Screenshot.h"

#include <thread>

namespace {

class PageSetup : public ::testing::Test {
protected:
    PageSetup() : scope(std::make_unique<testenv::FakePrintBackend>())
    {
        fake().add(testenv::officePrinter());
        OpenPrinterW(u"Office", &handle, nullptr);
    }
    ~PageSetup() override { ClosePrinter(handle); }
    testenv::FakePrintBackend& fake() { return *static_cast<testenv::FakePrintBackend*>(scope.backend()); }

    print::ScopedPrintBackend scope;
    HANDLE handle = nullptr;
};

TEST_F(PageSetup, ConfirmedDialogWritesPaperAndOrientation)
{
    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("A5"));
        testenv::saveScreenshot(pDialog, QStringLiteral("page_setup_dialog"));
        testenv::pressButton(pDialog, QDialogButtonBox::Ok);
    });
    DEVMODEW mode{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &mode, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), 1);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(mode.dmPaperWidth, 1480);
    EXPECT_EQ(mode.dmDefaultSource, DMBIN_UPPER); // what the dialog does not show stays
    EXPECT_TRUE(fake().stored.empty());
}

TEST_F(PageSetup, CancelledDialogWritesNothing)
{
    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("A5"));
        testenv::pressButton(pDialog, QDialogButtonBox::Cancel);
    });
    DEVMODEW mode{};
    mode.dmPaperSize = 777;
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &mode, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), 2);
    EXPECT_EQ(mode.dmPaperSize, 777);
}

TEST_F(PageSetup, PrinterPropertiesStoreTheConfirmedDefaults)
{
    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("Letter"));
        testenv::pressButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(PrinterPropertiesW(nullptr, handle));
    ASSERT_EQ(fake().stored.size(), 1u);
    EXPECT_EQ(fake().stored[0].second.paper, DMPAPER_LETTER);
    EXPECT_EQ(fake().stored[0].second.orientation, DMORIENT_LANDSCAPE);

    testenv::whenPageSetupShows([](QDialog* pDialog) { testenv::pressButton(pDialog, QDialogButtonBox::Cancel); });
    EXPECT_TRUE(PrinterPropertiesW(nullptr, handle));
    EXPECT_EQ(fake().stored.size(), 1u);
}

// The dialog belongs to the GUI thread: elsewhere it cannot be shown and the call fails instead of waiting.
TEST_F(PageSetup, OffTheGuiThreadTheDialogIsAFailure)
{
    std::thread([this] {
        DEVMODEW mode{};
        EXPECT_EQ(DocumentPropertiesW(nullptr, handle, u"Office", &mode, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), -1);
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        EXPECT_FALSE(PrinterPropertiesW(nullptr, handle));
    }).join();
    EXPECT_TRUE(fake().stored.empty());
}

} // namespace
