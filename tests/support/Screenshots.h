#pragma once
// Test helper: writes a window's picture (QWidget::grab) into the build tree's screenshots folder, for people to
// look at; the folder comes from the test build (SCREENSHOT_DIR).

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testenv {

// True when the picture was written to SCREENSHOT_DIR/<pName>.png.
inline bool saveScreenshot(QWidget* pWindow, const QString& pName)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return false;
    return pWindow->grab().save(folder + u'/' + pName + QStringLiteral(".png"));
}

} // namespace testenv
