// The SOX export's save dialog, run by the export data module in process and answered as a user would: the name it
// proposes, Cancel, a name without extension, and the names it refuses (a read-only file, a missing folder, an
// existing file the user does not want to replace), after each of which it asks again.

#include "tests/organizer/export/export_fixture.h"

#include "tests/contacts/FileDialogAnswer.h"
#include "tests/support/ModalWatch.h"

#include "organizer/export/frmDMExport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

namespace {

using exporttest::ExportTest;
using exporttest::readFile;

class SaveDialog : public ExportTest {
protected:
    QStringList folderEntries() const { return QDir(folder()).entryList(QDir::Files); }
    QString path(const char* pName) const { return folder() + u'/' + QString::fromUtf8(pName); }
    void writeFile(const QString& pPath, const QByteArray& pContent)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }
};

TEST_F(SaveDialog, CancelWritesNothingAndTheProjectNameIsProposed)
{
    openProject(exporttest::kSoxProject, QStringLiteral("reception.offer.xqb"));
    const QStringList before = folderEntries();
    // The host's main window, found by its title, owns the dialog.
    QWidget hostWindow;
    hostWindow.setWindowTitle(QStringLiteral("tKal.basket"));
    QString proposed;
    testenv::whenModalShown([&proposed, &hostWindow](QWidget* pModal) {
        auto* dialog = qobject_cast<QFileDialog*>(pModal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parentWidget(), &hostWindow);
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("SOX XML (*.xml)")});
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("xml"));
        testenv::saveScreenshot(dialog, QStringLiteral("sox_export_save_dialog"));
        dialog->reject();
    });
    EXPECT_FALSE(TdmExport::exportSOXFile());
    // The name without its last extension.
    EXPECT_EQ(proposed, QStringLiteral("reception.offer"));
    EXPECT_EQ(folderEntries(), before);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SaveDialog, ANameWithoutExtensionGetsXml)
{
    openProject();
    FileDialogAnswer answers(QStringList{path("order")});
    EXPECT_TRUE(TdmExport::exportSOXFile());
    EXPECT_EQ(answers.proposed(), QStringList{QStringLiteral("offer")});
    EXPECT_TRUE(readFile(path("order.xml")).startsWith("<?xml"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SaveDialog, RefusedNamesAreAskedForAgain)
{
    const QByteArray old("<old/>");
    struct Case {
        const char* name;
        QStringList answers;
        std::vector<int> boxAnswers;
        bool exported;
        QString box; // the start of the box shown for the first answer
    };
    const Case cases[] = {
        {"a read-only file, then a new one", {path("locked.xml"), path("new.xml")}, {IDOK}, true, "\"locked.xml\" is read-only."},
        {"a missing folder, then cancel", {path("missing/new.xml"), ""}, {IDOK}, false, "The folder \""},
        {"keep the existing file, then cancel", {path("old.xml"), ""}, {IDNO}, false, "\"old.xml\" already exists."},
        {"replace the existing file", {path("old.xml")}, {IDYES}, true, "\"old.xml\" already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject();
        QFile::remove(path("new.xml"));
        QFile::remove(path("old.xml"));
        QFile::remove(path("locked.xml"));
        writeFile(path("old.xml"), old);
        writeFile(path("locked.xml"), old);
        ASSERT_TRUE(QFile::setPermissions(path("locked.xml"), QFile::ReadOwner));
        testenv::MsgBoxAnswer answersToBoxes(c.boxAnswers);
        FileDialogAnswer answers(c.answers);
        EXPECT_EQ(TdmExport::exportSOXFile(), c.exported);
        EXPECT_EQ(answers.count(), 1) << "one dialog, asked again";
        ASSERT_EQ(answersToBoxes.count(), 1);
        EXPECT_TRUE(answersToBoxes.last().Text.startsWith(c.box)) << answersToBoxes.last().Text.toStdString();
        EXPECT_EQ(readFile(path("locked.xml")), old);
        const bool replaced = c.answers.size() == 1;
        EXPECT_EQ(readFile(path("old.xml")) == old, !replaced);
        EXPECT_EQ(QFile::exists(path("new.xml")), c.exported && !replaced);
        QFile::setPermissions(path("locked.xml"), QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace
