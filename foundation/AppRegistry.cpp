/*
 * Stores typed settings, file-dialog state and binary values for one application identity in the
 * registry, and writes registry branches out as text files. All operations on the identity share
 * FRegistry and its current key, so each starts by anchoring it again through openIdentKey and
 * then opens a path relative to that key. Typed setters turn their value into text and end in
 * setSettingKey, while typed getters parse what getSettingKeyDef returns and keep the caller's
 * default when parsing fails. Company and application must both be set before use, because
 * openIdentKey otherwise reports an error and the operation gives up.
 */
#include "foundation/AppRegistry.h"

#include "foundation/AppRegistry_p.h"

#include "foundation/fDialogs.h"
#include "foundation/fParse.h"

#include "platform/registry/RegFile.h"
#include "platform/sys/filesave.h"


namespace {

// These prefixes have no leading backslash, so they resolve below the open identity key, and they
// end in one, so a name can be appended directly.
const QString kSettingsKey = QStringLiteral("Settings\\");
const QString kOSDialogKey = QStringLiteral("OSDialog\\");
const QString kRelativePrefix = QStringLiteral("..\\");

} // namespace

// The application name starts empty, so operations on the identity fail until setApplication has
// been called. Full access is requested because the same registry object reads, writes and
// deletes.
TAppRegistry::TAppRegistry(QObject* pOwner)
    : QObject(pOwner),
      FRegistry(HKEY_CURRENT_USER, KEY_ALL_ACCESS),
      FCompany(QStringLiteral("Corvath")),
      FVersion(QStringLiteral("1.0")),
      FFormsKeyName(QStringLiteral("Forms"))
{
}

TAppRegistry::~TAppRegistry() = default;

void TAppRegistry::setCompany(const QString& pValue)
{
    if (pValue != FCompany)
        FCompany = pValue;
}

// Only the text changes here; the path is rebuilt by each openIdentKey, so the next operation
// already works under the new identity.
void TAppRegistry::setApplication(const QString& pValue)
{
    if (pValue != FApplication)
        FApplication = pValue;
}

void TAppRegistry::setVersion(const QString& pValue)
{
    if (pValue != FVersion)
        FVersion = pValue;
}

// With company "A", application "B" and version "1.0" the result is "Software\A\B\1.0", or
// "Software\A\B" when unversioned or when the version is empty. There is no leading backslash;
// callers that need a path from the root add it.
QString TAppRegistry::getKeyPath(bool pVersionized) const
{
    QString path = QStringLiteral("Software\\") + FCompany + u'\\' + FApplication;
    if (pVersionized && !FVersion.isEmpty())
        path += u'\\' + FVersion;
    return path;
}

void TAppRegistry::showRegError(const QString& pText)
{
    showError(pText, 0, QStringLiteral("TAppRegistry"));
}

// The version is not checked because getKeyPath can do without it. A failure is shown to the user,
// so even a getter called too early brings up an error.
bool TAppRegistry::checkIdentKeys()
{
    if (FCompany.isEmpty() || FApplication.isEmpty()) {
        showRegError(QStringLiteral("IdentKeys not complete."));
        return false;
    }
    return true;
}

bool TAppRegistry::openIdentKey()
{
    if (!checkIdentKeys())
        return false;
    // Drops whatever key an earlier operation left open, then opens from the root. The key is
    // created if missing, so reading a setting can also create the identity key.
    FRegistry.closeKey();
    if (!FRegistry.openKey(u'\\' + getKeyPath(true), true)) {
        showRegError(QStringLiteral("Open IdentKey failed."));
        return false;
    }
    return true;
}

void TAppRegistry::notifySettingsChanged()
{
    appregistry::notifyWritten(*this);
}

