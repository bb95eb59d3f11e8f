#pragma once
// rvlntextblocks: the "Textblocks" window of the contact manager: the text blocks of the connected database, each
// with a short name, a language and a text (short name and language together unique). Moving to another block,
// New and Commit store the current block first through commitText; closing stores nothing, and a new block that
// never got committed is removed again when the window closes. On a read-only database nothing can be edited and
// nothing is written.

#include "contacts/data/rvlnTextblockStore.h"
#include "contacts/runtime/rvlnLanguages.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TRvln_Textblocks;
}

namespace rvln {

class SqliteDatabase;
class TRvln_Placeholders;

class TRvln_Textblocks : public QDialog {
    Q_OBJECT
public:
    explicit TRvln_Textblocks(QWidget* pParent = nullptr);
    ~TRvln_Textblocks() override;

    // Keeps the database (not owned) and loads the list.
    void setDatabase(SqliteDatabase* pDb);
    void loadTextblocks();
    // Stores the current block; false when the window may not move on (the reason was shown).
    bool commitText();

    TRvln_Placeholders* placeholders() const { return FPlaceholders; }
    QString currentTextID() const { return FTextID; }
    bool changed() const { return FChanged; }

protected:
    void done(int pResult) override;

private:
    void FormCreate();
    void sgTextblocksClick(int pRow);
    void btnCommitTextClick();
    void btnNewTextblockClick();
    void btnDeleteTextblockClick();
    void btnPlaceholdersClick();
    void setTextblockChangedFlag();

    void fillGrid();
    void loadRow(int pRow);
    void selectRow(int pRow);
    int rowOfTextID(const QString& pTextID) const;
    void enableEditors(bool pEnabled);
    void clearEditors();
    QString storedLanguage() const;
    void removeUncommittedBlock();

    std::unique_ptr<Ui::TRvln_Textblocks> ui;
    TRvln_Placeholders* FPlaceholders = nullptr;
    SqliteDatabase* FDb = nullptr;
    std::optional<TTextblockStore> FStore;
    QList<TTextblockRow> FRows;
    QList<TLanguageEntry> FLanguages;
    QString FTextID;
    // The block New inserted, until it is committed or deleted.
    QString FUncommittedTextID;
    bool FChanged = false;
    bool FReadOnly = false;
    bool FFilling = false;
};

} // namespace rvln
