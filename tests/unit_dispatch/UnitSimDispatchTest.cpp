// A unit object against the unit emulator over a loopback TCP connection: the full start-up
// (configuration, capabilities, status poll) reaches link state 7, and a value the emulated
// unit changes on its own reaches the table and the facade's listeners.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/adapter/KALOReq.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"

namespace {

class CLinkRecorder : public IDataCallback {
public:
    std::vector<UNIT_LINK_STATE> m_vStates;
    tVlResult StateChanged(UNIT_LINK_STATE state) override
    {
        m_vStates.push_back(state);
        return VL_OK;
    }
};

class CValueRecorder : public IVlParCallback {
public:
    std::vector<std::pair<uint32_t, float>> m_vNotes;  // reason 0 only
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
    {
        if (reason == 0)
            m_vNotes.emplace_back(index, value);
        return VL_OK;
    }
};

// Texts the facade's listeners hear, in order (reason 0 only).
class CTextRecorder : public IVlParCallback {
public:
    std::vector<std::pair<uint32_t, std::wstring>> m_vNotes;
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float, std::wstring* text) override
    {
        if (reason == 0)
            m_vNotes.emplace_back(index, text ? *text : std::wstring(L"(none)"));
        return VL_OK;
    }
};

// The client side of one unit connection: what the unit object sends goes to the socket, what
// arrives is fed to RxMsg the way the application's connection does.
class CUnitLink {
public:
    explicit CUnitLink(CIpCom& ipCom) : m_IpCom(ipCom) {}
    ~CUnitLink()
    {
        if (m_nFd >= 0)
            close(m_nFd);
    }
    bool Connect(uint16_t port)
    {
        m_nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_nFd < 0 || connect(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return false;
        m_IpCom.SetSendCallback([this](const char* bytes, int count) {
            int done = 0;
            while (done < count) {
                const ssize_t n = send(m_nFd, bytes + done, static_cast<size_t>(count - done), MSG_NOSIGNAL);
                if (n <= 0)
                    return static_cast<tVlResult>(VL_E_FAIL);
                done += static_cast<int>(n);
            }
            return static_cast<tVlResult>(VL_OK);
        });
        return true;
    }
    // Feeds what arrives until cond holds; false when the connection ends or the generous
    // bound passes (a safety net against a hang, not a timing check).
    bool PumpUntil(const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cond()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            pollfd pfd{m_nFd, POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0)
                continue;
            char chunk[8192];
            const ssize_t n = recv(m_nFd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            m_Rx.insert(m_Rx.end(), chunk, chunk + n);
            size_t start = 0;
            while (start < m_Rx.size()) {
                const int used =
                    m_IpCom.RxMsg(m_Rx.data() + start, static_cast<int>(m_Rx.size() - start), false);
                if (used <= 0)
                    break;
                start += static_cast<size_t>(used);
            }
            m_Rx.erase(m_Rx.begin(), m_Rx.begin() + static_cast<std::ptrdiff_t>(start));
        }
        return true;
    }

private:
    CIpCom& m_IpCom;
    int m_nFd = -1;
    std::vector<char> m_Rx;
};

struct EMU_CASE {
    const char* devType;
    const char* word;  // what the emulated unit reports on its own
    const char* params;
    uint32_t id;  // the entry it carries
    uint32_t channel;
    float expected;
};

void PrintTo(const EMU_CASE& c, std::ostream* os)
{
    *os << c.devType;
}

class UnitSimDispatch : public ::testing::TestWithParam<EMU_CASE> {};

// Entries the status poll still waits for, for the failure message.
std::string Awaited(CKALOAdapt& a)
{
    std::ostringstream os;
    const CKALOReq* req = a.Req();
    if (req == nullptr || !req->StatusPollRunning())
        return "no poll running";
    int shown = 0;
    for (uint32_t i = 0; i < a.GetNumberParams() && shown < 40; ++i) {
        if (!req->Awaited().IsSet(i))
            continue;
        os << std::hex << "0x" << a.EntryId(i) << std::dec << "[" << a.EntryChannel(i) << "] ";
        ++shown;
    }
    os << "(" << req->Awaited().Remaining() << " awaited)";
    return os.str();
}

// A unit object started against the emulator up to link state 7 by the unit's messages alone.
// Before Start, a test may give the emulated unit settings of its own.
struct SEmulatedUnit {
    CUnitSim sim;
    CIpCom ipCom;
    CLinkRecorder link;
    CUnitLink unitLink{ipCom};

