/*
 * Tests two things. The first is CCallbackRegistry, a table of 16 listener places in which a
 * handle is a place number plus one, given from the first free place; the tests cover how it
 * refuses a null listener or a full table, how Release checks a handle by range, how Notify walks
 * places in order while skipping one caller handle, and how a walk behaves when a listener changes
 * the table during its turn. The second is CCallbackHandles, which records each handle together
 * with the object and release member it was taken on, so that destroying it, ReleaseAll,
 * ReleaseFor or a move give each handle back at its own object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shared/CallbackRegistry.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/RegistryContract.h"

namespace {

// A listener that records who was called, in order, and can act during its turn.
struct LISTENER {
    // The number written to the log and returned by NotifyLog, so tests can tell listeners apart
    // by order.
    int nId = 0;
    // Call pushes through this pointer, so it must be set before any walk that calls Call;
    // NotifyLog never touches it.
    std::vector<int>* pLog = nullptr;
    // Runs after this listener's id is logged, so a listener that changes the registry during its
    // turn still shows in that walk's log.
    std::function<void()> fnDuring{};

    void Call()
    {
        pLog->push_back(nId);
        if (fnDuring)
            fnDuring();
    }
};

using Registry = CCallbackRegistry<LISTENER>;

// Collects listener ids in the order Notify visits them, leaving out the listener registered under
// skip; it never calls Call, so listeners here need no log.
std::vector<int> NotifyLog(const Registry& reg, uint32_t skip)
{
    std::vector<int> v;
    reg.Notify(skip, [&](LISTENER* p) { v.push_back(p->nId); });
    return v;
}

// For example, a, b and c get 1, 2 and 3; after 2 is released, d gets 2 and not 4.
TEST(CallbackRegistry, Add_GivesPlacePlusOne_InFirstFreePlace)
{
    Registry reg;
    LISTENER a, b, c, d;
    EXPECT_EQ(reg.Add(&a), 1u);
    EXPECT_EQ(reg.Add(&b), 2u);
    EXPECT_EQ(reg.Add(&c), 3u);
    ASSERT_TRUE(reg.Release(2));
    EXPECT_EQ(reg.Add(&d), 2u) << "a released place must be reused before later ones";
    EXPECT_EQ(reg.Get(2), &d);
}

// The steps every notifier's registry is checked with (RegistryContract.h), on the registry
// itself.
TEST(CallbackRegistry, FollowsTheRegistryContract)
{
    Registry reg;
    LISTENER a[17];
    for (int k = 0; k < 17; ++k)
        a[k].nId = k;
    // The contract's listener index k picks a[k], and a negative index passes a null listener;
    // handles travel as int64_t, and the notify step uses skip 0 so every listener is listed.
    ExpectRegistryContract({"CCallbackRegistry", [&](int k) { return reg.Add(k < 0 ? nullptr : &a[k]); },
                            [&](int64_t h) { return reg.Release(h); }, [&] { return NotifyLog(reg, 0); }});
}

TEST(CallbackRegistry, Add_NullListener_ReturnsZeroAndTakesNoPlace)
{
    Registry reg;
    // A null listener gets 0, the same answer a full table gives, and the table stays empty.
    EXPECT_EQ(reg.Add(nullptr), 0u);
    EXPECT_TRUE(reg.IsEmpty());
}

TEST(CallbackRegistry, FullTable_SeventeenthGetsZero_ReleasedPlaceIsTakenAgain)
{
    Registry reg;
    LISTENER a[17];
    // Sixteen places: i from 0 to 15 gets handles 1 to 16 in order.
    for (uint32_t i = 0; i < 16; ++i)
        ASSERT_EQ(reg.Add(&a[i]), i + 1);
    // The seventeenth listener is refused with 0 and the count stays at 16.
    EXPECT_EQ(reg.Add(&a[16]), 0u);
    EXPECT_EQ(reg.Count(), 16u);
    ASSERT_TRUE(reg.Release(9));
    // Place 9 is now the only free one, so the listener refused a moment ago gets handle 9.
    EXPECT_EQ(reg.Add(&a[16]), 9u);
}

// The table does not merge duplicates: each Add of the same pointer takes its own place and its
// own call.
TEST(CallbackRegistry, SameListenerTwice_HoldsTwoHandles_AndIsCalledTwice)
{
    Registry reg;
    std::vector<int> log;
    LISTENER a{7, &log};
    EXPECT_EQ(reg.Add(&a), 1u);
    EXPECT_EQ(reg.Add(&a), 2u);
    reg.NotifyAll([](LISTENER* p) { p->Call(); });
    EXPECT_EQ(log, (std::vector<int>{7, 7}));
    ASSERT_TRUE(reg.Release(1));
    log.clear();
    reg.NotifyAll([](LISTENER* p) { p->Call(); });
    EXPECT_EQ(log, (std::vector<int>{7})) << "releasing one handle must keep the other";
}

TEST(CallbackRegistry, Release_AnswersByHandleRangeOnly)
{
    struct CASE {
        const char* name;
        int64_t handle;
        bool expected;
    };
    const CASE cases[] = {
        {"zero", 0, false}, {"negative", -1, false}, {"seventeen", 17, false}, {"huge", 0x100000001LL, false},
        {"first", 1, true}, {"last", 16, true},      {"empty place", 5, true},
    };
    for (const CASE& c : cases) {
        Registry reg;
        LISTENER a;
        reg.Add(&a);
        EXPECT_EQ(reg.Release(c.handle), c.expected) << c.name;
        // Only handle 1 holds a, so only that case empties the table. Handle 5 is in range but
        // empty, so it answers true and the count stays 1. 0x100000001 is refused even though its
        // low 32 bits are 1, so the range check covers the full 64-bit value.
        EXPECT_EQ(reg.Count(), (c.expected && c.handle == 1) ? 0u : 1u) << c.name;
    }
}

TEST(CallbackRegistry, Release_Twice_IsTrueBothTimes)
{
    Registry reg;
    LISTENER a;
    const uint32_t h = reg.Add(&a);
    EXPECT_TRUE(reg.Release(h));
    // Releasing an already empty place in range still answers true.
    EXPECT_TRUE(reg.Release(h));
    EXPECT_TRUE(reg.IsEmpty());
}

TEST(CallbackRegistry, Notify_GoesInPlaceOrder_SkippingOnlyTheCallerHandle)
{
    Registry reg;
    LISTENER a[4] = {{10}, {20}, {30}, {40}};
    for (LISTENER& l : a)
        reg.Add(&l);
    // Now handles 1, 3 and 4 hold 10, 30 and 40, and place 2 is empty.
    reg.Release(2);  // a gap must not stop the walk

    struct CASE {
        const char* name;
        uint32_t skip;
        std::vector<int> expected;
    };
    const CASE cases[] = {
        {"handle 0 reaches every listener", 0, {10, 30, 40}},
        {"own handle is skipped", 3, {10, 40}},
        {"first handle skipped", 1, {30, 40}},
        {"empty place's handle skips nobody", 2, {10, 30, 40}},
        {"unknown handle skips nobody", 17, {10, 30, 40}},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(NotifyLog(reg, c.skip), c.expected) << c.name;
}

// Four listeners with ids 1 to 4 share m_vLog and hold handles 1 to 4; the tests set fnDuring on
// one of them to change m_Reg while NotifyAll walks.
class RegistryDuringNotify : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            m_a[i].nId = i + 1;
            m_a[i].pLog = &m_vLog;
            // The handles are kept so a fnDuring lambda can release one specific place.
            m_aHandle[i] = m_Reg.Add(&m_a[i]);
        }
    }
    void NotifyAll()
    {
        m_Reg.NotifyAll([](LISTENER* p) { p->Call(); });
    }

    Registry m_Reg;
    LISTENER m_a[4];
    uint32_t m_aHandle[4] = {};
    std::vector<int> m_vLog;
};

TEST_F(RegistryDuringNotify, ListenerReleasingItself_OthersStillCalled)
{
    // Listener 2 has already logged before it releases itself, so the first walk shows all four
    // and only the second walk drops 2.
    m_a[1].fnDuring = [this] { m_Reg.Release(m_aHandle[1]); };
    NotifyAll();
    EXPECT_EQ(m_vLog, (std::vector<int>{1, 2, 3, 4}));
    m_vLog.clear();
    NotifyAll();
    EXPECT_EQ(m_vLog, (std::vector<int>{1, 3, 4}));
}

TEST_F(RegistryDuringNotify, ListenerReleasingALaterOne_ThatOneIsNotCalled)
{
    // Listener 1 empties place 3 before the walk reaches it, so the walk reads the table as it is
    // when it gets to each place: 1, 2, 4.
    m_a[0].fnDuring = [this] { m_Reg.Release(m_aHandle[2]); };
    NotifyAll();
    EXPECT_EQ(m_vLog, (std::vector<int>{1, 2, 4}));
}

TEST_F(RegistryDuringNotify, ListenerReleasingEveryone_WalkEndsCleanly)
{
    // Clear runs inside listener 2's turn, so only 1 and 2 are logged and the walk goes no
    // further.
    m_a[1].fnDuring = [this] { m_Reg.Clear(); };
    NotifyAll();
    EXPECT_EQ(m_vLog, (std::vector<int>{1, 2}));
    EXPECT_TRUE(m_Reg.IsEmpty());
}

// Place 1 is freed first. Listener 3 then fills it during its turn, but the walk has already
// passed place 1, so late is not called this time: 2, 3, 4.
TEST_F(RegistryDuringNotify, ListenerRegisteringAnotherInAnEarlierPlace_WalkContinues)
{
    LISTENER late{9, &m_vLog};
    m_Reg.Release(m_aHandle[0]);
    m_a[2].fnDuring = [&] { EXPECT_EQ(m_Reg.Add(&late), 1u); };
    NotifyAll();
    EXPECT_EQ(m_vLog, (std::vector<int>{2, 3, 4}));
}

// ---------------------------------------------------------------------------- the holder

TEST(CallbackHandles, Destruction_ReleasesEachHandleAtTheObjectItWasTakenOn)
{
    // Each Register passes the object's setter, the listener and the object's release member, and
    // returns the handle the setter gave. When handles leaves scope, each handle must go back to
    // its own object's release member.
    CFakeVlParams unitA, unitB;
    CFakeVlInvent invent;
    struct PARLISTENER : IVlParCallback {
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override { return 0; }
    } listener;
    struct INVLISTENER : IVlInventCallback {
        tVlResult StatusChanged(const std::wstring&, VL_STATUS) override { return 0; }
        tVlResult InventoryChanged(uint32_t, INVENT_DESC*) override { return 0; }
    } invListener;

    // Taking place 1 on B first makes the holder's handle on B equal 2. This checks that the
    // destructor releases 2 on B and does not touch the outside place 1.
    unitB.SetVlParCallback(&listener);  // someone else's place 1 on B must survive
    {
        CCallbackHandles handles;
        EXPECT_EQ(handles.Register(&unitA, &IVlParams::SetVlParCallback, &listener,
                                   &IVlParams::ReleaseVlParCallback),
                  1u);
        EXPECT_EQ(handles.Register(&unitB, &IVlParams::SetVlParCallback, &listener,
                                   &IVlParams::ReleaseVlParCallback),
                  2u);
        EXPECT_EQ(handles.Register(&invent, &IVlInvent::SetInventCallback, &invListener,
                                   &IVlInvent::ReleaseInventCallback),
                  1u);
        EXPECT_EQ(handles.Count(), 3u);
        // HandleFor answers with the handle taken on that object: 2 on unitB.
        EXPECT_EQ(handles.HandleFor(&unitB), 2u);
    }
    EXPECT_TRUE(unitA.m_Listeners.IsEmpty());
    EXPECT_EQ(unitB.m_Listeners.Count(), 1u);
    EXPECT_EQ(unitB.m_Listeners.Get(1), &listener) << "a handle must be released where it was taken";
    EXPECT_TRUE(invent.m_Callbacks.IsEmpty());
}

TEST(CallbackHandles, RefusedRegistration_KeepsNothing)
{
    struct PARLISTENER : IVlParCallback {
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override { return 0; }
    } listener[17];
    CFakeVlParams unit;
    for (int i = 0; i < 16; ++i)
        unit.SetVlParCallback(&listener[i]);
    CCallbackHandles handles;
    // With all 16 places on unit taken, the setter gives 0, and a null object also gives 0; in
    // both cases the holder keeps no record.
    EXPECT_EQ(handles.Register(&unit, &IVlParams::SetVlParCallback, &listener[16],
                               &IVlParams::ReleaseVlParCallback),
              0u);
    EXPECT_EQ(handles.Register(static_cast<IVlParams*>(nullptr), &IVlParams::SetVlParCallback, &listener[16],
                               &IVlParams::ReleaseVlParCallback),
              0u);
    EXPECT_EQ(handles.Count(), 0u);
    // ReleaseAll after the refusals must leave all 16 outside listeners in place.
    handles.ReleaseAll();
    EXPECT_EQ(unit.m_Listeners.Count(), 16u) << "a refused registration must release nothing";
}

TEST(CallbackHandles, ReleaseFor_TouchesOnlyThatObject_ForgetForCallsNothing)
{
    struct PPMLISTENER : IPpmCallback {
        tVlResult PpmChanged(uint32_t, SPpmBuffer*) override { return 0; }
    } listener;
    CFakeVlParams unitA, unitB;
    CCallbackHandles handles;
    // Two registrations land on unitA's meter controller and one on unitB's, so ReleaseFor(unitA)
    // has two handles to give back.
    handles.Register(&unitA.Ppm(), &IPpmCntl::SetPpmCallback, &listener, &IPpmCntl::ReleasePpmCallback);
    handles.Register(&unitA.Ppm(), &IPpmCntl::SetPpmCallback, &listener, &IPpmCntl::ReleasePpmCallback);
    handles.Register(&unitB.Ppm(), &IPpmCntl::SetPpmCallback, &listener, &IPpmCntl::ReleasePpmCallback);

    EXPECT_EQ(handles.ReleaseFor(&unitA.Ppm()), 2u);
    EXPECT_TRUE(unitA.Ppm().m_Callbacks.IsEmpty());
    EXPECT_EQ(unitB.Ppm().m_Callbacks.Count(), 1u);

    // ForgetFor drops the record and returns how many it dropped, but never calls the release
    // member, so unitB keeps its callback.
    EXPECT_EQ(handles.ForgetFor(&unitB.Ppm()), 1u);
    EXPECT_EQ(handles.Count(), 0u);
    EXPECT_EQ(unitB.Ppm().m_Callbacks.Count(), 1u) << "forgetting must not call a gone object";
}

TEST(CallbackHandles, KeptHandle_IsReleasedLikeARegisteredOne)
{
    struct GRP : IVlInventParamCB {
        tVlResult InvParamChanged(SSerialInfo*, SDevInfo*, uint32_t, uint32_t, float, std::wstring*) override
        {
            return 0;
        }
    } listener;
    CFakeVlInvent invent;
    // The handle is taken outside the holder; Keep adopts it so it is released like a registered
    // one. Keep with handle 0 answers false and records nothing.
    const uint32_t h = invent.SetInventParamCallback(&listener);
    {
        CCallbackHandles handles;
        EXPECT_TRUE(handles.Keep(static_cast<IVlInventParam*>(&invent), h,
                                 &IVlInventParam::ReleaseInventParamCallback));
        EXPECT_FALSE(handles.Keep(static_cast<IVlInventParam*>(&invent), 0u,
                                  &IVlInventParam::ReleaseInventParamCallback));
        EXPECT_EQ(handles.Count(), 1u);
    }
    EXPECT_TRUE(invent.m_ParamCallbacks.IsEmpty());
}

TEST(CallbackHandles, Move_HandsTheHandlesOver_MovedFromReleasesNothing)
{
    struct PARLISTENER : IVlParCallback {
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override { return 0; }
    } listener;
    CFakeVlParams unit;
    CCallbackHandles outer;
    {
        CCallbackHandles inner;
        inner.Register(&unit, &IVlParams::SetVlParCallback, &listener, &IVlParams::ReleaseVlParCallback);
        // After the move, inner's destructor at the end of this scope releases nothing: the unit
        // still holds one listener until outer.ReleaseAll.
        outer = std::move(inner);
    }
    EXPECT_EQ(unit.m_Listeners.Count(), 1u);
    outer.ReleaseAll();
    EXPECT_TRUE(unit.m_Listeners.IsEmpty());
}

}  // namespace
