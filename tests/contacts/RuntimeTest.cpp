// The contact manager's runtime units: locale number texts and format settings, the Yes/No/Cancel question,
// shift state, safe focusing and the file-open dialog on screen.

#include "contacts/db/rvln_util.h"
#include "contacts/runtime/QtOpenFileDialog.h"
#include "contacts/runtime/fRTL22Migrate.h"
#include "contacts/runtime/rvlnControls.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/runtime/rvlnSystem.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fDialogs.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace rvln;
using namespace Qt::StringLiterals;

namespace {

// Changes the process-wide default locale for one scope. Other tests in the process share that
// default, so the destructor puts it back even when a fatal assertion leaves the test early.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& pLocale) { QLocale::setDefault(pLocale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(FOld); }

private:
    // A default-constructed QLocale copies the current default. Members are initialised before the
    // constructor body runs, so this holds the old locale and not the one being set.
    QLocale FOld;
};

// Runs pAction on the next modal widget that appears (the dialog under test) from inside its event loop.
void whenModalShown(std::function<void(QWidget*)> pAction)
{
    // The timer lives on the heap because this function returns before the dialog opens; it then
    // ticks inside the dialog's event loop. It keeps running until a modal widget appears, so arm
    // it directly before the call that opens one, and once per dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, pAction] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping comes first: simulated keys and clicks can process events, and another tick
            // would run the action twice. The timer is still emitting its signal here, hence
            // deleteLater instead of delete.
            timer->stop();
            timer->deleteLater();
            pAction(modal);
        }
    });
    timer->start();
}

TEST(LocaleNumbers, FloatToLocaleStr)
{
    ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // A digit count of -1 gives two decimals here, and no grouping point is inserted between 1 and
    // 234.
    EXPECT_EQ(floatToLocaleStr(1234.5, -1), u"1234,50");
    EXPECT_EQ(floatToLocaleStr(1234567.125, 3), u"1234567,125");
    // The half is rounded away from zero; rounding to even would give 2. In the next case -0.001
    // rounds to zero and loses its minus sign.
    EXPECT_EQ(floatToLocaleStr(2.5, 0), u"3");
    EXPECT_EQ(floatToLocaleStr(-0.001, 2), u"0,00");
    EXPECT_EQ(floatToLocaleStr(-1.5, 1), u"-1,5");

    TFormatSettings point;
    point.DecimalSeparator = u'.';
    point.ThousandSeparator = u',';
    EXPECT_EQ(floatToLocaleStrFS(point, 1234.5, 2), u"1234.50");
    // A request for 30 decimals yields 18. At 1e20 the text changes to exponent form and the
    // requested two digits no longer apply.
    EXPECT_EQ(floatToLocaleStrFS(point, 0.125, 30), u"0.125000000000000000");
    EXPECT_EQ(floatToLocaleStrFS(point, 1e20, 2), u"1.00000000000000000E+20");
}

TEST(LocaleNumbers, FormatSettingsOfALocale)
{
    // The default differs from the locale asked for, so the German separators below can only come
    // from the name "de_DE".
    ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TFormatSettings settings;
    getLocaleFormatSettingsSafe(u"de_DE"_s, settings);
    EXPECT_EQ(settings.DecimalSeparator, u',');
    EXPECT_EQ(settings.ThousandSeparator, u'.');
    EXPECT_EQ(settings.DateSeparator, u'.');
    EXPECT_EQ(settings.NumberDigits, 2);

    for (const QString& invalid : {QString(), u"xx_NOPE"_s, u"no locale"_s}) {
        TFormatSettings fallback;
        // A marker no locale uses: if the routine left the settings alone for an invalid name, the
        // question mark would survive. The expected point and comma are also those of the en_US
        // default set above.
        fallback.DecimalSeparator = u'?';
        getLocaleFormatSettingsSafe(invalid, fallback);
        EXPECT_EQ(fallback.DecimalSeparator, u'.') << invalid.toStdString();
        EXPECT_EQ(fallback.ThousandSeparator, u',') << invalid.toStdString();
    }
}