    explicit SEmulatedUnit(const char* devType) : ipCom(std::wstring(devType, devType + std::strlen(devType)))
    {
        SUnitSimConfig config;
        config.devType = devType;
        config.udpPort = 0;
        config.tcpPort = 0;
        config.meterIntervalMs = 0;
        sim.AddUnit(config);
        ipCom.SetDataCallback(&link);
    }
    ~SEmulatedUnit() { sim.Stop(); }
    // beforeSync runs once the connection stands, before the resynchronisation.
    ::testing::AssertionResult Start(const std::function<void(CKALOAdapt&)>& beforeSync = {})
    {
        if (sim.Start() != VL_OK || !unitLink.Connect(sim.GetTcpPort(0)))
            return ::testing::AssertionFailure() << "emulator not reached";
        if (beforeSync)
            beforeSync(*ipCom.Adapter());
        if (ipCom.VlParams()->Synchronize(true) != VL_OK)
            return ::testing::AssertionFailure() << "resync not sent";
        CKALOAdapt& a = *ipCom.Adapter();
        if (!unitLink.PumpUntil([&] { return a.LinkState() == 0x7; }))
            return ::testing::AssertionFailure()
                   << "link state 0x" << std::hex << a.LinkState() << std::dec << "; " << Awaited(a);
        return ::testing::AssertionSuccess();
    }
    uint32_t Index(uint32_t id, uint32_t channel) { return ipCom.Adapter()->IndexOf(id, channel); }
    float Stored(uint32_t id, uint32_t channel) { return ipCom.Adapter()->Value(Index(id, channel)); }
    // Everything the emulator sent before the call has been taken in when this returns.
    bool Drain()
    {
        sim.ReportValue(0, "sdevid", "7,'marker'");
        return unitLink.PumpUntil([&] { return Stored(kPidUnitId, 0) == 7.0f; });
    }
};

TEST_P(UnitSimDispatch, StartUpReachesReady_ThenFollowsTheUnit)
{
    const EMU_CASE& c = GetParam();
    CValueRecorder listener;
    SEmulatedUnit unit(c.devType);
    ASSERT_NE(unit.ipCom.VlParams()->SetVlParCallback(&listener), 0u);
    ASSERT_TRUE(unit.Start());
    CUnitSim& sim = unit.sim;
    CIpCom& ipCom = unit.ipCom;
    CKALOAdapt& a = *ipCom.Adapter();
    CUnitLink& unitLink = unit.unitLink;
    const CLinkRecorder& link = unit.link;
    // Configuration complete (0x3) is reported before the poll's end (0x7).
    ASSERT_GE(link.m_vStates.size(), 2u);
    EXPECT_EQ(link.m_vStates[link.m_vStates.size() - 2], 0x3u);
    EXPECT_EQ(link.m_vStates.back(), 0x7u);

    uint32_t index = 0;
    ASSERT_EQ(ipCom.VlParams()->GetParamIndex(c.id, c.channel, &index), PR_DONE);
    listener.m_vNotes.clear();
    sim.ReportValue(0, c.word, c.params);
    ASSERT_TRUE(unitLink.PumpUntil([&] {
        for (const auto& note : listener.m_vNotes)
            if (note.first == index)
                return true;
        return false;
    })) << "present "
        << a.IsPresent(index) << ", value " << a.Value(index);
    float value = 0.0f;
    ipCom.VlParams()->GetParam(index, &value, nullptr);
    EXPECT_FLOAT_EQ(value, c.expected);
}

const EMU_CASE kEmuCases[] = {
    {"KALO", "ggain", "0,1,-3.50,0,0", kPidInputGain, 0, -3.5f},
    {"MIRA", "ggain", "0,2,-12.25,1,0", kPidInputGain, 1, -12.25f},
    {"PEN", "gledint", "3", kPidLedIntensity, 0, 2.0f},
};

// Meters over the emulator: the stream the library creates carries the channel a consumer
// enabled, and the emulator's datagram arrives as that channel's level.
TEST(UnitSimMeters, EnabledChannel_ArrivesWithTheEmulatedLevel)
{
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(udp, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    SEmulatedUnit unit("KALO");
    ASSERT_TRUE(unit.Start([&](CKALOAdapt& a) { a.SetPpmPort(L"127.0.0.1", ntohs(addr.sin_port)); }));
    CUnitSim& sim = unit.sim;
    CIpCom& ipCom = unit.ipCom;
    CKALOAdapt& a = *ipCom.Adapter();
    CUnitLink& unitLink = unit.unitLink;

    struct CListener : IPpmCallback {
        std::vector<SPpmBuffer> records;
        tVlResult PpmChanged(uint32_t count, SPpmBuffer* r) override
        {
            for (uint32_t i = 0; i < count; ++i) {
                r[i].keep = 1;
                if (r[i].channel != 0)
                    records.push_back(r[i]);
            }
            return VL_OK;
        }
    } listener;
    ASSERT_NE(a.SetPpmCallback(&listener), 0u);
    ASSERT_EQ(a.EnaPpmChan(false, 3), VL_OK);
    ASSERT_TRUE(unitLink.PumpUntil([&] {
        for (const SUnitSimStream& st : sim.GetMeterStreams(0))
            for (uint32_t ch : st.channels)
                if (st.enabled && ch == 3)
                    return true;
        return false;
    }));
    sim.SetMeterLevel(0, 3, -12.5f, -20.0f);
    sim.SendMetersNow(0);
    pollfd pfd{udp, POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 30000), 1);
    char datagram[4096];
    const ssize_t n = recv(udp, datagram, sizeof datagram, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(ipCom.RxMsg(datagram, static_cast<int>(n), true), 0);
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(listener.records[0].secondSet, 0);
    EXPECT_EQ(listener.records[0].channel, 3u);
    EXPECT_EQ(listener.records[0].level, -12.5f);
    close(udp);
}

// A LYRAST whose unit turns "DA 6dB Gain" on: its output levels read 6 dB up, their usable range
// moves up from the range the builder gave them, and a set goes to the unit 6 dB lower.
TEST(UnitSimFollowUps, LyraSt6dBGainReportedByTheUnit_ShiftsTheOutputLevels)
{
    SEmulatedUnit unit("LYRAST");
    unit.sim.SetValue(0, "sltdaoutlevel", "3,4.00");
    ASSERT_TRUE(unit.Start());
    CVlParams& params = *unit.ipCom.VlParams();
    const uint32_t level = unit.Index(kPidMaxOutputLevel, 3);
    PARAM_DEF def;
    ASSERT_EQ(params.GetParamDef(level, &def), PR_DONE);
    ASSERT_EQ(unit.Stored(kPidMaxOutputLevel, 3), 4.0f);
    const float min = def.min;

    unit.sim.ReportValue(0, "sltdagain", "1");
    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return unit.Stored(kPidDa6dBGain, 0) == 1.0f; }));
    float shown = 0.0f;
    ASSERT_EQ(params.GetParam(level, &shown, nullptr), PR_DONE);
    EXPECT_EQ(shown, 10.0f);
    ASSERT_EQ(params.GetParamDef(level, &def), PR_DONE);
    EXPECT_EQ(def.usableMin, min + 6.0f);
    EXPECT_EQ(def.usableMax, def.max);

    EXPECT_TRUE(ParamAccepted(params.SetParam(level, 12.0f, nullptr, 0, false, false, 0, false, false)));
    EXPECT_EQ(unit.Stored(kPidMaxOutputLevel, 3), 6.0f);
    EXPECT_TRUE(unit.sim.WaitForReceived(0, "%sltdaoutlevel,3,6.00", 10000));
}

