#pragma once
// OrgDefaultFont: the face name the Organizer's forms take for their text: that of the theme's message-box font
// (the font Qt's style gives message boxes), so the plug-in's windows read like the desktop's dialogs. Each form
// applies it to itself when it is created; the application's own font is never changed, because the host's
// windows use it. UI unit: Qt Widgets.

#include <QString>

class QWidget;

// The face name of the message-box font.
QString moduleDefaultFontName();
// pForm's font with that face name (size and style kept); its children inherit it.
void applyModuleDefaultFont(QWidget* pForm);
