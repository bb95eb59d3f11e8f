#pragma once
// AppRegistry: TAppRegistry, the store through which both servers keep per-user settings under HKEY_CURRENT_USER.
// One store names one application identity (company, application, optional version); every operation opens the
// identity key "Software\<Company>\<Application>[\<Version>]" first and works below it: window placement under the
// forms key, file-dialog state under "OSDialog\", typed settings under "Settings\" (or a path relative to the
// identity key when the setup name begins with "..\"), binary streams, and an export of any branch as REGEDIT4 text.
// Writers compare before they write and notify SettingsChanged_DP only after a real write.
//
// Used by the Organizer's globals, controller and dialogs and by the contact manager's main window (which uses a
// subset with the same behaviour). Depends on the registry stand-in, QtCore and the foundation's cDispatch,
// fDialogs and fParse; the window and file-dialog operations live in AppRegistryForms.cpp, the only part that
// touches Qt Widgets. Called on the user-interface thread only: the one accessor and its current key are not
// protected.
//
// Text forms of typed settings (fixed: stored files and the other server read them): Boolean "0"/"1", Integer in
// decimal, Float in general format with "." whatever the locale.

#include "foundation/RegistryAccess.h"
#include "foundation/cDispatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// Window states as stored in "State" (the class library's values).
enum TWindowStateValue { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// Stored placement of a form: pixels in screen coordinates of the window's client geometry.
struct TFormKey {
    bool Valid = false;
    int MonitorNum = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = wsNormal;
};

struct TOSDialogKey {
    bool Valid = false;
    QString InitialDir;
    int FilterIndex = 0;
};

using TSettingsDispatcher = TDispatcher<void*>;

// A form whose dynamic property of this name is true is placed in the middle of the screen when no placement is
// stored (the class library's "screen centre" position).
inline constexpr const char* kScreenCenterProperty = "screenCenter";

class TAppRegistry : public QObject {
public:
    explicit TAppRegistry(QObject* pOwner = nullptr);
    ~TAppRegistry() override;

    const QString& Company() const { return FCompany; }
    void setCompany(const QString& pValue);
    const QString& Application() const { return FApplication; }
    void setApplication(const QString& pValue);
    const QString& Version() const { return FVersion; }
    void setVersion(const QString& pValue);
    const QString& FormsKeyName() const { return FFormsKeyName; }
    void setFormsKeyName(const QString& pValue) { FFormsKeyName = pValue; }
    // Listeners receive the store itself.
    TSettingsDispatcher& SettingsChanged_DP() { return FSettingsChanged_DP; }
    TRegistry& Registry() { return FRegistry; }

    // Identity and keys.
    QString getKeyPath(bool pVersionized) const;
    bool checkIdentKeys();
    bool openIdentKey();
    void showRegError(const QString& pText);

    // Form placement; an empty pName stands for the form's class name.
    void setFormKey(QWidget* pForm, const QString& pName = QString());
    TFormKey getFormKey(QWidget* pForm, const QString& pName = QString());
    bool applyFormKey(QWidget* pForm, const TFormKey& pFormKey);
    bool applyFormKey(QWidget* pForm, const QString& pName = QString());
    bool showForm(QWidget* pForm, const QString& pName = QString());
    bool applyWindowPlacement(QWidget* pForm, const QString& pName, bool pShow);
    void setWindowPlacement(QWidget* pForm, bool pHidden, const QString& pName = QString());

    // Values of a form, below the forms key + the form's class name. The setters return false when the value
    // could not be stored.
    bool setFormSettingKey(QWidget* pForm, const QString& pKey, const QString& pValue);
    bool setFormIntegerKey(QWidget* pForm, const QString& pKey, int pValue);
    bool setFormBooleanKey(QWidget* pForm, const QString& pKey, bool pValue);
    QString getFormSettingKey(QWidget* pForm, const QString& pKey);
    QString getFormSettingKeyDef(QWidget* pForm, const QString& pKey, const QString& pDef);
    int getFormIntegerKey(QWidget* pForm, const QString& pKey);
    int getFormIntegerKeyDef(QWidget* pForm, const QString& pKey, int pDef);
    bool getFormBooleanKey(QWidget* pForm, const QString& pKey);
    bool getFormBooleanKeyDef(QWidget* pForm, const QString& pKey, bool pDef);

