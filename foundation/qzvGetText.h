#pragma once
// qzvGetText: the facade of the module's translation engine. All user-visible texts are written in English and
// translated at run time from GNU message catalogues; every routine here works on the one engine instance of the
// module (see GetTextEngine.h), so the Organizer and the contact manager, loaded into one host, keep their own
// language and domains. Text domains: "vant_org" (own texts) and "vcl" (class-library texts such as key names and
// message-box words) in the Organizer, "rolvane" and "delphi" in the contact manager, chosen by the server at
// load. Also the detection of the host installation's user-interface language.
// Used by every unit that shows text. Depends on QtCore and the engine; no Qt Widgets.

#include <QObject>
#include <QString>

#include <functional>

// Translates one object in place of the property-by-property walk (see registerClassHandler).
using TTranslatorHandler = std::function<void(QObject* pObject)>;

// The translation of pText in the default domain; empty text gives empty text without a lookup.
QString translateText(const QString& pText);
// The translation in the named domain; empty text gives empty text.
QString translateTextInDomain(const QString& pDomain, const QString& pText);
// A text of the class library (message-box words, error texts): the default domain, then the domains added for
// such texts (addTextDomain).
QString translateResourceString(const QString& pText);

// Objects of the class (or a class derived from it, by Qt class name) are translated by pHandler instead of
// property by property; their children are still walked.
void registerClassHandler(const char* pClassName, TTranslatorHandler pHandler);
// Objects of the class are never translated (their children are still walked).
void ignoreClass(const char* pClassName);
// One property of the class is never translated.
void ignoreClassProperty(const char* pClassName, const char* pPropertyName);

// Adds the domain (once) to the domains searched for class-library texts and, except in the contact manager's
// copy, for the texts of forms.
void addTextDomain(const QString& pDomain);
// Selects the default domain.
void setTextDomain(const QString& pDomain);
// Switches to a language: an ISO code such as "de", or a locale name such as "de_DE"; empty selects the user's
// language from the environment. Later lookups use it.
void useLanguage(const QString& pLanguageCode);

// The user-interface language of the host installation, found from the folder of the host executable: its
// "etc/startup/default.cfg" names a locale, whose "etc/locale/<name>.loc" lists the languages; else the
// registry value HKCU\Software\Corvath\VANT-RS\Settings\Language; empty when none of them says.
QString getUILanguage();
