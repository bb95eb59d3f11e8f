#pragma once
// ProjectStore: how the host application reads and writes project files, so that the model knows no file format.
// The project file converter (host/file) implements it; tests may put their own in its place.

#include <QString>

#include <memory>

namespace host {

class Project;

class ProjectStore {
public:
    virtual ~ProjectStore() = default;
    // Throws on any failure (the message says where); nothing is returned half-read.
    virtual std::unique_ptr<Project> load(const QString& path) = 0;
    // Throws on any failure; the file at path is then unchanged.
    virtual void save(const Project& project, const QString& path) = 0;
};

} // namespace host
