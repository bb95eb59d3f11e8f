/*
 * Creates and shows a TRvln_MainForm for a test and gives the test ways to drive and inspect it.
 * SetUp selects the module profile first; the test then prepares its INI and contact files and
 * calls make or makeRecording, and the helpers that use the form work only after that. With
 * recording pages, the window's calls end up in the fixture's one PageLog, which also holds the
 * answers the test wants, so both sides share it by reference. TearDown destroys the window before
 * it restores the settings and the profile the window was running under.
 */
#pragma once
// The main window under test: made offscreen in the contact manager's module profile with a test registry and
// an INI file of the test's own, on contact files the tests build; message boxes answered and recorded by the
// listener hook. Recording pages stand in for the record pages where a test watches the editing model: each
// logs the operations the window calls and answers as the test says.

// Before GoogleTest: its printers must see the Qt ones.
#include "tests/support/QtPrinters.h"

#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnmain.h"
#include "contacts/ui/rvlnpageaddresses.h"
#include "contacts/ui/rvlnpagediscounts.h"
#include "contacts/ui/rvlnpageident.h"
#include "contacts/ui/rvlnpagepersons.h"
#include "foundation/AppRegistry.h"
#include "foundation/FormatSettings.h"
#include "foundation/ModuleProfile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mainwin {

// What the recording pages were asked, in order ("loadContact(3)"), and how they answer.
struct PageLog {
    // All four pages append here, so the order of calls across different pages can be checked too.
    QStringList calls;
    // The switches are read at the moment of each call, so a test can change an answer while the
    // window is open.
    bool contactLoads = true;
    bool contactSaves = true;
    bool discountSaves = true;
};

// Besides logging, this page keeps the window's contact state plausible, since a load that answers
// true without setting the state would leave the window with no current contact.
class RecordingIdentification : public TRvln_IdentificationPage {
public:
    RecordingIdentification(TRvln_MainForm& pMain, QWidget* pTab, PageLog& pLog)
        : TRvln_IdentificationPage(pMain, pTab), FLog(pLog)
    {
        // Two single-line edits and a multi-line one for the keyboard's rules.
        auto* layout = static_cast<QBoxLayout*>(pTab->layout());
        // The object names are what child() and enabled() search for, so they must match the names
        // used in the tests.
        for (const char* name : {"edtContactShortName", "edtExternalID"}) {
            auto* edit = new QLineEdit(pTab);
            edit->setObjectName(QString::fromLatin1(name));
            // Inserting at count minus two keeps the layout's last two items last, and needs at
            // least two to be there. With items A, B, C the first edit goes to index 1 and the
            // next to index 2, giving A, first, second, B, C.
            layout->insertWidget(layout->count() - 2, edit);
        }
        auto* memo = new QPlainTextEdit(pTab);
        memo->setObjectName(QStringLiteral("memoContactNotes"));
        layout->insertWidget(layout->count() - 2, memo);
    }
    // The call is logged whether it succeeds or not. Only success sets the contact's number and
    // text and enables the editors; a refused load leaves the state as it was, so a test can check
    // what the window keeps.
    bool loadContact(qint32 pID) override
    {
        FLog.calls << QStringLiteral("loadContact(%1)").arg(pID);
        if (FLog.contactLoads) {
            FMain.state().FContactID = pID;
            FMain.state().FContactIDText = QString::number(pID);
            FMain.enableEditors(rvln::esAll);
        }
        return FLog.contactLoads;
    }
    bool saveContact() override
    {
        FLog.calls << QStringLiteral("saveContact");
        // The refusal raises a message box before it answers, so a test that sets contactSaves to
        // false needs a listener that answers it, or a real box will wait for input.
        if (!FLog.contactSaves)
            rvln::showMessage(QStringLiteral("Please give a name to this contact."));
        return FLog.contactSaves;
    }
    // Unlike the other overrides, this one also runs the real method, so the clearing itself takes
    // place after it is logged.
    void clearContact() override
    {
        FLog.calls << QStringLiteral("clearContact");
        TRvln_IdentificationPage::clearContact();
    }
    void loadSectors() override { FLog.calls << QStringLiteral("loadSectors"); }
    void btnNewContactClick() override { FLog.calls << QStringLiteral("newContact"); }
    void btnDeleteContactClick() override
    {
        // The method gets no argument, so the number is read from the window's state and shows
        // which contact was current at that moment.
        FLog.calls << QStringLiteral("deleteContact(%1)").arg(FMain.state().FContactID);
    }

private:
    PageLog& FLog;
};

