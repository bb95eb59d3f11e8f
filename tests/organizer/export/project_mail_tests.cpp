// Sending the project by e-mail, through the real xdg-utils whose mail program is a recording script: what is
// attached under each organizer.ini setting, the save question, who gets the mail with which subject, the sender's
// copies, a registry value that is missing, no mail program, and a SOX export that fails on the way.

#include "tests/organizer/export/export_fixture.h"

#include "tests/support/MailRecorder.h"

#include "foundation/RegistryAccess.h"
#include "organizer/export/ProjectMail.h"
#include "organizer/export/frmDMExport.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using exporttest::ExportTest;
using exporttest::readFile;
using exporttest::TSendTo;

// Each test writes organizer.ini with configure, opens a copy of the fixture project, calls
// TdmExport::sendPrjMail and compares its result, the mailto address the recorder got and the
// boxes shown. Configure comes before openProject because it makes the globals anew and attaches
// the file host again. The recorder keeps its addresses for the whole test, so the table loops
// compare its count before and after a send and look at the last entry.
const QString kSaveQuestion = QStringLiteral("Save project and send by E-mail?");
const QString kSaveFirst = QStringLiteral("You have to save the current project to a file first.");
const QString kSendError = QStringLiteral("Error sending E-mail via MAPI protocol.");
const QString kAccount = QStringLiteral("jon@hale.example");

// Answers the host's question before a save with a veto.
class SaveVeto : public host::HostEvents {
public:
    // Only the save is refused, by a result of -1; an action with another key passes with its
    // result untouched.
    void vetoableAction(host::VetoableAction& pAction) override
    {
        if (pAction.key == QLatin1String("project::Save"))
            pAction.result = -1;
    }
};

class ProjectMail : public ExportTest {
protected:
    // The one address the mail program got; empty when nothing went out.
    QString mailed() const { return mail.urls().join(u'\n'); }
    // Also builds the expected attachment addresses, where the name is given already encoded:
    // "offer%5Fsox.xml" stands for the file offer_sox.xml.
    QString file(const char* pName) const { return folder() + u'/' + QString::fromUtf8(pName); }

    // As a member it exists before SetUp runs and outlives TearDown, so a send from anywhere in a
    // test is recorded.
    testenv::MailRecorder mail;
};

TEST_F(ProjectMail, AttachmentsFollowTheSendToSettings)
{
    // (xdg-email encodes "_" in the addresses it hands on.)
    const QString subfolder = folder() + QStringLiteral("/current");
    ASSERT_TRUE(QDir().mkpath(subfolder));
    // A row's attachments are the tail of the address after the recipient; empty means the mail
    // goes out with no file.
    struct Case {
        const char* name;
        TSendTo sendTo;
        bool modified;
        QString attachments;
    };
    // The first row sets no key, which shows that the project file is attached by default and the
    // SOX export is not. In the last row no project file lends its name, so the export is called
    // just "_sox.xml" and lands in the current folder; "true" switches it on as "1" does.
    const Case cases[] = {
        {"a saved, unchanged project: no question", {}, false, "&attach=" + file("offer.xqb")},
        {"without the project file an unsaved project goes", {{"AppendXQBFile", "0"}}, true, {}},
        {"with the SOX export beside the project", {{"AppendSOXFile", "1"}}, false,
         "&attach=" + file("offer.xqb") + "&attach=" + file("offer%5Fsox.xml")},
        {"the SOX export alone lands in the current folder", {{"AppendXQBFile", "0"}, {"AppendSOXFile", "true"}}, true,
         "&attach=" + subfolder + "/%5Fsox.xml"},
    };
    const QString savedCurrent = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.sendTo);
        openProject();
        if (c.modified)
            current().touch();
        // An export left by an earlier row must not pass for one made by this send.
        QFile::remove(file("offer_sox.xml"));
        QDir::setCurrent(subfolder);
        const std::size_t before = mail.urls().size();
        EXPECT_TRUE(TdmExport::sendPrjMail());
        // The current folder belongs to the whole process, so it is put back before the ASSERT
        // below, which can leave the test early.
        QDir::setCurrent(savedCurrent);
        ASSERT_EQ(mail.urls().size(), before + 1);
        EXPECT_EQ(mail.urls().back(), "mailto:?to=" + kAccount + c.attachments);
        // No box appears even in the modified rows: the save question comes only when the project
        // file itself is to be attached.
        EXPECT_EQ(boxTexts(), QStringList());
    }
    // The attached exports are the project's document.
    EXPECT_TRUE(readFile(subfolder + "/_sox.xml").startsWith("<?xml"));
    // The loop's last row removed offer_sox.xml and wrote its export elsewhere, so the file is
    // made once more before its content is read.
    configure({{"AppendSOXFile", "1"}});
    openProject();
    EXPECT_TRUE(TdmExport::sendPrjMail());
    EXPECT_TRUE(readFile(file("offer_sox.xml")).contains("<DK_VNrInt>PRJ-0042</DK_VNrInt>"));
}

