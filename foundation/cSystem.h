#pragma once
// cSystem: the special folders the system keeps its files in, including five codes of its own for the company
// and application folders beside the Windows folder codes (non-negative, see platform/sys/folders.h). Folders of
// the own codes are created on demand and end with a separator. Used by the logger (log folder), the globals and
// the bug report. Depends on QtCore and the folder services.
//
//   -1  user's application data + CompanyFolder + AppSubFolder
//   -2  common application data + CompanyFolder + AppSubFolder
//   -3  user's profile + CompanyFolder
//   -4  user's profile + CompanyFolder + AppSubFolder
//   -5  folder of -4 + "log/"

#include "platform/sys/folders.h"

#include <QString>

constexpr int CSIDL_OWN_APPDATA = -1;
constexpr int CSIDL_OWN_COMMON_APPDATA = -2;
constexpr int CSIDL_OWN_PROFILE_COMPANY = -3;
constexpr int CSIDL_OWN_PROFILE_APP = -4;
constexpr int CSIDL_OWN_LOG = -5;

// "Corvath/": the company folder below the user's and the common folders.
QString getCompanyFolder();
// Empty, or the application subfolder with a trailing separator.
QString getAppSubFolder();
// AppSubFolder := pName + "/" (empty for an empty name).
void setAppSubFolder(const QString& pName);

// getSpecialFolder with the module's company and application folders.
QString getAppFolder(int pCode);
// Own codes: the folder of the table above, created with its parents, with a trailing separator. Windows codes:
// that folder, created when missing, without trailing separator; empty when there is none.
QString getSpecialFolder(int pCode, const QString& pCompany, const QString& pApp);