TEST(LocaleNumbers, MigrateShimAnswersTheModuleSettings)
{
    TFormatSettings& module = moduleFormatSettings();
    // The settings are shared by the whole module, so a full copy is kept and assigned back below.
    // The checks in between are EXPECTs, which do not return early and skip that step.
    const TFormatSettings saved = module;
    module.DecimalSeparator = u',';
    module.ThousandSeparator = u' ';
    EXPECT_EQ(migrateFormatSettings().decimalSeparator(), u',');
    EXPECT_EQ(migrateFormatSettings().thousandSeparator(), u' ');
    module = saved;
    EXPECT_EQ(migrateFormatSettings().decimalSeparator(), saved.DecimalSeparator);
    // Repeated calls must hand out one and the same object, so a reference kept by a caller stays
    // current.
    EXPECT_EQ(&migrateFormatSettings(), &migrateFormatSettings());
}

// Answers every message-box request with a fixed button and records it.
class BoxAnswerer {
public:
    // With pHandles false the object only records the request and leaves it unhandled, so the
    // question goes on to a real box.
    explicit BoxAnswerer(int pAnswer, bool pHandles = true) : FAnswer(pAnswer), FHandles(pHandles)
    {
        // The dispatcher refers to this very object until the destructor removes the same object
        // and method pair, so an instance must stay in place while registered.
        getMsgDlgDispatcher()->addListener(TMsgDlgDispatcher::method<&BoxAnswerer::onBox>(this));
    }
    ~BoxAnswerer() { getMsgDlgDispatcher()->delListener(TMsgDlgDispatcher::method<&BoxAnswerer::onBox>(this)); }

    void onBox(const PMsgDlgRec& pRec, bool& pHandled)
    {
        // Copied before Result is written: the record belongs to the asker, and the checks read
        // the copy after the question has returned.
        seen = *pRec;
        ++calls;
        if (FHandles) {
            pRec->Result = FAnswer;
            pHandled = true;
        }
    }

    TMsgDlgRec seen;
    int calls = 0;

private:
    int FAnswer;
    bool FHandles;
};

TEST(YesNoCancel, ListenerAnswers)
{
    setModuleAppTitle(u"Kontakte"_s);
    for (int answer : {IDYES, IDNO, IDCANCEL}) {
        BoxAnswerer answerer(answer);
        EXPECT_EQ(askYesNoCancel(u"Adresstyp übernehmen?"_s), answer);
        EXPECT_EQ(answerer.calls, 1);
        EXPECT_EQ(answerer.seen.Text, u"Adresstyp übernehmen?");
        EXPECT_EQ(answerer.seen.Caption, u"Kontakte");
        // 0x23 is MB_YESNOCANCEL (0x03) plus MB_ICONQUESTION (0x20). The caption, not passed here,
        // falls back to the module title.
        EXPECT_EQ(answerer.seen.Flags, 0x23);
    }
    BoxAnswerer answerer(IDNO);
    EXPECT_EQ(askYesNoCancel(u"t"_s, MB_DEFBUTTON2, u"Eigener Titel"_s), IDNO);
    EXPECT_EQ(answerer.seen.Caption, u"Eigener Titel");
    // The caller's flags are added to the fixed ones: 0x23 | MB_DEFBUTTON2 (0x100) = 0x123.
    EXPECT_EQ(answerer.seen.Flags, 0x123);
    setModuleAppTitle(QString());
}

// Unanswered by the listeners, the question is a real box with three buttons; the clicked one is the result.
TEST(YesNoCancel, BoxIsShownWhenNoListenerAnswers)
{
    BoxAnswerer bystander(IDYES, false);
    QStringList buttons;
    QString title;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A fatal assertion in this lambda leaves only the lambda, not the test; the box would
        // then stay open.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            buttons.append(b->text().remove(u'&'));
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(askYesNoCancel(u"Weiter?"_s, 0, u"Frage"_s), IDNO);
    EXPECT_EQ(bystander.calls, 1);
    EXPECT_EQ(title, u"Frage");
    // The order of the buttons depends on the platform's style, so the names are compared sorted.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{u"Cancel"_s, u"No"_s, u"Yes"_s}));

    whenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(askYesNoCancel(u"Weiter?"_s), IDCANCEL);
}

