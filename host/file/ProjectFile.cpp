/*
 * Converts between project files and Project objects and reports failures as ProjectFileError with
 * file and position. Loading reads the whole file, parses it to an XML tree and maps that to a
 * project; saving runs the other way and checks the tree for unwritable characters before turning
 * it into bytes. The conversions also work on bytes alone, without touching the disk.
 */
#include "host/file/ProjectFile.h"

#include "host/file/ProjectMapping.h"
#include "host/file/XmlTree.h"
#include "platform/sys/filesave.h"

#include <QFile>
#include <QFileInfo>

namespace host {

namespace {

QString describe(const QString& file, int line, int column, const QString& message)
{
    if (line <= 0)
        return file + QStringLiteral(": ") + message;
    if (column <= 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
    return QStringLiteral("%1:%2:%3: %4").arg(file).arg(line).arg(column).arg(message);
}

// Names the first text or attribute value that XML cannot hold, or returns an empty text.
QString findUnwritable(const file::XmlNode& node)
{
    if (node.kind == file::XmlNode::Kind::Text)
        return TreeNode::isXmlText(node.text) ? QString() : QStringLiteral("a text");
    for (const auto& [name, value] : node.attributes)
        if (!TreeNode::isXmlText(value))
            return QStringLiteral("the attribute \"%1\" of <%2>").arg(name, node.name);
    // Depth first, stopping at the first hit. A text node has no name to show, so its parent
    // reports it as "the text of <name>"; deeper findings pass up unchanged.
    for (const auto& child : node.children) {
        QString found = findUnwritable(child);
        if (!found.isEmpty())
            return child.kind == file::XmlNode::Kind::Text ? QStringLiteral("the text of <%1>").arg(node.name) : found;
    }
    return {};
}

} // namespace

// The base class is initialised first, so describe reads file and message before they are moved
// into the members.
ProjectFileError::ProjectFileError(QString file, int line, int column, QString message)
    : std::runtime_error(describe(file, line, column, message).toStdString()), m_file(std::move(file)), m_line(line),
      m_column(column), m_message(std::move(message))
{
}

std::unique_ptr<Project> ProjectFile::fromXml(const QByteArray& content, const QString& fileName)
{
    // Parsing and mapping both lie inside the try, so an XmlError from either gets the file name,
    // which the XML code is not given.
    try {
        return file::projectFromXml(file::parseXml(content));
    } catch (const file::XmlError& e) {
        throw ProjectFileError(fileName, e.position().line, e.position().column, e.message());
    }
}

QByteArray ProjectFile::toXml(const Project& project, const QString& fileName)
{
    const file::XmlNode root = file::projectToXml(project);
    const QString unwritable = findUnwritable(root);
    // There is no source position for a project in memory, so line and column are 0 and the
    // message names the element instead.
    if (!unwritable.isEmpty())
        throw ProjectFileError(fileName, 0, 0,
                               QStringLiteral("the project cannot be saved: %1 holds a character that XML cannot "
                                              "hold")
                                   .arg(unwritable));
    return file::writeXml(root);
}

std::unique_ptr<Project> ProjectFile::load(const QString& path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw ProjectFileError(path, 0, 0, QStringLiteral("cannot open the project file: ") + input.errorString());
    const QByteArray content = input.readAll();
    // readAll reports a failure only through error(); without this test a partly read file would
    // go on to the parser.
    if (input.error() != QFileDevice::NoError)
        throw ProjectFileError(path, 0, 0, QStringLiteral("cannot read the project file: ") + input.errorString());
    auto project = fromXml(content, path);
    // Set only here, as fromXml uses its file name just for messages. The absolute form does not
    // depend on the working directory.
    project->fileName = QFileInfo(path).absoluteFilePath();
    return project;
}

void ProjectFile::save(const Project& project, const QString& path)
{
    // The content is complete before the file is touched, so a project that cannot be converted
    // leaves an existing file as it was.
    const QByteArray content = toXml(project, path);
    QString why;
    if (!platform::sys::saveFileContents(path, content, why))
        throw ProjectFileError(path, 0, 0, QStringLiteral("cannot write the project file: ") + why);
}

} // namespace host