// The answers here are fixed: the two loading calls report false and saving reports true. PageLog
// has no switch for them, so a test that needs another outcome has to add one.
class RecordingAddresses : public TRvln_AddressesPage {
public:
    RecordingAddresses(TRvln_MainForm& pMain, QWidget* pTab, PageLog& pLog) : TRvln_AddressesPage(pMain, pTab), FLog(pLog)
    {
    }
    bool showContactAddresses(qint32 pID) override
    {
        FLog.calls << QStringLiteral("showContactAddresses(%1)").arg(pID);
        return false;
    }
    bool loadAddress(qint32 pID) override
    {
        FLog.calls << QStringLiteral("loadAddress(%1)").arg(pID);
        return false;
    }
    bool saveAddress() override
    {
        FLog.calls << QStringLiteral("saveAddress");
        return true;
    }

private:
    PageLog& FLog;
};

class RecordingPersons : public TRvln_PersonsPage {
public:
    RecordingPersons(TRvln_MainForm& pMain, QWidget* pTab, PageLog& pLog) : TRvln_PersonsPage(pMain, pTab), FLog(pLog) {}
    void fillLanguageList() override { FLog.calls << QStringLiteral("fillLanguageList"); }
    bool showAddressPersons(qint32 pID) override
    {
        FLog.calls << QStringLiteral("showAddressPersons(%1)").arg(pID);
        return false;
    }
    // Answers true without looking at any edits, so this page never holds up a save.
    bool savePerson() override
    {
        FLog.calls << QStringLiteral("savePerson");
        return true;
    }

private:
    PageLog& FLog;
};

class RecordingDiscounts : public TRvln_DiscountsPage {
public:
    RecordingDiscounts(TRvln_MainForm& pMain, QWidget* pTab, PageLog& pLog) : TRvln_DiscountsPage(pMain, pTab), FLog(pLog)
    {
    }
    bool showContactDiscounts(qint32 pID) override
    {
        FLog.calls << QStringLiteral("showContactDiscounts(%1)").arg(pID);
        return false;
    }
    // The only discount answer a test can change; showing the discounts reports false regardless.
    bool saveDiscount() override
    {
        FLog.calls << QStringLiteral("saveDiscount");
        return FLog.discountSaves;
    }

private:
    PageLog& FLog;
};

