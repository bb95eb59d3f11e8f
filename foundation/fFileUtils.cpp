#include "foundation/fFileUtils.h"

#include "foundation/ModuleProfile.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/fSystem.h"
#include "platform/sys/folders.h"
#include "platform/sys/process.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ios>

namespace {

QString& tempDirOverrideSlot()
{
    static QString folder;
    return folder;
}

QString withSlash(const QString& pPath)
{
    return pPath.isEmpty() || pPath.endsWith(QLatin1Char('/')) ? pPath : pPath + QLatin1Char('/');
}

} // namespace

QString fileOpenErrorText(const QString& pFileName, const QString& pReason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(pFileName, pReason);
}

QString normalizePath(const QString& pPath, bool pExpandEnv)
{
    QString path = pPath.trimmed();
    if (pExpandEnv)
        expandEnvVars(path);
    path = withSlash(path);
    const QString up = QStringLiteral("/../");
    for (qsizetype at = path.indexOf(up); at >= 0; at = path.indexOf(up)) {
        const qsizetype folderStart = at > 0 ? path.lastIndexOf(QLatin1Char('/'), at - 1) : -1;
        if (folderStart < 0)
            break;
        path.remove(folderStart, at + 3 - folderStart);
    }
    return path;
}

QString getTempDirOverride()
{
    return tempDirOverrideSlot();
}

void setTempDirOverride(const QString& pFolder)
{
    tempDirOverrideSlot() = pFolder;
}

QString getTempDir(bool pUseOverride)
{
    if (pUseOverride && moduleProfile().HasTempDirOverride && !tempDirOverrideSlot().isEmpty())
        return withSlash(tempDirOverrideSlot());
    const QString temp = normalizePath(QString::fromStdString(platform::sys::tempPath()), true);
    if (QFileInfo(temp).isDir())
        return temp;
    return withSlash(
        QString::fromStdString(platform::sys::specialFolderPath(platform::sys::CSIDL_PERSONAL, true)));
}

QString makeRollingFileName(const QString& pDir, const QString& pPrefix, const QString& pExt, int pKeep)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss_zzz"));
    const QString name = pDir + pPrefix + QLatin1Char('-') + stamp + pExt;
    const int fixed = moduleProfile().FixedKeptFiles;
    const int keep = fixed >= 0 ? fixed : pKeep;
    if (keep < 0)
        return name;

    // pPrefix + "-????-??-??_??-??-??_???" + pExt
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pPrefix) + QStringLiteral("-.{4}-.{2}-.{2}_.{2}-.{2}-.{2}_.{3}") +
        QRegularExpression::escape(pExt)));
    const QDir dir(pDir.isEmpty() ? QStringLiteral(".") : pDir);
    QStringList matching;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(entry.fileName()).hasMatch())
            matching << pDir + entry.fileName();
    std::sort(matching.begin(), matching.end()); // the stamp sorts oldest first
    for (qsizetype i = 0; i + keep < matching.size(); ++i)
        QFile::remove(matching[i]);
    return name;
}

bool fileTimeValid(const QString& pFileName)
{
    if (pFileName.isEmpty())
        return false;
    struct stat st {};
    if (stat(QFile::encodeName(pFileName).constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false; // folders, devices, pipes and sockets are not usable files
    const QDateTime local = QDateTime::fromSecsSinceEpoch(st.st_mtime).toLocalTime();
    if (!local.isValid())
        return false;
    const int year = local.date().year();
    return year >= 1980 && year <= 2107;
}

QString getModulePath(bool pWithName)
{
    // Any address inside this static library resolves to the module it is linked into.
    const QString file = QString::fromStdString(
        platform::sys::modulePath(reinterpret_cast<const void*>(&getModulePath)));
    if (pWithName || file.isEmpty())
        return file;
    return withSlash(QFileInfo(file).path());
}

bool handleFileException(std::exception_ptr pError, bool pSilent)
{
    if (!pError)
        return false;
    try {
        std::rethrow_exception(pError);
    } catch (const EFileStreamError& e) {
        appLogException(true);
        if (!pSilent)
            showError(QString::fromStdString(e.what()));
    } catch (const EDirectoryNotFound& e) {
        appLogException(true);
        if (!pSilent)
            showError(QString::fromStdString(e.what()));
    } catch (const std::ios_base::failure& e) {
        appLogException(true);
        if (!pSilent)
            showError(QString::fromStdString(e.what()));
    } catch (const std::filesystem::filesystem_error& e) {
        appLogException(true);
        if (!pSilent)
            showError(QString::fromStdString(e.what()));
    }
    // Any other kind has left this function already.
    return true;
}