TEST_F(ProjectMail, ChangesAreSavedFirstWhenTheUserAgrees)
{
    // Declared outside the loop because the rows capture it by reference and the host holds it as
    // an observer during a send.
    SaveVeto veto;
    struct Case {
        const char* name;
        int answer;
        std::function<void()> before;
        bool sent;
        QStringList boxes;
    };
    const Case cases[] = {
        {"OK saves, then sends", IDOK, {}, true, {kSaveQuestion}},
        {"Cancel sends nothing", IDCANCEL, {}, false, {kSaveQuestion}},
        // An edit of the Organizer's data sets its own changed flag, which no save clears: the host's word counts.
        {"an Organizer edit does not stop a good save", IDOK,
         [this] { global().BskMan()->setProjectChanged(true); }, true, {kSaveQuestion}},
        {"a save the host refuses sends nothing and says nothing more", IDOK,
         [this, &veto] { files().addObserver(&veto); }, false, {kSaveQuestion}},
        {"a project never saved is not sent", IDOK, [this] { files().newProject(); }, false, {kSaveFirst}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = openProject();
        // Marks the project as changed, without which no save question would be due; a row's own
        // step runs after this.
        current().touch();
        const QByteArray onDisk = readFile(path);
        if (c.before)
            c.before();
        testenv::MsgBoxAnswer answers(c.answer);
        const std::size_t before = mail.urls().size();
        EXPECT_EQ(TdmExport::sendPrjMail(), c.sent);
        // Done after every row, so that a veto added by one row cannot refuse the save of the
        // next.
        files().removeObserver(&veto);
        EXPECT_EQ(mail.urls().size(), before + (c.sent ? 1 : 0));
        QStringList shown;
        for (const TMsgDlgRec& request : answers.requests())
            shown << request.Text;
        EXPECT_EQ(shown, c.boxes);
        if (c.sent) {
            EXPECT_FALSE(current().isModified());
            EXPECT_NE(readFile(path), onDisk) << "saved before it went";
        } else {
            // Path still names the copy opened at the start of the row, also after newProject has
            // replaced the current project.
            EXPECT_EQ(readFile(path), onDisk);
        }
    }
}

TEST_F(ProjectMail, RecipientSubjectAndTheSendersCopies)
{
    struct Case {
        const char* name;
        std::function<void()> registry; // empty: the host's key is missing
        TSendTo sendTo;
        bool accountEmail;
        QString address;
    };
    // The rows go down the order of precedence: host registry, organizer.ini, account contact,
    // nobody. In the first, "&", "#" and "?" become %26, %23 and %3F; a bare "&" would end the
    // subject early. The 7 in the last row shows that a copy switch other than 1 also counts as
    // on.
    const Case cases[] = {
        {"the host's recipient and subject first, a subject with reserved characters whole",
         [] { setHostMailConfig("boss@corp.example", "Offer & order #5?", {}, {}, {}); },
         {{"fixedToAddress", "fixed@corp.example"}, {"fixedSubject", "Fixed"}}, true,
         "mailto:?to=boss@corp.example&subject=Offer%20%26%20order%20%235%3F"},
        {"without the host's key organizer.ini", {}, {{"fixedToAddress", "fixed@corp.example"}, {"fixedSubject", "Fixed"}},
         true, "mailto:?to=fixed@corp.example&subject=Fixed"},
        {"empty host values let organizer.ini speak", [] { setHostMailConfig({}, {}, {}, {}, {}); },
         {{"fixedToAddress", "fixed@corp.example"}}, true, "mailto:?to=fixed@corp.example"},
        {"then the account contact", {}, {}, true, "mailto:?to=" + kAccount},
        {"nobody anywhere: the compose window opens without a recipient", {}, {}, false, "mailto:"},
        {"the sender gets a blind copy and a copy, in this order",
         [] { setHostMailConfig({}, {}, "me@dealer.example", 1, 1); }, {}, true,
         "mailto:?to=" + kAccount + "&bcc=me@dealer.example&cc=me@dealer.example"},
        {"the sender's copy alone", [] { setHostMailConfig({}, {}, "me@dealer.example", 0, 7); }, {}, true,
         "mailto:?to=" + kAccount + "&cc=me@dealer.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows without a registry step need the key to be missing, not filled with the values of
        // the row before.
        TRegistry(HKEY_CURRENT_USER).deleteKey(kHostMailConfigKey);
        if (c.registry)
            c.registry();
        TSendTo sendTo = c.sendTo;
        // Without the project file the expected address holds only recipient, subject and copies.
        sendTo.emplace_back("AppendXQBFile", QStringLiteral("0"));
        configure(sendTo);
        openProject();
        // Must follow openProject, which loads the contacts; emptying the document takes away the
        // account's address, the last source of a recipient.
        if (!c.accountEmail)
            global().BskDOM()->clearAll();
        const std::size_t before = mail.urls().size();
        EXPECT_TRUE(TdmExport::sendPrjMail());
        ASSERT_EQ(mail.urls().size(), before + 1);
        EXPECT_EQ(mail.urls().back(), c.address);
    }
    // Reading the host's key never creates it.
    TRegistry(HKEY_CURRENT_USER).deleteKey(kHostMailConfigKey);
    EXPECT_TRUE(TdmExport::sendPrjMail());
    EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).keyExists(kHostMailConfigKey));
}

