#pragma once
// AppEvent: the module message bus. Forms, frames and data modules of one module tell each other about events
// through it without knowing each other: each holds a TAppEvents component, which joins the module-wide manager
// TAppEventMng. A TAppMessage is either sent synchronously to the joined components in order until one handles
// it, or posted and delivered later from the event loop of the thread that created the manager. The bus also
// carries progress notifications with cancellation and deferred calls. Message ids belong to the users; the bus
// only transports them.
//
// Posted messages and calls share one FIFO of the manager's own, woken by queued Qt events on the creating thread,
// so queued entries can be inspected and removed (kill-predecessor) in place. Depends on cDispatch and QtCore;
// no widgets.
//
// Lifetime: each joined listener holds one reference on the manager. When the last one leaves, the manager is
// freed with everything still queued (never delivered) and the next use creates a new one. A manager used while
// nobody has joined holds no reference and stays alive.
//
// Single-threaded: every call comes from the thread that created the manager (no locks are taken).

#include "foundation/cDispatch.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct TAppMessage {
    std::uint32_t ID = 0;
    int Result = 0; // 0 when the message starts
    void* Data = nullptr;
    QString Text;
};
using PAppMessage = TAppMessage*;

// A deferred procedure; the queue owns its copy until it has run or been discarded.
using TPostCall = std::function<void()>;

class TAppEvents;
class TAppEventMng;

// False means handled: the dispatch stops.
using TOnAppMessage = std::function<bool(TAppEvents* pSender, TAppMessage& pMsg)>;
// False means cancel.
using TOnAppProgress = std::function<bool(TAppEvents* pSender, int pVal)>;

using TAppMsgDispatcher = TDispatcher<PAppMessage>;

// The component placed on a form, frame or data module. Owned through its QObject parent like any component;
// joins the bus when created and leaves it when destroyed.
class TAppEvents : public QObject {
public:
    explicit TAppEvents(QObject* pOwner = nullptr);
    ~TAppEvents() override;

    int sendMessage(std::uint32_t pMsgID, const QString& pMsg = QString(), void* pData = nullptr);
    int sendMessage(TAppMessage& pMsg);
    // For all listeners, discarding queued messages of the same id first.
    void postMessage(std::uint32_t pMsgID, const QString& pMsg = QString(), void* pData = nullptr);
    void postMessage(const TAppMessage& pMsg);
    void makeFirst();

    bool Enabled() const { return FEnabled; }
    void setEnabled(bool pValue) { FEnabled = pValue; }
    const TOnAppMessage& OnMessage() const { return FOnMessage; }
    void setOnMessage(TOnAppMessage pValue) { FOnMessage = std::move(pValue); }
    const TOnAppProgress& OnProgress() const { return FOnProgress; }
    void setOnProgress(TOnAppProgress pValue) { FOnProgress = std::move(pValue); }

    // This component's entry in the manager's dispatcher (the target of a targeted post).
    TAppMsgDispatcher::TDPProc listener();

private:
    friend class TAppEventMng;
    void doMessage(const PAppMessage& pMsg, bool& pHandled);
    bool doProgress(int pVal);

    bool FEnabled = true;
    TOnAppProgress FOnProgress;
    TOnAppMessage FOnMessage;
};

class TAppEventMng {
public:
    using TDPProc = TAppMsgDispatcher::TDPProc;

    TAppEventMng(const TAppEventMng&) = delete;
    TAppEventMng& operator=(const TAppEventMng&) = delete;

    bool addEvents(TAppEvents* pEvents);
    bool removeEvents(TAppEvents* pEvents);
    // A successful add takes a reference on the manager, a successful removal releases one (and may free the
    // manager: do not use it after removing the last listener).
    bool addListener(const TDPProc& pProc);
    bool delListener(const TDPProc& pProc);
    bool makeFirst(const TDPProc& pProc);
    bool makeFirst(TAppEvents* pEvents);

    int doMessage(TAppMessage& pMsg);
    int sendAppMessage(std::uint32_t pID, const QString& pMsg = QString(), void* pData = nullptr);
    int sendAppMessage(TAppMessage& pMsg);

    // pTarget with a null code means every listener. A targeted message reaches its listener only while that
    // listener is still registered.
    void postMessage(std::uint32_t pID, const QString& pMsg, void* pData, bool pKillPredecessor,
                     const TDPProc& pTarget = TDPProc{});
    void postMessage(const TAppMessage& pMsg, bool pKillPredecessor, const TDPProc& pTarget = TDPProc{});
    // Discards queued messages of id pID; with a target only those posted for that same listener (method and
    // object).
    void killMessages(std::uint32_t pID, const TDPProc& pTarget = TDPProc{});
    bool isMessagesQueued(std::uint32_t pID) const;

    // Inside a posted call the new call runs at once and the result is False; otherwise it is queued (True).
    bool postCall(TPostCall pCall);
    // As postCall, discarding queued calls with the same non-empty id first.
    bool postCallKillPredecessor(TPostCall pCall, const QString& pUniqueID);

    // Asks every enabled joined component in order; False (cancel) as soon as one answers False.
    bool sendProgress(int pVal, bool pFinished = true);
    void cancelProgress() { FProgressCancelled = true; }
    bool ProgressFinished() const { return FProgressFinished; }
    bool ProgressCancelled() const { return FProgressCancelled; }

    static void resetMsg(TAppMessage& pMsg);

private:
    friend TAppEventMng* getAppEventMng();
    class TWaker;
    class TBusy;
    struct TQueued {
        bool IsCall = false;
        TAppMessage Msg;
        TDPProc Target;
        TPostCall Call;
        QString CallID;
    };

    TAppEventMng();
    ~TAppEventMng();
    void AddRef() { ++FRefCount; }
    void Release();
    void enqueue(TQueued pEntry);
    void deliverNext();
    void deliver(TQueued& pEntry);
    void runCall(const TPostCall& pCall);

    // In place of the hidden windows: the waker lives on the creating thread and receives one queued event per
    // posted entry.
    TWaker* FWaker = nullptr;
    std::deque<TQueued> FQueue;
    std::vector<TAppEvents*> FEventsList; // not owned
    TAppMsgDispatcher FDisp;
    bool FProgressCancelled = false;
    bool FProgressFinished = false;
    bool FPostCallProcessing = false;
    int FRefCount = 0;
    int FBusyDepth = 0;
    bool FFreeWhenIdle = false;
};

// The module's manager, created on first use.
TAppEventMng* getAppEventMng();
