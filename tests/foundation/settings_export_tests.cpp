/*
 * Checks the store's registry export against a fixed REGEDIT4 text and against the external reg
 * tool. A helper writes a branch directly through TRegistry, the store exports it to a file in the
 * fixture's folder, and the bytes read back must equal the expected text. The round trip feeds the
 * same kind of file to reg import in a child process and exports the result again. The helper's
 * values and the expected text describe one branch, so a change to one needs the matching change
 * in the other.
 */
#include "tests/foundation/settings_fixture.h"
#include "tests/support/DocumentCompare.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QByteArray readAll(const QString& pFile)
{
    QFile file(pFile);
    // The marker text keeps a file that cannot be opened apart from an empty one when a comparison
    // fails.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The small branch of the expected file below.
void fillBranch()
{
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\ExportTest"), true));
    reg.writeString(QString(), QStringLiteral("default"));
    reg.writeString(QStringLiteral("quote\"name"), QStringLiteral("say \"hi\" C:\\dir\\"));
    reg.writeInteger(QStringLiteral("count"), 0x0001abcd);
    // Sixty bytes do not fit on one line of hex output, so the expected text breaks them into 26,
    // 25 and 9 bytes.
    QByteArray blob;
    for (int i = 0; i < 60; ++i)
        blob.append(static_cast<char>(i));
    reg.writeBinaryData(QStringLiteral("blob"), blob);
    reg.writeExpandString(QStringLiteral("path"), QStringLiteral("%HOME%\\x"));
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\ExportTest\\Sub"), true));
    reg.writeString(QStringLiteral("empty"), QString());
    reg.writeBinaryData(QStringLiteral("nobytes"), QByteArray());
}

// Plain text doubles a backslash and puts one before a quote. The expandable text appears as
// UTF-16 bytes, low byte first, with its terminator: eight characters and the zero make 18 bytes,
// starting with 25,00 for the percent sign.
const char kExpected[] =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\ExportTest]\r\n"
    "@=\"default\"\r\n"
    "\"quote\\\"name\"=\"say \\\"hi\\\" C:\\\\dir\\\\\"\r\n"
    "\"count\"=dword:0001abcd\r\n"
    "\"blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n"
    "1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32,\\\r\n"
    "33,34,35,36,37,38,39,3a,3b\r\n"
    "\"path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,78,00,00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\ExportTest\\Sub]\r\n"
    "\"empty\"=\"\"\r\n"
    "\"nobytes\"=hex:\r\n";

TEST_F(SettingsTest, ExportOfASmallBranchByteForByte)
{
    fillBranch();
    const QString file = QString::fromStdString(registry.dir().file("branch.reg"));
    ASSERT_TRUE(store.exportRegistryBranch(HKEY_CURRENT_USER, QStringLiteral("Software\\ExportTest"), file));
    EXPECT_PRED_FORMAT2(testenv::sameDocument, QByteArray(kExpected), readAll(file));
    // The export does not use or create the store's identity.
    EXPECT_FALSE(TRegistry().keyExists(QStringLiteral("\\Software\\Corvath")));
}

TEST_F(SettingsTest, ExportOfAMissingKeyKeepsItsHeaderAndAnUnwritableFileFails)
{
    const QString file = QString::fromStdString(registry.dir().file("missing.reg"));
    ASSERT_TRUE(store.exportRegistryBranch(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nothing"), file));
    EXPECT_EQ(readAll(file), QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Nothing]\r\n"));

    // The export does not create folders, so a path below a missing one returns false.
    const QString noFolder = QString::fromStdString(registry.dir().file("no/such/folder/x.reg"));
    EXPECT_FALSE(store.exportRegistryBranch(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nothing"), noFolder));
}

TEST_F(SettingsTest, RegImportOfTheExportGivesTheSameBranchBack)
{
    fillBranch();
    const QString file = QString::fromStdString(registry.dir().file("branch.reg"));
    ASSERT_TRUE(store.exportRegistryBranch(HKEY_CURRENT_USER, QStringLiteral("Software\\ExportTest"), file));

    testenv::ScopedRegistry other; // the import goes into a registry of its own
    QProcess reg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the test's variables with this one replaced, so the tool works on the file of
    // the second registry.
    env.insert(QStringLiteral("PLATFORM_REGISTRY"), QString::fromStdString(other.path()));
    reg.setProcessEnvironment(env);
    reg.start(QStringLiteral(BIN_DIR "/reg"), {QStringLiteral("import"), file});
    // This is false on a timeout and also when the tool could not start, so the exit code is read
    // after a real finish.
    ASSERT_TRUE(reg.waitForFinished(30000));
    ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();

    TRegistry imported;
    ASSERT_TRUE(imported.openKeyReadOnly(QStringLiteral("\\Software\\ExportTest")));
    EXPECT_EQ(imported.readString(QString()), QStringLiteral("default"));
    EXPECT_EQ(imported.readString(QStringLiteral("quote\"name")), QStringLiteral("say \"hi\" C:\\dir\\"));
    EXPECT_EQ(imported.readInteger(QStringLiteral("count")), 0x0001abcd);
    EXPECT_EQ(imported.getDataType(QStringLiteral("path")), TRegDataType::rdExpandString);
    EXPECT_EQ(imported.readString(QStringLiteral("path")), QStringLiteral("%HOME%\\x"));
    // Only the size is checked here; the blob's content and the Sub key are covered by the byte
    // comparison of the second export.
    EXPECT_EQ(imported.readBinaryData(QStringLiteral("blob")).size(), 60);

    // Exported again, the imported branch gives the same bytes.
    const QString again = QString::fromStdString(other.dir().file("again.reg"));
    ASSERT_TRUE(store.exportRegistryBranch(HKEY_CURRENT_USER, QStringLiteral("Software\\ExportTest"), again));
    EXPECT_PRED_FORMAT2(testenv::sameDocument, QByteArray(kExpected), readAll(again));
}

} // namespace