TEST_F(ProjectMail, WithASenderBothCopySwitchesMustBeThere)
{
    configure({{"AppendXQBFile", "0"}});
    openProject();
    // The pair is blind copy, then copy: the first round leaves out the former, the second the
    // latter.
    for (const auto& [bcc, cc] : {std::pair<std::optional<int>, std::optional<int>>{std::nullopt, 1}, {1, std::nullopt}}) {
        // Without this the second round would still find the copy value 1 written by the first,
        // and nothing would be missing.
        TRegistry(HKEY_CURRENT_USER).deleteKey(kHostMailConfigKey);
        setHostMailConfig({}, {}, "me@dealer.example", bcc, cc);
        EXPECT_THROW(TdmExport::sendPrjMail(), ERegistryException);
    }
    // The exception comes before anything is handed to the mail program.
    EXPECT_EQ(mailed(), QString());
    // Without a sender neither is read.
    TRegistry(HKEY_CURRENT_USER).deleteKey(kHostMailConfigKey);
    setHostMailConfig({}, {}, {}, {}, {});
    EXPECT_TRUE(TdmExport::sendPrjMail());
}

TEST_F(ProjectMail, WithoutAMailProgramTheUserIsTold)
{
    openProject();
    // With only this folder on PATH no mail program is found; the send returns false after a
    // single box, as the unchanged project raises no save question.
    testenv::ScopedEnv path("PATH", mail.dir().path().string());
    EXPECT_FALSE(TdmExport::sendPrjMail());
    EXPECT_EQ(boxTexts(), QStringList{kSendError});
    EXPECT_EQ(mailed(), QString());
}

TEST_F(ProjectMail, AFailingSoxExportIsLeftOut)
{
    configure({{"AppendSOXFile", "1"}});
    openProject();
    // An article item without its article: the export fails half way.
    host::ItemRecord broken;
    broken.key = QStringLiteral("I-99");
    broken.type = 3;
    // The view row refers to the item by its key, I-99, so the export reaches the broken item.
    files().addItem(broken, host::ViewRow{QStringLiteral("V99"), QStringLiteral("I-99"), {}});
    testenv::MsgBoxAnswer answers(IDOK); // the item made the project changed
    EXPECT_TRUE(TdmExport::sendPrjMail());
    EXPECT_EQ(mailed(), "mailto:?to=" + kAccount + "&attach=" + file("offer.xqb"));
    EXPECT_FALSE(QFile::exists(file("offer_sox.xml")));
    // The pattern and the hidden files also catch a partial export left under a temporary name.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*sox*")}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
