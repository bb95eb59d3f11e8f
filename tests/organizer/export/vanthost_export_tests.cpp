// Black box: vanthost with the real marvolt.so (registered by vendrak into the test's registry) runs the two export
// actions on copies of the fixture project, its answers naming the file: the document written by hand from the
// format, which xmllint accepts; a host failure half way that leaves the existing file as it was; Cancel; and the
// project mail through the real xdg-utils.

#include "tests/organizer/export/export_fixture.h"

#include "tests/support/MailRecorder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testenv::runProgram;

class VanthostExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registry = std::make_unique<testenv::ScopedRegistry>();
        ASSERT_EQ(runProgram(QStringLiteral(BIN_DIR "/vanthost"), {"--register"}).exitCode, 0);
        for (const char* module : {BIN_DIR "/marvolt.so", BIN_DIR "/rolvane.so"})
            ASSERT_EQ(runProgram(QStringLiteral(BIN_DIR "/vendrak"), {QString::fromUtf8(module)}).exitCode, 0) << module;
    }
    static void TearDownTestSuite() { registry.reset(); }

    QString path(const QString& pName) const { return QString::fromStdString(dir.path().string()) + u'/' + pName; }
    // A copy of the fixture project, optionally with more items before the end of the basket.
    QString project(const QByteArray& pMoreItems = {})
    {
        QByteArray text = exporttest::readFile(exporttest::kSoxProject);
        text.replace("  </basket>", pMoreItems + "  </basket>");
        QFile file(path(QStringLiteral("offer.xqb")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }
    testenv::ProgramRun vanthost(const QString& pProject, const QStringList& pSteps)
    {
        return runProgram(QStringLiteral(BIN_DIR "/vanthost"),
                          QStringList{"--plugin", "xqbplugin.Organizer", "--project", pProject} + pSteps);
    }
    QStringList entries() const
    {
        return QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files | QDir::Hidden);
    }

    static std::unique_ptr<testenv::ScopedRegistry> registry;
    testenv::TempDir dir;
};

std::unique_ptr<testenv::ScopedRegistry> VanthostExport::registry;

TEST_F(VanthostExport, TheDocumentOfTheFixtureProject)
{
    const QString target = path(QStringLiteral("order.xml"));
    const testenv::ProgramRun run =
        vanthost(project(), {"--action", "plugin::organizer::exportSOX", "--answer", target, "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(exporttest::readFile(target).toStdString(), exporttest::expectedDocument("vanthost").toStdString());
    const QJsonArray dialogs = QJsonDocument::fromJson(run.out).object()["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].toObject()["answer"].toString(), target);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is needed";
    const testenv::ProgramRun lint = runProgram(xmllint, {"--noout", target});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
}

TEST_F(VanthostExport, AHostFailureHalfWayLeavesTheFileAsItWas)
{
    const QString target = path(QStringLiteral("order.xml"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<previous export/>\n");
    }
    // An item of an article type without article data: the host offers no article view for it.
    const QString file = project("    <item key=\"I-60\" view-id=\"V60\" type=\"4\" position=\"6\"><text>Lamp</text></item>\n");
    const QStringList before = entries();
    const testenv::ProgramRun run =
        vanthost(file, {"--action", "plugin::organizer::exportSOX", "--answer", target, "--answer", "Yes"});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("I-60"))) << run.err.toStdString();
    EXPECT_EQ(exporttest::readFile(target), QByteArray("<previous export/>\n"));
    EXPECT_EQ(entries(), before);

    // Cancel: nothing written, no error.
    const testenv::ProgramRun cancelled =
        vanthost(project(), {"--action", "plugin::organizer::exportSOX", "--answer", ""});
    EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err.toStdString();
    EXPECT_EQ(exporttest::readFile(target), QByteArray("<previous export/>\n"));
}

TEST_F(VanthostExport, TheProjectMailAfterTheSaveQuestion)
{
    testenv::MailRecorder mail;
    const QString file = project();
    // Loading the project gives the Organizer's data its date nodes: the project has changed, the question comes.
    const testenv::ProgramRun run =
        vanthost(file, {"--action", "plugin::organizer::sendPrjMail", "--answer", "OK", "--print"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject state = QJsonDocument::fromJson(run.out).object();
    const QJsonArray dialogs = state["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].toObject()["text"].toString(), QStringLiteral("Save project and send by E-mail?"));
    EXPECT_FALSE(state["project"].toObject()["modified"].toBool());
    EXPECT_EQ(mail.urls(), QStringList{"mailto:?to=jon@hale.example&attach=" + file});
}

} // namespace
