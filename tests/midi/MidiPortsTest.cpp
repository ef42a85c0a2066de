// The port objects over the loopback service: bytes from the reader thread reach the mapper on
// the main thread in order, the 2048-byte input queue and its overflow, packets on the way out,
// and teardown while input keeps arriving.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midi/MidiCom.h"
#include "tests/midi/MidiTestKit.h"
#include "tests/support/WaitUntil.h"

namespace {

// Two sources and one destination. m_idOther exists so input from a source that is not bound can
// be shown to be dropped.
class MidiPorts : public MidiFixture {
protected:
    void SetUp() override
    {
        MidiFixture::SetUp();
        m_idKeys = m_pBus->AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
        m_idOther = m_pBus->AddEndpoint("Other", "Out", MIDI_ENDPOINT_SOURCE);
        m_idSynth = m_pBus->AddEndpoint("Synth", "In", MIDI_ENDPOINT_DESTINATION);
    }
    // Builds a fresh root and binds Keys as input and Synth as output. The teardown test calls
    // this again each round after destroying the previous root.
    void BindBoth()
    {
        MakeRoot();
        ASSERT_EQ(m_pRoot->SetMidiInputID(m_idKeys, false), VL_OK);
        ASSERT_EQ(m_pRoot->SetMidiOutputID(m_idSynth, false), VL_OK);
    }

    int32_t m_idKeys = 0;
    int32_t m_idOther = 0;
    int32_t m_idSynth = 0;
};

// The channel is masked to its low four bits and ORed into 0xB0; for example, channel 3 gives
// status 0xB3.
std::vector<uint8_t> ControlChange(uint8_t nChannel, uint8_t nController, uint8_t nValue)
{
    return {static_cast<uint8_t>(0xB0 | (nChannel & 0x0F)), nController, nValue};
}

TEST_F(MidiPorts, InputBytes_ReachMapperOnMainThreadInOrder)
{
    BindBoth();
    std::vector<uint8_t> vExpected;
    // 200 messages make 600 bytes, drained every 50 messages. The queue never nears its limit, and
    // order must hold across the separate hand-overs.
    for (int i = 0; i < 200; ++i) {
        const std::vector<uint8_t> cc =
            ControlChange(static_cast<uint8_t>(i % 16), 9, static_cast<uint8_t>(i % 128));
        vExpected.insert(vExpected.end(), cc.begin(), cc.end());
        m_pBus->Feed(m_idKeys, cc);
        if (i % 50 == 0)
            DeliverInput();
    }
    DeliverInput();
    EXPECT_EQ(m_pPTools->m_vIn, vExpected);
}

TEST_F(MidiPorts, PacketsArrivingWhileMainThreadIsBusy_ComeInOnePieceEachOnce)
{
    BindBoth();
    // All three packets are queued before anything drains. One DeliverInput hands them over as a
    // single 13-byte piece, so packet boundaries are not kept on the way in.
    m_pBus->FeedPackets(m_idKeys,
                        {{0x90, 0x07, 0x7F}, {0xF0, 0x00, 0x00, 0x66, 0x17, 0x00, 0xF7}, {0xB3, 0x09, 0x0A}});
    DeliverInput();
    ASSERT_EQ(m_pPTools->m_vPieces.size(), 1u);
    EXPECT_EQ(m_pPTools->m_vPieces[0], (std::vector<uint8_t>{0x90, 0x07, 0x7F, 0xF0, 0x00, 0x00, 0x66, 0x17,
                                                             0x00, 0xF7, 0xB3, 0x09, 0x0A}));
    // Running posted work again finds the queue already taken, so no second piece appears.
    m_pLoop->RunPending();
    EXPECT_EQ(m_pPTools->m_vPieces.size(), 1u);  // nothing is handed over twice
}

TEST_F(MidiPorts, InputFromSourcesOtherThanTheBoundOne_IsDropped)
{
    BindBoth();
    m_pBus->Feed(m_idOther, {0xB0, 0x01, 0x02});
    DeliverInput();
    EXPECT_TRUE(m_pPTools->m_vIn.empty());

    // After a rebind only the new source counts.
    ASSERT_EQ(m_pRoot->SetMidiInputID(m_idOther, false), VL_OK);
    m_pBus->Feed(m_idKeys, {0xB0, 0x03, 0x04});
    m_pBus->Feed(m_idOther, {0xB0, 0x05, 0x06});
    DeliverInput();
    EXPECT_EQ(m_pPTools->m_vIn, (std::vector<uint8_t>{0xB0, 0x05, 0x06}));
}

TEST_F(MidiPorts, QueueOverflow_DropsEverythingQueuedUntilFurtherData)
{
    BindBoth();
    m_pBus->Feed(m_idKeys, std::vector<uint8_t>(2000, 0x11));
    m_pBus->Feed(m_idKeys, std::vector<uint8_t>(100, 0x22));  // 48 fit, then the queue is full
    // Overflow discards the whole queue, including the 2000 bytes that fit earlier, so the mapper
    // receives nothing.
    DeliverInput();
    EXPECT_TRUE(m_pPTools->m_vIn.empty());

    // The next feed starts from an empty queue and is handed over normally.
    m_pBus->Feed(m_idKeys, {0xB0, 0x09, 0x0A});
    DeliverInput();
    EXPECT_EQ(m_pPTools->m_vIn, (std::vector<uint8_t>{0xB0, 0x09, 0x0A}));
}

TEST_F(MidiPorts, QueueFilledExactly_IsHandedOverWhole)
{
    BindBoth();
    // Exactly 2048 bytes fill the queue without overflowing it; only bytes beyond that count
    // trigger the discard.
    m_pBus->Feed(m_idKeys, std::vector<uint8_t>(2048, 0x33));
    DeliverInput();
    EXPECT_EQ(m_pPTools->m_vIn.size(), 2048u);
}

TEST_F(MidiPorts, QueueInData_ArgumentChecks)
{
    // An uninitialized CMidiInput rejects null data with a non-zero count and accepts a zero
    // count. It refuses a null Initialize argument, and GetDeviceId with a null output returns -1.
    CMidiInput input;
    const unsigned char b = 0x90;
    EXPECT_EQ(input.QueueInData(1, nullptr), 0x80004003u);
    EXPECT_EQ(input.QueueInData(0, &b), VL_OK);
    EXPECT_EQ(input.Initialize(nullptr), 0x80004003u);
    EXPECT_EQ(input.GetDeviceId(nullptr), -1);
}

struct SEND_CASE {
    const char* name;
    uint32_t count;
    std::vector<size_t> packets;
};

class MidiSend : public MidiPorts, public ::testing::WithParamInterface<SEND_CASE> {};

TEST_P(MidiSend, QueueOutData_SplitsIntoPacketsOfAtMost256Bytes)
{
    const SEND_CASE& c = GetParam();
    BindBoth();
    // Byte i is i & 0x7F, so the joined comparison catches lost, doubled or reordered bytes within
    // each 128-byte run.
    std::vector<uint8_t> vBytes(c.count);
    for (uint32_t i = 0; i < c.count; ++i)
        vBytes[i] = static_cast<uint8_t>(i & 0x7F);
    // Sent is read right after the call with no delivery step, so QueueOutData must send before it
    // returns.
    EXPECT_EQ(Engine()->QueueOutData(c.count, vBytes.data()), VL_OK);
    const std::vector<std::vector<uint8_t>> vSent = m_pBus->Sent(m_idSynth);
    std::vector<size_t> vSizes;
    std::vector<uint8_t> vJoined;
    for (const std::vector<uint8_t>& p : vSent) {
        vSizes.push_back(p.size());
        vJoined.insert(vJoined.end(), p.begin(), p.end());
    }
    EXPECT_EQ(vSizes, c.packets);
    EXPECT_EQ(vJoined, vBytes);
}

// Packets are cut at 256 bytes: 257 gives 256 and 1, 600 gives 256, 256 and 88, and 0 sends no
// packet at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiSend,
    ::testing::Values(SEND_CASE{"Nothing", 0, {}}, SEND_CASE{"OneByte", 1, {1}},
                      SEND_CASE{"DisplayLine", 63, {63}}, SEND_CASE{"ExactlyOnePacket", 256, {256}},
                      SEND_CASE{"OneOver", 257, {256, 1}}, SEND_CASE{"SeveralPackets", 600, {256, 256, 88}}),
    [](const ::testing::TestParamInfo<SEND_CASE>& info) { return std::string(info.param.name); });

