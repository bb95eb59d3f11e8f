#pragma once
// Writes a window's picture to build/screenshots/<name>.png for people to look at; a test fails when it cannot.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace testenv {

inline void saveScreenshot(QWidget* pWindow, const QString& pName)
{
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
    const QString path = QStringLiteral(SCREENSHOT_DIR "/") + pName + QStringLiteral(".png");
    EXPECT_TRUE(pWindow->grab().save(path)) << path.toStdString();
}

} // namespace testenv
