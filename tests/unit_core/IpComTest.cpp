// The network transport object: what leaves through the send function (unbuffered, buffered
// in 1458-byte chunks, nested and scoped levels), the received-bytes contract of RxMsg, the
// link-state relay and the routing of unit operations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "unit/adapter/KALOAdapt.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"

namespace {

// Owns one CIpCom; Connect installs a send function that records every chunk and its start pointer
// and answers m_nSendResult.
class Transport : public ::testing::Test {
protected:
    void Connect()
    {
        m_IpCom.SetSendCallback([this](const char* pBytes, int nCount) {
            // The raw pointer is kept so a test can tell whether TxMsg handed on the caller's own
            // buffer.
            m_vPointers.push_back(pBytes);
            m_vChunks.emplace_back(pBytes, static_cast<size_t>(nCount));
            return m_nSendResult;
        });
    }
    std::vector<size_t> ChunkSizes() const
    {
        std::vector<size_t> sizes;
        for (const std::string& c : m_vChunks)
            sizes.push_back(c.size());
        return sizes;
    }
    // All chunks joined in send order, to compare with everything the test passed to TxMsg.
    std::string AllSent() const { return std::accumulate(m_vChunks.begin(), m_vChunks.end(), std::string()); }
    tVlResult Tx(const std::string& bytes)
    {
        return m_IpCom.TxMsg(bytes.data(), static_cast<int>(bytes.size()));
    }
    // n bytes of a recognisable pattern, starting at seed.
    static std::string Pattern(size_t n, char seed)
    {
        std::string s(n, '\0');
        // Bytes cycle through 23 values from seed: seed 'A' gives 'A'..'W' and repeats, and each
        // message gets the next seed, so lost, doubled or reordered bytes change the joined
        // string.
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(seed + i % 23);
        return s;
    }

    CIpCom m_IpCom{L"KALO"};
    std::vector<std::string> m_vChunks;
    std::vector<const char*> m_vPointers;
    tVlResult m_nSendResult = VL_OK;
};

TEST_F(Transport, TxMsg_BeforeSendFunctionIsDroppedForGood)
{
    // Without a send function TxMsg answers VL_E_POINTER and keeps nothing, so connecting later
    // and stopping the level sends no chunk.
    EXPECT_EQ(Tx("%sidentify,1\r"), VL_E_POINTER);
    m_IpCom.StartBuffering();
    EXPECT_EQ(Tx("%sidentify,0\r"), VL_E_POINTER) << "buffering keeps nothing either";
    Connect();
    m_IpCom.StopBuffering();
    EXPECT_TRUE(m_vChunks.empty());
}

TEST_F(Transport, TxMsg_UnbufferedPassesTheCallersBytesAndResult)
{
    Connect();
    const std::string msg = "?gdevid\r";
    EXPECT_EQ(Tx(msg), VL_OK);
    ASSERT_EQ(m_vChunks.size(), 1u);
    EXPECT_EQ(m_vChunks[0], msg);
    EXPECT_EQ(m_vPointers[0], msg.data()) << "unbuffered sending copies nothing";
    // Any result of the send function comes back from TxMsg unchanged.
    m_nSendResult = 0x80000068;
    EXPECT_EQ(Tx(msg), 0x80000068u);
}

TEST_F(Transport, TxMsg_RefusesNegativeCounts)
{
    Connect();
    // A negative count or a null buffer is refused before anything reaches the send function.
    EXPECT_EQ(m_IpCom.TxMsg("abc", -1), VL_E_INVALIDARG);
    EXPECT_EQ(m_IpCom.TxMsg(nullptr, 4), VL_E_INVALIDARG);
    EXPECT_TRUE(m_vChunks.empty());
}

TEST_F(Transport, Buffering_LeavesInFullChunksAndOneShorterLast)
{
    struct CASE {
        const char* name;
        std::vector<size_t> messages;
        std::vector<size_t> whileOpen;  // chunk sizes sent before the stop
        std::vector<size_t> atStop;     // chunk sizes the stop adds
    };
    // A 1458-byte chunk leaves only once more than 1458 bytes are pending; the rest waits for the
    // stop. Example for 700, 700, 700, 2000: the third message makes 2100 pending, so 1458 leaves
    // and 642 stay; the fourth makes 2642, so 1458 leaves and 1184 wait for the stop. Likewise
    // 5000 gives three chunks while open and 5000 - 4374 = 626 at the stop.
    const CASE cases[] = {
        {"1000 + 1000", {1000, 1000}, {1458}, {542}},
        {"small messages wait for the stop", {10, 20, 30}, {}, {60}},
        {"exactly 1458 waits for the stop", {1458}, {}, {1458}},
        {"1459 sends one chunk at once", {1459}, {1458}, {1}},
        {"one large message in several chunks", {5000}, {1458, 1458, 1458}, {626}},
        {"chunk boundaries inside the third and fourth messages",
         {700, 700, 700, 2000},
         {1458, 1458},
         {1184}},
        {"nothing sent, nothing at the stop", {}, {}, {}},
    };
    Connect();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // One CIpCom serves every case, so each case also shows that the previous stop left
        // nothing pending.
        m_vChunks.clear();
        std::string expected;
        m_IpCom.StartBuffering();
        char seed = 'A';
        for (size_t n : c.messages) {
            const std::string msg = Pattern(n, seed++);
            expected += msg;
            EXPECT_EQ(Tx(msg), VL_OK);
        }
        EXPECT_EQ(ChunkSizes(), c.whileOpen);
        m_IpCom.StopBuffering();
        // The full send sequence is the chunks sent while open followed by those the stop adds.
        std::vector<size_t> all = c.whileOpen;
        all.insert(all.end(), c.atStop.begin(), c.atStop.end());
        EXPECT_EQ(ChunkSizes(), all);
        EXPECT_EQ(AllSent(), expected) << "bytes lost, doubled or reordered";
    }
}

