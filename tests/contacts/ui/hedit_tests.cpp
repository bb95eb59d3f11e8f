// The numeric edit control on screen: typing through its key filter, accepting on Enter and on leaving, the
// value within bounds, the unit mode, and the text members that EditorEnabled and ReadOnly guard. Run under a
// German and a C locale where the locale matters.

#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/HEdit.h"
#include "foundation/fDialogs.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/ScopedDefaultLocale.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace rvln;
using namespace Qt::StringLiterals;
using testenv::ScopedDefaultLocale;

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kLocales[] = {kGerman, QLocale::c()};

// The edit and a second control to move the focus to, in an active window.
class EditForm {
public:
    EditForm()
    {
        auto* layout = new QVBoxLayout(&form);
        edit = new THEdit(&form);
        other = new QLineEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            ADD_FAILURE() << "window not active";
        focus();
        edit->OnAcceptValue = [this](THEdit* pSender) { events.push_back("accept:" + pSender->text().toStdString()); };
        edit->OnInvalidValue = [this](THEdit* pSender) {
            events.push_back("invalid:" + pSender->text().toStdString());
        };
    }
    void focus()
    {
        edit->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(edit->hasFocus());
    }
    // Replaces the text by typing it.
    void type(const QString& pText)
    {
        focus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, pText);
    }
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(edit->hasFocus());
    }
    void enter() { QTest::keyClick(edit, Qt::Key_Return); }

    std::vector<std::string> events; // outlives the form, whose handlers write it
    QWidget form;
    THEdit* edit;
    QLineEdit* other;
};

using Events = std::vector<std::string>;

TEST(HEdit, Defaults)
{
    THEdit edit;
    EXPECT_EQ(edit.EditMode(), THEdit::emNormal);
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_EQ(edit.MinValue(), 0);
    EXPECT_EQ(edit.MaxValue(), 100);
    EXPECT_TRUE(edit.CheckBounds());
    EXPECT_EQ(edit.Precision(), 3);
    EXPECT_EQ(edit.DestLen(), luNONE);
    EXPECT_TRUE(edit.AcceptOnExit());
    EXPECT_TRUE(edit.EditorEnabled());
    EXPECT_TRUE(edit.AutoSelect());
    EXPECT_TRUE(edit.UpdateUI());
    EXPECT_TRUE(edit.alignment() & Qt::AlignLeft);
    EXPECT_FALSE(edit.OnAcceptValue);
    EXPECT_FALSE(edit.OnInvalidValue);
}

// Typing a length in any unit and leaving the field shows it in millimetres.
TEST(HEdit, FloatUnitModeShowsLengthsInTheFixedUnit)
{
    for (const QLocale& locale : kLocales) {
        ScopedDefaultLocale scoped(locale);
        EditForm f;
        f.edit->setEditMode(THEdit::emFloatUnit);
        EXPECT_EQ(f.edit->DestLen(), luM); // a mode change sets luNONE to metres
        f.edit->setDestLen(luMM);
        f.edit->setCheckBounds(false);
        const QString comma = locale == kGerman ? u"3,5 cm"_s : u"3.5 cm"_s;
        struct Case {
            QString typed;
            QString shown;
            double value;
        } cases[] = {
            {u"2 ft"_s, u"610 mm"_s, 610}, {u"3.5 cm"_s, u"35 mm"_s, 35}, {comma, u"35 mm"_s, 35},
            {u"12"_s, u"12 mm"_s, 12},     {u"1 in"_s, u"25 mm"_s, 25},
        };
        for (const Case& c : cases) {
            f.events.clear();
            f.type(c.typed);
            f.leave();
            EXPECT_EQ(f.edit->text(), c.shown) << c.typed.toStdString();
            EXPECT_EQ(f.edit->Value(), c.value) << c.typed.toStdString();
            EXPECT_EQ(f.events, Events{"accept:" + c.shown.toStdString()});
        }
        // Unreadable text is never replaced and never changes Value; the last good number is shown again.
        f.events.clear();
        f.type(u"a lot"_s);
        f.leave();
        EXPECT_EQ(f.events, (Events{"invalid:a lot", "accept:25 mm"}));
        EXPECT_EQ(f.edit->Value(), 25);
    }
}

