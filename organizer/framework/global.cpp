#include "organizer/framework/global.h"

#include "foundation/AppRegistry.h"
#include "foundation/ExceptDlg.h"
#include "foundation/DelimitedText.h"
#include "foundation/IniFiles32.h"
#include "foundation/ModuleProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/cSystem.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileUtils.h"
#include "foundation/qzvGetText.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "typelibs/Rolvane_TLB.h"

#include <QFileInfo>
#include <QSet>

#include <stdexcept>

namespace {

const QString kCompany = QStringLiteral("Corvath");
const QString kAppSubFolder = QStringLiteral("VANT-ORG");
const QString kAppKey = QStringLiteral("T-ORG");
const QString kPlugIniName = QStringLiteral("plugin.ini");
const QString kOrgIniName = QStringLiteral("organizer.ini");
const QString kDefaultVersion = QStringLiteral("1.0");
const QString kDefaultParentWndText = QStringLiteral("tKal.basket");
// Where error reports go unless organizer.ini names another address.
const QString kBuiltInSupportAddress = QStringLiteral("support@corvath.example");
const QString kContactSetup = QStringLiteral("contact");
const QString kDBFileKey = QStringLiteral("DBFile");
const QString kLanguageValue = QStringLiteral("Language");

struct TKnownKey {
    const QString& Key;
    Rolvane::AddressType Type;
};

// The default keys in tab order, with the address type the contact manager delivers for each.
const TKnownKey kKnownKeys[] = {
    {ContactKeys::account, Rolvane::atOffer},
    {ContactKeys::invoice, Rolvane::atInvoice},
    {ContactKeys::shipping, Rolvane::atDelivery},
    {ContactKeys::confirmation, Rolvane::atConfirmation},
    {ContactKeys::advisory, Rolvane::atAdvisory},
    {ContactKeys::assembly, Rolvane::atAssembly},
};

TORGGlobal* g_ORGGlobal = nullptr;

// An INI file that exists but cannot be read counts as a missing one, after a message: the module is being
// loaded, and an exception here would take the host process with it.
std::unique_ptr<TIniFile32> openIni(const QString& pPath)
{
    try {
        return TIniFile32::CreateCached(pPath, true, false);
    } catch (const EFileStreamError&) {
        handleFileException(std::current_exception(), false);
    }
    auto empty = TIniFile32::CreateCached(QString(), true, false);
    empty->setFileName(pPath);
    return empty;
}

bool isExistingFile(const QString& pPath)
{
    return !pPath.isEmpty() && QFileInfo(pPath).isFile();
}

} // namespace

TORGGlobal::TORGGlobal()
{
    setAppSubFolder(kAppSubFolder);
    FAppName = moduleAppTitle();
    AppVersion.Major = 2;
    FPlugIni = openIni(InitDir() + kPlugIniName);
    FOrgIni = openIni(InitDir() + kOrgIniName);
    FReg = std::make_unique<TAppRegistry>();
    FBskDOM = std::make_unique<TVANTBasketDOM>(kAppKey);
    FBskMan = std::make_unique<TPluginBasketManager>();
    FRolvane = std::make_unique<TBasketRolvane>();
    FRolvane->setBasketDOM(FBskDOM.get());
}