// Output is unbound at the start and again after rebinding to -1. Sends succeed in both states,
// yet nothing is recorded.
TEST_F(MidiPorts, SendingWhileUnbound_SendsNothingAndSucceeds)
{
    MakeRoot();
    unsigned char aBytes[3] = {0xB0, 0x20, 0x01};
    EXPECT_EQ(Engine()->QueueOutData(3, aBytes), VL_OK);
    ASSERT_EQ(m_pRoot->SetMidiOutputID(m_idSynth, false), VL_OK);
    ASSERT_EQ(m_pRoot->SetMidiOutputID(-1, false), VL_OK);
    EXPECT_EQ(Engine()->QueueOutData(3, aBytes), VL_OK);
    EXPECT_TRUE(m_pBus->Sent(m_idSynth).empty());
    Engine()->ProcMessage(3, 0, 0);  // draining an empty output queue sends nothing either
    EXPECT_TRUE(m_pBus->Sent(m_idSynth).empty());
}

TEST_F(MidiPorts, ProcMessageOne_TakesQueuedInput)
{
    BindBoth();
    m_pBus->Feed(m_idKeys, {0xB0, 0x09, 0x0A});
    ASSERT_TRUE(m_pBus->WaitDelivered());
    // WaitDelivered makes sure the bytes are queued first. ProcMessage with 1 then takes them
    // synchronously, without the main loop.
    Engine()->ProcMessage(1, 0, 0);
    EXPECT_EQ(m_pPTools->m_vIn, (std::vector<uint8_t>{0xB0, 0x09, 0x0A}));
    m_pLoop->RunPending();  // the pending hand-over finds an empty queue
    EXPECT_EQ(m_pPTools->m_vPieces.size(), 1u);
}

