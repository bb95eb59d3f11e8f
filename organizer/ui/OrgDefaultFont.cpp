/*
 * Looks up one font family and puts it on a copy of a form's current font.
 */
#include "organizer/ui/OrgDefaultFont.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

QString moduleDefaultFontName()
{
    return QApplication::font("QMessageBox").family();
}

void applyModuleDefaultFont(QWidget* pForm)
{
    QFont font = pForm->font();
    font.setFamily(moduleDefaultFontName());
    pForm->setFont(font);
}
