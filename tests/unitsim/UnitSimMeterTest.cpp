// Meter streams: the set-up conversation and the datagrams, decoded here by the test's own few
// lines (big-endian stream id, N index bytes, little-endian value words from 4 * (2 + N / 4)).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/unitsim/UnitSimTestLink.h"

namespace {

// Holds one decoded meter datagram: the stream id, the index bytes in their order on the wire and
// one value word per index byte.
struct SDecoded {
    uint32_t streamId = 0;
    std::vector<uint8_t> index;
    std::vector<uint32_t> words;
};

// Decodes a datagram laid out as a big-endian stream id in bytes 0 to 3, the index count n in byte
// 4 and n index bytes from byte 5, then n little-endian words from byte 4 * (2 + n / 4). For n = 1
// the words start at byte 8, for n = 3 also at 8, and for n = 4 at 12. The whole datagram is that
// offset plus 4 * n bytes. std::string::at throws std::out_of_range when the datagram is shorter
// than its count claims.
SDecoded Decode(const std::string& d)
{
    SDecoded out;
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(d.at(i)); };
    out.streamId = uint32_t(byte(0)) << 24 | uint32_t(byte(1)) << 16 | uint32_t(byte(2)) << 8 | byte(3);
    const std::size_t n = byte(4);
    for (std::size_t j = 0; j < n; ++j)
        out.index.push_back(byte(5 + j));
    // Integer division: each further four index bytes move the first value word on by one word.
    const std::size_t at = 4 * (2 + n / 4);
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t p = at + 4 * j;
        out.words.push_back(uint32_t(byte(p)) | uint32_t(byte(p + 1)) << 8 | uint32_t(byte(p + 2)) << 16 |
                            uint32_t(byte(p + 3)) << 24);
    }
    return out;
}

// Reads a signed 12-bit level in sixteenths of a dB. Shifting the field to the top of the word and
// back sign-extends it, so 0x010 gives 1.0, 0xFFF gives -0.0625 and 0x800 gives -128.0.
float Packed(uint32_t bits12)
{
    const int32_t v = static_cast<int32_t>(bits12 << 20) >> 20;
    return static_cast<float>(v) / 16.0f;
}

// Reads the low 16 bits as a signed level in 1/256 dB steps, for example 0xF980 gives -6.5;
// callers shift right by 16 to read the upper half.
float Sixteen(uint32_t bits16)
{
    return static_cast<float>(static_cast<int16_t>(bits16)) / 256.0f;
}

class Meters : public ::testing::Test {
protected:
    // Sets up one unit with the given meter interval (0 means datagrams only come from
    // SendMetersNow) and first stream id, then opens the text connection that CreateStream uses.
    void StartUnit(int intervalMs, uint32_t firstId = 1)
    {
        SUnitSimConfig cfg;
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.meterIntervalMs = intervalMs;
        cfg.firstStreamId = firstId;
        m_Sim.AddUnit(cfg);
        ASSERT_EQ(m_Sim.Start(), VL_OK);
        ASSERT_TRUE(m_Client.Connect("127.0.0.1", m_Sim.GetTcpPort(0)));
    }
    // gppmid, sppmcreate, channels, sppmenable: as the library sends them.
    void CreateStream(uint32_t id, uint32_t max, bool sixteen, const std::vector<std::string>& channels)
    {
        // The id offered by gppmid has to be the one the caller passes, or the create below names
        // another stream.
        ASSERT_TRUE(m_Client.Send("?gppmid\r"));
        EXPECT_EQ(m_Client.Next(), ":gppmid,0," + std::to_string(id));
        const std::string create = "&sppmcreate,'127.0.0.1'," + std::to_string(m_Listener.Port()) + "," +
                                   std::to_string(id) + "," + std::to_string(max) + ",33," +
                                   (sixteen ? "2" : "0");
        ASSERT_TRUE(m_Client.Send(create + "\r"));
        // The reply repeats every parameter after the 11-character "&sppmcreate" prefix, with ",0"
        // for success inserted after the word.
        EXPECT_EQ(m_Client.Next(), ":sppmcreate,0" + create.substr(11));
        for (const std::string& ch : channels) {
            ASSERT_TRUE(m_Client.Send(ch + "\r"));
            // Turns "&sppmchn,7,1,5" into the expected ":sppmchn,0,7,1,5": the word without '&',
            // then ",0", then the parameters from the first comma.
            EXPECT_EQ(m_Client.Next(), ":" + ch.substr(1, ch.find(',') - 1) + ",0" + ch.substr(ch.find(',')));
        }
        const std::string enable = "&sppmenable," + std::to_string(id) + ",1";
        ASSERT_TRUE(m_Client.Send(enable + "\r"));
        EXPECT_EQ(m_Client.Next(), ":sppmenable,0," + std::to_string(id) + ",1");
    }

