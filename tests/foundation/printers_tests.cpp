// Printer capabilities over a test backend: paper and source lists when the driver's counts agree, disagree or
// fail; paper names by code; pixel conversions with their rounding; the device mode's getters and setters, with
// and without a device mode; the printer index, including an index beyond the list and the contact manager's
// reload; printer information and errors; selection blocks; and the driver's dialogs.
#include "foundation/cPrinters.h"

#include "platform/win/lasterror.h"

#include <QDir>

#include "printers_fixture.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/PageSetupDriver.h"
#include "tests/support/QtPrinters.h"

namespace {

using Printers = PrinterFixture;

// Runs the printer functions over the fixture's test backend, whose printers can be changed,
// removed or made to fail in the middle of a test. Tests edit a printer description through the
// fixture, make a new printer object where the old one might hold earlier data, and then compare
// what the functions return. The printer object, its device mode and the module profile are shared
// state, which the fixture resets around each test. This helper reads the device mode straight
// from the printer object, so setters and dialogs are checked without relying on the getters.
// Without a device mode it returns a zeroed structure.
DEVMODEW currentDeviceMode()
{
    QString device, driver, port;
    HGLOBAL block = nullptr;
    Printer().GetPrinter(device, driver, port, block);
    DEVMODEW mode{};
    if (auto* data = static_cast<DEVMODEW*>(block ? GlobalLock(block) : nullptr)) {
        mode = *data;
        GlobalUnlock(block);
    }
    return mode;
}

TEST(PaperNames, CodesHaveTheirDisplayNames)
{
    // Codes with no paper name of their own, negative ones included, give "Custom Size". Only 0
    // has the separate text "Default Size".
    const std::pair<int, const char*> cases[] = {
        {9, "A4 (210 x 297 mm)"},
        {118, "A3 Extra Transverse (322 x 445 mm)"},
        {68, "A3 Extra Transverse (322 x 445 mm)"}, // 68 and 118 share their text
        {0, "Default Size"},
        {27, "DL Envelope (110 x 220mm)"},
        {264, "F Sheet (28 x 40 in)"},
        {48, "Custom Size"},
        {49, "Custom Size"},
        {300, "Custom Size"},
        {-1, "Custom Size"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(TPrintCaps::getPaperName(code), QString::fromLatin1(text)) << code;
}

TEST_F(Printers, PaperNamesComeWithTheirCodesAndTheCurrentPaper)
{
    TCodedNames papers;
    EXPECT_EQ(TPrintCaps::getPrinterPaperNames(papers), 0); // A4, the device mode's paper, is first
    EXPECT_EQ(papers, (TCodedNames{{"A4", 9}, {"Letter", 1}, {"A5", 11}}));
    EXPECT_EQ(TPrintCaps::getPrinterPaperName(), QStringLiteral("A4"));
    // The last paper of the current code counts.
    office().paperNames << QStringLiteral("A4 borderless");
    // Names and codes are parallel lists and must grow together, or the counts would differ and
    // the paper list would come back empty. Code 9 now stands at positions 0 and 3, and the
    // expected result is 3.
    office().paperCodes.push_back(9);
    EXPECT_EQ(TPrintCaps::getPrinterPaperNames("Office", "", papers), 3);
}

// Unequal or zero counts empty the list; a printer that cannot be asked leaves it as it was.
TEST_F(Printers, PaperAndSourceListsWhenTheCountsDisagreeOrFail)
{
    // The lists start with one entry so that an emptied list can be told from one that was left
    // alone.
    const TCodedNames before{{"kept", 1}};
    struct Case {
        const char* what;
        std::function<void(print::PrinterDescription&)> change;
        bool cleared;
    } cases[] = {
        {"12 names, 11 codes",
         [](print::PrinterDescription& p) {
             p.paperNames.clear();
             p.paperCodes.clear();
             p.binNames.clear();
             p.binCodes.clear();
             // The last round, i = 11, adds a name but no code, which leaves 12 names against 11
             // codes for papers and bins alike.
             for (int i = 0; i < 12; ++i) {
                 p.paperNames << QStringLiteral("P%1").arg(i);
                 p.binNames << QStringLiteral("B%1").arg(i);
                 if (i < 11) {
                     p.paperCodes.push_back(WORD(300 + i));
                     p.binCodes.push_back(WORD(300 + i));
                 }
             }
         },
         true},
        {"no media and no sources",
         [](print::PrinterDescription& p) {
             p.paperNames.clear();
             p.paperCodes.clear();
             p.binNames.clear();
             p.binCodes.clear();
         },
         true},
    };
    for (const Case& c : cases) {
        // Each case changes a copy under another name, so "Office" keeps its papers and trays for
        // the checks at the end of the test.
        print::PrinterDescription copy = testenv::officePrinter(QStringLiteral("Odd"));
        c.change(copy);
        fake().add(copy);
        TCodedNames papers = before, bins = before;
        EXPECT_EQ(TPrintCaps::getPrinterPaperNames("Odd", "", papers), -1) << c.what;
        EXPECT_FALSE(TPrintCaps::getPrinterBins("Odd", "", bins)) << c.what;
        EXPECT_TRUE(papers.isEmpty()) << c.what;
        EXPECT_TRUE(bins.isEmpty()) << c.what;
    }
    // Both counts failed: the printer is unknown to the spooler.
    TCodedNames papers = before, bins = before;
    EXPECT_EQ(TPrintCaps::getPrinterPaperNames("Nobody", "", papers), -1);
    EXPECT_FALSE(TPrintCaps::getPrinterBins("Nobody", "", bins));
    EXPECT_EQ(papers, before);
    EXPECT_EQ(bins, before);
    // Resolutions behave differently from papers and bins here: for an unknown printer the old
    // entries are removed, not kept.
    QList<QPoint> dpi{QPoint(1, 1)};
    TPrintCaps::getPrinterDPIList("Nobody", "", dpi);
    EXPECT_TRUE(dpi.isEmpty());

    // The overload without a printer name asks the current printer, and its result replaces the
    // old entry instead of being added to it.
    ASSERT_TRUE(TPrintCaps::getPrinterBins(bins));
    EXPECT_EQ(bins, (TCodedNames{{"Upper Tray", 1}, {"Lower Tray", 2}, {"Manual Feed", 4}}));
    TPrintCaps::getPrinterDPIList("Office", "", dpi);
    EXPECT_EQ(dpi, (QList<QPoint>{QPoint(300, 300), QPoint(600, 600)}));
}

TEST_F(Printers, PaperSizesFollowThePaperCountEvenWhenItFails)
{
    TPaperSizes sizes;
    TPrintCaps::getPrinterPaperSizes(sizes);
    ASSERT_EQ(sizes.size(), 3);
    // Sizes are in tenths of a millimetre and in the order of the paper list: A5, third in it, is
    // 148 mm wide, so 1480.
    EXPECT_EQ(sizes[2].x, 1480);
    office().paperSizes.pop_back(); // fewer sizes than papers: the missing one is zero
    TPrintCaps::getPrinterPaperSizes(sizes);
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes[2].x, 0);

    // Office is selected by index first, so the printer object still refers to it when it
    // disappears from the backend.
    ASSERT_TRUE(setPrinterIndex(0));
    fake().remove(QStringLiteral("Office")); // DC_PAPERS now fails (-1)
    // One entry is put in beforehand to show that the failing count empties the list. Unlike the
    // paper names, the sizes are not kept on failure.
    sizes = {POINT{1, 1}};
    TPrintCaps::getPrinterPaperSizes(sizes);
    EXPECT_TRUE(sizes.isEmpty());
}

TEST_F(Printers, PaperInfosKeepSixtyThreeCharactersOfALongName)
{
    // The name is one character longer than a paper info can hold: 63 characters and the closing
    // NUL take up the 64 places of its name field.
    const QString name(64, u'N');
    office().paperNames[1] = name;
    TCodedNames papers;
    TPrintCaps::getPrinterPaperNames(papers);
    EXPECT_EQ(papers[1].Name, name); // the list has the name in full
    TPaperInfos infos;
    TPrintCaps::getPrinterPaperInfos(infos);
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[1].name(), name.left(63));
    // The cut name still has to end with NUL in the last place, otherwise reading it would run
    // past the field.
    EXPECT_EQ(infos[1].PaperName[63], u'\0');
    EXPECT_EQ(infos[1].PaperID, 1);
    // Only the name is shortened. Code and size still belong to Letter: code 1 and a width of
    // 215.9 mm, given as 2159 tenths.
    EXPECT_EQ(infos[1].PaperSize.x, 2159);
}

// Halves go to the even neighbour: at 600 dpi 15 pixels are 63.5 and 45 pixels 190.5 hundredths of a millimetre;
// at 254 dpi 25 hundredths are 2.5 pixels.
TEST_F(Printers, PixelConversionsRoundHalvesToEven)
{
    // Millimetre values are pixels * 2540 / dpi, pixel values the reverse. At 600 dpi 15 pixels
    // give 63.5 and round up to 64, while 45 give 190.5 and round down to 190. At 254 dpi a pixel
    // is 10 hundredths, so 15, 25 and 35 hundredths are 1.5, 2.5 and 3.5 pixels and become 2, 2
    // and 4. Plain rounding up would fail the rows with 190 and with 25.
    struct Case {
        LONG dpi;
        int pixels, hundredths; // getSizeMM(pixels) and, below, getSizePix(hundredths)
        int mm, pix;
    } cases[] = {
        {600, 600, 2540, 2540, 600},
        {600, 15, 0, 64, 0},
        {600, 45, 1, 190, 0},
        {254, 1, 25, 10, 2},
        {254, 3, 15, 30, 2},
        {254, 7, 35, 70, 4},
    };
    for (const Case& c : cases) {
        // The default resolution and the list of supported ones are changed together, so the
        // printer never has a default it does not offer.
        office().defaults->resolution = {c.dpi, c.dpi};
        office().resolutions = {print::Resolution{c.dpi, c.dpi}};
        // The printer object may still hold the device mode of the previous case, so each
        // resolution gets a new object.
        replacePrinter(nullptr);
        ASSERT_TRUE(isPrinterUsable());
        EXPECT_EQ(TPrintCaps::getSizeMM(c.pixels), c.mm) << c.dpi << " dpi, " << c.pixels << " px";
        EXPECT_EQ(TPrintCaps::getSizePix(c.hundredths), c.pix) << c.dpi << " dpi, " << c.hundredths;
    }
    // With no printer left there is no resolution to convert with, and both functions answer 0
    // instead of raising an error.
    fake().remove(QStringLiteral("Office"));
    fake().remove(QStringLiteral("Archive"));
    replacePrinter(nullptr);
    EXPECT_EQ(TPrintCaps::getSizeMM(600), 0);
    EXPECT_EQ(TPrintCaps::getSizePix(2540), 0);
}

TEST_F(Printers, WithoutDeviceModeGettersGiveDefaultsAndSettersRefuse)
{
    // The printer stays in the list and loses only its device mode. That alone makes it unusable:
    // the paper code reads 0, the number of copies 1, and the setters return false.
    office().defaults.reset();
    EXPECT_FALSE(isPrinterUsable());
    EXPECT_EQ(TPrintCaps::getPrinterPaperSize(), 0);
    EXPECT_EQ(TPrintCaps::getCopiesCount(), 1);
    EXPECT_FALSE(TPrintCaps::setPrinterPaperSize(DMPAPER_A5));
    EXPECT_FALSE(TPrintCaps::setCopiesCount(3));
    EXPECT_EQ(TPrintCaps::getPrinterPaperName(), QString());
}

TEST_F(Printers, SettersWriteTheDeviceModeTheObjectUsesFromThenOn)
{
    ASSERT_TRUE(TPrintCaps::setPrinterPaperSize(DMPAPER_A5));
    ASSERT_TRUE(TPrintCaps::setCopiesCount(3));
    EXPECT_EQ(TPrintCaps::getPrinterPaperSize(), DMPAPER_A5);
    EXPECT_EQ(TPrintCaps::getCopiesCount(), 3);
    // The name is looked up by the new code, 11, in the printer's paper list, so it follows the
    // setter without a separate update.
    EXPECT_EQ(TPrintCaps::getPrinterPaperName(), QStringLiteral("A5"));
    const DEVMODEW mode = currentDeviceMode();
    // A value in a device mode counts only if its bit in dmFields is set, so the setters have to
    // set the bit as well as the member.
    EXPECT_TRUE(mode.dmFields & DM_PAPERSIZE);
    EXPECT_TRUE(mode.dmFields & DM_COPIES);
    EXPECT_TRUE(fake().stored.empty()); // the printer's stored defaults stay
}

TEST_F(Printers, AnIndexBeyondThePrinterListIsNotUsable)
{
    ASSERT_TRUE(setPrinterIndex(1));
    EXPECT_EQ(getPrinterIndex(), 1);
    EXPECT_EQ(TPrintCaps::getPrinterName(), QStringLiteral("Archive"));
    fake().remove(QStringLiteral("Archive"));
    // The refresh makes the printer object read the list again. It now has one entry, and the
    // selected index 1 lies beyond it.
    Printer().Refresh();
    EXPECT_FALSE(isPrinterUsable());
    // An index that no longer fits is reported as -1, and the name and technology come back empty.
    // No error is raised.
    EXPECT_EQ(getPrinterIndex(), -1);
    EXPECT_EQ(TPrintCaps::getPrinterName(), QString());
    EXPECT_EQ(TPrintCaps::getTechnology(), QString());
    EXPECT_FALSE(setPrinterIndex(5));
    EXPECT_TRUE(setPrinterIndex(-1)); // back to the default printer
    EXPECT_EQ(getPrinterIndex(), 0);
    EXPECT_EQ(TPrintCaps::getTechnology(), QStringLiteral("Raster Printer"));
}

// Selecting the current printer again keeps its changed device mode in the Organizer; the contact manager's copy
// drops it for the driver's defaults. Another printer always brings its own.
TEST_F(Printers, SelectingAPrinterAgainKeepsOrReloadsTheDeviceMode)
{
    // Both profiles go through the same steps: select Office, set 5 copies, select Office again.
    // Keeping the device mode leaves 5, reloading it brings back 1.
    struct Case {
        TModuleProfile profile;
        SHORT copiesAfterReselect;
    } cases[] = {{TModuleProfile::organizer(), 5}, {TModuleProfile::contactManager(), 1}};
    for (const Case& c : cases) {
        // The profile is not put back here. The fixture's destructor does that, even when a failed
        // ASSERT leaves the test early.
        setModuleProfile(c.profile);
        // A new printer object keeps the 5 copies of the first case out of the second.
        replacePrinter(nullptr);
        // Office is selected before the copies change, so the second call below really selects the
        // current printer again.
        ASSERT_TRUE(setPrinterIndex(0));
        ASSERT_TRUE(TPrintCaps::setCopiesCount(5));
        ASSERT_TRUE(setPrinterIndex(0));
        EXPECT_EQ(TPrintCaps::getCopiesCount(), c.copiesAfterReselect);
        ASSERT_TRUE(setPrinterIndex(1));
        EXPECT_EQ(TPrintCaps::getCopiesCount(), 2); // Archive's own default
    }
}

TEST_F(Printers, PrinterInformationAndItsErrors)
{
    TPrinterInfo info;
    TPrintCaps::getPrinterInfo(QStringLiteral("Office"), info);
    EXPECT_EQ(info.PrinterName, QStringLiteral("Office"));
    EXPECT_EQ(info.PortName, QStringLiteral("file:/dev/null"));
    EXPECT_EQ(info.DriverName, QStringLiteral("Test Printer"));
    EXPECT_EQ(info.Attributes, 0x40u);
    info.Clear();
    EXPECT_EQ(info.PrinterName, QString());
    EXPECT_EQ(info.Attributes, 0u);

    // The exception is caught by hand because its text and its error code are both checked.
    // Without an exception, ADD_FAILURE reports it.
    try {
        TPrintCaps::getPrinterInfo(QStringLiteral("Nobody"), info);
        ADD_FAILURE() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "The printer name is invalid.");
        EXPECT_EQ(e.ErrorCode(), ERROR_INVALID_PRINTER_NAME);
    }
    // The check function gets only a success flag and takes the reason from the last error, so the
    // test sets that error itself beforehand.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    EXPECT_THROW(checkPrinterResult(false), EPrinter);
    EXPECT_NO_THROW(checkPrinterResult(true));
    // A code without a system text of its own gives the general message with the number in it.
    SetLastError(4711);
    try {
        checkPrinterResult(false);
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "System Error. Code: 4711.");
    }
}

