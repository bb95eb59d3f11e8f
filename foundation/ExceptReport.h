#pragma once
// ExceptReport: the texts of the bug report without its window: the exception's description, the report sections
// (stack lists, system, loaded modules) and the report file's name and mail body. The two servers' copies differ
// through the module profile (isContactManager). No Qt Widgets.

#include "foundation/ThrowTrack.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class QScreen;

namespace bugreport {

constexpr int kReportLineWidth = 100;
// 100 "-".
QString separatorLine();

struct TExceptionInfo {
    QString ClassName;           // the demangled dynamic type
    QString Message;             // what() of a std::exception; empty otherwise
    bool IsException = false;    // derived from std::exception
    const void* Address = nullptr; // the throw site, when its throw was recorded
    QString ModulePath;          // the module holding the address, when known
    std::optional<TThrowRecord> Throw;
};

// Describes the exception being handled (call inside a catch or with the exception_ptr of one).
TExceptionInfo describeException(std::exception_ptr pException, DWORD pThreadId);

// The message (or the class name of an object that is no exception) ending in ".", with CR LF line breaks.
QString exceptionText(const TExceptionInfo& pInfo);

// The first lines of the details: class, message, address, module (or thread), a separator.
QStringList exceptionLines(const TExceptionInfo& pInfo, const QString& pThreadText);

// Bit 1 of the report: the recorded stack of the exception's thread (or the fallback), and the main thread's line.
void appendStackSection(QStringList& pLines, const TExceptionInfo& pInfo, DWORD pThreadId);
// Bit 2: operating system, processor, memory, display and the work area of pMainScreen (when given).
void appendSystemSection(QStringList& pLines, const QScreen* pMainScreen, int pMonitorIndex);
// Bit 4: the loaded modules by base address.
void appendModulesSection(QStringList& pLines);

// The processor's features as the report lists them, from the flags of /proc/cpuinfo.
QString processorFeatures(const QStringList& pFlags, bool pFdivBug);

// "yyyy-mm-dd_hh-nn-ss", and the contact manager's "dd.mm.yyyy hh-nn-ss" form of the same moment.
QString reportStamp(const QDateTime& pTime);
QString contactManagerStamp(const QDateTime& pTime);
// <temp folder><title>.BugReport[<stamp>].txt; path separators in the title become "_".
QString reportFileName(const QString& pTempDir, const QString& pTitle, const QString& pStamp);
// "[Bugreport] " + title, the exception text and the first pCut characters of the details, each ending in CR LF.
QString mailBody(const QString& pTitle, const QString& pExceptionText, const QString& pDetails, int pCut);
// The text ending in CR LF.
QString withLineEnd(const QString& pText);

} // namespace bugreport