// "DA 6dB Gain" on while the capabilities are built again (a module report): the output levels
// keep the range shifted up; the top 6 dB stay reachable without toggling the switch.
TEST(UnitSimFollowUps, LyraSt6dBGainOn_KeepsTheShiftedRangeAcrossACapabilityRebuild)
{
    SEmulatedUnit unit("LYRAST");
    unit.sim.SetValue(0, "sltdagain", "1");
    ASSERT_TRUE(unit.Start());
    CVlParams& params = *unit.ipCom.VlParams();
    const uint32_t level = unit.Index(kPidMaxOutputLevel, 3);
    ASSERT_EQ(unit.Stored(kPidDa6dBGain, 0), 1.0f);
    auto range = [&] {
        PARAM_DEF def;
        EXPECT_EQ(params.GetParamDef(level, &def), PR_DONE);
        return std::make_pair(def.usableMin, def.usableMax);
    };
    EXPECT_EQ(range(), std::make_pair(-60.0f, 24.0f));

    // The Thunderbolt module is reported: the builder runs again with the switch still on.
    const size_t before = unit.link.m_vStates.size();
    SUnitSimSlot tb;
    tb.hwStatus = 1;
    tb.type = BoardPart(BOARD_THUNDERBOLT);
    tb.serial = "TB01";
    unit.sim.SetSlot(0, 1, tb, true);
    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return unit.link.m_vStates.size() > before; }));
    ASSERT_TRUE(unit.ipCom.Adapter()->IsPresent(unit.Index(kPidInputStatus, 5)))
        << "capabilities not rebuilt";
    EXPECT_EQ(range(), std::make_pair(-60.0f, 24.0f));
    EXPECT_TRUE(ParamAccepted(params.SetParam(level, 24.0f, nullptr, 0, false, false, 0, false, false)));
    EXPECT_TRUE(unit.sim.WaitForReceived(0, "%sltdaoutlevel,3,18.00", 10000));

    // Off again gives back the builder's range.
    unit.sim.ReportValue(0, "sltdagain", "0");
    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return unit.Stored(kPidDa6dBGain, 0) == 0.0f; }));
    EXPECT_EQ(range(), std::make_pair(-66.0f, 18.0f));
}

