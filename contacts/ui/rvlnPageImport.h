#pragma once
// rvlnPageImport: what the Addresses and Persons pages share for their vCard imports and record edits: the one
// vCard import dialog of the window (made on first use, owned by the window), the choice and reading of a vCard
// file, and the helpers that build the pages' labelled edits and buttons. UI unit: Qt Widgets.

#include <QString>

#include <cstdint>

class QGridLayout;
class QLineEdit;
class QPushButton;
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

QString tr_(const char* pText);
QPushButton* makeButton(QWidget* pParent, const char* pName, const char* pText, const char* pHint = nullptr);
// A label and an edit in one row of the grid, at pColumn (label) and pColumn + 1 (edit).
QLineEdit* makeEdit(QWidget* pParent, QGridLayout* pGrid, int pRow, int pColumn, const char* pName,
                    const char* pLabel);

} // namespace rvlnpages
