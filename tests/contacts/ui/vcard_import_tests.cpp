// The "Import VCard" dialog on screen: what a card fills in, the check boxes' rules in both import modes, the OK
// checks in their order with the focus on the edit concerned, Cancel, and files that cannot be read.

#include "contacts/ui/rvlnimport.h"
#include "foundation/ModuleProfile.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileUtils.h"
#include "foundation/GetTextEngine.h"
#include "foundation/qzvGetText.h"
#include "foundation/qzvGetTextEx.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace rvln;
using namespace Qt::StringLiterals;

namespace {

class ImportDialog : public testing::Test {
protected:
    QString writeCard(const char* pName, const QByteArray& pBytes)
    {
        const QString name = QString::fromStdString(FDir.file(pName));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pBytes);
        return name;
    }
    template <typename T>
    T* control(const char* pName)
    {
        T* widget = FForm.findChild<T*>(QString::fromLatin1(pName));
        if (!widget)
            throw std::runtime_error(std::string("no control ") + pName);
        return widget;
    }
    QCheckBox* box(const char* pName) { return control<QCheckBox>(pName); }
    QString text(const char* pName) { return control<QLineEdit>(pName)->text(); }
    void show()
    {
        FForm.show();
        FForm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
    }
    // Clicks a check box where the user would.
    void click(const char* pName)
    {
        QCheckBox* check = box(pName);
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
    }

    testenv::TempDir FDir;
    TRvln_ImportForm FForm;
};

const QByteArray kNoStreet = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Keller;Anna\r\nORG:Keller AG\r\nADR;WORK:;;;Bern;;3011\r\n"
                             "TEL:031 123\r\nEND:VCARD\r\n";

TEST_F(ImportDialog, FullCardFillsTheFields)
{
    FForm.setImportMode(vimAddress);
    FForm.loadVCard(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
    show();
    EXPECT_EQ(FForm.windowTitle(), u"Import VCard");
    EXPECT_EQ(text("edtA1Name1"), u"Keller Consulting Ltd");
    EXPECT_EQ(text("edtA2Name1"), u"Keller Consulting Ltd"); // the organisation names both addresses
    EXPECT_EQ(text("edtA1Street"), u"Hauptstrasse 1");
    EXPECT_EQ(text("edtA1ZIP"), u"3011");
    EXPECT_EQ(text("edtA1City"), u"Bern");
    EXPECT_EQ(text("edtA1Country"), u"Switzerland");
    EXPECT_EQ(text("edtA2Street"), u"Seeweg 5");
    EXPECT_EQ(text("edtA2City"), u"Thun");
    EXPECT_EQ(text("edtA2ZIP"), u"");
    EXPECT_EQ(text("edtPName"), u"Keller");
    EXPECT_EQ(text("edtPForename"), u"Anna");
    EXPECT_EQ(text("edtPTitle"), u"Head of Sales");
    EXPECT_EQ(text("edtPJob"), u"Manager");
    EXPECT_EQ(text("edtPPhone1"), u"+41 31 123 45 67");
    EXPECT_EQ(text("edtPPhone2"), u"+41 79 765 43 21");
    EXPECT_EQ(text("edtPPhone3"), u"+41 31 123 45 68");
    EXPECT_EQ(text("edtPEMail1"), u"anna.keller@example.ch");
    EXPECT_EQ(text("edtPEMail2"), u"keller@x400.example");
    EXPECT_TRUE(box("cbAddAddress1")->isChecked());
    EXPECT_TRUE(box("cbAddAddress2")->isChecked());
    EXPECT_TRUE(box("cbAddPerson")->isChecked());
    EXPECT_TRUE(box("cbAddPerson")->isEnabled());
    testenv::saveScreenshot(&FForm, u"vcard-import"_s);

    // What the caller reads after OK: the fields as the user left them.
    control<QLineEdit>("edtPJob")->setText(u"Director"_s);
    const TVCardImportValues values = FForm.fieldValues();
    EXPECT_EQ(values.Person.Job, u"Director");
    EXPECT_EQ(values.Address[1].Street, u"Seeweg 5");
    EXPECT_TRUE(FForm.addAddress1() && FForm.addAddress2() && FForm.addPerson());

    // Fixed size and no buttons in the title bar.
    EXPECT_EQ(FForm.minimumSize(), FForm.maximumSize());
    EXPECT_FALSE(FForm.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint));
}

