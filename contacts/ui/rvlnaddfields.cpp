/*
 * Shows and edits the user-defined fields of one record in a three-column grid: hidden database
 * column, display name, and a line edit with the value. Grid rows and the loaded field list share
 * their index, and reading, saving and the commands all depend on that. Typed values exist only in
 * the editors until they are saved, so each command that changes the fields saves first, then
 * alters the database and reloads the grid. Closing the window saves as well.
 */
#include "contacts/ui/rvlnaddfields.h"

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "foundation/ExceptGuard.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"
#include "ui_rvlnaddfields.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <exception>

using rvln::showMessage;

namespace {

QString operationText(const std::exception& pError)
{
    // A refused write of the record is the data set's update error; its texts stay untranslated.
    if (const auto* engine = dynamic_cast<const rvln::SqliteError*>(&pError))
        return QStringLiteral("EUpdateError (%1, Code %2).").arg(engine->message()).arg(engine->code());
    return translateText(QStringLiteral("An error occured during operation (%s)."))
        .replace(QStringLiteral("%s"), QString::fromUtf8(pError.what()));
}

} // namespace

TRvln_AddFields::TRvln_AddFields(QWidget* pOwner) : QDialog(pOwner), ui(std::make_unique<Ui::TRvln_AddFields>())
{
    ui->setupUi(this);
    // A fixed window with the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is the one setupUi() has just applied, so this has to follow it.
    setFixedSize(size());
    ui->sgAddFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->sgAddFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->sgAddFields->horizontalHeader()->setStretchLastSection(true);
    // A failure the commands do not report themselves goes to the module's guard.
    connectGuarded(ui->btnAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnAddClick(); }); });
    connectGuarded(ui->btnChangeName, &QPushButton::clicked, this,
                   [this] { guarded([this] { btnChangeNameClick(); }); });
    connectGuarded(ui->btnRemove, &QPushButton::clicked, this, [this] { guarded([this] { btnRemoveClick(); }); });
    connectGuarded(ui->btnBack, &QPushButton::clicked, this, &QDialog::accept);
}

TRvln_AddFields::~TRvln_AddFields() = default;

void TRvln_AddFields::setTable(rvln::SqliteDatabase& pDb, const QString& pTable, qint64 pRecordID)
{
    // Only the address is kept, so the database must stay open for as long as this window uses it.
    FDb = &pDb;
    FTable = pTable;
    FRecordID = pRecordID;
    loadFields();
}

bool TRvln_AddFields::readOnly()
{
    // A window without a database counts as read-only, which lets the callers treat both cases
    // alike.
    return !FDb || rvln::isReadOnlyDatabase(*FDb);
}

// Rebuilds the whole grid from the database. Text in the editors is lost here, so callers that
// want to keep it call saveValues() beforehand.
void TRvln_AddFields::loadFields()
{
    QTableWidget* grid = ui->sgAddFields;
    grid->clearContents();
    grid->setRowCount(0);
    grid->setEnabled(true);
    const bool writable = !readOnly();
    for (QPushButton* button : {ui->btnAdd, ui->btnChangeName, ui->btnRemove})
        button->setEnabled(writable);

    FFields = FDb ? rvln::readAddFields(*FDb, FTable) : QList<rvln::TAddField>();
    // Without fields the grid shows one blank, disabled row. The disabled state also makes
    // selectedFieldRow() refuse and saveValues() do nothing; Add stays available if the database
    // can be written.
    if (FFields.isEmpty()) {
        grid->setRowCount(1);
        grid->setEnabled(false);
        ui->btnChangeName->setEnabled(false);
        ui->btnRemove->setEnabled(false);
        grid->setColumnHidden(0, true);
        return;
    }
    // The values come back in the order of FFields; where one is absent, value(row) below supplies
    // an empty text.
    const QStringList values = rvln::readAddFieldValues(*FDb, FTable, FRecordID, FFields);
    grid->setRowCount(FFields.size());
    const QFontMetrics metrics(grid->font());
    int widest = 0;
    for (int row = 0; row < FFields.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(FFields[row].Column));
        auto* name = new QTableWidgetItem(FFields[row].Name);
        // The flags leave out editing, so a name changes only through the rename command.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, 1, name);
        setValueEditor(row, values.value(row));
        widest = std::max(widest, metrics.horizontalAdvance(FFields[row].Name));
    }
    grid->setEnabled(writable);
    grid->setColumnHidden(0, true);
    grid->resizeColumnToContents(1);
    // The name column is at least 5 pixels wider than its longest name: 80 pixels of text give 85
    // or more.
    grid->setColumnWidth(1, std::max(grid->columnWidth(1), widest + 5));
    // The value column takes what is left, but no less than 30: a 400 pixel viewport with a 120
    // pixel name column leaves 280, one of 140 pixels would leave 20 and gets 30.
    grid->setColumnWidth(2, std::max(30, grid->viewport()->width() - grid->columnWidth(1)));
    // Starting on the first field means that rename and remove have a row to work on at once.
    grid->setCurrentCell(0, 1);
}

