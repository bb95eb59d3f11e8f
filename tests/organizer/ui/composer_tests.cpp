// The text composer opened from a text chooser's "..." on the real rolvane.so over a contact database with German,
// English and language-free text blocks: its languages and keys, the preview, appending blocks, OK and Esc, the
// language and placement it remembers.

#include "tests/organizer/ui/frames_fixture.h"

#include "tests/organizer/contacts/client_fixture.h"

#include "foundation/AppRegistry.h"
#include "foundation/RegistryAccess.h"
#include "foundation/cInternat.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/control/TextBlockChoice.h"
#include "organizer/ui/frameTextChooser.h"
#include "organizer/ui/frmTextItemEditor.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

using frametest::FramesTest;
using frametest::WhenModal;

const QString kGreeting = QStringLiteral("Sehr geehrte Damen und Herren,");
const QString kOffer = QStringLiteral("Wir bieten an:\nPosition 1");
const QString kPayment = QStringLiteral("Zahlbar in 30 Tagen.");

// The contact manager is registered and given its database before the chooser exists, so that a
// click on "..." finds text blocks to offer. compose() then opens the dialog once per call, and
// what one call stores, such as language and placement, is there for the next call in the same
// test.
class Composer : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        ASSERT_TRUE(registerModule(rolvaneModule()));
        database = std::make_unique<clienttest::TContactFile>(dir);
        database->addTextBlock(QStringLiteral("de"), QStringLiteral("Zahlung"), kPayment);
        database->addTextBlock(QStringLiteral("de"), QStringLiteral("angebot"), kOffer);
        database->addTextBlock(QStringLiteral("de"), QStringLiteral("Äpfel"), QStringLiteral("Äpfel und Birnen"));
        // This key exists in German and without a language. With German chosen the list must show
        // Zahlung once and the preview must take the German text; with English chosen the
        // language-free block stands in.
        database->addTextBlock(QString(), QStringLiteral("Zahlung"), QStringLiteral("Payable on receipt."));
        database->addTextBlock(QString(), QStringLiteral("Gruss"), QStringLiteral("Freundliche Grüsse"));
        database->addTextBlock(QStringLiteral("en"), QStringLiteral("Payment"), QStringLiteral("Payable within 30 days."));
        database->addTextBlock(QStringLiteral("en"), QStringLiteral("offer"), QStringLiteral("We offer:"));
        global().Rolvane()->setDatabase(database->path());

        chooser = new TfrmTextChooser;
        hostDialog(chooser);
        global().setMainForm(dialog.get());
        chooser->editor()->setPlainText(kGreeting);
        // Setting the greeting changes the editor's text, so the bus is emptied afterwards to let
        // a test count only what the composer causes.
        clearBus();
    }
    void TearDown() override
    {
        // The main form points at the base fixture's dialog, so it is reset before the base tears
        // down. The globals may already be gone here, hence the check.
        if (globals)
            global().setMainForm(nullptr);
        FramesTest::TearDown();
    }

    // Clicks "..." and runs pSteps on the composer, which the steps close.
    void compose(std::function<void(TfrmTextItemEditor&)> pSteps)
    {
        // The steps must be armed before the click, because the click returns only after the modal
        // dialog has closed. The ran() check is needed as well: if the composer never opened, the
        // expectations inside the steps would be skipped without a failure.
        WhenModal<TfrmTextItemEditor> composer(std::move(pSteps));
        QTest::mouseClick(chooser->findChild<QToolButton*>(QStringLiteral("btnGetText")), Qt::LeftButton);
        EXPECT_TRUE(composer.ran());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    template <class T>
    static T& part(TfrmTextItemEditor& pForm, const char* pName)
    {
        T* child = pForm.findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(child, nullptr) << pName;
        return *child;
    }
    static QStringList keys(TfrmTextItemEditor& pForm)
    {
        QStringList texts;
        auto& list = part<QListWidget>(pForm, "lsbxTextItems");
        for (int i = 0; i < list.count(); ++i)
            texts.append(list.item(i)->text());
        return texts;
    }
    // Picks the language in the open list as a user does.
    static void pickLanguage(TfrmTextItemEditor& pForm, const QString& pCode)
    {
        auto& box = part<QComboBox>(pForm, "cbxLanguages");
        // The separator belongs to the search text: "de" looks for an entry starting with "de - ",
        // which finds "de - German" and cannot match an entry that merely begins with the same
        // letters.
        const int index = box.findText(pCode + QStringLiteral(" - "), Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << pCode.toStdString();
        // Choosing through the open list makes the box report a user's choice. Calling
        // setCurrentIndex on the box itself would not emit activated, which Qt sends only for user
        // interaction.
        box.showPopup();
        box.view()->setCurrentIndex(box.model()->index(index, 0));
        QTest::keyClick(box.view(), Qt::Key_Return);
    }
    static QListWidgetItem* key(TfrmTextItemEditor& pForm, const QString& pKey)
    {
        const auto found = part<QListWidget>(pForm, "lsbxTextItems").findItems(pKey, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void clickKey(TfrmTextItemEditor& pForm, const QString& pKey, bool pDouble = false)
    {
        auto& list = part<QListWidget>(pForm, "lsbxTextItems");
        QListWidgetItem* item = key(pForm, pKey);
        ASSERT_NE(item, nullptr) << pKey.toStdString();
        const QPoint at = list.visualItemRect(item).center();
        // The click goes to the viewport because a Qt item view receives its mouse events there,
        // and visualItemRect is given in viewport coordinates. A double click is preceded by this
        // single one, so the item is already selected.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        if (pDouble)
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    }
    QString storedLanguage() const
    {
        return global().Reg()->getSettingKeyDef(QStringLiteral("TextItemChooser"), QStringLiteral("Language"),
                                                QStringLiteral("<none>"));
    }

    std::unique_ptr<clienttest::TContactFile> database;
    TfrmTextChooser* chooser = nullptr;
};

TEST_F(Composer, ComposesFromTextBlocksAndRemembersTheLanguage)
{
    // A German user: keys are sorted the way that user's locale sorts them.
    const QLocale before;
    // The default locale is process-wide, so the guard puts it back even when an assertion leaves
    // the test early. With German rules Äpfel sorts between angebot and Gruss; by plain character
    // codes it would come after Zahlung.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const QList<TLanguageEntry> languages = textblockchoice::languageEntries();
    compose([&](TfrmTextItemEditor& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Text composer"));
        EXPECT_EQ(form.parentWidget(), dialog.get()) << "owned by the Organizer dialog";
        auto& box = part<QComboBox>(form, "cbxLanguages");
        ASSERT_EQ(box.count(), 50);
        EXPECT_EQ(box.itemText(0), QString());
        EXPECT_EQ(box.itemText(1), QString());
        EXPECT_EQ(box.itemText(box.findData(int(ilDE))), QStringLiteral("de - German"));
        for (int i = 0; i < box.count(); ++i)
            EXPECT_EQ(box.itemText(i), languages[i].Text);
        // Nothing stored yet: the plug-in's own language.
        EXPECT_EQ(box.currentData().toInt(), int(TLocaleFuncs::LanguageCode(global().LangStr())));
        EXPECT_EQ(part<QPlainTextEdit>(form, "rchtxtTextSum").toPlainText(), kGreeting);

        pickLanguage(form, QStringLiteral("de"));
        EXPECT_EQ(keys(form), (QStringList{"angebot", "Äpfel", "Gruss", "Zahlung"}))
            << "sorted ignoring case, the language-free duplicate once";
        clickKey(form, QStringLiteral("angebot"));
        EXPECT_EQ(part<QPlainTextEdit>(form, "rchtxtPreview").toPlainText(), kOffer);
        QTest::mouseClick(&part<QPushButton>(form, "btnApply"), Qt::LeftButton);
        QTest::mouseClick(&part<QPushButton>(form, "btnApply"), Qt::LeftButton);
        clickKey(form, QStringLiteral("Zahlung"), true);
        EXPECT_EQ(part<QPlainTextEdit>(form, "rchtxtPreview").toPlainText(), kPayment) << "the language's block";
        QTest::mouseDClick(part<QPlainTextEdit>(form, "rchtxtPreview").viewport(), Qt::LeftButton);
        testenv::saveScreenshot(&form, QStringLiteral("frmTextItemEditor"));

        pickLanguage(form, QStringLiteral("en"));
        EXPECT_EQ(keys(form), (QStringList{"Gruss", "offer", "Payment", "Zahlung"}));
        // Going to English and back shows that a change of language leaves the collected text
        // alone, and that the last choice, German, is the one remembered.
        pickLanguage(form, QStringLiteral("de"));
        QTest::mouseClick(&part<QPushButton>(form, "btnOK"), Qt::LeftButton);
    });
    // Apply was pressed twice for the offer, then the payment text was added by a double click on
    // its key and another on the preview. That makes four blocks after the greeting, each starting
    // on a new line.
    EXPECT_EQ(chooser->editor()->toPlainText(),
              QStringList({kGreeting, kOffer, kOffer, kPayment, kPayment}).join(u'\n'));
    EXPECT_GE(editedCount(), 1) << "the composed text is the user's edit";
    EXPECT_EQ(storedLanguage(), QStringLiteral("de"));

    // Reopened: German again; Esc is Cancel and leaves the text alone.
    const QString composed = chooser->editor()->toPlainText();
    clearBus();
    compose([&](TfrmTextItemEditor& form) {
        EXPECT_EQ(part<QComboBox>(form, "cbxLanguages").currentText(), QStringLiteral("de - German"));
        EXPECT_EQ(keys(form).size(), 4);
        // Enter in the language list moves on and presses no button.
        auto& box = part<QComboBox>(form, "cbxLanguages");
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), &part<QListWidget>(form, "lsbxTextItems"));
        EXPECT_TRUE(form.isVisible());
        // Adds a block first, so that Esc has something to discard; without it the unchanged text
        // below would prove nothing.
        clickKey(form, QStringLiteral("Gruss"), true);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(chooser->editor()->toPlainText(), composed);
    EXPECT_EQ(editedCount(), 0);
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

TEST_F(Composer, PlacementIsStoredAndAppliedWhenShown)
{
    const QRect placed(70, 60, 700, 540);
    compose([&](TfrmTextItemEditor& form) {
        // Leaves through Cancel on purpose: the placement must be stored even when the composed
        // text is thrown away.
        form.setGeometry(placed);
        QTest::mouseClick(&part<QPushButton>(form, "btnCancel"), Qt::LeftButton);
    });
    compose([&](TfrmTextItemEditor& form) {
        EXPECT_EQ(form.geometry(), placed);
        form.reject();
    });

    // A maximized placement: the screen's size at (0, 0), the window state left as it is.
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.openKey(u'\\' + global().Reg()->getKeyPath(true) + QStringLiteral("\\Forms\\TfrmTextItemEditor"), false));
    // Overwrites the state alone, in the key that the earlier runs have created. The form must
    // then ignore the stored 700 by 540 and take the screen's size, without becoming a maximized
    // window.
    reg.writeInteger(QStringLiteral("State"), wsMaximized);
    reg.closeKey();
    compose([&](TfrmTextItemEditor& form) {
        const QSize screen = form.screen()->geometry().size();
        EXPECT_EQ(form.pos(), QPoint(0, 0));
        EXPECT_EQ(form.size(), screen);
        EXPECT_FALSE(form.isMaximized());
        form.reject();
    });
}

} // namespace
