#pragma once
// Connection points, both sides.
//
// Server side: an object that fires events owns one ConnectionPoints and serves IConnectionPointContainer by
// handing both methods to it; add() creates one ConnectionPoint per outgoing interface. The points are parts of
// their owner: their AddRef/Release go to the owner, so a client that holds a point keeps the owner alive and no
// reference cycle arises. Cookies start at 1 and are never reused by one point, so 0 can mean "not connected".
// Advise stores the sink's interface for the point's IID (CONNECT_E_CANNOTCONNECT when the sink has none).
// Firing goes over a snapshot of the sinks, so a sink may unadvise itself (or another) while being called.
//
// Client side: advise/unadvise by IID on any object that offers a container, in the throwing and the _nothrow
// (HRESULT) form, and AdviseHolder, which unadvises when it goes out of scope.
// Used by Marvolt's actions (events to the host), the stand-in host's basket module and views, and the tests.
// Depends on ocidl.h, ComPtr.h; the implementation lives in libplatform.so.

#include "platform/com/ComPtr.h"
#include "platform/com/ocidl.h"

#include <functional>
#include <memory>
#include <vector>

namespace com {

class ConnectionPoints;

class ConnectionPoint final : public IConnectionPoint {
public:
    enum class Kind { Multiple, Single };  // Single: a second Advise gets CONNECT_E_ADVISELIMIT
    // Told after each successful Advise (connected = true) and Unadvise (false), with the sink's event interface.
    using SinkChanged = std::function<void(IUnknown* sink, bool connected)>;

    ConnectionPoint(ConnectionPoints& owner, REFIID eventIid, Kind kind, SinkChanged onSinkChanged);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    const IID& eventIid() const noexcept { return m_iid; }
    std::size_t sinkCount() const noexcept { return m_sinks.size(); }
    // The connected sinks as their event interface, in the order they connected.
    std::vector<ComPtr<IUnknown>> sinks() const;
    // Calls fire for each sink connected when the call starts, as Sink; sinks that do not answer Sink are skipped.
    // An exception from fire ends the round and propagates.
    template <class Sink, class Fire>
    void forEachSink(Fire&& fire) const
    {
        for (const auto& sink : sinks())
            if (auto typed = sink.template try_query<Sink>())
                fire(typed.get());
    }

private:
    struct Connection {
        DWORD cookie;
        ComPtr<IUnknown> sink;
    };
    ConnectionPoints& m_owner;
    IID m_iid;
    Kind m_kind;
    SinkChanged m_onSinkChanged;
    std::vector<Connection> m_sinks;
    DWORD m_nextCookie = 1;
};

class ConnectionPoints {
public:
    // container: the owning object's IUnknown; not counted (the owner holds this object, not the other way round).
    explicit ConnectionPoints(IUnknown* container);
    ~ConnectionPoints();
    ConnectionPoints(const ConnectionPoints&) = delete;
    ConnectionPoints& operator=(const ConnectionPoints&) = delete;

    ConnectionPoint& add(REFIID eventIid, ConnectionPoint::Kind kind = ConnectionPoint::Kind::Multiple,
                         ConnectionPoint::SinkChanged onSinkChanged = {});
    // Null when there is no point for the IID.
    ConnectionPoint* find(REFIID eventIid) const noexcept;
    IUnknown* container() const noexcept { return m_container; }

    // The two methods of IConnectionPointContainer, for the owner to forward to.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points);
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point);

private:
    IUnknown* m_container;
    std::vector<std::unique_ptr<ConnectionPoint>> m_points;
};

// Client helpers. source: any interface of the object that fires; sink: the object that receives.
// The _nothrow forms return E_NOINTERFACE when the object has no container, CONNECT_E_NOCONNECTION when it has no
// point for eventIid, or the point's own answer.
HRESULT advise_nothrow(IUnknown* source, REFIID eventIid, IUnknown* sink, DWORD* cookie) noexcept;
HRESULT unadvise_nothrow(IUnknown* source, REFIID eventIid, DWORD cookie) noexcept;
// Throw EOleException on failure.
DWORD advise(IUnknown* source, REFIID eventIid, IUnknown* sink);
void unadvise(IUnknown* source, REFIID eventIid, DWORD cookie);

// One advised connection, unadvised when the holder is destroyed or reset (errors then are ignored: the source may
// already be shutting down). Holds a reference to the source.
class AdviseHolder {
public:
    AdviseHolder() noexcept = default;
    // Throws EOleException when advising fails.
    AdviseHolder(IUnknown* source, REFIID eventIid, IUnknown* sink);
    AdviseHolder(AdviseHolder&& other) noexcept;
    AdviseHolder& operator=(AdviseHolder&& other) noexcept;
    AdviseHolder(const AdviseHolder&) = delete;
    AdviseHolder& operator=(const AdviseHolder&) = delete;
    ~AdviseHolder() { reset(); }

    void reset() noexcept;
    DWORD cookie() const noexcept { return m_cookie; }
    explicit operator bool() const noexcept { return m_cookie != 0; }

private:
    ComPtr<IUnknown> m_source;
    IID m_iid = GUID_NULL;
    DWORD m_cookie = 0;
};

} // namespace com
