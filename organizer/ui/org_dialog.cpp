/*
 * Carries a project's data from the host and the Organizer's settings into the dialog and back.
 * Construction loads the recent states and the two texts; setPrjSettings then fills the controls,
 * the first show adds placement, database line and currency, and updatePrjSettings writes the
 * edits back. Change signals pass through FFilling, so that only user edits are announced as
 * messages. Destruction stores what does not depend on the dialog's result.
 */
#include "organizer/ui/org_dialog.h"

#include "ui_org_dialog.h"

#include "foundation/AppEvent.h"
#include "foundation/AppRegistry.h"
#include "foundation/FormatSettings.h"
#include "foundation/fDialogs.h"
#include "foundation/ExceptGuard.h"
#include "foundation/qzvGetText.h"
#include "foundation/qzvGrpBxFmt.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/control/OrgPrjSettings.h"
#include "organizer/control/OrganizerDialogData.h"
#include "organizer/control/frmDM.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "organizer/ui/OrgDefaultFont.h"
#include "organizer/ui/OrgFormPlacement.h"
#include "organizer/ui/OrgVersion.h"
#include "organizer/ui/frameContact.h"
#include "organizer/ui/frameTextChooser.h"
#include "organizer/ui/frmCurSelect.h"
#include "organizer/ui/setprjnum.h"
#include "organizer/ui/setup.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>


namespace {

// The date edits show the module's short date, with the year in full: a two-digit year would be read back in
// another century.
QString dateEditFormat()
{
    QString format = moduleFormatSettings().ShortDateFormat;
    // The check keeps a four-digit year from being doubled, since yyyy contains yy twice. For
    // example, dd.MM.yy becomes dd.MM.yyyy, while dd.MM.yyyy stays as it is.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QDate dateOrToday(const QDateTime& pValue)
{
    // A date edit cannot show an empty date, so a missing one appears as today; updatePrjSettings
    // then stores that day like any other.
    return pValue.isValid() ? pValue.date() : QDate::currentDate();
}

QDateTime dateOf(const QDateEdit* pEdit)
{
    // Only the day is edited here, so the time is set to midnight and any time of day in the
    // loaded value is dropped.
    return QDateTime(pEdit->date(), QTime(0, 0));
}

} // namespace

TfrmOrganizerDialog::TfrmOrganizerDialog(HWND pParent, QWidget* pOwner)
    : TParentedForm(pParent, pOwner), ui(std::make_unique<Ui::TfrmOrganizerDialog>()), AppEvents(new TAppEvents(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    applyModuleDefaultFont(this);
    for (QDateEdit* edit : {ui->edtPrjDate, ui->edtPrjOrderDate, ui->edtPrjDeliveryDate}) {
        edit->setDisplayFormat(dateEditFormat());
        // calendarWidget returns null unless the edit has its calendar popup switched on, so the
        // form layout must keep that setting for these three edits.
        edit->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    }

    // The flag is tested when a signal arrives, not when it is connected, so one lambda serves all
    // the controls below.
    const auto edited = [this] {
        if (!FFilling)
            doSettingsEdited();
    };
    connectGuarded(ui->edtPrjName, &QLineEdit::textChanged, this, [edited](const QString&) { edited(); });
    connectGuarded(ui->edtPrjNumber, &QLineEdit::textChanged, this, [edited](const QString&) { edited(); });
    connectGuarded(ui->edtPrjPersonInCharge, &QLineEdit::textChanged, this,
            [edited](const QString&) { edited(); });
    connectGuarded(ui->cbPrjState, &QComboBox::editTextChanged, this, [edited](const QString&) { edited(); });
    // Without keyboard tracking the date edits report a committed date only: a calendar pick, a step, the end of
    // typing.
    connectGuarded(ui->edtPrjDate, &QDateEdit::dateChanged, this, [edited](QDate) { edited(); });
    for (QDateEdit* edit : {ui->edtPrjOrderDate, ui->edtPrjDeliveryDate})
        connectGuarded(edit, &QDateEdit::dateChanged, this, [this](QDate) {
                    if (FFilling)
                        return;
                    // The order of the two target dates is checked first; the edit is reported
                    // afterwards whether or not a warning appeared.
                    doTargetDatesEditValueChanged();
                    doSettingsEdited();
                });
    connectGuarded(ui->pcMain, &QTabWidget::currentChanged, this, [this](int pIndex) { pcMainChange(pIndex); });
    connectGuarded(ui->btnSetupPrjNum, &QToolButton::clicked, this, [this](bool) { btnSetupPrjNumClick(); });
    connectGuarded(ui->btnUpdateOIC, &QToolButton::clicked, this, [this](bool) { btnUpdateOICClick(); });
    connectGuarded(ui->tbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    // The filters let this dialog see the state box losing focus and the text page being resized,
    // without subclassing either widget.
    ui->cbPrjState->installEventFilter(this);
    ui->tshtText->installEventFilter(this);
    // Runs after setupUi and the connections, since it works on finished controls. An error here
    // still leaves a constructed dialog.
    guarded([this] { FormCreate(); });
}

TfrmOrganizerDialog::~TfrmOrganizerDialog()
{
    // Called from the destructor body, while the controls are still alive and can be read.
    FormDestroy();
}

void TfrmOrganizerDialog::FormCreate()
{
    ui->pcMain->setCurrentWidget(ui->tshtOverview);
    // Path and keys must be set before loadText below, and storeText in FormDestroy relies on the
    // same ones. Front and end text share the path and differ in their keys.
    ui->frmFrontText->setStorePath(QStringLiteral("texts"));
    ui->frmFrontText->setStoreKey(QStringLiteral("front_text"));
    ui->frmFrontText->setStoreKeyPH(QStringLiteral("front_text_ph"));
    ui->frmEndText->setStorePath(QStringLiteral("texts"));
    ui->frmEndText->setStoreKey(QStringLiteral("end_text"));
    ui->frmEndText->setStoreKeyPH(QStringLiteral("end_text_ph"));
    setStateList(orgdialog::readRecentStates(*requireORGGlobal().Reg()));
    ui->cbPrjState->setEditText(QString());
    ui->frmFrontText->loadText();
    ui->frmEndText->loadText();
}

void TfrmOrganizerDialog::FormDestroy()
{
    // Whatever the dialog's result, and each step on its own: one that fails must not cost the others.
    if (!ORGGlobal())
        return;
    // The list already holds the states entered during this session, because cbPrjStateExit adds
    // them when the box loses focus.
    guarded([this] { orgdialog::writeRecentStates(*requireORGGlobal().Reg(), stateList()); });
    guarded([this] { ui->frmFrontText->storeText(); });
    guarded([this] { ui->frmEndText->storeText(); });
    guarded([] { TfrmORGSetup::updatePrj(); });
    guarded([this] { requireORGGlobal().Reg()->setFormKey(this); });
}

void TfrmOrganizerDialog::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!FShown) {
            // Set before FormShow, so hiding and showing the dialog again does not reset its
            // position or reload the currency list.
            FShown = true;
            guarded([this] { FormShow(); });
        }
        TParentedForm::showEvent(pEvent);
    });
}

