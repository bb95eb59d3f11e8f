#pragma once
// rvlnaddfields: TRvln_AddFields, the "Additional fields" window of one record of Contacts, Addresses or Persons:
// the table's user fields with their display names and the record's values, which the user edits in place, and
// the commands to add, rename and remove fields. The main window makes it for one use from a page's "More >>",
// hands it the open database, the table and the record's id, and shows it modal. The values are stored on every
// way out (Back, Escape, the close box): a finished dialog gets no close event, so done() stores them. A
// read-only database shows everything and changes nothing. The logic without widgets is
// contacts/data/rvlnAddFieldStore. UI unit: Qt Widgets.

#include "contacts/data/rvlnAddFieldStore.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TRvln_AddFields;
}
namespace rvln {
class SqliteDatabase;
}

class TRvln_AddFields : public QDialog {
    Q_OBJECT
public:
    explicit TRvln_AddFields(QWidget* pOwner = nullptr);
    ~TRvln_AddFields() override;

    // Keeps the database (not owned) and the record, and loads the grid.
    void setTable(rvln::SqliteDatabase& pDb, const QString& pTable, qint64 pRecordID);

    void loadFields();
    // Stores the grid's values into the record; a failure is shown and the window stays usable.
    void saveValues();

    void btnAddClick();
    void btnChangeNameClick();
    void btnRemoveClick();

    // The input boxes of the commands, owned by this window (tests answer them).
    static constexpr const char* kInputBoxName = "inputAddField";

protected:
    void done(int pResult) override;

private:
    bool readOnly();
    // The selected field's grid row; -1 (and the message shown) when the grid is disabled or has no selection.
    int selectedFieldRow();
    bool askName(const QString& pTitle, const QString& pValue, QString& pName);
    void setValueEditor(int pRow, const QString& pValue);
    QString valueText(int pRow) const;

    std::unique_ptr<Ui::TRvln_AddFields> ui;
    rvln::SqliteDatabase* FDb = nullptr;
    QString FTable;
    qint64 FRecordID = -1;
    QList<rvln::TAddField> FFields;
};
