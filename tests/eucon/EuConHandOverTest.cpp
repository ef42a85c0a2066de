// Surface events from the client's thread to the main thread: one batch per turn of the main
// loop, superseded events dropped, switches of one array kept and marked, nothing lost while a
// batch is handled, and teardown while the client keeps sending.
#include <atomic>
#include <functional>
#include <thread>

#include "eucon/core/EuConNode.h"
#include "eucon/core/EuEventQueue.h"
#include "eucon/core/ExUtils.h"
#include "tests/eucon/EuConTestKit.h"

namespace {

// Member given for events of a fader, which has no members; the cases below expect such events to
// arrive in the handler with member 0.
constexpr uint32_t kNoMember = 0xFFFFFFFFu;

// A processor of the test's own: two faders (1, 2) and a switch array (3) of three switches,
// whose handler records what it is handed and can act while a batch is handled.
class CQueueProc : public EuProcessor {
public:
    // One handed record, copied, and the handler's flag; the array case expects it true for each
    // switch of one array except the last one in the batch.
    struct SHandled {
        MesPrimitiveCallback m_Rec;
        bool m_bFollowed = false;
    };

    explicit CQueueProc(CEuConNode* pNode, const char* pName = "Probe") : m_pNode(pNode)
    {
        SetPersistenceID(pName);
        ExUtils::InitFader(&m_Fader, 1, this, false, tEuString());
        ExUtils::InitFader(&m_Other, 2, this, false, tEuString());
        ExUtils::InitSoftKeyContainer(&m_Keys, 3, "Keys", this);
        // Each switch gets an integer table of the two values 0 and 1, so value indexes 0 and 1
        // are valid and the test's index 2 lies beyond it.
        for (EuControlSwitch& s : m_aKey) {
            uint32_t nIndex = 0;
            ExUtils::InitSoftKey(&s, "Key", nIndex, &m_Keys);
            s.GetPrimitive(0)->Initialize(ExUtils::kTypeInt, 2);
            s.GetPrimitive(0)->LoadValueTableInterpolated(0, 1);
        }
        // The handler keeps a copy of each record and then runs m_OnHandle, through which a test
        // can act in the middle of a batch.
        m_pQueue =
            std::make_unique<CEuEventQueue>(nullptr, EU_REC_MIX, 7, [this](MesPrimitiveCallback* p, bool b) {
                m_vHandled.push_back({*p, b});
                if (m_OnHandle)
                    m_OnHandle();
            });
        // Registration comes last, once the queue exists, because OnPrimitiveCallback records into
        // m_pQueue.
        pNode->RegisterProcessor(this);
    }
    ~CQueueProc() override
    {
        // Unregistering before the queue goes stops the node routing events into a destroyed
        // queue.
        m_pNode->UnregisterProcessor(this);
        m_pQueue.reset();
    }
    // Only records; handling happens later, on the main loop's turn.
    void OnPrimitiveCallback(tEVT e, uint32_t a, uint32_t c, uint32_t m, uint32_t p, EuPrimitiveControl* pp,
                             uint16_t v, void* d) override
    {
        m_pQueue->Record(e, a, c, m, p, pp, v, d);
    }
    std::vector<uint16_t> ValueIndexes() const
    {
        std::vector<uint16_t> v;
        for (const SHandled& h : m_vHandled)
            v.push_back(h.m_Rec.m_nValueIndex);
        return v;
    }

    CEuConNode* m_pNode;
    EuControlFader m_Fader, m_Other;
    EuControlSwitchArray m_Keys;
    EuControlSwitch m_aKey[3];
    std::unique_ptr<CEuEventQueue> m_pQueue;
    std::vector<SHandled> m_vHandled;
    std::function<void()> m_OnHandle;
};

class EuConHandOverTest : public EuConRootTest {
protected:
    void SetUp() override
    {
        EuConRootTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(m_pRoot->StartMon(true));
        // The probe hangs on the node of the running root, so SetUp must have started it first.
        m_pProbe = std::make_unique<CQueueProc>(Main()->Node());
    }
    void TearDown() override
    {
        // The probe goes first, while the node it unregisters from still exists.
        m_pProbe.reset();
        EuConRootTest::TearDown();
    }
    // (control, member, value index, followed) of what the probe handled.
    std::vector<std::tuple<uint32_t, uint32_t, uint16_t, bool>> Handled() const
    {
        std::vector<std::tuple<uint32_t, uint32_t, uint16_t, bool>> v;
        for (const auto& h : m_pProbe->m_vHandled)
            v.emplace_back(h.m_Rec.m_nControlId, h.m_Rec.m_nMemberId, h.m_Rec.m_nValueIndex, h.m_bFollowed);
        return v;
    }