void TfrmOrganizerDialog::FormShow()
{
    TORGGlobal& global = requireORGGlobal();
    ui->frmEndText->setGroupCaption(translateText(QStringLiteral("End Text")));
    formatGroupBoxes(this);
    ui->lblVersion->setText(windowTitle() + QStringLiteral(" v%1").arg(moduleProductVersion()));
    const TDatabaseInfo database = orgdialog::databaseInfo(global.Rolvane()->Database());
    ui->lblActiveDBInfo->setText(database.Caption);
    ui->lblActiveDBInfo->setToolTip(database.Hint);
    // Without a stored placement the dialog is centred in the screen's available area. Adding the
    // area's origin keeps this right on a second monitor: an area starting at x 1920 and 1920 wide
    // puts an 800 wide dialog at 1920 + 560 = 2480.
    if (!applyStoredPlacement(*global.Reg(), this)) {
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    // Comes last because reading the currencies can raise; the version, database line and
    // placement are then already done.
    ui->frameCurSelect->showCurrency();
}

void TfrmOrganizerDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Esc keeps the edits like OK; only the close box drops them.
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!handleDialogKey(this, pEvent, true))
            TParentedForm::keyPressEvent(pEvent);
    });
}

bool TfrmOrganizerDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    bool handled = false;
    guarded([&] {
        if (pWatched == ui->cbPrjState && pEvent->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason)
            guarded([this] { cbPrjStateExit(); });
        else if (pWatched == ui->tshtText && pEvent->type() == QEvent::Resize)
            guarded([this] { tshtTextResize(); });
        // The filter only watches: both events still go on to the base class, even when the
        // handling above has failed.
        handled = TParentedForm::eventFilter(pWatched, pEvent);
    });
    return handled;
}

// ---- filling and writing back ----

void TfrmOrganizerDialog::setPrjSettings(const TOrgPrjSettings* pPrjS)
{
    const TPluginBasketManager& manager = *requireORGGlobal().BskMan();
    FFilling = true;
    // Ends the filling state on every way out, including a host error; otherwise later user edits
    // would send nothing.
    const auto filled = qScopeGuard([this] { FFilling = false; });
    const TProjectHeader header = orgdialog::readHeader(manager);
    ui->edtPrjName->setText(header.ProjectName);
    ui->edtPrjNumber->setText(header.ProjectNumber);
    ui->edtPrjPersonInCharge->setText(header.PersonInCharge);
    ui->edtPrjExtRefNum->setText(header.ExternalRefNumber);
    ui->edtPrjExtRefText->setText(header.ExternalRefText);
    ui->rchtxtPrjDesc->setPlainText(header.Description);

    // Sets only the text; the state joins the list of recent ones when the box loses focus. pPrjS
    // must not be null.
    ui->cbPrjState->setEditText(pPrjS->State);
    ui->edtPrjDate->setDate(dateOrToday(pPrjS->Date));
    ui->edtPrjOrderDate->setDate(dateOrToday(pPrjS->OrderDate));
    ui->edtPrjDeliveryDate->setDate(dateOrToday(pPrjS->DeliveryDate));

    const TProjectInfo info = orgdialog::readProjectInfo(manager);
    ui->edtPrjFile->setText(info.FileName);
    ui->edtPrjCreateDate->setText(orgdialog::dateTimeText(info.CreationDate));
    ui->edtPrjModDate->setText(orgdialog::dateTimeText(info.ModificationDate));

    // The contact frame loads its project settings before the contact; updatePrjSettings saves the
    // two in the reverse order.
    ui->frmeContact->loadPrjSettings();
    ui->frmeContact->loadContact(-1);
}

