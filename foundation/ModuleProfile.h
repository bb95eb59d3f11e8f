#pragma once
// ModuleProfile: the per-module settings through which one implementation of the foundation units serves both
// servers. The contact manager carries an older copy of several units; every difference is a field here, chosen
// once by the server at load (setModuleProfile), never a second copy of the code. Each server links its own
// foundation, so the profile (like every unit singleton) is per module. Depends on QtCore only.

#include <QString>

enum class TModuleKind { Organizer, ContactManager };

// How the module's decimal separator is set at load.
enum class TDecimalPolicy {
    UserLocale, // the module follows the user's locale settings
    Point       // "." for the module's life unless a window of the module sets the user's separator
};

struct TModuleProfile {
    TModuleKind Kind = TModuleKind::Organizer;
    // The environment variable looked up before the command line for every switch.
    QString DebugParamVar;
    TDecimalPolicy DecimalPolicy = TDecimalPolicy::UserLocale;

    // Routines that exist only in the Organizer's copy; calling one elsewhere is a programming error.
    bool HasDebugLevelSwitch = true; // DebugLevel read from "-debugLevel"; otherwise it is 0 once read
    bool HasSwitchValue = true;      // getSwitchValue / getDebugSwitchValue
    bool HasHotKeys = true;
    bool HasTempDirOverride = true;
    bool HasMapiMail = true;         // TSendMailIO's hand-over and sendMail (else the "mailto:" sender alone)

    // Rolling file names: -1 keeps the caller's count, otherwise this many older files are always kept.
    int FixedKeptFiles = -1;

    // Message boxes.
    bool HasKeepOwnerFlag = true;   // MSGBOX_KEEP_OWNER is understood (else passed on as an ordinary bit)
    bool ErrorBoxLogsAlways = true; // the error box logs whatever the debug level (else only above 90)

    // Logger line forms.
    bool LogFoldsDuplicates = true; // duplicate folding is available
    bool LogNamesMessage = false;   // omtMessage is named "Message"
    bool LogAlwaysTypeName = false; // the plain form writes the type name and ": " even when it is empty

    // Printer index and printer report.
    bool PrinterIndexReloadsDeviceMode = false; // setPrinterIndex drops the device mode for the driver's defaults
    bool PrinterSectionDeviceCaps = true;       // the "DeviceCaps" line
    bool PrinterSectionSourceHeading = true;    // an empty line and "Paper Source" before the bins
    bool PrinterSectionHeadingColons = false;   // "Paper Sizes:" and "Resolutions:"
    int PrinterMaxNames = 0;                    // paper and source names read at most (0: all)
    int PrinterMaxResolutions = 0;              // resolutions read at most (0: all)

    static TModuleProfile organizer();
    static TModuleProfile contactManager();
};

// The module's profile; the Organizer's until a server sets its own.
const TModuleProfile& moduleProfile();
// The contact manager's copy of the units is in use.
inline bool isContactManagerModule()
{
    return moduleProfile().Kind == TModuleKind::ContactManager;
}
// Set by the server when it is loaded. Applies the decimal-separator policy to the module's format settings.
void setModuleProfile(const TModuleProfile& pProfile);

// The title of the module's own application object (captions of message boxes); the Qt application name (the
// program's name) while none is set.
QString moduleAppTitle();
void setModuleAppTitle(const QString& pTitle);