TEST_F(Printers, SelectionBlocksHoldTheNamesFromCharacterEight)
{
    QString device;
    HGLOBAL mode = nullptr, names = nullptr;
    savePrinterSelection(device, mode, names);
    EXPECT_EQ(device, QStringLiteral("Office"));
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(names, nullptr);
    {
        // The names block starts with four words: the offsets of driver, device and port, and a
        // flag word. Offsets count characters from the start of the block, not bytes, so the same
        // pointer is also read as characters.
        const auto* words = static_cast<const WORD*>(GlobalLock(names));
        const auto* chars = reinterpret_cast<const WCHAR*>(words);
        const QString driver = QStringLiteral("Test Printer");
        // The driver name starts at 8 and takes 12 characters and a NUL, so the device name starts
        // at 21. "Office" and its NUL take 7, so the port starts at 28. With 15 more for
        // "file:/dev/null" and its NUL the block has 43 characters, or 86 bytes.
        EXPECT_EQ(words[0], 8);
        EXPECT_EQ(words[1], 8 + driver.size() + 1);
        EXPECT_EQ(words[2], words[1] + 7);
        // The flag word stays 0 even though Office is the default printer in this fixture.
        EXPECT_EQ(words[3], 0);
        EXPECT_EQ(QString::fromUtf16(chars + words[0]), driver);
        EXPECT_EQ(QString::fromUtf16(chars + words[1]), QStringLiteral("Office"));
        EXPECT_EQ(QString::fromUtf16(chars + words[2]), QStringLiteral("file:/dev/null"));
        EXPECT_EQ(GlobalSize(names), SIZE_T(words[2] + 15) * 2);
        GlobalUnlock(names);
    }
    // The printer object still uses the original block, so a separate block with the same bytes is
    // made to hand back to it.
    HGLOBAL copy = copyGlobalBlock(mode);
    ASSERT_NE(copy, mode);
    EXPECT_EQ(GlobalSize(copy), GlobalSize(mode));
    EXPECT_EQ(std::memcmp(GlobalLock(copy), GlobalLock(mode), GlobalSize(mode)), 0);
    GlobalUnlock(copy);
    GlobalUnlock(mode);
    EXPECT_EQ(copyGlobalBlock(nullptr), nullptr);

    // The call takes over both blocks: the device mode becomes the printer object's own and the
    // names block is freed. The caller must not free or use either of them afterwards. GlobalSize
    // gives 0 for a handle that is no longer valid.
    restorePrinterSelection(copy, names);
    QString d, r, p;
    HGLOBAL now = nullptr;
    Printer().GetPrinter(d, r, p, now);
    EXPECT_EQ(now, copy);           // the printer object took the copy ...
    EXPECT_EQ(GlobalSize(mode), 0u); // ... and freed its old block
    EXPECT_EQ(GlobalSize(names), 0u);

    // Without a device mode nothing is saved, so the names handle is null too, although the
    // printer exists. The new printer object is needed because the old one still holds the block
    // restored above.
    office().defaults.reset();
    replacePrinter(nullptr);
    savePrinterSelection(device, mode, names);
    EXPECT_EQ(mode, nullptr);
    EXPECT_EQ(names, nullptr);
}