// "View" becomes "Settings\View" with pRelative false; "..\Forms\Main" becomes "Forms\Main" with
// pRelative true.
QString TAppRegistry::settingsKeyPath(const QString& pSetup, bool& pRelative)
{
    pRelative = pSetup.startsWith(kRelativePrefix);
    if (!pRelative)
        return kSettingsKey + pSetup;
    // Kept below the identity key: a leading backslash would make the path absolute.
    QString rest = pSetup.mid(kRelativePrefix.size());
    while (rest.startsWith(u'\\'))
        rest.remove(0, 1);
    return rest;
}

// ---- settings ----------------------------------------------------------------------------------------------------

bool TAppRegistry::setSettingKey(const QString& pSetup, const QString& pKey, const QString& pValue)
{
    if (!openIdentKey())
        return false;
    bool relative = false;
    // Computed in its own statement because C++ does not fix the order in which arguments are
    // evaluated, and relative has to be set before it is passed below.
    const QString path = settingsKeyPath(pSetup, relative);
    return appregistry::storeIfChanged(
        *this, FRegistry.openKey(path, true), relative,
        [&] { return appregistry::holdsText(FRegistry, pKey, pValue); },
        [&] { FRegistry.writeString(pKey, pValue); });
}

// An empty result can mean a missing value or a stored empty text; hasSettingValue tells them
// apart.
QString TAppRegistry::getSettingKey(const QString& pSetup, const QString& pKey)
{
    return getSettingKeyDef(pSetup, pKey, QString());
}

QString TAppRegistry::getSettingKeyDef(const QString& pSetup, const QString& pKey, const QString& pDef)
{
    if (!openIdentKey())
        return pDef;
    // Needed only as the output argument of settingsKeyPath; reading makes no use of it.
    bool relative = false;
    // A value that is no text reads as missing.
    return appregistry::readOrDefault(
        FRegistry, [&] { return FRegistry.openKey(settingsKeyPath(pSetup, relative), false); }, pKey, pDef,
        &TRegistry::readString);
}

// pValue is left untouched on failure, and the getters rely on this by loading their default into
// it first. " 42 " gives 42, while an empty text, "12a" or "2147483648" (beyond int) fails.
bool TAppRegistry::settingTextToInt(const QString& pText, int& pValue)
{
    bool ok = false;
    const int value = pText.trimmed().toInt(&ok, 10);
    if (ok)
        pValue = value;
    return ok;
}

QString TAppRegistry::floatToSettingText(double pValue)
{
    return floatToGeneralPointStr(pValue);
}

