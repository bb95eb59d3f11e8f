#pragma once
// cInternat: the fixed tables of ISO languages, currencies and countries (enumerations with codes, names and
// symbols), conversions between codes, enumeration values and Windows locale identifiers (TLocaleFuncs, class
// operations only), and TInternatMng, a currency converter and key lookup over a locale configuration file.
// Used by the application globals (language and country), the Organizer's text and currency dialogs and the
// contact manager's text and person windows. Depends on QtCore, the generated tables (cInternatData), fParse,
// IniFiles32, the message-box and translation layers; no Qt Widgets.
//
// The two servers' copies differ (module profile): the contact manager's enumerations have no invalid value, so
// unknown codes give the null value there, and only its currency table holds GRD. Ordinal values therefore never
// cross between the servers; codes do.

#include "foundation/cInternatData.h"

#include <QList>
#include <QString>

#include <bitset>
#include <memory>

class TIniFile32;

using TISOLangArr = QList<TISOLanguage>;
// A set of languages, indexed by the enumeration value.
using TISOLanguageSet = std::bitset<InternatData::LanguageCount>;

class TLocaleFuncs {
public:
    // The module's values in table order: the Organizer's start with the invalid value, the contact manager's
    // with the null value.
    static QList<TISOLanguage> Languages();
    static QList<TISOCurrency> Currencies();
    static QList<TISOCountry> Countries();

    // Codes and names are empty for the invalid and null values.
    static QString LanguageStr(TISOLanguage pLang);
    static QString LanguageStr2(TISOLanguage pLang);
    // The English name through the translation layer.
    static QString LanguageName(TISOLanguage pLang);
    static QString LanguageBaseName(TISOLanguage pLang);
    // Lower-cased, cut at the first "_" (de_AT gives de), matched against both codes; empty gives ilNull, unknown
    // ilInvalid (ilNull in the contact manager).
    static TISOLanguage LanguageCode(const QString& pLang);
    static bool LanguageValid(TISOLanguage pLang);

    // The two-letter codes of the set's members in enumeration order, joined by pSeparator; always true.
    static bool parseLanguages(const TISOLanguageSet& pLanguages, QString& pRes, QChar pSeparator);
    // The languages of a delimited text in the order found (duplicates kept, empty items skipped); false when an
    // item is no language (that item is skipped).
    static bool parseLanguages(const QString& pLanguages, TISOLangArr& pRes, QChar pSeparator);
    static QString LangArray2Str(const TISOLangArr& pLangs, QChar pSeparator);
    static int FindLangInArray(TISOLanguage pLang, const TISOLangArr& pLangs);

    static QString CurrencyStr(TISOCurrency pCur);
    // The numeric code as stored ("978", "Nil" for XFU).
    static QString CurrencyNum(TISOCurrency pCur);
    static QString CurrencySymbol(TISOCurrency pCur);
    // Upper-cased and looked up among the codes; empty gives icNull, unknown icInvalid (icNull in the contact
    // manager).
    static TISOCurrency CurrencyCode(const QString& pCur);
    static bool CurrencyValid(TISOCurrency pCur);
    // -1 when unknown.
    static int DefaultCurrencyPrec(TISOCurrency pCur);

    static QString CountryStr(TISOCountry pCountry);
    // 65535 for the invalid and null values.
    static int CountryNum(TISOCountry pCountry);
    static QString CountryName(TISOCountry pCountry);
    static QString CountryBaseName(TISOCountry pCountry);
    static TISOCountry CountryCode(const QString& pCountry);
    static bool CountryValid(TISOCountry pCountry);

    // The first locale, in ascending identifier order, whose language code equals pLang ignoring case; 0 when none.
    static quint32 getDefaultLCIDbyISOLang(const QString& pLang);
    // The locale's items, lower-cased; empty for an identifier the system does not know.
    static QString LCIDToISOLang(quint32 ALcid);
    static QString LCIDToISO2Lang(quint32 ALcid);
    static QString LCIDToISOLangNameEN(quint32 ALcid);
    static QString LCIDToISOCountryNameEN(quint32 ALcid);
    // The country's name in the user-interface language.
    static QString LCIDToISOCountryName(quint32 ALcid);
    // The ISO 3166 alpha-3 code.
    static QString LCIDToISOCountry(quint32 ALcid);
    // 0 when the locale is unknown or has no ANSI code page.
    static int LCIDToCodePage(quint32 ALcid);
};

// Sections of the locale configuration: "CURRENCY" (key "_" + code: the direct factor of the currency, key equal
// to the code: its inverse factor), "LANGUAGE", "COUNTRY" and "TAX". Everything stays in memory; nothing is
// written back to the file.
class TInternatMng : public TLocaleFuncs {
public:
    // A missing pCfgFile is reported by an error box and gives an empty configuration. The "CURRENCY" entries of
    // an existing pCommonCnvTbl are copied over those of pCfgFile.
    TInternatMng(const QString& pCfgFile, const QString& pCommonCnvTbl);
    ~TInternatMng();
    TInternatMng(const TInternatMng&) = delete;
    TInternatMng& operator=(const TInternatMng&) = delete;

    // 1 for equal currencies; -1 when either is no real currency or a rate is missing, unreadable or not above 0.
    double ConvertFactor(TISOCurrency pCurIN, TISOCurrency pCurOUT) const;
    // *pVal converted in place; false (*pVal unchanged) when there is no factor, with an error box on request.
    bool ConvertCurrency(double* pVal, TISOCurrency pCurIN, TISOCurrency pCurOUT, bool pShowError) const;
    // The converted value, or -1 when the conversion fails.
    double ConvertCurrency(double pVal, TISOCurrency pCurIN, TISOCurrency pCurOUT, bool pShowError) const;

    QString GetCurrKey(const QString& pKey, const QString& pDef) const;
    QString GetLangKey(const QString& pKey, const QString& pDef) const;
    QString GetCountryKey(const QString& pKey, const QString& pDef) const;
    QString GetTaxKey(const QString& pKey, const QString& pDef) const;
    void SetCurrKey(const QString& pKey, const QString& pVal);

private:
    // The rate stored under pKey in "CURRENCY": false when missing, empty, unreadable or not above 0.
    bool readRate(const QString& pKey, double& pRate, bool& pPresent) const;

    std::unique_ptr<TIniFile32> FLocale;
};
