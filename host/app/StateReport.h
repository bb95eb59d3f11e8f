#pragma once
// The final state of a batch run as JSON (vanthost --print): the project with its settings, the basket with its
// items and their discount lines, every plug-in's actions with their state, every plug-in's document tree, the
// vetoable actions asked, the dialogs answered and the failures met. The layout is described in host/README.md.

#include "host/app/DialogAnswerer.h"
#include "host/app/PluginHost.h"
#include "host/model/HostApplication.h"

#include <QJsonObject>
#include <QStringList>

#include <vector>

namespace host::app {

struct RunReport {
    const HostApplication* app = nullptr;
    const PluginHost* plugins = nullptr;
    const std::vector<DialogRecord>* dialogs = nullptr;
    const std::vector<SinkFailure>* sinkFailures = nullptr;
    QStringList errors;
};

QJsonObject stateReport(const RunReport& report);
// A document tree node as JSON: {"name", "attributes", "children"} for elements, {"text"} for texts.
QJsonValue treeToJson(const TreeNode& node);

} // namespace host::app
