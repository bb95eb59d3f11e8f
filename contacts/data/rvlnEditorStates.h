#pragma once
// rvlnEditorStates: which controls of the main window are enabled in which editing state, as one table: a row
// names controls (widgets or actions, by object name) and gives one rule per state. The window applies the rows
// to the controls it has; a control it lacks is skipped, so the pages can grow without touching the table's user.
// Pure data and one function, no widgets.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace rvln {

// The argument of enableEditors (values fixed: callers pass them as numbers).
enum TEditorState { esNoDatabase = 0, esNoContact = 1, esNoAddress = 2, esNoPerson = 3, esNoDiscount = 4, esAll = 5 };
inline constexpr int kEditorStateCount = 6;

enum class TEnableRule {
    Unchanged,
    On,
    Off,
    Writable,          // on exactly when the database is not read-only
    CheckedAndWritable // on when the row's check box is checked and the database is not read-only
};

struct TEditorRow {
    QStringList Controls;
    std::array<TEnableRule, kEditorStateCount> Rules;
    QString CheckBox; // for CheckedAndWritable
};

const QList<TEditorRow>& editorStateTable();

// The enabled flag a rule gives; none for Unchanged.
std::optional<bool> ruleEnabled(TEnableRule pRule, bool pReadOnly, bool pChecked);

} // namespace rvln
