// Meter streams: requesting, creating and feeding streams on the unit, decoding datagrams into
// records for the listeners, dropping channels nobody keeps, and the streams' return after a
// link loss. Malformed datagrams must never read outside what arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit_dispatch/DispatchRig.h"

namespace {

struct CPpmListener : IPpmCallback {
    std::vector<std::vector<SPpmBuffer>> calls;
    bool keepAll = false;
    uint32_t keepFrom = 0;  // keeps first-set channels from this one on (0: none)
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        calls.emplace_back(records, records + count);
        for (uint32_t i = 0; i < count; ++i)
            if (keepAll || (keepFrom != 0 && records[i].channel >= keepFrom))
                records[i].keep = 1;
        return VL_OK;
    }
};

// A KALO below firmware 1050212 (64 packed channels per stream) with its meter port set.
struct SMeterRig : SDispatchRig {
    CPpmListener listener;
    explicit SMeterRig(const std::wstring& type = L"KALO", bool port = true) : SDispatchRig(type)
    {
        if (port)
            unit->SetPpmPort(L"127.0.0.1", 5000);
        unit->SetPpmCallback(&listener);
    }
    // Enables channel 5 and lets the unit answer with stream id 7.
    void OpenStream7()
    {
        ASSERT_EQ(unit->EnaPpmChan(false, 5), VL_OK);
        Rx(":gppmid,0,7\r");
        Take();
    }
};

// A packed datagram of stream id carrying every pair of the first `pairs` index bytes.
std::vector<uint8_t> PackedDatagram(uint8_t id, uint8_t pairs)
{
    std::vector<uint8_t> d = {0, 0, 0, id, pairs};
    for (uint8_t j = 0; j < pairs; ++j)
        d.push_back(j);
    d.resize(4 * (2 + pairs / 4), 0);
    for (uint8_t j = 0; j < pairs; ++j)
        d.insert(d.end(), {0x10, 0xF0, 0xFF, 0x00});
    return d;
}

const std::vector<uint8_t> kExampleDatagram = {0x00, 0x00, 0x00, 0x07, 0x01, 0x00,
                                               0x00, 0x00, 0x10, 0xF0, 0xFF, 0x00};

TEST(Meter, FirstChannel_AsksCreatesFeedsAndDropsTheStream)
{
    SMeterRig rig;
    ASSERT_EQ(rig.unit->EnaPpmChan(false, 5), VL_OK);
    EXPECT_EQ(rig.Take(), "?gppmid\r");
    rig.Rx(":gppmid,0,7\r");
    EXPECT_EQ(rig.Take(), "&sppmcreate,'127.0.0.1',5000,7,64,33,0\r&sppmchn,7,1,5\r&sppmenable,7,1\r");

    rig.unit->Datagram(kExampleDatagram);
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    const std::vector<SPpmBuffer>& r = rig.listener.calls[0];
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].secondSet, 0);
    EXPECT_EQ(r[0].channel, 5u);
    EXPECT_EQ(r[0].level, 1.0f);
    EXPECT_EQ(r[0].level2, -128.0f);
    EXPECT_EQ(r[1].channel, 0u);
    EXPECT_EQ(r[1].level, -0.0625f);
    // Nobody kept channel 5: it leaves, and the empty stream is deleted.
    EXPECT_EQ(rig.Take(), "&sppmchn,7,1,0\r&sppmdelete,7\r");
    EXPECT_EQ(rig.unit->PpmStream(0)->id, 0u);
    EXPECT_FALSE(rig.unit->PpmStream(0)->inUse);
}

TEST(Meter, KeptChannels_StayInTheStream)
{
    SMeterRig rig;
    rig.listener.keepAll = true;
    rig.OpenStream7();
    rig.unit->Datagram(kExampleDatagram);
    EXPECT_EQ(rig.Take(), "");
    EXPECT_EQ(rig.unit->PpmStream(0)->id, 7u);
}

TEST(Meter, SixteenBitWord_GivesBothLevels)
{
    SMeterRig rig(L"LYRAST");
    rig.unit->SetPpmSettings(255, true);
    rig.OpenStream7();
    rig.unit->Datagram({0, 0, 0, 7, 1, 0, 0, 0, 0x00, 0x01, 0x00, 0xFF});
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    ASSERT_EQ(rig.listener.calls[0].size(), 1u);
    EXPECT_EQ(rig.listener.calls[0][0].channel, 5u);
    EXPECT_EQ(rig.listener.calls[0][0].level, 1.0f);
    EXPECT_EQ(rig.listener.calls[0][0].level2, -1.0f);
}