TORGGlobal::~TORGGlobal()
{
    if (FInitialized) {
        // At unload nobody can take an exception: a setting that cannot be stored is reported and the unload
        // goes on.
        try {
            const QString active = FRolvane->Database();
            // A path that named no file at load (a share that is offline) stays stored unless another was chosen.
            const QString stored = active == FSessionStartDB ? FStoredDBFile : active;
            FReg->setSettingKey(kContactSetup, kDBFileKey, stored);
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
    // The list and its contact-manager object go while COM and the contact manager's module are still loaded;
    // nothing of the list may outlive this module.
    FRolvane.reset();
    FPlugIni.reset();
    FOrgIni.reset();
    FReg.reset();
    FAdrKeys.clear();
    FBskDOM.reset();
    FBskMan->destroyBasket();
    FBskMan.reset();
}

void TORGGlobal::init()
{
    FSupportAddress = FOrgIni->ReadString(OrgIni::Init, OrgIni::SupportMailAV, kBuiltInSupportAddress);

    FAppName = FPlugIni->ReadString(OrgIni::Init, OrgIni::Title, moduleAppTitle());
    setModuleAppTitle(FAppName);
    FReg->setApplication(FAppName);
    FReg->setVersion(FPlugIni->ReadString(OrgIni::Init, OrgIni::Version, kDefaultVersion));
    FReg->setCompany(kCompany);

    AppVersion.setAppVersion(FPlugIni->ReadString(OrgIni::Init, OrgIni::ReleaseVersion, kDefaultVersion));
    FReportSubject = AppVersion.printVersion(FAppName, u' ');
    // The bug report sends to these.
    setSupportAddress(FSupportAddress);
    setReportSubject(FReportSubject);

    setLangStr(FPlugIni->ReadString(OrgIni::Init, OrgIni::Language, getUILanguage()));
    writeLanguageValue();

    FRolvane->setRegRoot(FReg->getKeyPath(true));
    FRolvane->setLanguage(LangStr());

    readAdrKeys();
    buildContacts();
    loadDatabase();
    FInitialized = true;
}

void TORGGlobal::writeLanguageValue()
{
    // Without an application name the key would be "Software\Corvath\Settings", which belongs to nobody.
    if (FAppName.isEmpty())
        return;
    // Written at every load, also when unchanged: other programs of the installation read the plug-in's language
    // from here. A plain write, not the store's compare-before-write, and without the version segment.
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.openKey(QStringLiteral("\\Software\\") + kCompany + u'\\' + FAppName + QStringLiteral("\\Settings"), true))
        reg.writeString(kLanguageValue, LangStr());
    else
        appLog(QStringLiteral("The language could not be written to the registry."), omtWarning);
}

void TORGGlobal::readAdrKeys()
{
    const QString defaults = joinDelimitedText(defaultAdrKeys(), u',');
    const QStringList given = splitDelimitedText(FOrgIni->ReadString(OrgIni::Options, OrgIni::AdrKeys, defaults), u',');
    // Each key names an element of the project's document tree and a registry key, and the list may hold every
    // contact once: the document finds elements without regard to case, so keys differing only in case would
    // share one element, and the two fixed contacts are always added after the list.
    QSet<QString> seen{ContactKeys::dealer, ContactKeys::consultant};
    FAdrKeys.clear();
    for (const QString& entry : given) {
        const QString key = entry.trimmed();
        if (key.isEmpty())
            continue;
        const QString folded = key.toLower();
        if (!TBaseContactItem::isStorableKey(key) || seen.contains(folded)) {
            appLog(QStringLiteral("organizer.ini: contact key '%1' of AdrKeys is ignored").arg(key), omtWarning);
            continue;
        }
        seen.insert(folded);
        FAdrKeys.append(key);
    }
    if (FAdrKeys.isEmpty()) {
        appLog(QStringLiteral("organizer.ini: AdrKeys holds no usable contact key, the default keys are used"),
               omtWarning);
        FAdrKeys = defaultAdrKeys();
    }
}

void TORGGlobal::buildContacts()
{
    for (const QString& key : std::as_const(FAdrKeys)) {
        TBaseContactItem* item = FRolvane->addContact(key);
        const int type = addressTypeOf(key);
        if (type >= 0)
            item->setContactType(type);
    }
    for (const QString& key : {ContactKeys::dealer, ContactKeys::consultant}) {
        TBaseContactItem* item = FRolvane->addContact(key);
        item->setFixedContact(true);
        item->setDeviantContact(true);
    }
}

void TORGGlobal::loadDatabase()
{
    FStoredDBFile = FReg->getSettingKeyDef(kContactSetup, kDBFileKey, QString());
    FSessionStartDB = isExistingFile(FStoredDBFile) ? FStoredDBFile : QString();
    if (FSessionStartDB != FStoredDBFile)
        appLog(QStringLiteral("The contact database \"%1\" is not there; none is used in this session.")
                   .arg(FStoredDBFile),
               omtWarning);
    FRolvane->setDatabase(FSessionStartDB);
}

QString TORGGlobal::AdrKeysText() const
{
    return joinDelimitedText(FAdrKeys, u',');
}

HWND TORGGlobal::getXQBWindow() const
{
    return FBskMan->getXQBWindow(FOrgIni->ReadString(OrgIni::Init, OrgIni::ParentWndText, kDefaultParentWndText));
}

bool TORGGlobal::readBool(const QString& pSection, const QString& pKey, bool pDefault) const
{
    const QString value = FOrgIni->ReadString(pSection, pKey, QString()).trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return FOrgIni->ReadBool(pSection, pKey, pDefault);
}

bool TORGGlobal::AppendXQBFile() const
{
    return readBool(OrgIni::SendTo, OrgIni::AppendXQBFile, true);
}

bool TORGGlobal::AppendSOXFile() const
{
    return readBool(OrgIni::SendTo, OrgIni::AppendSOXFile, false);
}

QString TORGGlobal::FixedToAddress() const
{
    return FOrgIni->ReadString(OrgIni::SendTo, OrgIni::fixedToAddress, QString());
}

QString TORGGlobal::FixedSubject() const
{
    return FOrgIni->ReadString(OrgIni::SendTo, OrgIni::fixedSubject, QString());
}

int TORGGlobal::addressTypeOf(const QString& pKey)
{
    for (const TKnownKey& known : kKnownKeys)
        if (known.Key == pKey)
            return known.Type;
    return -1;
}

QStringList TORGGlobal::defaultAdrKeys()
{
    QStringList keys;
    for (const TKnownKey& known : kKnownKeys)
        keys.append(known.Key);
    return keys;
}

// ---- the module's reference

TORGGlobal* ORGGlobal()
{
    return g_ORGGlobal;
}

TORGGlobal& requireORGGlobal()
{
    if (!g_ORGGlobal)
        throw std::logic_error("The Organizer's globals are not there.");
    return *g_ORGGlobal;
}

TORGGlobalUnit::TORGGlobalUnit()
{
    if (g_ORGGlobal)
        throw std::logic_error("The Organizer's globals exist already.");
    initializeGlobalUnit();
    FGlobal = std::make_unique<TORGGlobal>();
    FGlobal->init();
    g_ORGGlobal = FGlobal.get();
}

TORGGlobalUnit::~TORGGlobalUnit()
{
    g_ORGGlobal = nullptr;
    FGlobal.reset();
}
