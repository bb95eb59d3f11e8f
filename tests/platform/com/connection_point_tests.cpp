// The reusable connection point inside one process: advise and unadvise with several sinks, cookies, the limits
// and failures, enumeration, and the owner's lifetime.

#include "platform/com/com.h"

#include <gtest/gtest.h>

namespace {

// Tests connection points by wiring Sinks to a Source inside one process. The Source's constructor
// registers ITicks for many sinks and ISingle for one; INobodyFires is left unregistered so that
// it can be refused. A test connects through advise or an AdviseHolder, calls fire, then compares
// what the sinks recorded, their reference counts and the Source's change list. Live-instance
// counts belong to the class, not to a test, so the exact numbers expected here rely on earlier
// objects having been destroyed.
struct ITicks : IUnknown {
    virtual HRESULT Tick(LONG n) = 0;
};
COM_INTERFACE(ITicks, IUnknown, "{0E5F1A00-0000-4000-8000-000000000020}");
struct ISingle : IUnknown {};
COM_INTERFACE(ISingle, IUnknown, "{0E5F1A00-0000-4000-8000-000000000021}");
struct INobodyFires : IUnknown {};
COM_INTERFACE(INobodyFires, IUnknown, "{0E5F1A00-0000-4000-8000-000000000022}");

class Source final : public com::ComObject<Source, IConnectionPointContainer> {
public:
    Source()
    {
        // The callback gets true on connect and false on disconnect. It captures this, which is
        // valid because m_points is a member of the same Source.
        m_points.add(com::iidOf<ITicks>(), com::ConnectionPoint::Kind::Multiple,
                     [this](IUnknown* sink, bool connected) { changes.push_back({sink, connected}); });
        m_points.add(com::iidOf<ISingle>(), com::ConnectionPoint::Kind::Single);
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        return m_points.EnumConnectionPoints(points);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override
    {
        return m_points.FindConnectionPoint(riid, point);
    }
    // Relies on the constructor having added ITicks, since the result of find is used directly. A
    // failing HRESULT from a sink becomes an exception inside the callback.
    void fire(LONG n)
    {
        m_points.find(com::iidOf<ITicks>())->forEachSink<ITicks>([&](ITicks* t) { com::OleCheck(t->Tick(n)); });
    }

    // Plain addresses without a reference: compare them, but don't call through them once the sink
    // may be gone.
    std::vector<std::pair<IUnknown*, bool>> changes;

private:
    // Declared after changes and therefore destroyed before it, so the callback never outlives the
    // vector it appends to.
    com::ConnectionPoints m_points{unknown()};
};

// Implements both registered interfaces, so one object can connect at either point. That gives it
// two IUnknown bases, which is why the tests pass unknown() instead of converting the pointer.
class Sink final : public com::ComObject<Sink, ITicks, ISingle> {
public:
    HRESULT Tick(LONG n) override
    {
        received.push_back(n);
        // Runs after n is stored, so a hook that disconnects the sink still leaves the current
        // tick on record. An empty std::function would throw if called.
        if (onTick)
            onTick();
        return S_OK;
    }
    ULONG refs() const { return refCount(); }
    std::vector<LONG> received;
    std::function<void()> onTick;
};

TEST(ConnectionPoint, TwoSinksReceiveUntilEachUnadvises)
{
    auto source = com::make<Source>();
    auto first = com::make<Sink>();
    auto second = com::make<Sink>();

    const DWORD a = com::advise(source->unknown(), com::iidOf<ITicks>(), first->unknown());
    const DWORD b = com::advise(source->unknown(), com::iidOf<ITicks>(), second->unknown());
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, a);
    EXPECT_EQ(first->refs(), 2u) << "the point holds each sink";
    source->fire(1);

    com::unadvise(source->unknown(), com::iidOf<ITicks>(), a);
    EXPECT_EQ(first->refs(), 1u);
    source->fire(2);
    EXPECT_EQ(first->received, std::vector<LONG>({1}));
    EXPECT_EQ(second->received, std::vector<LONG>({1, 2}));