// A card without a street has no address to add: an address import cannot add the person either. A person import
// adds it under the current address, so there the name alone decides.
TEST_F(ImportDialog, CardWithoutStreetInBothModes)
{
    const QString card = writeCard("no-street.vcf", kNoStreet);
    struct Case {
        std::uint8_t mode;
        bool personChecked;
        bool personEnabled;
        bool addressesEnabled;
    } cases[] = {
        {vimAddress, false, false, true},
        {vimPerson, true, true, false},
    };
    for (const Case& c : cases) {
        FForm.setImportMode(c.mode);
        FForm.loadVCard(card);
        EXPECT_FALSE(box("cbAddAddress1")->isChecked());
        EXPECT_FALSE(box("cbAddAddress2")->isChecked());
        EXPECT_EQ(box("cbAddPerson")->isChecked(), c.personChecked) << int(c.mode);
        EXPECT_EQ(box("cbAddPerson")->isEnabled(), c.personEnabled) << int(c.mode);
        EXPECT_EQ(control<QGroupBox>("gbAddresses")->isEnabled(), c.addressesEnabled);
        EXPECT_EQ(box("cbAddAddress1")->isEnabled(), c.addressesEnabled);
        EXPECT_EQ(control<QLineEdit>("edtA1City")->isEnabled(), c.addressesEnabled);
        EXPECT_EQ(text("edtA1City"), u"Bern");
        EXPECT_TRUE(control<QLineEdit>("edtPName")->isEnabled());
    }
}

