#pragma once
// Project: one open host project: its file name and dates, the settings a user fills in (header data, customer
// number, the address block), the basket with its view, and one document tree per plug-in application key. Used
// by the host application, its COM objects and the project file. Plain model; QtCore only.
//
// Modified state: any change through the host (settings, basket, a plug-in tree) marks the project modified;
// the first such change after a load or save calls the modified handler (the application reports it).

#include "host/model/Basket.h"
#include "host/model/TreeNode.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace host {

struct ProjectAddress {
    QString salutation;
    QString firstName;
    QString lastName;
    QString organization;
    QString department;
    QString jobFunction;
    QString street;
    QString city;
    QString state;
    QString postCode;
    QString poBox;
    QString postCode2;
    QString poBox2;
    QString country;
    QString language;
    QString phone;
    QString mobile;
    QString fax;
    QString email;
};

struct ProjectSettingsData {
    QString projectName;
    QString projectNumber;
    QString personInCharge;
    QString externalRefNumber;
    QString externalRefText;
    QString description;
    QString customerNumber;
    ProjectAddress address;
};

class Project {
public:
    // A new project: no file name, created and modified now, empty settings and basket.
    Project();
    // Plug-ins may still hold nodes of its trees: those stop reporting changes here.
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    QString fileName; // full path; empty for a project that was never saved
    // The file name without folder; empty for a new project.
    QString name() const;
    QDateTime created;
    QDateTime modified;
    ProjectSettingsData settings;
    Basket basket;
    BasketView view;

    // The root element ("plugin-data" with attribute key) of the application key's tree; with create, an empty
    // tree is made on first request (that alone does not modify the project). Null without create when absent.
    std::shared_ptr<TreeNode> pluginData(const QString& appKey, bool create);
    // Documents in the order their keys first appeared.
    const std::vector<std::pair<QString, std::shared_ptr<TreeNode>>>& pluginDocuments() const noexcept
    {
        return m_pluginData;
    }

    bool isModified() const noexcept { return m_modified; }
    // Marks the project modified; the first mark calls the handler.
    void touch();
    // After a load or save; true when the state changed.
    bool clearModified();
    void setModifiedHandler(std::function<void()> handler) { m_onModified = std::move(handler); }

private:
    std::vector<std::pair<QString, std::shared_ptr<TreeNode>>> m_pluginData;
    bool m_modified = false;
    std::function<void()> m_onModified;
};

} // namespace host
