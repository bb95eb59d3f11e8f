// Windows codes of CUPS media and sources, and device addresses stripped of credentials.
#include "platform/print/CupsBackend.h"
#include "platform/print/MediaCodes.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(MediaCodes, PwgMediaMapToWindowsPaperCodes)
{
    struct Case {
        const char* pwg;
        LONG width, length;
        SHORT code;
    } cases[] = {
        {"iso_a4_210x297mm", 21000, 29700, 9},
        {"na_letter_8.5x11in", 21590, 27940, 1},
        {"iso_a5_148x210mm", 14800, 21000, 11},
        {"na_legal_8.5x14in", 21590, 35560, 5},
        {"iso_a3_297x420mm", 29700, 42000, 8},
        {"na_number-10_4.125x9.5in", 10478, 24130, 20},
        {"iso_dl_110x220mm", 11000, 22000, 27},
        {"om_office-a4_210x297mm", 20990, 29704, 9}, // a name of its own, the size of A4 (as a PPD gives it)
        {"om_card_100x100mm", 10000, 10000, 0},
        {"custom_min_1x1in", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print::paperCodeForMedia(QString::fromLatin1(c.pwg), c.width, c.length), c.code) << c.pwg;
    EXPECT_EQ(print::mediaNameForPaperCode(9), QStringLiteral("iso_a4_210x297mm"));
    EXPECT_EQ(print::mediaNameForPaperCode(2), QString()); // Letter Small has no medium of its own
}

TEST(MediaCodes, SourcesMapToBinCodes)
{
    const std::pair<const char*, SHORT> cases[] = {{"top", 1},    {"bottom", 2}, {"middle", 3},
                                                   {"manual", 4}, {"envelope", 5}, {"auto", 7},
                                                   {"large-capacity", 11}, {"tray-1", 0}, {"", 0}};
    for (const auto& [keyword, code] : cases)
        EXPECT_EQ(print::binCodeForSource(QString::fromLatin1(keyword)), code) << keyword;
}

// Unknown entries and repeats of a code take free codes from 256 upward, never one a later entry holds.
TEST(MediaCodes, CodesAreUniqueWithinAList)
{
    EXPECT_EQ(print::assignCodes({9, 0, 9, 1, 0}, 256), (std::vector<WORD>{9, 256, 257, 1, 258}));
    EXPECT_EQ(print::assignCodes({0, 256}, 256), (std::vector<WORD>{257, 256}));
    EXPECT_EQ(print::assignCodes({}, 256), std::vector<WORD>{});
}

TEST(DeviceAddress, CredentialsNeverLeaveTheBackend)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ipp://user:secret@printhost:631/printers/office", "ipp://printhost:631/printers/office"},
        {"smb://DOMAIN;user:p@ss@server/share", "smb://server/share"},
        {"socket://printhost:9100", "socket://printhost:9100"},
        {"file:/dev/null", "file:/dev/null"},
        {"ipp://printhost/printers/a@b", "ipp://printhost/printers/a@b"}, // an @ in the path is no user name
        {"", ""},
    };
    for (const auto& [uri, expected] : cases)
        EXPECT_EQ(print::CupsBackend::withoutCredentials(QString::fromLatin1(uri)), QString::fromLatin1(expected))
            << uri;
}

} // namespace
