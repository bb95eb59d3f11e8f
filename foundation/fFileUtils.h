#pragma once
// fFileUtils: path normalisation, the temp folder, time-stamped rolling file names, a file-usability check, the
// module's own path and the filter that turns file errors into a logged and shown message. Paths use "/" and
// folders returned here end with "/". Used by the logger, the globals, the zip archives and the bug report.
// Depends on fSystem, cSystem, fAppLogInt, fDialogs (error box), QtCore and the system services.

#include <QString>

#include <exception>
#include <stdexcept>

// File errors that handleFileException handles (the file-stream errors and a missing folder).
class EFileStreamError : public std::runtime_error {
public:
    explicit EFileStreamError(const QString& pMessage) : std::runtime_error(pMessage.toStdString()) {}
};
class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
};
// The message of EFOpenError: "Cannot open file "<name>". <reason>".
QString fileOpenErrorText(const QString& pFileName, const QString& pReason);

class EDirectoryNotFound : public std::runtime_error {
public:
    explicit EDirectoryNotFound(const QString& pMessage) : std::runtime_error(pMessage.toStdString()) {}
};

// Trimmed, environment references expanded when pExpandEnv, a trailing "/" added when not empty, and each
// "folder/../" collapsed. A "/../" with no separator before it ends the collapsing; the path stays as it is then.
QString normalizePath(const QString& pPath, bool pExpandEnv);

// Empty; nothing in the system sets it. Only in modules whose profile has the override.
QString getTempDirOverride();
void setTempDirOverride(const QString& pFolder);

// The override when pUseOverride and set; else the system's temp folder, normalised with expansion; when that
// folder does not exist, the user's documents folder. Always with a trailing "/".
QString getTempDir(bool pUseOverride);

// pDir + pPrefix + "-" + the local time as "yyyy-MM-dd_hh-mm-ss_zzz" + pExt (pDir ends with "/"). With
// pKeep >= 0 the oldest files of that pattern are deleted until pKeep remain, so after the new file is created
// pKeep older ones stand beside it; pKeep < 0 deletes nothing. (The contact manager always keeps 9.)
QString makeRollingFileName(const QString& pDir, const QString& pPrefix, const QString& pExt, int pKeep);

// True when the name is not empty and names an existing file that is neither a folder nor a device and whose
// last-write time fits a DOS date and time (1980 to 2107).
bool fileTimeValid(const QString& pFileName);

// The file name of the module this code is linked into (the server, or the program for a test) when
// pWithName, else its folder with a trailing "/".
QString getModulePath(bool pWithName);

// For a file error (EFileStreamError and its kinds, EDirectoryNotFound, std::ios_base::failure,
// std::filesystem::filesystem_error): logs it with the stack, shows showError with its message unless pSilent,
// and returns true. Any other exception is thrown again.
bool handleFileException(std::exception_ptr pError, bool pSilent);
