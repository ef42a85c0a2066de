// The serial link: framing and parsing of the unit's byte stream, heartbeats and the requests
// that follow them, properties, the link-state rules and the frames the adapter sends. The link
// writes through its port controller to a pseudo-terminal, whose far end the test reads.
#include <gtest/gtest.h>

#include "tests/unit_serial/LinkFixture.h"
#include "unit/object/VlParams.h"

namespace {

using SerialLinkTest = CLinkFixture;

TEST_F(SerialLinkTest, AHeartbeatSplitOverChunksIsAssembled)
{
    // The nine-byte heartbeat arrives in chunks of three: F0 7D 01, then three data bytes, then
    // the last two data bytes and F7.
    const tBytes hb = Heartbeat();
    EXPECT_EQ(m_Rig.Feed(tBytes(hb.begin(), hb.begin() + 3)), VL_OK);
    EXPECT_EQ(m_Rig.Feed(tBytes(hb.begin() + 3, hb.begin() + 6)), VL_OK);
    // After six of nine bytes no state may be reported yet, so nothing acts on a partial frame.
    EXPECT_TRUE(m_Rig.m_Log.m_vStates.empty());
    EXPECT_EQ(m_Rig.Feed(tBytes(hb.begin() + 6, hb.end())), VL_OK);
    // The reply is the four-byte answer followed by the five-byte Request(0), nine bytes in all.
    EXPECT_EQ(m_Rig.m_Pty.Read(9), Concat({kAnswer, Request(0)}));
    EXPECT_EQ(m_Rig.m_Log.m_vStates, (std::vector<UNIT_LINK_STATE>{ULS_SER_HEARTBEAT}));
}

TEST_F(SerialLinkTest, AHeartbeatOfTheWrongLengthIsRefused)
{
    // Six data bytes instead of five. The frame is read whole, so it is refused with
    // ULS_SER_MSG_ERROR rather than dropped.
    m_Rig.Feed({0xF0, 0x7D, 0x01, 1, 2, 3, 4, 5, 6, 0xF7});
    EXPECT_EQ(m_Rig.State(), ULS_SER_MSG_ERROR);
    EXPECT_TRUE(m_Rig.NothingSent());
}

TEST_F(SerialLinkTest, WithoutAStateListenerAHeartbeatCannotStartTheExchange)
{
    CUnitCom link;
    // Starting one byte in and taking seven bytes gives 7D 01 plus the five data bytes, leaving
    // out both F0 and F7.
    EXPECT_EQ(link.ReceiveHeart(Heartbeat().data() + 1, 7), VL_E_NOTREADY);
    EXPECT_EQ(link.StartCom(), VL_E_NOTREADY);
    // A null listener is refused outright, so the link can never hold an empty callback.
    EXPECT_EQ(link.SetDataCallback(nullptr), VL_E_POINTER);
}

TEST_F(SerialLinkTest, FirstPropertiesAskForTheRestInOrder)
{
    Introduce();
    EXPECT_EQ(m_Factory.m_nMade, 1);
    // The fixture's properties include module 0, so the factory sees a processor record.
    EXPECT_TRUE(m_Factory.m_bHadProcessor);
    // The facade has its table now.
    EXPECT_EQ(m_Rig.Link().VlParams()->GetNumberParams(), 188u);
    uint32_t count = 0;
    PROP_STRUCT* props = nullptr;
    ASSERT_TRUE(m_Rig.Link().VlParams()->GetGuiProperties(&count, &props));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(props[2].moduleId, 12);
    EXPECT_STREQ(props[2].name, "DAC 1");
    EXPECT_EQ(props[0].verMinor, 10);

    // Later properties reuse the adapter.
    m_Rig.Feed(Properties(kModules));
    // A second properties frame brings the same follow-up requests but makes no second adapter.
    EXPECT_EQ(m_Rig.m_Pty.Read(20), kAfterProps);
    EXPECT_EQ(m_Factory.m_nMade, 1);
}

TEST_F(SerialLinkTest, PropertiesWithoutAModelAreAProcessingError)
{
    // The factory is swapped for one that yields no model and restored before the checks.
    // Otherwise a failing expectation would not leave later tests without a real factory.
    CInitVersion::tFactory previous = CInitVersion::SetFactory([](PROP_STRUCT*) { return nullptr; });
    m_Rig.Feed(Heartbeat());
    m_Rig.Feed(Properties(kModules));
    CInitVersion::SetFactory(previous);
    // The heartbeat bit survives; the failed model only adds the error bit.
    EXPECT_EQ(m_Rig.State(), ULS_SER_HEARTBEAT | ULS_SER_MSG_ERROR);
    EXPECT_EQ(m_Rig.Link().VlParams()->GetNumberParams(), 0u);
}

TEST_F(SerialLinkTest, PropertiesOfTheWrongLengthAreRefused)
{
    // Two bytes cannot hold even the identity, so the direct call refuses them.
    static const uint8_t kShort[] = {0x7D, 0x03};
    EXPECT_EQ(m_Rig.Link().ReceiveProps(kShort, 2), VL_E_INVALIDARG);
    m_Rig.Feed({0xF0, 0x7D, 0x03, 0xF7});
    EXPECT_EQ(m_Rig.State(), ULS_SER_MSG_ERROR);
    // A broken record is refused too; nothing was made.
    m_Rig.Feed(Properties({{0, 1, 0, 4}}));
    EXPECT_EQ(m_Factory.m_nMade, 0);
    EXPECT_TRUE(m_Rig.NothingSent());
}

TEST_F(SerialLinkTest, PropertiesOfTheIdentityAloneAreTaken)
{
    m_Rig.Feed(Heartbeat());
    ASSERT_EQ(m_Rig.m_Pty.Read(9), Concat({kAnswer, Request(0)}));
    // An empty record list still carries the identity and the unused byte, which is enough to make
    // a model without a processor.
    m_Rig.Feed(Properties({}));
    EXPECT_EQ(m_Factory.m_nMade, 1);
    EXPECT_FALSE(m_Factory.m_bHadProcessor);
    EXPECT_EQ(m_Rig.State(), ULS_SER_HEARTBEAT | ULS_SER_PROPERTIES);
    EXPECT_EQ(m_Rig.m_Pty.Read(20), kAfterProps);
}

TEST_F(SerialLinkTest, AControlChangeIsThreeBytesWithoutRunningStatus)
{
    Introduce();
    // 0x41 follows a complete control change with no new status byte. Running status is not kept,
    // so it is not a second message.
    m_Rig.Feed({0xB2, 0x10, 0x40, 0x41});
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(Blocks()[0].kind, UNIT_DATA_CONTROL);
    EXPECT_EQ(Blocks()[0].bytes, (tBytes{0xB2, 0x10, 0x40}));
    // Split over chunks it still arrives whole.
    m_Rig.Feed({0xB0, 0x60});
    m_Rig.Feed({0x02});
    ASSERT_EQ(Blocks().size(), 2u);
    EXPECT_EQ(Blocks()[1].bytes, (tBytes{0xB0, 0x60, 0x02}));
}

TEST_F(SerialLinkTest, AStatusByteInsideAFrameDropsIt)
{
    // A status byte (0x90) inside F0…F7 makes the frame unreadable and it is dropped silently.
    // State stays 0, unlike a readable frame of the wrong length.
    m_Rig.Feed({0xF0, 0x7D, 0x01, 1, 0x90, 2, 3, 4, 5, 0xF7});
    EXPECT_EQ(m_Rig.State(), 0u);
    m_Rig.Feed(Heartbeat());
    EXPECT_EQ(m_Rig.State(), ULS_SER_HEARTBEAT);
}

TEST_F(SerialLinkTest, ABodyOf511BytesIsProcessedAndOf512Dropped)
{
    // A heartbeat frame is only refused when it was read: refusal sets 0x100.
    tBytes body511 = {0xF0, 0x7D, 0x01};
    // F0 7D 01, then 509 zeros, then F7 gives 511 bytes between the delimiters. The copy gets one
    // more zero before F7, giving 512.
    body511.insert(body511.end(), 509, 0x00);
    body511.push_back(0xF7);
    tBytes body512 = body511;
    body512.insert(body512.end() - 1, 0x00);

    m_Rig.Feed(body512);
    // Dropped unread, so no error bit is set.
    EXPECT_EQ(m_Rig.State(), 0u);
    m_Rig.Feed(body511);
    // Read, then refused as a heartbeat of the wrong length.
    EXPECT_EQ(m_Rig.State(), ULS_SER_MSG_ERROR);
}

TEST_F(SerialLinkTest, AMalformedFrameSkipsOnlyItself)
{
    // F0 F7 cannot be read; the heartbeat behind it in the same chunk still counts.
    EXPECT_EQ(m_Rig.Feed(Concat({{0xF0, 0xF7}, Heartbeat()})), VL_E_INVALIDARG);
    EXPECT_EQ(m_Rig.State(), ULS_SER_HEARTBEAT);
    EXPECT_EQ(m_Rig.Feed({0xF0, 0x7D, 0xF7}), VL_E_INVALIDARG);
    EXPECT_EQ(m_Rig.Feed({}), VL_OK);
    // A non-zero length with a null buffer is a pointer error; zero bytes with null is accepted.
    EXPECT_EQ(m_Rig.Link().Process(1, nullptr), VL_E_POINTER);
    EXPECT_EQ(m_Rig.Link().Process(0, nullptr), VL_OK);
}

TEST_F(SerialLinkTest, TwoHeartbeatsOfAnotherUnitInARowDiscardTheAdapter)
{
    Introduce();
    // A heartbeat with another identity. One alone, between own heartbeats, keeps the adapter.
    const tBytes other = Heartbeat(9, 9, 9, 9);
    m_Rig.Feed(other);
    m_Rig.Feed(Heartbeat());
    m_Rig.Feed(other);
    EXPECT_EQ(m_Rig.Link().VlParams()->GetNumberParams(), 188u);  // one at a time: kept
    // Each of the three heartbeats gets a four-byte answer, twelve bytes, and no request.
    EXPECT_EQ(m_Rig.m_Pty.Read(12), Concat({kAnswer, kAnswer, kAnswer}));

    // The second foreign heartbeat in a row drops the adapter and empties the facade's table.
    m_Rig.Feed(other);
    EXPECT_EQ(m_Rig.Link().Adapter(), nullptr);
    EXPECT_EQ(m_Rig.Link().VlParams()->GetNumberParams(), 0u);
    EXPECT_EQ(m_Rig.m_Pty.Read(4), kAnswer);
    // The next heartbeat is the first of a new unit: it starts the exchange.
    m_Rig.Feed(other);
    EXPECT_EQ(m_Rig.m_Pty.Read(9), Concat({kAnswer, Request(0)}));
}

TEST_F(SerialLinkTest, HeartbeatDataReachTheAdapter)
{
    Introduce();
    m_Rig.Feed(Heartbeat(1, 2, 3, 4, 42));
    ASSERT_FALSE(Blocks().empty());
    EXPECT_EQ(Blocks().back().kind, UNIT_DATA_HEARTBEAT);
    EXPECT_EQ(Blocks().back().bytes, (tBytes{1, 2, 3, 4, 42}));
    uint32_t index = 0;
    // The unit-id parameter takes the heartbeat's fifth data byte, here 42.
    ASSERT_EQ(m_Rig.Link().VlParams()->GetParamIndex(kIdUnitId, 0, &index), PR_DONE);
    float value = 0;
    EXPECT_EQ(m_Rig.Link().VlParams()->GetParam(index, &value, nullptr), PR_DONE);
    EXPECT_EQ(value, 42.0f);
}

TEST_F(SerialLinkTest, PresetNameAndConfigurationReachTheAdapter)
{
    // Without an adapter they are refused.
    EXPECT_EQ(m_Rig.Link().ReceivePreset(Frame(4, {1}).data() + 1, 3), VL_E_FAIL);
    m_Rig.Feed(Frame(4, tBytes(kPresetSize, 1)));
    EXPECT_EQ(m_Rig.State(), ULS_SER_MSG_ERROR);

    Introduce();
    m_Rig.Feed(Frame(4, tBytes(kPresetSize, 2)));
    // A preset accepted by the adapter brings the link to ULS_READY.
    EXPECT_EQ(m_Rig.State(), ULS_READY);
    m_Rig.Feed(Frame(7, {'S', 't', 'u', 'd', 'i', 'o', 0, 0, 0, 0, 0, 0}));
    m_Rig.Feed(Frame(7, {'s', 'h', 'o', 'r', 't'}));  // not 12 characters: refused
    m_Rig.Feed(Frame(9, {0, 1, 2, 3, 4, 2, 5, 6, 7, 8}));
    m_Rig.Feed(Frame(9, {0, 1, 2}));  // not whole entries: refused
    // Only the accepted frames become blocks: one preset, one 12-character name and one 10-byte
    // configuration. The two refused frames add nothing.
    ASSERT_EQ(Blocks().size(), 3u);
    EXPECT_EQ(Blocks()[0].kind, UNIT_DATA_PRESET);
    EXPECT_EQ(Blocks()[0].bytes.size(), kPresetSize);
    EXPECT_EQ(Blocks()[1].kind, UNIT_DATA_MESSAGE);
    EXPECT_EQ(Blocks()[2].kind, UNIT_DATA_CONFIG);
    EXPECT_EQ(Blocks()[2].bytes.size(), 10u);
    EXPECT_EQ(m_Rig.State(), ULS_READY);  // names and configuration leave the state alone
}

TEST_F(SerialLinkTest, StateRules)
{
    struct SCase {
        UNIT_LINK_STATE from;
        UNIT_MESSAGE kind;
        uint32_t value;
        UNIT_LINK_STATE to;
    };
    // Read from the rows: UM_SET 0 clears everything. Setting 1, 2 or 4 keeps the lower of those
    // bits and 0x10000, and drops 0x100 and 0x1000. Other single bits are added, but 0x10000 and
    // multi-bit values are ignored. Clearing 1 also clears 2 and 4. UM_LOST, UM_NOT_RESPONDING and
    // UM_NO_ANSWER each add 0x10000.
    const SCase kCases[] = {
        {0x10107, UM_SET, 0, 0},
        {0x11107, UM_SET, 1, 0x10001},
        {0x00107, UM_SET, 1, 0x1},
        {0x101, UM_SET, 2, 0x3},
        {0x103, UM_SET, 4, 0x7},
        {0x1, UM_SET, 0x100, 0x101},
        {0x1, UM_SET, 0x200, 0x201},
        {0x7, UM_SET, 0x1000, 0x1007},
        {0x7, UM_SET, 0x10000000, 0x10000007},
        {0x7, UM_SET, 0x300, 0x7},  // not a single bit: nothing
        {0x7, UM_SET, 0x10000, 0x7},
        {0x1107, UM_CLEAR, 1, 0x1100},
        {0x1107, UM_CLEAR, 0x1000, 0x107},
        {0x1107, UM_CLEAR, 4, 0x1103},
        {0x10000007, UM_CLEAR, 0x10000000, 0x7},
        {0x7, UM_CLEAR, 0x300, 0x7},
        {0x7, UM_LOST, 0, 0x10007},
        {0x7, UM_NOT_RESPONDING, 9, 0x10007},
        {0x7, UM_NO_ANSWER, 0, 0x10007},
        {0x7, 6, 0, 0x7},
        {0x7, -1, 0, 0x7},
    };
    for (const SCase& c : kCases) {
        // Reach "from" through the rules themselves: clear all, then set bit by bit.
        m_Rig.Link().UpdateState(UM_SET, 0);
        // The loop ends once the bit shifts out of 32 bits and becomes zero.
        for (uint32_t bit = 1; bit; bit <<= 1)
            if (c.from & bit)
                m_Rig.Link().UpdateState(bit == ULS_NOT_RESPONDING ? UM_LOST : UM_SET, bit);
        ASSERT_EQ(m_Rig.State(), c.from);
        // The log is emptied so that only the change made by this case is counted.
        m_Rig.m_Log.m_vStates.clear();
        const tVlResult r = m_Rig.Link().UpdateState(c.kind, c.value);
        // Every message kind above 5 is expected to fail.
        EXPECT_EQ(r, c.kind > 5 ? VL_E_FAIL : VL_OK) << c.kind;
        EXPECT_EQ(m_Rig.State(), c.to) << std::hex << c.from << " kind " << c.kind << " value " << c.value;
        // Only a change is reported.
        EXPECT_EQ(m_Rig.m_Log.m_vStates.size(), c.to == c.from ? 0u : 1u);
    }
}

TEST_F(SerialLinkTest, AdapterDataGoOutFramed)
{
    uint8_t cc[3] = {0x01, 0x60, 0x02};
    EXPECT_TRUE(m_Rig.Link().SendData(UNIT_DATA_CONTROL, cc, 3));
    // The first byte is folded into the status as a channel: 0xB0 | 0x01 gives B1.
    EXPECT_EQ(m_Rig.m_Pty.Read(3), (tBytes{0xB1, 0x60, 0x02}));
    EXPECT_FALSE(m_Rig.Link().SendData(UNIT_DATA_CONTROL, cc, 2));
    EXPECT_FALSE(m_Rig.Link().SendData(UNIT_DATA_CONTROL, nullptr, 3));

    uint8_t name[12] = {'A', 'B', 'C'};
    EXPECT_TRUE(m_Rig.Link().SendData(UNIT_DATA_MESSAGE, name, 12));
    // Command 8 framing a 12-byte name: 3 header bytes, 12 bytes and F7 make 16 bytes.
    EXPECT_EQ(m_Rig.m_Pty.Read(16), Frame(8, tBytes(name, name + 12)));
    EXPECT_FALSE(m_Rig.Link().SendData(UNIT_DATA_MESSAGE, name, 11));

    uint8_t config[5] = {2, 1, 2, 3, 4};
    EXPECT_TRUE(m_Rig.Link().SendData(UNIT_DATA_CONFIG, config, 5));
    EXPECT_EQ(m_Rig.m_Pty.Read(9), Frame(10, tBytes(config, config + 5)));

    EXPECT_TRUE(m_Rig.Link().SendData(UNIT_DATA_HEARTBEAT, config, 5));
    EXPECT_TRUE(m_Rig.Link().SendData(7, config, 5));
    // Heartbeat data and kind 7 are accepted but put nothing on the wire, so the marker is read
    // first.
    EXPECT_TRUE(m_Rig.NothingSent());

    uint8_t preset[3] = {7, 8, 9};
    EXPECT_TRUE(m_Rig.Link().SendData(UNIT_DATA_PRESET, preset, 3));
    EXPECT_EQ(m_Rig.m_Pty.Read(7), Frame(5, {7, 8, 9}));
    // Sending a preset marks the link as downloading.
    EXPECT_EQ(m_Rig.State(), ULS_SER_DOWNLOAD);

    m_Rig.Link().ConfStat(false);
    // ConfStat toggles only ULS_INVALID_UNIT and leaves the download bit in place.
    EXPECT_EQ(m_Rig.State(), ULS_SER_DOWNLOAD | ULS_INVALID_UNIT);
    m_Rig.Link().ConfStat(true);
    EXPECT_EQ(m_Rig.State(), ULS_SER_DOWNLOAD);
}

TEST_F(SerialLinkTest, TheParameterFollowsTheLinkThroughTheFacadeAndIsRefused)
{
    Introduce();
    m_Rig.Feed(Frame(4, tBytes(kPresetSize, 0)));
    ASSERT_EQ(m_Rig.State(), ULS_READY);
    uint32_t index = 0;
    ASSERT_EQ(m_Rig.Link().VlParams()->GetParamIndex(kPidEnablePropPage, 0, &index), PR_DONE);
    float value = 0;
    // The value is read through m_pLast rather than the link's facade. It still holds its default
    // after the link reached ULS_READY.
    EXPECT_EQ(m_Factory.m_pLast->GetParam(index, &value, nullptr), PR_DONE);
    EXPECT_EQ(value, 2.0f);  // its default: the facade kept the link's request away
}

}  // namespace