void TfrmOrganizerDialog::updatePrjSettings(TOrgPrjSettings* pPrjS)
{
    TProjectHeader header;
    header.ProjectName = ui->edtPrjName->text();
    header.ProjectNumber = ui->edtPrjNumber->text();
    header.PersonInCharge = ui->edtPrjPersonInCharge->text();
    header.ExternalRefNumber = ui->edtPrjExtRefNum->text();
    header.ExternalRefText = ui->edtPrjExtRefText->text();
    header.Description = ui->rchtxtPrjDesc->toPlainText();
    // The host's header is written before pPrjS is touched, so an error here leaves the caller's
    // settings as they were.
    orgdialog::writeHeader(*requireORGGlobal().BskMan(), header);
    pPrjS->Date = dateOf(ui->edtPrjDate);
    pPrjS->State = ui->cbPrjState->currentText();
    pPrjS->OrderDate = dateOf(ui->edtPrjOrderDate);
    pPrjS->DeliveryDate = dateOf(ui->edtPrjDeliveryDate);
    ui->frmeContact->saveContact(-1);
    ui->frmeContact->savePrjSettings();
}

// ---- handlers ----

QStringList TfrmOrganizerDialog::stateList() const
{
    QStringList states;
    for (int i = 0; i < ui->cbPrjState->count(); ++i)
        states.append(ui->cbPrjState->itemText(i));
    return states;
}

void TfrmOrganizerDialog::setStateList(const QStringList& pStates)
{
    // Refilling the list would replace the text the user typed.
    const QString text = ui->cbPrjState->currentText();
    // Clearing and adding change the edit text for a moment, and without the blocker each step
    // would count as a user edit.
    const QSignalBlocker blocker(ui->cbPrjState);
    ui->cbPrjState->clear();
    ui->cbPrjState->addItems(pStates);
    ui->cbPrjState->setEditText(text);
}

void TfrmOrganizerDialog::cbPrjStateExit()
{
    QStringList states = stateList();
    // Works on a copy of the list, which goes back into the box only if a state was returned. An
    // empty result leaves box and list alone.
    const QString state = orgdialog::enterState(states, ui->cbPrjState->currentText());
    if (state.isEmpty())
        return;
    // The blocker in setStateList is gone again by the time setEditText runs below, so the flag
    // has to cover that change.
    FFilling = true;
    const auto done = qScopeGuard([this] { FFilling = false; });
    setStateList(states);
    ui->cbPrjState->setEditText(state);
}

void TfrmOrganizerDialog::doSettingsEdited()
{
    // Does not test FFilling itself; callers decide whether the change was an edit.
    AppEvents->sendMessage(APPMSG_SETTINGS_EDITED);
}

void TfrmOrganizerDialog::doTargetDatesEditValueChanged()
{
    // Only warns: the dates stay as entered and can still be saved.
    if (orgdialog::deliveryPriorToOrder(ui->edtPrjOrderDate->date(), ui->edtPrjDeliveryDate->date()))
        showWarning(translateText(QStringLiteral("Delivery date is prior to order date.")));
}

void TfrmOrganizerDialog::pcMainChange(int pIndex)
{
    // Activation waits until the page is opened, and that is when the address form is first
    // allowed to report edits.
    if (ui->pcMain->widget(pIndex) == ui->tshtContact)
        ui->frmeContact->activate();
}

void TfrmOrganizerDialog::tshtTextResize()
{
    const QSize page = ui->tshtText->size();
    const int front = page.height() / 2;
    ui->frmFrontText->setGeometry(0, 0, page.width(), front);
    // The end text takes the remainder, so an odd height leaves no gap: a page 401 high gives 200
    // to the front text and 201 to the end text.
    ui->frmEndText->setGeometry(0, front, page.width(), page.height() - front);
}

void TfrmOrganizerDialog::btnSetupPrjNumClick()
{
    TfrmSetPrjNum dialog(this);
    // The result is not needed, because the dialog loads and saves its own settings.
    dialog.exec();
}

void TfrmOrganizerDialog::btnUpdateOICClick()
{
    const QString name = TfrmORGSetup::updateOIC(true);
    {
        // The field shows what the project now holds, so OK does not write the old name back over it.
        FFilling = true;
        const auto done = qScopeGuard([this] { FFilling = false; });
        ui->edtPrjPersonInCharge->setText(name);
    }
    // Sent explicitly because the field was filled silently. That gives exactly one message, even
    // when the name is unchanged and the field would emit no signal.
    doSettingsEdited();
}
