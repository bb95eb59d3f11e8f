/*
 * Describes the state at the end of a run as one JSON object: application, current project,
 * plug-ins, vetoable changes, dialogs and errors. stateReport gathers the parts and calls project
 * for the open project, which in turn uses settings, item and discounts; treeToJson renders
 * plug-in documents recursively. The model is read, not changed. QJsonObject keeps its keys
 * sorted, so the order in which they are written here does not show in the output, while arrays
 * keep their order.
 */
#include "host/app/StateReport.h"

#include <QJsonArray>

namespace host::app {

namespace {

QJsonArray discounts(const std::vector<DiscountLine>& lines)
{
    QJsonArray out;
    // Invisible lines are reported as well, with their flag.
    for (const auto& line : lines)
        out.append(QJsonObject{{"text", line.text}, {"visible", line.visible}, {"value", line.value}});
    return out;
}

QJsonObject settings(const ProjectSettingsData& s)
{
    const ProjectAddress& a = s.address;
    return QJsonObject{
        {"projectName", s.projectName},
        {"projectNumber", s.projectNumber},
        {"personInCharge", s.personInCharge},
        {"externalRefNumber", s.externalRefNumber},
        {"externalRefText", s.externalRefText},
        {"description", s.description},
        {"customerNumber", s.customerNumber},
        {"address",
         QJsonObject{{"salutation", a.salutation}, {"firstName", a.firstName},     {"lastName", a.lastName},
                     {"organization", a.organization}, {"department", a.department}, {"jobFunction", a.jobFunction},
                     {"street", a.street},         {"city", a.city},               {"state", a.state},
                     {"postCode", a.postCode},     {"poBox", a.poBox},             {"postCode2", a.postCode2},
                     {"poBox2", a.poBox2},         {"country", a.country},         {"language", a.language},
                     {"phone", a.phone},           {"mobile", a.mobile},           {"fax", a.fax},
                     {"email", a.email}}},
    };
}

// Joins two sources: the record from the basket and the row that shows it in the view. "key"
// identifies the former, "viewId" the latter.
QJsonObject item(const ItemRecord& data, const ViewRow& row)
{
    QJsonObject out{{"key", data.key},
                    {"viewId", row.viewId},
                    {"type", data.type},
                    {"position", data.position},
                    {"text", data.text},
                    {"quantity", data.quantity},
                    {"customerDiscounts", discounts(data.calculation.customerDiscounts)},
                    {"vendorDiscounts", discounts(data.calculation.vendorDiscounts)}};
    // Optional parts are left out instead of written empty: a row without a parent has no
    // "parentId", an item without an article no "article".
    if (!row.parentId.isEmpty())
        out["parentId"] = row.parentId;
    if (data.article) {
        const Article& a = *data.article;
        out["article"] = QJsonObject{{"manufacturerId", a.manufacturerId},
                                     {"seriesId", a.seriesId},
                                     {"baseArticleNumber", a.baseArticleNumber},
                                     {"variantCode", a.variantCode}};
    }
    return out;
}

QJsonObject project(const Project& p)
{
    const Basket& basket = p.basket;
    QJsonArray header;
    // Flattens the groups into one array and repeats the group in each line: groups of two and one
    // lines give three objects.
    for (const auto& [group, lines] : basket.header)
        for (const auto& line : lines)
            header.append(QJsonObject{{"group", group},
                                      {"kind", line.kind},
                                      {"amount", line.amount},
                                      {"total", line.total},
                                      {"label", line.label}});
    QJsonArray items;
    // The view's rows set the order and number of the items. A row whose key finds no record in
    // the basket is left out, so there can be fewer items than rows.
    for (const auto& row : p.view.rows())
        if (const auto data = basket.item(row.itemKey))
            items.append(item(*data, row));
    const BasketTotals totals = basket.totals();
    QJsonObject pluginData;
    for (const auto& [key, document] : p.pluginDocuments()) {
        QJsonArray children;
        // The root element itself is not reported, just its children; a document without a root
        // gives an empty array under its key.
        if (const auto root = document->documentElement())
            for (const auto& child : root->children())
                children.append(treeToJson(*child));
        pluginData[key] = children;
    }
    // "modified" is a time, written to the second, while "isModified" tells whether there are
    // changes to save.
    return QJsonObject{
        {"name", p.name()},
        {"fileName", p.fileName},
        {"created", p.created.toString(Qt::ISODate)},
        {"modified", p.modified.toString(Qt::ISODate)},
        {"isModified", p.isModified()},
        {"settings", settings(p.settings)},
        {"basket",
         QJsonObject{{"currency", basket.currency},
                     {"vat", basket.vat},
                     {"currencies", QJsonArray::fromStringList(basket.currencies)},
                     {"netTotal", totals.net},
                     {"grossTotal", totals.gross},
                     {"header", header},
                     {"selection", QJsonArray::fromStringList(p.view.selection())}}},
        {"items", items},
        {"pluginData", pluginData},
    };
}

} // namespace

// A text node becomes an object with "text" alone. Other nodes get "name", "children" (an empty
// array if there are none) and, when present, "attributes". An element a with attribute x = 1
// around the text hi gives name "a", attributes with x "1", and one child with text "hi".
QJsonValue treeToJson(const TreeNode& node)
{
    if (node.kind() == TreeNode::Kind::Text)
        return QJsonObject{{"text", node.data()}};
    QJsonObject out{{"name", node.name()}};
    if (!node.attributes().empty()) {
        QJsonObject attributes;
        for (const auto& [name, value] : node.attributes())
            attributes[name] = value;
        out["attributes"] = attributes;
    }
    QJsonArray children;
    for (const auto& child : node.children())
        children.append(treeToJson(*child));
    out["children"] = children;
    return out;
}

QJsonObject stateReport(const RunReport& report)
{
    // The application must be set. The plug-ins, dialogs and sink failures may be null and then
    // add nothing, but "plugins", "dialogs" and "errors" still appear as arrays.
    const HostApplication& app = *report.app;
    QJsonObject properties;
    for (const auto& [key, value] : app.properties())
        properties[key] = value;

    QJsonArray plugins;
    if (report.plugins) {
        for (const auto& plugin : report.plugins->plugins()) {
            QJsonArray actions;
            for (const auto& action : plugin->actions)
                actions.append(QJsonObject{
                    {"key", action->key}, {"enabled", action->enabled}, {"visible", action->visible}});
            // The count comes from the plug-in's own list, while the array holds the actions
            // looked up by key, so the two can differ: a count of 12 may stand beside two actions.
            // LONG is cast because QJsonValue has no constructor for long and the choice among the
            // others would be ambiguous.
            plugins.append(QJsonObject{
                {"progId", plugin->progId}, {"actionCount", static_cast<int>(plugin->actionCount)}, {"actions", actions}});
        }
    }

    QJsonArray vetoables;
    for (const auto& v : app.vetoableLog())
        vetoables.append(QJsonObject{
            {"key", v.key}, {"old", v.oldValue}, {"new", v.newValue}, {"result", static_cast<qint64>(v.result)}});

    QJsonArray dialogs;
    if (report.dialogs)
        for (const auto& d : *report.dialogs) {
            QJsonObject dialog{{"title", d.title}, {"text", d.text}, {"answer", d.answer}};
            // The key is present just for dialogs that have a screenshot.
            if (!d.screenshot.isEmpty())
                dialog.insert(QStringLiteral("screenshot"), d.screenshot);
            dialogs.append(dialog);
        }

    // The run's own errors come first, then the failures of event sinks as text such as "event
    // Name: description (0x80004005)".
    QJsonArray errors = QJsonArray::fromStringList(report.errors);
    if (report.sinkFailures)
        for (const auto& f : *report.sinkFailures)
            errors.append(QStringLiteral("event %1: %2 (0x%3)")
                              .arg(f.event, f.description)
                              .arg(static_cast<quint32>(f.hr), 8, 16, QLatin1Char('0')));

    // Without an open project "project" is null, so a reader finds the key either way. Any active
    // module but the basket is reported as "other".
    return QJsonObject{
        {"application",
         QJsonObject{{"name", app.name},
                     {"activeModule", app.activeModule() == Module::Basket ? "basket" : "other"},
                     {"properties", properties}}},
        {"project", app.currentProject() ? QJsonValue(project(*app.currentProject())) : QJsonValue()},
        {"plugins", plugins},
        {"vetoable", vetoables},
        {"dialogs", dialogs},
        {"errors", errors},
    };
}

} // namespace host::app
