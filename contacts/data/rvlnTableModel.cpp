/*
 * Shows one database table in Qt views by loading all its rows into memory, and writes changes
 * back a row at a time. Edits collect in a single pending row beside the stored values;
 * submitPending writes them and revertPending drops them. The row id read with each record
 * identifies it for updates and deletes, so a table without one is displayed but not edited. Each
 * change to the list or to the pending row is announced with the matching model signal, because
 * views rely on those to stay in step.
 */
#include "contacts/data/rvlnTableModel.h"

#include <algorithm>
#include <memory>

namespace rvln {

namespace {

// SQLite's three names for the row id. A real column of the same name hides that name, so
// openTable picks one the table does not use.
const char* const kRowIdNames[] = {"rowid", "_rowid_", "oid"};

// Display form of a value: NULL becomes an invalid variant, which differs from an empty string,
// and binary data becomes a placeholder.
QVariant shown(const QVariant& pValue)
{
    if (pValue.isNull())
        return QVariant();
    if (pValue.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB)");
    return pValue.toString();
}

} // namespace

TTableModel::TTableModel(QObject* pParent) : QAbstractTableModel(pParent) {}

// Drops an unsaved edit along with the rows; nothing is written.
void TTableModel::closeTable()
{
    beginResetModel();
    FTable.clear();
    FFields.clear();
    FRowIdName.clear();
    FHasRowId = false;
    FRows.clear();
    FPendingRow = -1;
    FPendingNew = false;
    FPendingValues.clear();
    FChanged.clear();
    endResetModel();
}

QString TTableModel::selectSql() const
{
    const QString from = QStringLiteral(" FROM ") + quoteIdentifier(FTable);
    // The row id goes in front of the table's own columns, so field i sits at result column i + 1.
    // readRow applies the same offset.
    if (FHasRowId)
        return QStringLiteral("SELECT ") + FRowIdName + QStringLiteral(", * ") + from + QStringLiteral(" ORDER BY ") +
               FRowIdName;
    return QStringLiteral("SELECT *") + from;
}

TTableModel::TRow TTableModel::readRow(SqliteStatement& pQuery) const
{
    TRow row;
    const int offset = FHasRowId ? 1 : 0;
    if (FHasRowId)
        row.RowId = pQuery.int64(0);
    for (int i = 0; i < FFields.size(); ++i)
        row.Values.append(pQuery.value(i + offset));
    return row;
}

void TTableModel::openTable(const QString& pTable)
{
    // Runs before the name is checked, so an unknown table leaves the model empty instead of
    // showing the previous one.
    closeTable();
    if (!FDb)
        return;
    const QString table = FDb->tableName(pTable);
    if (table.isEmpty())
        throw SqliteError(QStringLiteral("no such table: %1").arg(pTable), 1);

    beginResetModel();
    try {
        FTable = table;
        FFields = FDb->tableFields(table);
        for (const char* name : kRowIdNames) {
            const QString candidate = QString::fromLatin1(name);
            // A table with its own "rowid" column, for example, moves on to "_rowid_". If all
            // three names are taken, no row id is available.
            if (std::none_of(FFields.begin(), FFields.end(),
                             [&](const QString& f) { return sameIdentifier(f, candidate); })) {
                FRowIdName = candidate;
                break;
            }
        }
        FHasRowId = !FRowIdName.isEmpty();
        std::unique_ptr<SqliteStatement> query;
        try {
            query = std::make_unique<SqliteStatement>(*FDb, selectSql());
        } catch (const SqliteError&) {
            // Without a row id in the query the second attempt would be identical, so the error is
            // passed on.
            if (!FHasRowId)
                throw;
            FHasRowId = false; // a table without row ids is shown, not edited
            query = std::make_unique<SqliteStatement>(*FDb, selectSql());
        }
        while (query->next())
            FRows.append(readRow(*query));
    } catch (...) {
        // The reset has to be ended before the error leaves, otherwise attached views would stay
        // in the middle of it. Rows read so far are discarded.
        FTable.clear();
        FFields.clear();
        FRows.clear();
        FHasRowId = false;
        endResetModel();
        throw;
    }
    endResetModel();
}

int TTableModel::rowCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TTableModel::columnCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : static_cast<int>(FFields.size());
}

