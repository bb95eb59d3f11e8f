#pragma once
// ProjectFile: the host's project file (XML; the format is in host/README.md) behind one facade: reading a file
// into a Project and writing one back. Writing goes to a temporary file that replaces the old one only when
// complete, so a failed save leaves the old file as it was. A malformed file gives a ProjectFileError with file,
// line and column, and no Project. It is the ProjectStore the host application uses. Depends on libxml2 through
// the syntax layer (XmlTree.h) and on the model; the model knows nothing of it.

#include "host/model/Project.h"
#include "host/model/ProjectStore.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace host {

class ProjectFileError : public std::runtime_error {
public:
    // line 0: the error concerns the whole file (it cannot be opened or written).
    ProjectFileError(QString file, int line, int column, QString message);
    const QString& file() const noexcept { return m_file; }
    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_file;
    int m_line;
    int m_column;
    QString m_message;
};

class ProjectFile : public ProjectStore {
public:
    // The project's fileName is set to the absolute path.
    std::unique_ptr<Project> load(const QString& path) override;
    void save(const Project& project, const QString& path) override;

    // The same without a file; fileName names the source in messages.
    static std::unique_ptr<Project> fromXml(const QByteArray& content, const QString& fileName);
    // ProjectFileError when a text of the project cannot be held by XML.
    static QByteArray toXml(const Project& project, const QString& fileName);
};

} // namespace host
