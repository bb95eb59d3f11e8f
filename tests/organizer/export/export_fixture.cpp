/*
 * Runs the export tests against a file-based host that replaces the one attached by the frames'
 * set-up. Mail settings reach the Organizer through organizer.ini, so configure writes the file
 * and then rebuilds the globals. Whenever the host, the globals or the project change, the
 * contacts are loaded again from the DOM.
 */
#include "tests/organizer/export/export_fixture.h"

#include "foundation/RegistryAccess.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/export/ProjectMail.h"

#include <QDate>
#include <QFile>

namespace exporttest {

void ExportTest::SetUp()
{
    // Comes before the base set-up: with no globals yet it just writes an ini without entries,
    // which the first globals then find.
    configure({});
    FramesTest::SetUp();
    fileHost = std::make_unique<host::HostApplication>(FStore);
    FCom = std::make_unique<host::ComHost>(*fileHost);
    attachFileHost();
}

void ExportTest::TearDown()
{
    // The Organizer lets go of the file host before it goes.
    if (globals)
        detach();
    FCom.reset();
    fileHost.reset();
    FramesTest::TearDown();
}

void ExportTest::configure(const TSendTo& pSendTo)
{
    QByteArray ini("[sendto]\n");
    for (const auto& [key, value] : pSendTo)
        ini += QByteArray(key) + '=' + value.toUtf8() + '\n';
    QFile file(folder() + QStringLiteral("/organizer.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    if (!globals)
        return; // the first globals are made by the frames' set-up
    // The old globals let go of the host before they are destroyed; the new ones are made after
    // the file is written and need attaching again.
    detach();
    globals.reset();
    globals = std::make_unique<TORGGlobalUnit>();
    attachFileHost();
}

void ExportTest::attachFileHost()
{
    attach(FCom->application().get());
    global().Rolvane()->loadAllFromDOM();
}

QString ExportTest::openProject(const QString& pSource, const QString& pName)
{
    const QString path = folder() + u'/' + pName;
    // QFile::copy does not overwrite, so a copy left by an earlier call has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(pSource, path));
    // The copy takes over the source's permissions, and a read-only sample would give a project
    // that cannot be saved.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(fileHost->openProject(path));
    // As the controller does on a project load.
    global().Rolvane()->loadAllFromDOM();
    return path;
}

void ExportTest::setHostMailConfig(const QString& pRecipient, const QString& pSubject, const QString& pSender,
                                   std::optional<int> pSendBCC, std::optional<int> pSendCC)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.openKey(kHostMailConfigKey, true));
    reg.writeString(QStringLiteral("DefRecipAddress"), pRecipient);
    reg.writeString(QStringLiteral("MailSubject"), pSubject);
    reg.writeString(QStringLiteral("SenderAddress"), pSender);
    // An empty optional writes no value, which lets a test cover the missing setting.
    if (pSendBCC)
        reg.writeInteger(QStringLiteral("SendBCC"), *pSendBCC);
    if (pSendCC)
        reg.writeInteger(QStringLiteral("SendCC"), *pSendCC);
}

QByteArray readFile(const QString& pPath)
{
    QFile file(pPath);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray expectedDocument(const QString& pExecutable)
{
    QByteArray expected = readFile(kSoxExpected);
    expected.replace("@TODAY@", QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toUtf8());
    expected.replace("<tyAppExe>vanthost</tyAppExe>", "<tyAppExe>" + pExecutable.toUtf8() + "</tyAppExe>");
    // Comes last, so that the line ends of the inserted text are converted too.
    expected.replace("\n", "\r\n");
    return expected;
}

} // namespace exporttest