INSTANTIATE_TEST_SUITE_P(Units, UnitSimDispatch, ::testing::ValuesIn(kEmuCases),
                         [](const auto& info) { return std::string(info.param.devType); });

TEST(UnitSimFollowUps, CardChangedAfterStartUp_ReportsReadyAgainAndRebuildsTheCapabilities)
{
    SEmulatedUnit unit("KALO");
    ASSERT_TRUE(unit.Start());
    CKALOAdapt& a = *unit.ipCom.Adapter();
    ASSERT_TRUE(a.IsPresent(unit.Index(kPidMicGain, 0))) << "the first card slot holds the Mic card";
    const size_t before = unit.link.m_vStates.size();

    // Card 9 (module slot 7) becomes a DA card.
    SUnitSimSlot da;
    da.hwStatus = 1;
    da.type = BoardPart(BOARD_DA);
    da.serial = "DA77";
    unit.sim.SetSlot(0, 7, da, true);
    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return unit.link.m_vStates.size() > before; }));
    EXPECT_EQ(unit.link.m_vStates.back(), 0x7u);
    EXPECT_FALSE(a.IsPresent(unit.Index(kPidMicGain, 0))) << "capabilities not rebuilt for the new card";
    ASSERT_TRUE(
        unit.unitLink.PumpUntil([&] { return a.LinkState() == 0x7 && !a.Req()->StatusPollRunning(); }));

    // The same card reported again changes nothing and reports nothing.
    const size_t after = unit.link.m_vStates.size();
    unit.sim.SetSlot(0, 7, da, true);
    ASSERT_TRUE(unit.Drain());
    EXPECT_EQ(unit.link.m_vStates.size(), after);

    // Each further change is reported again, with the word still 7.
    da.serial = "DA78";
    unit.sim.SetSlot(0, 7, da, true);
    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return unit.link.m_vStates.size() > after; }));
    EXPECT_EQ(unit.link.m_vStates.back(), 0x7u);
}

