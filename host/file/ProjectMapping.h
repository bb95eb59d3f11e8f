#pragma once
// The mapping layer of the project file: the element tree of XmlTree.h to a host Project and back. The format is
// described in host/README.md. Reading is strict: an unknown element or attribute, a missing key, a number or date
// that does not read, a duplicate key or view id is an XmlError at the element's position. Used only by the
// ProjectFile facade.

#include "host/file/XmlTree.h"
#include "host/model/Project.h"

#include <memory>

namespace host::file {

inline constexpr int kProjectFileVersion = 1;

std::unique_ptr<Project> projectFromXml(const XmlNode& root);
XmlNode projectToXml(const Project& project);

} // namespace host::file
