/*
 * Converts between enumeration values, ISO codes, names and locale identifiers by looking them up
 * in fixed tables, and converts amounts with rates from a configuration held in memory. Going from
 * value to text indexes a table after a range check; going from code to value searches the table
 * from its first real entry. What an unknown code gives depends on the module the code runs in.
 * TInternatMng loads the configuration once, lays the common currency entries over it, and
 * ConvertFactor then reads the rates anew at each call, so a later SetCurrKey takes effect at
 * once.
 */
#include "foundation/cInternat.h"

#include "foundation/DelimitedText.h"
#include "foundation/IniFiles32.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fDialogs.h"
#include "foundation/fParse.h"
#include "foundation/qzvGetText.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

using namespace InternatData;

namespace {

const QString kCurrencySection = QStringLiteral("CURRENCY");
const QString kLanguageSection = QStringLiteral("LANGUAGE");
const QString kCountrySection = QStringLiteral("COUNTRY");
const QString kTaxSection = QStringLiteral("TAX");

QString text(const char* pUtf8)
{
    return QString::fromUtf8(pUtf8);
}

// Values outside the enumeration (a cast from a stored number) read as the empty rows.
bool inRange(int pValue, int pCount)
{
    return pValue >= 0 && pValue < pCount;
}

// The check to make before indexing the currency table: it covers the bounds and hides GRD outside
// the contact manager, so that GRD behaves there like a value out of range.
bool currencyInModule(TISOCurrency pCur)
{
    return inRange(pCur, CurrencyCount) && (pCur != icGRD || isContactManagerModule());
}

// The result points into the fixed table, so callers neither free it nor need to copy it. Null
// means the identifier is not listed, which the callers turn into an empty text or 0.
const TLocaleRow* findLocale(quint32 pLcid)
{
    for (const TLocaleRow& row : Locales)
        if (row.Lcid == pLcid)
            return &row;
    return nullptr;
}

} // namespace

// ---- tables in module order

QList<TISOLanguage> TLocaleFuncs::Languages()
{
    QList<TISOLanguage> values;
    for (int i = isContactManagerModule() ? ilNull : ilInvalid; i < LanguageCount; ++i)
        values.append(static_cast<TISOLanguage>(i));
    return values;
}

QList<TISOCurrency> TLocaleFuncs::Currencies()
{
    QList<TISOCurrency> values;
    const bool cm = isContactManagerModule();
    // The loop stops before icGRD, and the contact manager gets GRD right after GBP instead. A
    // position in this list is therefore not the enumeration value.
    for (int i = cm ? icNull : icInvalid; i < icGRD; ++i) {
        values.append(static_cast<TISOCurrency>(i));
        if (cm && i == icGBP)
            values.append(icGRD);
    }
    return values;
}

QList<TISOCountry> TLocaleFuncs::Countries()
{
    QList<TISOCountry> values;
    for (int i = isContactManagerModule() ? ccNull : ccInvalid; i < CountryCount; ++i)
        values.append(static_cast<TISOCountry>(i));
    return values;
}

// ---- languages

QString TLocaleFuncs::LanguageStr(TISOLanguage pLang)
{
    return inRange(pLang, LanguageCount) ? text(InternatData::Languages[pLang].Code) : QString();
}

QString TLocaleFuncs::LanguageStr2(TISOLanguage pLang)
{
    return inRange(pLang, LanguageCount) ? text(InternatData::Languages[pLang].Code3) : QString();
}

QString TLocaleFuncs::LanguageName(TISOLanguage pLang)
{
    return translateResourceString(LanguageBaseName(pLang));
}

QString TLocaleFuncs::LanguageBaseName(TISOLanguage pLang)
{
    return inRange(pLang, LanguageCount) ? text(InternatData::Languages[pLang].Name) : QString();
}

TISOLanguage TLocaleFuncs::LanguageCode(const QString& pLang)
{
    QString code = pLang.toLower();
    const qsizetype underscore = code.indexOf(u'_');
    if (underscore >= 0)
        code.truncate(underscore);
    // Tested after the cut, so that a text such as "_DE", with nothing before the underscore, also
    // counts as empty.
    if (code.isEmpty())
        return ilNull;
    // Starting at ilCS keeps the null and invalid rows out of the search.
    for (int i = ilCS; i < LanguageCount; ++i) {
        const TLanguageRow& row = InternatData::Languages[i];
        if (code == QLatin1String(row.Code) || code == QLatin1String(row.Code3))
            return static_cast<TISOLanguage>(i);
    }
    return isContactManagerModule() ? ilNull : ilInvalid;
}