// Returns a factory that keeps a reference to the log, so the log must outlive both the factory
// and the pages made by it.
inline TRvln_MainForm::TPageFactory recordingPages(PageLog& pLog)
{
    return [&pLog](TRvln_MainForm& pMain) {
        TRvln_Pages pages;
        // The factory runs on the window it is handed, and the tab control must already exist
        // there under this name. The pages are bound to tabs 1 to 4 by index, so a tab moved or
        // inserted before them would put a recorder on the wrong tab.
        auto* tabs = pMain.findChild<QTabWidget*>(QStringLiteral("pagectrlContacts"));
        pages.Identification = std::make_unique<RecordingIdentification>(pMain, tabs->widget(1), pLog);
        pages.Addresses = std::make_unique<RecordingAddresses>(pMain, tabs->widget(2), pLog);
        pages.Persons = std::make_unique<RecordingPersons>(pMain, tabs->widget(3), pLog);
        pages.Discounts = std::make_unique<RecordingDiscounts>(pMain, tabs->widget(4), pLog);
        return pages;
    };
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        setModuleProfile(TModuleProfile::contactManager());
        iniPath = dbtest::qpath(dir, "rolvane.ini");
    }
    void TearDown() override
    {
        // The window goes first, while the profile and format settings it was made under are still
        // in force.
        form.reset();
        moduleFormatSettings() = savedFormat;
        setModuleProfile(savedProfile);
    }

    // Replaces the whole file. The window receives this path when it is constructed, so a test
    // that wants its settings seen at the start writes them before make.
    void writeIni(const QByteArray& pText)
    {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pText);
    }
    // Without an argument the window gets an empty page factory. A second call builds the new
    // window before the old one is destroyed, so both exist for a moment. A failed wait for
    // activation fails the test but ends only this method.
    void make(TRvln_MainForm::TPageFactory pPages = {})
    {
        form = std::make_unique<TRvln_MainForm>(nullptr, TRvln_MainForm::TOptions{iniPath, std::move(pPages)});
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void makeRecording() { make(recordingPages(log)); }

    QString path(const char* pName) const { return dbtest::qpath(dir, pName); }
    // The database must already exist, for example from sampleDatabase. The connection lasts only
    // for this call.
    static void setSetting(const QString& pFile, const char* pKey, const char* pValue)
    {
        rvln::SqliteDatabase db(pFile, rvln::TOpenMode::MustExist);
        rvln::writeIntSetting(db, QString::fromLatin1(pKey), QString::fromLatin1(pValue));
    }
    // A key as the user presses it: shortcuts need the window to be the active one.
    void press(Qt::Key pKey, Qt::KeyboardModifiers pModifiers = {}) const
    {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Keys go to the widget that has the focus, as real typing would, and to the window itself
        // when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), pKey, pModifiers);
    }
    // A double click as a mouse gives it: a click, then the second press that is the double click.
    static void doubleClick(QWidget* pWidget, const QPoint& pAt)
    {
        QTest::mouseClick(pWidget, Qt::LeftButton, {}, pAt);
        QTest::mouseDClick(pWidget, Qt::LeftButton, {}, pAt);
    }
    // A contact file with two contacts and three addresses, and one contact without address.
    QString sampleDatabase(const char* pName = "contacts.sqb")
    {
        // The cities are not in alphabetical order across the rows, so a list sorted by city
        // differs from one in insertion order. Only the first contact has an external number. The
        // connection closes on return, before the caller opens the file.
        const QString file = path(pName);
        testdb::ContactDb db(file);
        db.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alpha"}, {"ContactUID", "{UID-1}"}});
        db.insert("ExternalIDs", {{"ContactID", 1}, {"ExternalID", "K-1"}});
        db.insert("Addresses", {{"AddressID", 11}, {"ContactID", 1}, {"Name", "Alpha HQ"}, {"City", "Bonn"}});
        db.insert("Contacts", {{"ContactID", 2}, {"ShortName", "Beta"}, {"ContactUID", "{UID-2}"}});
        db.insert("Addresses", {{"AddressID", 21}, {"ContactID", 2}, {"Name", "Beta Werk"}, {"City", "Aachen"}});
        db.insert("Addresses", {{"AddressID", 22}, {"ContactID", 2}, {"Name", "Beta Lager"}, {"City", "Berlin"}});
        db.insert("Contacts", {{"ContactID", 3}, {"ShortName", "Gamma"}, {"ContactUID", "{UID-3}"}});
        return file;
    }

    // A name that belongs to a widget of another type also counts as not found. The failure is
    // reported with the name, but the null pointer is still returned.
    template <class T>
    T* child(const char* pName) const
    {
        T* found = form->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(found, nullptr) << pName;
        return found;
    }
    bool enabled(const char* pName) const
    {
        // Actions are searched before widgets, so if both carry the name, the action's state is
        // the answer.
        if (QAction* action = form->action(QString::fromLatin1(pName)))
            return action->isEnabled();
        return child<QWidget>(pName)->isEnabled();
    }
    QStringList texts(const testenv::MsgBoxAnswer& pBoxes) const
    {
        QStringList out;
        for (const TMsgDlgRec& request : pBoxes.requests())
            out << request.Text;
        return out;
    }
    QString storedRecent(int pIndex)
    {
        TAppRegistry store;
        // The identity has to be set before reading, because it decides which application's
        // settings the store looks in.
        rvln::setContactManagerIdentity(store);
        return store.getSettingKey(QStringLiteral("QZVContactBase"), QStringLiteral("recentdb%1").arg(pIndex));
    }

    // Initialised when the fixture is constructed, before SetUp changes the profile, so it holds
    // the state to return to.
    TModuleProfile savedProfile = moduleProfile();
    TFormatSettings savedFormat = moduleFormatSettings();
    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    QString iniPath;
    PageLog log;
    // Declared last and therefore destroyed first, before the log, the directory and the registry,
    // even if TearDown has not released it.
    std::unique_ptr<TRvln_MainForm> form;
};

} // namespace mainwin