TEST(Meter, SecondSetKey_ReportedAsSecondSetChannel)
{
    SMeterRig rig;
    rig.listener.keepAll = true;
    ASSERT_EQ(rig.unit->EnaPpmChan(true, 2), VL_OK);
    rig.Rx(":gppmid,0,7\r");
    rig.unit->Datagram(kExampleDatagram);
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    EXPECT_EQ(rig.listener.calls[0][0].secondSet, 1);
    EXPECT_EQ(rig.listener.calls[0][0].channel, 2u);
}

TEST(Meter, EnaPpmChan_RangeDuplicatesAndFullStreams)
{
    SMeterRig rig;
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 2049), VL_E_INVALIDARG);
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 0), VL_E_INVALIDARG);
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 9), VL_OK);
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 9), VL_OK);
    int slots = 0;
    for (uint32_t k = 0; k < 64; ++k)
        slots += rig.unit->PpmStream(0)->channels[k] == 9 ? 1 : 0;
    EXPECT_EQ(slots, 1);
    // 8 streams of 64 slots: 512 distinct channels fit, the 513th does not.
    for (uint32_t c = 10; c < 10 + 511; ++c)
        ASSERT_EQ(rig.unit->EnaPpmChan(c > 2048, c > 2048 ? c - 2048 : c), VL_OK) << c;
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 1), VL_E_NOTREADY);
}

TEST(Meter, ChannelWord_ByFirmwareAndModel)
{
    struct CASE {
        const wchar_t* type;
        uint32_t firmware;
        const char* expected;
    } cases[] = {
        {L"KALO", 1050211, "&sppmchn,7,1,476\r"},
        {L"KALO", 1050212, "&sppmextchn,7,1,0,1500\r"},
        {L"SABA", 0, "&sppmextchn,7,1,0,1500\r"},
        {L"KALO", 0, "&sppmchn,7,1,476\r"},
    };
    for (const CASE& c : cases) {
        SMeterRig rig(c.type);
        rig.unit->SetFirmwareVersion(c.firmware);
        ASSERT_EQ(rig.unit->EnaPpmChan(false, 1500), VL_OK);
        rig.Rx(":gppmid,0,7\r");
        const std::string sent = rig.Take();
        EXPECT_NE(sent.find(c.expected), std::string::npos) << sent;
    }
    SMeterRig rig;
    ASSERT_EQ(rig.unit->EnaPpmChan(true, 2048), VL_OK);  // key 4096 stays as it is
    rig.Rx(":gppmid,0,7\r");
    EXPECT_NE(rig.Take().find("&sppmchn,7,1,4096\r"), std::string::npos);
}

TEST(Meter, ForeignOrOversizedDatagram_CallsNoListener)
{
    SMeterRig rig;
    rig.OpenStream7();
    const std::vector<std::vector<uint8_t>> bad = {
        {0, 0, 0, 8, 1, 0, 0, 0, 0x10, 0xF0, 0xFF, 0},   // unknown stream
        {0, 0, 0, 0, 1, 0, 0, 0, 0x10, 0xF0, 0xFF, 0},   // id 0 is no stream
        {0, 0, 0, 7, 33, 0, 0, 0, 0x10, 0xF0, 0xFF, 0},  // N above 64 / 2
        {0, 0, 0, 7, 1, 0, 0, 0},                        // fewer than three words
        {0, 0, 0, 7, 1, 0, 0, 0, 0x10, 0xF0, 0xFF},      // the last word incomplete
    };
    for (const auto& d : bad)
        rig.unit->Datagram(d);
    EXPECT_TRUE(rig.listener.calls.empty());
    EXPECT_EQ(rig.Take(), "");
}

TEST(Meter, IndexBeyondTheChannelList_IsSkipped)
{
    SMeterRig rig;
    rig.listener.keepAll = true;
    rig.OpenStream7();
    // Index bytes 0 and 200: 200 addresses slots 400 and 401 of a 64-slot list.
    rig.unit->Datagram({0, 0, 0, 7, 2, 0, 200, 0, 0x10, 0xF0, 0xFF, 0, 0x20, 0, 0, 0});
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    ASSERT_EQ(rig.listener.calls[0].size(), 2u);
    EXPECT_EQ(rig.listener.calls[0][0].channel, 5u);
}