TEST(HEdit, KeyFilter)
{
    for (const QLocale& locale : kLocales) {
        ScopedDefaultLocale scoped(locale);
        EditForm f;
        struct Case {
            THEdit::TEditMode mode;
            bool checkBounds;
            double minValue;
            QString typed;
            QString shown;
        } cases[] = {
            {THEdit::emInteger, true, 0, u"-12"_s, u"12"_s}, // no sign when the bounds forbid negatives
            {THEdit::emInteger, false, 0, u"-12"_s, u"-12"_s},
            {THEdit::emInteger, true, -5, u"-1"_s, u"-1"_s},
            {THEdit::emInteger, true, 0, u"$1a.5,x"_s, u"$15"_s},
            {THEdit::emFloat, true, 0, u"1,5.2e-3x"_s, u"1,5.23"_s},
            {THEdit::emNormal, true, 0, u"ab -1,5"_s, u"ab -1,5"_s},
            {THEdit::emIntUnit, true, 0, u"-2 ft"_s, u"-2 ft"_s},
            {THEdit::emFloatUnit, true, 0, u"3\" x"_s, u"3\" x"_s},
        };
        for (const Case& c : cases) {
            f.edit->setEditMode(c.mode);
            f.edit->setCheckBounds(c.checkBounds);
            f.edit->setMinValue(c.minValue);
            f.type(c.typed);
            EXPECT_EQ(f.edit->text(), c.shown) << int(c.mode) << " " << c.typed.toStdString();
            QTest::keyClick(f.edit, Qt::Key_Backspace); // a control character passes every filter
            EXPECT_EQ(f.edit->text(), c.shown.chopped(1));
        }

        // The separators of the thread's locale and of the module pass in emFloat; a foreign one does not.
        THEdit& edit = *f.edit;
        edit.setEditMode(THEdit::emFloat);
        const QChar apostrophe(0x2019); // Swiss grouping
        EXPECT_FALSE(edit.IsValidChar(apostrophe));
        {
            ScopedDefaultLocale swiss(QLocale(QLocale::German, QLocale::Switzerland));
            EXPECT_TRUE(edit.IsValidChar(apostrophe));
        }
        EXPECT_FALSE(edit.IsValidChar(u'\r'));
        EXPECT_TRUE(edit.IsValidChar(u'\t'));
        edit.setEditMode(THEdit::emInteger);
        EXPECT_FALSE(edit.IsValidChar(u','));
        EXPECT_FALSE(edit.IsValidChar(u'\r'));
    }
}

// Out of bounds on Enter: the handler hears of it, the last good value comes back, then the input is accepted.
TEST(HEdit, OutOfBoundsRestoresTheLastGoodValue)
{
    EditForm f;
    f.edit->setEditMode(THEdit::emInteger);
    f.edit->SetValue(50);
    EXPECT_EQ(f.edit->text(), u"50");
    f.type(u"150"_s);
    f.enter();
    EXPECT_EQ(f.events, (Events{"invalid:150", "accept:50"}));
    EXPECT_EQ(f.edit->text(), u"50");
    EXPECT_EQ(f.edit->Value(), 50);

    // Unreadable text likewise; without OnInvalidValue only the acceptance is heard.
    f.events.clear();
    f.edit->OnInvalidValue = nullptr;
    f.edit->SetText(u"abc"_s);
    f.enter();
    EXPECT_EQ(f.events, Events{"accept:50"});
    EXPECT_EQ(f.edit->text(), u"50");

    // In range: accepted as typed; the text is read once more when Value is asked for.
    f.events.clear();
    f.type(u"70"_s);
    f.enter();
    EXPECT_EQ(f.events, Events{"accept:70"});
    EXPECT_EQ(f.edit->Value(), 70);
}

