#pragma once
// cGlobal: the base of an application's one globals object (TGlobalVar: application name, program and root
// folders, user-interface language and country, version), the four-part version record TAppVersion with its
// display rules, and the release state TAppState. The Organizer's globals derive from TGlobalVar; the SOX export
// prints the short version. Depends on QtCore, cInternat, DelimitedText, the switch lookup (fCmdLine), the module
// path (fFileUtils) and the module's format settings; no Qt Widgets.

#include "foundation/cInternat.h"

#include <QChar>
#include <QString>

// Values 0 to 3, in this order.
enum TAppState { asALPHA, asBETA, asRC, asFINAL };

// A version a.b.c.d. IBuild 100 marks the release itself, values below 100 a pre-release build, values above 100
// an update (number IBuild - 100).
struct TAppVersion {
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    int IBuild = 0;
    int StateNum = 0;
    TAppState State = asFINAL;
    // The fourth part of the version text as written.
    QString IBuildStr;

    void reset();
    // Parts separated by "." (or blanks); a missing part keeps its field, a part that is no number gives 0.
    void setAppVersion(const QString& pVersion);
    // "Alpha 2", "beta 1", "RC 3"; any other word, or one without a number after a blank, gives asFINAL (whose
    // StateNum stays as it was).
    void setState(const QString& pState);
    // "Beta 2"; empty for asFINAL.
    QString printAppState() const;
    // "1.2", or "1.2.3" when Build > 0.
    QString getShortVersion() const;
    // "1.2.3.100".
    QString getCompleteVersion() const;
    // Major.Minor.Build + "." + IBuildStr.
    QString getCompleteVersionStr() const;
    // "Organizer 1.2 Beta 2 [17]" (pre-release), "Organizer 1.2.3 Update 2" (update), "Organizer 1.2.3" (release).
    QString printVersion(const QString& pAppName, QChar pSeparator) const;
    // -1, 0 or 1 by Major, Minor and Build; IBuild and the state are not compared.
    int compareVersion(const TAppVersion& pOther) const;
};

class TGlobalVar {
public:
    // The program folder is the value of the switch "-init_path" of the process command line when given, else the
    // folder of the module; the root folder is its parent.
    TGlobalVar();
    ~TGlobalVar() = default;
    TGlobalVar(const TGlobalVar&) = delete;
    TGlobalVar& operator=(const TGlobalVar&) = delete;

    const QString& AppName() const { return FAppName; }
    void setAppName(const QString& pValue) { FAppName = pValue; }
    // Both end with a separator (the root is empty when the program folder has no parent).
    const QString& RootDir() const { return FRoot; }
    const QString& BinDir() const { return FBinDir; }

    TISOLanguage Language() const { return FLanguage; }
    void setLanguage(TISOLanguage pValue) { FLanguage = pValue; }
    // The two-letter code; set from a code or a locale name ("de_DE" gives ilDE).
    QString LangStr() const { return TLocaleFuncs::LanguageStr(FLanguage); }
    void setLangStr(const QString& pValue) { FLanguage = TLocaleFuncs::LanguageCode(pValue); }

    TISOCountry Country() const { return FCountry; }
    void setCountry(TISOCountry pValue) { FCountry = pValue; }
    QString CountryStr() const { return TLocaleFuncs::CountryStr(FCountry); }
    void setCountryStr(const QString& pValue) { FCountry = TLocaleFuncs::CountryCode(pValue); }

    int UserLev() const { return FUserLev; }
    const QString& BaseVersion() const { return FBaseVersion; }

    TAppVersion AppVersion;

    // The parent of a folder that ends with a separator, with a trailing separator; empty when it has none.
    static QString parentFolder(const QString& pDir);

protected:
    QString FAppName;
    QString FRoot;
    QString FBinDir;
    TISOLanguage FLanguage = ilEN;
    TISOCountry FCountry = ccNull;
    int FUserLev = 0;
    QString FBaseVersion;
};

// The unit's load-time set-up of the module: its format settings (decimal separator, date formats) follow the
// user's locale from here on. Run by the module's globals unit before it creates its globals object.
void initializeGlobalUnit();