TEST_F(Transport, Buffering_SendFailuresAreNotReported)
{
    Connect();
    m_nSendResult = VL_E_FAIL;
    m_IpCom.StartBuffering();
    // While buffering, TxMsg answers VL_OK even though the send function fails, and all 3000 bytes
    // are still handed to it.
    EXPECT_EQ(Tx(Pattern(3000, 'a')), VL_OK);
    m_IpCom.StopBuffering();
    EXPECT_EQ(AllSent().size(), 3000u);
}

TEST_F(Transport, Buffering_NestsAndOnlyTheOutermostStopSends)
{
    Connect();
    m_IpCom.StartBuffering();
    // Two starts need two stops; the inner stop sends nothing, and both messages leave as one
    // chunk at the outer stop.
    m_IpCom.StartBuffering();
    Tx("?gdevid\r");
    m_IpCom.StopBuffering();
    EXPECT_TRUE(m_vChunks.empty());
    Tx("?ghwconf,2\r");
    m_IpCom.StopBuffering();
    EXPECT_EQ(m_vChunks, (std::vector<std::string>{"?gdevid\r?ghwconf,2\r"}));
}

TEST_F(Transport, Buffering_StopWithoutOpenLevelChangesNothing)
{
    Connect();
    // A stop at level zero is ignored, so the next start/stop pair buffers normally and TxMsg
    // afterwards sends at once.
    m_IpCom.StopBuffering();
    m_IpCom.StartBuffering();
    Tx("a\r");
    EXPECT_TRUE(m_vChunks.empty()) << "a stray stop must not leave the counter below zero";
    m_IpCom.StopBuffering();
    EXPECT_EQ(ChunkSizes(), (std::vector<size_t>{2}));
    Tx("b\r");
    EXPECT_EQ(ChunkSizes(), (std::vector<size_t>{2, 2})) << "unbuffered again";
}

TEST_F(Transport, ScopedBuffering_CopiesKeepTheLevelOpen)
{
    Connect();
    auto guard = m_IpCom.StartScopedBuffering();
    ASSERT_NE(guard, nullptr);
    // The guard is shared: the level stays open until the last copy is released.
    auto copy = guard;
    Tx("?gswver,2\r");
    guard.reset();
    EXPECT_TRUE(m_vChunks.empty());
    Tx("?gswver,3\r");
    copy.reset();
    EXPECT_EQ(m_vChunks, (std::vector<std::string>{"?gswver,2\r?gswver,3\r"}));
}

TEST_F(Transport, ScopedBuffering_NestsInsideAnOpenLevel)
{
    Connect();
    m_IpCom.StartBuffering();
    {
        // A scoped level ending inside a manual level does not flush; only the manual stop sends.
        auto guard = m_IpCom.StartScopedBuffering();
        Tx("x\r");
    }
    EXPECT_TRUE(m_vChunks.empty());
    m_IpCom.StopBuffering();
    EXPECT_EQ(ChunkSizes(), (std::vector<size_t>{2}));
}

// Records each link state it is given and answers the scripted m_nResult.
class CLinkListener : public IDataCallback {
public:
    std::vector<UNIT_LINK_STATE> m_vStates;
    tVlResult m_nResult = VL_OK;
    tVlResult StateChanged(UNIT_LINK_STATE linkState) override
    {
        m_vStates.push_back(linkState);
        return m_nResult;
    }
};

