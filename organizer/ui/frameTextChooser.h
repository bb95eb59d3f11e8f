#pragma once
// frameTextChooser: TfrmTextChooser, one of the Organizer dialog's two text editors (front text, end text). The
// text may hold placeholders; the project keeps it as typed and expanded (organizer/control/ProjectText). "..."
// composes it from the contact manager's text blocks (the text composer), the other two buttons load it from and
// save it to a text file. Every edit, also a composed or loaded text, sends the process message 300 through the
// module message bus; filling from the project does not.
// UI unit: Qt Widgets; the frame is laid out in frameTextChooser.ui.

#include "organizer/control/ProjectText.h"

#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QPlainTextEdit;
namespace Ui {
class TfrmTextChooser;
}

class TfrmTextChooser : public QWidget {
    Q_OBJECT

public:
    explicit TfrmTextChooser(QWidget* pOwner = nullptr);
    ~TfrmTextChooser() override;

    // Where the text lives in the project (below the plug-in data root): node, child as typed, child expanded.
    const QString& StorePath() const { return FKeys.StorePath; }
    void setStorePath(const QString& pValue) { FKeys.StorePath = pValue; }
    const QString& StoreKey() const { return FKeys.StoreKey; }
    void setStoreKey(const QString& pValue) { FKeys.StoreKey = pValue; }
    const QString& StoreKeyPH() const { return FKeys.StoreKeyPH; }
    void setStoreKeyPH(const QString& pValue) { FKeys.StoreKeyPH = pValue; }

    // Only with an attached host. Host errors raise.
    void storeText();
    void loadText();
    void setGroupCaption(const QString& pNew);

    QPlainTextEdit* editor() const;

    QAction* acGetText;
    QAction* acLoadText;
    QAction* acSaveText;

private:
    void acGetTextExecute();
    void acLoadTextExecute();
    void acSaveTextExecute();
    void rchtxtTextPropertiesChange();

    std::unique_ptr<Ui::TfrmTextChooser> ui;
    TProjectTextKeys FKeys;
    bool FLoading = false;
};
