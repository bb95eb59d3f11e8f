#pragma once
// rvlnRecordList: TRvln_RecordList drives one of the main window's record lists (sgAddresses, sgPersons,
// sgDiscountsList), a QTableWidget whose header row is the grid's horizontal header: filling with the column
// widths and the selection of the current record, the sort by a header press (address and person lists), and
// the cell drawing (text moved in, one line with an ellipsis; a small triangle in the sorted column's header).
// Column 0 holds the record's id and is hidden once the list is filled. The rules without widgets are in
// contacts/data/rvlnRecordLists. UI unit: Qt Widgets.

#include "contacts/data/rvlnRecordLists.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTableWidget;

class TRvln_RecordList : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 16;

    // Sets the grid up (columns, headers, row height, the sort setting of the list); the grid keeps it.
    TRvln_RecordList(QTableWidget* pGrid, rvln::TRecordList pList);

    QTableWidget* grid() const { return FGrid; }
    rvln::TRecordList list() const { return FList; }
    int sortSetting() const { return FSortSetting; }

    // One row per record in query order (each row the column texts, id first); then the widths, the sort (lists
    // that sort), the row whose id is pCurrentID selected (none when it is missing), column 0 hidden.
    void fill(const QList<QStringList>& pRows, const QString& pCurrentID);
    // The list reduced to its header.
    void clear();
    // Column 0 of the selected row; empty without one.
    QString selectedID() const;
    // The texts of one column, top to bottom.
    QStringList columnTexts(int pColumn) const;

    // The header press on pColumn (the mouse-down of the list): sorts as the list's rules say.
    void setGridSortColumn(int pColumn);

private:
    void setHeaders();
    void sortRows();
    void selectID(const QString& pID);

    QTableWidget* FGrid;
    rvln::TRecordList FList;
    int FSortSetting;
    bool FSorting = false;
};