// A handler that corrects the text ends the acceptance without OnAcceptValue; AcceptOnExit is off while it runs
// (the message box it shows must not accept again) and on again afterwards.
TEST(HEdit, HandlerCorrectionEndsTheAcceptance)
{
    EditForm f;
    testenv::MsgBoxAnswer boxes;
    f.edit->setEditMode(THEdit::emInteger);
    f.edit->SetValue(10);
    bool acceptOnExitInHandler = true;
    f.edit->OnInvalidValue = [&](THEdit* pSender) {
        acceptOnExitInHandler = pSender->AcceptOnExit();
        f.events.push_back("invalid:" + pSender->text().toStdString());
        showMessage(u"Too much."_s);
        pSender->SetValue(42);
    };
    f.type(u"500"_s);
    f.enter();
    EXPECT_EQ(f.events, Events{"invalid:500"});
    EXPECT_EQ(f.edit->text(), u"42");
    EXPECT_FALSE(acceptOnExitInHandler);
    EXPECT_TRUE(f.edit->AcceptOnExit());
    EXPECT_EQ(boxes.count(), 1);

    f.leave();
    EXPECT_EQ(f.events, (Events{"invalid:500", "accept:42"}));
}

// The plain text mode as the quick search uses it: Enter accepts, the text stays, and the dialog's default button
// never sees the key.
TEST(HEdit, NormalModeEnterAcceptsAndIsSwallowed)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new THEdit(&dialog);
    auto* button = new QPushButton(u"OK"_s, &dialog);
    button->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(button);
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    std::vector<QString> accepted;
    edit->setAcceptOnExit(false);
    edit->OnAcceptValue = [&](THEdit* pSender) { accepted.push_back(pSender->text()); };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    for (const QString& text : {u"Keller AG"_s, u"150"_s, u"-3,5"_s}) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Enter);
        EXPECT_EQ(edit->text(), text);
    }
    EXPECT_EQ(accepted, (std::vector<QString>{u"Keller AG"_s, u"150"_s, u"-3,5"_s}));
    EXPECT_EQ(clicked, 0);
    EXPECT_TRUE(dialog.isVisible());

    button->setFocus(); // accept-on-exit is off
    EXPECT_EQ(accepted.size(), 3u);
    testenv::saveScreenshot(&dialog, u"hedit-normal"_s);
}

TEST(HEdit, SetValueRoundsClampsAndKeepsTheNumber)
{
    for (const QLocale& locale : kLocales) {
        ScopedDefaultLocale scoped(locale);
        const QString sep = locale == kGerman ? u","_s : u"."_s;
        THEdit edit;
        edit.setEditMode(THEdit::emInteger);
        edit.setCheckBounds(false);
        edit.SetValue(2.5);
        EXPECT_EQ(edit.text(), u"2"); // halves to the even neighbour
        edit.SetValue(3.5);
        EXPECT_EQ(edit.text(), u"4");
        edit.SetValue(-2.5);
        EXPECT_EQ(edit.text(), u"-2");
        edit.SetValue(2.5);
        edit.setEditMode(THEdit::emFloat); // shows the stored number anew: 2.5, not the 2 on screen
        EXPECT_EQ(edit.text(), u"2"_s + sep + u"500"_s);
        edit.setPrecision(1);
        EXPECT_EQ(edit.text(), u"2"_s + sep + u"5"_s);

        edit.setCheckBounds(true);
        edit.setMinValue(-1);
        edit.setMaxValue(1);
        edit.SetValue(7.25);
        EXPECT_EQ(edit.text(), u"1"_s + sep + u"0"_s);
        EXPECT_EQ(edit.Value(), 1);
        edit.SetValue(-7);
        EXPECT_EQ(edit.text(), u"-1"_s + sep + u"0"_s);

        // The plain text mode keeps its text and stores the number unclamped.
        edit.setEditMode(THEdit::emNormal);
        edit.SetText(u"Name"_s);
        edit.SetValue(500);
        EXPECT_EQ(edit.text(), u"Name");
        EXPECT_EQ(edit.Value(), 500);
    }
}

