#pragma once
// fAppLogInt: the module-wide logger slot with its enabled flag, and the forwarding routines the other units call
// to log. Nothing in the system installs a logger, so every forwarding routine does nothing until a caller
// installs one with setAppLogger. Each server has its own slot (the foundation is linked into each module).
// Depends on cLog's TLogger and QtCore.

#include "foundation/OutputMsgType.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class TLogger;

bool isAppLogEnabled();
void setAppLogEnabled(bool pValue);

// The installed logger (null when none); valid until another logger is installed or the slot is cleared.
TLogger* getAppLogger();
bool hasAppLogger();
// Installs pLogger (the slot owns it; a logger being used by another thread is freed when that use ends). A
// logger gets "fAppLogInt" excluded from its caller search; null empties the slot and clears the enabled flag.
void setAppLogger(std::unique_ptr<TLogger> pLogger);

void appLog(const QVariant& pMsg, TOutputMsgType pType = omtMessage, const QString& pFacility = QString());
void appLogCallArg(const QVariant& pArg, TOutputMsgType pType = omtLog);
void appLogCall(const QVariantList& pArgs, TOutputMsgType pType = omtLog);
// The results are quoted as needed (double quote, comma) and joined with ",".
void appLogCallRes(const QVariantList& pArgs, const QVariantList& pResults, TOutputMsgType pType = omtLog);
void appLogStack(const QString& pInfo = QString());
// Logs the exception being handled; call inside a catch block.
void appLogException(bool pInclStack = true);