    // A cookie that is not connected (again, never, or 0) is refused.
    EXPECT_EQ(com::unadvise_nothrow(source->unknown(), com::iidOf<ITicks>(), a), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(com::unadvise_nothrow(source->unknown(), com::iidOf<ITicks>(), 12345), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(com::unadvise_nothrow(source->unknown(), com::iidOf<ITicks>(), 0), CONNECT_E_NOCONNECTION);

    // A new connection never reuses a cookie.
    const DWORD c = com::advise(source->unknown(), com::iidOf<ITicks>(), first->unknown());
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);

    // Connect first, connect second, disconnect first, connect first again: four entries, with the
    // removal at index 2. The three refused unadvise calls add none.
    ASSERT_EQ(source->changes.size(), 4u);
    EXPECT_TRUE(source->changes[0].second);
    EXPECT_FALSE(source->changes[2].second);
    EXPECT_EQ(source->changes[2].first, static_cast<ITicks*>(first.get())) << "told the sink's event interface";

    com::unadvise(source->unknown(), com::iidOf<ITicks>(), b);
    com::unadvise(source->unknown(), com::iidOf<ITicks>(), c);
    EXPECT_EQ(Sink::liveInstances(), 2);
    EXPECT_EQ(second->refs(), 1u);
}

TEST(ConnectionPoint, RefusesWhatItCannotConnect)
{
    auto source = com::make<Source>();
    auto sink = com::make<Sink>();
    // Starts nonzero so that the 0 checked below proves a refused advise writes the cookie.
    DWORD cookie = 99;
    EXPECT_EQ(com::advise_nothrow(source->unknown(), com::iidOf<INobodyFires>(), sink->unknown(), &cookie),
              CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cookie, 0u);

    // Has no ITicks, so the point exists but the sink can't serve it: a different error from the
    // missing point above.
    class Deaf final : public com::ComObject<Deaf, INobodyFires> {};
    auto deaf = com::make<Deaf>();
    EXPECT_EQ(com::advise_nothrow(source->unknown(), com::iidOf<ITicks>(), deaf->unknown(), &cookie),
              CONNECT_E_CANNOTCONNECT);

    ASSERT_EQ(com::advise_nothrow(source->unknown(), com::iidOf<ISingle>(), sink->unknown(), &cookie), S_OK);
    DWORD second = 0;
    // The limit counts connections, not distinct sinks: the same sink is refused a second time.
    EXPECT_EQ(com::advise_nothrow(source->unknown(), com::iidOf<ISingle>(), sink->unknown(), &second),
              CONNECT_E_ADVISELIMIT);
    com::unadvise(source->unknown(), com::iidOf<ISingle>(), cookie);

    EXPECT_EQ(com::advise_nothrow(sink->unknown(), com::iidOf<ITicks>(), sink->unknown(), &cookie), E_NOINTERFACE)
        << "an object without a container";
    try {
        com::advise(source->unknown(), com::iidOf<INobodyFires>(), sink->unknown());
        ADD_FAILURE() << "advise must throw";
    } catch (const com::EOleException& e) {
        EXPECT_EQ(e.code(), CONNECT_E_NOCONNECTION);
    }
}

TEST(ConnectionPoint, EnumeratesSnapshotsAndKeepsItsOwnerAlive)
{
    auto source = com::make<Source>();
    auto sinkA = com::make<Sink>();
    auto sinkB = com::make<Sink>();
    com::AdviseHolder holdA(source->unknown(), com::iidOf<ITicks>(), sinkA->unknown());
    com::AdviseHolder holdB(source->unknown(), com::iidOf<ITicks>(), sinkB->unknown());

    com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(source->FindConnectionPoint(com::iidOf<ITicks>(), point.put()), S_OK);
    com::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
    holdB.reset();  // the enumerator already holds its snapshot

    std::vector<DWORD> cookies;
    CONNECTDATA data;
    // COM allows a null fetched count only when one element is requested, as here. The loop ends
    // when Next returns S_FALSE.
    while (connections->Next(1, &data, nullptr) == S_OK) {
        com::ComPtr<IUnknown> sink;
        sink.attach(data.pUnk);  // Next handed over a reference
        cookies.push_back(data.dwCookie);
        EXPECT_TRUE(sink.try_query<ITicks>());
    }
    // Cookie 2 is holdB's, still listed although that connection was reset before the first Next.
    EXPECT_EQ(cookies, std::vector<DWORD>({holdA.cookie(), 2}));

    com::ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(source->EnumConnectionPoints(points.put()), S_OK);
    IConnectionPoint* fetched[3] = {};
    ULONG count = 0;
    // Asking for three when two points are registered gives S_FALSE with a count of 2, so the loop
    // below must go by count.
    EXPECT_EQ(points->Next(3, fetched, &count), S_FALSE);
    EXPECT_EQ(count, 2u);
    std::vector<com::ComPtr<IConnectionPoint>> owned(count);
    for (ULONG i = 0; i < count; ++i)
        owned[i].attach(fetched[i]);
    // These references have to go as well, because a held point would keep the Source alive past
    // the final check.
    owned.clear();

    com::ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.put()), S_OK);
    EXPECT_EQ(back.get(), static_cast<IConnectionPointContainer*>(source.get()));

    // The point keeps its owner alive after the owner's last outside reference goes.
    holdA.reset();
    // Everything else that might hold the Source is dropped first, leaving point as the one
    // reference that can explain the live instance.
    back.reset();
    connections.reset();
    points.reset();
    source.reset();
    EXPECT_EQ(Source::liveInstances(), 1);
    IID iid;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, com::iidOf<ITicks>());
    point.reset();
    EXPECT_EQ(Source::liveInstances(), 0);
    EXPECT_EQ(sinkA->refs(), 1u);
}

TEST(ConnectionPoint, ASinkMayUnadviseWhileBeingCalled)
{
    auto source = com::make<Source>();
    auto leaving = com::make<Sink>();
    auto staying = com::make<Sink>();
    const DWORD cookie = com::advise(source->unknown(), com::iidOf<ITicks>(), leaving->unknown());
    com::AdviseHolder stay(source->unknown(), com::iidOf<ITicks>(), staying->unknown());
    // The sink disconnects from inside its own Tick. It keeps the 1 it was just given and misses
    // the 2, while the other sink must still get both.
    leaving->onTick = [&] { com::unadvise(source->unknown(), com::iidOf<ITicks>(), cookie); };
    source->fire(1);
    source->fire(2);
    EXPECT_EQ(leaving->received, std::vector<LONG>({1}));
    EXPECT_EQ(staying->received, std::vector<LONG>({1, 2}));
}

} // namespace