    // The unit is told this port in sppmcreate, so every meter datagram in these tests arrives
    // here.
    CTestUdp m_Listener{"127.0.0.1"};
    CUnitSim m_Sim;
    CTestTcp m_Client;
};

TEST_F(Meters, PackedDatagramOfTheExampleStream)
{
    StartUnit(0, 7);
    CreateStream(7, 64, false, {"&sppmchn,7,1,5", "&sppmchn,7,2,6"});
    m_Sim.SetMeterLevel(0, 5, 1.0f, 0.0f);
    m_Sim.SetMeterLevel(0, 6, -0.0625f, 0.0f);
    m_Sim.SendMetersNow(0);
    auto d = m_Listener.Receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->from, "127.0.0.1");
    // Stream 7 and one index byte 0. The word 0x00FFF010 holds 0x010 (1.0, channel 5) in the low
    // 12 bits and 0xFFF (-0.0625, channel 6) in the next 12.
    EXPECT_EQ(d->data, std::string("\x00\x00\x00\x07\x01\x00\x00\x00\x10\xF0\xFF\x00", 12));
}

struct SLayoutCase {
    const char* label;
    bool sixteen;
    uint32_t max;
};

class MeterLayouts : public Meters, public ::testing::WithParamInterface<SLayoutCase> {};

