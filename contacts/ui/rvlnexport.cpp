/*
 * Takes both exports through the same steps: check the database, ask for a file name, settle its
 * extension, confirm an overwrite, write under a wait cursor and report the outcome.
 * writeCsvExport and makeReadOnlyCopy do the writing; the handlers here turn their results and
 * exceptions into messages. The two differ after a cancel or failure: the CSV handler closes the
 * window, while the read-only handler leaves it open for another try. setDatabase must have been
 * called, or both buttons do nothing.
 */
#include "contacts/ui/rvlnexport.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlnexport.h"

#include "contacts/io/rvlnCsvExport.h"
#include "contacts/io/rvlnFormat.h"
#include "contacts/io/rvlnReadOnlyCopy.h"
#include "contacts/ui/QtSaveFileDialog.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace rvln {

namespace {

QString translated(const char* pText)
{
    return translateText(QString::fromLatin1(pText));
}

} // namespace

TRvln_Export::TRvln_Export(QWidget* pParent, ISaveFileDialog* pDialog)
    : QDialog(pParent), ui(std::make_unique<Ui::TRvln_Export>()), FDialog(pDialog)
{
    ui->setupUi(this);
    // FDialog is what the code uses in either case; FOwnDialog is filled only when no dialog was
    // passed in, so a caller's dialog is never deleted here.
    if (!FDialog) {
        FOwnDialog = std::make_unique<TQtSaveFileDialog>(this);
        FDialog = FOwnDialog.get();
    }
    connectGuarded(ui->btnExportCSV, &QPushButton::clicked, this, &TRvln_Export::btnExportCSVClick);
    connectGuarded(ui->btnExportReadOnly, &QPushButton::clicked, this, &TRvln_Export::btnExportReadOnlyClick);
    connectGuarded(ui->btnBack, &QPushButton::clicked, this, &TRvln_Export::btnBackClick);
}

TRvln_Export::~TRvln_Export() = default;

void TRvln_Export::execute(SqliteDatabase& pDb, QWidget* pParent)
{
    // The window lives on the stack and exec blocks until it closes, so pDb has to stay valid only
    // for the duration of this call.
    TRvln_Export window(pParent);
    window.setDatabase(&pDb);
    window.exec();
}

// Returns false when no file was chosen; pFileName is then not used by the callers.
bool TRvln_Export::chooseFile(const QString& pTitle, const QString& pInitialDir, const QString& pFilter,
                              QString& pFileName)
{
    TSaveFileRequest request;
    request.Title = pTitle;
    request.InitialDir = pInitialDir;
    request.Filter = pFilter;
    return FDialog->execute(request, pFileName);
}

void TRvln_Export::btnExportCSVClick()
{
    if (!FDatabase || !FDatabase->connected())
        return;
    QString fileName;
    if (!chooseFile(translated("Export CSV"), QString(), translated("Comma separated files") + QStringLiteral(" (*.csv)|*.CSV"),
                    fileName)) {
        reject();
        return;
    }
    // The extension is settled before the existence test, so the file the user is asked about is
    // the one that gets written.
    fileName = withExtension(fileName, QStringLiteral(".CSV"));
    if (QFileInfo::exists(fileName) && !askOkCancel(translated("File already exists. Overwrite?"))) {
        reject();
        return;
    }

    TCsvExportOptions options;
    options.FieldNames = ui->chkbxExportCSVFieldNames->isChecked();
    options.Addresses = ui->chkbxExportCSVAddresses->isChecked();
    options.Persons = ui->chkbxExportCSVPersons->isChecked();
    options.Discounts = ui->chkbxExportCSVDiscounts->isChecked();
    QString failure;
    try {
        // The cursor object lives inside the try block and is gone before any of the message boxes
        // below appears.
        const IAutoCursor wait = autoWaitCursor();
        writeCsvExport(*FDatabase, options, fileName);
    } catch (const ECsvFileNotSaved&) {
        showMessage(translated("Unable to save file."));
        reject();
        return;
    } catch (const SqliteError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    // The texts of both general handlers meet here; the CSV writer's own exception has already
    // been reported and has left the method.
    if (!failure.isEmpty()) {
        showMessage(formatMessage(translated("An error occured during operation (%s)"), {failure}));
        reject();
        return;
    }
    showMessage(translated("Database exported successfully."));
    accept();
}

void TRvln_Export::btnExportReadOnlyClick()
{
    if (!FDatabase || !FDatabase->connected())
        return;
    QString fileName;
    if (!chooseFile(translated("Save database"), QCoreApplication::applicationDirPath(),
                    QStringLiteral("SQLite files (*.sqb)|*.SQB"), fileName))
        return;
    fileName = withExtension(fileName, QStringLiteral(".SQB"));
    // Replacing the open file would leave the manager working on a deleted one.
    if (isOpenDatabaseFile(*FDatabase, fileName)) {
        showMessage(translated("Unable to save file."));
        return;
    }
    if (QFileInfo::exists(fileName) && !askOkCancel(translated("File already exists. Overwrite?")))
        return;

    // Starts as a failure, so that only a result returned by makeReadOnlyCopy can lead to the
    // success message.
    TReadOnlyCopyResult result = TReadOnlyCopyResult::CannotSave;
    try {
        const IAutoCursor wait = autoWaitCursor();
        result = makeReadOnlyCopy(*FDatabase, fileName, ui->chkbxVacuum->isChecked());
    } catch (const SqliteError& error) {
        showMessage(QStringLiteral("EDataBaseError (%1).").arg(error.message()));
        return;
    }
    switch (result) {
    case TReadOnlyCopyResult::Copied:
        showMessage(translated("Database exported successfully."));
        accept();
        return;
    // Both outcomes give the same message and keep the window open, so another file name can be
    // tried.
    case TReadOnlyCopyResult::SameAsSource:
    case TReadOnlyCopyResult::CannotSave:
        showMessage(translated("Unable to save file."));
        return;
    }
}

void TRvln_Export::btnBackClick()
{
    // Back closes with the same Accepted code as a successful export; execute ignores the code.
    accept();
}

} // namespace rvln
