/*
 * Edits one discount at a time against the contact database. loadDiscount reads a row and spreads
 * it over the controls, user edits set the host's discountChanged flag, and saveDiscount writes
 * the controls back and reloads the row. The id text, contact and changed flag belong to the host
 * and are written through references, so the window sees each step at once. FLoading separates the
 * program's own writes to the controls from the user's. Handlers that leave the current discount
 * call saveDiscount first and stop when it returns false; Delete alone drops the edits.
 */
#include "contacts/ui/rvlndiscountseditor.h"

#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnControls.h"
#include "contacts/ui/rvlnartdep.h"
#include "contacts/ui/rvlnsearch.h"
#include "foundation/ExceptGuard.h"
#include "foundation/FormatSettings.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "ui_rvlndiscountseditor.h"

#include <QEvent>
#include <QLocale>
#include <QScopedValueRollback>

#include <exception>
#include <limits>

namespace rvln {

namespace {

// The spin box reads and writes numbers with the module's decimal separator and no grouping.
QLocale moduleNumberLocale()
{
    // The default locale is kept when its decimal point already matches. Otherwise German stands
    // in for a comma and the C locale for anything else, so the box ends up with either the
    // matching default, a comma or a point.
    const QString separator(moduleFormatSettings().DecimalSeparator);
    QLocale locale;
    if (locale.decimalPoint() != separator)
        locale = separator == QStringLiteral(",") ? QLocale(QLocale::German) : QLocale::c();
    // Without RejectGroupSeparator a German locale would read "1.234" as 1234, turning a mistyped
    // decimal point into a thousandfold percentage.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// A stored validity text: the date when it reads as one after 30.12.1899, else none.
QDate validityDate(const QString& pStored)
{
    // The comparison is strict: 30.12.1899 itself counts as no date and 31.12.1899 is the first
    // one kept. loadDiscount takes the invalid result as the sign to untick the validity box.
    const QDate date = dbTextToDate(trimBlanks(pStored));
    return date.isValid() && date > QDate(1899, 12, 30) ? date : QDate();
}

// IsHidden as the check box shows it: any number but 0.
bool isHiddenFlag(const QString& pIsHidden)
{
    bool ok = false;
    // Empty or unreadable text leaves ok false and so counts as visible; "1" and "-1" both count
    // as hidden.
    const qint64 value = trimBlanks(pIsHidden).toLongLong(&ok);
    return ok && value != 0;
}

} // namespace

// pHost is kept by reference and must outlive the editor. FormCreate needs the widgets, so it runs
// after setupUi; it only wires up host calls and makes none itself.
TRvln_DiscountsEditor::TRvln_DiscountsEditor(TDiscountsHost& pHost, QWidget* pParent)
    : QWidget(pParent), FHost(pHost), ui(std::make_unique<Ui::TRvln_DiscountsEditor>())
{
    ui->setupUi(this);
    FormCreate();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TRvln_DiscountsEditor::~TRvln_DiscountsEditor() = default;

QTableWidget* TRvln_DiscountsEditor::discountsList() const
{
    return ui->sgDiscountsList;
}

void TRvln_DiscountsEditor::FormCreate()
{
    // Stored percentages have no bounds; the box must show any of them unclipped, negative ones too.
    ui->edtDiscountRel->setDecimals(5);
    ui->edtDiscountRel->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    // The spin box derives its preferred width from the texts of its limits, which are very long
    // with this range, so the width is capped.
    ui->edtDiscountRel->setMaximumWidth(160);
    ui->edtDiscountRel->setLocale(moduleNumberLocale());
    // The pickers are filled before their signals are connected below; later, a setDate outside
    // FLoading would count as an edit. They stay disabled until their check box is ticked.
    for (QDateEdit* picker : {ui->pickerDiscountFrom, ui->pickerDiscountUntil}) {
        picker->setDisplayFormat(moduleFormatSettings().ShortDateFormat);
        picker->setDate(QDate::currentDate());
        picker->setEnabled(false);
    }
    ui->sgDiscountsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->sgDiscountsList->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->sgDiscountsList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // A failed operation of a handler is shown in the plain box and the page goes on, as the window's handlers
    // do; anything else goes to the module's guard.
    auto on = [this](auto* pSender, auto pSignal, auto pBody) {
        // The inner lambda takes no arguments, so whatever the signal carries is dropped and one
        // helper serves text, value, date and click signals alike.
        connectGuarded(pSender, pSignal, this, [this, pBody] {
            try {
                pBody();
            } catch (const std::exception& e) {
                showDatabaseError(e);
            }
        });
    };
    auto changed = [this] { setDiscountChangedFlag(); };
    // textEdited and clicked come from the user only, but valueChanged and dateChanged also fire
    // on setValue and setDate. Those two are why setDiscountChangedFlag has to test FLoading.
    on(ui->edtDiscountName, &QLineEdit::textEdited, changed);
    on(ui->edtDiscountComment, &QLineEdit::textEdited, changed);
    on(ui->edtDiscountRel, &QDoubleSpinBox::valueChanged, changed);
    on(ui->rbDiscountCustomer, &QRadioButton::clicked, changed);
    on(ui->rbDiscountVendor, &QRadioButton::clicked, changed);
    on(ui->chkbxDiscountHidden, &QCheckBox::clicked, changed);
    on(ui->pickerDiscountFrom, &QDateEdit::dateChanged, changed);
    on(ui->pickerDiscountUntil, &QDateEdit::dateChanged, changed);
    on(ui->chkbxDiscountFrom, &QCheckBox::clicked, [this] { chkbxDiscountFromClick(); });
    on(ui->chkbxDiscountUntil, &QCheckBox::clicked, [this] { chkbxDiscountUntilClick(); });
    on(ui->chkbxDiscountArticleDep, &QCheckBox::clicked, [this] { chkbxDiscountArticleDepClick(); });
    on(ui->btnEditArticleDep, &QPushButton::clicked, [this] { btnEditArticleDepClick(); });
    on(ui->btnNewDiscount, &QPushButton::clicked, [this] { btnNewDiscountClick(); });
    on(ui->btnDeleteDiscount, &QPushButton::clicked, [this] { btnDeleteDiscountClick(); });
    on(ui->btnChooseDiscount, &QPushButton::clicked, [this] { btnChooseDiscountClick(); });
    on(ui->btnAssignDiscountToContact, &QPushButton::clicked, [this] { btnAssignDiscountToContactClick(); });
    on(ui->btnDiscountUp, &QToolButton::clicked, [this] { updownDiscountsChangingEx(-1); });
    on(ui->btnDiscountDown, &QToolButton::clicked, [this] { updownDiscountsChangingEx(+1); });
    // The user's choice of a row, by mouse or keys; the program's own selection (filling the list) loads nothing.
    ui->sgDiscountsList->installEventFilter(this);
    // Mouse presses arrive at the viewport and key presses at the table itself, so both need the
    // filter.
    ui->sgDiscountsList->viewport()->installEventFilter(this);
    on(ui->sgDiscountsList, &QTableWidget::itemSelectionChanged, [this] {
        if (FUserPick)
            sgDiscountsListClick();
    });
}

// Marks selection changes that stem from a press or key, so that the itemSelectionChanged handler
// can tell them from those made by the program. The event itself is not consumed here; the list
// still gets it unless the base class claims it.
bool TRvln_DiscountsEditor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const bool press = pWatched == ui->sgDiscountsList->viewport() && pEvent->type() == QEvent::MouseButtonPress;
    const bool key = pWatched == ui->sgDiscountsList && pEvent->type() == QEvent::KeyPress;
    if (press || key) {
        // What this input changes in the list's selection is the user's; the mark goes with the event.
        FUserPick = true;
        // The queued call runs only when control is back in the event loop, after the list has
        // handled this event and emitted its selection change. Resetting the mark directly would
        // clear it before the list had acted.
        QMetaObject::invokeMethod(this, [this] { FUserPick = false; }, Qt::QueuedConnection);
    }
    bool filtered = false;
    guarded([&] { filtered = QWidget::eventFilter(pWatched, pEvent); });
    return filtered;
}

void TRvln_DiscountsEditor::showDatabaseError(const std::exception& pError)
{
    // SqliteError derives from std::exception and carries its text as a QString, so it is tried
    // first; other exceptions offer only what(), read as UTF-8.
    if (const auto* engine = dynamic_cast<const SqliteError*>(&pError))
        showMessage(QStringLiteral("EDataBaseError (%1).").arg(engine->message()));
    else
        showMessage(QStringLiteral("An error occured during operation (%1).").arg(QString::fromUtf8(pError.what())));
}

// Only raises the flag. It is lowered by a successful load, save or delete and when
// showContactDiscounts falls back to the empty page.
void TRvln_DiscountsEditor::setDiscountChangedFlag()
{
    if (!FLoading)
        FHost.discountChanged() = true;
}

// 0 means that neither button is checked, as after clearDiscount; saveDiscount refuses to store
// that.
int TRvln_DiscountsEditor::selectedType() const
{
    if (ui->rbDiscountCustomer->isChecked())
        return kCustomerDiscount;
    if (ui->rbDiscountVendor->isChecked())
        return kVendorDiscount;
    return 0;
}

void TRvln_DiscountsEditor::setSelectedType(int pType)
{
    // Qt ignores setChecked(false) on the checked button of an exclusive group. Exclusivity is
    // therefore lifted for the change; otherwise type 0 would leave the old button checked.
    for (QRadioButton* button : {ui->rbDiscountCustomer, ui->rbDiscountVendor})
        button->setAutoExclusive(false);
    ui->rbDiscountCustomer->setChecked(pType == kCustomerDiscount);
    ui->rbDiscountVendor->setChecked(pType == kVendorDiscount);
    for (QRadioButton* button : {ui->rbDiscountCustomer, ui->rbDiscountVendor})
        button->setAutoExclusive(true);
}

// Shows the discount that firstDiscountOf gives for the contact, or an empty page on which New can
// still be used. A negative id changes nothing. Edits still pending are dropped, not stored, so a
// caller that wants them kept must run saveDiscount first, as btnChooseDiscountClick does.
bool TRvln_DiscountsEditor::showContactDiscounts(qint32 pContactID)
{
    if (pContactID < 0)
        return false;
    TDiscountStore store(FHost.database());
    const qint64 first = store.firstDiscountOf(pContactID);
    bool loaded = false;
    if (pContactID >= 1)
        loaded = loadDiscount(static_cast<qint32>(first));
    // loadDiscount leaves the contact at -1 when it finds no row. It is put back here, since
    // btnNewDiscountClick needs it to create the contact's first discount.
    FHost.discountContactID() = pContactID;
    if (!loaded) {
        clearDiscount();
        FHost.discountContactID() = pContactID;
        FHost.writeDiscountDetails(pContactID);
        FHost.discountChanged() = false;
        FHost.enableEditors(esNoDiscount);
        // Comes after enableEditors so that this setting has the last word: without a discount,
        // New depends on read-only mode alone.
        ui->btnNewDiscount->setEnabled(!FHost.readOnly());
    }
    return loaded;
}

// Replaces the page's contents with the given row without storing pending edits; callers save
// beforehand. A missing row leaves the page cleared and the contact at -1. Server mode returns
// before anything is touched.
bool TRvln_DiscountsEditor::loadDiscount(qint32 pDiscountID)
{
    // Discounts are edited in the file only, never on the server.
    if (FHost.serverMode())
        return false;
    // The rollback restores the former value on every way out, exceptions included. clearDiscount
    // and fillList use their own inside this one and return to true, so the guard holds until the
    // end.
    QScopedValueRollback loading(FLoading, true);
    FHost.discountContactID() = -1;
    TDiscountStore store(FHost.database());
    const std::optional<TDiscountRow> row = store.read(pDiscountID);
    if (!row) {
        clearDiscount();
        return false;
    }
    FHost.discountIDText() = QString::number(pDiscountID);
    FHost.discountContactID() = static_cast<qint32>(row->ContactID);
    ui->edtDiscountName->setText(trimBlanks(row->Name));
    ui->edtDiscountComment->setText(trimBlanks(row->Comment));
    // Any stored type other than vendor is shown as customer, so a loaded discount has exactly one
    // button checked.
    setSelectedType(row->DiscountType == kVendorDiscount ? kVendorDiscount : kCustomerDiscount);
    ui->chkbxDiscountHidden->setChecked(isHiddenFlag(row->IsHidden));
    // The dialog doubles as the holder of the four dependency texts. Loading them here lets
    // saveDiscount read them back even when the user never opens the dialog.
    if (TRvln_ArtDepForm* dependencies = FHost.artDepForm()) {
        dependencies->setDiscountName(ui->edtDiscountName->text());
        dependencies->loadDependencies(row->ArticleManufacturer, row->ArticleProgram, row->ArticleSpec,
                                       row->ArticleFeatures);
        ui->chkbxDiscountArticleDep->setChecked(dependencies->hasDependencies());
    }
    double percent = 0;
    dbTextToPercent(row->DiscountRel, percent);
    // Taken anew at each load, so the box follows a decimal separator changed since FormCreate.
    ui->edtDiscountRel->setLocale(moduleNumberLocale());
    ui->edtDiscountRel->setValue(percent);
    const std::pair<QCheckBox*, QDateEdit*> validity[] = {{ui->chkbxDiscountFrom, ui->pickerDiscountFrom},
                                                         {ui->chkbxDiscountUntil, ui->pickerDiscountUntil}};
    const QString stored[] = {row->ValidFrom, row->ValidUntil};
    for (int i = 0; i < 2; ++i) {
        const QDate date = validityDate(stored[i]);
        // Without a stored date the box is unticked and its picker moves to today, which is then
        // the date offered when the user ticks the box.
        validity[i].first->setChecked(date.isValid());
        validity[i].second->setDate(date.isValid() ? date : QDate::currentDate());
    }
    FHost.enableEditors(esAll);
    // enableEditors(esAll) sets the editors as a whole, so the narrower rules follow it: a picker
    // needs its box ticked and a writable database, and applyTypeRule may lock the type.
    for (const auto& [box, picker] : validity)
        picker->setEnabled(box->isChecked() && !FHost.readOnly());
    applyTypeRule();

    FHost.writeDiscountDetails(FHost.discountContactID());
    fillList();
    FHost.discountChanged() = false;
    // The Identification page follows the discount's contact, but is not reloaded when it already
    // shows that contact.
    if (FHost.discountContactID() != FHost.currentContactID())
        FHost.loadContact(FHost.discountContactID());
    // The number goes in after translation, because the text with %d is what translateText looks
    // up.
    FHost.setStatusText(translateText(QStringLiteral("Edit discount %d.")).replace(QStringLiteral("%d"),
                                                                                     QString::number(pDiscountID)));
    return true;
}

// Locks the type when it already fits a contact of one kind only. A pure customer with a customer
// discount is locked; a pure customer with a vendor discount stays free so the type can be
// corrected, as does a contact that is both. It never enables the group and relies on
// enableEditors having run before.
void TRvln_DiscountsEditor::applyTypeRule()
{
    const qint64 kind = TDiscountStore(FHost.database()).contactType(FHost.discountContactID());
    const bool customer = isCustomerLike(kind);
    const bool vendor = isVendorLike(kind);
    const int type = selectedType();
    if ((customer && !vendor && type == kCustomerDiscount) || (vendor && !customer && type == kVendorDiscount))
        ui->rgDiscountType->setEnabled(false);
}

void TRvln_DiscountsEditor::fillList()
{
    QList<QStringList> rows;
    const QChar separator = moduleFormatSettings().DecimalSeparator;
    // Column 0 must stay the bare DiscountID: the click and arrow handlers parse it back into a
    // number and compare it with discountIDText.
    for (const TDiscountRow& row : TDiscountStore(FHost.database()).discountsOf(FHost.discountContactID()))
        rows << QStringList{QString::number(row.DiscountID), discountAmountText(row.DiscountRel, separator),
                            trimBlanks(row.Name)};
    // Filling the list also selects a row; under FLoading sgDiscountsListClick ignores that
    // selection.
    QScopedValueRollback loading(FLoading, true);
    FHost.fillDiscountList(rows, FHost.discountIDText());
}

// Empties the controls and the id text, which saveDiscount and Delete take to mean that no
// discount is loaded. The host's contact and changed flag are left alone; showContactDiscounts
// sets both afterwards.
void TRvln_DiscountsEditor::clearDiscount()
{
    QScopedValueRollback loading(FLoading, true);
    FHost.discountIDText().clear();
    ui->edtDiscountName->clear();
    ui->edtDiscountComment->clear();
    ui->edtDiscountRel->setValue(0);
    for (QCheckBox* box : {ui->chkbxDiscountFrom, ui->chkbxDiscountUntil, ui->chkbxDiscountHidden,
                           ui->chkbxDiscountArticleDep})
        box->setChecked(false);
    for (QDateEdit* picker : {ui->pickerDiscountFrom, ui->pickerDiscountUntil})
        picker->setDate(QDate::currentDate());
    setSelectedType(0);
    FHost.clearDiscountList();
}

bool TRvln_DiscountsEditor::saveDiscount()
{
    if (!FHost.discountChanged() || FHost.discountIDText().isEmpty())
        return true;
    const QString name = trimBlanks(ui->edtDiscountName->text());
    if (name.isEmpty()) {
        showMessage(translateText(QStringLiteral("Please give a name to this discount.")));
        setFocusSafe(ui->edtDiscountName);
        return false;
    }
    const int type = selectedType();
    if (type == 0) {
        showMessage(translateText(QStringLiteral("Please specify the discount type.")));
        setFocusSafe(ui->rbDiscountCustomer);
        return false;
    }
    // The row is built from scratch. With the dependency box unticked the four article fields keep
    // their defaults and replace what was stored, and the reload below then passes those to the
    // dialog too.
    TDiscountRow row;
    row.DiscountID = FHost.discountIDText().toLongLong();
    row.Name = name;
    row.ContactID = FHost.discountContactID();
    row.DiscountType = type;
    TRvln_ArtDepForm* dependencies = FHost.artDepForm();
    if (ui->chkbxDiscountArticleDep->isChecked() && dependencies) {
        row.ArticleManufacturer = dependencies->getManufacturerDependency();
        row.ArticleProgram = dependencies->getProgramDependency();
        row.ArticleSpec = dependencies->getSpecDependency();
        row.ArticleFeatures = dependencies->getFeatureDependency();
    }
    // The box holds five decimals, so a stored 12.3456789 was loaded as 12.34568 and is written
    // back in that form.
    row.DiscountRel = percentToDbText(ui->edtDiscountRel->value());
    row.IsHidden = ui->chkbxDiscountHidden->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // An unticked box stores an empty text, whatever date its disabled picker still shows.
    row.ValidFrom = ui->chkbxDiscountFrom->isChecked() ? dateToDbText(ui->pickerDiscountFrom->date()) : QString();
    row.ValidUntil = ui->chkbxDiscountUntil->isChecked() ? dateToDbText(ui->pickerDiscountUntil->date()) : QString();
    row.Comment = trimBlanks(ui->edtDiscountComment->text());
    try {
        TDiscountStore(FHost.database()).write(row);
        stampLastChange(&FHost.database());
    } catch (const SqliteError& e) {
        // Nothing was stored: the edits stay on the page, still pending.
        showDatabaseError(e);
        return false;
    }
    // Lowered before the reload, so that code reached from there, such as the host's loadContact,
    // finds nothing pending.
    FHost.discountChanged() = false;
    // Shows the row as stored and refreshes the list. The result is not used: the edits are
    // already in the database.
    loadDiscount(static_cast<qint32>(row.DiscountID));
    return true;
}

// The new row is written to the database at once and then loaded like any other; there is no
// unsaved new discount, and getting rid of it takes Delete.
void TRvln_DiscountsEditor::btnNewDiscountClick()
{
    if (FHost.discountContactID() < 0) {
        showMessage(translateText(QStringLiteral("Please choose a contact first.")));
        return;
    }
    if (FHost.readOnly() || !saveDiscount())
        return;
    TDiscountStore store(FHost.database());
    const qint32 contact = FHost.discountContactID();
    const qint64 id = store.append(contact, newDiscountType(store.contactType(contact)));
    loadDiscount(static_cast<qint32>(id));
}

void TRvln_DiscountsEditor::btnDeleteDiscountClick()
{
    if (FHost.discountIDText().isEmpty() || FHost.readOnly())
        return;
    if (!askOkCancel(translateText(QStringLiteral("Delete this discount?"))))
        return;
    try {
        TDiscountStore(FHost.database()).remove(FHost.discountIDText().toLongLong());
    } catch (const SqliteError& e) {
        showDatabaseError(e);
        return;
    }
    // Edits of the deleted row have nowhere to go, so the flag is lowered before the page moves to
    // another discount of the contact.
    FHost.discountChanged() = false;
    showContactDiscounts(FHost.discountContactID());
}

void TRvln_DiscountsEditor::btnChooseDiscountClick()
{
    TRvln_SearchForm* search = FHost.searchForm();
    if (!search)
        return;
    search->setColumnMode(1);
    if (search->exec() != QDialog::Accepted)
        return;
    // Saving waits until a contact was chosen: a cancelled search leaves the edits pending, and a
    // refused save keeps the page where it is.
    if (saveDiscount())
        showContactDiscounts(search->getResultContactID());
}

// Moves the shown discount by way of an ordinary save: the host's contact is switched first, and
// saveDiscount takes the row's ContactID from there.
void TRvln_DiscountsEditor::btnAssignDiscountToContactClick()
{
    TRvln_SearchForm* search = FHost.searchForm();
    if (!search || FHost.discountIDText().isEmpty())
        return;
    if (search->exec() != QDialog::Accepted)
        return;
    const qint32 contact = search->getResultContactID();
    if (!askOkCancel(translateText(QStringLiteral("Assign this entry to contact %d?"))
                         .replace(QStringLiteral("%d"), QString::number(contact))))
        return;
    const qint32 previous = FHost.discountContactID();
    FHost.discountContactID() = contact;
    // Forced, because saveDiscount would otherwise return true without writing when the user had
    // edited nothing.
    FHost.discountChanged() = true;
    if (!saveDiscount()) {
        // After a refused or failed save the discount still belongs to the former contact, so the
        // page must too.
        FHost.discountContactID() = previous;
        return;
    }
    showContactDiscounts(contact);
}

void TRvln_DiscountsEditor::sgDiscountsListClick()
{
    if (FLoading)
        return;
    QTableWidget* list = ui->sgDiscountsList;
    const QTableWidgetItem* cell = list->currentRow() >= 0 ? list->item(list->currentRow(), 0) : nullptr;
    // Selecting the row already on the page must not save or reload it. Both texts are plain
    // numbers, so comparing them as strings is enough.
    if (!cell || cell->text() == FHost.discountIDText())
        return;
    bool number = false;
    // The id is taken before saveDiscount, whose reload fills the list again; the cell pointer
    // must not be used after that.
    const qint32 id = cell->text().toInt(&number);
    if (!number)
        return;
    if (!saveDiscount()) {
        // The page keeps its discount; so does the list, once the click that moved its selection is done.
        QMetaObject::invokeMethod(this, [this] { guarded([this] { selectCurrentDiscountRow(); }); },
                                  Qt::QueuedConnection);
        return;
    }
    loadDiscount(id);
}

// FLoading keeps the selectRow call from being taken for a user's choice. When no row carries the
// id, the selection stays as it is.
void TRvln_DiscountsEditor::selectCurrentDiscountRow()
{
    QScopedValueRollback loading(FLoading, true);
    QTableWidget* list = ui->sgDiscountsList;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 0) && list->item(row, 0)->text() == FHost.discountIDText()) {
            list->selectRow(row);
            return;
        }
    }
}

