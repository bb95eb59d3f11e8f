/*
 * Builds a text out of stored blocks: the chosen language fills the key list, the current key
 * loads its block into the preview, and inserting appends the preview's lines to the result. init
 * must come first, since it obtains the text manager that the key and block lookups use. The first
 * show restores placement and language, and destruction stores them again.
 */
#include "organizer/ui/frmTextItemEditor.h"

#include "ui_frmTextItemEditor.h"

#include "foundation/AppRegistry.h"
#include "foundation/IniText_p.h"
#include "foundation/cInternat.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/ExceptGuard.h"
#include "foundation/qzvGetText.h"
#include "foundation/qzvGrpBxFmt.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/control/TextBlockChoice.h"
#include "organizer/framework/global.h"
#include "organizer/ui/OrgDefaultFont.h"
#include "organizer/ui/OrgFormPlacement.h"
#include "platform/com/Holders.h"
#include "platform/com/SafeArrayView.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <QKeyEvent>

#include <stdexcept>

namespace {

const QString kSettings = QStringLiteral("TextItemChooser");
const QString kLanguage = QStringLiteral("Language");

TORGGlobal& globals()
{
    if (!ORGGlobal())
        throw std::logic_error("The text composer needs the Organizer's globals.");
    return *ORGGlobal();
}

} // namespace

TfrmTextItemEditor::TfrmTextItemEditor(QWidget* pOwner)
    : TParentedForm(pOwner), ui(std::make_unique<Ui::TfrmTextItemEditor>())
{
    ui->setupUi(this);
    // A system menu and the close box, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    applyModuleDefaultFont(this);
    connectGuarded(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(ui->btnApply, &QPushButton::clicked, this, [this](bool) { doInsertTextItem(); });
    connectGuarded(ui->lsbxTextItems, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { doInsertTextItem(); });
    // Follows the current row rather than clicks, so moving through the list with the arrow keys
    // updates the preview too.
    connectGuarded(ui->lsbxTextItems, &QListWidget::currentRowChanged, this,
            [this](int) { lsbxTextItemsClick(); });
    // activated is emitted for user picks only, which is why FormShow calls fillTextKeys itself
    // after selecting the language.
    connectGuarded(ui->cbxLanguages, &QComboBox::activated, this, [this](int) { fillTextKeys(); });
    // Mouse events of a scrolling text widget arrive at its viewport, so a filter on the widget
    // itself would miss the double-click.
    ui->rchtxtPreview->viewport()->installEventFilter(this);
}

TfrmTextItemEditor::~TfrmTextItemEditor()
{
    // Runs while the controls still exist, because members are destroyed after this body. The
    // guard matters here: an exception leaving a destructor ends the program.
    guarded([this] { FormDestroy(); });
}

bool TfrmTextItemEditor::init(const QStringList& pText)
{
    bool obtained = false;
    try {
        FTM = globals().Rolvane()->getTextManager();
        // A call that succeeds but hands back no manager counts as a failure, just like an
        // exception.
        obtained = static_cast<bool>(FTM);
    } catch (const std::exception&) {
        appLogException(false);
    }
    if (!obtained)
        showError(translateResourceString(QStringLiteral("Could not create text manager.")));
    ui->rchtxtTextSum->setPlainText(pText.join(u'\n'));
    return obtained;
}

QString TfrmTextItemEditor::getText() const
{
    return ui->rchtxtTextSum->toPlainText();
}

void TfrmTextItemEditor::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!FShown) {
            // Set before FormShow runs, so a failed first show is not repeated on the next one.
            // The inner guard lets the base class still get its event.
            FShown = true;
            guarded([this] { FormShow(); });
        }
        TParentedForm::showEvent(pEvent);
    });
}

void TfrmTextItemEditor::FormShow()
{
    formatGroupBoxes(this);
    applyStoredPlacement(*globals().Reg(), this);

    ui->cbxLanguages->clear();
    for (const TLanguageEntry& entry : textblockchoice::languageEntries())
        ui->cbxLanguages->addItem(entry.Text, entry.Code);
    const QString stored = globals().Reg()->getSettingKeyDef(kSettings, kLanguage, globals().LangStr());
    // findData gives -1 when the stored language is not among the entries, and the box then has no
    // selection.
    ui->cbxLanguages->setCurrentIndex(ui->cbxLanguages->findData(static_cast<int>(TLocaleFuncs::LanguageCode(stored))));
    fillTextKeys();
}

void TfrmTextItemEditor::FormDestroy()
{
    // A composer that was never shown (no text manager) has chosen no language: the stored one stays.
    if (!FShown || !ORGGlobal())
        return;
    TAppRegistry& reg = *ORGGlobal()->Reg();
    reg.setSettingKey(kSettings, kLanguage, selectedLanguage());
    reg.setFormKey(this);
}

QString TfrmTextItemEditor::selectedLanguage() const
{
    return textblockchoice::languageOfEntry(ui->cbxLanguages->currentText());
}

void TfrmTextItemEditor::fillTextKeys()
{
    // Cleared before the manager check, so without a manager the list ends up empty rather than
    // stale.
    ui->lsbxTextItems->clear();
    if (!FTM)
        return;
    com::Variant keys;
    // The temporary string lives until the end of the whole statement, so the raw pointer stays
    // valid during the call. The keys are read only after the call has been checked.
    com::OleCheck(FTM->getTextKeys(com::toBStr(selectedLanguage()).get(), keys.put()));
    QStringList texts;
    for (const com::Variant& key : com::SafeArrayView::of(keys).elements())
        texts.append(com::textOfVariant(key));
    if (!texts.isEmpty())
        ui->lsbxTextItems->addItems(textblockchoice::sortedTextKeys(texts));
}

void TfrmTextItemEditor::lsbxTextItemsClick()
{
    const QListWidgetItem* item = ui->lsbxTextItems->currentItem();
    // Emptying the list also changes the current row and arrives here without an item; the preview
    // then keeps its text.
    if (!item || !FTM)
        return;
    com::BStr block;
    com::OleCheck(FTM->getTextBlock(com::toBStr(item->text()).get(), com::toBStr(selectedLanguage()).get(), block.put()));
    ui->rchtxtPreview->setPlainText(com::toQString(block));
}

void TfrmTextItemEditor::doInsertTextItem()
{
    const QStringList lines = splitLines(ui->rchtxtPreview->toPlainText());
    if (lines.isEmpty())
        return;
    // The result is read back from its field, so the user's own edits survive. With A and B there
    // and C and D in the preview, the field afterwards holds A, B, C, D on four lines.
    QStringList result = splitLines(ui->rchtxtTextSum->toPlainText());
    result += lines;
    ui->rchtxtTextSum->setPlainText(result.join(u'\n'));
}

void TfrmTextItemEditor::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!handleDialogKey(this, pEvent, false))
            TParentedForm::keyPressEvent(pEvent);
    });
}

bool TfrmTextItemEditor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    bool handled = false;
    guarded([&] {
        handled = [&]() -> bool {
            if (pWatched == ui->rchtxtPreview->viewport() && pEvent->type() == QEvent::MouseButtonDblClick) {
                guarded([this] { doInsertTextItem(); });
                // Consumes the double-click, so the preview does not also select the word under
                // the mouse.
                return true;
            }
            return TParentedForm::eventFilter(pWatched, pEvent);
        }();
    });
    // Stays false if the guarded part fails, and Qt then delivers the event as usual.
    return handled;
}
