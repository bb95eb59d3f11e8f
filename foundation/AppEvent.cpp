#include "foundation/AppEvent.h"

#include "foundation/ExceptGuard.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <exception>

namespace {

TAppEventMng* gAppEventMng = nullptr;

QEvent::Type wakeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool applicationTerminating()
{
    return QCoreApplication::closingDown();
}

} // namespace

// ---- TAppEvents ----

TAppEvents::TAppEvents(QObject* pOwner) : QObject(pOwner)
{
    getAppEventMng()->addEvents(this);
}

TAppEvents::~TAppEvents()
{
    // Joined components keep the manager alive, so it exists here; leaving may free it.
    getAppEventMng()->removeEvents(this);
}

TAppMsgDispatcher::TDPProc TAppEvents::listener()
{
    return TAppMsgDispatcher::method<&TAppEvents::doMessage>(this);
}

int TAppEvents::sendMessage(std::uint32_t pMsgID, const QString& pMsg, void* pData)
{
    return getAppEventMng()->sendAppMessage(pMsgID, pMsg, pData);
}

int TAppEvents::sendMessage(TAppMessage& pMsg)
{
    return getAppEventMng()->sendAppMessage(pMsg);
}

void TAppEvents::postMessage(std::uint32_t pMsgID, const QString& pMsg, void* pData)
{
    getAppEventMng()->postMessage(pMsgID, pMsg, pData, true);
}

void TAppEvents::postMessage(const TAppMessage& pMsg)
{
    getAppEventMng()->postMessage(pMsg, true);
}

void TAppEvents::makeFirst()
{
    getAppEventMng()->makeFirst(this);
}

void TAppEvents::doMessage(const PAppMessage& pMsg, bool& pHandled)
{
    if (!FEnabled || !FOnMessage)
        return;
    pHandled = !FOnMessage(this, *pMsg);
}

bool TAppEvents::doProgress(int pVal)
{
    return FOnProgress ? FOnProgress(this, pVal) : true;
}

// ---- TAppEventMng ----

// Receives the manager's wake events on the creating thread. It may outlive the manager by a moment (when the
// manager dies inside one of its events) and then ignores what still arrives.
class TAppEventMng::TWaker : public QObject {
public:
    explicit TWaker(TAppEventMng* pMng) : FMng(pMng) {}

    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != wakeEventType())
            return QObject::event(pEvent);
        if (FMng) {
            ++FInEvent;
            FMng->deliverNext();
            --FInEvent;
        }
        return true;
    }

    TAppEventMng* FMng;
    int FInEvent = 0;
};

