#pragma once
// rvlnplaceholders: the "Placeholders" tool window of the text-blocks window. Each button inserts its code into
// the target editor at the caret, replacing the selection as a paste would (one undo step), through the editor's
// text cursor, so the clipboard keeps whatever it held. The buttons are laid out from one table of codes.

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;

namespace rvln {

class TRvln_Placeholders : public QDialog {
    Q_OBJECT
public:
    explicit TRvln_Placeholders(QWidget* pOwner);

    // The editor to write into (not owned).
    void setTarget(QPlainTextEdit* pMemo);

private:
    void btnInsertClicked(const QString& pCode);

    QPointer<QPlainTextEdit> FTarget;
};

} // namespace rvln
