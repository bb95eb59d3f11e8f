/*
 * Keeps one logger in a locked slot and forwards log calls to it. Each forwarding routine takes
 * its own shared reference through current, then logs with the lock released, so a slow logger
 * does not block the slot. These routines test only for a logger; the enabled flag is for callers
 * to ask.
 */
#include "foundation/fAppLogInt.h"

#include "foundation/cLog.h"
#include "foundation/fSystem.h"

#include <atomic>
#include <mutex>

namespace {

// The slot holds the logger by shared ownership: a forwarding call on another thread keeps the logger it took
// alive while a new one is installed.
struct LoggerSlot {
    std::mutex lock;
    std::shared_ptr<TLogger> logger;
    std::atomic<bool> enabled{false};
};

LoggerSlot& slot()
{
    static LoggerSlot s;
    return s;
}

std::shared_ptr<TLogger> current()
{
    LoggerSlot& s = slot();
    std::lock_guard guard(s.lock);
    return s.logger;
}

} // namespace

bool isAppLogEnabled()
{
    // Read without the lock, so it says nothing about whether a logger is installed at that
    // moment.
    return slot().enabled.load(std::memory_order_relaxed);
}

void setAppLogEnabled(bool pValue)
{
    LoggerSlot& s = slot();
    std::lock_guard guard(s.lock);
    s.enabled = pValue;
}

TLogger* getAppLogger()
{
    return current().get();
}

bool hasAppLogger()
{
    return current() != nullptr;
}

void setAppLogger(std::unique_ptr<TLogger> pLogger)
{
    std::shared_ptr<TLogger> previous;
    LoggerSlot& s = slot();
    {
        std::lock_guard guard(s.lock);
        // Runs with the slot locked, so excludeSymbol must not call back into this unit.
        // Installing a logger leaves the enabled flag as it was; only null changes it.
        if (pLogger)
            pLogger->excludeSymbol(QStringLiteral("fAppLogInt"));
        else
            s.enabled = false;
        previous = std::move(s.logger);
        s.logger = std::move(pLogger);
    }
    // previous is freed here, outside the lock (its STOPPED line is written then).
}

void appLog(const QVariant& pMsg, TOutputMsgType pType, const QString& pFacility)
{
    // The message is turned into text only when a logger is there to take it.
    if (auto logger = current())
        logger->log(variantText(pMsg), pType, pFacility);
}

void appLogCallArg(const QVariant& pArg, TOutputMsgType pType)
{
    // Wrapped into a list of one, so an argument that is itself a list still counts as one
    // argument.
    if (auto logger = current())
        logger->logCall(QVariantList{pArg}, std::nullopt, pType);
}

void appLogCall(const QVariantList& pArgs, TOutputMsgType pType)
{
    if (auto logger = current())
        logger->logCall(pArgs, std::nullopt, pType);
}

void appLogCallRes(const QVariantList& pArgs, const QVariantList& pResults, TOutputMsgType pType)
{
    if (auto logger = current())
        logger->logCall(pArgs, TLogger::quote(pResults, u'"', u','), pType);
}

void appLogStack(const QString& pInfo)
{
    if (auto logger = current())
        logger->logStack(pInfo);
}

void appLogException(bool pInclStack)
{
    if (auto logger = current())
        logger->logException(pInclStack);
}