    std::unique_ptr<CQueueProc> m_pProbe;
};

struct SInjected {
    uint32_t control;
    uint32_t member;
    uint16_t valueIndex;
};

struct SBatchCase {
    const char* name;
    std::vector<SInjected> events;
    std::vector<std::tuple<uint32_t, uint32_t, uint16_t, bool>> handled;
};

TEST_F(EuConHandOverTest, OneBatchKeepsWhatALaterEventDoesNotRepeat)
{
    std::vector<SInjected> tenMoves;
    for (uint16_t i = 1; i <= 10; ++i)
        tenMoves.push_back({1, kNoMember, i});
    const SBatchCase cases[] = {
        {"ten moves of one fader", tenMoves, {{1, 0, 10, false}}},
        {"press and release", {{3, 0, 1}, {3, 0, 0}}, {{3, 0, 0, false}}},
        {"three switches of one array",
         {{3, 0, 1}, {3, 1, 1}, {3, 2, 1}},
         {{3, 0, 1, true}, {3, 1, 1, true}, {3, 2, 1, false}}},
        {"two controls interleaved", {{1, kNoMember, 3}, {3, 1, 1}}, {{1, 0, 3, false}, {3, 1, 1, false}}},
        {"a switch pressed twice around another",
         {{3, 0, 1}, {3, 1, 1}, {3, 0, 0}},
         {{3, 1, 1, true}, {3, 0, 0, false}}},
    };
    for (const SBatchCase& c : cases) {
        // The probe lives across cases, so each case compares only the records added after its own
        // injections.
        const size_t nBefore = m_pProbe->m_vHandled.size();
        for (const SInjected& e : c.events)
            m_pClient->Inject("Probe", e.control, e.member, 0, e.valueIndex);
        // One turn of the loop hands over one batch: ten moves of fader 1 leave one record with
        // index 10; in the last case the press of switch 0 is dropped because its release follows,
        // and switch 1 is marked followed because switch 0 comes after it.
        Pump();
        auto v = Handled();
        v.erase(v.begin(), v.begin() + static_cast<long>(nBefore));
        EXPECT_EQ(v, c.handled) << c.name;
    }
}

TEST_F(EuConHandOverTest, TheHandlerReadsTheValueThePrimitiveHoldsNow)
{
    for (uint16_t i = 1; i <= 5; ++i)
        m_pClient->Inject("Probe", 1, kNoMember, 0, static_cast<uint16_t>(i * 20));
    // Five moves of 20 to 100 become one record whose primitive must now hold the value at index
    // 100.
    Pump();
    ASSERT_EQ(m_pProbe->m_vHandled.size(), 1u);
    EuPrimitiveControl* pPrim = m_pProbe->m_vHandled[0].m_Rec.m_pPrimitive;
    ASSERT_NE(pPrim, nullptr);
    double d = 0.0;
    ASSERT_EQ(pPrim->GetCurrentValue(d), EU_OK);
    double atIndex = 1.0;
    ASSERT_EQ(pPrim->GetValueAt(100, atIndex), EU_OK);
    EXPECT_EQ(d, atIndex);
}

TEST_F(EuConHandOverTest, AnEventArrivingWhileABatchIsHandledIsHandledNext)
{
    bool bInjected = false;
    m_pProbe->m_OnHandle = [&] {
        if (bInjected)
            return;
        bInjected = true;
        // Injected during handling of the first batch; it must come as a second batch rather than
        // be lost.
        m_pClient->Inject("Probe", 1, kNoMember, 0, 9);
        m_pClient->Flush();
    };
    m_pClient->Inject("Probe", 1, kNoMember, 0, 3);
    m_pClient->Flush();
    // Two turns are run: the batch with 3, then the batch with 9.
    EXPECT_EQ(m_pLoop->RunPending(), 2u);
    EXPECT_EQ(m_pProbe->ValueIndexes(), (std::vector<uint16_t>{3, 9}));
}

TEST_F(EuConHandOverTest, TeardownUnderAStreamOfEventsIsClean)
{
    std::atomic<bool> bStop{false};
    std::thread surface([&] {
        uint16_t n = 0;
        while (!bStop.load()) {
            // Events go to "Probe", to "Short", which exists only inside each round's scope, and
            // to another target, so that many arrive for processors that come and go.
            m_pClient->Inject("a17=2", 0, kNoMember, 0, static_cast<uint16_t>(n++ % 100));
            m_pClient->Inject("Probe", 3, n % 3, 0, static_cast<uint16_t>(n % 2));
            m_pClient->Inject("Probe", 2, kNoMember, 0, 1);
            m_pClient->Inject("Short", 1, kNoMember, 0, 1);
            std::this_thread::yield();
        }
    });
    // Teardown starts only once the stream flows.
    while (m_pClient->Delivered() < 50)
        std::this_thread::yield();
    // Forty rounds create and destroy "Short" and switch monitoring off on even rounds and on on
    // odd ones while events keep coming.
    for (int round = 0; round < 40; ++round) {
        {
            CQueueProc probe(Main()->Node(), "Short");
            m_pLoop->RunPending();
        }
        m_pLoop->RunPending();
        m_pRoot->StartMon(round % 2 != 0);
        m_pLoop->RunPending();
    }
    // The probe and the root are torn down while the thread still sends; it is stopped and joined
    // only afterwards.
    m_pProbe.reset();
    Stop();
    m_pLoop->RunPending();
    bStop = true;
    surface.join();
}

}  // namespace
