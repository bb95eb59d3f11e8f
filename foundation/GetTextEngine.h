#pragma once
// GetTextEngine: the module's translation engine, in place of the class library's gettext engine. It holds the
// language, the default text domain, the domains searched for class-library texts and for form texts, and the
// catalogues loaded from "<locale folder>/<language>/LC_MESSAGES/<domain>.mo" (a "de_DE" language also finds
// "de"). The locale folder is "locale" beside the module. It also translates object trees (forms and frames):
// every translatable text property, with class handlers and ignore lists, remembering each original text on the
// object so that a later language switch translates from the original again.
// One instance per module (instance()); used through the qzvGetText facade and by qzvGetTextEx. QtCore only:
// handlers for widget classes are registered from the UI half.
//
// Memory of originals: a property P keeps its original in the dynamic property "qzvOrig:P" and the text last set
// in "qzvDone:P"; a value that differs from the text last set was changed by the program and becomes the new
// original. Item-based handlers keep the same pair in the item data roles kOriginalTextRole/kTranslatedTextRole.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>

class TMoCatalog;

// The child object the engine leaves in a tree it has translated. Its class name is the one callers test for.
class TGnuGettextComponentMarker : public QObject {
    Q_OBJECT
public:
    explicit TGnuGettextComponentMarker(QObject* pParent) : QObject(pParent) {}
};

class TGetTextEngine {
public:
    using THandler = std::function<void(QObject* pObject)>;
    using TTranslate = std::function<QString(const QString& pText)>;

    // Item data roles (Qt::UserRole + 0x7F00 and + 0x7F01) that hold an item's original and last translated text.
    static constexpr int kOriginalTextRole = 0x0100 + 0x7F00;
    static constexpr int kTranslatedTextRole = 0x0100 + 0x7F01;

    static TGetTextEngine& instance();

    TGetTextEngine();
    ~TGetTextEngine();
    TGetTextEngine(const TGetTextEngine&) = delete;
    TGetTextEngine& operator=(const TGetTextEngine&) = delete;

    // Lookups return the input when no catalogue holds a translation; the empty text is never looked up.
    QString gettext(const QString& pText);
    QString dgettext(const QString& pDomain, const QString& pText);
    // Default domain, then the domains added for class-library texts.
    QString resourceString(const QString& pText);
    // Default domain, then the domains added for form texts.
    QString componentText(const QString& pText);

    void textDomain(const QString& pDomain);
    QString defaultDomain() const;
    void addDomainForResourceString(const QString& pDomain);
    void addDomainForComponent(const QString& pDomain);

    // See useLanguage in qzvGetText.h; drops the catalogues loaded so far.
    void useLanguage(const QString& pLanguageCode);
    QString language() const;
    // The folder that holds "<language>/LC_MESSAGES/<domain>.mo"; empty returns to "locale" beside the module.
    void setLocaleFolder(const QString& pFolder);
    QString localeFolder() const;

    void registerClassHandler(const QByteArray& pClassName, THandler pHandler);
    void ignoreClass(const QByteArray& pClassName);
    void ignoreClassProperty(const QByteArray& pClassName, const QByteArray& pPropertyName);

    // Translates pRoot and every object below it, then leaves the marker on pRoot. Translating again (another
    // language) starts from the remembered originals.
    void translateComponent(QObject* pRoot);
    // The property-by-property translation of one object (for handlers that add to it).
    void translateProperties(QObject* pObject);
    // The translation of a text slot that keeps its memory in pOriginal/pTranslated (see above). pTranslate
    // defaults to componentText.
    QString translateRemembered(QVariant& pOriginal, QVariant& pTranslated, const QString& pCurrent,
                                const TTranslate& pTranslate = TTranslate());
    // The same for a slot kept in the dynamic properties of pObject under pSlot.
    QString translateRememberedOn(QObject* pObject, const QByteArray& pSlot, const QString& pCurrent,
                                  const TTranslate& pTranslate = TTranslate());

private:
    void translateTree(QObject* pObject);
    bool isIgnoredClass(const QObject* pObject) const;
    bool isIgnoredProperty(const QObject* pObject, const QByteArray& pProperty) const;
    const THandler* handlerFor(const QObject* pObject) const;
    // Caller holds FLock.
    bool lookupLocked(const QString& pDomain, const QString& pText, QString& pResult);
    const TMoCatalog* catalogueLocked(const QString& pDomain);

    mutable std::mutex FLock;
    QString FLanguage;
    QString FDefaultDomain = QStringLiteral("default");
    QStringList FResourceDomains;
    QStringList FComponentDomains;
    QString FLocaleFolder;
    QHash<QString, std::shared_ptr<TMoCatalog>> FCatalogues;

    QHash<QByteArray, THandler> FHandlers;
    QSet<QByteArray> FIgnoredClasses;
    QHash<QByteArray, QSet<QByteArray>> FIgnoredProperties;
};