// A number an integer mode cannot show: the range is checked before any conversion, NaN and infinities are
// outside it; the previous number comes back (or the handler hears of it) and Value keeps it.
TEST(HEdit, NumbersThatCannotBeShown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        THEdit::TEditMode mode;
        double value;
        bool shown;
    } cases[] = {
        {THEdit::emInteger, 2147483647.4, true}, {THEdit::emInteger, -2147483648.0, true},
        {THEdit::emInteger, 2147483647.5, false}, {THEdit::emInteger, 2147483648.0, false},
        {THEdit::emInteger, -2147483649.0, false}, {THEdit::emIntUnit, 1e300, false},
        {THEdit::emInteger, nan, false},          {THEdit::emInteger, inf, false},
        {THEdit::emInteger, -inf, false},         {THEdit::emFloat, nan, false},
        {THEdit::emFloat, inf, false},            {THEdit::emFloat, 1e300, true},
    };
    ScopedDefaultLocale c_locale(QLocale::c());
    for (const Case& c : cases) {
        for (bool handler : {false, true}) {
            THEdit edit;
            edit.setCheckBounds(false);
            edit.setEditMode(c.mode);
            edit.SetValue(7.5);
            const QString before = edit.text();
            int invalid = 0;
            if (handler)
                edit.OnInvalidValue = [&](THEdit*) { ++invalid; };
            edit.SetValue(c.value);
            if (c.shown) {
                EXPECT_NE(edit.text(), before) << c.value;
                EXPECT_EQ(invalid, 0);
                continue;
            }
            EXPECT_EQ(edit.text(), before) << c.value << " handler " << handler;
            EXPECT_EQ(invalid, handler ? 1 : 0) << c.value;
            // The stored number is still 7.5: another mode shows it.
            const bool toInteger = c.mode == THEdit::emFloat;
            edit.setEditMode(toInteger ? THEdit::emInteger : THEdit::emFloat);
            EXPECT_EQ(edit.text(), toInteger ? u"8"_s : u"7.500"_s) << c.value;
        }
    }

    // A mode change to one that cannot show the stored number neither loops nor loses it.
    THEdit edit;
    edit.setCheckBounds(false);
    edit.setEditMode(THEdit::emFloat);
    edit.SetValue(1e12);
    edit.setEditMode(THEdit::emInteger);
    EXPECT_TRUE(edit.text().isEmpty());
    edit.setEditMode(THEdit::emFloat);
    EXPECT_EQ(edit.text(), u"1000000000000.000");
}

TEST(HEdit, LeavingAcceptsOnlyWithAcceptOnExitAndFocus)
{
    EditForm f;
    f.edit->setEditMode(THEdit::emInteger);
    f.type(u"5"_s);
    f.leave();
    EXPECT_EQ(f.events, Events{"accept:5"});

    f.edit->setAcceptOnExit(false);
    f.type(u"6"_s);
    f.leave();
    EXPECT_EQ(f.events, Events{"accept:5"});

    f.edit->acceptValue(); // without the focus: nothing
    EXPECT_EQ(f.events, Events{"accept:5"});

    // A window that closes takes the focus along without the control being left.
    f.edit->setAcceptOnExit(true);
    f.type(u"7"_s);
    f.form.hide();
    EXPECT_EQ(f.events, Events{"accept:5"});
}

TEST(HEdit, AutoSelectOnFocus)
{
    EditForm f;
    f.edit->SetText(u"Keller"_s);
    f.leave();
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.edit->selectedText(), u"Keller");
    f.leave();
    QTest::mouseClick(f.edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); // the button is down: no selection
    EXPECT_TRUE(f.edit->hasFocus());
    EXPECT_TRUE(f.edit->selectedText().isEmpty());
    f.leave();
    f.edit->setAutoSelect(false);
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(f.edit->selectedText().isEmpty());
}

