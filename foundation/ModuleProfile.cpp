/*
 * Holds the module's active profile and application title in function-local statics and builds the
 * two ready-made profiles. Setting a profile also changes the module's decimal separator, so it
 * has an effect beyond the stored fields.
 */
#include "foundation/ModuleProfile.h"

#include "foundation/FormatSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Built on first use, so code that runs during static initialisation already gets a complete
// Organizer profile.
TModuleProfile& profileSlot()
{
    static TModuleProfile profile = TModuleProfile::organizer();
    return profile;
}

QString& titleSlot()
{
    static QString title;
    return title;
}

} // namespace

TModuleProfile TModuleProfile::organizer()
{
    TModuleProfile p;
    p.Kind = TModuleKind::Organizer;
    p.DebugParamVar = QStringLiteral("QZV_DEBUG_PARAM");
    p.DecimalPolicy = TDecimalPolicy::UserLocale;
    return p;
}

// Fields not set here keep the defaults from the struct, which are the Organizer's values. A new
// field needs a line here whenever its default does not suit this module.
TModuleProfile TModuleProfile::contactManager()
{
    TModuleProfile p;
    p.Kind = TModuleKind::ContactManager;
    p.DebugParamVar = QStringLiteral("INT_DEBUG_PARAM");
    p.DecimalPolicy = TDecimalPolicy::Point;
    p.HasDebugLevelSwitch = false;
    p.HasSwitchValue = false;
    p.HasHotKeys = false;
    p.HasTempDirOverride = false;
    p.HasMapiMail = false;
    p.FixedKeptFiles = 9;
    p.HasKeepOwnerFlag = false;
    p.ErrorBoxLogsAlways = false;
    p.LogFoldsDuplicates = false;
    p.LogNamesMessage = true;
    p.LogAlwaysTypeName = true;
    p.PrinterIndexReloadsDeviceMode = true;
    p.PrinterSectionDeviceCaps = false;
    p.PrinterSectionSourceHeading = false;
    p.PrinterSectionHeadingColons = true;
    p.PrinterMaxNames = 100;
    p.PrinterMaxResolutions = 25;
    return p;
}

// The reference is to the live object: a later setModuleProfile changes what a kept reference
// shows.
const TModuleProfile& moduleProfile()
{
    return profileSlot();
}

void setModuleProfile(const TModuleProfile& pProfile)
{
    profileSlot() = pProfile;
    switch (pProfile.DecimalPolicy) {
    case TDecimalPolicy::UserLocale:
        resetModuleFormatSettings();
        break;
    case TDecimalPolicy::Point:
        // Only the separator is changed; the other format settings keep their current values.
        moduleFormatSettings().DecimalSeparator = u'.';
        break;
    }
}

// The sources are tried in order: the title that was set, Qt's application name, then the running
// executable. The last drops the directory and the final suffix, so "/usr/bin/tool.bin" gives
// "tool".
QString moduleAppTitle()
{
    const QString& title = titleSlot();
    if (!title.isEmpty())
        return title;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationName();
    // A console program without an application object: the program's name, as Qt would have taken it.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).completeBaseName();
}

void setModuleAppTitle(const QString& pTitle)
{
    titleSlot() = pTitle;
}