TEST(Meter, ShortDatagram_ReportsAndDropsOnlyDecodedRecords)
{
    SMeterRig rig;
    ASSERT_EQ(rig.unit->EnaPpmChan(false, 5), VL_OK);
    ASSERT_EQ(rig.unit->EnaPpmChan(false, 6), VL_OK);
    ASSERT_EQ(rig.unit->EnaPpmChan(false, 7), VL_OK);
    rig.Rx(":gppmid,0,7\r");
    rig.Take();
    // Two index bytes (slots 0/1 and 2/3) but only the first value word arrived.
    rig.unit->Datagram({0, 0, 0, 7, 2, 0, 1, 0, 0x10, 0xF0, 0xFF, 0});
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    EXPECT_EQ(rig.listener.calls[0].size(), 2u);
    // Channels 5 and 6 leave; 7, whose value never came, stays.
    EXPECT_EQ(rig.Take(), "&sppmchn,7,1,0\r&sppmchn,7,2,0\r");
    EXPECT_EQ(rig.unit->PpmStream(0)->channels[2], 7u);
}

TEST(Meter, PortUnknown_AsksOnlyOnceItIsSet)
{
    SMeterRig rig(L"KALO", false);
    ASSERT_EQ(rig.unit->EnaPpmChan(false, 5), VL_OK);
    EXPECT_EQ(rig.Take(), "");
    rig.Rx(":gppmid,0,7\r");  // a stray answer creates nothing without a port
    EXPECT_EQ(rig.Take(), "");
    rig.unit->ProcessTimer();
    EXPECT_EQ(rig.Take().find("gppmid"), std::string::npos);
    rig.unit->SetPpmPort(L"127.0.0.1", 5000);
    rig.Rx(":aliverequest,0\r");
    rig.unit->ProcessTimer();
    EXPECT_EQ(rig.Take(), "?gppmid\r");
    rig.unit->ProcessTimer();  // asked already
    EXPECT_EQ(rig.Take().find("gppmid"), std::string::npos);
}

TEST(Meter, LinkLoss_RecreatesTheStreamWithItsChannels)
{
    SMeterRig rig;
    rig.listener.keepAll = true;
    rig.OpenStream7();
    for (int tick = 0; tick < 5; ++tick)
        rig.unit->ProcessTimer();
    ASSERT_NE(rig.unit->LinkState() & 0x10000, 0u);
    EXPECT_EQ(rig.unit->PpmStream(0)->id, 0u);
    EXPECT_TRUE(rig.unit->PpmStream(0)->inUse);
    rig.unit->Datagram(kExampleDatagram);  // the old id is gone
    EXPECT_TRUE(rig.listener.calls.empty());
    rig.Take();

    rig.Rx(":aliverequest,0\r");
    rig.unit->ProcessTimer();
    EXPECT_EQ(rig.Take(), "?gppmid\r");
    rig.Rx(":gppmid,0,9\r");
    EXPECT_EQ(rig.Take(), "&sppmcreate,'127.0.0.1',5000,9,64,33,0\r&sppmchn,9,1,5\r&sppmenable,9,1\r");
}

// 65 channels: 1..64 fill the first stream (id 7), 100 opens the second (id 8).
void OpenTwoStreams(SMeterRig& rig)
{
    for (uint32_t c = 1; c <= 64; ++c)
        ASSERT_EQ(rig.unit->EnaPpmChan(false, c), VL_OK);
    ASSERT_EQ(rig.unit->EnaPpmChan(false, 100), VL_OK);
    ASSERT_EQ(rig.Take(), "?gppmid\r?gppmid\r");
    rig.Rx(":gppmid,0,7\r:gppmid,0,8\r");
    const std::string created = rig.Take();
    ASSERT_NE(created.find("&sppmenable,7,1\r"), std::string::npos) << created;
    ASSERT_NE(created.find("&sppmchn,8,1,100\r&sppmenable,8,1\r"), std::string::npos) << created;
}

void LoseAndRegainTheLink(SMeterRig& rig)
{
    for (int tick = 0; tick < 5; ++tick)
        rig.unit->ProcessTimer();
    ASSERT_NE(rig.unit->LinkState() & 0x10000, 0u);
    rig.Take();
    rig.Rx(":aliverequest,0\r");
    rig.unit->ProcessTimer();
}

TEST(Meter, LinkLoss_BothStreamsCreatedAgainEachWithItsOwnChannels)
{
    SMeterRig rig;
    rig.listener.keepAll = true;
    OpenTwoStreams(rig);
    LoseAndRegainTheLink(rig);
    EXPECT_EQ(rig.Take(), "?gppmid\r?gppmid\r");
    rig.Rx(":gppmid,0,20\r:gppmid,0,21\r");
    const std::string sent = rig.Take();
    EXPECT_NE(sent.find("&sppmcreate,'127.0.0.1',5000,20,64,33,0\r&sppmchn,20,1,1\r"), std::string::npos);
    EXPECT_NE(sent.find("&sppmchn,20,64,64\r&sppmenable,20,1\r"), std::string::npos);
    EXPECT_NE(sent.find("&sppmcreate,'127.0.0.1',5000,21,64,33,0\r&sppmchn,21,1,100\r&sppmenable,21,1\r"),
              std::string::npos);
    EXPECT_EQ(rig.unit->PpmStream(0)->id, 20u);
    EXPECT_EQ(rig.unit->PpmStream(1)->id, 21u);
}

