/*
 * Finds translations in .mo catalogues and applies them to whole object trees. A lookup takes
 * FLock, lets firstTranslation try the domains in order and reaches each catalogue through
 * catalogueLocked, which loads it on first use and caches it by domain. translateComponent walks a
 * tree parent first; each object that is not ignored goes to its class handler or to
 * translateProperties, whose texts pass through translateRememberedOn and then componentText. The
 * walk itself must not hold FLock, because each lookup takes that non-recursive mutex. A new
 * language empties the cache, but texts already set change only when their tree is translated
 * again.
 */
#include "foundation/GetTextEngine.h"

#include "foundation/MoCatalog.h"
#include "foundation/fDialogs.h"
#include "platform/sys/process.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>

namespace {

// The string properties that hold text for the user. Anything else (object names, style sheets, input masks,
// the content of editors) is data and stays as it is.
const QSet<QByteArray>& textProperties()
{
    // Built once, on first use. The names are compared exactly, case included, with those of the
    // meta-object.
    static const QSet<QByteArray> names = {"windowTitle",  "windowIconText",  "toolTip",       "statusTip",
                                           "whatsThis",    "accessibleName",  "accessibleDescription",
                                           "text",         "title",           "placeholderText", "prefix",
                                           "suffix",       "specialValueText", "iconText"};
    return names;
}

QString moduleLocaleFolder()
{
    // The address of a static of this code leads to the module that contains the engine, which
    // need not be the host program.
    static const int anchor = 0;
    const QString module = QString::fromStdString(platform::sys::modulePath(&anchor));
    return QFileInfo(module).absolutePath() + QStringLiteral("/locale");
}

QString environmentLanguage()
{
    // The first usable variable wins, and "C" and "POSIX" count as unset: with LC_ALL=C and
    // LANG=de_DE.UTF-8 the result is "de_DE.UTF-8", which normalisedLanguage then shortens.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(name);
        // LANGUAGE can be a colon-separated list of preferences; its first entry is taken, so
        // "de:fr" gives "de".
        if (std::string_view(name) == "LANGUAGE")
            value = value.section(u':', 0, 0);
        if (!value.isEmpty() && value != QLatin1String("C") && value != QLatin1String("POSIX"))
            return value;
    }
    return QStringLiteral("en");
}

// "de-DE", "de_DE.UTF-8@euro" -> "de_DE".
QString normalisedLanguage(QString pCode)
{
    pCode = pCode.trimmed();
    // This has to come before the cutting below, since the environment's value carries encodings
    // and modifiers too.
    if (pCode.isEmpty())
        pCode = environmentLanguage();
    // Two cuts, because a modifier can follow without an encoding: "de_DE@euro" has no dot and
    // needs the second one.
    pCode = pCode.section(u'.', 0, 0).section(u'@', 0, 0);
    pCode.replace(u'-', u'_');
    return pCode;
}

// The translation of pText in the first of pFirst and then pMore whose catalogue has one; else pText itself.
// Called with the engine's lock held (pLookup is its locked lookup).
template <class Engine>
QString firstTranslation(Engine& pEngine, bool (Engine::*pLookup)(const QString&, const QString&, QString&),
                         const QString& pText, const QString& pFirst, const QStringList& pMore)
{
    // The lookup is private to the engine, so the member functions, which may name it, pass it in
    // as a pointer.
    QString result;
    if ((pEngine.*pLookup)(pFirst, pText, result))
        return result;
    // The order of pMore decides: the first domain with a translation hides those after it.
    for (const QString& domain : pMore)
        if ((pEngine.*pLookup)(domain, pText, result))
            return result;
    return pText;
}

} // namespace

TGetTextEngine& TGetTextEngine::instance()
{
    static TGetTextEngine engine;
    return engine;
}

TGetTextEngine::TGetTextEngine()
{
    // An empty code selects the environment's language until useLanguage is called. The translator
    // set below asks for instance() when it is called, so it must not run before this constructor
    // has finished.
    FLanguage = normalisedLanguage(QString());
    // The message boxes' words ("Error", "Warning", ...) are class-library texts.
    setMsgDlgTranslator([](const QString& pText) { return TGetTextEngine::instance().resourceString(pText); });
}

TGetTextEngine::~TGetTextEngine() = default;

// ---- lookups