// Channels in slots 1, 2 and 6 of one stream; each level comes back in its slot.
TEST_P(MeterLayouts, LevelsDecodeToTheirSlots)
{
    const SLayoutCase& c = GetParam();
    StartUnit(0);
    CreateStream(1, c.max, c.sixteen, {"&sppmextchn,1,1,0,3", "&sppmextchn,1,2,1,2", "&sppmchn,1,6,40"});
    m_Sim.SetMeterLevel(0, 3, -6.5f, -1.0f);
    m_Sim.SetMeterLevel(0, 2048 + 2, 1.0f, -3.0f);
    m_Sim.SetMeterLevel(0, 40, -60.0f, -70.0f);
    m_Sim.SendMetersNow(0);
    auto d = m_Listener.Receive();
    ASSERT_TRUE(d);
    const SDecoded dec = Decode(d->data);
    EXPECT_EQ(dec.streamId, 1u);
    // The size has to agree with Decode's layout, for three slots in 16-bit mode or two index
    // bytes in packed mode.
    ASSERT_EQ(d->data.size(), 4 * (2 + dec.index.size() / 4) + 4 * dec.index.size());
    if (c.sixteen) {
        ASSERT_EQ(dec.index, (std::vector<uint8_t>{0, 1, 5}));
        EXPECT_FLOAT_EQ(Sixteen(dec.words[0]), -6.5f);
        EXPECT_FLOAT_EQ(Sixteen(dec.words[0] >> 16), -1.0f);
        EXPECT_FLOAT_EQ(Sixteen(dec.words[1]), 1.0f);
        EXPECT_FLOAT_EQ(Sixteen(dec.words[1] >> 16), -3.0f);
        EXPECT_FLOAT_EQ(Sixteen(dec.words[2]), -60.0f);
    } else {
        // Index byte j carries slots 2j and 2j + 1: pairs (1, 2) and (5, 6).
        ASSERT_EQ(dec.index, (std::vector<uint8_t>{0, 2}));
        // In packed mode one word carries two slots, the first in bits 0 to 11 and the second in
        // bits 12 to 23.
        EXPECT_FLOAT_EQ(Packed(dec.words[0] & 0xFFF), -6.5f);
        EXPECT_FLOAT_EQ(Packed(dec.words[0] >> 12 & 0xFFF), 1.0f);
        EXPECT_FLOAT_EQ(Packed(dec.words[1] & 0xFFF), -128.0f);  // slot 5 is free
        EXPECT_FLOAT_EQ(Packed(dec.words[1] >> 12 & 0xFFF), -60.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MeterLayouts,
                         ::testing::Values(SLayoutCase{"Packed510", false, 510},
                                           SLayoutCase{"Packed64", false, 64},
                                           SLayoutCase{"SixteenBit255", true, 255}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Meters, EnabledStreamSendsOnItsOwnAndStopsWhenDeleted)
{
    StartUnit(20);
    CreateStream(1, 64, false, {"&sppmchn,1,1,5"});
    // The first datagram is only a sign that sending has begun. A second one shows that the 20 ms
    // interval repeats on its own.
    auto first = m_Listener.Receive();
    ASSERT_TRUE(first);
    auto second = m_Listener.Receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(Decode(second->data).streamId, 1u);

    // The channel is cleared with 0 before the stream is deleted; each command gets its own reply,
    // in order.
    ASSERT_TRUE(m_Client.Send("&sppmchn,1,1,0\r&sppmdelete,1\r"));
    EXPECT_EQ(m_Client.Next(), ":sppmchn,0,1,1,0");
    EXPECT_EQ(m_Client.Next(), ":sppmdelete,0,1");
    EXPECT_TRUE(m_Sim.GetMeterStreams(0).empty());
    // Asking for a deleted stream is refused.
    ASSERT_TRUE(m_Client.Send("?gppmenable,1\r"));
    // Result code 1 with no parameters marks the refusal; a known stream answers with 0 and its
    // state.
    EXPECT_EQ(m_Client.Next(), ":gppmenable,1");
}

TEST_F(Meters, StreamsEndWithTheirConnection)
{
    StartUnit(0);
    CreateStream(1, 64, false, {"&sppmchn,1,1,5"});
    ASSERT_EQ(m_Sim.GetMeterStreams(0).size(), 1u);
    m_Client.Close();
    // The unit drops its streams only once it has seen the connection close. Waiting for zero
    // connections keeps the check below from racing it.
    ASSERT_TRUE(m_Sim.WaitForConnectionCount(0, 0, kWaitMs));
    EXPECT_TRUE(m_Sim.GetMeterStreams(0).empty());
}

TEST_F(Meters, StreamIdsListedAndQueried)
{
    StartUnit(0, 3);
    CreateStream(3, 64, false, {"&sppmchn,3,2,77"});
    ASSERT_TRUE(m_Client.Send("?gppmid\r?lppmid\r?gppmchn,3,2\r?gppmenable,3\r"));
    EXPECT_EQ(m_Client.Next(), ":gppmid,0,4");
    EXPECT_EQ(m_Client.Next(), ":lppmid,0,3,4");
    EXPECT_EQ(m_Client.Next(), ":gppmchn,0,3,2,77");
    EXPECT_EQ(m_Client.Next(), ":gppmenable,0,3,1");
}

TEST(MetersOff, UnitOnPort23HasNoMeters)
{
    SUnitSimConfig cfg;
    // A loopback address of its own keeps this unit's port 23 apart from the other tests' units.
    cfg.address = "127.0.0.91";
    cfg.udpPort = 0;
    cfg.protocolFlag = 0;
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    // With protocol flag 0 and no TCP port set, the unit listens on port 23. The same flag appears
    // as 0 in its discovery reply.
    EXPECT_EQ(sim.GetTcpPort(0), 23);
    CTestTcp client;
    ASSERT_TRUE(client.Connect("127.0.0.91", 23));
    ASSERT_TRUE(client.Send("?gdevfeature,1\r?gppmid\r"));
    EXPECT_EQ(client.Next(), ":gdevfeature,0,1,0");
    EXPECT_EQ(client.Next(), ":gppmid,1");
    EXPECT_EQ(sim.GetDiscoveryReply(0).substr(0, 10), ":edev,0,0,");
}

}  // namespace

namespace {

// A ramp moves every channel without a level of its own between its two levels, up and down,
// while a channel with a fixed level keeps it: meters that can be seen moving.
TEST_F(Meters, RampMovesTheOtherChannelsBetweenItsLevels)
{
    StartUnit(0);
    CreateStream(1, 64, true, {"&sppmchn,1,1,5", "&sppmchn,1,2,6"});
    m_Sim.SetMeterLevel(0, 6, -3.0f, -4.0f);
    // Channel 5 has no fixed level, so the ramp drives it between -40 and -10. Channel 6 keeps the
    // -3 and -4 set above.
    m_Sim.SetMeterRamp(0, 0, -40.0f, -10.0f, 400);
    // Readings until the level has moved across most of the ramp; each is a round trip, so no
    // pause is needed between them.
    std::vector<float> seen;
    const auto spread = [&] {
        // When seen is empty, both iterators equal end(). The empty check below keeps them from
        // being dereferenced.
        const auto [lo, hi] = std::minmax_element(seen.begin(), seen.end());
        return seen.empty() ? 0.0f : *hi - *lo;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Stops once the readings span more than 10 dB, after 10 seconds, or as soon as any
    // expectation has failed, so a broken ramp cannot keep the loop running.
    while (spread() <= 10.0f && std::chrono::steady_clock::now() < until && !HasFailure()) {
        m_Sim.SendMetersNow(0);
        auto d = m_Listener.Receive();
        ASSERT_TRUE(d);
        const SDecoded dec = Decode(d->data);
        ASSERT_EQ(dec.words.size(), 2u);
        const float level = Sixteen(dec.words[0]);
        EXPECT_GE(level, -40.0f);
        EXPECT_LE(level, -10.0f);
        // Both halves of the ramped channel's word carry the same value.
        EXPECT_FLOAT_EQ(Sixteen(dec.words[0] >> 16), level);
        EXPECT_FLOAT_EQ(Sixteen(dec.words[1]), -3.0f);
        EXPECT_FLOAT_EQ(Sixteen(dec.words[1] >> 16), -4.0f);
        seen.push_back(level);
    }
    EXPECT_GT(spread(), 10.0f) << "the level moved";
}

}  // namespace
