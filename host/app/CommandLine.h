#pragma once
// The command line of vanthost: registration of the host's type libraries, or a run with plug-ins, a project and
// the batch steps (actions and vetoable actions in the order given). Parsing only; main acts on the result.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace host::app {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BatchStep {
    enum class Kind { Action, Vetoable };
    Kind kind = Kind::Action;
    QString key;
    QString oldValue; // vetoable only
    QString newValue;
};

struct Options {
    enum class Mode { Run, Register, Unregister, Help };
    Mode mode = Mode::Run;
    QStringList plugins;          // ProgIDs, in load order
    QString project;
    QString select;               // "all" or view ids separated by commas; empty: no selection
    std::vector<BatchStep> steps; // in command-line order
    QStringList answers;          // for the dialogs that open during a batch run, in order
    QString save;
    bool print = false;
    QString menuFile;             // empty: vanthost.menu beside the program
    QString screenshots;          // a folder for the pictures of the answered dialogs; empty: none

    // A batch run was asked for (anything that only makes sense without a user).
    bool batch() const { return !steps.empty() || print || !save.isEmpty() || !screenshots.isEmpty(); }
};

// args without the program name. Throws UsageError with a message for the user.
Options parseCommandLine(const QStringList& args);
QString usageText();

} // namespace host::app
