#pragma once
// The batch mode of vanthost: create the plug-ins, open the project, select, run the steps in order, save, and
// print the final state. Exit codes: 0 done; 1 a project or menu file error; 2 a plug-in failed (its error
// description is printed on standard error; the remaining steps are skipped and nothing is saved).

#include "host/app/CommandLine.h"

#include <QString>

namespace host::app {

int runBatch(const Options& options, const QString& exePath);

inline constexpr int kExitFileError = 1;
inline constexpr int kExitPluginFailure = 2;

} // namespace host::app
