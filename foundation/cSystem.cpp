/*
 * Turns a folder code into a path. getAppFolder adds the company folder and the stored application
 * subfolder and hands on to getSpecialFolder, which resolves its own negative codes by calling
 * itself for a base folder and passing the result to created. The subfolder is one shared value,
 * so setAppSubFolder must run before the getAppFolder calls that should include it.
 */
#include "foundation/cSystem.h"

#include <QDir>

namespace {

QString& appSubFolderSlot()
{
    static QString folder;
    return folder;
}

// pBase + pTail, created with its parents. Without a base folder there is nothing to build on (never the root).
QString created(const QString& pBase, const QString& pTail)
{
    if (pBase.isEmpty())
        return QString();
    QString path = pBase;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += pTail;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

} // namespace

QString getCompanyFolder()
{
    return QStringLiteral("Corvath/");
}

QString getAppSubFolder()
{
    return appSubFolderSlot();
}

void setAppSubFolder(const QString& pName)
{
    appSubFolderSlot() = pName.isEmpty() ? QString() : pName + QLatin1Char('/');
}

QString getAppFolder(int pCode)
{
    return getSpecialFolder(pCode, getCompanyFolder(), getAppSubFolder());
}

QString getSpecialFolder(int pCode, const QString& pCompany, const QString& pApp)
{
    using namespace platform::sys;
    switch (pCode) {
    case CSIDL_OWN_APPDATA:
        // The two names are joined as they stand, so each must bring its own trailing slash:
        // "Corvath/" and "X/" under "/home/u" give "/home/u/Corvath/X/".
        return created(getSpecialFolder(CSIDL_APPDATA, pCompany, pApp), pCompany + pApp);
    case CSIDL_OWN_COMMON_APPDATA:
        return created(getSpecialFolder(CSIDL_COMMON_APPDATA, pCompany, pApp), pCompany + pApp);
    case CSIDL_OWN_PROFILE_COMPANY:
        return created(getSpecialFolder(CSIDL_PROFILE, pCompany, pApp), pCompany);
    case CSIDL_OWN_PROFILE_APP:
        return created(getSpecialFolder(CSIDL_PROFILE, pCompany, pApp), pCompany + pApp);
    case CSIDL_OWN_LOG:
        return created(getSpecialFolder(CSIDL_OWN_PROFILE_APP, pCompany, pApp), QStringLiteral("log/"));
    default:
        // An unknown negative code such as -6 ends here with an empty path.
        if (pCode < 0)
            return QString();
        return QString::fromStdString(specialFolderPath(pCode, true));
    }
}