const TMoCatalog* TGetTextEngine::catalogueLocked(const QString& pDomain)
{
    // A found entry may hold a null pointer, which stands for a catalogue that could not be loaded
    // before.
    auto it = FCatalogues.find(pDomain);
    if (it != FCatalogues.end())
        return it.value().get();
    // Folder and language are read only when a domain is loaded, so whoever changes either has to
    // clear FCatalogues.
    const QString folder = FLocaleFolder.isEmpty() ? moduleLocaleFolder() : FLocaleFolder;
    // The full code is tried before the bare language: "de_DE" gives the list "de_DE", "de". The
    // first file that loads is used alone; the two are not merged.
    QStringList languages{FLanguage};
    if (FLanguage.contains(u'_'))
        languages.append(FLanguage.section(u'_', 0, 0));
    std::shared_ptr<TMoCatalog> catalogue;
    for (const QString& language : std::as_const(languages)) {
        // A new object for each attempt keeps anything left by a failed load out of the next one.
        auto candidate = std::make_shared<TMoCatalog>();
        if (candidate->loadFromFile(QStringLiteral("%1/%2/LC_MESSAGES/%3.mo").arg(folder, language, pDomain))) {
            catalogue = candidate;
            break;
        }
    }
    // A missing catalogue is remembered too, so it is not searched for on every lookup.
    FCatalogues.insert(pDomain, catalogue);
    // FCatalogues keeps the ownership. The pointer holds until the cache is cleared, so it must be
    // used under the same lock.
    return catalogue.get();
}

bool TGetTextEngine::lookupLocked(const QString& pDomain, const QString& pText, QString& pResult)
{
    const TMoCatalog* catalogue = catalogueLocked(pDomain);
    return catalogue && catalogue->lookup(pText, pResult);
}

QString TGetTextEngine::gettext(const QString& pText)
{
    // In a gettext catalogue the empty text is the key of the header entry, so looking it up could
    // return the catalogue's metadata.
    if (pText.isEmpty())
        return pText;
    std::lock_guard guard(FLock);
    return firstTranslation(*this, &TGetTextEngine::lookupLocked, pText, FDefaultDomain, QStringList());
}

QString TGetTextEngine::dgettext(const QString& pDomain, const QString& pText)
{
    if (pText.isEmpty())
        return pText;
    std::lock_guard guard(FLock);
    return firstTranslation(*this, &TGetTextEngine::lookupLocked, pText, pDomain, QStringList());
}

QString TGetTextEngine::resourceString(const QString& pText)
{
    if (pText.isEmpty())
        return pText;
    std::lock_guard guard(FLock);
    return firstTranslation(*this, &TGetTextEngine::lookupLocked, pText, FDefaultDomain, FResourceDomains);
}

QString TGetTextEngine::componentText(const QString& pText)
{
    if (pText.isEmpty())
        return pText;
    std::lock_guard guard(FLock);
    return firstTranslation(*this, &TGetTextEngine::lookupLocked, pText, FDefaultDomain, FComponentDomains);
}

// ---- configuration

void TGetTextEngine::textDomain(const QString& pDomain)
{
    std::lock_guard guard(FLock);
    // Loaded catalogues can stay, since they are cached by domain name and not by role.
    FDefaultDomain = pDomain;
}

QString TGetTextEngine::defaultDomain() const
{
    std::lock_guard guard(FLock);
    return FDefaultDomain;
}

void TGetTextEngine::addDomainForResourceString(const QString& pDomain)
{
    std::lock_guard guard(FLock);
    // The list order is the search order; a domain added again keeps its first place.
    if (!FResourceDomains.contains(pDomain))
        FResourceDomains.append(pDomain);
}

void TGetTextEngine::addDomainForComponent(const QString& pDomain)
{
    std::lock_guard guard(FLock);
    if (!FComponentDomains.contains(pDomain))
        FComponentDomains.append(pDomain);
}

void TGetTextEngine::useLanguage(const QString& pLanguageCode)
{
    std::lock_guard guard(FLock);
    FLanguage = normalisedLanguage(pLanguageCode);
    // The cache key does not contain the language, so old entries would go on answering in the
    // previous one.
    FCatalogues.clear();
}

QString TGetTextEngine::language() const
{
    std::lock_guard guard(FLock);
    return FLanguage;
}

void TGetTextEngine::setLocaleFolder(const QString& pFolder)
{
    std::lock_guard guard(FLock);
    FLocaleFolder = pFolder;
    FCatalogues.clear();
}

QString TGetTextEngine::localeFolder() const
{
    std::lock_guard guard(FLock);
    return FLocaleFolder.isEmpty() ? moduleLocaleFolder() : FLocaleFolder;
}

void TGetTextEngine::registerClassHandler(const QByteArray& pClassName, THandler pHandler)
{
    // A second handler for the same class name replaces the first.
    FHandlers.insert(pClassName, std::move(pHandler));
}

void TGetTextEngine::ignoreClass(const QByteArray& pClassName) { FIgnoredClasses.insert(pClassName); }

void TGetTextEngine::ignoreClassProperty(const QByteArray& pClassName, const QByteArray& pPropertyName)
{
    FIgnoredProperties[pClassName].insert(pPropertyName);
}

// ---- object trees

