#pragma once
// cLog: TLogger, the writer of one diagnostic log file: typed message lines, calls with their arguments and
// results (the calling function found on the call stack), call-stack dumps and exception reports. Nothing in
// the system installs a logger; the part in use is getRollingLogFileName (the bug report's own log name). The
// class owns the log-file format. Depends on OutputMsgType (message kinds), fSystem, fFileUtils, cSystem, QtCore and
// the call-stack services.
//
// File format: UTF-8 without byte-order mark, CR LF line ends, appended. A line is [time] [type] [facility]
// message; plain form "Type: Facility: message", CSV form "Type,Facility,message" with facility and message
// quoted as needed. The file opens with "===== Logging STARTED: <date time> =====" and a logger that wrote ends
// it with "===== Logging STOPPED: <date time> ====="; a file found empty at that moment is deleted.

#include "foundation/OutputMsgType.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <exception>
#include <mutex>
#include <optional>

class TLogger {
public:
    // pFile, or a rolling name in the log folder (empty prefix, 10 older files kept). The file opens on the first
    // write. "cLog" is excluded from the caller search.
    explicit TLogger(const QString& pFile = QString());
    ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // Reads "-logTime" (number), "-logCSV", "-logUnit" and "-keepLogs" through the debug-switch lookup.
    void initWithParameters();

    void write(const QString& pLine);

    void log(const QString& pMsg, TOutputMsgType pType = omtMessage, const QString& pFacility = QString());
    // pMsg, a blank when pMsg is not empty, and the arguments joined with ", " (empty texts as "").
    void log(const QString& pMsg, const QVariantList& pArgs, const QString& pFacility,
             TOutputMsgType pType = omtMessage);

    // Logs the calling function (first stack level outside the excluded units) with the arguments and, when
    // given, the result: function(args) => result.
    void logCall(const QVariantList& pArgs, const std::optional<QString>& pRes = std::nullopt,
                 TOutputMsgType pType = omtLog);
    void logCall(const QVariant& pArg, const std::optional<QString>& pRes = std::nullopt,
                 TOutputMsgType pType = omtLog);
    void logCall(TOutputMsgType pType = omtLog);

    // Report of the exception being handled (call inside a catch block), or of the given one; pExceptAddr, when
    // known, adds its source location.
    void logException(bool pInclStack);
    void logException(std::exception_ptr pExceptObj, const void* pExceptAddr, bool pInclStack);
    void logStack(const QString& pInfo = QString());

    void logSysCall(const QString& pSystem, const QString& pProcName, const std::optional<QString>& pRes,
                    const QVariantList& pArgs);
    void logSysCall(const QString& pSystem, const QString& pProcName, const std::optional<QString>& pRes,
                    const QVariant& pArg);
    void logSysCall(const QString& pSystem, const QString& pProcName, const std::optional<QString>& pRes);
    void logLastCallRes(const QString& pRes);
    void logLastCallRes(const QVariantList& pResults);

    void includeSymbol(const QString& pSymbol);
    void excludeSymbol(const QString& pSymbol);

    // pText in pQuoteChar with embedded quote characters doubled, only when it holds pQuoteChar, pDelimiter or a
    // line break (a line break inside an unquoted field would split the record).
    static QString quote(const QString& pText, QChar pQuoteChar = u'"', QChar pDelimiter = u',');
    static QString quote(const QVariantList& pValues, QChar pQuoteChar = u'"', QChar pDelimiter = u',');

    // With "-staticLogs" the log folder + pPrefix + ".log"; otherwise a rolling name there (see
    // makeRollingFileName) keeping pNumberOfOldFilesToStay older files.
    static QString getRollingLogFileName(const QString& pPrefix, int pNumberOfOldFilesToStay);

    QString fileName() const { return FFileName; }
    int TimeLevel() const { return FTimeLevel; }
    void setTimeLevel(int pValue) { FTimeLevel = pValue; }
    bool UseCSV() const { return FUseCSV; }
    void setUseCSV(bool pValue) { FUseCSV = pValue; }
    bool LogUnit() const { return FLogUnit; }
    void setLogUnit(bool pValue) { FLogUnit = pValue; }
    bool AppendFile() const { return FAppendFile; }
    void setAppendFile(bool pValue) { FAppendFile = pValue; }
    bool FoldDuplicates() const { return FFoldDuplicates; }
    void setFoldDuplicates(bool pValue) { FFoldDuplicates = pValue; }

private:
    struct Level; // one stack level with its location
    static Level levelAt(const void* pAddress);
    QString typeName(TOutputMsgType pType) const;
    QString buildLine(const QString& pMsg, TOutputMsgType pType, const QString& pFacility) const;
    QString timePrefix() const;
    void writeLine(const QString& pLine, bool pWithTime, bool pFold);
    bool openLocked();
    bool isLogged(const Level& pLevel) const;
    void writeStack(const QString& pHeader, int pSkip);

    QString FFileName;
    QString FSystem;
    QString FLastClass, FLastFunc;
    QString FLastLine;
    QSet<QString> FIncludes, FExcludes;
    QFile FLog;
    int FTimeLevel = 0;
    bool FLogUnit = false;
    bool FUseCSV = false;
    bool FAppendFile = false;
    bool FFoldDuplicates = false;
    bool FFileInit = false;
    std::recursive_mutex FLogCS;
};