bool TLocaleFuncs::LanguageValid(TISOLanguage pLang)
{
    return pLang >= ilCS && pLang < LanguageCount;
}

bool TLocaleFuncs::parseLanguages(const TISOLanguageSet& pLanguages, QString& pRes, QChar pSeparator)
{
    QStringList codes;
    for (int i = 0; i < LanguageCount; ++i)
        if (pLanguages.test(i))
            codes.append(LanguageStr(static_cast<TISOLanguage>(i)));
    pRes = codes.join(pSeparator);
    return true;
}

bool TLocaleFuncs::parseLanguages(const QString& pLanguages, TISOLangArr& pRes, QChar pSeparator)
{
    pRes.clear();
    bool result = true;
    for (const QString& item : splitDelimitedText(pLanguages.toLower(), pSeparator)) {
        // Blanks around an item are removed here because LanguageCode does not trim.
        const TISOLanguage lang = LanguageCode(item.trimmed());
        // Empty items arrive as ilNull and are no error. In the contact manager unknown codes
        // arrive as ilNull too, so there they are skipped in the same way and the result stays
        // true.
        if (lang == ilNull)
            continue;
        if (lang == ilInvalid)
            result = false;
        else
            pRes.append(lang);
    }
    return result;
}

QString TLocaleFuncs::LangArray2Str(const TISOLangArr& pLangs, QChar pSeparator)
{
    QStringList codes;
    for (TISOLanguage lang : pLangs)
        codes.append(LanguageStr(lang));
    return joinDelimitedText(codes, pSeparator);
}

int TLocaleFuncs::FindLangInArray(TISOLanguage pLang, const TISOLangArr& pLangs)
{
    // The position of the first match when the language occurs more than once, -1 when it is
    // absent.
    return static_cast<int>(pLangs.indexOf(pLang));
}

// ---- currencies

QString TLocaleFuncs::CurrencyStr(TISOCurrency pCur)
{
    return currencyInModule(pCur) ? text(InternatData::Currencies[pCur].Code) : QString();
}

QString TLocaleFuncs::CurrencyNum(TISOCurrency pCur)
{
    return currencyInModule(pCur) ? text(InternatData::Currencies[pCur].NumCode) : QString();
}

QString TLocaleFuncs::CurrencySymbol(TISOCurrency pCur)
{
    return currencyInModule(pCur) ? text(InternatData::Currencies[pCur].Symbol) : QString();
}

TISOCurrency TLocaleFuncs::CurrencyCode(const QString& pCur)
{
    if (pCur.isEmpty())
        return icNull;
    const QString code = pCur.toUpper();
    for (int i = icAED; i < CurrencyCount; ++i) {
        const auto cur = static_cast<TISOCurrency>(i);
        // The module check is part of the match: "GRD" outside the contact manager finds nothing
        // and takes the fallback for unknown codes.
        if (currencyInModule(cur) && code == QLatin1String(InternatData::Currencies[i].Code))
            return cur;
    }
    return isContactManagerModule() ? icNull : icInvalid;
}

bool TLocaleFuncs::CurrencyValid(TISOCurrency pCur)
{
    // Only the lower bound is tested here; currencyInModule supplies the upper one.
    return pCur >= icAED && currencyInModule(pCur);
}

int TLocaleFuncs::DefaultCurrencyPrec(TISOCurrency pCur)
{
    // -1 rather than 0, because 0 is a possible number of decimals.
    return currencyInModule(pCur) ? InternatData::Currencies[pCur].Decimals : -1;
}

// ---- countries

QString TLocaleFuncs::CountryStr(TISOCountry pCountry)
{
    return inRange(pCountry, CountryCount) ? text(InternatData::Countries[pCountry].Code) : QString();
}

int TLocaleFuncs::CountryNum(TISOCountry pCountry)
{
    return inRange(pCountry, CountryCount) ? InternatData::Countries[pCountry].Num : 65535;
}

