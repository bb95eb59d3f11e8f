#pragma once
// The steps of the language detection with the installation folder given, so that tests can lay out a folder
// of their own; getUILanguage() passes the folder of the host executable.

#include <QString>

// pExeFolder: the folder of the host executable, with or without trailing "/".
QString getUILanguageIn(const QString& pExeFolder);
// The folder of the running executable (from /proc/self/exe), with trailing "/".
QString hostExecutableFolder();
