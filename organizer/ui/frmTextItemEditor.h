#pragma once
// frmTextItemEditor: TfrmTextItemEditor, the "Text composer": a text built from the contact manager's text blocks.
// Pick a language, a key, see its block in the preview, and "Apply" (or double-click the key or the preview)
// appends the block's lines to the result, which the user may edit. Made per use by a text chooser, owned by the
// Organizer dialog while that is open; holds its text manager until it is destroyed. Remembers the language
// last used ("TextItemChooser"/"Language") and its window placement.
// UI unit: Qt Widgets; the form is laid out in frmTextItemEditor.ui, the language and key lists come from
// organizer/control/TextBlockChoice.

#include "foundation/cControlsOrg.h"
#include "platform/com/ComPtr.h"
#include "typelibs/Rolvane_TLB.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TfrmTextItemEditor;
}

class TfrmTextItemEditor : public TParentedForm {
    Q_OBJECT

public:
    explicit TfrmTextItemEditor(QWidget* pOwner = nullptr);
    ~TfrmTextItemEditor() override;

    // Gets the text manager and starts the result with pText. False, after the error box "Could not create text
    // manager.", when there is none; the form is then not to be shown.
    bool init(const QStringList& pText);
    QString getText() const;

    // Empties the key list and fills it with the selected language's keys.
    void fillTextKeys();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormShow();
    void FormDestroy();
    void lsbxTextItemsClick();
    void doInsertTextItem();
    QString selectedLanguage() const;

    std::unique_ptr<Ui::TfrmTextItemEditor> ui;
    com::ComPtr<Rolvane::ITextManager> FTM;
    bool FShown = false;
};
