// The monitor end to end: a real inventory connects the unit library's unit object to an
// emulated SABA, the profile binds it as its main unit, and a monitor level moves the emulated
// unit's output gains. Timers run on a manual clock; sockets run on their own threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/CMonProcProf.h"
#include "app/profile/CProfileManager.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/EmulatedUnits.h"

namespace {

const char* const kSerial = "E2EM001";

class MonitorE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartEmulatedUnits({{"SABA", kSerial, "Main", 4, "127.0.0.1"}}, &m_vSims, &m_Settings));
        m_pInvent = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, m_Settings);
        m_pProf = std::make_unique<CProfileManager>(
            m_pInvent.get(), m_pInvent.get(), [] {}, [](bool) {});
    }
    void TearDown() override
    {
        m_pProf.reset();
        m_pInvent.reset();
        for (auto& pSim : m_vSims)
            pSim->Stop();
    }

    bool Pump(const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Gain sends wait 0.1 s for more changes.
            m_Loop.Advance(0.05);
            if (m_Loop.RunPending() == 0)
                std::this_thread::yield();
        }
        return true;
    }

    bool Ready()
    {
        SDevInfo* pDev = m_pInvent->FindDevInfo(L"E2EM001");
        SUnitInfo* pInfo = pDev && pDev->connection ? pDev->connection->GetUnitInfo() : nullptr;
        return pInfo && pInfo->pVlParams && pInfo->nLinkState == ULS_READY;
    }

    // The emulated unit's output gain of a port (from 1), NaN when it holds none.
    float SimGain(uint32_t port) const
    {
        const std::string v = m_vSims[0]->GetValue(0, "ggain", "1," + std::to_string(port));
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t comma = v.find(',');; comma = v.find(',', start)) {
            fields.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return fields.size() > 2 ? std::strtof(fields[2].c_str(), nullptr) : NAN;
    }

    // What the main unit's table holds for the speaker ports, for a failure message.
    std::string Diagnose(uint32_t spk)
    {
        std::string s;
        GROUP_DEF* g = m_pProf->GetGroups()->GetGroup(spk, nullptr);
        IVlParams* p = m_pProf->GetGroups()->GetMainUnitParams(nullptr);
        for (uint32_t e = 0; g && p && e < g->numElems; ++e) {
            uint32_t i = 0;
            float v = -1.0f;
            s += " port " + std::to_string(g->elems[e].ref);
            if (g->elems[e].ref && p->GetParamIndex(kPidOutputGain, g->elems[e].ref - 1, &i) == PR_DONE &&
                p->GetParam(i, &v, nullptr) == PR_DONE)
                s += " gain " + std::to_string(v);
        }
        return s + ", " + std::to_string(m_vSims[0]->GetReceived(0).size()) + " messages";
    }

    uint32_t Set(uint32_t type, const std::vector<uint32_t>& ports)
    {
        IVlGroups& g = *m_pProf->GetGroups();
        const uint32_t id = g.AddGroup(L"set", type, FORMAT_STEREO, 0, GROUP_MODE_NONE, -1, false);
        for (uint32_t i = 0; i < ports.size(); ++i) {
            GROUP_ELEM el;
            el.kind = ELEM_KIND_CHANNEL;
            el.ref = ports[i];
            g.SetElement(id, static_cast<int32_t>(i), &el, false);
        }
        return id;
    }
    void Container(uint32_t type, uint32_t mode, uint32_t ref)
    {
        IVlGroups& g = *m_pProf->GetGroups();
        const uint32_t id = g.AddGroup(L"c", type, 0, 0, mode, 0, false);
        GROUP_ELEM el;
        el.kind = ELEM_KIND_GROUP;
        el.ref = ref;
        g.AddElement(id, &el, false);
    }

    CManualMainLoop m_Loop;
    std::vector<std::unique_ptr<CUnitSim>> m_vSims;
    SNetSettings m_Settings;
    std::unique_ptr<CInventoryMaster> m_pInvent;
    std::unique_ptr<CProfileManager> m_pProf;
};

TEST_F(MonitorE2e, SpeakerLevel_MovesTheMainUnitsOutputGains)
{
    SDevInfo reply;
    reply.serial = L"E2EM001";
    reply.protocol = 1;
    reply.devType = L"SABA";
    reply.address = L"127.0.0.1";
    reply.unitId = 4;
    reply.unitName = L"Main";
    ASSERT_EQ(m_pInvent->UpdateDevice(&reply), VL_OK);
    ASSERT_EQ(m_pInvent->AddUnit(nullptr, m_pInvent->FindDevInfo(L"E2EM001")), VL_OK);
    ASSERT_TRUE(Pump([&] { return Ready(); }));

    // Inputs of the main board's converters, outputs of its analog section.
    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, {1, 2});
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, {131, 132});
    Container(GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, src);
    Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, spk);
    std::wstring key = L"E2EM001";
    ASSERT_EQ(m_pProf->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    ASSERT_TRUE(m_pProf->IsMonitorEnabled(0));

    CMonProcProf& mon = *m_pProf->GetMonProc();
    uint32_t level = 0;
    ASSERT_EQ(mon.GetParamIndex(kPidMonSpeakerLevel, 0, &level), PR_DONE);
    for (float dB : {-10.0f, -23.5f}) {
        ASSERT_EQ(mon.SetParam(level, dB, nullptr, 0, false, false, 0, false, false), PR_DONE);
        EXPECT_TRUE(Pump([&] { return SimGain(131) == dB && SimGain(132) == dB; }))
            << "wanted " << dB << ", the unit holds " << SimGain(131) << " and " << SimGain(132) << " ("
            << m_vSims[0]->GetValue(0, "ggain", "1,131") << ")" << Diagnose(spk);
    }
}

}  // namespace
