// The contact manager's runtime units: locale number texts and format settings, the plain message box and the
// Yes/No/Cancel question, the markers of message texts.

#include "contacts/db/rvln_util.h"
#include "contacts/runtime/fRTL22Migrate.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/runtime/rvlnFormat.h"
#include "contacts/runtime/rvlnSystem.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fDialogs.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/ScopedDefaultLocale.h"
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

using testenv::ScopedDefaultLocale;
using testenv::whenModalShown;

TEST(LocaleNumbers, FloatToLocaleStr)
{
    ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // A digit count of -1 gives two decimals here. The thousands are not grouped, here or with
    // explicit settings.
    EXPECT_EQ(floatToLocaleStr(1234.5, -1), u"1234,50");
    EXPECT_EQ(floatToLocaleStr(1234567.125, 3), u"1234567,125");
    // Halves round away from zero; rounding to even would give 2.
    EXPECT_EQ(floatToLocaleStr(2.5, 0), u"3");
    // A negative number that rounds to zero loses its minus sign.
    EXPECT_EQ(floatToLocaleStr(-0.001, 2), u"0,00");
    EXPECT_EQ(floatToLocaleStr(-1.5, 1), u"-1,5");

    TFormatSettings point;
    point.DecimalSeparator = u'.';
    point.ThousandSeparator = u',';
    EXPECT_EQ(floatToLocaleStrFS(point, 1234.5, 2), u"1234.50");
    // The digit count is capped: 30 are requested and 18 are written.
    EXPECT_EQ(floatToLocaleStrFS(point, 0.125, 30), u"0.125000000000000000");
    // A number this large switches to exponent form, and the two requested decimals no longer
    // apply.
    EXPECT_EQ(floatToLocaleStrFS(point, 1e20, 2), u"1.00000000000000000E+20");
}

TEST(LocaleNumbers, FormatSettingsOfALocale)
{
    // The default is English so that the comma and points expected below can only come from the
    // locale named in the call.
    ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TFormatSettings settings;
    getLocaleFormatSettingsSafe(u"de_DE"_s, settings);
    EXPECT_EQ(settings.DecimalSeparator, u',');
    EXPECT_EQ(settings.ThousandSeparator, u'.');
    EXPECT_EQ(settings.DateSeparator, u'.');
    EXPECT_EQ(settings.NumberDigits, 2);

    // An empty, an unknown and a malformed name all have to end in usable settings; the point and
    // comma expected are those of the English default set above.
    for (const QString& invalid : {QString(), u"xx_NOPE"_s, u"no locale"_s}) {
        TFormatSettings fallback;
        // The question mark is a value no locale here would give, so the check proves that the
        // field was really written.
        fallback.DecimalSeparator = u'?';
        getLocaleFormatSettingsSafe(invalid, fallback);
        EXPECT_EQ(fallback.DecimalSeparator, u'.') << invalid.toStdString();
        EXPECT_EQ(fallback.ThousandSeparator, u',') << invalid.toStdString();
    }
}

TEST(LocaleNumbers, MigrateShimAnswersTheModuleSettings)
{
    TFormatSettings& module = moduleFormatSettings();
    // This has to be a copy, since module refers to the live settings that are about to change.
    // They are shared by the whole process, so they are put back below before later tests format
    // anything.
    const TFormatSettings saved = module;
    module.DecimalSeparator = u',';
    module.ThousandSeparator = u' ';
    EXPECT_EQ(migrateFormatSettings().decimalSeparator(), u',');
    EXPECT_EQ(migrateFormatSettings().thousandSeparator(), u' ');
    module = saved;
    // The shim follows the restored values too, so it reads the module settings at each call
    // instead of keeping a snapshot.
    EXPECT_EQ(migrateFormatSettings().decimalSeparator(), saved.DecimalSeparator);
    EXPECT_EQ(&migrateFormatSettings(), &migrateFormatSettings());
}

// Answers every message-box request with a fixed button and records it.
class BoxAnswerer {
public:
    // With pHandles false the object only watches: it records the request but leaves it
    // unanswered, so the real box appears. The dispatcher is given this object's address, so the
    // object must stay where it is while it is registered.
    explicit BoxAnswerer(int pAnswer, bool pHandles = true) : FAnswer(pAnswer), FHandles(pHandles)
    {
        getMsgDlgDispatcher()->addListener(TMsgDlgDispatcher::method<&BoxAnswerer::onBox>(this));
    }
    // Names the same method and object as the constructor so that the entry is found; left
    // registered, the dispatcher would call into a destroyed object.
    ~BoxAnswerer() { getMsgDlgDispatcher()->delListener(TMsgDlgDispatcher::method<&BoxAnswerer::onBox>(this)); }

