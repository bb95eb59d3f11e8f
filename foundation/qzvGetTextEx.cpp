#include "foundation/qzvGetTextEx.h"

#include "foundation/GetTextEngine.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fVCLUtil.h"
#include "foundation/qzvGetText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include <dlfcn.h>

#include <typeinfo>

namespace {

const void* moduleBase()
{
    static const void* base = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<const void*>(&moduleBase), &info) ? info.dli_fbase : nullptr;
    }();
    return base;
}

// A caption without its accelerator marks: every single "&" goes, a doubled "&&" (a literal ampersand) stays.
QString withoutAccelerators(const QString& pText)
{
    QString result;
    result.reserve(pText.size());
    for (qsizetype i = 0; i < pText.size(); ++i) {
        if (pText[i] != u'&') {
            result += pText[i];
        } else if (i + 1 < pText.size() && pText[i + 1] == u'&') {
            result += QLatin1String("&&");
            ++i;
        }
    }
    return result;
}

void translateAction(QObject* pObject)
{
    auto* action = static_cast<QAction*>(pObject);
    TGetTextEngine& engine = TGetTextEngine::instance();
    // Looked up without its accelerator marks; the translation brings its own.
    action->setText(engine.translateRememberedOn(action, "text", action->text(), [&engine](const QString& pText) {
        return engine.componentText(withoutAccelerators(pText));
    }));
    for (const char* slot : {"statusTip", "whatsThis"}) {
        const QString current = action->property(slot).toString();
        if (!current.isEmpty() || action->property(QByteArray("qzvOrig:") + slot).isValid())
            action->setProperty(slot, engine.translateRememberedOn(action, slot, current));
    }
}

void translateTreeItem(QTreeWidgetItem* pItem)
{
    TGetTextEngine& engine = TGetTextEngine::instance();
    for (int column = 0; column < pItem->columnCount(); ++column) {
        QVariant original = pItem->data(column, TGetTextEngine::kOriginalTextRole);
        QVariant translated = pItem->data(column, TGetTextEngine::kTranslatedTextRole);
        const QString current = pItem->text(column);
        if (current.isEmpty() && !original.isValid())
            continue;
        const QString text = engine.translateRemembered(original, translated, current);
        pItem->setData(column, TGetTextEngine::kOriginalTextRole, original);
        pItem->setData(column, TGetTextEngine::kTranslatedTextRole, translated);
        pItem->setText(column, text);
    }
    for (int i = 0; i < pItem->childCount(); ++i)
        translateTreeItem(pItem->child(i));
}

void translateTree(QObject* pObject)
{
    auto* tree = static_cast<QTreeWidget*>(pObject);
    TGetTextEngine::instance().translateProperties(tree);
    const QSignalBlocker blocker(tree);
    if (QTreeWidgetItem* header = tree->headerItem())
        translateTreeItem(header);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        translateTreeItem(tree->topLevelItem(i));
}

void translateComboItems(QObject* pObject)
{
    auto* combo = static_cast<QComboBox*>(pObject);
    TGetTextEngine& engine = TGetTextEngine::instance();
    engine.translateProperties(combo);
    // Replacing item texts must not look like a change of the selection to the form's handlers.
    const int selected = combo->currentIndex();
    {
        const QSignalBlocker blocker(combo);
        for (int i = 0; i < combo->count(); ++i) {
            const QString current = combo->itemText(i);
            QVariant original = combo->itemData(i, TGetTextEngine::kOriginalTextRole);
            if (current.isEmpty() && !original.isValid())
                continue;
            QVariant translated = combo->itemData(i, TGetTextEngine::kTranslatedTextRole);
            const QString text = engine.translateRemembered(original, translated, current);
            combo->setItemData(i, original, TGetTextEngine::kOriginalTextRole);
            combo->setItemData(i, translated, TGetTextEngine::kTranslatedTextRole);
            combo->setItemText(i, text);
        }
        combo->setCurrentIndex(selected);
    }
}

void translateTabs(QObject* pObject)
{
    auto* tabs = static_cast<QTabWidget*>(pObject);
    TGetTextEngine& engine = TGetTextEngine::instance();
    engine.translateProperties(tabs);
    // A tab's texts belong to its page; the memory is kept there.
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        tabs->setTabText(i, engine.translateRememberedOn(page, "tabText", tabs->tabText(i)));
        const QString tip = tabs->tabToolTip(i);
        if (!tip.isEmpty() || page->property("qzvOrig:tabToolTip").isValid())
            tabs->setTabToolTip(i, engine.translateRememberedOn(page, "tabToolTip", tip));
    }
}

