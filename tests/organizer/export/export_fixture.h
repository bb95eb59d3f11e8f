#pragma once
// Shared fixture of the export tests: the window-test set-up of the frames (the plug-in's globals from the test's
// init folder, a fresh registry, COM, message boxes answered and recorded, the module bus recorded), with the
// Organizer attached to a stand-in host that reads and writes real project files: the test's project is a copy of
// a fixture file in the test folder, loaded as the Organizer loads a project (its contacts from the document).
// organizer.ini [sendto] is written for each test before the globals read it (configure). Also: the expected SOX
// document of the fixture project, and the host's mail configuration in the registry.

#include "tests/organizer/ui/frames_fixture.h"

#include "host/com/ComHost.h"
#include "host/file/ProjectFile.h"
#include "host/model/HostApplication.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace exporttest {

// The project of the SOX tests and its document, written by hand (LF line ends; "@TODAY@" for the export's date).
inline const QString kSoxProject = QStringLiteral(SOURCE_DIR "/tests/organizer/export/data/sox-project.xqb");
inline const QString kSoxExpected = QStringLiteral(SOURCE_DIR "/tests/organizer/export/data/sox-expected.xml");

// The expected document of the fixture project exported today by pExecutable, with CR LF line ends.
QByteArray expectedDocument(const QString& pExecutable);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& pPath);

// organizer.ini [sendto] entries (key, value); a key not given is left out.
using TSendTo = std::vector<std::pair<const char*, QString>>;

class ExportTest : public frametest::FramesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes organizer.ini and makes the globals anew from it, attached to the file host.
    void configure(const TSendTo& pSendTo);
    // Copies pSource into the test folder as pName and opens it; the full path of the copy.
    QString openProject(const QString& pSource = kSoxProject, const QString& pName = QStringLiteral("offer.xqb"));
    host::HostApplication& files() { return *fileHost; }
    host::Project& current() { return *fileHost->currentProject(); }
    QString folder() const { return QString::fromStdString(dir.path().string()); }

    // The host's mail configuration; a nullopt value is left out, no call at all leaves the key missing.
    static void setHostMailConfig(const QString& pRecipient, const QString& pSubject, const QString& pSender,
                                  std::optional<int> pSendBCC, std::optional<int> pSendCC);

private:
    void attachFileHost();

    host::ProjectFile FStore;
    std::unique_ptr<host::HostApplication> fileHost;
    std::unique_ptr<host::ComHost> FCom;
};

} // namespace exporttest