QVariant TTableModel::data(const QModelIndex& pIndex, int pRole) const
{
    if (!pIndex.isValid() || pIndex.row() >= FRows.size() || pIndex.column() >= FFields.size())
        return QVariant();
    if (pRole != Qt::DisplayRole && pRole != Qt::EditRole)
        return QVariant();
    // The pending row is shown from its working copy, so typed values appear before they are
    // saved.
    const QVariant& value = pIndex.row() == FPendingRow ? FPendingValues[pIndex.column()]
                                                        : FRows[pIndex.row()].Values[pIndex.column()];
    return shown(value);
}

QVariant TTableModel::headerData(int pSection, Qt::Orientation pOrientation, int pRole) const
{
    if (pRole != Qt::DisplayRole)
        return QVariant();
    if (pOrientation == Qt::Horizontal)
        return pSection >= 0 && pSection < FFields.size() ? QVariant(FFields[pSection]) : QVariant();
    // The row indicator: the row being edited or added.
    if (pSection == FPendingRow)
        return FPendingNew ? QStringLiteral("*") : QStringLiteral("I");
    return QString();
}

Qt::ItemFlags TTableModel::flags(const QModelIndex& pIndex) const
{
    if (!pIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Binary cells stay locked because an editor would receive the placeholder text and could
    // store it over the data.
    const QVariant& stored = FRows[pIndex.row()].Values[pIndex.column()];
    if (!readOnly() && stored.typeId() != QMetaType::QByteArray)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TTableModel::setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole)
{
    if (pRole != Qt::EditRole || !(flags(pIndex) & Qt::ItemIsEditable))
        return false;
    const int row = pIndex.row();
    // Just one row can be pending; the caller has to submit or revert it before editing another.
    if (FPendingRow >= 0 && FPendingRow != row)
        return false;
    const QString text = pValue.toString();
    // Clearing a cell stores NULL, not an empty string.
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
    const QVariant& current = FPendingRow == row ? FPendingValues[pIndex.column()] : FRows[row].Values[pIndex.column()];
    // Compares the displayed text, so retyping "5" over a stored number 5 does not start an edit.
    if (shown(current) == shown(value) && current.isNull() == value.isNull())
        return true; // nothing changed
    if (FPendingRow < 0) {
        FPendingRow = row;
        FPendingNew = false;
        // Works on a copy; the stored values in FRows remain untouched for a revert.
        FPendingValues = FRows[row].Values;
        FChanged.clear();
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    FPendingValues[pIndex.column()] = value;
    FChanged.insert(pIndex.column());
    emit dataChanged(pIndex, pIndex);
    return true;
}

bool TTableModel::appendRow()
{
    // Refused while another row is pending, since its values would be overwritten.
    if (readOnly() || FPendingRow >= 0 || FTable.isEmpty())
        return false;
    const int row = static_cast<int>(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    TRow empty;
    for (int i = 0; i < FFields.size(); ++i)
        empty.Values.append(QVariant());
    // The blank row exists in the list but not in the database until submitPending; revertPending
    // takes it out again.
    FRows.append(empty);
    endInsertRows();
    FPendingRow = row;
    FPendingNew = true;
    FPendingValues = empty.Values;
    FChanged.clear();
    emit headerDataChanged(Qt::Vertical, row, row);
    return true;
}

void TTableModel::submitPending()
{
    if (FPendingRow < 0 || !FDb)
        return;
    const int row = FPendingRow;
    // A set's order is not relied on: the sorted list fixes one order for both the markers and the
    // values bound to them.
    QList<int> columns(FChanged.begin(), FChanged.end());
    std::sort(columns.begin(), columns.end());
    qint64 rowId = FRows[row].RowId;
    if (FPendingNew) {
        QString sql;
        // SQLite does not accept an empty column list, so a row with nothing typed is inserted
        // with the table's defaults.
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(FTable) + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names;
            QStringList markers;
            // Markers count from 1 regardless of the column index: changed columns 1 and 3 become
            // ?1 and ?2. Untouched columns are left out and receive their defaults.
            for (int column : columns) {
                names << FFields[column];
                markers << QStringLiteral("?%1").arg(markers.size() + 1);
            }
            sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(FTable) + QStringLiteral(" (") +
                  quoteIdentifiers(names) + QStringLiteral(") VALUES (") + markers.join(u',') + u')';
        }
        // RETURNING delivers the id of the new row, which reloadRow needs to find it.
        SqliteStatement insert(*FDb, sql + QStringLiteral(" RETURNING ") + FRowIdName);
        int parameter = 1;
        for (int column : columns)
            insert.bindValue(parameter++, FPendingValues[column]);
        if (insert.next())
            rowId = insert.int64(0);
        insert.run();
    } else if (!columns.isEmpty()) {
        QStringList assignments;
        for (int column : columns)
            assignments << quoteIdentifier(FFields[column]) + QStringLiteral(" = ?%1").arg(assignments.size() + 1);
        // With columns 0 and 2 changed, the assignments use ?1 and ?2 and the row id is ?3, which
        // is where the counter stands after the binding loop.
        SqliteStatement update(*FDb, QStringLiteral("UPDATE ") + quoteIdentifier(FTable) + QStringLiteral(" SET ") +
                                         assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                                         FRowIdName + QStringLiteral(" = ?%1 RETURNING ").arg(columns.size() + 1) +
                                         FRowIdName);
        int parameter = 1;
        for (int column : columns)
            update.bindValue(parameter++, FPendingValues[column]);
        update.bindInt(parameter, rowId);
        // An edited key column moves the row id with it.
        if (update.next())
            rowId = update.int64(0);
        update.run();
    }
    // Reached only when the write did not throw, so a refused write leaves the edit pending. It
    // must precede the reload, because data() would otherwise keep answering from the working
    // copy.
    FPendingRow = -1;
    FPendingNew = false;
    FPendingValues.clear();
    FChanged.clear();
    reloadRow(row, rowId);
    emit headerDataChanged(Qt::Vertical, row, row);
}

// Reads the row back because the stored values can differ from the typed ones through defaults,
// type conversion or triggers. If no row has that id, the listed values stay and only the id is
// taken over.
void TTableModel::reloadRow(int pRow, qint64 pRowId)
{
    SqliteStatement query(*FDb, QStringLiteral("SELECT ") + FRowIdName + QStringLiteral(", * FROM ") +
                                    quoteIdentifier(FTable) + QStringLiteral(" WHERE ") + FRowIdName +
                                    QStringLiteral(" = ?1"));
    query.bindInt(1, pRowId);
    if (query.next())
        FRows[pRow] = readRow(query);
    else
        FRows[pRow].RowId = pRowId;
    emit dataChanged(index(pRow, 0), index(pRow, columnCount() - 1));
}

void TTableModel::revertPending()
{
    if (FPendingRow < 0)
        return;
    const int row = FPendingRow;
    const bool added = FPendingNew;
    // Cleared before the signals go out, so views that react by calling data() get the stored
    // values.
    FPendingRow = -1;
    FPendingNew = false;
    FPendingValues.clear();
    FChanged.clear();
    if (added) {
        beginRemoveRows(QModelIndex(), row, row);
        FRows.removeAt(row);
        endRemoveRows();
    } else {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void TTableModel::deleteRow(int pRow)
{
    if (readOnly() || pRow < 0 || pRow >= FRows.size() || !FDb)
        return;
    // A row still being added has no database record, so removing it is just a revert.
    if (pRow == FPendingRow && FPendingNew) {
        revertPending();
        return;
    }
    SqliteStatement remove(*FDb, QStringLiteral("DELETE FROM ") + quoteIdentifier(FTable) + QStringLiteral(" WHERE ") +
                                     FRowIdName + QStringLiteral(" = ?1"));
    remove.bindInt(1, FRows[pRow].RowId);
    // The database goes first: if the delete throws, the list and any pending edit are unchanged.
    remove.run();
    if (pRow == FPendingRow) {
        FPendingRow = -1;
        FPendingValues.clear();
        FChanged.clear();
    } else if (FPendingRow > pRow) {
        // Rows below the deleted one move up: with row 5 pending, deleting row 2 makes it row 4.
        --FPendingRow;
    }
    beginRemoveRows(QModelIndex(), pRow, pRow);
    FRows.removeAt(pRow);
    endRemoveRows();
}

} // namespace rvln