bool TAppRegistry::setBooleanKey(const QString& pSetup, const QString& pKey, bool pValue)
{
    return setSettingKey(pSetup, pKey, pValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TAppRegistry::getBooleanKey(const QString& pSetup, const QString& pKey)
{
    return getBooleanKeyDef(pSetup, pKey, false);
}

bool TAppRegistry::getBooleanKeyDef(const QString& pSetup, const QString& pKey, bool pDef)
{
    // The default survives when the text is missing or no number. A stored "256" has a zero low
    // byte and reads as false, "-1" reads as true.
    int value = pDef ? 1 : 0;
    settingTextToInt(getSettingKeyDef(pSetup, pKey, QString()), value);
    // Only the lowest byte counts, as the stored forms of older versions did.
    return (value & 0xFF) != 0;
}

bool TAppRegistry::setIntegerKey(const QString& pSetup, const QString& pKey, int pValue)
{
    return setSettingKey(pSetup, pKey, QString::number(pValue));
}

int TAppRegistry::getIntegerKey(const QString& pSetup, const QString& pKey)
{
    return getIntegerKeyDef(pSetup, pKey, 0);
}

int TAppRegistry::getIntegerKeyDef(const QString& pSetup, const QString& pKey, int pDef)
{
    // Missing, non-numeric and out-of-range texts all end in pDef, since the empty text requested
    // as fallback does not parse either.
    int value = pDef;
    settingTextToInt(getSettingKeyDef(pSetup, pKey, QString()), value);
    return value;
}

bool TAppRegistry::setFloatKey(const QString& pSetup, const QString& pKey, double pValue)
{
    return setSettingKey(pSetup, pKey, floatToSettingText(pValue));
}

double TAppRegistry::getFloatKey(const QString& pSetup, const QString& pKey)
{
    return getFloatKeyDef(pSetup, pKey, 0.0);
}

double TAppRegistry::getFloatKeyDef(const QString& pSetup, const QString& pKey, double pDef)
{
    double value = pDef;
    // Parsed with the point settings so that texts written by setFloatKey read back the same under
    // any locale.
    tryStrToFloatTolerant(getSettingKeyDef(pSetup, pKey, QString()), value, pointFormatSettings());
    return value;
}

void TAppRegistry::getSettingKeys(const QString& pSetup, QStringList& pStrgs)
{
    if (!openIdentKey())
        return;
    if (FRegistry.openKey(kSettingsKey + pSetup, false))
        FRegistry.getValueNames(pStrgs);
    FRegistry.closeKey();
}

void TAppRegistry::getSettingNames(const QString& pSetup, QStringList& pStrgs)
{
    if (!openIdentKey())
        return;
    if (FRegistry.openKey(kSettingsKey + pSetup, false))
        FRegistry.getKeyNames(pStrgs);
    FRegistry.closeKey();
}

bool TAppRegistry::hasSettingKey(const QString& pKey)
{
    if (!openIdentKey())
        return false;
    bool relative = false;
    // Opened without creating, so asking does not bring the key into being.
    const bool result = FRegistry.openKey(settingsKeyPath(pKey, relative), false);
    FRegistry.closeKey();
    return result;
}

bool TAppRegistry::hasSettingValue(const QString& pKey, const QString& pName)
{
    if (!openIdentKey())
        return false;
    bool relative = false;
    // The value is looked up only once the settings key is open; otherwise the question would go
    // to whichever key is current.
    const bool result = FRegistry.openKey(settingsKeyPath(pKey, relative), false) && FRegistry.valueExists(pName);
    FRegistry.closeKey();
    return result;
}

bool TAppRegistry::deleteSettingsKey(const QString& pKey)
{
    if (!openIdentKey())
        return false;
    const bool result = FRegistry.deleteKey(kSettingsKey + pKey);
    FRegistry.closeKey();
    return result;
}

bool TAppRegistry::deleteSettingsValue(const QString& pKey, const QString& pValue)
{
    if (!openIdentKey())
        return false;
    bool result = true; // a missing settings key holds no such value
    if (FRegistry.openKey(kSettingsKey + pKey, false))
        result = FRegistry.deleteValue(pValue);
    FRegistry.closeKey();
    return result;
}

bool TAppRegistry::eraseKey(const QString& pKey)
{
    if (!openIdentKey())
        return false;
    // Leading backslashes are removed so the path stays below the identity key: "\Forms" deletes
    // "Forms". If nothing remains, as with "\", the call is refused rather than aimed at the
    // identity key itself, which is the job of resetAll.
    QString rel = pKey;
    while (rel.startsWith(u'\\'))
        rel.remove(0, 1);
    const bool result = !rel.isEmpty() && FRegistry.deleteKey(rel);
    FRegistry.closeKey();
    return result;
}

bool TAppRegistry::resetAll()
{
    // Checks the names without calling openIdentKey, which would create the very key to be
    // deleted. With a version set, only that version's branch goes and its siblings stay.
    if (!checkIdentKeys())
        return false;
    FRegistry.closeKey();
    return FRegistry.deleteKey(u'\\' + getKeyPath(true));
}

bool TAppRegistry::deleteKey(HKEY pRoot, const QString& pKey)
{
    // A separate registry object keeps the root and current key of FRegistry as they are.
    TRegistry reg(pRoot, KEY_ALL_ACCESS);
    return reg.deleteKey(u'\\' + pKey);
}

// ---- file dialogs (the parts without a dialog object) -----------------------------------------------------------

void TAppRegistry::setOSDialogKey(const QString& pDialog, const QString& pInitialDir, int pFilterIndex)
{
    if (!openIdentKey())
        return;
    if (!FRegistry.openKey(kOSDialogKey + pDialog, true)) {
        showRegError(appregistry::kSetDataFailed.arg(FRegistry.currentPath()));
        FRegistry.closeKey();
        return;
    }
    // Caught here so that the key is closed even when a write fails. The first value may then be
    // stored without the second, which is why getOSDialogKey asks for both.
    try {
        FRegistry.writeString(QStringLiteral("InitialDir"), pInitialDir);
        FRegistry.writeInteger(QStringLiteral("FilterIndex"), pFilterIndex);
    } catch (const ERegistryException& e) {
        showRegError(e.message());
    }
    FRegistry.closeKey();
}

TOSDialogKey TAppRegistry::getOSDialogKey(const QString& pDialog)
{
    TOSDialogKey key;
    if (!openIdentKey())
        return key;
    if (FRegistry.openKey(kOSDialogKey + pDialog, false)) {
        try {
            const QString dirName = QStringLiteral("InitialDir");
            const QString indexName = QStringLiteral("FilterIndex");
            // Half a pair counts as nothing stored. If the second read throws, InitialDir is
            // already filled, so callers have to go by Valid.
            if (FRegistry.valueExists(dirName) && FRegistry.valueExists(indexName)) {
                key.InitialDir = FRegistry.readString(dirName);
                key.FilterIndex = FRegistry.readInteger(indexName);
                key.Valid = true;
            }
        } catch (const ERegistryException&) {
            key.Valid = false;
        }
    }
    FRegistry.closeKey();
    return key;
}

// ---- streams -----------------------------------------------------------------------------------------------------

bool TAppRegistry::writeStream(const QString& pPath, const QString& pKey, const QByteArray& pStrm)
{
    if (!openIdentKey())
        return false;
    bool written = false;
    // Empty data is not written and gives false, although the key may have been created by then.
    if (FRegistry.openKey(pPath, true) && !pStrm.isEmpty()) {
        try {
            FRegistry.writeBinaryData(pKey, pStrm);
            written = true;
        } catch (const ERegistryException&) {
            written = false;
        }
    }
    FRegistry.closeKey();
    // Listeners are told after the key is closed, because they receive this store and may move its
    // current key by calling it.
    if (written)
        notifySettingsChanged();
    return written;
}

bool TAppRegistry::readStream(const QString& pPath, const QString& pName, QByteArray& pStrm)
{
    if (!openIdentKey())
        return false;
    bool result = false;
    // Type and size are checked before reading, so a missing value, a text or an empty binary
    // gives false and leaves pStrm unchanged.
    if (FRegistry.openKey(pPath, false) && FRegistry.getDataType(pName) == TRegDataType::rdBinary
        && FRegistry.getDataSize(pName) > 0) {
        try {
            pStrm = FRegistry.readBinaryData(pName);
            result = !pStrm.isEmpty();
        } catch (const ERegistryException&) {
            result = false;
        }
    }
    FRegistry.closeKey();
    return result;
}

// ---- export ------------------------------------------------------------------------------------------------------

bool TAppRegistry::exportRegistryBranch(HKEY pRoot, const QString& pRegRoot, const QString& pFileName)
{
    // Backslashes are trimmed at both ends, so "\Software\X\" and "Software\X" name the same
    // branch.
    QString branch = pRegRoot;
    while (branch.startsWith(u'\\'))
        branch.remove(0, 1);
    while (branch.endsWith(u'\\'))
        branch.chop(1);
    // One writer of the REGEDIT4 form for the whole system, so that the reg tool imports exactly what the store
    // exports (names escaped like texts, REG_EXPAND_SZ and other types as hex(N):).
    std::string text;
    // The whole text is built in memory first; if that fails, the target file has not been
    // touched.
    try {
        text = exportRegText(RegPath{pRoot, branch.toStdU16String()});
    } catch (const std::exception&) {
        return false;
    }
    // Receives the reason for a failed save, which is dropped: the caller learns only true or
    // false.
    QString why;
    return platform::sys::saveFileContents(pFileName, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                           why);
}
