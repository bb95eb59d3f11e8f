// Printer capabilities and the printer section on a real CUPS queue: a scheduler of the test's own (see
// CupsDaemon.h) with one queue whose PPD has A4, Letter and A5, three trays and 300 and 600 dpi.
#include "foundation/cPrinters.h"
#include "foundation/cSysInfoIni.h"

#include "platform/print/CupsBackend.h"

#include <gtest/gtest.h>

#include "tests/support/CupsDaemon.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"

#include <map>

namespace {

// Checks the printer functions against a real CUPS scheduler with one queue instead of a test
// backend. The test starts the daemon, adds the queue and makes it the default, then points the
// process at that scheduler and puts a CUPS backend in place, in that order. Inside the client
// call it reads papers, bins, resolutions and the report section through the current printer
// object. This helper turns a coded list into a map, so the comparisons don't depend on the order
// in which the driver lists its entries.
std::map<QString, int> asMap(const TCodedNames& pList)
{
    std::map<QString, int> result;
    for (const TCodedName& entry : pList)
        result[entry.Name] = entry.Code;
    return result;
}

TEST(PrintersOnCups, PapersBinsResolutionsAndThePrinterSectionOfAQueue)
{
    testenv::TempDir dir;
    testenv::CupsDaemon daemon(dir.path());
    if (!daemon.skipReason().empty())
        GTEST_SKIP() << daemon.skipReason();
    std::string output;
    ASSERT_TRUE(daemon.addQueue("TestQ", testenv::testPrinterPpd(), &output)) << output;
    // The queue has to be the default one: the test never selects a printer by index, so the
    // checks below see whatever the default is.
    ASSERT_EQ(daemon.run({testenv::CupsDaemon::Lpadmin, "-d", "TestQ"}, &output), 0) << output;
    testenv::CupsDaemon::ScopedClient client(daemon);
    print::ScopedPrintBackend cups(std::make_unique<print::CupsBackend>());

    testenv::CupsDaemon::runClient([&] {
        // A fresh printer object is needed here, since one made earlier would not come from this
        // backend and queue.
        replacePrinter(nullptr);
        ASSERT_TRUE(isPrinterUsable());
        const int index = getPrinterIndex();
        EXPECT_EQ(index, 0);
        EXPECT_EQ(TPrintCaps::getPrinterName(), QStringLiteral("TestQ"));
        EXPECT_EQ(TPrintCaps::getTechnology(), QStringLiteral("Raster Printer"));

        TCodedNames papers;
        // The result is a position in the list, not a paper code. A failed query gives -1, so the
        // sign is checked before the value is used as an index.
        const int current = TPrintCaps::getPrinterPaperNames(papers);
        EXPECT_EQ(asMap(papers), (std::map<QString, int>{{"A4", 9}, {"Letter", 1}, {"A5", 11}}));
        ASSERT_GE(current, 0);
        EXPECT_EQ(papers[current].Name, QStringLiteral("A4"));
        EXPECT_EQ(TPrintCaps::getPrinterPaperName(), QStringLiteral("A4"));

        TCodedNames bins;
        ASSERT_TRUE(TPrintCaps::getPrinterBins(bins));
        EXPECT_EQ(asMap(bins), (std::map<QString, int>{{"Top", 1}, {"Bottom", 2}, {"Manual", 4}}));
        QList<QPoint> dpi;
        TPrintCaps::getPrinterDPIList("TestQ", "", dpi);
        EXPECT_EQ(dpi, (QList<QPoint>{QPoint(300, 300), QPoint(600, 600)}));
        // At 600 dpi 600 pixels are one inch, 25.4 mm, which is 2540 hundredths of a millimetre.
        // The next line converts the same length back.
        EXPECT_EQ(TPrintCaps::getSizeMM(600), 2540);
        EXPECT_EQ(TPrintCaps::getSizePix(2540), 600);

        QStringList lines;
        writePrinterSection(index, true, true, true, true, lines, false);
        // Whole lines are compared, blanks included, but not their order. The suffix of the
        // resolution lines counts from 0, so 600 x 600, second in the list above, is Resolution_1.
        for (const QString& line :
             {QStringLiteral("Device: TestQ"), QStringLiteral("Port: file:/dev/null"), QStringLiteral("Name: Test Printer"),
              QStringLiteral("Driver Data: ") + QString::fromStdString(daemon.serverRoot() + "/ppd/TestQ.ppd"),
              QStringLiteral("Paper Size: 9"), QStringLiteral("Default Source: 1"), QStringLiteral("Print Quality: 600"),
              QStringLiteral("Form Name: A4"), QStringLiteral("Rotation: 90"), QStringLiteral("Paper Source"),
              QStringLiteral("Top: 1"), QStringLiteral("Bottom: 2"), QStringLiteral("Manual: 4"), QStringLiteral("A4: 9"),
              QStringLiteral("Letter: 1"), QStringLiteral("A5: 11"), QStringLiteral("Resolution_1:  600 x 600")})
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
        // This matches part of a line, so text before or after it is free, but exactly one line
        // may contain it.
        EXPECT_EQ(lines.filter(QStringLiteral("DeviceCaps: LogPixs: 600 x 600; PhysOfs: 150 x 300;")).size(), 1)
            << lines.join(u'\n').toStdString();
        replacePrinter(nullptr);
    });
}

} // namespace
