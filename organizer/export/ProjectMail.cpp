/*
 * Builds one message from the host's project and hands it to the mail program. The steps of
 * sendProjectMail depend on each other: the project file is checked and saved first, its name then
 * decides the name of the SOX export, and only after that are recipient, subject and sender
 * settled. A problem with the project file ends the action, while a failed export only costs the
 * second attachment. Each helper reports "nothing to attach" or "not configured" as an empty text,
 * which the message assembly skips or replaces.
 */
#include "organizer/export/ProjectMail.h"

#include "foundation/RegistryAccess.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileUtils.h"
#include "foundation/qzvGetText.h"
#include "foundation/sendmail.h"
#include "organizer/export/SoxExporter.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/framework/global.h"
#include "platform/com/OleException.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "platform/shell/mapi.h"

#include <QFileInfo>

#include <stdexcept>

using com::ComPtr;
using com::OleCheck;

namespace {

const QString kLogFacility = QStringLiteral("frmDMExport");

// Asks the host afresh on each call, because prepareProjectFile compares the answer before and
// after the save. A failed call raises, so it cannot pass for an unmodified basket.
bool basketModified(TPluginBasketManager& pManager)
{
    VARIANT_BOOL modified = VARIANT_FALSE;
    OleCheck(pManager.getBasket()->get_IsModified(&modified));
    return modified != VARIANT_FALSE;
}

// The project file to attach, saved first when the basket has changes; empty with the reason logged or shown when
// the mail is not to go.
bool prepareProjectFile(TPluginBasketManager& pManager, QString& pFileName)
{
    const ComPtr<WYICOM::Project> project = pManager.currentProject();
    if (project) {
        com::BStr name;
        OleCheck(project->get_FileName(name.put()));
        pFileName = com::toQString(name);
    }
    // Without a project pFileName has not been filled in, so the null test has to come first. Both
    // cases get the same message and end the mail.
    if (!project || !fileTimeValid(pFileName)) {
        showInfo(translateText(QStringLiteral("You have to save the current project to a file first.")));
        return false;
    }
    if (!basketModified(pManager))
        return true;
    // Declining cancels the whole mail, not just the save; the old state on disk is not sent
    // instead.
    if (!askOkCancel(translateText(QStringLiteral("Save project and send by E-mail?"))))
        return false;
    // The host tells whether the save worked; the Organizer's own changed flag is not cleared by a save.
    try {
        OleCheck(project->Save());
    } catch (const com::EOleException& e) {
        appLog(QStringLiteral("The project was not saved (%1); it is not sent.").arg(QString::fromStdString(e.what())),
               omtWarning, kLogFacility);
        return false;
    }
    // A save that reports success can still leave changes behind. Without this second check the
    // attachment could be older than what the user sees.
    if (basketModified(pManager)) {
        appLog(QStringLiteral("The project still has unsaved changes; it is not sent."), omtWarning, kLogFacility);
        return false;
    }
    return true;
}

// The SOX export to attach; empty when it failed (the mail goes without it).
QString exportAttachment(const QString& pProjectFile)
{
    const QString file = soxAttachmentName(pProjectFile);
    // A false result and an exception both end in the empty return below, so the caller has only
    // one failure case to handle.
    try {
        if (exportProjectToSOX(file))
            return file;
        appLog(QStringLiteral("The SOX export to \"%1\" failed; the mail goes without it.").arg(file), omtWarning,
               kLogFacility);
    } catch (const std::exception& e) {
        appLog(QStringLiteral("The SOX export to \"%1\" failed (%2); the mail goes without it.")
                   .arg(file, QString::fromStdString(e.what())),
               omtWarning, kLogFacility);
    }
    return QString();
}

// The defaults mean "not configured": empty texts make sendProjectMail fall back to its other
// sources, and no copies are requested.
struct THostMailConfig {
    QString Recipient;
    QString Subject;
    QString Sender;
    bool SendBCC = false;
    bool SendCC = false;
};

// A missing key reads empty; with a sender set both copy switches must be there.
THostMailConfig readHostMailConfig()
{
    THostMailConfig config;
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    if (!reg.openKeyReadOnly(kHostMailConfigKey))
        return config;
    config.Recipient = reg.readString(QStringLiteral("DefRecipAddress"));
    config.Subject = reg.readString(QStringLiteral("MailSubject"));
    config.Sender = reg.readString(QStringLiteral("SenderAddress"));
    // The copies go to the sender's own address, so the switches are read only when there is one.
    // Reading them regardless would raise over a missing value that nobody needs.
    if (!config.Sender.isEmpty()) {
        config.SendBCC = reg.readInteger(QStringLiteral("SendBCC")) != 0;
        config.SendCC = reg.readInteger(QStringLiteral("SendCC")) != 0;
    }
    return config;
}

} // namespace

QString soxAttachmentName(const QString& pProjectFile)
{
    if (pProjectFile.isEmpty())
        return QStringLiteral("_sox.xml");
    // The folder as given, the name without its last extension.
    const QFileInfo info(pProjectFile);
    // Cutting the folder from the given text keeps its separators as written. "C:/p/offer.v2.dat"
    // has 17 characters, 12 of them the file name, so 5 remain: "C:/p/". With the base name
    // "offer.v2" the result is "C:/p/offer.v2_sox.xml".
    const QString folder = pProjectFile.left(pProjectFile.size() - info.fileName().size());
    return folder + info.completeBaseName() + QStringLiteral("_sox.xml");
}

bool sendProjectMail(HWND pOwner)
{
    TORGGlobal& global = requireORGGlobal();
    TPluginBasketManager& manager = *global.BskMan();

    QString projectFile;
    if (global.AppendXQBFile() && !prepareProjectFile(manager, projectFile))
        return false;
    // Runs after the save because it needs projectFile. With AppendXQBFile off that is empty, and
    // the export gets the bare name "_sox.xml".
    const QString soxFile = global.AppendSOXFile() ? exportAttachment(projectFile) : QString();

    const THostMailConfig config = readHostMailConfig();
    TMailMessage mail;
    QString recipient = config.Recipient;
    if (recipient.isEmpty())
        recipient = global.FixedToAddress();
    // The last source is the document itself. If it yields nothing either, the message gets no
    // MAPI_TO entry and the compose window opens without a recipient.
    if (recipient.isEmpty())
        global.BskDOM()->query(OrgPaths::AccountEmail, nullptr, recipient);
    if (!recipient.isEmpty())
        mail.Recipients.push_back({MAPI_TO, recipient});
    mail.Subject = config.Subject.isEmpty() ? global.FixedSubject() : config.Subject;
    // The sender is passed as an entry of the recipient list with the class MAPI_ORIG. With both
    // copy switches set the same address is therefore listed three times, each time with another
    // class.
    if (!config.Sender.isEmpty()) {
        mail.Recipients.push_back({MAPI_ORIG, config.Sender});
        if (config.SendBCC)
            mail.Recipients.push_back({MAPI_BCC, config.Sender});
        if (config.SendCC)
            mail.Recipients.push_back({MAPI_CC, config.Sender});
    }
    for (const QString& file : {projectFile, soxFile})
        if (!file.isEmpty())
            mail.Attachments << file;

    // Every result other than SUCCESS_SUCCESS is treated as a failure and shown to the user.
    if (TSendMailIO::SendMessageViaMAPI(pOwner, mail, true) != SUCCESS_SUCCESS) {
        showError(translateText(QStringLiteral("Error sending E-mail via MAPI protocol.")));
        return false;
    }
    return true;
}
