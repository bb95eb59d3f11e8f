#!/usr/bin/env python3
"""Writes foundation/cInternatData.h and foundation/cInternatData.cpp, the constant locale tables of cInternat.

The enumeration orders, the language rows and the rows marked FIXED below are the system's own and must not
change: callers store codes and the two servers list the values in this order. Country names and the numeric
currency and country codes come from Debian's iso-codes (JSON files under /usr/share/iso-codes/json); the decimals
of the currencies follow ISO 4217's minor units. The locale identifiers are the stand-in's own list of the Windows
locale numbers the system may meet, in ascending order (the order a locale enumeration delivers them).

Run once after a change of this script and commit both outputs:
    python3 foundation/tools/gen_internat_data.py [--iso-codes DIR]
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FOUNDATION = os.path.dirname(HERE)

# Two-letter code, three-letter code, English name, in enumeration order. The enumeration name is "il" + the
# upper-cased two-letter code, except ilER for Greek.
LANGUAGES = [
    ("cs", "ces", "Czech"), ("da", "dan", "Danish"), ("de", "deu", "German"), ("en", "eng", "English"),
    ("es", "spa", "Spanish"), ("fi", "fin", "Finnish"), ("fr", "fra", "French"), ("ga", "gle", "Irish"),
    ("el", "ell", "Greek"), ("hu", "hun", "Hungarian"), ("it", "ita", "Italian"), ("kn", "kan", "Kannada"),
    ("nl", "nld", "Dutch"), ("no", "nor", "Norwegian"), ("pl", "pol", "Polish"), ("pt", "por", "Portuguese"),
    ("ru", "rus", "Russian"), ("sk", "slk", "Slovak"), ("sv", "swe", "Swedish"), ("tr", "tur", "Turkish"),
    ("uk", "ukr", "Ukrainian"), ("zh", "chi", "Chinese"), ("af", "afr", "Afrikaans"), ("ar", "ara", "Arabic"),
    ("az", "aze", "Azerbaijani"), ("be", "bel", "Byelorussian"), ("bg", "bul", "Bulgarian"),
    ("et", "est", "Estonian"), ("fa", "fas", "Persian"), ("hr", "hr", "Croatian"), ("hy", "arm", "Armenian"),
    ("id", "ind", "Indonesian"), ("is", "ice", "Icelandic"), ("ja", "jpn", "Japanese"), ("ka", "geo", "Georgian"),
    ("kl", "kal", "Greenlandic"), ("ko", "kor", "Korean"), ("lt", "lit", "Lithuanian"), ("lv", "lav", "Latvian"),
    ("mk", "mac", "Macedonian"), ("mn", "mon", "Mongolian"), ("mo", "mol", "Moldavian"), ("ro", "ron", "Romanian"),
    ("sh", "scr", "Serbo-Croatian"), ("sl", "slv", "Slovenian"), ("sq", "alb", "Albanian"), ("sr", "sr", "Serbian"),
    ("th", "tha", "Thai"),
]

CURRENCIES = (
    "AED AFN ALL AMD ANG AOA ARS AUD AZN BAM BGN BND BRL BYR CAD CHF CLP CNY COP CSD CZK DKK DOP DZD EEK EGP EUR "
    "GEL GBP HKD HRK HUF JPY ILS INR ISK KRW KWD LTL LVL MAD MKD MNT MXN NOK NZD PLN RON RSD RUB SAR SEK SGD THB "
    "TJS TND TRY TWD UAH USD UZS ZAR AWG BBD BDT BHD BIF BMD BOB BSD BTN BWP BZD CDF CRC CUP CVE DJF ERN ETB FJD "
    "FKP GHS GIP GMD GNF GTQ GYD HNL HTG IDR IQD IRR JMD JOD KES KGS KHR KMF KPW KYD KZT LAK LBP LKR LRD LSL LYD "
    "MDL MGA MMK MOP MRO MUR MVR MWK MYR MZM NAD NGN NIO NPR OMR PAB PEN PGK PHP PKR PYG QAR RWF SBD SCR SDG SHP "
    "SLL SOS SRD STD SYP SZL TMT TOP TTD TZS UGX UYU VEF VND VUV WST XCD YER ZMK ZWR XAG XAU XBA XBB XBC XBD XDR "
    "XFU XPD XPT XTS XXX"
).split()
# Only the contact manager's table has this row, between GBP and HKD; its enumeration value comes last.
CONTACT_MANAGER_CURRENCY = ("GRD", "300", 2, "GRD")

# Withdrawn currencies that iso-codes no longer lists: their last ISO 4217 numeric codes.
WITHDRAWN_CURRENCY_NUMERICS = {
    "BYR": "974", "CSD": "891", "EEK": "233", "LTL": "440", "LVL": "428", "MRO": "478", "MZM": "508",
    "STD": "678", "VEF": "937", "ZMK": "894", "ZWR": "935",
}
# ISO 4217 minor units other than 2.
CURRENCY_DECIMALS = {
    **{c: 0 for c in "BIF BYR CLP DJF GNF ISK JPY KMF KRW PYG RWF UGX VND VUV".split()},
    **{c: 3 for c in "BHD IQD JOD KWD LYD OMR TND".split()},
}
PRECIOUS_AND_TEST = "XAG XAU XBA XBB XBC XBD XDR XFU XPD XPT XTS XXX".split()
# FIXED rows: (numeric text, decimals, symbol); None keeps the derived value.
CURRENCY_FIXED = {
    "EUR": ("978", 2, "EUR"), "USD": ("840", 2, "$"), "KWD": ("414", 3, "KD"), "CLP": ("152", 0, "$"),
    "TWD": ("901", -1, "NTD"), "XFU": ("Nil", 0, ""),
}

COUNTRIES = (
    "AD AE AF AG AI AL AM AN AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BM BN BO BR BS BT BV BW BY BZ "
    "CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO "
    "FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IM INT IN IO IQ IR IS "
    "IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MG MH MK ML MM "
    "MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR "
    "PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR ST SV SY SZ TC TD TF TG TH TJ TK "
    "TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT YU ZA ZM ZW"
).split()
# FIXED rows: (numeric code, name, alpha-3); None keeps the value from iso-codes.
COUNTRY_FIXED = {
    "DE": (276, "Germany", None), "AT": (40, "Austria", None), "AN": (530, "Netherlands Antilles", None),
    "YU": (891, "Yugoslavia", None), "AX": (0, None, None), "IM": (0, None, None), "INT": (0, "International", ""),
}

# Locale identifiers: (LCID, language, country, abbreviated language name, default ANSI code page). Code page 0
# marks a locale that has no ANSI code page (Unicode only).
LOCALES = [
    (0x0401, "ar", "SA", "ARA", 1256), (0x0402, "bg", "BG", "BGR", 1251), (0x0404, "zh", "TW", "CHT", 950),
    (0x0405, "cs", "CZ", "CSY", 1250), (0x0406, "da", "DK", "DAN", 1252), (0x0407, "de", "DE", "DEU", 1252),
    (0x0408, "el", "GR", "ELL", 1253), (0x0409, "en", "US", "ENU", 1252), (0x040B, "fi", "FI", "FIN", 1252),
    (0x040C, "fr", "FR", "FRA", 1252), (0x040E, "hu", "HU", "HUN", 1250), (0x040F, "is", "IS", "ISL", 1252),
    (0x0410, "it", "IT", "ITA", 1252), (0x0411, "ja", "JP", "JPN", 932), (0x0412, "ko", "KR", "KOR", 949),
    (0x0413, "nl", "NL", "NLD", 1252), (0x0414, "no", "NO", "NOR", 1252), (0x0415, "pl", "PL", "PLK", 1250),
    (0x0416, "pt", "BR", "PTB", 1252), (0x0418, "ro", "RO", "ROM", 1250), (0x0419, "ru", "RU", "RUS", 1251),
    (0x041A, "hr", "HR", "HRV", 1250), (0x041B, "sk", "SK", "SKY", 1250), (0x041C, "sq", "AL", "SQI", 1250),
    (0x041D, "sv", "SE", "SVE", 1252), (0x041E, "th", "TH", "THA", 874), (0x041F, "tr", "TR", "TRK", 1254),
    (0x0421, "id", "ID", "IND", 1252), (0x0422, "uk", "UA", "UKR", 1251), (0x0423, "be", "BY", "BEL", 1251),
    (0x0424, "sl", "SI", "SLV", 1250), (0x0425, "et", "EE", "ETI", 1257), (0x0426, "lv", "LV", "LVI", 1257),
    (0x0427, "lt", "LT", "LTH", 1257), (0x0429, "fa", "IR", "FAR", 1256), (0x042B, "hy", "AM", "HYE", 0),
    (0x042C, "az", "AZ", "AZE", 1254), (0x042F, "mk", "MK", "MKI", 1251), (0x0436, "af", "ZA", "AFK", 1252),
    (0x0437, "ka", "GE", "KAT", 0), (0x044B, "kn", "IN", "KDI", 0), (0x0450, "mn", "MN", "MNN", 1251),
    (0x046F, "kl", "GL", "KAL", 1252), (0x0801, "ar", "IQ", "ARI", 1256), (0x0804, "zh", "CN", "CHS", 936),
    (0x0807, "de", "CH", "DES", 1252), (0x0809, "en", "GB", "ENG", 1252), (0x080A, "es", "MX", "ESM", 1252),
    (0x080C, "fr", "BE", "FRB", 1252), (0x0810, "it", "CH", "ITS", 1252), (0x0813, "nl", "BE", "NLB", 1252),
    (0x0816, "pt", "PT", "PTG", 1252), (0x0818, "ro", "MD", "ROD", 1250), (0x081A, "sr", "RS", "SRL", 1250),
    (0x081D, "sv", "FI", "SVF", 1252), (0x083C, "ga", "IE", "IRE", 1252), (0x0C01, "ar", "EG", "ARE", 1256),
    (0x0C04, "zh", "HK", "ZHH", 950), (0x0C07, "de", "AT", "DEA", 1252), (0x0C09, "en", "AU", "ENA", 1252),
    (0x0C0A, "es", "ES", "ESN", 1252), (0x0C0C, "fr", "CA", "FRC", 1252), (0x0C1A, "sr", "RS", "SRB", 1251),
    (0x1004, "zh", "SG", "ZHI", 936), (0x1007, "de", "LU", "DEL", 1252), (0x1009, "en", "CA", "ENC", 1252),
    (0x100C, "fr", "CH", "FRS", 1252), (0x1404, "zh", "MO", "ZHM", 950), (0x1407, "de", "LI", "DEC", 1252),
    (0x1409, "en", "NZ", "ENZ", 1252), (0x140C, "fr", "LU", "FRL", 1252), (0x1809, "en", "IE", "ENI", 1252),
    (0x1C09, "en", "ZA", "ENS", 1252),
]


def language_enum(code):
    return "ilER" if code == "el" else "il" + code.upper()


def cstr(text):
    out = []
    for ch in text.encode("utf-8"):
        if ch in (0x22, 0x5C):
            out.append("\\" + chr(ch))
        elif 0x20 <= ch < 0x7F:
            out.append(chr(ch))
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


def load(iso_dir, name, key):
    with open(os.path.join(iso_dir, name), encoding="utf-8") as f:
        return json.load(f)[key]


def build_currencies(iso_dir):
    numerics = {c["alpha_3"]: c["numeric"] for c in load(iso_dir, "iso_4217.json", "4217")}
    rows = []
    for code in CURRENCIES:
        numeric = numerics.get(code) or WITHDRAWN_CURRENCY_NUMERICS.get(code)
        if code in PRECIOUS_AND_TEST:
            decimals, symbol = 0, ""
        else:
            decimals, symbol = CURRENCY_DECIMALS.get(code, 2), code
        if code in CURRENCY_FIXED:
            numeric, decimals, symbol = CURRENCY_FIXED[code]
        if numeric is None:
            sys.exit("no numeric code for currency " + code)
        rows.append((code, numeric, decimals, symbol))
    return rows


def build_countries(iso_dir):
    current = {c["alpha_2"]: c for c in load(iso_dir, "iso_3166-1.json", "3166-1")}
    withdrawn = {c["alpha_2"]: c for c in load(iso_dir, "iso_3166-3.json", "3166-3") if "alpha_2" in c}
    rows = []
    for code in COUNTRIES:
        entry = current.get(code) or withdrawn.get(code) or {}
        num = int(entry["numeric"]) if "numeric" in entry else None
        name = entry.get("name")
        alpha3 = entry.get("alpha_3")
        if code in COUNTRY_FIXED:
            fnum, fname, falpha3 = COUNTRY_FIXED[code]
            num = fnum if fnum is not None else num
            name = fname if fname is not None else name
            alpha3 = falpha3 if falpha3 is not None else alpha3
        if num is None or name is None or alpha3 is None:
            sys.exit("incomplete country row " + code)
        rows.append((code, num, name, alpha3))
    return rows


def write_header(path):
    lines = [
        "#pragma once",
        "// cInternatData: the constant locale tables behind cInternat (languages, currencies, countries and the",
        "// locale identifiers), generated by foundation/tools/gen_internat_data.py from the system's own rows and",
        "// Debian's iso-codes. Do not edit; change the script and run it again. Used by cInternat only; callers use",
        "// the enumerations through cInternat.h. No dependencies.",
        "",
        "#include <cstdint>",
        "",
        "// Languages in table order; ilInvalid and ilNull have empty rows.",
        "enum TISOLanguage : std::uint8_t {",
        "    ilInvalid,",
        "    ilNull,",
    ]
    lines += ["    %s," % language_enum(c) for c, _, _ in LANGUAGES]
    lines += [
        "};",
        "",
        "// Currencies in table order; icGRD exists only in the contact manager's table (there between icGBP and",
        "// icHKD) and is numbered last so that the Organizer's values keep their positions.",
        "enum TISOCurrency : std::uint8_t {",
        "    icInvalid,",
        "    icNull,",
    ]
    lines += ["    ic%s," % c for c in CURRENCIES]
    lines += ["    ic%s," % CONTACT_MANAGER_CURRENCY[0], "};", "",
              "// Countries in table order (ccINT is no ISO code).",
              "enum TISOCountry : std::uint8_t {", "    ccInvalid,", "    ccNull,"]
    lines += ["    cc%s," % c for c in COUNTRIES]
    lines += [
        "};",
        "",
        "namespace InternatData {",
        "",
        "constexpr int LanguageCount = %d;" % (len(LANGUAGES) + 2),
        "constexpr int CurrencyCount = %d; // including icGRD" % (len(CURRENCIES) + 3),
        "constexpr int CountryCount = %d;" % (len(COUNTRIES) + 2),
        "constexpr int LocaleCount = %d;" % len(LOCALES),
        "",
        "// Texts are UTF-8.",
        "struct TLanguageRow {",
        "    const char* Code;",
        "    const char* Code3;",
        "    const char* Name;",
        "};",
        "struct TCurrencyRow {",
        "    const char* Code;",
        "    const char* NumCode;",
        "    std::int8_t Decimals;",
        "    const char* Symbol;",
        "};",
        "struct TCountryRow {",
        "    const char* Code;",
        "    std::uint16_t Num;",
        "    const char* Name;",
        "    const char* Code3;",
        "};",
        "struct TLocaleRow {",
        "    std::uint32_t Lcid;",
        "    TISOLanguage Language;",
        "    TISOCountry Country;",
        "    const char* AbbrevLangName;",
        "    std::uint16_t AnsiCodePage;",
        "};",
        "",
        "// Indexed by the enumeration value.",
        "extern const TLanguageRow Languages[LanguageCount];",
        "extern const TCurrencyRow Currencies[CurrencyCount];",
        "extern const TCountryRow Countries[CountryCount];",
        "// Ascending by locale identifier.",
        "extern const TLocaleRow Locales[LocaleCount];",
        "",
        "} // namespace InternatData",
        "",
    ]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def write_source(path, currencies, countries):
    lines = [
        "// Generated by foundation/tools/gen_internat_data.py; do not edit.",
        '#include "foundation/cInternatData.h"',
        "",
        "namespace InternatData {",
        "",
        "const TLanguageRow Languages[LanguageCount] = {",
        '    {"", "", ""},',
        '    {"", "", ""},',
    ]
    lines += ["    {%s, %s, %s}," % (cstr(a), cstr(b), cstr(n)) for a, b, n in LANGUAGES]
    lines += ["};", "", "const TCurrencyRow Currencies[CurrencyCount] = {",
              '    {"", "", -1, ""},', '    {"", "", -1, ""},']
    for code, numeric, decimals, symbol in currencies + [CONTACT_MANAGER_CURRENCY]:
        lines.append("    {%s, %s, %d, %s}," % (cstr(code), cstr(numeric), decimals, cstr(symbol)))
    lines += ["};", "", "const TCountryRow Countries[CountryCount] = {",
              '    {"", 65535, "", ""},', '    {"", 65535, "", ""},']
    for code, num, name, alpha3 in countries:
        lines.append("    {%s, %d, %s, %s}," % (cstr(code), num, cstr(name), cstr(alpha3)))
    lines += ["};", "", "const TLocaleRow Locales[LocaleCount] = {"]
    known_languages = {c for c, _, _ in LANGUAGES}
    previous = -1
    for lcid, lang, country, abbrev, codepage in LOCALES:
        if lang not in known_languages or country not in COUNTRIES or lcid <= previous:
            sys.exit("bad locale row 0x%04X" % lcid)
        previous = lcid
        lines.append("    {0x%04X, %s, cc%s, %s, %d}," % (lcid, language_enum(lang), country, cstr(abbrev), codepage))
    lines += ["};", "", "} // namespace InternatData", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--iso-codes", default="/usr/share/iso-codes/json")
    parser.add_argument("--out", default=FOUNDATION)
    args = parser.parse_args()
    if len(LANGUAGES) != 48 or len(CURRENCIES) != 167 or len(COUNTRIES) != 246:
        sys.exit("table sizes changed")
    currencies = build_currencies(args.iso_codes)
    countries = build_countries(args.iso_codes)
    write_header(os.path.join(args.out, "cInternatData.h"))
    write_source(os.path.join(args.out, "cInternatData.cpp"), currencies, countries)


if __name__ == "__main__":
    main()
