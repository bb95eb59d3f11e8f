#pragma once
// qzvGetTextEx: translation of whole forms and frames. TQZVGetTextInstance sets up the class handlers (menu
// actions, tree widgets, combo-box items, tab pages) and the automatic translation of every form and frame of
// this module: a form (a top-level widget whose class the module defines) is translated when Qt polishes it,
// which is after its construction and before it is first shown; a frame of this module placed in a window of
// another module is translated on its own. Texts set by the program after that are left alone until the next
// retranslation.
// Used by both servers at load and by their language switches. UI unit: Qt Widgets.

#include <QObject>
#include <QString>

class TQZVGetTextInstance {
public:
    // Never translate the picture tray's items (the Organizer's copy); translate menu actions, tree widgets,
    // combo-box items and tab pages through their handlers; with pAutoTranslateForms install the automatic
    // translation (once), otherwise remove it.
    static void Init(bool pAutoTranslateForms);
    // useLanguage, then translate (or retranslate) the form.
    static void TranslateForm(QObject* AObject, const QString& pLanguageCode);
    // useLanguage, then translate every visible form of this module and redraw it with its children.
    static void RetranslateAll(const QString& pLanguageCode);
    static bool AutoTranslateForms();
};

// The translation start-up of the module, by its profile. The Organizer: domains "vant_org" and "vcl",
// "vant_org" the default, the detected language (getUILanguage), automatic form translation. The contact
// manager: default domain "rolvane", "delphi" added for class-library texts, automatic form translation; its
// language comes later from its caller.
void initModuleTranslation();

// A child of pComponent is the marker that a translation leaves.
bool hasTranslationMarker(const QObject* pComponent);

// Translates a form or frame in the default domain (then the domains added for forms); one that carries the
// marker is translated again from its remembered original texts.
void translateFormOrFrame(QObject* pObject);

// The object's class is defined in this module (not in Qt or in another module loaded into the host).
bool isModuleObject(const QObject* pObject);
