#pragma once
// rvlnTableModel: the rows of one table of a contact database as an editable item model, the table view's data
// set. Rows are read in row order with their row id; an edit stays pending on its row until the row is posted as
// one statement (UPDATE or INSERT by row id, every value bound), reverted, or the row is deleted. A failed post
// keeps the pending values so the user can correct them. NULLs show empty, blobs as "(BLOB)" and stay as they
// are; a table without a usable row id is shown read-only. Table and column names come from the file itself and
// reach the statements quoted. QtCore only.

#include "contacts/db/SqliteDatabase.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace rvln {

class TTableModel : public QAbstractTableModel {
public:
    explicit TTableModel(QObject* pParent = nullptr);

    void setDatabase(SqliteDatabase* pDb) { FDb = pDb; }
    void setReadOnly(bool pReadOnly) { FReadOnly = pReadOnly; }
    bool readOnly() const { return FReadOnly || !FHasRowId; }

    // Reads every row of the table (any spelling the engine accepts). Throws SqliteError; the model is then
    // empty.
    void openTable(const QString& pTable);
    void closeTable();
    const QString& tableName() const { return FTable; }
    const QStringList& fieldNames() const { return FFields; }

    int rowCount(const QModelIndex& pParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& pParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& pIndex, int pRole = Qt::DisplayRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& pIndex) const override;
    // An edit of a row other than the pending one is refused while one is pending. Empty text stores NULL.
    bool setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole = Qt::EditRole) override;

    // -1 when no row is pending.
    int pendingRow() const { return FPendingRow; }
    bool pendingIsNew() const { return FPendingNew; }
    bool pendingChanged() const { return !FChanged.isEmpty(); }
    // A new row at the end, pending; false when read-only or another row is pending.
    bool appendRow();
    // Posts the pending row; the row is read back (defaults, assigned key). Throws SqliteError; the row stays
    // pending with its values. Nothing happens without a pending row.
    void submitPending();
    // Drops the pending edit (a new row disappears).
    void revertPending();
    // Deletes the stored row. Throws SqliteError; the row stays.
    void deleteRow(int pRow);

private:
    struct TRow {
        qint64 RowId = 0;
        QList<QVariant> Values;
    };

    QString selectSql() const;
    TRow readRow(SqliteStatement& pQuery) const;
    void reloadRow(int pRow, qint64 pRowId);

    SqliteDatabase* FDb = nullptr;
    bool FReadOnly = false;
    QString FTable;
    QStringList FFields;
    QString FRowIdName; // empty: the table has no row id to post by
    bool FHasRowId = false;
    QList<TRow> FRows;

    int FPendingRow = -1;
    bool FPendingNew = false;
    QList<QVariant> FPendingValues;
    QSet<int> FChanged;
};

} // namespace rvln
