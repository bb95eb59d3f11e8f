/*
 * Implements both sides of COM connection points: the source's list of sinks per event interface,
 * and the client calls that connect and disconnect one. A client asks the source for its
 * container, finds the point for an interface, and trades a sink for a cookie that later ends the
 * connection. Points have no reference count of their own but use the container's, so holding a
 * point keeps the whole source object alive. Enumerators and sinks() work on copies that own
 * references, which keeps them valid while connections come and go.
 */
#include "platform/com/ConnectionPoint.h"

#include "platform/com/ComObject.h"
#include "platform/com/Safecall.h"

#include <algorithm>
#include <stdexcept>

namespace com {

namespace {

// Enumerators hand out snapshots: what was connected (or offered) when the enumerator was made. handOut gives
// the caller one item with a reference of its own.
template <class Interface, class Item, class Out, void (*handOut)(const Item&, Out&)>
class SnapshotEnumerator final : public ComObject<SnapshotEnumerator<Interface, Item, Out, handOut>, Interface> {
public:
    // The position never exceeds the number of items, which Next, Skip and Clone rely on.
    SnapshotEnumerator(std::vector<Item> items, std::size_t position) : m_items(std::move(items)), m_position(position)
    {
    }

    HRESULT Next(ULONG count, Out* items, ULONG* fetched) override
    {
        // Without fetched the caller could not learn of a short result, so it may be null only
        // when one item is asked for.
        if (!items || (!fetched && count != 1))
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_items.size())
            handOut(m_items[m_position++], items[n++]);
        if (fetched)
            *fetched = n;
        // With three items and position 2, Next(2) hands out one, sets fetched to 1 and returns
        // S_FALSE. A count of 0 gives S_OK.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const std::size_t left = m_items.size() - m_position;
        // Limited to what is left: with three items and position 1, Skip(5) moves to 3 and returns
        // S_FALSE.
        m_position += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        // Rewinds the same snapshot; later connections do not appear in it.
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** clone) override
    {
        if (!clone)
            return E_POINTER;
        // The clone gets its own copy of the items and starts at the current position. detach
        // passes the creation reference to the caller.
        return comGuard([&] { *clone = make<SnapshotEnumerator>(m_items, m_position).detach(); });
    }

private:
    std::vector<Item> m_items;
    std::size_t m_position;
};

// Holds its own reference, so a sink disconnected in the meantime stays alive as long as the
// enumerator does.
struct ConnectionEntry {
    DWORD cookie;
    ComPtr<IUnknown> sink;
};

void handOutConnection(const ConnectionEntry& entry, CONNECTDATA& out)
{
    out.dwCookie = entry.cookie;
    // copy_to adds a reference, which the receiver of the CONNECTDATA has to release.
    entry.sink.copy_to(&out.pUnk);
}

void handOutPoint(const ComPtr<IConnectionPoint>& point, IConnectionPoint*& out)
{
    point.copy_to(&out);
}

using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, ConnectionEntry, CONNECTDATA, handOutConnection>;
using PointEnumerator =
    SnapshotEnumerator<IEnumConnectionPoints, ComPtr<IConnectionPoint>, IConnectionPoint*, handOutPoint>;

} // namespace

// ---- ConnectionPoint ------------------------------------------------------------------------------------------

ConnectionPoint::ConnectionPoint(ConnectionPoints& owner, REFIID eventIid, Kind kind, SinkChanged onSinkChanged)
    : m_owner(owner), m_iid(eventIid), m_kind(kind), m_onSinkChanged(std::move(onSinkChanged))
{
}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // Other interfaces are refused, not passed on to the container: the point shares the
    // container's lifetime but has its own identity.
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef()
{
    return m_owner.container()->AddRef();
}

ULONG ConnectionPoint::Release()
{
    // This may destroy the container and this point with it, so no member may be used after the
    // call.
    return m_owner.container()->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container)
        return E_POINTER;
    // The reference the caller receives comes from the container's QueryInterface.
    return m_owner.container()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    // A Single point refuses a second sink until the first has been disconnected.
    if (m_kind == Kind::Single && !m_sinks.empty())
        return CONNECT_E_ADVISELIMIT;
    return comGuard([&]() -> HRESULT {
        ComPtr<IUnknown> events;
        // What is stored is the pointer for m_iid, although the holder is typed IUnknown. A sink
        // that does not offer the event interface is turned away before a cookie is used up.
        if (FAILED(sink->QueryInterface(m_iid, events.put_void())) || !events)
            return CONNECT_E_CANNOTCONNECT;
        const DWORD assigned = m_nextCookie++;
        m_sinks.push_back({assigned, events});
        *cookie = assigned;
        // Called after the sink is listed and the cookie written, so the callback already finds it
        // in sinks().
        if (m_onSinkChanged)
            m_onSinkChanged(events.get(), true);
        return S_OK;
    });
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    const auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Connection& c) { return c.cookie == cookie; });
    // Cookie 0 stands for "not connected" and is refused without regard to the list.
    if (cookie == 0 || it == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    // The sink stays alive until the notification has run.
    const ComPtr<IUnknown> sink = std::move(it->sink);
    // Removed before the callback, which therefore sees the list without this sink and may change
    // it, as the iterator is no longer used.
    m_sinks.erase(it);
    return comGuard([&] {
        if (m_onSinkChanged)
            m_onSinkChanged(sink.get(), false);
    });
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections)
        return E_POINTER;
    *connections = nullptr;
    return comGuard([&] {
        std::vector<ConnectionEntry> entries;
        for (const auto& c : m_sinks)
            entries.push_back({c.cookie, c.sink});
        *connections = make<ConnectionEnumerator>(std::move(entries), 0).detach();
    });
}

