/*
 * Translates between PWG media names and Windows paper or source codes by searching two constant
 * tables, so it keeps no state and needs no locking. A lookup that finds nothing yields 0 or an
 * empty string rather than an error. Those zeros are what assignCodes takes as "no known code": a
 * caller can look up one code per medium or source, then pass the whole list on to have gaps and
 * repeats filled with distinct codes.
 */
#include "platform/print/MediaCodes.h"

#include "platform/print/devmode.h"

#include <cstdlib>
#include <set>

namespace print {

namespace {

struct MediaRow {
    SHORT code;
    const char* pwg;
    LONG width, length; // hundredths of a millimetre, portrait
};

// Windows paper codes that have a PWG medium of the same size; codes of rotated ("transverse"), "small" and
// duplicate sizes have none, so a medium is never listed twice.
constexpr MediaRow MediaTable[] = {
    {1, "na_letter_8.5x11in", 21590, 27940},
    {3, "na_ledger_11x17in", 27940, 43180},
    {5, "na_legal_8.5x14in", 21590, 35560},
    {6, "na_invoice_5.5x8.5in", 13970, 21590},
    {7, "na_executive_7.25x10.5in", 18415, 26670},
    {8, "iso_a3_297x420mm", 29700, 42000},
    {9, "iso_a4_210x297mm", 21000, 29700},
    {11, "iso_a5_148x210mm", 14800, 21000},
    {12, "jis_b4_257x364mm", 25700, 36400},
    {13, "jis_b5_182x257mm", 18200, 25700},
    {14, "na_foolscap_8.5x13in", 21590, 33020},
    {15, "na_quarto_8.5x10.83in", 21590, 27508},
    {16, "na_10x14_10x14in", 25400, 35560},
    {19, "na_number-9_3.875x8.875in", 9843, 22543},
    {20, "na_number-10_4.125x9.5in", 10478, 24130},
    {21, "na_number-11_4.5x10.375in", 11430, 26353},
    {22, "na_number-12_4.75x11in", 12065, 27940},
    {23, "na_number-14_5x11.5in", 12700, 29210},
    {24, "na_c_17x22in", 43180, 55880},
    {25, "na_d_22x34in", 55880, 86360},
    {26, "na_e_34x44in", 86360, 111760},
    {27, "iso_dl_110x220mm", 11000, 22000},
    {28, "iso_c5_162x229mm", 16200, 22900},
    {29, "iso_c3_324x458mm", 32400, 45800},
    {30, "iso_c4_229x324mm", 22900, 32400},
    {31, "iso_c6_114x162mm", 11400, 16200},
    {32, "iso_c6c5_114x229mm", 11400, 22900},
    {34, "iso_b5_176x250mm", 17600, 25000},
    {35, "iso_b6_125x176mm", 12500, 17600},
    {36, "om_italian_110x230mm", 11000, 23000},
    {37, "na_monarch_3.875x7.5in", 9843, 19050},
    {38, "na_personal_3.625x6.5in", 9208, 16510},
    {39, "na_fanfold-us_11x14.875in", 27940, 37783},
    {40, "na_fanfold-eur_8.5x12in", 21590, 30480},
    {42, "iso_b4_250x353mm", 25000, 35300},
    {43, "jpn_hagaki_100x148mm", 10000, 14800},
    {44, "na_9x11_9x11in", 22860, 27940},
    {45, "na_10x11_10x11in", 25400, 27940},
    {46, "na_11x15_11x15in", 27940, 38100},
    {47, "om_invite_220x220mm", 22000, 22000},
    {50, "na_letter-extra_9.5x12in", 24130, 30480},
    {51, "na_legal-extra_9.5x15in", 24130, 38100},
    {53, "iso_a4-extra_235.5x322.3mm", 23550, 32230},
    {57, "na_super-a_8.94x14in", 22708, 35560},
    {59, "na_letter-plus_8.5x12.69in", 21590, 32233},
    {60, "om_folio_210x330mm", 21000, 33000},
    {63, "iso_a3-extra_322x445mm", 32200, 44500},
    {64, "iso_a5-extra_174x235mm", 17400, 23500},
    {65, "iso_b5-extra_201x276mm", 20100, 27600},
    {66, "iso_a2_420x594mm", 42000, 59400},
    {69, "jpn_oufuku_148x200mm", 14800, 20000},
    {70, "iso_a6_105x148mm", 10500, 14800},
    {88, "jis_b6_128x182mm", 12800, 18200},
};

struct SourceRow {
    SHORT code;
    const char* keyword;
};

constexpr SourceRow SourceTable[] = {
    {DMBIN_UPPER, "top"},          {DMBIN_LOWER, "bottom"}, {DMBIN_MIDDLE, "middle"},
    {DMBIN_MANUAL, "manual"},      {DMBIN_ENVELOPE, "envelope"}, {DMBIN_AUTO, "auto"},
    {DMBIN_LARGECAPACITY, "large-capacity"},
};

constexpr LONG SizeSlack = 50; // half a millimetre: inch sizes do not land on whole hundredths

// Both sides must agree within the slack, and they are not swapped: 21600 x 27900 matches the
// 21590 x 27940 row (off by 10 and 40), while 27940 x 21590 does not.
bool sameSize(const MediaRow& pRow, LONG pWidth, LONG pLength)
{
    return std::labs(pRow.width - pWidth) <= SizeSlack && std::labs(pRow.length - pLength) <= SizeSlack;
}

} // namespace

// Searches the table twice so that an exact, case-sensitive name wins over a size match in an
// earlier row.
SHORT paperCodeForMedia(const QString& pPwgName, LONG pWidth, LONG pLength)
{
    for (const MediaRow& row : MediaTable)
        if (pPwgName == QLatin1String(row.pwg))
            return row.code;
    // Without two positive sides there is no size to compare, so an unknown name ends here.
    if (pWidth <= 0 || pLength <= 0)
        return 0;
    for (const MediaRow& row : MediaTable)
        if (sameSize(row, pWidth, pLength))
            return row.code;
    return 0;
}

QString mediaNameForPaperCode(SHORT pCode)
{
    for (const MediaRow& row : MediaTable)
        if (row.code == pCode)
            return QString::fromLatin1(row.pwg);
    return QString();
}

// 0 is free to mean "no code" because the codes in the table start at 1.
SHORT binCodeForSource(const QString& pKeyword)
{
    for (const SourceRow& row : SourceTable)
        if (pKeyword == QLatin1String(row.keyword))
            return row.code;
    return 0;
}

// Known codes are all reserved before free ones are given out. With pKnown {9, 0, 9, 256} and
// pFirstFree 256, the first loop keeps 9 and 256; the second gives entry 1 the code 257, since 256
// is taken, and the repeated 9 becomes 258. The result is {9, 257, 258, 256}.
std::vector<WORD> assignCodes(const std::vector<SHORT>& pKnown, SHORT pFirstFree)
{
    std::set<int> used;
    std::vector<int> codes(pKnown.size(), 0);
    // insert reports false for a code already in the set, so the first holder keeps it. Repeats,
    // zeros and negative entries stay 0 and are filled below.
    for (std::size_t i = 0; i < pKnown.size(); ++i)
        if (pKnown[i] > 0 && used.insert(pKnown[i]).second)
            codes[i] = pKnown[i];
    int next = pFirstFree;
    for (int& code : codes) {
        if (code != 0)
            continue;
        // next only climbs, as every lower code from pFirstFree on is already in the set.
        while (used.count(next))
            ++next;
        code = next;
        used.insert(next);
    }
    return std::vector<WORD>(codes.begin(), codes.end());
}

} // namespace print
