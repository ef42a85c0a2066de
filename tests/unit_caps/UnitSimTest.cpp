// The start-up against the unit emulator: a full resync over TCP collects the emulated unit's
// configuration, and the capabilities built from it match the modules the emulator reports;
// the unit's own alive probes meanwhile are answered.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/unit_caps/TestCapsUnit.h"

namespace {

class CTcpClient {
public:
    ~CTcpClient()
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
        return m_nFd >= 0 && connect(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    void Send(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(m_nFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }
    // Feeds what arrives to the unit until cond holds or the bound passes.
    bool PumpUntil(SCapsRig& rig, const std::function<bool()>& cond,
                   std::chrono::milliseconds bound = std::chrono::milliseconds(10000))
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!cond()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            pollfd pfd{m_nFd, POLLIN, 0};
            if (poll(&pfd, 1, 50) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = recv(m_nFd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            m_Rx.insert(m_Rx.end(), chunk, chunk + n);
            size_t start = 0;
            while (start < m_Rx.size()) {
                const int used = rig.unit->ProcessIpData(m_Rx.data() + start,
                                                         static_cast<int>(m_Rx.size() - start), false);
                if (used <= 0)
                    break;
                start += static_cast<size_t>(used);
            }
            m_Rx.erase(m_Rx.begin(), m_Rx.begin() + static_cast<std::ptrdiff_t>(start));
        }
        return true;
    }

private:
    int m_nFd = -1;
    std::vector<char> m_Rx;
};

// Starts one emulated unit on loopback and connects the library unit to it.
void StartAndConnect(CUnitSim& sim, SUnitSimConfig config, SCapsRig& rig, CTcpClient& tcp)
{
    config.udpPort = 0;
    config.tcpPort = 0;
    config.meterIntervalMs = 0;
    sim.AddUnit(config);
    ASSERT_EQ(sim.Start(), VL_OK);
    ASSERT_TRUE(tcp.Connect(sim.GetTcpPort(0)));
    rig.ipCom.m_fnSink = [&tcp](const std::string& bytes) { tcp.Send(bytes); };
}

TEST(UnitSim, FullResync_CollectsTheEmulatedConfiguration)
{
    CUnitSim sim;
    SUnitSimConfig config;
    config.devType = "KALO";
    config.firmware = "2.4.4.3";
    config.aliveProbeMs = 50;
    SCapsRig rig(L"KALO");
    CTcpClient tcp;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect(sim, config, rig, tcp));

    ASSERT_EQ(rig.unit->Resync(true), VL_OK);
    ASSERT_TRUE(tcp.PumpUntil(rig, [&] { return (rig.unit->LinkState() & 0x2) != 0; }));
    EXPECT_EQ(rig.link.m_vStates.front(), 0x3u);
    EXPECT_EQ(rig.unit->FirmwareVersion(), 2040403u);

    // What the builder made of each module slot the emulator reports.
    const auto slots = CUnitSim::DefaultSlots("KALO", "2.4.4.3", config.serial);
    int cards = 0;
    for (const auto& [slot, content] : slots) {
        EXPECT_EQ(rig.Get(kPidModuleHwStatus, slot), static_cast<float>(content.hwStatus)) << slot;
        if (slot < 7 || slot > 14 || content.hwStatus != 1)
            continue;
        ++cards;
        const uint32_t k = slot - 7;
        const VL_BOARD_KIND kind = BoardKindOfType(std::string_view(content.type));
        const bool ad = kind == BOARD_AD_MIC;
        const bool da = kind == BOARD_DA || kind == BOARD_DA_STANDARD;
        EXPECT_EQ(rig.Present(kPidMicGain, 8 * k), ad) << "slot " << slot;
        EXPECT_EQ(rig.Get(kPidAdPresent, 8 * k), ad ? 1.0f : 0.0f) << "slot " << slot;
        EXPECT_EQ(rig.Get(kPidDaPresent, 8 * k), da ? 1.0f : 0.0f) << "slot " << slot;
    }
    EXPECT_GT(cards, 0);
    for (const auto& [slot, content] : slots) {
        if (slot == 0) {
            EXPECT_EQ(rig.Present(kPidCrossPoint, 528),
                      BoardKindOfType(std::string_view(content.type)) == BOARD_MAIN_KALO);
        }
    }
    // The unit's own alive probes, sent all along, are answered as the unit expects.
    EXPECT_TRUE(tcp.PumpUntil(rig, [&] { return sim.WaitForReceived(0, ":aliverequest,0", 0); }));
    sim.Stop();
}

// Cross-check of the emulator against the library's own definitions: after the complete status
// poll, every present number the unit's answers filled lies inside its definition's range (a
// zero latency or channel count from the emulator would show here).
class UnitSimRanges : public ::testing::TestWithParam<const char*> {};

TEST_P(UnitSimRanges, StatusPollFillsOnlyValuesInsideTheirRanges)
{
    const std::string devType = GetParam();
    CUnitSim sim;
    SCapsRig rig(std::wstring(devType.begin(), devType.end()));
    CTcpClient tcp;
    SUnitSimConfig config;
    config.devType = devType;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect(sim, config, rig, tcp));
    ASSERT_EQ(rig.unit->Resync(true), VL_OK);
    ASSERT_TRUE(tcp.PumpUntil(
        rig, [&] { return rig.unit->LinkState() == 0x7; }, std::chrono::seconds(60)));