TEST(UnitSimFollowUps, SampleRateReportedByTheUnit_LimitsTheMicGainAsASetWould)
{
    SEmulatedUnit unit("KALO");
    unit.sim.SetValue(0, "sadinpmode", "1,1,1");        // input 0: Mic
    unit.sim.SetValue(0, "sadmiclevel", "1,1,-57.00");  // 60 dB
    ASSERT_TRUE(unit.Start());
    ASSERT_EQ(unit.Stored(kPidMicGain, 0), 60.0f);

    unit.sim.ReportValue(0, "sgenrate", "9");  // "DSD 64 fs"
    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return unit.Stored(kPidMicGain, 0) == 47.0f; }));
    PARAM_DEF def;
    ASSERT_EQ(unit.ipCom.VlParams()->GetParamDef(unit.Index(kPidMicGain, 3), &def), PR_DONE);
    EXPECT_EQ(def.usableMax, 47.0f);
    EXPECT_TRUE(unit.sim.WaitForReceived(0, "%sadmiclevel,1,1,-44.00", 10000));
}

// The unit refuses a routing-preset rename with its own reply: the name the application stored
// goes back to the one the unit holds, and every listener hears that, the writer too (it heard
// nothing of its own write). A rename the unit took before stays.
TEST(UnitSimFollowUps, RefusedPresetRename_ReturnsToTheNameTheUnitHolds)
{
    SEmulatedUnit unit("VOLHUB");
    unit.sim.SetValue(0, "srtprename", "1,'Studio'");
    unit.sim.SetValue(0, "srtprename", "2,'Broadcast'");
    ASSERT_TRUE(unit.Start());
    CVlParams& params = *unit.ipCom.VlParams();
    CKALOAdapt& a = *unit.ipCom.Adapter();
    const uint32_t first = unit.Index(kPidPresetName, 0);
    const uint32_t second = unit.Index(kPidPresetName, 1);
    ASSERT_EQ(a.Text(first), L"Studio");
    CTextRecorder writer;
    CTextRecorder other;
    const uint32_t hWriter = params.SetVlParCallback(&writer);
    ASSERT_NE(hWriter, 0u);
    ASSERT_NE(params.SetVlParCallback(&other), 0u);

    std::wstring live = L"Live";
    ASSERT_EQ(params.SetParam(second, 0.0f, &live, hWriter, false, false, 0, false, false), PR_DONE);
    ASSERT_TRUE(unit.sim.WaitForReceived(0, "%srtprename,2,'Live'", 10000));
    unit.sim.RefuseWord(0, "srtprename", 5, 1);
    std::wstring rehearsal = L"Rehearsal";
    ASSERT_EQ(params.SetParam(first, 0.0f, &rehearsal, hWriter, false, false, 0, false, false), PR_DONE);
    EXPECT_EQ(a.Text(first), L"Rehearsal");  // stored at once, before the unit answers

    ASSERT_TRUE(unit.unitLink.PumpUntil([&] { return a.Text(first) == L"Studio"; }))
        << "the refused name stayed";
    ASSERT_TRUE(unit.Drain());
    typedef std::vector<std::pair<uint32_t, std::wstring>> tNotes;
    const auto names = [&](const CTextRecorder& r) {
        tNotes v;
        for (const auto& note : r.m_vNotes)
            if (note.first == first || note.first == second)
                v.push_back(note);
        return v;
    };
    EXPECT_EQ(names(writer), (tNotes{{first, L"Studio"}}));
    EXPECT_EQ(names(other), (tNotes{{second, L"Live"}, {first, L"Rehearsal"}, {first, L"Studio"}}));
    EXPECT_EQ(a.Text(second), L"Live");
    EXPECT_EQ(unit.sim.GetValue(0, "grtprename", "1"), "1,'Studio'");
    EXPECT_EQ(unit.sim.GetValue(0, "grtprename", "2"), "2,'Live'");
    params.ReleaseVlParCallback(hWriter);
}

}  // namespace