bool TGetTextEngine::isIgnoredClass(const QObject* pObject) const
{
    // The marker is the engine's own object and carries no text for the user.
    if (qobject_cast<const TGnuGettextComponentMarker*>(pObject))
        return true;
    // By name: an ignored class need not be known to this module (the picture tray's items).
    for (const QByteArray& name : FIgnoredClasses)
        if (pObject->inherits(name.constData()))
            return true;
    return false;
}

bool TGetTextEngine::isIgnoredProperty(const QObject* pObject, const QByteArray& pProperty) const
{
    // What the user typed into a line edit is data, never a text of the form.
    if (pProperty == "text" && pObject->inherits("QLineEdit"))
        return true;
    // Going up through the base classes lets an entry for a base class cover its descendants:
    // "toolTip" ignored for QWidget is ignored for a QPushButton as well.
    for (const QMetaObject* m = pObject->metaObject(); m; m = m->superClass()) {
        const auto it = FIgnoredProperties.constFind(m->className());
        if (it != FIgnoredProperties.constEnd() && it->contains(pProperty))
            return true;
    }
    return false;
}

const TGetTextEngine::THandler* TGetTextEngine::handlerFor(const QObject* pObject) const
{
    // The most derived class with a handler wins.
    for (const QMetaObject* m = pObject->metaObject(); m; m = m->superClass()) {
        // The result points into FHandlers, so it must be used before that table changes.
        const auto it = FHandlers.constFind(m->className());
        if (it != FHandlers.constEnd())
            return &it.value();
    }
    return nullptr;
}

QString TGetTextEngine::translateRemembered(QVariant& pOriginal, QVariant& pTranslated, const QString& pCurrent,
                                            const TTranslate& pTranslate)
{
    // With "Save" shown as "Speichern", a later call finds the current text equal to pTranslated
    // and keeps "Save" as the source. Had the program set "Open" meanwhile, the texts would differ
    // and "Open" would become the new original. An invalid pOriginal marks the first visit.
    if (!pOriginal.isValid() || pCurrent != pTranslated.toString())
        pOriginal = pCurrent;
    const QString original = pOriginal.toString();
    const QString translated =
        original.isEmpty() ? original : (pTranslate ? pTranslate(original) : componentText(original));
    // Stored even when no translation was found, because the next call compares the current text
    // with it.
    pTranslated = translated;
    return translated;
}

QString TGetTextEngine::translateRememberedOn(QObject* pObject, const QByteArray& pSlot, const QString& pCurrent,
                                              const TTranslate& pTranslate)
{
    // translateProperties tests for the same "qzvOrig:" prefix, so the two places have to change
    // together. A dynamic property not yet set reads as an invalid QVariant, which
    // translateRemembered takes for the first visit.
    const QByteArray originalName = "qzvOrig:" + pSlot;
    const QByteArray translatedName = "qzvDone:" + pSlot;
    QVariant original = pObject->property(originalName.constData());
    QVariant translated = pObject->property(translatedName.constData());
    const QString result = translateRemembered(original, translated, pCurrent, pTranslate);
    pObject->setProperty(originalName.constData(), original);
    pObject->setProperty(translatedName.constData(), translated);
    return result;
}

void TGetTextEngine::translateProperties(QObject* pObject)
{
    const QMetaObject* meta = pObject->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = property.name();
        if (property.metaType().id() != QMetaType::QString || !property.isWritable() || !property.isReadable() ||
            !textProperties().contains(name) || isIgnoredProperty(pObject, name))
            continue;
        const QString current = property.read(pObject).toString();
        // An empty text that never had an original needs no memory.
        if (current.isEmpty() && !pObject->property(("qzvOrig:" + name).constData()).isValid())
            continue;
        const QString translated = translateRememberedOn(pObject, name, current);
        // Writing only a changed text spares the object needless setter calls and change signals.
        if (translated != current)
            property.write(pObject, translated);
    }
}

void TGetTextEngine::translateTree(QObject* pObject)
{
    // Ignoring a class covers the object itself only; its children are still visited below.
    if (!isIgnoredClass(pObject)) {
        // A handler replaces the property pass, so one that wants both calls translateProperties
        // itself. It runs without FLock and may therefore call the lookups.
        if (const THandler* handler = handlerFor(pObject))
            (*handler)(pObject);
        else
            translateProperties(pObject);
    }
    // A copy: translating may create or remove children (the marker, internal widgets).
    const QObjectList children = pObject->children();
    for (QObject* child : children)
        translateTree(child);
}

void TGetTextEngine::translateComponent(QObject* pRoot)
{
    if (!pRoot)
        return;
    translateTree(pRoot);
    // One marker is enough, so a repeated translation leaves the existing one in place.
    for (QObject* child : pRoot->children())
        if (qobject_cast<TGnuGettextComponentMarker*>(child))
            return;
    // Owned by pRoot through the Qt parent relation and deleted with it.
    new TGnuGettextComponentMarker(pRoot);
}