QString TLocaleFuncs::CountryName(TISOCountry pCountry)
{
    return translateResourceString(CountryBaseName(pCountry));
}

QString TLocaleFuncs::CountryBaseName(TISOCountry pCountry)
{
    return inRange(pCountry, CountryCount) ? text(InternatData::Countries[pCountry].Name) : QString();
}

TISOCountry TLocaleFuncs::CountryCode(const QString& pCountry)
{
    if (pCountry.isEmpty())
        return ccNull;
    const QString code = pCountry.toUpper();
    for (int i = ccAD; i < CountryCount; ++i)
        if (code == QLatin1String(InternatData::Countries[i].Code))
            return static_cast<TISOCountry>(i);
    return isContactManagerModule() ? ccNull : ccInvalid;
}

bool TLocaleFuncs::CountryValid(TISOCountry pCountry)
{
    return pCountry >= ccAD && pCountry < CountryCount;
}

// ---- locale identifiers

quint32 TLocaleFuncs::getDefaultLCIDbyISOLang(const QString& pLang)
{
    // The first row wins, so for a language with several locales the order of the table decides
    // which one is the default. Reordering the rows changes the result.
    for (const TLocaleRow& row : Locales)
        if (pLang.compare(LanguageStr(row.Language), Qt::CaseInsensitive) == 0)
            return row.Lcid;
    return 0;
}

QString TLocaleFuncs::LCIDToISOLang(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    return row ? LanguageStr(row->Language) : QString();
}

QString TLocaleFuncs::LCIDToISO2Lang(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    // Taken from the locale row's own abbreviation, not from the three-letter code in the language
    // table that LanguageStr2 returns.
    return row ? text(row->AbbrevLangName).toLower() : QString();
}

QString TLocaleFuncs::LCIDToISOLangNameEN(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    return row ? LanguageBaseName(row->Language).toLower() : QString();
}

QString TLocaleFuncs::LCIDToISOCountryNameEN(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    return row ? CountryBaseName(row->Country).toLower() : QString();
}

QString TLocaleFuncs::LCIDToISOCountryName(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    return row ? CountryName(row->Country).toLower() : QString();
}

QString TLocaleFuncs::LCIDToISOCountry(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    // The country indexes the table without a range check, so each locale row must hold a value
    // within the country table.
    return row ? text(InternatData::Countries[row->Country].Code3).toLower() : QString();
}

int TLocaleFuncs::LCIDToCodePage(quint32 ALcid)
{
    const TLocaleRow* row = findLocale(ALcid);
    return row ? row->AnsiCodePage : 0;
}

// ---- TInternatMng

TInternatMng::TInternatMng(const QString& pCfgFile, const QString& pCommonCnvTbl)
{
    // The message does not end the construction: FLocale is still created below, and the key
    // methods use it without a null check.
    if (!QFileInfo::exists(pCfgFile))
        showError(QStringLiteral("File ") + pCfgFile + QStringLiteral(" not found!"));
    // Names compare without regard to case, as in the class library's memory INI file.
    FLocale = TIniFile32::CreateCached(pCfgFile, false, true);
    if (pCommonCnvTbl.isEmpty() || !QFileInfo::exists(pCommonCnvTbl))
        return;
    const auto common = TIniFile32::CreateCached(pCommonCnvTbl, false, true);
    QStringList keys;
    common->ReadSection(kCurrencySection, keys);
    // Only keys present in the common table are replaced; the others stay. The two forms of a rate
    // are separate keys: a common "USD" does not displace a "_USD" from pCfgFile, which
    // ConvertFactor reads first for the source currency.
    for (const QString& key : std::as_const(keys))
        FLocale->WriteString(kCurrencySection, key, common->ReadString(kCurrencySection, key, QString()));
}

// Defined here because destroying the unique_ptr needs the complete TIniFile32, which the header
// only declares.
TInternatMng::~TInternatMng() = default;