void TRvln_DiscountsEditor::chkbxDiscountFromClick()
{
    // Unticking only disables the picker; its date remains visible and comes back into use if the
    // box is ticked again before saving.
    ui->pickerDiscountFrom->setEnabled(ui->chkbxDiscountFrom->isChecked() && !FHost.readOnly());
    setDiscountChangedFlag();
}

void TRvln_DiscountsEditor::chkbxDiscountUntilClick()
{
    ui->pickerDiscountUntil->setEnabled(ui->chkbxDiscountUntil->isChecked() && !FHost.readOnly());
    setDiscountChangedFlag();
}

void TRvln_DiscountsEditor::btnEditArticleDepClick()
{
    TRvln_ArtDepForm* dependencies = FHost.artDepForm();
    if (!dependencies)
        return;
    // Handed over again because the name may have been edited since the discount was loaded.
    dependencies->setDiscountName(ui->edtDiscountName->text());
    if (dependencies->exec() == QDialog::Accepted && dependencies->hasDependencies()) {
        // setChecked emits no clicked signal, so the changed flag has to be raised by hand.
        ui->chkbxDiscountArticleDep->setChecked(true);
        setDiscountChangedFlag();
    }
}

// A tick without any dependency text is taken back and does not count as an edit. Unticking does
// count, but leaves the dialog's texts in place, so ticking again before a save restores them.
void TRvln_DiscountsEditor::chkbxDiscountArticleDepClick()
{
    TRvln_ArtDepForm* dependencies = FHost.artDepForm();
    if (ui->chkbxDiscountArticleDep->isChecked() && (!dependencies || !dependencies->hasDependencies())) {
        ui->chkbxDiscountArticleDep->setChecked(false);
        return;
    }
    setDiscountChangedFlag();
}

