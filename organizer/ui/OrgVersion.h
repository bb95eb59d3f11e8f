#pragma once
// OrgVersion: the plug-in module's product version as its dialogs show it. A Linux module carries no version
// resource, so the build compiles the version in (MARVOLT_PRODUCT_VERSION, set in organizer/CMakeLists.txt).

#include <QString>

QString moduleProductVersion();
