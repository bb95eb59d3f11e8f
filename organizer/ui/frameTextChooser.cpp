/*
 * Lets the user type, compose, load or save one text and ties it to its place in the project. The
 * buttons run actions that replace the editor's whole text or write it to a file; storeText and
 * loadText exchange it with the project under the keys set beforehand. Changes to the editor
 * arrive at one handler, which reports them as edits unless loadText has set FLoading.
 */
#include "organizer/ui/frameTextChooser.h"

#include "ui_frameTextChooser.h"

#include "foundation/AppEvent.h"
#include "foundation/TextFile.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fFileUtils.h"
#include "organizer/control/frmDM.h"
#include "organizer/framework/global.h"
#include "organizer/ui/frmTextItemEditor.h"

#include <QAction>
#include <QFileDialog>
#include <QScopeGuard>
#include <QStyle>

#include <memory>
#include <stdexcept>

namespace {

const QString kTextFilter = QStringLiteral("Text files (*.txt)");
const QString kTextSuffix = QStringLiteral("txt");

TORGGlobal& globals()
{
    if (!ORGGlobal())
        throw std::logic_error("The text chooser needs the Organizer's globals.");
    return *ORGGlobal();
}

// The file dialog of the load and save actions: the same non-native dialog on every desktop, which tests drive.
// Empty when the user cancelled.
QString askTextFile(QWidget* pParent, QFileDialog::AcceptMode pMode)
{
    QFileDialog dialog(pParent);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(pMode);
    dialog.setFileMode(pMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(kTextFilter);
    // Completes a typed name that has no extension: "notes" becomes "notes.txt".
    dialog.setDefaultSuffix(kTextSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

} // namespace

TfrmTextChooser::TfrmTextChooser(QWidget* pOwner)
    : QWidget(pOwner), acGetText(new QAction(this)), acLoadText(new QAction(this)), acSaveText(new QAction(this)),
      ui(std::make_unique<Ui::TfrmTextChooser>())
{
    ui->setupUi(this);
    acGetText->setObjectName(QStringLiteral("acGetText"));
    acGetText->setText(QStringLiteral("..."));
    // A button shows the action's icon text, which drops a trailing "..." of the text.
    acGetText->setIconText(acGetText->text());
    acGetText->setToolTip(QStringLiteral("Get text items"));
    acLoadText->setObjectName(QStringLiteral("acLoadText"));
    acLoadText->setText(QStringLiteral("Load text"));
    acLoadText->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    acSaveText->setObjectName(QStringLiteral("acSaveText"));
    acSaveText->setText(QStringLiteral("Save text"));
    acSaveText->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (QAction* action : {acGetText, acLoadText, acSaveText})
        addAction(action);
    // The buttons take text, icon, tooltip and enabled state from their actions, and a click
    // triggers the action.
    ui->btnGetText->setDefaultAction(acGetText);
    ui->btnLoadText->setDefaultAction(acLoadText);
    ui->btnSaveText->setDefaultAction(acSaveText);

    connectGuarded(acGetText, &QAction::triggered, this, [this](bool) { acGetTextExecute(); });
    connectGuarded(acLoadText, &QAction::triggered, this, [this](bool) { acLoadTextExecute(); });
    connectGuarded(acSaveText, &QAction::triggered, this, [this](bool) { acSaveTextExecute(); });
    connectGuarded(ui->rchtxtText, &QPlainTextEdit::textChanged, this, [this] { rchtxtTextPropertiesChange(); });
}

// Stays in this file because deleting the form object needs the full Ui type, which the header
// only declares.
TfrmTextChooser::~TfrmTextChooser() = default;

QPlainTextEdit* TfrmTextChooser::editor() const
{
    return ui->rchtxtText;
}

void TfrmTextChooser::setGroupCaption(const QString& pNew)
{
    ui->grpbxTxtChosser->setTitle(pNew);
}

void TfrmTextChooser::storeText()
{
    projecttext::storeText(globals(), FKeys, ui->rchtxtText->toPlainText());
}

void TfrmTextChooser::loadText()
{
    // No value leaves the editor as it is, while an empty text clears it.
    const std::optional<QString> text = projecttext::loadText(globals(), FKeys);
    if (!text)
        return;
    FLoading = true;
    // setPlainText emits textChanged before it returns, so the flag covers it; the guard resets
    // the flag even on an exception.
    const auto loaded = qScopeGuard([this] { FLoading = false; });
    ui->rchtxtText->setPlainText(*text);
}

void TfrmTextChooser::acGetTextExecute()
{
    const QString text = ui->rchtxtText->toPlainText();
    auto composer = std::make_unique<TfrmTextItemEditor>(globals().MainForm());
    // Splitting an empty text would give one empty line, so the composer gets an empty list
    // instead; a text of two lines gives two entries.
    if (!composer->init(text.isEmpty() ? QStringList() : text.split(u'\n')))
        return;
    // Replaces the whole text rather than inserting at the cursor, and clears the editor's undo
    // history. FLoading is not set, so it counts as an edit.
    if (composer->exec() == QDialog::Accepted)
        ui->rchtxtText->setPlainText(composer->getText());
}

void TfrmTextChooser::acLoadTextExecute()
{
    const QString file = askTextFile(this, QFileDialog::AcceptOpen);
    if (file.isEmpty())
        return;
    // A file that cannot be read is shown with its error; the editor keeps its text.
    try {
        const QString text = loadTextFile(file);
        ui->rchtxtText->setPlainText(text);
    } catch (...) {
        handleFileException(std::current_exception(), false);
    }
}

void TfrmTextChooser::acSaveTextExecute()
{
    const QString file = askTextFile(this, QFileDialog::AcceptSave);
    if (file.isEmpty())
        return;
    try {
        // Writes the text as typed, placeholders included; the editor and the project stay
        // unchanged.
        saveTextFile(file, ui->rchtxtText->toPlainText());
    } catch (...) {
        handleFileException(std::current_exception(), false);
    }
}

void TfrmTextChooser::rchtxtTextPropertiesChange()
{
    // Without this test, filling the editor from the project would be reported as an edit by the
    // user.
    if (!FLoading)
        getAppEventMng()->sendAppMessage(APPMSG_SETTINGS_EDITED);
}
