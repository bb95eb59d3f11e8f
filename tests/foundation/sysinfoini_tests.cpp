// The printer section of reports, line by line: the report's own call (device-mode details only), every part in
// text and in INI form, a printer without device mode, a long queue name, and the contact manager's variant.
#include "foundation/cSysInfoIni.h"

#include "foundation/cPrinters.h"

#include "printers_fixture.h"
#include "tests/support/QtPrinters.h"

namespace {

using PrinterSection = PrinterFixture;

// The block opens with an empty line that separates it from what the list already holds. "Driver
// Path" and "Config File" have no value here and stand as bare names; the INI form leaves such
// lines out.
const QStringList DeviceLines{"", "Device: Office", "Port: file:/dev/null", "Driver Version: 3", "Name: Test Printer",
                              "Version: 3", "Driver Path", "Driver Data: /etc/cups/ppd/Office.ppd", "Config File"};
// The paper measures are in tenths of a millimetre: 2970 by 2100 is A4, 297 by 210 mm.
const QStringList DeviceModeLines{"Orientation: 1",     "Paper Size: 9",     "Paper Length: 2970",
                                  "Paper Width: 2100",  "Scale: 100",        "Default Source: 1",
                                  "Print Quality: 600", "Color: (0)",        "Duplex: (0)",
                                  "Y Resolution: 600",  "TrueType: (0)",     "Collate: 0",
                                  "Form Name: A4",      "Logical Pixels: (0)"};
// The numbers belong together: 210 mm at 600 dpi are 210 / 25.4 * 600 = 4961 pixels, and taking
// off the offset of 150 on both sides leaves the printable 4661. The height goes the same way,
// from 7016 to 6716.
const QString DeviceCaps = "DeviceCaps: LogPixs: 600 x 600; PhysOfs: 150 x 150; PhysDims: 4961 x 7016; Res: 4661 x 6716";
const QStringList Bins{"Upper Tray: 1", "Lower Tray: 2", "Manual Feed: 4"};
const QStringList Papers{"A4: 9", "Letter: 1", "A5: 11"};
const QStringList Resolutions{"Resolution_0:  300 x 300", "Resolution_1:  600 x 600"};

// Returns only the lines that writePrinterSection adds. The list starts with one entry because the
// function has to append: if it cleared the list, removeFirst would take away the first real line
// and the comparisons would fail.
QStringList section(int pIndex, bool pAll, bool pIniStyle)
{
    QStringList lines{"kept"};
    // pAll switches paper sources, paper sizes and resolutions together; the device mode is
    // requested in each call.
    writePrinterSection(pIndex, pAll, pAll, pAll, true, lines, pIniStyle);
    lines.removeFirst();
    return lines;
}

TEST_F(PrinterSection, TheReportsCallDescribesDeviceDriverAndDeviceMode)
{
    // With the optional parts off, the section ends after the rotation line.
    const QStringList expected = DeviceLines + DeviceModeLines + QStringList{DeviceCaps, "Rotation: 90"};
    EXPECT_EQ(section(getPrinterIndex(), false, false), expected);
}

TEST_F(PrinterSection, EveryPartInTextForm)
{
    // Each optional part comes with an empty line and a heading in front of it.
    const QStringList expected = DeviceLines + DeviceModeLines + QStringList{DeviceCaps, "Rotation: 90", "", "Paper Source"} +
                                 Bins + QStringList{"", "Paper Sizes"} + Papers + QStringList{"", "Resolutions"} +
                                 Resolutions;
    EXPECT_EQ(section(0, true, false), expected);
}

// INI form: only lines with a name and a value, as name=value; no empty lines, no headings.
TEST_F(PrinterSection, EveryPartInIniForm)
{
    // The split is made at the first colon and blank only, so the later colons in the DeviceCaps
    // line stay in its value; mid(0, 10) is the name and mid(12) skips the two separating
    // characters. For the same reason the resolutions keep one blank after the equals sign, as
    // their text form has two after the colon.
    const QStringList expected{"Device=Office", "Port=file:/dev/null", "Driver Version=3", "Name=Test Printer",
                               "Version=3", "Driver Data=/etc/cups/ppd/Office.ppd", "Orientation=1", "Paper Size=9",
                               "Paper Length=2970", "Paper Width=2100", "Scale=100", "Default Source=1",
                               "Print Quality=600", "Color=(0)", "Duplex=(0)", "Y Resolution=600", "TrueType=(0)",
                               "Collate=0", "Form Name=A4", "Logical Pixels=(0)",
                               DeviceCaps.mid(0, 10) + "=" + DeviceCaps.mid(12), "Rotation=90", "Upper Tray=1",
                               "Lower Tray=2", "Manual Feed=4", "A4=9", "Letter=1", "A5=11",
                               "Resolution_0= 300 x 300", "Resolution_1= 600 x 600"};
    EXPECT_EQ(section(0, true, true), expected);
}

TEST_F(PrinterSection, APrinterWithoutDeviceModeIsNotAccessible)
{
    // Takes the device mode away from the printer. The section then stops after the port, although
    // the optional parts are requested.
    office().defaults.reset();
    EXPECT_EQ(section(0, true, false), (QStringList{"", "Device: Office (not accessible)", "Port: file:/dev/null"}));
    EXPECT_EQ(section(0, true, true), (QStringList{"Device=Office (not accessible)", "Port=file:/dev/null"}));
}

TEST_F(PrinterSection, ALongQueueNameShowsTheDeviceModesShortName)
{
    fake().add(testenv::officePrinter(QStringLiteral("A printer with a rather long queue name")));
    // Index 2 is the printer just added.
    const QStringList lines = section(2, false, false);
    // Guards the indexes below, since reading past the end of the list would end the test run
    // instead of failing the test.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("Device: A printer with a rather long queue name"));
    // The device mode holds a name of at most 32 characters including the terminating zero, so 31
    // remain and the queue name is cut after "qu". The extra line appears here because the two
    // names differ.
    EXPECT_EQ(lines[3], QStringLiteral("Device Name: A printer with a rather long qu"));
}

// The contact manager's copy: no device measures, the bins right after the device mode, headings with colons.
TEST_F(PrinterSection, TheContactManagersVariant)
{
    setModuleProfile(TModuleProfile::contactManager());
    // Against the organizer's text, the DeviceCaps line is missing and the bins follow the
    // rotation without an empty line or a heading.
    const QStringList expected = DeviceLines + DeviceModeLines + QStringList{"Rotation: 90"} + Bins +
                                 QStringList{"", "Paper Sizes:"} + Papers + QStringList{"", "Resolutions:"} +
                                 Resolutions;
    EXPECT_EQ(section(0, true, false), expected);
}

// Its copy reads at most 100 names and 25 resolutions; the Organizer's reads them all.
TEST_F(PrinterSection, TheContactManagerReadsAtMostItsFixedCounts)
{
    // A reference, so the changes below reach the printer that TPrintCaps reads.
    print::PrinterDescription& p = office();
    p.paperNames.clear();
    p.paperCodes.clear();
    p.paperSizes.clear();
    p.resolutions.clear();
    // Names, codes and sizes are parallel lists, one entry per paper, so they have to grow
    // together. With 120 papers and 30 resolutions both are above the contact manager's limits of
    // 100 and 25.
    for (int i = 0; i < 120; ++i) {
        p.paperNames << QStringLiteral("P%1").arg(i);
        p.paperCodes.push_back(WORD(300 + i));
        p.paperSizes.push_back(POINT{2100, 2970});
    }
    for (int i = 1; i <= 30; ++i)
        p.resolutions.push_back(print::Resolution{i * 100, i * 100});
    TCodedNames papers;
    QList<QPoint> dpi;
    TPrintCaps::getPrinterPaperNames("Office", "", papers);
    TPrintCaps::getPrinterDPIList("Office", "", dpi);
    EXPECT_EQ(papers.size(), 120);
    EXPECT_EQ(dpi.size(), 30);
    setModuleProfile(TModuleProfile::contactManager());
    // The same two lists are passed again while still full. Their sizes drop to 100 and 25, which
    // also shows that the calls replace the contents instead of adding to them.
    TPrintCaps::getPrinterPaperNames("Office", "", papers);
    TPrintCaps::getPrinterDPIList("Office", "", dpi);
    EXPECT_EQ(papers.size(), 100);
    EXPECT_EQ(dpi.size(), 25);
}

} // namespace