// Input keeps arriving from another thread while the root is terminated, rebound and
// destroyed: nothing may touch the engine after it is gone (run under AddressSanitizer).
TEST_F(MidiPorts, TeardownUnderContinuousInput_IsClean)
{
    // The feeder captures the bus pointer and a copy of the ID, not the fixture. The bus stays
    // alive across rounds while the roots come and go.
    std::atomic<bool> bStop{false};
    const int32_t idKeys = m_idKeys;
    CLoopbackMidiBus* pBus = m_pBus.get();
    std::thread feeder([&bStop, pBus, idKeys] {
        uint8_t n = 0;
        while (!bStop.load()) {
            pBus->Feed(idKeys, {0xB0, 0x09, static_cast<uint8_t>(n++ & 0x7F)});
            if (n % 64 == 0)
                pBus->WaitDelivered();  // keeps the feed queue bounded
        }
    });
    // Each round builds a root and waits until input reaches its mapper. It may then rebind and
    // terminate, destroys the root, and runs work posted before the destruction.
    for (int round = 0; round < 20; ++round) {
        BindBoth();
        ASSERT_TRUE(WaitUntil([this] {
            m_pLoop->RunPending();
            return !m_pPTools->m_vIn.empty();
        }));
        if (round % 2 == 0) {
            ASSERT_EQ(m_pRoot->SetMidiInputID(m_idKeys, false), VL_OK);  // rebind under traffic
        }
        if (round % 3 == 0)
            m_pRoot->Terminate();
        m_pRoot.reset();
        m_pLoop->RunPending();  // performs posted before the teardown find nothing alive
        // These mapper pointers belonged to the destroyed root, so they are cleared before the
        // next round builds new ones.
        m_pPTools = nullptr;
        m_pC4 = nullptr;
    }
    bStop.store(true);
    feeder.join();
}

// The real main loop instead of the hand-driven one: the reader's signal crosses threads
// through the Qt event loop.
TEST(MidiPortsOnQtLoop, InputBytes_ReachMapperThroughTheEventLoopInOrder)
{
    CLoopbackMidiBus bus;
    const int32_t idKeys = bus.AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    CFakeVlInvent invent;
    CRecordingMapper* pMapper = nullptr;
    MIDI_ENGINE_ENV env;
    env.fnOpenClient = [&bus](const std::string& sName) { return bus.CreateClient(sName); };
    // Every mode gets a recording mapper. The ProTools one is remembered because the test expects
    // input to reach it without any mode being chosen.
    env.fnCreateMapper = [&pMapper](MIDI_COMP_MODE eMode) -> IMidiMapper* {
        auto* p = new CRecordingMapper(eMode);
        if (eMode == MIDI_COMP_PROTOOLS_PRE)
            pMapper = p;
        return p;
    };
    auto pRoot = std::make_unique<CMidiMasterImpl>(env);
    ASSERT_TRUE(pRoot->Initialize(&invent, nullptr));
    ASSERT_EQ(pRoot->SetMidiInputID(idKeys, false), VL_OK);

    std::vector<uint8_t> vExpected;
    // 3000 messages make 9000 bytes. Controller is i % 120 and value is i / 120, which stays below
    // 25.
    for (int i = 0; i < 3000; ++i) {
        const uint8_t aMsg[3] = {0xB0, static_cast<uint8_t>(i % 120), static_cast<uint8_t>((i / 120) & 0x7F)};
        vExpected.insert(vExpected.end(), aMsg, aMsg + 3);
    }
    // The feeder stays at most 1500 bytes ahead of the mapper so the 2048-byte queue never
    // overflows; the main thread publishes how far the mapper got.
    std::atomic<size_t> nConsumed{0};
    std::thread feeder([&bus, &nConsumed, idKeys, &vExpected] {
        for (size_t i = 0; i < vExpected.size(); i += 3) {
            // The difference can be negative when the mapper is ahead, hence the signed casts.
            while (static_cast<long>(i) - static_cast<long>(nConsumed.load()) > 1500)
                std::this_thread::yield();
            bus.Feed(idKeys, {vExpected[i], vExpected[i + 1], vExpected[i + 2]});
        }
    });
    const bool bAll = WaitUntil([&] {
        // Each poll on the main thread publishes the mapper's progress, which lets the feeder
        // continue.
        nConsumed.store(pMapper->m_vIn.size());
        return pMapper->m_vIn.size() >= vExpected.size();
    });
    // On timeout the feeder is released so join does not hang waiting for progress that will never
    // come.
    if (!bAll)
        nConsumed.store(vExpected.size());  // release the feeder
    feeder.join();
    EXPECT_TRUE(bAll);
    EXPECT_EQ(pMapper->m_vIn, vExpected);
    pRoot.reset();
}

}  // namespace
