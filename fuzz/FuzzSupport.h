#pragma once
// What the fuzz targets share: the input as text, a check that ends the run with a message when a property of a
// reader does not hold (libFuzzer keeps the input), and a process set up so that no reader touches anything of
// the user's: registry, home, ODBC configuration and temporary files all live in one folder of the run's own.
// No target depends on another; each includes this header only.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzing {

// The bytes, and the bytes read as UTF-8 text (invalid sequences become replacement characters).
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
inline QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A property of the reader that must hold for every input.
#define FUZZ_CHECK(condition, what)                                                                               \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            std::fprintf(stderr, "fuzz check failed: %s (%s, %s:%d)\n", what, #condition, __FILE__, __LINE__);     \
            std::abort();                                                                                         \
        }                                                                                                         \
    } while (false)

// The run's own folder (made once, removed by nobody: scripts/fuzz runs each target in a work folder of its own).
inline const QString& workFolder()
{
    static const QString folder = [] {
        std::string pattern = QDir::tempPath().toStdString() + "/fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return QString::fromStdString(pattern);
    }();
    return folder;
}

// Points everything a reader might touch at the run's folder: the registry file, the home and configuration
// folders, and an ODBC configuration without any driver or data source (a connection string in the input must
// never reach a real driver, which could create files where the input says).
inline void isolateProcess()
{
    const QByteArray folder = workFolder().toUtf8();
    setenv("PLATFORM_REGISTRY", (folder + "/registry.db").constData(), 1);
    setenv("HOME", folder.constData(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").constData(), 1);
    setenv("ODBCSYSINI", folder.constData(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (folder + "/odbc.ini").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace fuzzing