// Translates the forms and frames of this module as Qt polishes them.
class TFormTranslationHook : public QObject {
public:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Polish || !pWatched->isWidgetType())
            return false;
        try {
            auto* widget = static_cast<QWidget*>(pWatched);
            if (!isModuleObject(widget) || hasTranslationMarker(widget))
                return false;
            if (!widget->isWindow()) {
                // A frame inside one of our forms is translated with the form; only a frame whose window
                // belongs to someone else is translated on its own.
                for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
                    if (isModuleObject(up))
                        return false;
            }
            translateFormOrFrame(widget);
        } catch (...) {
            // A failed translation leaves the texts as they are; it must not break the event loop.
        }
        return false;
    }
};

struct THookState {
    QPointer<QObject> FHook;
    bool FAutoTranslate = false;
    // The hook's code goes with the module: it must not stay installed in the host's application object.
    ~THookState() { delete FHook.data(); }
};

THookState& hookState()
{
    static THookState state;
    return state;
}

} // namespace

bool isModuleObject(const QObject* pObject)
{
    if (!pObject)
        return false;
    // The dynamic type's type information lives in the module that defines the class.
    const std::type_info& type = typeid(*pObject);
    Dl_info info{};
    return dladdr(static_cast<const void*>(&type), &info) && info.dli_fbase == moduleBase();
}

bool hasTranslationMarker(const QObject* pComponent)
{
    if (!pComponent)
        return false;
    for (const QObject* child : pComponent->children())
        if (qstrcmp(child->metaObject()->className(), "TGnuGettextComponentMarker") == 0)
            return true;
    return false;
}

void translateFormOrFrame(QObject* pObject)
{
    // The engine remembers the originals, so a marked tree is translated again from them.
    TGetTextEngine::instance().translateComponent(pObject);
}

void initModuleTranslation()
{
    if (moduleProfile().Kind == TModuleKind::ContactManager) {
        // The contact manager's language is set later by its caller (setGUILanguage).
        setTextDomain(QStringLiteral("rolvane"));
        addTextDomain(QStringLiteral("delphi"));
    } else {
        addTextDomain(QStringLiteral("vant_org"));
        addTextDomain(QStringLiteral("vcl"));
        setTextDomain(QStringLiteral("vant_org"));
        useLanguage(getUILanguage());
    }
    TQZVGetTextInstance::Init(true);
}

void TQZVGetTextInstance::Init(bool pAutoTranslateForms)
{
    if (moduleProfile().Kind != TModuleKind::ContactManager)
        ignoreClass("TTrayItem");
    registerClassHandler("QAction", translateAction);
    registerClassHandler("QTreeWidget", translateTree);
    registerClassHandler("QComboBox", translateComboItems);
    registerClassHandler("QTabWidget", translateTabs);
    // Rich-text content is never among the translated properties, so nothing is needed for it.

    THookState& state = hookState();
    state.FAutoTranslate = pAutoTranslateForms;
    if (pAutoTranslateForms) {
        if (!state.FHook && QCoreApplication::instance()) {
            state.FHook = new TFormTranslationHook;
            // Owned by the application object, so it never outlives it.
            state.FHook->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(state.FHook);
        }
    } else if (state.FHook) {
        QCoreApplication::instance()->removeEventFilter(state.FHook);
        delete state.FHook.data();
    }
}

bool TQZVGetTextInstance::AutoTranslateForms() { return hookState().FAutoTranslate; }

void TQZVGetTextInstance::TranslateForm(QObject* AObject, const QString& pLanguageCode)
{
    useLanguage(pLanguageCode);
    translateFormOrFrame(AObject);
}

void TQZVGetTextInstance::RetranslateAll(const QString& pLanguageCode)
{
    useLanguage(pLanguageCode);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || !isModuleObject(window))
            continue;
        try {
            translateFormOrFrame(window);
        } catch (...) {
            redrawForm(window, true, false);
            throw;
        }
        redrawForm(window, true, false);
    }
}
