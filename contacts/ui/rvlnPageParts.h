#pragma once
// rvlnPageParts: what the Identification, Addresses and Persons pages share: the window's vCard import dialog
// with the choice and reading of a vCard file, the additional-fields window of a record, and the helpers that
// build the pages' labelled edits and buttons and bind a button to a guarded handler. UI unit: Qt Widgets.

#include "contacts/data/rvlnSlotGuard.h"

#include <QPushButton>
#include <QString>

#include <cstdint>

class QGridLayout;
class QLineEdit;
class QWidget;
class TRvln_MainForm;
namespace rvln {
class TRvln_ImportForm;
}

namespace rvlnpages {

// The window's vCard import dialog (the window owns it).
rvln::TRvln_ImportForm& importForm(TRvln_MainForm& pMain);

// The open dialog with the vCard filter; then the import dialog in pMode with the file read and shown. True when
// the user confirmed it. A name that does not end in ".vcf" (any case) is ignored; a file that cannot be read
// shows the error and ends the import.
bool runVCardImport(TRvln_MainForm& pMain, std::uint8_t pMode);

// The additional-fields window of the table's record pID, modal; the values are stored when it closes.
void showAddFields(TRvln_MainForm& pMain, const QString& pTable, qint64 pID);

// A click on pButton runs the page's handler inside the slot guard.
template <class Page>
void onClick(QPushButton* pButton, Page* pPage, void (Page::*pHandler)())
{
    QObject::connect(pButton, &QPushButton::clicked, pPage,
                     [pPage, pHandler] { rvln::guardSlot([&] { (pPage->*pHandler)(); }); });
}

QString tr_(const char* pText);
QPushButton* makeButton(QWidget* pParent, const char* pName, const char* pText, const char* pHint = nullptr);
// A label and an edit in one row of the grid, at pColumn (label) and pColumn + 1 (edit).
QLineEdit* makeEdit(QWidget* pParent, QGridLayout* pGrid, int pRow, int pColumn, const char* pName,
                    const char* pLabel);

} // namespace rvlnpages