TEST_F(Transport, LinkState_RelayedToTheOneRegisteredCallback)
{
    IDataCallback& relay = m_IpCom;
    // With no callback registered the relay answers VL_E_NOTREADY.
    EXPECT_EQ(relay.StateChanged(ULS_READY), VL_E_NOTREADY);

    CLinkListener first, second;
    second.m_nResult = 0x55;
    EXPECT_EQ(m_IpCom.SetDataCallback(&first), VL_OK);
    // A null registration is refused and leaves the first listener registered, as the next
    // StateChanged shows.
    EXPECT_EQ(m_IpCom.SetDataCallback(nullptr), VL_E_POINTER);
    EXPECT_EQ(relay.StateChanged(ULS_LINK_UP), VL_OK);
    EXPECT_EQ(first.m_vStates, (std::vector<UNIT_LINK_STATE>{ULS_LINK_UP}));

    // Registering again replaces the first listener rather than adding one, and the relay returns
    // the listener's own result.
    EXPECT_EQ(m_IpCom.SetDataCallback(&second), VL_OK);
    EXPECT_EQ(relay.StateChanged(ULS_NOT_RESPONDING | ULS_READY), 0x55u);
    EXPECT_EQ(first.m_vStates.size(), 1u);
    // Combined flags reach the listener as the single word they were passed as.
    EXPECT_EQ(second.m_vStates, (std::vector<UNIT_LINK_STATE>{0x10007}));
}

TEST_F(Transport, LinkState_AdapterReportsOnlyChanges)
{
    CLinkListener listener;
    m_IpCom.SetDataCallback(&listener);
    CKALOAdapt& adapter = *m_IpCom.Adapter();
    // The adapter starts link-up; a word equal to the stored one is not reported again.
    adapter.SetLinkState(ULS_LINK_UP | ULS_CONFIG_DONE);
    adapter.SetLinkState(ULS_LINK_UP | ULS_CONFIG_DONE);
    adapter.SetLinkState(ULS_READY);
    EXPECT_EQ(listener.m_vStates, (std::vector<UNIT_LINK_STATE>{ULS_LINK_UP | ULS_CONFIG_DONE, ULS_READY}));
}

// consumed is the count RxMsg returns for the caller to drop from the front of its buffer.
struct RX_CASE {
    const char* name;
    std::string bytes;
    bool meter;
    int consumed;
    int nulAt;  // where the CR became NUL, -1 none
};

TEST_F(Transport, RxMsg_TellsTheCallerHowManyBytesToDrop)
{
    // Noise before the start character is dropped with the message: "xx:gdevid,0,5\r" is 2 + 12 =
    // 14 bytes, CR at 13. Without a complete message only the noise is reported, 4 for
    // "\n\nxy:gdev", or 0. With the meter flag set the answer is 0 and no byte is changed, even
    // for text-looking input.
    const RX_CASE cases[] = {
        {"one complete message and part of the next", ":gdevid,0,5\r:gsw", false, 12, 11},
        {"noise before a complete message goes with it", "xx:gdevid,0,5\r", false, 14, 13},
        {"noise before an incomplete message", "\n\nxy:gdev", false, 4, -1},
        {"an incomplete message waits", ":gdevid,0", false, 0, -1},
        {"bytes without a start character wait", "hello", false, 0, -1},
        {"an unknown word is still consumed", "?nosuchword\r", false, 12, 11},
        {"a refused reply is consumed", ":gdevid,3\r", false, 10, 9},
        {"a meter datagram is taken whole", std::string("\0\0\0\x07\x01\0\0\0\x10\xF0\xFF\0", 12), true, 0,
         -1},
        {"a meter datagram that looks like text", ":gdevid,0,5\r", true, 0, -1},
    };
    Connect();
    for (const RX_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = c.bytes;
        const std::string before = buffer;
        EXPECT_EQ(m_IpCom.RxMsg(buffer.data(), static_cast<int>(buffer.size()), c.meter), c.consumed);
        // Only the CR ending the consumed message becomes NUL; every other CR must be left as it
        // was.
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (static_cast<int>(i) == c.nulAt) {
                EXPECT_EQ(buffer[i], '\0') << "the CR was not replaced";
            } else if (before[i] == '\r') {
                EXPECT_EQ(buffer[i], '\r') << "a CR past the first message was touched";
            }
        }
    }
    EXPECT_TRUE(m_vChunks.empty()) << "nothing here asks for an answer";
}

TEST_F(Transport, RxMsg_CallerLoopDrainsTwoMessagesAndKeepsTheRest)
{
    std::string buffer = "junk:gdevid,0,5\r!gswver,0,2\r:gsw";
    std::vector<int> results;
    for (;;) {
        // Each call reports the bytes ahead of and including the first complete message: 4 junk +
        // 12, then 12, then 0 for the partial ":gsw".
        const int n = m_IpCom.RxMsg(buffer.data(), static_cast<int>(buffer.size()), false);
        results.push_back(n);
        if (n == 0)
            break;
        buffer.erase(0, static_cast<size_t>(n));
    }
    EXPECT_EQ(results, (std::vector<int>{16, 12, 0}));
    EXPECT_EQ(buffer, ":gsw");
}