TEST_F(ImportDialog, UncheckingBothAddressesDisablesThePerson)
{
    FForm.setImportMode(vimAddress);
    FForm.loadVCard(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
    show();
    click("cbAddAddress1");
    EXPECT_FALSE(box("cbAddAddress1")->isChecked());
    EXPECT_TRUE(box("cbAddPerson")->isChecked()); // address 2 is still there
    EXPECT_TRUE(box("cbAddPerson")->isEnabled());
    click("cbAddAddress2");
    EXPECT_FALSE(box("cbAddPerson")->isChecked());
    EXPECT_FALSE(box("cbAddPerson")->isEnabled());
    click("cbAddAddress2");
    EXPECT_TRUE(box("cbAddAddress2")->isChecked());
    EXPECT_TRUE(box("cbAddPerson")->isEnabled());
    EXPECT_FALSE(box("cbAddPerson")->isChecked()); // enabled again, still unticked

    // A later person import enables everything of the person again.
    click("cbAddAddress2");
    FForm.setImportMode(vimPerson);
    EXPECT_TRUE(box("cbAddPerson")->isEnabled());
    EXPECT_FALSE(box("cbAddAddress1")->isEnabled());
}

// The checks of OK in their order, run modally as the main window runs the dialog; each failure says so in the
// plain message box, focuses its edit, and leaves the dialog open.
TEST_F(ImportDialog, OkChecksInOrderWithTheFocusOnTheEdit)
{
    setModuleAppTitle(u"Kontakte"_s);
    FForm.setImportMode(vimAddress);
    FForm.loadVCard(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
    testenv::MsgBoxAnswer boxes;
    std::vector<std::string> seen; // per failed OK: the message, then the control with the focus
    testenv::whenModalShown([&](QWidget* pModal) {
        ASSERT_EQ(pModal, &FForm);
        const auto press = [&] {
            const int before = boxes.count();
            control<QLineEdit>("edtPTitle")->setFocus();
            QTest::mouseClick(control<QPushButton>("btnOK"), Qt::LeftButton);
            if (boxes.count() == before)
                return;
            QWidget* focus = QApplication::focusWidget();
            seen.push_back(boxes.last().Text.toStdString());
            seen.push_back(focus ? focus->objectName().toStdString() : std::string());
            EXPECT_TRUE(FForm.isVisible());
        };
        for (const char* name : {"edtA1Name1", "edtA2Name1", "edtPName"})
            control<QLineEdit>(name)->setText(u"   "_s);
        press();
        control<QLineEdit>("edtA1Name1")->setText(u"Keller AG"_s);
        press();
        control<QLineEdit>("edtA2Name1")->setText(u"Keller AG Thun"_s);
        press();
        control<QLineEdit>("edtPName")->setText(u"Keller"_s);
        press();
    });
    EXPECT_EQ(FForm.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, (std::vector<std::string>{"Address 1 is missing a name.", "edtA1Name1",
                        "Address 2 is missing a name.", "edtA2Name1", "Person is missing its name.", "edtPName"}));
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.last().Caption, u"Kontakte");
    EXPECT_EQ(boxes.last().Flags, MB_OK);
    setModuleAppTitle(QString());
}

TEST_F(ImportDialog, PersonImportDoesNotCheckAddressNames)
{
    FForm.setImportMode(vimPerson);
    FForm.loadVCard(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
    testenv::MsgBoxAnswer boxes;
    int result = -1;
    testenv::whenModalShown([&](QWidget*) {
        EXPECT_TRUE(control<QLineEdit>("edtA1Name1")->isVisible());
        EXPECT_FALSE(control<QLineEdit>("edtA1Name1")->isEnabled());
        testenv::saveScreenshot(&FForm, u"vcard-import-person"_s);
        control<QLineEdit>("edtA1Name1")->clear();
        control<QLineEdit>("edtA2Name1")->clear();
        QTest::mouseClick(control<QPushButton>("btnOK"), Qt::LeftButton);
    });
    result = FForm.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 0);

    // Unticked, the person needs no name either.
    box("cbAddPerson")->setChecked(false);
    control<QLineEdit>("edtPName")->clear();
    testenv::whenModalShown([&](QWidget*) { QTest::keyClick(control<QPushButton>("btnOK"), Qt::Key_Space); });
    EXPECT_EQ(FForm.exec(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ImportDialog, CancelCloses)
{
    FForm.setImportMode(vimAddress);
    FForm.loadVCard(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
    testenv::MsgBoxAnswer boxes;
    control<QLineEdit>("edtA1Name1")->clear(); // no check runs on Cancel
    testenv::whenModalShown([&](QWidget*) { QTest::mouseClick(control<QPushButton>("btnCancel"), Qt::LeftButton); });
    EXPECT_EQ(FForm.exec(), QDialog::Rejected);
    EXPECT_EQ(boxes.count(), 0);
}

// A file that cannot be read, a missing one included, raises the open error and leaves the previous import's
// values, which the caller would otherwise show as the new file's.
TEST_F(ImportDialog, UnreadableFileRaisesAndChangesNothing)
{
    FForm.setImportMode(vimAddress);
    FForm.loadVCard(writeCard("no-street.vcf", kNoStreet));
    for (const QString& name : {QString::fromStdString(FDir.file("missing.vcf")),
             QString::fromStdString(FDir.path().string())}) {
        EXPECT_THROW(FForm.loadVCard(name), EFOpenError) << name.toStdString();
        EXPECT_EQ(text("edtPName"), u"Keller");
        EXPECT_EQ(text("edtA1City"), u"Bern");
        EXPECT_FALSE(box("cbAddPerson")->isEnabled());
    }
}

TEST_F(ImportDialog, TextsOfWindowsFilesAreDecoded)
{
    FForm.setImportMode(vimAddress);
    FForm.loadVCard(writeCard("ansi.vcf", "N:M\xfcller;J\xfcrg\r\nADR:;;Stra\xdf" "e 1;Z\xfcrich\r\n"));
    EXPECT_EQ(text("edtPName"), u"Müller");
    EXPECT_EQ(text("edtPForename"), u"Jürg");
    EXPECT_EQ(text("edtA1Street"), u"Straße 1");
    EXPECT_EQ(text("edtA1City"), u"Zürich");
}

// In German, from the shipped catalogue: the form is translated when it is first shown, the checks' messages when
// they are shown.
TEST(ImportDialogTranslated, GermanTextsAndMessages)
{
    TGetTextEngine::instance().setLocaleFolder(QStringLiteral(BIN_DIR "/locale"));
    setTextDomain(QStringLiteral("rolvane"));
    useLanguage(QStringLiteral("de"));
    TQZVGetTextInstance::Init(true);
    {
        TRvln_ImportForm form;
        form.setImportMode(vimPerson);
        form.loadVCard(QStringLiteral(VCARD_FIXTURES "/full-2_1.vcf"));
        testenv::MsgBoxAnswer boxes;
        testenv::whenModalShown([&](QWidget*) {
            EXPECT_EQ(form.windowTitle(), u"VCard importieren");
            EXPECT_EQ(form.findChild<QCheckBox*>(u"cbAddPerson"_s)->text(), u"Person hinzufügen");
            EXPECT_EQ(form.findChild<QCheckBox*>(u"cbAddAddress2"_s)->text(), u"Adresse 2 hinzufügen");
            EXPECT_EQ(form.findChild<QLabel*>(u"lblA1ZIP"_s)->text(), u"PLZ");
            EXPECT_EQ(form.findChild<QPushButton*>(u"btnCancel"_s)->text(), u"Abbrechen");
            form.findChild<QLineEdit*>(u"edtPName"_s)->clear();
            QTest::mouseClick(form.findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
            testenv::saveScreenshot(&form, u"vcard-import-de"_s);
            QTest::mouseClick(form.findChild<QPushButton*>(u"btnCancel"_s), Qt::LeftButton);
        });
        EXPECT_EQ(form.exec(), QDialog::Rejected);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().Text, u"Bei der Person fehlt der Name.");
    }
    TQZVGetTextInstance::Init(false);
    TGetTextEngine::instance().setLocaleFolder(QString());
    useLanguage(QStringLiteral("en"));
    setTextDomain(QStringLiteral("default"));
}

} // namespace
