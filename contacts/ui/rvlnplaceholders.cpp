/*
 * Builds a small window whose buttons come from a constant table and write a fixed code into an
 * editor chosen by the caller. The constructor turns each filled table entry into a button with a
 * caption and binds the code to the click. The click handler then writes into whatever editor
 * setTarget stored last. That pointer is guarded, so the editor may be changed or destroyed
 * between clicks, and a click without one does nothing.
 */
#include "contacts/ui/rvlnplaceholders.h"

#include "contacts/ui/rvlnControls.h"
#include "foundation/ExceptGuard.h"
#include "foundation/qzvGetText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace rvln {

namespace {

struct TPlaceholder {
    // A null Code marks an unused slot.
    const char* Code;
    const char* Label;
};

struct TPlaceholderGroup {
    const char* Caption;
    // The size is fixed at four, so a shorter group ends in an empty entry, as Dates does with its
    // {}.
    TPlaceholder Items[4];
};

// The codes the Organizer replaces when it expands a text block, by group.
constexpr TPlaceholderGroup kGroups[] = {
    {" Account ",
     {{"#ALNM#", "Account's last name"},
      {"#AFNM#", "Account's first name"},
      {"#ASLT#", "Account's salutation"},
      {"#AORG#", "Account's organisation"}}},
    {" Dealer ",
     {{"#DLNM#", "Dealer's last name"},
      {"#DFNM#", "Dealer's first name"},
      {"#DSLT#", "Dealer's salutation"},
      {"#DORG#", "Dealer's organisation"}}},
    {" Sales person ",
     {{"#CLNM#", "Sales person last name"},
      {"#CFNM#", "Sales person first name"},
      {"#CSLT#", "Sales person salutation"},
      {"#CORG#", "Sales person organisation"}}},
    {" Dates ", {{"#DPRJ#", "Project date"}, {"#DDLV#", "Delivery date"}, {"#DORD#", "Order date"}, {}}},
};

} // namespace

TRvln_Placeholders::TRvln_Placeholders(QWidget* pOwner) : QDialog(pOwner, Qt::Tool)
{
    setObjectName(QStringLiteral("TRvln_Placeholders"));
    setWindowTitle(translateText(QStringLiteral("Placeholders")));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(
        translateText(QStringLiteral("Use placeholders to insert variable parts in your text blocks. They will be "
                                     "replaced with their value during processing. Use the buttons below to insert a "
                                     "placeholder at cursor position.")),
        this);
    info->setObjectName(QStringLiteral("pnlInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    for (const TPlaceholderGroup& group : kGroups) {
        auto* box = new QGroupBox(translateText(QString::fromLatin1(group.Caption)), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const TPlaceholder& item : group.Items) {
            // Without this test the empty slot of Dates would become a button with no text.
            if (item.Code == nullptr)
                continue;
            const QString code = QString::fromLatin1(item.Code);
            auto* button = new QPushButton(code, box);
            // Takes the four characters after the first "#", so "#ALNM#" names its button btnALNM.
            button->setObjectName(QStringLiteral("btn") + code.mid(1, 4));
            button->setAutoDefault(false);
            // The button must not take the focus from the editor it writes into.
            button->setFocusPolicy(Qt::NoFocus);
            // The code is captured by value because the local string ends with this pass of the
            // loop.
            connectGuarded(button, &QPushButton::clicked, this, [this, code] { btnInsertClicked(code); });
            grid->addWidget(button, row, 0);
            grid->addWidget(new QLabel(translateText(QString::fromLatin1(item.Label)), box), row, 1);
            ++row;
        }
        layout->addWidget(box);
    }
}

void TRvln_Placeholders::setTarget(QPlainTextEdit* pMemo)
{
    FTarget = pMemo;
}

void TRvln_Placeholders::btnInsertClicked(const QString& pCode)
{
    // The pointer turns null by itself once the editor is destroyed; a disabled editor is left
    // unchanged too.
    if (FTarget == nullptr || !FTarget->isEnabled())
        return;
    // insertText replaces the selection and is one undo step, like a paste.
    QTextCursor cursor = FTarget->textCursor();
    cursor.insertText(pCode);
    // textCursor() handed out a copy, so it is set back to put the editor's caret behind the
    // inserted code.
    FTarget->setTextCursor(cursor);
    setFocusSafe(FTarget);
}

} // namespace rvln
