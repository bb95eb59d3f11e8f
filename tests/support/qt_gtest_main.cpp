// Widget tests need the one QApplication of the process before any widget exists; the host owns it in real use.
#include "foundation/fDialogsUI.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // This executable's own copy of the message-box layer shows real boxes, as a server's does once loaded.
    installMessageBoxScreen();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