    uint32_t checked = 0;
    for (uint32_t i = 0; i < rig.unit->GetNumberParams(); ++i) {
        PARAM_DEF def;
        if (rig.unit->GetParamDef(i, &def) != PR_DONE || def.kind == 4 || !rig.unit->IsPresent(i))
            continue;
        const float value = rig.unit->Value(i);
        EXPECT_TRUE(value >= def.min && value <= def.max)
            << std::hex << "id 0x" << def.id << std::dec << " channel " << def.channel << ": " << value
            << " outside " << def.min << ".." << def.max;
        ++checked;
    }
    EXPECT_GT(checked, 100u);
    sim.Stop();
}

// Types whose Dante and analog words differ: the SABA group asks the unit's own Dante
// interface without the host text, the LYRAST addresses its channels directly.
INSTANTIATE_TEST_SUITE_P(Types, UnitSimRanges, ::testing::Values("KALO", "SABA", "LYRAST", "LYRAII"),
                         [](const auto& info) { return std::string(info.param); });

SUnitSimSlot SimBoard(VL_BOARD_KIND kind, std::vector<std::pair<std::string, std::string>> versions = {})
{
    SUnitSimSlot slot;
    slot.hwStatus = 1;
    slot.type = BoardPart(kind);
    slot.serial = "S" + std::to_string(static_cast<int>(kind));
    slot.versions = std::move(versions);
    return slot;
}

// A full resync against the emulated unit, then its status poll: the link reaches 7 once every
// present entry was answered.
void ExpectReady(const std::string& devType, std::vector<std::pair<uint32_t, SUnitSimSlot>> slots)
{
    CUnitSim sim;
    SUnitSimConfig config;
    config.devType = devType;
    config.udpPort = 0;
    config.tcpPort = 0;
    config.meterIntervalMs = 0;
    config.moduleSlots = std::move(slots);
    sim.AddUnit(config);
    ASSERT_EQ(sim.Start(), VL_OK);

    SCapsRig rig(std::wstring(devType.begin(), devType.end()));
    CTcpClient tcp;
    ASSERT_TRUE(tcp.Connect(sim.GetTcpPort(0)));
    rig.ipCom.m_fnSink = [&tcp](const std::string& bytes) { tcp.Send(bytes); };
    ASSERT_EQ(rig.unit->Resync(true), VL_OK);
    EXPECT_TRUE(tcp.PumpUntil(
        rig, [&] { return rig.unit->LinkState() == 0x7u; }, std::chrono::milliseconds(30000)))
        << devType << ": link state " << rig.unit->LinkState() << ", "
        << rig.unit->Req()->Awaited().Remaining() << " entries unanswered";
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x3, 0x7})) << devType;
    sim.Stop();
}

TEST(UnitSim, LyraStWithThunderbolt_ReachesReady)
{
    ExpectReady("LYRAST", {{0, SimBoard(BOARD_MAIN_LYRAST, {{"cpufw", "1.0.8.12"}})},
                           {1, SimBoard(BOARD_THUNDERBOLT, {{"tbfw", "1.2.0.0"}})}});
}

TEST(UnitSim, SabaWithDigiLinkMainBoard_ReachesReady)
{
    ExpectReady("SABA", {{0, SimBoard(BOARD_MAIN_LYRAII, {{"cpufw", "1.1.0.8"}})},
                         {7, SimBoard(BOARD_AD_MIC, {{"cardfw", "1.0.0.7"}})},
                         {8, SimBoard(BOARD_DA, {{"cardfw", "1.0.0.7"}})}});
}

TEST(UnitSim, LyraII_ReachesReady)
{
    ExpectReady("LYRAII", CUnitSim::DefaultSlots("LYRAII", "1.1.0.8", "123456"));
}

}  // namespace
