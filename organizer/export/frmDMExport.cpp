/*
 * Runs one export or one mail per call: the static operations build a TdmExport on the stack, and
 * its members do the work before it goes out of scope. For the export, executeSOXExport proposes a
 * name, shows TSOXSaveDialog and hands the chosen path to exportProjectToSOX. The dialog checks
 * the name in its accept, so the path is passed on without further checks here. Both operations
 * rely on requireORGGlobal for the window and, in the export, the current project.
 */
#include "organizer/export/frmDMExport.h"

#include "foundation/ExceptGuard.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "organizer/export/ProjectMail.h"
#include "organizer/export/SoxExporter.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "platform/com/OleException.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "platform/win/WidgetWindows.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <stdexcept>

namespace {

// The Organizer dialog while it is shown, else the host's main window.
QWidget* dialogOwner()
{
    TORGGlobal& global = requireORGGlobal();
    if (QWidget* main = global.MainForm())
        return main;
    return win::widgetOf(global.getXQBWindow());
}

} // namespace

// ---- TSOXSaveDialog ----

TSOXSaveDialog::TSOXSaveDialog(QWidget* pParent) : QFileDialog(pParent)
{
    // Qt expects its options, this one above all, to be set before other dialog properties are
    // changed.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The replace question is asked below, after the other checks.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("SOX XML (*.xml)"));
    setDefaultSuffix(QStringLiteral("xml"));
    setSizeGripEnabled(true);
}

void TSOXSaveDialog::accept()
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // The default suffix is already applied here, so a typed "order" is checked as
        // "order.xml". value(0) gives an empty string for an empty list, which lets info be built
        // before the list is tested.
        const QStringList files = selectedFiles();
        const QFileInfo info(files.value(0));
        if (files.isEmpty() || info.fileName().isEmpty() || info.isDir()) {
            QFileDialog::accept();
            return;
        }
        // From here on, each return without QFileDialog::accept leaves the dialog open with the
        // name still in it.
        if (!info.absoluteDir().exists()) {
            showWarning(
                translateText(QStringLiteral("The folder \"%1\" does not exist.\r\nCheck the path and try again."))
                    .arg(QDir::toNativeSeparators(info.absolutePath())));
            return;
        }
        // False for a file that does not exist yet, so a new name passes this check and skips the
        // replace question too.
        if (isReadOnlyFile(info.absoluteFilePath())) {
            showWarning(translateText(QStringLiteral("\"%1\" is read-only.\r\nUse a different file name."))
                            .arg(info.fileName()));
            return;
        }
        if (info.exists()
            && !askYesNo(translateText(QStringLiteral("\"%1\" already exists.\r\nDo you want to replace it?"))
                             .arg(info.fileName()),
                         MB_ICONWARNING))
            return;
        QFileDialog::accept();
    });
}

// ---- TdmExport ----

TdmExport::TdmExport(QObject* pOwner)
    : QObject(pOwner), acSOXExport(new QAction(this)), acSendMail(new QAction(this))
{
    acSOXExport->setObjectName(QStringLiteral("acSOXExport"));
    acSOXExport->setText(translateText(QStringLiteral("&Export")));
    acSOXExport->setToolTip(translateText(QStringLiteral("Export project")));
    acSendMail->setObjectName(QStringLiteral("acSendMail"));
    acSendMail->setText(translateText(QStringLiteral("Send &to...")));
    acSendMail->setToolTip(translateText(QStringLiteral("Send to...")));
    acSendMail->setStatusTip(translateText(QStringLiteral("Send project by E-mail")));
}

TdmExport::~TdmExport() = default;

bool TdmExport::exportSOXFile()
{
    TdmExport module;
    return module.executeSOXExport();
}

bool TdmExport::sendPrjMail()
{
    TdmExport module;
    return module.acPrjEMailExecute();
}

bool TdmExport::executeSOXExport()
{
    TSOXSaveDialog dialog(dialogOwner());
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    acSOXExportBeforeExecute(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The emptiness test above guarantees a first entry. A failed export leaves by exception, so
    // true is reached only after a finished one.
    acSOXExportAccept(dialog.selectedFiles().front());
    return true;
}

void TdmExport::acSOXExportBeforeExecute(QFileDialog& pDialog)
{
    // Stays empty when no project is open; the dialog then proposes no name.
    QString name;
    if (const auto project = requireORGGlobal().BskMan()->currentProject()) {
        com::BStr value;
        com::OleCheck(project->get_Name(value.put()));
        name = com::toQString(value);
    }
    // Only the last extension goes: "Offer.v2.prj" is proposed as "Offer.v2". A folder part in the
    // name is dropped as well.
    pDialog.selectFile(QFileInfo(name).completeBaseName());
}

void TdmExport::acSOXExportAccept(const QString& pFileName)
{
    exportProjectToSOX(pFileName);
}

bool TdmExport::acPrjEMailExecute()
{
    return sendProjectMail(requireORGGlobal().getXQBWindow());
}
