/*
 * Holds a project's modified flag and one plug-in document per application key, whose changes feed
 * the flag through touch().
 */
#include "host/model/Project.h"

#include <QFileInfo>

namespace host {

Project::Project() : created(QDateTime::currentDateTime()), modified(created) {}

Project::~Project()
{
    // Documents are shared and may outlive the project, while their handlers capture this.
    for (const auto& [key, document] : m_pluginData)
        document->setChangeHandler({});
}

QString Project::name() const
{
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName();
}

std::shared_ptr<TreeNode> Project::pluginData(const QString& appKey, bool create)
{
    for (const auto& [key, document] : m_pluginData)
        if (key == appKey)
            return document->documentElement();
    if (!create)
        return nullptr;
    auto document = TreeNode::makeDocument();
    auto root = document->createElement(QStringLiteral("plugin-data"));
    root->setAttribute(QStringLiteral("key"), appKey);
    document->appendChild(root);
    // Set only after the root is built, so creating a document does not mark the project modified.
    document->setChangeHandler([this] { touch(); });
    m_pluginData.emplace_back(appKey, document);
    return root;
}

void Project::touch()
{
    if (m_modified)
        return;
    // Set before the handler runs, so a touch() from inside it returns at once.
    m_modified = true;
    if (m_onModified)
        m_onModified();
}

bool Project::clearModified()
{
    const bool was = m_modified;
    m_modified = false;
    return was;
}

} // namespace host