TEST_F(Transport, RxMsg_EmptyInputWaits)
{
    char byte = ':';
    // A zero count or a null buffer consumes nothing.
    EXPECT_EQ(m_IpCom.RxMsg(&byte, 0, false), 0);
    EXPECT_EQ(m_IpCom.RxMsg(nullptr, 5, false), 0);
}

TEST_F(Transport, RxMsg_UnitProbeIsEchoedAtOnce)
{
    Connect();
    std::string probe = "?aliverequest\r";
    // The probe is consumed whole, 14 bytes, and its answer is sent as one chunk during RxMsg.
    EXPECT_EQ(m_IpCom.RxMsg(probe.data(), static_cast<int>(probe.size()), false), 14);
    EXPECT_EQ(m_vChunks, (std::vector<std::string>{":aliverequest,0\r"}));
}

TEST_F(Transport, UnitOperations_ReachTheAdapterThroughTheFacade)
{
    // Whatever the adapter answers, the facade must answer the same and not "no transport".
    CVlParams& params = *m_IpCom.VlParams();
    CKALOAdapt& adapter = *m_IpCom.Adapter();
    // Every pair is evaluated without a send function, so both sides fail the same way; the facade
    // must not substitute its own code.
    const std::pair<tVlResult, tVlResult> pairs[] = {
        {params.RestoreDefaults(), adapter.ClearSettings()},
        {params.Synchronize(true), adapter.Resync(true)},
        {params.Restart(true), adapter.Restart(true)},
        {params.Reload(false), adapter.Reload(false)},
        {params.Identify(1), adapter.Identify(1)},
        {params.SetNetwork(0, false, L"10.0.0.5", L"255.255.255.0", L"10.0.0.1", L""),
         adapter.SetNetwork(0, false, L"10.0.0.5", L"255.255.255.0", L"10.0.0.1", L"")},
    };
    for (const auto& [viaFacade, direct] : pairs)
        EXPECT_EQ(viaFacade, direct);
    // Connected, the operation leaves as the adapter's own bytes.
    Connect();
    // Once connected, the facade's Identify leaves as one unbuffered chunk.
    EXPECT_EQ(params.Identify(1), VL_OK);
    EXPECT_EQ(m_vChunks, (std::vector<std::string>{"&sidentify,1\r"}));
}

TEST_F(Transport, Construction_WiresFacadeAndAdapter)
{
    CVlParams& params = *m_IpCom.VlParams();
    // The facade's link is the transport itself and its meter control is the adapter.
    EXPECT_EQ(params.Link(), static_cast<IUnitLink*>(&m_IpCom));
    EXPECT_EQ(params.GetPpmCntl(), static_cast<IPpmCntl*>(m_IpCom.Adapter()));
    EXPECT_EQ(params.GetNumberParams(), m_IpCom.Adapter()->GetNumberParams());
    EXPECT_EQ(m_IpCom.Adapter()->DeviceType(), L"KALO");
}

TEST(KaloAdapterMeters, ChannelRangeAndPortAreChecked)
{
    CIpCom ipcom(L"KALO");
    IPpmCntl* ppm = ipcom.VlParams()->GetPpmCntl();
    ASSERT_NE(ppm, nullptr);
    EXPECT_EQ(ppm->SetPpmPort(L"127.0.0.1", 5000), VL_OK);
    EXPECT_EQ(ipcom.Adapter()->PpmHost(), L"127.0.0.1");
    EXPECT_EQ(ipcom.Adapter()->PpmPort(), 5000u);
    // Channel 0 being disabled and channel 2049 being enabled are both refused.
    EXPECT_EQ(ppm->EnaPpmChan(false, 0), VL_E_INVALIDARG);
    EXPECT_EQ(ppm->EnaPpmChan(true, 2049), VL_E_INVALIDARG);
    struct CPpm : IPpmCallback {
        tVlResult PpmChanged(uint32_t, SPpmBuffer*) override { return VL_OK; }
    } listener;
    // A null callback gets handle 0 and registration fails; real ones get 1, 2, and so on.
    EXPECT_EQ(ppm->SetPpmCallback(nullptr), 0u);
    EXPECT_EQ(ppm->SetPpmCallback(&listener), 1u);
    EXPECT_EQ(ppm->SetPpmCallback(&listener), 2u);
    EXPECT_FALSE(ppm->ReleasePpmCallback(0));
    // Releasing handle 1 frees it for the next registration, while handle 0 releases nothing.
    EXPECT_TRUE(ppm->ReleasePpmCallback(1));
    EXPECT_EQ(ppm->SetPpmCallback(&listener), 1u);
}

}  // namespace
