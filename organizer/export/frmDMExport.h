#pragma once
// frmDMExport: TdmExport, the export data module with the Organizer's two export actions: saving the current
// project as a SOX order file and sending the project by e-mail. The controller runs each through a class
// operation that makes the module, executes one action and frees the module again.
//
// The SOX export's save dialog is Qt's own file dialog (the same on every desktop, and one a batch host can
// answer), owned by the Organizer dialog while it is shown, else by the host's main window. It proposes the
// project's name without extension, filters "SOX XML (*.xml)" with the default extension "xml", requires an
// existing folder, refuses a read-only file and asks before an existing file is replaced; a refused name leaves
// the dialog open for another. The export itself (SoxExporter) and the mail (ProjectMail) need no widgets.
//
// UI unit: Qt Widgets. Host user-interface thread only. Failures of the export and the mail raise to the caller
// (the controller's action hands them to the host).

#include <QFileDialog>
#include <QObject>
#include <QString>

class QAction;

// The save dialog of the SOX export.
class TSOXSaveDialog : public QFileDialog {
public:
    explicit TSOXSaveDialog(QWidget* pParent);

protected:
    // The checks of the dialog before Qt's own (a folder opens, a new name is taken).
    void accept() override;
};

class TdmExport : public QObject {
public:
    explicit TdmExport(QObject* pOwner = nullptr);
    ~TdmExport() override;
    TdmExport(const TdmExport&) = delete;
    TdmExport& operator=(const TdmExport&) = delete;

    // Each makes a module without owner, executes its action and frees the module; the action's result.
    static bool exportSOXFile();
    static bool sendPrjMail();

    // The save dialog, then the export: True after an export, False when the dialog was cancelled.
    bool executeSOXExport();
    // The project e-mail: True when the mail program took it.
    bool acPrjEMailExecute();

    QAction* acSOXExport;
    QAction* acSendMail;

private:
    // The dialog proposes the current project's name without its extension.
    void acSOXExportBeforeExecute(QFileDialog& pDialog);
    void acSOXExportAccept(const QString& pFileName);
};
