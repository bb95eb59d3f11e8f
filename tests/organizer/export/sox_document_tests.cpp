// The SOX order export in process: the fixture project's document, the contacts as the document gives them, the
// project date, numbers whatever the locale, the store request to open editors (with the contact frame), and the
// file: never half-written, never a read-only one, never reported written when it was not.

#include "tests/organizer/export/export_fixture.h"

#include "foundation/fFileUtils.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/control/frmDM.h"
#include "organizer/export/SoxExporter.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/ui/frameContact.h"
#include "organizer/ui/frmAdress.h"
#include "platform/com/OleException.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <clocale>
#include <string>

namespace K = ContactFieldKeys;

namespace {

using exporttest::ExportTest;
using exporttest::expectedDocument;
using exporttest::readFile;

class SoxDocument : public ExportTest {
protected:
    QString target() const { return folder() + QStringLiteral("/order.xml"); }

    // The export's document, without line ends and indentation, so parts of it read compactly.
    QString exportCompact()
    {
        EXPECT_TRUE(exportProjectToSOX(target()));
        QString text = QString::fromUtf8(readFile(target()));
        text.remove(QRegularExpression(QStringLiteral("\r\n *")));
        return text;
    }
    // The element pKey of a compact document, start to end tag (or its short form).
    static QString part(const QString& pDocument, const QString& pKey)
    {
        const QRegularExpression element(QStringLiteral("<%1/>|<%1>.*?</%1>").arg(pKey));
        return element.match(pDocument).captured(0);
    }
    TBaseContactItem& contact(const QString& pKey) { return *global().Rolvane()->getContact(pKey); }
    void setDocumentText(const QString& pPath, const QString& pText)
    {
        TVANTBasketDOM& dom = *global().BskDOM();
        dom.setNodeText(dom.queryNode(pPath, nullptr, true).get(), pText);
    }
    QStringList folderEntries() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SoxDocument, TheFixtureProjectGivesTheDocumentWrittenByHand)
{
    openProject();
    clearBus();
    EXPECT_TRUE(exportProjectToSOX(target()));
    const QByteArray expected = expectedDocument(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                    .replace("<tyAppName>tKal.Organizer</tyAppName>",
                                             "<tyAppName>" + global().AppName().toUtf8() + "</tyAppName>");
    EXPECT_EQ(readFile(target()).toStdString(), expected.toStdString());
    // Open editors were asked to store their content first, and nobody had to answer.
    EXPECT_EQ(busMessages(), std::vector<std::uint32_t>{APPMSG_STORE_PROJECT_SETTINGS});
}

TEST_F(SoxDocument, ContactsAsTheDocumentGivesThem)
{
    const QString account = QStringLiteral(
        "<typeADR><tyAdrKDNR>C-500</tyAdrKDNR><tyAdrANR>Mr</tyAdrANR><tyAdrN1>Jon Hale</tyAdrN1><tyAdrN2>Hale &amp; "
        "Sons</tyAdrN2><tyAdrSTR>Quay 3</tyAdrSTR><tyAdrL>DE</tyAdrL><tyAdrPLZ>28195</tyAdrPLZ><tyAdrORT>Bremen"
        "</tyAdrORT><tyAdrHSTK/><tyAdrKOMs><typeKOM><tyKomTYP>TEL</tyKomTYP><tyKomVAL>+49 421 555</tyKomVAL></typeKOM>"
        "<typeKOM><tyKomTYP>EMAIL</tyKomTYP><tyKomVAL>jon@hale.example</tyKomVAL></typeKOM></tyAdrKOMs></typeADR>");
    struct Case {
        const char* name;
        std::function<void()> change;
        QString shipping; // DK_ADR_DP
    };
    const Case cases[] = {
        // A contact without data of its own is shown with the first contact's data, and so it goes out.
        {"shipping switched back to the account's address",
         [this] { contact(ContactKeys::shipping).setDeviantContact(false); }, "<DK_ADR_DP>" + account + "</DK_ADR_DP>"},
        {"a deviant contact without any entry is missing", [this] { contact(ContactKeys::shipping).resetData(); },
         "<DK_ADR_DP/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject();
        c.change();
        EXPECT_EQ(part(exportCompact(), QStringLiteral("DK_ADR_DP")), c.shipping);
    }
    // Without any contact all three addresses are empty, and so are both names.
    openProject();
    for (int i = 0; i < global().Rolvane()->count(); ++i)
        global().Rolvane()->getContact(i)->resetData();
    const QString document = exportCompact();
    for (const char* key : {"DK_ADR_DP", "DK_ADR_IV", "DK_ADR_FW", "DK_DefSACHB", "DK_DefFACHB"})
        EXPECT_EQ(part(document, QString::fromLatin1(key)), QStringLiteral("<%1/>").arg(QLatin1String(key)));
}

TEST_F(SoxDocument, TheProjectDateOrToday)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    struct Case {
        const char* stored; // null: the node is missing
        QString date;
    };
    const Case cases[] = {
        {"2024-03-01", QStringLiteral("01.03.2024")}, {"2024-3-1", QStringLiteral("01.03.2024")},
        {" 2024-12-31 ", QStringLiteral("31.12.2024")}, {"01.03.2024", today}, {"2024-02-30", today},
        {"", today}, {"next week", today}, {nullptr, today},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        openProject();
        if (c.stored)
            setDocumentText(OrgPaths::ProjectDateValue, QString::fromUtf8(c.stored));
        else
            global().BskDOM()->clearAll();
        const QString document = exportCompact();
        EXPECT_EQ(part(document, QStringLiteral("DH_DATUM")), QStringLiteral("<DH_DATUM>%1</DH_DATUM>").arg(c.date));
        EXPECT_EQ(part(document, QStringLiteral("DK_Vdatum")), QStringLiteral("<DK_Vdatum>%1</DK_Vdatum>").arg(c.date));
    }
}

TEST_F(SoxDocument, NumbersHaveTwoDecimalsAndACommaWhateverTheLocale)
{
    // The host may run under any locale; the format of the document does not follow it.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QLocale savedQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{1234.5, "1234,50"}, {-2, "-2,00"},      {0, "0,00"},           {2, "2,00"},
                          {0.125, "0,13"},     {19.999, "20,00"}, {1e6, "1000000,00"}, {-0.5, "-0,50"}};
    for (const Case& c : cases)
        EXPECT_EQ(soxNumber(c.value), QString::fromLatin1(c.text)) << c.value;
    openProject();
    const QString document = exportCompact();
    EXPECT_EQ(part(document, QStringLiteral("DP_PosGPEKB")), QStringLiteral("<DP_PosGPEKB>2976,19</DP_PosGPEKB>"));
    EXPECT_EQ(part(document, QStringLiteral("tyPosEKKOND")), QStringLiteral("<tyPosEKKOND>40,00&amp;2,50</tyPosEKKOND>"));
    QLocale::setDefault(savedQt);
    std::setlocale(LC_ALL, savedC.c_str());
}

TEST_F(SoxDocument, AFailureLeavesTheOldFileAsItWasAndNoTemporary)
{
    const QByteArray old("<old document/>\n");
    const auto writeOld = [&] {
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    };
    openProject();
    writeOld();
    const QStringList before = folderEntries();
    // An item of an article type without article data: the host offers no article view half way through.
    host::ItemRecord broken;
    broken.key = QStringLiteral("I-99");
    broken.type = 1;
    broken.position = QStringLiteral("6");
    files().addItem(broken, host::ViewRow{QStringLiteral("V99"), QStringLiteral("I-99"), {}});
    try {
        exportProjectToSOX(target());
        ADD_FAILURE() << "the export reported success";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("I-99"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(target()), old);
    EXPECT_EQ(folderEntries(), before);

    // A read-only file is not replaced, a missing folder not created.
    openProject();
    ASSERT_TRUE(QFile::setPermissions(target(), QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_THROW(exportProjectToSOX(target()), EFCreateError);
    EXPECT_EQ(readFile(target()), old);
    EXPECT_THROW(exportProjectToSOX(folder() + QStringLiteral("/missing/order.xml")), EFCreateError);
    EXPECT_EQ(folderEntries(), before);

    // Without an open project there is nothing to export, and no file is made.
    ASSERT_TRUE(files().closeProject());
    EXPECT_THROW(exportProjectToSOX(folder() + QStringLiteral("/none.xml")), com::EOleException);
    EXPECT_EQ(folderEntries(), before);
}

TEST_F(SoxDocument, AnOpenContactFrameStoresItsEditorsFirst)
{
    openProject();
    auto* frame = new TfrmContact;
    hostDialog(frame);
    frame->loadPrjSettings();
    ASSERT_EQ(frame->currentContact(), &contact(ContactKeys::account));
    // Typed into the account's editors and not stored yet: the invoice contact has no data of its own and goes
    // out with the account's.
    auto* city = static_cast<QLineEdit*>(frame->frmAddress->fieldOf(K::city));
    city->selectAll();
    QTest::keyClicks(city, QStringLiteral("Hamburg"));
    ASSERT_EQ(contact(ContactKeys::account).getData(K::city), QStringLiteral("Bremen"));
    const QString document = exportCompact();
    EXPECT_TRUE(part(document, QStringLiteral("DK_ADR_IV")).contains(QStringLiteral("<tyAdrORT>Hamburg</tyAdrORT>")))
        << part(document, QStringLiteral("DK_ADR_IV")).toStdString();
    EXPECT_EQ(contact(ContactKeys::account).getData(K::city), QStringLiteral("Hamburg"));
}

} // namespace