    // File dialogs, below "OSDialog\" + name. FilterIndex counts from 1, as the dialogs' filter lists do.
    void setOSDialogKey(const QString& pDialog, const QString& pInitialDir, int pFilterIndex);
    void setOSDialogKey(const QString& pDialogKey, QFileDialog* pDialog);
    bool getOSDialogKey(const QString& pDialogKey, QFileDialog* pDialog);
    TOSDialogKey getOSDialogKey(const QString& pDialog);

    // Settings. The setters return false when the value could not be stored (no identity, key or value not
    // writable); true also when the stored text was already the same.
    bool setSettingKey(const QString& pSetup, const QString& pKey, const QString& pValue);
    QString getSettingKey(const QString& pSetup, const QString& pKey);
    QString getSettingKeyDef(const QString& pSetup, const QString& pKey, const QString& pDef);
    bool setBooleanKey(const QString& pSetup, const QString& pKey, bool pValue);
    bool getBooleanKey(const QString& pSetup, const QString& pKey);
    bool getBooleanKeyDef(const QString& pSetup, const QString& pKey, bool pDef);
    bool setIntegerKey(const QString& pSetup, const QString& pKey, int pValue);
    int getIntegerKey(const QString& pSetup, const QString& pKey);
    int getIntegerKeyDef(const QString& pSetup, const QString& pKey, int pDef);
    bool setFloatKey(const QString& pSetup, const QString& pKey, double pValue);
    double getFloatKey(const QString& pSetup, const QString& pKey);
    double getFloatKeyDef(const QString& pSetup, const QString& pKey, double pDef);
    // Value names / subkey names of "Settings\" + pSetup; the list is left as it was when the key is missing.
    void getSettingKeys(const QString& pSetup, QStringList& pStrgs);
    void getSettingNames(const QString& pSetup, QStringList& pStrgs);
    bool hasSettingKey(const QString& pKey);
    bool hasSettingValue(const QString& pKey, const QString& pName);
    bool deleteSettingsKey(const QString& pKey);
    bool deleteSettingsValue(const QString& pKey, const QString& pValue);
    bool eraseKey(const QString& pKey);
    bool resetAll();
    // Any key below any root, with everything below it; leaves the store's identity alone.
    bool deleteKey(HKEY pRoot, const QString& pKey);

    // Binary values at a path relative to the identity key.
    bool writeStream(const QString& pPath, const QString& pKey, const QByteArray& pStrm);
    // pStrm receives exactly the value's bytes.
    bool readStream(const QString& pPath, const QString& pName, QByteArray& pStrm);

    // The branch pRoot\pRegRoot as a REGEDIT4 file (UTF-8, CR LF), written to a temporary name and renamed into
    // place; false when the file could not be written.
    bool exportRegistryBranch(HKEY pRoot, const QString& pRegRoot, const QString& pFileName);

    // The text forms of typed settings.
    static QString floatToSettingText(double pValue);
    static bool settingTextToInt(const QString& pText, int& pValue);

private:
    // "Settings\" + pSetup, or the rest of a "..\" setup name; relative to the identity key.
    static QString settingsKeyPath(const QString& pSetup, bool& pRelative);
    QString formKeyPath(QWidget* pForm, const QString& pName) const;
    bool openFormValueKey(QWidget* pForm, bool pCanCreate);
    void notifySettingsChanged();

    TRegistry FRegistry;
    QString FCompany;
    QString FApplication;
    QString FVersion;
    QString FFormsKeyName;
    TSettingsDispatcher FSettingsChanged_DP;
};