TEST(Controls, ShiftState)
{
    QWidget form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Events sent to the QWindow pass through Qt's window system layer, which updates the
    // application-wide key and button state. Events sent to the widget would bypass it, and
    // getShiftState takes no widget to ask.
    QWindow* window = form.windowHandle();
    EXPECT_EQ(getShiftState(), 0u);

    QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(getShiftState(), TShiftState(ssShift));
    QTest::keyPress(window, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(getShiftState(), TShiftState(ssShift | ssCtrl));
    QTest::keyPress(window, Qt::Key_Alt, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(getShiftState(), TShiftState(ssShift | ssCtrl | ssAlt));
    // One release with NoModifier clears all three keys, although Shift and Ctrl were never
    // released: the modifiers carried by the latest event count, not the history of key presses.
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(getShiftState(), 0u);

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), TShiftState(ssLeft));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), TShiftState(ssRight));
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Ctrl comes from the modifiers of the mouse event alone; no Ctrl key is pressed.
    QTest::mousePress(window, Qt::MiddleButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), TShiftState(ssMiddle | ssCtrl));
    QTest::mouseRelease(window, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(getShiftState(), 0u);
}

TEST(Controls, SafeFocus)
{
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
    // hasFocus is true only in the active window, so being visible is not enough for the checks
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(setFocusSafe(first));
    EXPECT_TRUE(setFocusSafe(second));
    EXPECT_TRUE(second->hasFocus());

    second->setEnabled(false);
    EXPECT_FALSE(canFocusSafe(second));
    EXPECT_FALSE(setFocusSafe(second));
    second->setEnabled(true);

    // Disabling the form disables its children too, so a field that was never disabled itself must
    // be refused.
    form.setEnabled(false);
    EXPECT_FALSE(canFocusSafe(first));
    form.setEnabled(true);

    second->hide();
    EXPECT_FALSE(setFocusSafe(second));
    EXPECT_TRUE(canFocusSafe(first));
}

TEST(OpenFileDialog, FilterInQtForm)
{
    EXPECT_EQ(TQtOpenFileDialog::qtFilter(u"SQLite files (*.sqb)|*.sqb"_s), u"SQLite files (*.sqb)");
    // The brackets are rebuilt from the pattern part: "*.SQB" replaces the "(*.sqb)" of the label,
    // and ";;" separates the entries.
    EXPECT_EQ(TQtOpenFileDialog::qtFilter(u"SQLite files (*.sqb)|*.SQB|All files (*.*)|*.*"_s),
        u"SQLite files (*.SQB);;All files (*.*)");
    EXPECT_EQ(TQtOpenFileDialog::qtFilter(u"vCards|*.vcf;*.vcard"_s), u"vCards (*.vcf *.vcard)");
}

// The real dialog, driven by keys: a typed database file name is accepted, Escape cancels.
TEST(OpenFileDialog, ChooseDatabaseFileOnScreen)
{
    testenv::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    for (const char* name : {"Kunden.SQB", "notes.txt"}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TQtOpenFileDialog dialog;
    QString seenTitle;
    QString seenFolder;
    // Only arms the answer, so it must run before chooseDatabaseFile. The name is captured by
    // value because the inner lambda runs after typeName has returned.
    const auto typeName = [&](const QString& pName) {
        whenModalShown([&, pName](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(fileDialog, nullptr);
            seenTitle = fileDialog->windowTitle();
            seenFolder = fileDialog->directory().absolutePath();
            auto* edit = fileDialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, pName);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };

    // Goes in as the previous file, which need not exist, and comes out as the choice. Its folder
    // is where the dialog must open.
    QString path = folder + u"/previous.sqb"_s;
    typeName(u"Kunden.SQB"_s);
    EXPECT_TRUE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, folder + u"/Kunden.SQB"_s);
    EXPECT_EQ(seenTitle, u"Open database");
    EXPECT_EQ(seenFolder, folder);

    // Both files exist and are empty, so only the name can make this one unacceptable. A refusal
    // keeps the earlier choice in path.
    typeName(u"notes.txt"_s);
    EXPECT_FALSE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, folder + u"/Kunden.SQB"_s);

    whenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, folder + u"/Kunden.SQB"_s);
}

} // namespace
