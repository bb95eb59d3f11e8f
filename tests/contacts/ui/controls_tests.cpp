// The contact manager's widget helpers: shift state, safe focus, and the database file dialog.
#include "contacts/db/rvln_util.h"
#include "contacts/ui/QtOpenFileDialog.h"
#include "contacts/ui/rvlnControls.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace rvln;
using namespace Qt::StringLiterals;

namespace {

using testenv::whenModalShown;
// Keys and buttons are sent to the QWindow and not to the widget, so they pass through Qt's window
// system input and update the state kept by the application. Events sent to a widget would bypass
// that.
TEST(Controls, ShiftState)
{
    QWidget form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* window = form.windowHandle();
    EXPECT_EQ(getShiftState(), 0u);

    QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(getShiftState(), TShiftState(ssShift));
    // Each event carries the full set of modifiers held at that moment, so Shift has to be named
    // again here.
    QTest::keyPress(window, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(getShiftState(), TShiftState(ssShift | ssCtrl));
    QTest::keyPress(window, Qt::Key_Alt, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(getShiftState(), TShiftState(ssShift | ssCtrl | ssAlt));
    // The release reports no modifiers at all, which clears Shift and Ctrl too, although their
    // keys were never released.
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(getShiftState(), 0u);

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), TShiftState(ssLeft));
    // Each button is released before the next press; otherwise it would still be part of the next
    // expected state.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), TShiftState(ssRight));
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(window, Qt::MiddleButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), TShiftState(ssMiddle | ssCtrl));
    QTest::mouseRelease(window, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), 0u);
}

TEST(Controls, SafeFocus)
{
    // Null is a valid argument and means that there is nothing to focus.
    EXPECT_FALSE(canFocusSafe(nullptr));
    EXPECT_FALSE(setFocusSafe(nullptr));

    QWidget form;
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    second->move(0, 40);

    // Hidden form: no focus and no error.
    EXPECT_FALSE(canFocusSafe(second));
    EXPECT_FALSE(setFocusSafe(second));

    form.show();
    form.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the checks below need
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // A widget that already has the focus counts as success.
    EXPECT_TRUE(setFocusSafe(first));
    EXPECT_TRUE(setFocusSafe(second));
    EXPECT_TRUE(second->hasFocus());

    second->setEnabled(false);
    EXPECT_FALSE(canFocusSafe(second));
    EXPECT_FALSE(setFocusSafe(second));
    second->setEnabled(true);

    // Disabling the form disables its children too, so the field is refused although it was not
    // disabled itself.
    form.setEnabled(false);
    EXPECT_FALSE(canFocusSafe(first));
    form.setEnabled(true);

    second->hide();
    EXPECT_FALSE(setFocusSafe(second));
    EXPECT_TRUE(canFocusSafe(first));
}

TEST(OpenFileDialog, FilterInQtForm)
{
    // The filter text alternates between label and mask, separated by "|". A mask already in the
    // label's parentheses must not appear twice.
    EXPECT_EQ(TQtOpenFileDialog::qtFilter(u"SQLite files (*.sqb)|*.sqb"_s), u"SQLite files (*.sqb)");
    // The mask comes from the part after the "|", not from the label: "*.sqb" in the label becomes
    // "*.SQB". Pairs are joined with ";;".
    EXPECT_EQ(TQtOpenFileDialog::qtFilter(u"SQLite files (*.sqb)|*.SQB|All files (*.*)|*.*"_s),
        u"SQLite files (*.SQB);;All files (*.*)");
    // A label without parentheses gets them, and the ";" between masks becomes a blank.
    EXPECT_EQ(TQtOpenFileDialog::qtFilter(u"vCards|*.vcf;*.vcard"_s), u"vCards (*.vcf *.vcard)");
}

// The real dialog, driven by keys: a typed database file name is accepted, Escape cancels.
TEST(OpenFileDialog, ChooseDatabaseFileOnScreen)
{
    testenv::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    // Both files exist, so a refusal of notes.txt cannot be due to a missing file.
    for (const char* name : {"Kunden.SQB", "notes.txt"}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TQtOpenFileDialog dialog;
    QString seenTitle;
    QString seenFolder;
    // Prepares the answer for one dialog and so has to be called before each chooseDatabaseFile().
    // The name is captured by value because the handler runs after this lambda has returned.
    const auto typeName = [&](const QString& pName) {
        whenModalShown([&, pName](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(fileDialog, nullptr);
            seenTitle = fileDialog->windowTitle();
            seenFolder = fileDialog->directory().absolutePath();
            // The object name of the file name box in Qt's own file dialog; a native dialog has no
            // such child.
            auto* edit = fileDialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, pName);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };

    // This file does not exist. Its folder is where the dialog must open, and its name is replaced
    // by the chosen one.
    QString path = folder + u"/previous.sqb"_s;
    typeName(u"Kunden.SQB"_s);
    EXPECT_TRUE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, folder + u"/Kunden.SQB"_s);
    EXPECT_EQ(seenTitle, u"Open database");
    EXPECT_EQ(seenFolder, folder);

    typeName(u"notes.txt"_s);
    // A file that is no database file is refused, and the path keeps the earlier choice, just as
    // it does after Escape.
    EXPECT_FALSE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, folder + u"/Kunden.SQB"_s);

    whenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, folder + u"/Kunden.SQB"_s);
}

} // namespace