    // The record is copied before the answer is written, so seen holds the request as it arrived
    // and stays readable after the box call has returned. When not handling, pHandled is left as
    // it came.
    void onBox(const PMsgDlgRec& pRec, bool& pHandled)
    {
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
        // A new answerer for each pass starts its count at zero, and the previous one has already
        // been unregistered.
        BoxAnswerer answerer(answer);
        EXPECT_EQ(askYesNoCancel(u"Adresstyp übernehmen?"_s), answer);
        EXPECT_EQ(answerer.calls, 1);
        EXPECT_EQ(answerer.seen.Text, u"Adresstyp übernehmen?");
        EXPECT_EQ(answerer.seen.Caption, u"Kontakte");
        EXPECT_EQ(answerer.seen.Flags, 0x23);
    }
    BoxAnswerer answerer(IDNO);
    // The flags passed in are added to the question's own: 0x23 with MB_DEFBUTTON2, 0x100, gives
    // 0x123. A title given here takes the place of the application title.
    EXPECT_EQ(askYesNoCancel(u"t"_s, MB_DEFBUTTON2, u"Eigener Titel"_s), IDNO);
    EXPECT_EQ(answerer.seen.Caption, u"Eigener Titel");
    EXPECT_EQ(answerer.seen.Flags, 0x123);
    // The title is module-wide state, so it is reset for the tests that follow.
    setModuleAppTitle(QString());
}

// Unanswered by the listeners, the question is a real box with three buttons; the clicked one is the result.
TEST(YesNoCancel, BoxIsShownWhenNoListenerAnswers)
{
    BoxAnswerer bystander(IDYES, false);
    QStringList buttons;
    QString title;
    // This has to be set up before the question is asked, because askYesNoCancel does not return
    // until the box is closed. The captured locals outlive that call.
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            buttons.append(b->text().remove(u'&'));
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(askYesNoCancel(u"Weiter?"_s, 0, u"Frage"_s), IDNO);
    EXPECT_EQ(bystander.calls, 1);
    EXPECT_EQ(title, u"Frage");
    // The order of the buttons follows the platform's style, so only the set of them is compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{u"Cancel"_s, u"No"_s, u"Yes"_s}));

    // Escape closes the box without a click and has to count as Cancel, not as No.
    whenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(askYesNoCancel(u"Weiter?"_s), IDCANCEL);
}

// The plain message box of the windows: the application title as caption, an OK button and no icon.
TEST(PlainMessage, ListenerSeesItThenTheScreenShowsIt)
{
    setModuleAppTitle(u"Kontakte"_s);
    {
        // The inner block ends this listener's life before the second half; still registered, it
        // would answer that message too and no box would open.
        BoxAnswerer answerer(IDOK);
        showMessage(u"Person is missing its name."_s);
        EXPECT_EQ(answerer.calls, 1);
        EXPECT_EQ(answerer.seen.Text, u"Person is missing its name.");
        EXPECT_EQ(answerer.seen.Caption, u"Kontakte");
        EXPECT_EQ(answerer.seen.Flags, MB_OK);
    }

    BoxAnswerer bystander(IDCANCEL, false);
    QString title, text;
    QStringList buttons;
    // Starts on an icon the box must not have, so the later comparison with NoIcon proves that the
    // callback ran and read it.
    QMessageBox::Icon icon = QMessageBox::Warning;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            buttons.append(b->text().remove(u'&'));
        QTest::keyClick(box, Qt::Key_Return);
    });
    showMessage(u"Address 1 is missing a name."_s);
    EXPECT_EQ(bystander.calls, 1);
    EXPECT_EQ(title, u"Kontakte");
    EXPECT_EQ(text, u"Address 1 is missing a name.");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QStringList{u"OK"_s});
    setModuleAppTitle(QString());
}

TEST(MessageMarkers, FilledLeftToRight)
{
    // Arguments are texts, and %s and %d take the next one alike. In "100%% of %d" the double
    // percent sign uses up no argument, so "3" goes to %d. In "%x %s%" both the unknown %x and the
    // lone percent sign at the end stay as they are.
    struct Case {
        const char* format;
        QStringList args;
        const char* expected;
    } cases[] = {
        {"EUpdateError (%s, Code %d).", {u"disk I/O error"_s, u"778"_s}, "EUpdateError (disk I/O error, Code 778)."},
        {"%d entries found.", {u"0"_s}, "0 entries found."},
        // A marker without an argument stays; "%%" is one percent sign; other letters are no markers.
        {"%s and %s", {u"a"_s}, "a and %s"},
        {"100%% of %d", {u"3"_s}, "100% of 3"},
        {"%x %s%", {u"y"_s}, "%x y%"},
        // An argument's own markers are not filled again.
        {"(%s) %s", {u"%s"_s, u"b"_s}, "(%s) b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

} // namespace