// pPresent tells a missing or blank entry from one that holds an unusable value; ConvertFactor
// treats the two differently. On failure pRate keeps its old value.
bool TInternatMng::readRate(const QString& pKey, double& pRate, bool& pPresent) const
{
    const QString value = FLocale->ReadString(kCurrencySection, pKey, QString()).trimmed();
    pPresent = !value.isEmpty();
    double rate = 0;
    // A rate that cannot be read, or one that is 0 or negative, is no rate: taking it would turn every amount
    // into 0 (or worse) and report success.
    if (!pPresent || !tryStrToFloatTolerant(value, rate) || !std::isfinite(rate) || rate <= 0)
        return false;
    pRate = rate;
    return true;
}

// Converts through a common base: a is base units per unit of pCurIN, b is units of pCurOUT per
// base unit. With USD = 1.25, GBP = 0.5 and no "_USD", USD to GBP gives a = 1 / 1.25 = 0.8 and a
// factor of 0.5 * 0.8 = 0.4, so 100 USD become 40 GBP. The base currency needs an entry of its own
// as well.
double TInternatMng::ConvertFactor(TISOCurrency pCurIN, TISOCurrency pCurOUT) const
{
    // Comes before the validity test, so two equal values give 1 even when they are no real
    // currency.
    if (pCurIN == pCurOUT)
        return 1;
    if (!CurrencyValid(pCurIN) || !CurrencyValid(pCurOUT) || !FLocale)
        return -1;
    double direct = 0;
    bool present = false;
    double a = 0;
    if (readRate(QStringLiteral("_") + CurrencyStr(pCurIN), direct, present)) {
        a = direct;
    } else {
        // Only a missing direct rate falls back to the inverse one. An entry that is there but
        // unusable ends the conversion, even if the inverse rate could be read.
        if (present)
            return -1;
        double inverse = 0;
        if (!readRate(CurrencyStr(pCurIN), inverse, present))
            return -1;
        a = 1 / inverse;
    }
    double b = 0;
    if (!readRate(CurrencyStr(pCurOUT), b, present))
        return -1;
    const double factor = b * a;
    // Two finite rates can still overflow to infinity or underflow to 0, as can the reciprocal
    // above; such a factor counts as a failure.
    return std::isfinite(factor) && factor > 0 ? factor : -1;
}

bool TInternatMng::ConvertCurrency(double* pVal, TISOCurrency pCurIN, TISOCurrency pCurOUT, bool pShowError) const
{
    // Equal currencies succeed without pVal being touched; otherwise pVal must point to a value,
    // as it is not checked for null.
    if (pCurIN == pCurOUT)
        return true;
    const double factor = ConvertFactor(pCurIN, pCurOUT);
    // A valid factor is above 0, so the sign alone marks failure.
    if (factor < 0) {
        if (pShowError)
            showError(QStringLiteral("Error cannot convert \"%1\" to \"%2\"")
                          .arg(CurrencyStr(pCurIN), CurrencyStr(pCurOUT)));
        return false;
    }
    *pVal = *pVal * factor;
    return true;
}

double TInternatMng::ConvertCurrency(double pVal, TISOCurrency pCurIN, TISOCurrency pCurOUT, bool pShowError) const
{
    double value = pVal;
    // -1 can also be a real result, for instance when pVal is -1 and the currencies are equal.
    // Where amounts may be negative, the pointer overload is the one that tells failure apart.
    return ConvertCurrency(&value, pCurIN, pCurOUT, pShowError) ? value : -1;
}

QString TInternatMng::GetCurrKey(const QString& pKey, const QString& pDef) const
{
    return FLocale->ReadString(kCurrencySection, pKey, pDef);
}

QString TInternatMng::GetLangKey(const QString& pKey, const QString& pDef) const
{
    return FLocale->ReadString(kLanguageSection, pKey, pDef);
}

QString TInternatMng::GetCountryKey(const QString& pKey, const QString& pDef) const
{
    return FLocale->ReadString(kCountrySection, pKey, pDef);
}

QString TInternatMng::GetTaxKey(const QString& pKey, const QString& pDef) const
{
    return FLocale->ReadString(kTaxSection, pKey, pDef);
}

void TInternatMng::SetCurrKey(const QString& pKey, const QString& pVal)
{
    // Sets exactly the key given: changing "USD" alters conversions into USD, but those from USD
    // keep using "_USD" while that entry exists.
    FLocale->WriteString(kCurrencySection, pKey, pVal);
}
