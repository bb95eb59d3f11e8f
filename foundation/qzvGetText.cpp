/*
 * Passes translation calls on to the single TGetTextEngine instance and works out which language
 * the host installation uses. The search runs from the executable's folder to the start-up
 * configuration, then to the locale file it names, and last to the registry. Each step answers a
 * failure with an empty text or a default instead of an exception, so the next one can take over.
 * The language found is only returned; useLanguage must be called to apply it.
 */
#include "foundation/qzvGetText.h"

#include "foundation/GetTextEngine.h"
#include "foundation/IniFiles32.h"
#include "foundation/IniText_p.h"
#include "foundation/ModuleProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/qzvGetText_p.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

QString translateText(const QString& pText) { return TGetTextEngine::instance().gettext(pText); }

QString translateTextInDomain(const QString& pDomain, const QString& pText)
{
    return TGetTextEngine::instance().dgettext(pDomain, pText);
}

QString translateResourceString(const QString& pText) { return TGetTextEngine::instance().resourceString(pText); }

void registerClassHandler(const char* pClassName, TTranslatorHandler pHandler)
{
    TGetTextEngine::instance().registerClassHandler(pClassName, std::move(pHandler));
}

void ignoreClass(const char* pClassName) { TGetTextEngine::instance().ignoreClass(pClassName); }

void ignoreClassProperty(const char* pClassName, const char* pPropertyName)
{
    TGetTextEngine::instance().ignoreClassProperty(pClassName, pPropertyName);
}

void addTextDomain(const QString& pDomain)
{
    // The module kind is read at the moment of the call, so the module profile must be settled
    // before domains are added.
    TGetTextEngine& engine = TGetTextEngine::instance();
    engine.addDomainForResourceString(pDomain);
    // The contact manager's copy searches its added domains for class-library texts only.
    if (moduleProfile().Kind != TModuleKind::ContactManager)
        engine.addDomainForComponent(pDomain);
}

void setTextDomain(const QString& pDomain) { TGetTextEngine::instance().textDomain(pDomain); }

void useLanguage(const QString& pLanguageCode) { TGetTextEngine::instance().useLanguage(pLanguageCode); }

QString hostExecutableFolder()
{
    // The link names the program of the running process, not this module. An executable
    // "/opt/app/bin/host" gives "/opt/app/bin/", with the closing slash that callers can append
    // to; an unreadable link gives an empty text.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QString();
    return QString::fromStdString(exe.parent_path().string()) + u'/';
}

namespace {

// The locale named by the installation's start-up configuration; "default" when it names none.
QString configuredLocale(const QString& pFolder)
{
    const QString fallback = QStringLiteral("default");
    const QString config = pFolder + QStringLiteral("etc/startup/default.cfg");
    // A missing file is no error: the name "default" is used, so the search goes on with
    // default.loc.
    if (!QFileInfo(config).isFile())
        return fallback;
    try {
        TIniFile32 ini(config);
        return ini.ReadString(QString(), QStringLiteral("app.framework.locale"), fallback);
    } catch (...) {
        // A configuration that cannot be read counts as one that names no locale.
        return fallback;
    }
}

// The first language listed by the locale file; empty when the file or its list is missing or empty.
QString localeFileLanguage(const QString& pFolder, const QString& pLocale)
{
    // The name comes from a file: it may only name a file inside etc/locale.
    if (pLocale.isEmpty() || pLocale.contains(u'/') || pLocale == QLatin1String(".."))
        return QString();
    QFile file(pFolder + QStringLiteral("etc/locale/") + pLocale + QStringLiteral(".loc"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // decodeText needs somewhere to report the encoding it found; only the decoded text is used
    // here.
    TTextEncoding encoding;
    const QString text = decodeText(file.readAll(), encoding);
    const QLatin1String tag("<languages>");
    const qsizetype at = text.indexOf(tag);
    if (at < 0)
        return QString();
    // For "<languages>de;en</languages>" the rest is "de;en</languages>", the list "de;en" and the
    // result "de". Without a later "<", indexOf gives -1 and left(-1) keeps the whole rest. An
    // empty list gives an empty text, which sends the caller on to the registry.
    const QString rest = text.mid(at + tag.size());
    const QString list = rest.left(rest.indexOf(u'<'));
    return list.section(u';', 0, 0);
}

QString registryLanguage()
{
    // A missing key and a failing registry both give an empty text, so callers cannot tell them
    // apart.
    try {
        TRegistry registry(HKEY_CURRENT_USER, KEY_READ);
        if (!registry.openKeyReadOnly(QStringLiteral("Software\\Corvath\\VANT-RS\\Settings")))
            return QString();
        return registry.readString(QStringLiteral("Language"));
    } catch (...) {
        return QString();
    }
}

} // namespace

QString getUILanguageIn(const QString& pExeFolder)
{
    // The slash is added before the test, so "/opt/app/bin" becomes "/opt/app/bin/" and, with the
    // last 4 characters removed, "/opt/app/". The slash in front of "bin" keeps a folder such as
    // "/opt/robin/" whole.
    QString folder = pExeFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Only a trailing bin folder stands for the installation's parent; the folder keeps its case.
    if (folder.endsWith(QLatin1String("/bin/"), Qt::CaseInsensitive))
        folder.chop(4);
    const QString locale = configuredLocale(folder);
    // The locale file wins over the registry, which is asked only when the file yields no
    // language.
    const QString fromFile = localeFileLanguage(folder, locale);
    if (!fromFile.isEmpty())
        return fromFile;
    return registryLanguage();
}

QString getUILanguage() { return getUILanguageIn(hostExecutableFolder()); }