// The copies own references, so a sink that disconnects itself or another during a loop over the
// result neither disturbs the loop nor leaves a dangling pointer.
std::vector<ComPtr<IUnknown>> ConnectionPoint::sinks() const
{
    std::vector<ComPtr<IUnknown>> result;
    result.reserve(m_sinks.size());
    for (const auto& c : m_sinks)
        result.push_back(c.sink);
    return result;
}

// ---- ConnectionPoints -----------------------------------------------------------------------------------------

ConnectionPoints::ConnectionPoints(IUnknown* container) : m_container(container) {}

ConnectionPoints::~ConnectionPoints() = default;

ConnectionPoint& ConnectionPoints::add(REFIID eventIid, ConnectionPoint::Kind kind,
                                       ConnectionPoint::SinkChanged onSinkChanged)
{
    // find returns the first match, so a second point for the same interface could never be
    // reached.
    if (find(eventIid))
        throw std::invalid_argument("connection point added twice for one interface");
    // Each point is allocated separately, so the returned reference stays valid when the vector
    // grows.
    m_points.push_back(std::make_unique<ConnectionPoint>(*this, eventIid, kind, std::move(onSinkChanged)));
    return *m_points.back();
}

// Takes no reference; FindConnectionPoint adds one before handing the point out.
ConnectionPoint* ConnectionPoints::find(REFIID eventIid) const noexcept
{
    for (const auto& p : m_points)
        if (IsEqualGUID(p->eventIid(), eventIid))
            return p.get();
    return nullptr;
}

HRESULT ConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (!points)
        return E_POINTER;
    *points = nullptr;
    return comGuard([&] {
        std::vector<ComPtr<IConnectionPoint>> all;
        // Each holder's AddRef lands on the container, so the enumerator keeps the source alive.
        for (const auto& p : m_points)
            all.emplace_back(p.get());
        *points = make<PointEnumerator>(std::move(all), 0).detach();
    });
}

HRESULT ConnectionPoints::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    ConnectionPoint* found = find(riid);
    if (!found)
        return CONNECT_E_NOCONNECTION;
    found->AddRef();
    *point = found;
    return S_OK;
}

// ---- client helpers -------------------------------------------------------------------------------------------

namespace {

HRESULT findPoint(IUnknown* source, REFIID eventIid, ComPtr<IConnectionPoint>& point) noexcept
{
    if (!source)
        return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    if (FAILED(hr))
        return hr;
    // A source may report success and still deliver null; here and below that becomes an error, so
    // on success point is set.
    if (!container)
        return E_NOINTERFACE;
    hr = container->FindConnectionPoint(eventIid, point.put());
    if (SUCCEEDED(hr) && !point)
        return CONNECT_E_NOCONNECTION;
    return hr;
}

} // namespace

HRESULT advise_nothrow(IUnknown* source, REFIID eventIid, IUnknown* sink, DWORD* cookie) noexcept
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    ComPtr<IConnectionPoint> point;
    const HRESULT hr = findPoint(source, eventIid, point);
    if (FAILED(hr))
        return hr;
    return point->Advise(sink, cookie);
}

HRESULT unadvise_nothrow(IUnknown* source, REFIID eventIid, DWORD cookie) noexcept
{
    ComPtr<IConnectionPoint> point;
    const HRESULT hr = findPoint(source, eventIid, point);
    if (FAILED(hr))
        return hr;
    // Cookies belong to one point, so source and interface have to be those used for the
    // connection.
    return point->Unadvise(cookie);
}

DWORD advise(IUnknown* source, REFIID eventIid, IUnknown* sink)
{
    DWORD cookie = 0;
    OleCheck(advise_nothrow(source, eventIid, sink, &cookie));
    return cookie;
}

void unadvise(IUnknown* source, REFIID eventIid, DWORD cookie)
{
    OleCheck(unadvise_nothrow(source, eventIid, cookie));
}

// If advise throws, no holder comes into being and its reference to the source is released again.
AdviseHolder::AdviseHolder(IUnknown* source, REFIID eventIid, IUnknown* sink)
    : m_source(source), m_iid(eventIid), m_cookie(advise(source, eventIid, sink))
{
}

// The emptied holder keeps cookie 0, so just one of the two disconnects.
AdviseHolder::AdviseHolder(AdviseHolder&& other) noexcept
    : m_source(std::move(other.m_source)), m_iid(other.m_iid), m_cookie(std::exchange(other.m_cookie, 0))
{
}

AdviseHolder& AdviseHolder::operator=(AdviseHolder&& other) noexcept
{
    // Without this test a self-assignment would end its own connection.
    if (this != &other) {
        reset();
        m_source = std::move(other.m_source);
        m_iid = other.m_iid;
        m_cookie = std::exchange(other.m_cookie, 0);
    }
    return *this;
}

void AdviseHolder::reset() noexcept
{
    // A failure to disconnect is ignored, since this function cannot report it. The source is
    // released only afterwards, being needed to find the point; with both members cleared, a
    // second call does nothing.
    if (m_cookie && m_source)
        unadvise_nothrow(m_source.get(), m_iid, m_cookie);
    m_cookie = 0;
    m_source.reset();
}

} // namespace com
