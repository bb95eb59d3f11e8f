/*
 * Holds the steps and widget helpers that several record pages share. An import runs from the open
 * dialog through an extension test into the window's own import form, which gets its mode and file
 * before it is shown. The field window, by contrast, is a local object that lives only for one
 * modal run. The make functions translate texts, while object names stay as given.
 */
#include "contacts/ui/rvlnPageParts.h"

#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnaddfields.h"
#include "contacts/ui/rvlnimport.h"
#include "contacts/ui/rvlnmain.h"
#include "foundation/fFileUtils.h"
#include "foundation/qzvGetText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace rvlnpages {

QString tr_(const char* pText)
{
    return translateText(QString::fromUtf8(pText));
}

rvln::TRvln_ImportForm& importForm(TRvln_MainForm& pMain)
{
    return *pMain.importForm();
}

bool runVCardImport(TRvln_MainForm& pMain, std::uint8_t pMode)
{
    QString file;
    if (!pMain.runOpenDialog(QStringLiteral("vCard (*.vcf)|*.VCF"), QString(), file))
        return false;
    // The last four characters decide, in upper case: "list.vcf" passes, while "list.vcf.txt"
    // yields ".TXT" and ends the import without a message.
    if (file.right(4).toUpper() != u".VCF")
        return false;
    rvln::TRvln_ImportForm& form = importForm(pMain);
    form.setImportMode(pMode);
    try {
        form.loadVCard(file);
    } catch (const EFOpenError& e) {
        // Only a failure to open the file is handled here; other exceptions pass on to the caller.
        rvln::showMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return form.exec() == QDialog::Accepted;
}

void showAddFields(TRvln_MainForm& pMain, const QString& pTable, qint64 pID)
{
    TRvln_AddFields dialog(&pMain);
    dialog.setTable(pMain.database(), pTable, pID);
    dialog.exec();
}

QPushButton* makeButton(QWidget* pParent, const char* pName, const char* pText, const char* pHint)
{
    auto* result = new QPushButton(tr_(pText), pParent);
    result->setObjectName(QString::fromLatin1(pName));
    // A null hint leaves the button without a tooltip.
    if (pHint)
        result->setToolTip(tr_(pHint));
    return result;
}

QLineEdit* makeEdit(QWidget* pParent, QGridLayout* pGrid, int pRow, int pColumn, const char* pName,
                    const char* pLabel)
{
    auto* label = new QLabel(tr_(pLabel), pParent);
    auto* result = new QLineEdit(pParent);
    result->setObjectName(QString::fromLatin1(pName));
    // The buddy lets a shortcut in the label's text move the focus to the edit.
    label->setBuddy(result);
    pGrid->addWidget(label, pRow, pColumn);
    pGrid->addWidget(result, pRow, pColumn + 1);
    return result;
}

} // namespace rvlnpages
