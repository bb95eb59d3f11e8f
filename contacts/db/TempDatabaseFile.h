#pragma once
// TempDatabaseFile: a file made under a fresh hidden name in the folder of the file it is to become, so that a
// database can be built or copied completely before it replaces anything: renamed over the target when done,
// removed (with a journal the engine may have left) otherwise. Used by the new-file routine and by "Save as".
// Depends on QtCore and POSIX file calls only.

#include <QString>

namespace rvln {

class TempDatabaseFile {
public:
    // Creates the empty file beside pTarget; created() is false when the folder takes no new file.
    explicit TempDatabaseFile(const QString& pTarget);
    ~TempDatabaseFile();
    TempDatabaseFile(const TempDatabaseFile&) = delete;
    TempDatabaseFile& operator=(const TempDatabaseFile&) = delete;

    bool created() const { return !FPath.isEmpty(); }
    const QString& path() const { return FPath; }

    // Atomically replaces pTarget; false when the target cannot be replaced (the temporary file is then removed
    // with this object).
    bool moveTo(const QString& pTarget);

private:
    QString FPath;
    bool FKept = false;
};

} // namespace rvln
