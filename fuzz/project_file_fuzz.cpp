// The stand-in host's project file: any bytes are read or refused with a ProjectFileError, and a project that was
// read is written and reads back to the same file.
#include "fuzz/FuzzSupport.h"
#include "host/file/ProjectFile.h"

using host::ProjectFile;
using host::ProjectFileError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<host::Project> project;
    try {
        project = ProjectFile::fromXml(fuzzing::bytesOf(data, size), QStringLiteral("input.xqb"));
    } catch (const ProjectFileError&) {
        return 0;
    }
    QByteArray written;
    try {
        written = ProjectFile::toXml(*project, QStringLiteral("input.xqb"));
    } catch (const ProjectFileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        FUZZ_CHECK(false, "a project that was read can be written");
    }
    std::unique_ptr<host::Project> again;
    try {
        again = ProjectFile::fromXml(written, QStringLiteral("written.xqb"));
    } catch (const ProjectFileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        FUZZ_CHECK(false, "a written project reads back");
    }
    FUZZ_CHECK(ProjectFile::toXml(*again, QStringLiteral("written.xqb")) == written, "a written project reads back the same");
    return 0;
}