// Marks the manager busy while listeners run, so that the last component leaving inside a dispatch frees the
// manager only once the dispatch has unwound.
class TAppEventMng::TBusy {
public:
    explicit TBusy(TAppEventMng* pMng) : FMng(pMng) { ++FMng->FBusyDepth; }
    ~TBusy()
    {
        if (--FMng->FBusyDepth == 0 && FMng->FFreeWhenIdle)
            delete FMng;
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    TAppEventMng* FMng;
};

TAppEventMng* getAppEventMng()
{
    if (!gAppEventMng)
        gAppEventMng = new TAppEventMng;
    return gAppEventMng;
}

TAppEventMng::TAppEventMng() : FWaker(new TWaker(this)), FDisp(nullptr) {}

TAppEventMng::~TAppEventMng()
{
    if (gAppEventMng == this)
        gAppEventMng = nullptr;
    FWaker->FMng = nullptr;
    if (FWaker->FInEvent > 0)
        FWaker->deleteLater();
    else
        delete FWaker; // its pending wake events go with it
    // FQueue frees the entries that were never delivered.
}

void TAppEventMng::Release()
{
    if (--FRefCount > 0)
        return;
    if (gAppEventMng == this)
        gAppEventMng = nullptr;
    // Pending entries are not delivered once the last component has left.
    std::deque<TQueued> pending;
    pending.swap(FQueue);
    if (FBusyDepth > 0)
        FFreeWhenIdle = true;
    else
        delete this;
}

bool TAppEventMng::addEvents(TAppEvents* pEvents)
{
    if (!pEvents || std::find(FEventsList.begin(), FEventsList.end(), pEvents) != FEventsList.end())
        return false;
    if (!addListener(pEvents->listener()))
        return false;
    FEventsList.push_back(pEvents);
    return true;
}

bool TAppEventMng::removeEvents(TAppEvents* pEvents)
{
    const auto it = std::find(FEventsList.begin(), FEventsList.end(), pEvents);
    if (it == FEventsList.end())
        return false;
    FEventsList.erase(it);
    delListener(pEvents->listener()); // may free this manager
    return true;
}

bool TAppEventMng::addListener(const TDPProc& pProc)
{
    if (!FDisp.addListener(pProc))
        return false;
    AddRef();
    return true;
}

bool TAppEventMng::delListener(const TDPProc& pProc)
{
    if (!FDisp.delListener(pProc))
        return false;
    Release();
    return true;
}

bool TAppEventMng::makeFirst(const TDPProc& pProc)
{
    return FDisp.makeFirst(pProc);
}

bool TAppEventMng::makeFirst(TAppEvents* pEvents)
{
    const auto it = std::find(FEventsList.begin(), FEventsList.end(), pEvents);
    if (it == FEventsList.end())
        return false;
    FDisp.makeFirst(pEvents->listener());
    std::iter_swap(FEventsList.begin(), it);
    return true;
}

int TAppEventMng::doMessage(TAppMessage& pMsg)
{
    {
        TBusy busy(this);
        FDisp.callDispProcs(&pMsg);
    }
    return pMsg.Result;
}

int TAppEventMng::sendAppMessage(std::uint32_t pID, const QString& pMsg, void* pData)
{
    TAppMessage msg{pID, 0, pData, pMsg};
    return doMessage(msg);
}

int TAppEventMng::sendAppMessage(TAppMessage& pMsg)
{
    return doMessage(pMsg);
}

void TAppEventMng::postMessage(std::uint32_t pID, const QString& pMsg, void* pData, bool pKillPredecessor,
                               const TDPProc& pTarget)
{
    postMessage(TAppMessage{pID, 0, pData, pMsg}, pKillPredecessor, pTarget);
}

void TAppEventMng::postMessage(const TAppMessage& pMsg, bool pKillPredecessor, const TDPProc& pTarget)
{
    if (pKillPredecessor && !applicationTerminating())
        killMessages(pMsg.ID, pTarget);
    TQueued entry;
    entry.Msg = pMsg;
    if (pTarget.Code)
        entry.Target = pTarget;
    enqueue(std::move(entry));
}

void TAppEventMng::killMessages(std::uint32_t pID, const TDPProc& pTarget)
{
    // A target is one listener: the same method of another object is another listener, whose messages stay.
    std::erase_if(FQueue, [&](const TQueued& e) {
        return !e.IsCall && e.Msg.ID == pID && (!pTarget.Code || e.Target == pTarget);
    });
}

bool TAppEventMng::isMessagesQueued(std::uint32_t pID) const
{
    return std::any_of(FQueue.begin(), FQueue.end(), [&](const TQueued& e) { return !e.IsCall && e.Msg.ID == pID; });
}

bool TAppEventMng::postCall(TPostCall pCall)
{
    return postCallKillPredecessor(std::move(pCall), QString());
}

bool TAppEventMng::postCallKillPredecessor(TPostCall pCall, const QString& pUniqueID)
{
    if (!pCall)
        return false;
    if (!pUniqueID.isEmpty() && !applicationTerminating())
        std::erase_if(FQueue, [&](const TQueued& e) { return e.IsCall && e.CallID == pUniqueID; });
    if (FPostCallProcessing) {
        pCall();
        return false;
    }
    TQueued entry;
    entry.IsCall = true;
    entry.Call = std::move(pCall);
    entry.CallID = pUniqueID;
    enqueue(std::move(entry));
    return true;
}

bool TAppEventMng::sendProgress(int pVal, bool pFinished)
{
    FProgressFinished = pFinished;
    FProgressCancelled = false;
    TBusy busy(this);
    // A component may leave (or be destroyed) while another one is asked.
    const std::vector<TAppEvents*> components = FEventsList;
    for (TAppEvents* events : components) {
        if (std::find(FEventsList.begin(), FEventsList.end(), events) == FEventsList.end() || !events->Enabled())
            continue;
        if (!events->doProgress(pVal))
            return false;
    }
    return true;
}

void TAppEventMng::resetMsg(TAppMessage& pMsg)
{
    pMsg = TAppMessage{};
}

void TAppEventMng::enqueue(TQueued pEntry)
{
    FQueue.push_back(std::move(pEntry));
    QCoreApplication::postEvent(FWaker, new QEvent(wakeEventType()));
}

void TAppEventMng::deliverNext()
{
    // Wakes outnumber entries after a kill; a wake without an entry has nothing to do.
    if (FQueue.empty())
        return;
    TQueued entry = std::move(FQueue.front());
    FQueue.pop_front();
    TBusy busy(this);
    try {
        deliver(entry);
    } catch (...) {
        // A posted entry's listener failed: the error must not unwind into the event loop.
        handleUnhandledException();
    }
}

void TAppEventMng::deliver(TQueued& pEntry)
{
    if (pEntry.IsCall) {
        runCall(pEntry.Call);
        return;
    }
    if (!pEntry.Target.Code) {
        doMessage(pEntry.Msg);
        return;
    }
    // A target that left before delivery would be a dangling object.
    if (!FDisp.isListener(pEntry.Target))
        return;
    bool handled = false;
    pEntry.Target.Code(pEntry.Target.Object, &pEntry.Msg, handled);
}

void TAppEventMng::runCall(const TPostCall& pCall)
{
    const bool previous = FPostCallProcessing;
    FPostCallProcessing = true;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FPostCallProcessing, previous};
    pCall();
}
