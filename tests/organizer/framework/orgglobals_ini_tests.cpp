// The two INI files: defaults without them, every key read from them, case-sensitive key names, the init folder,
// and the configured contact keys with the contact list built from them.
#include "tests/organizer/framework/orgglobals_fixture.h"

#include "foundation/AppRegistry.h"
#include "foundation/IniFiles32.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "tests/support/DocumentCompare.h"
#include "typelibs/Rolvane_TLB.h"

#include <QDir>
#include <QStringList>

#include <vector>

namespace {

// A plain copy of what a contact reports, so whole lists can be compared in one step; the
// defaulted operator compares all four fields.
struct ContactRow {
    QString key;
    int type;
    bool fixed;
    bool deviant;
    bool operator==(const ContactRow&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages,
// where it would otherwise print raw bytes.
void PrintTo(const ContactRow& pRow, std::ostream* pOut)
{
    *pOut << pRow.key.toStdString() << "(" << pRow.type << (pRow.fixed ? ",fixed" : "")
          << (pRow.deviant ? ",deviant" : "") << ")";
}

std::vector<ContactRow> contacts(const TORGGlobal& pGlobal)
{
    std::vector<ContactRow> rows;
    // getContact returns null for the index after the last contact, which ends the loop. The rows
    // keep the list's order, so the tests check the order too.
    for (int i = 0; const TBaseContactItem* item = pGlobal.Rolvane()->getContact(i); ++i)
        rows.push_back({item->ContactKey(), item->ContactType(), item->FixedContact(), item->DeviantContact()});
    return rows;
}

// These two contacts are not configured through AdrKeys: they follow the configured keys in each
// expected list below, with type 0 and both flags set.
const ContactRow kDealer{QStringLiteral("dealer"), 0, true, true};
const ContactRow kConsultant{QStringLiteral("consultant"), 0, true, true};

TEST_F(OrgGlobalsTest, DefaultsWithoutIniFiles)
{
    // Read before load, because init may set the module title; here it shows that the title is
    // left unchanged when no file names another.
    const QString title = moduleAppTitle();
    const auto g = load();

    EXPECT_EQ(g->InitDir(), initDir());
    EXPECT_EQ(g->AppName(), title);
    EXPECT_EQ(g->Reg()->Company(), QStringLiteral("Corvath"));
    EXPECT_EQ(g->Reg()->Application(), title);
    EXPECT_EQ(g->Reg()->Version(), QStringLiteral("1.0"));
    // ReleaseVersion "1.0" has no fourth part: a pre-release build 0.
    EXPECT_EQ(g->AppVersion.getCompleteVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(g->ReportSubject(), title + QStringLiteral(" 1.0 [0]"));
    EXPECT_FALSE(g->SupportAddress().isEmpty());
    EXPECT_TRUE(g->SupportAddress().contains(u'@'));
    EXPECT_EQ(getAppSubFolder(), QStringLiteral("VANT-ORG/"));
    EXPECT_EQ(g->BskDOM()->AppKey(), QStringLiteral("T-ORG"));
    // Compares pointers: the contact list has to work on the same document object that the globals
    // hand out, not on a second one.
    EXPECT_EQ(g->Rolvane()->BasketDOM(), g->BskDOM());

    EXPECT_EQ(g->AdrKeys(), TORGGlobal::defaultAdrKeys());
    EXPECT_EQ(g->AdrKeysText(), QStringLiteral("account,invoice,shipping,confirmation,advisory,assembly"));
    const std::vector<ContactRow> expected = {
        {"account", Rolvane::atOffer, false, false},
        {"invoice", Rolvane::atInvoice, false, false},
        {"shipping", Rolvane::atDelivery, false, false},
        {"confirmation", Rolvane::atConfirmation, false, false},
        {"advisory", Rolvane::atAdvisory, false, false},
        {"assembly", Rolvane::atAssembly, false, false},
        kDealer,
        kConsultant,
    };
    EXPECT_EQ(contacts(*g), expected);

    EXPECT_TRUE(g->AppendXQBFile());
    EXPECT_FALSE(g->AppendSOXFile());
    EXPECT_TRUE(g->FixedToAddress().isEmpty());
    EXPECT_TRUE(g->FixedSubject().isEmpty());
    EXPECT_TRUE(g->Rolvane()->Database().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
    // The INI files are never created.
    EXPECT_FALSE(QFile::exists(initDir() + "plugin.ini"));
    EXPECT_FALSE(QFile::exists(initDir() + "organizer.ini"));
}

TEST_F(OrgGlobalsTest, EveryKeyIsReadFromTheIniFiles)
{
    // The values differ from the defaults on purpose, so a key that was not read shows up as a
    // failed check.
    const QByteArray plugin = "[init]\nTitle=TestOrg\nVersion=2.5\nReleaseVersion=3.1.4.105\nLanguage=fr\n";
    const QByteArray organizer = "[init]\nSupportMailAV=help@example.org\nParentWndText=My Host\n"
                                 "[options]\nAdrKeys=account,shipping\n"
                                 "[sendto]\nAppendXQBFile=0\nAppendSOXFile=true\nfixedToAddress=to@example.org\n"
                                 "fixedSubject=Offer\n";
    writeIni("plugin.ini", plugin);
    writeIni("organizer.ini", organizer);
    auto g = load();

    EXPECT_EQ(g->AppName(), QStringLiteral("TestOrg"));
    EXPECT_EQ(moduleAppTitle(), QStringLiteral("TestOrg"));
    // The path is built from company, title and Version. ReleaseVersion has no part in it: the
    // path ends in 2.5 although the release is 3.1.4.105.
    EXPECT_EQ(g->Reg()->getKeyPath(true), QStringLiteral("Software\\Corvath\\TestOrg\\2.5"));
    EXPECT_EQ(g->Rolvane()->RegRoot(), QStringLiteral("Software\\Corvath\\TestOrg\\2.5"));
    EXPECT_EQ(g->AppVersion.getCompleteVersion(), QStringLiteral("3.1.4.105"));
    // The fourth part decides the suffix: 105 is shown as Update 5, while the 0 of the defaults
    // test is shown as [0].
    EXPECT_EQ(g->ReportSubject(), QStringLiteral("TestOrg 3.1.4 Update 5"));
    EXPECT_EQ(g->Language(), ilFR);
    EXPECT_EQ(g->Rolvane()->Language(), QStringLiteral("fr"));
    EXPECT_EQ(g->SupportAddress(), QStringLiteral("help@example.org"));
    // Both switches are the reverse of their defaults, and the file writes them in two ways, as 0
    // and as true.
    EXPECT_FALSE(g->AppendXQBFile());
    EXPECT_TRUE(g->AppendSOXFile());
    EXPECT_EQ(g->FixedToAddress(), QStringLiteral("to@example.org"));
    EXPECT_EQ(g->FixedSubject(), QStringLiteral("Offer"));

    // The file names two keys, but four contacts result, because dealer and consultant are added
    // without being configured.
    const std::vector<ContactRow> expected = {
        {"account", Rolvane::atOffer, false, false},
        {"shipping", Rolvane::atDelivery, false, false},
        kDealer,
        kConsultant,
    };
    EXPECT_EQ(contacts(*g), expected);
    EXPECT_EQ(g->AdrKeysText(), QStringLiteral("account,shipping"));

    // Nothing is written to the INI files.
    g.reset();
    QFile file(initDir() + "plugin.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_PRED_FORMAT2(testenv::sameDocument, plugin, file.readAll());
}

TEST_F(OrgGlobalsTest, ShippedIniFilesGiveTheReleaseSettings)
{
    // Replaces the temporary folder set by the fixture with the one that holds the delivered
    // files.
    useInitDir(QStringLiteral(BIN_DIR));
    const auto g = load();
    EXPECT_EQ(g->AppName(), QStringLiteral("tKal.Organizer"));
    // The contact manager's fixed identity: both share the list of recent databases.
    EXPECT_EQ(g->Reg()->getKeyPath(true), QStringLiteral("Software\\Corvath\\tKal.Organizer\\1.0"));
    EXPECT_EQ(g->ReportSubject(), QStringLiteral("tKal.Organizer 1.0"));
    EXPECT_EQ(g->AdrKeys(), TORGGlobal::defaultAdrKeys());
    // Read straight from the file with an empty default, so a missing entry fails here and is not
    // covered by a fallback.
    EXPECT_EQ(g->OrgIni()->ReadString(OrgIni::Init, OrgIni::ParentWndText, QString()), QStringLiteral("tKal.basket"));
    EXPECT_FALSE(g->SupportAddress().isEmpty());
    EXPECT_TRUE(g->AppendXQBFile());
    EXPECT_FALSE(g->AppendSOXFile());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OrgGlobalsTest, KeyNamesAreCaseSensitive)
{
    writeIni("plugin.ini", "[init]\ntitle=lower\nVERSION=9\nReleaseVersion=4.0.0.100\n");
    writeIni("organizer.ini", "[options]\nadrkeys=site\n");
    const QString title = moduleAppTitle();
    const auto g = load();
    EXPECT_EQ(g->AppName(), title);
    EXPECT_EQ(g->Reg()->Version(), QStringLiteral("1.0"));
    EXPECT_EQ(g->AppVersion.getCompleteVersion(), QStringLiteral("4.0.0.100"));
    EXPECT_EQ(g->AdrKeys(), TORGGlobal::defaultAdrKeys());
}

TEST_F(OrgGlobalsTest, IniFilesComeFromTheInitFolderOnly)
{
    // Files in the folder of the test program are not read once "-init_path" names another folder.
    writeIni("plugin.ini", "[init]\nTitle=FromInit\n");
    // The trailing separator belongs to the value: InitDir is expected to return it, and the file
    // names are formed by simply appending to it.
    const QString other = QString::fromStdString(dir.file("other")) + u'/';
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + "plugin.ini", "[init]\nTitle=FromOther\n");

    useInitDir(other);
    {
        // The block destroys these globals before the command line names another folder.
        const auto g = load();
        EXPECT_EQ(g->InitDir(), other);
        EXPECT_EQ(g->PlugIni()->FileName(), other + "plugin.ini");
        EXPECT_EQ(g->OrgIni()->FileName(), other + "organizer.ini");
        EXPECT_EQ(g->AppName(), QStringLiteral("FromOther"));
    }
    useInitDir(initDir());
    EXPECT_EQ(load()->AppName(), QStringLiteral("FromInit"));

    // Without the switch: the module's own folder.
    platform::sys::setProcessCommandLine("vanthost");
    // The object is only constructed and not initialised, so the folder must be known before init
    // runs.
    EXPECT_EQ(TORGGlobal().InitDir(), getModulePath(false));
}

TEST_F(OrgGlobalsTest, UnreadableIniFileGivesTheDefaultsAfterAMessage)
{
    // A file that opens but fails on reading (reading this process's memory at address 0 fails with an I/O
    // error), standing in for a damaged share.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), initDir() + "organizer.ini"));
    writeIni("plugin.ini", "[init]\nTitle=TestOrg\n");
    const auto g = load();
    // One box for the one damaged file; plugin.ini is still read, as the title TestOrg shows, and
    // loading goes on with default keys.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().Text.contains(QStringLiteral("organizer.ini"))) << boxes.last().Text.toStdString();
    EXPECT_EQ(g->AppName(), QStringLiteral("TestOrg"));
    EXPECT_EQ(g->AdrKeys(), TORGGlobal::defaultAdrKeys());
    EXPECT_EQ(g->OrgIni()->FileName(), initDir() + "organizer.ini");
}

TEST_F(OrgGlobalsTest, ConfiguredContactKeys)
{
    // Each row gives the configured text and the keys that must remain, in the order in which the
    // text names them.
    const struct {
        const char* adrKeys;
        QStringList keys;
    } cases[] = {
        {"account,shipping", {"account", "shipping"}},
        {"shipping,site,account", {"shipping", "site", "account"}},
        {" account , invoice ", {"account", "invoice"}},
        // Duplicates without regard to case, empty entries, the fixed contacts, and names that cannot be
        // elements of the project's document tree or registry keys are dropped.
        {"account,Account,,invoice,dealer,Consultant,1st,a/b,x\\y,\"my key\",shipping", {"account", "invoice",
                                                                                         "shipping"}},
        // Nothing usable left: the default keys.
        {"dealer,,1st", TORGGlobal::defaultAdrKeys()},
    };
    for (const auto& c : cases) {
        // Opening the file for writing replaces its former contents, so each round sees its own
        // keys only.
        writeIni("organizer.ini", QByteArray("[options]\nAdrKeys=") + c.adrKeys + "\n");
        // The keys are read during init, so each case needs new globals.
        const auto g = load();
        EXPECT_EQ(g->AdrKeys(), c.keys) << c.adrKeys;
        QStringList listed;
        g->Rolvane()->getContactKeys(listed);
        // The fixed keys come last in each case. For account,shipping the list is account,
        // shipping, dealer, consultant.
        EXPECT_EQ(listed, c.keys + QStringList({"dealer", "consultant"})) << c.adrKeys;
    }

    // A key outside the six known ones keeps the contact's default type.
    writeIni("organizer.ini", "[options]\nAdrKeys=site,assembly\n");
    const auto g = load();
    // The key site gets type 0 and is kept, while assembly, one of the six known keys, gets its
    // own type even though it stands in second place.
    const std::vector<ContactRow> expected = {
        {"site", 0, false, false},
        {"assembly", Rolvane::atAssembly, false, false},
        kDealer,
        kConsultant,
    };
    EXPECT_EQ(contacts(*g), expected);
    // Dropped keys and the return to the default keys are silent: no message box appeared in any
    // of the cases.
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