TEST_F(Printers, TheDocumentDialogChangesTheObjectsDeviceModeOnlyWhenConfirmed)
{
    // The answer has to be prepared before the dialog is opened, because the call below returns
    // only after the dialog has closed.
    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("A5"));
        testenv::pressButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(TPrintCaps::showDocumentPropertiesDlg(nullptr));
    // Paper and orientation were changed in the dialog before Cancel, so this shows that the
    // choices are dropped, not that none were made.
    EXPECT_EQ(currentDeviceMode().dmPaperSize, DMPAPER_A4);

    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("A5"));
        testenv::pressButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(TPrintCaps::showDocumentPropertiesDlg(nullptr));
    const DEVMODEW mode = currentDeviceMode();
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_TRUE(fake().stored.empty());

    // The variant that applies nothing.
    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("Letter"));
        testenv::pressButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(TPrintCaps::_showDocumentPropertiesDlg(nullptr));
    // The dialog was confirmed with Letter and the call returned true, yet the paper is still A5
    // from the step before.
    EXPECT_EQ(currentDeviceMode().dmPaperSize, DMPAPER_A5);
}

TEST_F(Printers, TheDefaultsDialogStoresThePrintersDefaults)
{
    testenv::whenPageSetupShows([](QDialog* pDialog) {
        testenv::choosePaperAndLandscape(pDialog, QStringLiteral("Letter"));
        testenv::pressButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(TPrintCaps::showDocumentPropertiesDlg2(nullptr));
    // This dialog writes to the printer's stored defaults, where the document dialog changes only
    // the printer object's device mode and leaves the store empty.
    ASSERT_EQ(fake().stored.size(), 1u);
    EXPECT_EQ(fake().stored[0].second.paper, DMPAPER_LETTER);

    // When storing fails the result is false even though the user pressed OK.
    fake().storeFails = true;
    testenv::whenPageSetupShows([](QDialog* pDialog) { testenv::pressButton(pDialog, QDialogButtonBox::Ok); });
    EXPECT_FALSE(TPrintCaps::showDocumentPropertiesDlg2(nullptr));

    fake().storeFails = false;
    testenv::whenPageSetupShows([](QDialog* pDialog) { testenv::pressButton(pDialog, QDialogButtonBox::Ok); });
    EXPECT_TRUE(TPrintCaps::showPrinterPropertiesDlg(nullptr));
    // The failed attempt left no entry, so the second one comes from the printer properties
    // dialog, which stores defaults too.
    EXPECT_EQ(fake().stored.size(), 2u);
}

// An unreadable selection is logged, shown and answered with false.
TEST_F(Printers, TheDocumentDialogWithoutPrinterShowsTheError)
{
    // Both printers have to go, otherwise the new printer object would find the remaining one.
    fake().remove(QStringLiteral("Office"));
    fake().remove(QStringLiteral("Archive"));
    replacePrinter(nullptr);
    testenv::MsgBoxAnswer answer;
    EXPECT_FALSE(TPrintCaps::showDocumentPropertiesDlg(nullptr));
    EXPECT_EQ(answer.count(), 1);
    // The properties dialog handles the same situation differently: it passes the exception on to
    // the caller.
    EXPECT_THROW(TPrintCaps::showPrinterPropertiesDlg(nullptr), EPrinter);
}

} // namespace