// Cut, paste, delete, drops and setting the text go through the control: nothing changes while EditorEnabled is
// off or the control is read-only, and a pasted length is read at once.
TEST(HEdit, TextMembersHonourEditorEnabledAndReadOnly)
{
    EditForm f;
    THEdit& edit = *f.edit;
    // The offscreen platform leaves no window active when a menu closes: that loss of the focus is not this test's.
    edit.setAcceptOnExit(false);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto drop = [&](const QString& pText) {
        QMimeData mime;
        mime.setText(pText);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &dropped);
        return enter.isAccepted();
    };
    // Runs the context menu and triggers the named action when it is enabled; whether it was.
    const auto menu = [&](const char* pAction) {
        bool enabled = false;
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            auto* action = popup->findChild<QAction*>(QString::fromLatin1(pAction));
            ASSERT_NE(action, nullptr);
            enabled = action->isEnabled();
            if (enabled)
                action->trigger();
            popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&edit, &event);
        // The offscreen platform gives the window its activation back only when asked.
        f.form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f.form));
        return enabled;
    };

    for (const char* guard : {"EditorEnabled", "ReadOnly"}) {
        SCOPED_TRACE(guard);
        edit.setEditorEnabled(true);
        edit.setReadOnly(false);
        edit.setEditMode(THEdit::emNormal);
        edit.SetText(u"Text"_s);
        if (std::string(guard) == "EditorEnabled")
            edit.setEditorEnabled(false);
        else
            edit.setReadOnly(true);
        clipboard->setText(u"pasted"_s);

        edit.SetText(u"other"_s);
        edit.setText(u"other"_s);
        edit.Clear();
        f.focus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        edit.ClearSelection();
        EXPECT_FALSE(drop(u"dropped"_s));
        EXPECT_FALSE(menu("edit-cut"));
        EXPECT_FALSE(menu("edit-paste"));
        EXPECT_FALSE(menu("edit-delete"));
        EXPECT_EQ(edit.text(), u"Text");
        EXPECT_EQ(clipboard->text(), u"pasted"); // nothing was cut
    }

    edit.setEditorEnabled(true);
    edit.setReadOnly(false);
    edit.setEditMode(THEdit::emFloatUnit);
    edit.setDestLen(luMM);
    edit.setCheckBounds(false);
    f.focus();

    clipboard->setText(u"2 ft"_s);
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), u"610 mm"); // read as soon as it is pasted
    EXPECT_EQ(edit.Value(), 610);

    clipboard->setText(u"1 cm"_s);
    edit.selectAll();
    EXPECT_TRUE(menu("edit-paste"));
    EXPECT_EQ(edit.text(), u"10 mm");

    edit.setSelection(0, 2);
    EXPECT_TRUE(menu("edit-cut"));
    EXPECT_EQ(clipboard->text(), u"10");
    EXPECT_EQ(edit.text(), u" mm");

    edit.SetText(u"25 mm"_s);
    edit.setSelection(0, 1);
    EXPECT_TRUE(menu("edit-delete"));
    EXPECT_EQ(edit.text(), u"5 mm");
    EXPECT_EQ(edit.Value(), 5);

    edit.Clear();
    EXPECT_TRUE(drop(u"3 cm"_s));
    EXPECT_EQ(edit.text(), u"30 mm");
    EXPECT_EQ(edit.Value(), 30);
}

TEST(HEdit, FrameWithoutThe3DLook)
{
    QWidget form;
    auto* edit = new THEdit(&form);
    edit->resize(120, 24);
    edit->setText(u"12"_s);
    edit->setCtl3D(false);
    edit->setFrameColor(QColor(255, 0, 0));
    form.resize(140, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage image = edit->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), QColor(255, 0, 0));
    testenv::saveScreenshot(edit, u"hedit-frame"_s);
    edit->setCtl3D(true);
    EXPECT_NE(edit->grab().toImage().pixelColor(0, 0), QColor(255, 0, 0));
}

} // namespace