void TRvln_AddFields::setValueEditor(int pRow, const QString& pValue)
{
    // The value's editor is always shown; Tab moves on to the next row's.
    auto* editor = new QLineEdit(pValue);
    editor->setObjectName(QStringLiteral("edtAddFieldValue%1").arg(pRow));
    editor->setFrame(false);
    // The grid takes ownership of the editor, so it needs no parent and no delete here.
    ui->sgAddFields->setCellWidget(pRow, 2, editor);
}

QString TRvln_AddFields::valueText(int pRow) const
{
    const auto* editor = qobject_cast<QLineEdit*>(ui->sgAddFields->cellWidget(pRow, 2));
    return editor ? editor->text() : QString();
}

// Collects one text per field, in the order of FFields, and writes them together. A failed write
// is reported but not thrown on, so the command or the closing that called this carries on.
void TRvln_AddFields::saveValues()
{
    if (!FDb || readOnly() || !ui->sgAddFields->isEnabled() || FFields.isEmpty())
        return;
    QStringList values;
    for (int row = 0; row < FFields.size(); ++row)
        values.append(valueText(row));
    try {
        rvln::writeAddFieldValues(*FDb, FTable, FRecordID, FFields, values);
    } catch (const std::exception& e) {
        showMessage(operationText(e));
    }
}

// Returns true only with a non-empty trimmed name in pName. Cancel leaves pName untouched; a name
// made up of blanks brings the message and returns false, without asking again.
bool TRvln_AddFields::askName(const QString& pTitle, const QString& pValue, QString& pName)
{
    QInputDialog box(this);
    box.setObjectName(QString::fromLatin1(kInputBoxName));
    box.setWindowTitle(pTitle);
    box.setLabelText(translateText(QStringLiteral("Name")));
    box.setTextValue(pValue);
    if (box.exec() != QDialog::Accepted)
        return false;
    pName = rvln::trimBlanks(box.textValue());
    if (pName.isEmpty()) {
        showMessage(translateText(QStringLiteral("Please specify a name for the field.")));
        return false;
    }
    return true;
}

int TRvln_AddFields::selectedFieldRow()
{
    const int row = ui->sgAddFields->currentRow();
    // currentRow() is -1 without a current cell, and the blank row of an empty list is ruled out
    // by the size of FFields.
    if (!ui->sgAddFields->isEnabled() || row < 0 || row >= FFields.size()) {
        showMessage(translateText(QStringLiteral("Please select a field first.")));
        return -1;
    }
    return row;
}

void TRvln_AddFields::btnAddClick()
{
    if (!FDb || readOnly())
        return;
    // The free column is looked for before the name is asked, so that nobody types a name when the
    // limit is already reached.
    const QString column = rvln::nextAddFieldColumn(*FDb, FTable);
    if (column.isEmpty()) {
        showMessage(translateText(QStringLiteral("Maximum number of additional fields reached.")));
        return;
    }
    QString name;
    if (!askName(translateText(QStringLiteral("Add custom field")), QString(), name))
        return;
    // Saved while FFields still matches the grid; the reload after the new field would otherwise
    // drop what was typed.
    saveValues();
    if (!rvln::addAddField(*FDb, FTable, column, name)) {
        showMessage(translateText(QStringLiteral("Could not create field.")));
        return;
    }
    loadFields();
}

void TRvln_AddFields::btnChangeNameClick()
{
    if (!FDb || readOnly())
        return;
    const int row = selectedFieldRow();
    if (row < 0)
        return;
    QString name;
    if (!askName(translateText(QStringLiteral("Rename custom field")), FFields[row].Name, name))
        return;
    saveValues();
    rvln::renameAddField(*FDb, FFields[row].Column, name);
    loadFields();
    // The reload puts the cursor on the first row, so the renamed field is made current again.
    ui->sgAddFields->setCurrentCell(row, 1);
}

void TRvln_AddFields::btnRemoveClick()
{
    if (!FDb || readOnly())
        return;
    const int row = selectedFieldRow();
    if (row < 0)
        return;
    const rvln::TAddField field = FFields[row];
    const QString question =
        translateText(QStringLiteral("The field \"%s\" will be deleted in all datasets! Continue?"))
            .replace(QStringLiteral("%s"), rvln::readIntSetting(*FDb, field.Column));
    // Cancel returns before anything is saved or removed, and the editors keep their texts.
    if (!askOkCancel(question, 0, translateText(QStringLiteral("Remove field"))))
        return;
    saveValues();
    if (!rvln::removeAddField(*FDb, FTable, field.Column)) {
        showMessage(translateText(QStringLiteral("Could not remove field.")));
        return;
    }
    loadFields();
}

// Saving comes first, while the editors still hold their texts. The result code plays no part, so
// a rejected dialog stores its values just like an accepted one.
void TRvln_AddFields::done(int pResult)
{
    // Back, Escape and the close box all end here (a finished dialog gets no close event).
    guarded([&] {
        saveValues();
        QDialog::done(pResult);
    });
}
