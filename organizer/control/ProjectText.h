#pragma once
// ProjectText: where a text chooser keeps its text in the current project and how it gets it back, without
// widgets. Below the plug-in data root, the node StorePath holds the text as typed (child StoreKeyPH) and with its
// placeholders expanded (child StoreKey), which the export reads. Used by the text choosers; depends on the
// plug-in globals (basket manager, document access, contact list) and the placeholder expansion.
//
// Nothing happens while no host application is attached.

#include <QString>

#include <optional>

class TORGGlobal;

struct TProjectTextKeys {
    QString StorePath = QStringLiteral("texts");
    QString StoreKey;
    QString StoreKeyPH;
};

namespace projecttext {

// StorePath (created when missing) gets StoreKeyPH := pTyped and StoreKey := its expansion. Host errors raise.
void storeText(const TORGGlobal& pGlobal, const TProjectTextKeys& pKeys, const QString& pTyped);

// nullopt while detached. Otherwise the typed text when the project has one that is not empty, else the expanded
// one, else the empty text.
std::optional<QString> loadText(const TORGGlobal& pGlobal, const TProjectTextKeys& pKeys);

} // namespace projecttext