void TRvln_DiscountsEditor::updownDiscountsChangingEx(int pDirection)
{
    // saveDiscount may open a message box, whose event loop could deliver another arrow click;
    // that second call ends here.
    if (FMoving)
        return;
    QScopedValueRollback moving(FMoving, true);
    const bool wasEnabled = ui->updownDiscounts->isEnabled();
    ui->updownDiscounts->setEnabled(false);
    // Puts the control's former enabled state back on each of the returns below, rather than
    // simply enabling it.
    struct Restore {
        QWidget* Control;
        bool Enabled;
        ~Restore() { Control->setEnabled(Enabled); }
    } restore{ui->updownDiscounts, wasEnabled};

    QTableWidget* list = ui->sgDiscountsList;
    const int row = list->currentRow();
    const int other = row + pDirection;
    // With three rows, moving row 0 up gives -1 and moving row 2 down gives 3; both end here, as
    // does a list without a current row.
    if (list->rowCount() < 2 || row < 0 || other < 0 || other >= list->rowCount())
        return;
    const QTableWidgetItem* selectedCell = list->item(row, 0);
    const QTableWidgetItem* otherCell = list->item(other, 0);
    if (!selectedCell || !otherCell)
        return;
    // Both ids are read before saveDiscount, which may refill the list and replace these cells.
    const qint64 selectedID = selectedCell->text().toLongLong();
    const qint64 otherID = otherCell->text().toLongLong();
    // The edits of the discount being moved go with it; a refused store moves nothing.
    if (!saveDiscount())
        return;
    try {
        TDiscountStore(FHost.database()).exchange(selectedID, otherID);
    } catch (const SqliteError& e) {
        showDatabaseError(e);
        return;
    }
    // The ids keep their places and only the contents change over. Moving discount 7 up past
    // discount 4 puts its contents under id 4, so 4 is loaded to stay with the moved discount.
    loadDiscount(static_cast<qint32>(otherID));
}

} // namespace rvln
