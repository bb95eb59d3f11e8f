#pragma once
// global: TORGGlobal, the plug-in module's one globals object, and ORGGlobal(), the module's reference to it. It
// lives from module load to module unload, before and after any plug-in object, and owns the Organizer's shared
// services: the INI files "plugin.ini" and "organizer.ini" (read from the init folder, never written), the
// registry settings store with the module's identity, the configured contact keys, the host basket manager, the
// basket document access and the project's contact list. Every other Organizer unit reaches them through it.
//
// Used by the module entry (TORGGlobalUnit), the controller, the data module, the dialogs, the frames, the text
// composer and the export. Depends on cGlobal, IniFiles32, AppRegistry, the translation layer, the basket manager,
// the document access and the contact list; no Qt Widgets. Created on the thread that loads the module, used on
// the host's user-interface thread.

#include "foundation/cGlobal.h"

#include "platform/win/winuser.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QWidget;
class TAppRegistry;
class TBasketRolvane;
class TIniFile32;
class TPluginBasketManager;
class TVANTBasketDOM;

// Sections and keys of the two INI files (names are compared case-sensitively).
namespace OrgIni {
inline const QString Init = QStringLiteral("init");
inline const QString Options = QStringLiteral("options");
inline const QString SendTo = QStringLiteral("sendto");
// plugin.ini [init]
inline const QString Title = QStringLiteral("Title");
inline const QString Version = QStringLiteral("Version");
inline const QString ReleaseVersion = QStringLiteral("ReleaseVersion");
inline const QString Language = QStringLiteral("Language");
// organizer.ini
inline const QString SupportMailAV = QStringLiteral("SupportMailAV");
inline const QString ParentWndText = QStringLiteral("ParentWndText");
inline const QString AdrKeys = QStringLiteral("AdrKeys");
inline const QString AppendXQBFile = QStringLiteral("AppendXQBFile");
inline const QString AppendSOXFile = QStringLiteral("AppendSOXFile");
inline const QString fixedToAddress = QStringLiteral("fixedToAddress");
inline const QString fixedSubject = QStringLiteral("fixedSubject");
} // namespace OrgIni

class TORGGlobal : public TGlobalVar {
public:
    // Sets the application subfolder of the special folders, opens both INI files and creates the services;
    // reads nothing yet.
    TORGGlobal();
    // Stores the active contact database, then frees the services; the basket manager is detached first.
    ~TORGGlobal();
    TORGGlobal(const TORGGlobal&) = delete;
    TORGGlobal& operator=(const TORGGlobal&) = delete;

    // Reads the INI files and the registry, sets the identity, version, language and the contact list. Run once,
    // right after construction.
    void init();

    // The folder both INI files are read from, with a trailing separator.
    const QString& InitDir() const { return FBinDir; }

    TIniFile32* PlugIni() const { return FPlugIni.get(); }
    TIniFile32* OrgIni() const { return FOrgIni.get(); }
    TAppRegistry* Reg() const { return FReg.get(); }
    TPluginBasketManager* BskMan() const { return FBskMan.get(); }
    TVANTBasketDOM* BskDOM() const { return FBskDOM.get(); }
    TBasketRolvane* Rolvane() const { return FRolvane.get(); }

    // The configured contact keys in tab order (without "dealer" and "consultant"), and as comma text.
    const QStringList& AdrKeys() const { return FAdrKeys; }
    QString AdrKeysText() const;

    // The Organizer dialog while it is shown, else null; owner of the dialogs opened from it.
    QWidget* MainForm() const { return FMainForm; }
    void setMainForm(QWidget* pValue) { FMainForm = pValue; }

    // The host's top-level window titled as organizer.ini [init] ParentWndText says; 0 when there is none.
    HWND getXQBWindow() const;

    // Where error reports go and the subject of their mail, as read by init for the bug-report dialog.
    const QString& SupportAddress() const { return FSupportAddress; }
    const QString& ReportSubject() const { return FReportSubject; }

    // organizer.ini [sendto], for the project e-mail. Booleans read 1/0 and also true/false.
    bool AppendXQBFile() const;
    bool AppendSOXFile() const;
    QString FixedToAddress() const;
    QString FixedSubject() const;

    // The address type of a configured contact key; -1 for a key outside the six known ones.
    static int addressTypeOf(const QString& pKey);
    // The six default keys in their order.
    static QStringList defaultAdrKeys();

private:
    void readAdrKeys();
    void buildContacts();
    void writeLanguageValue();
    void loadDatabase();
    bool readBool(const QString& pSection, const QString& pKey, bool pDefault) const;

    std::unique_ptr<TIniFile32> FPlugIni;
    std::unique_ptr<TIniFile32> FOrgIni;
    std::unique_ptr<TAppRegistry> FReg;
    QStringList FAdrKeys;
    std::unique_ptr<TPluginBasketManager> FBskMan;
    std::unique_ptr<TVANTBasketDOM> FBskDOM;
    std::unique_ptr<TBasketRolvane> FRolvane;
    QWidget* FMainForm = nullptr;
    QString FSupportAddress;
    QString FReportSubject;
    // "contact"/"DBFile" as stored and the database the session started with: a stored path that named no file
    // at load is kept in the registry unless the session chose another database.
    QString FStoredDBFile;
    QString FSessionStartDB;
    bool FInitialized = false;
};

// The module's globals object; null before the globals unit is initialised and after it is finalised.
TORGGlobal* ORGGlobal();
// The same for code that cannot work without it; throws std::logic_error when there is none.
TORGGlobal& requireORGGlobal();

// The globals unit's initialisation and finalisation: the module entry keeps one in its unit order. Construction
// runs the application globals unit's set-up, creates the globals object and initialises it; destruction clears
// the module's reference first, then frees the object. One at a time per module.
class TORGGlobalUnit {
public:
    TORGGlobalUnit();
    ~TORGGlobalUnit();
    TORGGlobalUnit(const TORGGlobalUnit&) = delete;
    TORGGlobalUnit& operator=(const TORGGlobalUnit&) = delete;

private:
    std::unique_ptr<TORGGlobal> FGlobal;
};