// The first stream empties and is deleted; after a link loss only the second asks again, and
// the id the unit gives goes to it, not to the free first stream.
TEST(Meter, LinkLoss_AfterFirstStreamFreed_IdGoesToTheStreamThatAsked)
{
    SMeterRig rig;
    rig.listener.keepFrom = 100;
    OpenTwoStreams(rig);
    rig.unit->Datagram(PackedDatagram(7, 32));
    EXPECT_NE(rig.Take().find("&sppmdelete,7\r"), std::string::npos);
    ASSERT_FALSE(rig.unit->PpmStream(0)->inUse);

    LoseAndRegainTheLink(rig);
    EXPECT_EQ(rig.Take(), "?gppmid\r");
    rig.Rx(":gppmid,0,9\r");
    EXPECT_EQ(rig.Take(), "&sppmcreate,'127.0.0.1',5000,9,64,33,0\r&sppmchn,9,1,100\r&sppmenable,9,1\r");
    EXPECT_EQ(rig.unit->PpmStream(0)->id, 0u);
    EXPECT_EQ(rig.unit->PpmStream(1)->id, 9u);
    rig.listener.calls.clear();
    rig.unit->Datagram(PackedDatagram(9, 1));
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    EXPECT_EQ(rig.listener.calls[0][0].channel, 100u);
    // Nothing asks twice, and the free stream asks for nothing.
    rig.unit->ProcessTimer();
    EXPECT_EQ(rig.Take().find("gppmid"), std::string::npos);
}

// Channels dropped from a full stream leave holes that new channels fill, in slot order, before
// any later stream; a channel reported twice in one datagram leaves once; one still in the
// stream is not added again.
TEST(Meter, DroppedSlots_FilledFirstAndNoChannelTwice)
{
    SMeterRig rig;
    rig.listener.keepFrom = 3;
    OpenTwoStreams(rig);
    // Index byte 0 twice: slots 0/1 (channels 1 and 2) reported twice.
    rig.unit->Datagram({0, 0, 0, 7, 2, 0, 0, 0, 0x10, 0xF0, 0xFF, 0, 0x10, 0xF0, 0xFF, 0});
    EXPECT_EQ(rig.Take(), "&sppmchn,7,1,0\r&sppmchn,7,2,0\r");

    EXPECT_EQ(rig.unit->EnaPpmChan(false, 5), VL_OK);
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 2), VL_OK);
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 200), VL_OK);
    EXPECT_EQ(rig.unit->EnaPpmChan(false, 300), VL_OK);
    EXPECT_EQ(rig.Take(), "&sppmchn,7,1,2\r&sppmchn,7,2,200\r&sppmchn,8,2,300\r");
    rig.listener.calls.clear();
    rig.unit->Datagram(PackedDatagram(7, 1));
    ASSERT_EQ(rig.listener.calls.size(), 1u);
    ASSERT_EQ(rig.listener.calls[0].size(), 2u);
    EXPECT_EQ(rig.listener.calls[0][0].channel, 2u);
    EXPECT_EQ(rig.listener.calls[0][1].channel, 200u);
}

TEST(Meter, IdNobodyAskedFor_CreatesNoStream)
{
    SMeterRig rig;
    rig.listener.keepAll = true;
    rig.OpenStream7();
    rig.Rx(":gppmid,0,12\r");
    EXPECT_EQ(rig.Take(), "");
    for (uint32_t s = 1; s < 8; ++s)
        EXPECT_EQ(rig.unit->PpmStream(s)->id, 0u);
}

TEST(Meter, ReleasedListener_HearsNothing)
{
    SMeterRig rig;
    CPpmListener second;
    const uint32_t h = rig.unit->SetPpmCallback(&second);
    ASSERT_EQ(h, 2u);
    EXPECT_TRUE(rig.unit->ReleasePpmCallback(h));
    EXPECT_FALSE(rig.unit->ReleasePpmCallback(17));
    EXPECT_EQ(rig.unit->SetPpmCallback(nullptr), 0u);
    rig.listener.keepAll = true;
    rig.OpenStream7();
    rig.unit->Datagram(kExampleDatagram);
    EXPECT_EQ(rig.listener.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}

}  // namespace
