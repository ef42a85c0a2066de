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
#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_e2e/ProfileE2eFixture.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/EmulatedUnits.h"

namespace {

const char* const kSerial = "E2EM001";

class MonitorE2e : public CProfileE2e {
protected:
    void Connect() { StartUnits({{"SABA", kSerial, "Main", 4, "127.0.0.1"}}); }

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

    // The emulated unit's stored fields of a query word at an address.
    std::vector<std::string> SimFields(const std::string& word, const std::string& keys) const
    {
        const std::string v = m_vSims[0]->GetValue(0, word, keys);
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t comma = v.find(',');; comma = v.find(',', start)) {
            fields.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return fields;
    }
};

TEST_F(MonitorE2e, SpeakerLevel_MovesTheMainUnitsOutputGains)
{
    ASSERT_NO_FATAL_FAILURE(Connect());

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
        EXPECT_TRUE(Pump([&] {
            return SimOutputGain(*m_vSims[0], 131) == dB && SimOutputGain(*m_vSims[0], 132) == dB;
        })) << "wanted "
            << dB << ", the unit holds " << SimOutputGain(*m_vSims[0], 131) << " and "
            << SimOutputGain(*m_vSims[0], 132) << " (" << m_vSims[0]->GetValue(0, "ggain", "1,131") << ")"
            << Diagnose(spk);
    }
}

// A 5.1 speaker set with bass management: the low passes of the left and right speakers run on
// the main matrix's biquad slots, and their outputs are summed into the LFE output.
TEST_F(MonitorE2e, BassManagement_FeedsTheLfeFromTheSumOfTheLowPasses)
{
    ASSERT_NO_FATAL_FAILURE(Connect());

    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, {1, 2});
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, {131, 132, 133, 134, 135, 136}, 80);  // 5.1
    Container(GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, src);
    Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, spk);
    std::wstring key = L"E2EM001";
    ASSERT_EQ(m_pProf->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    CMonProcProf& mon = *m_pProf->GetMonProc();
    ASSERT_FALSE(mon.EqChannels().empty());
    // Low passes on left and right (elements 0 and 2).
    ASSERT_EQ(m_pProf->GetGroups()->AddXpoint(spk, 0, 0), 0u);
    ASSERT_EQ(m_pProf->GetGroups()->AddXpoint(spk, 2, 0), 0u);

    // Equaliser channels from destination 2048 on, taken as they are needed: left 2049, the LFE
    // 2050 (with the left low pass), right 2051; the low passes on slots 0 and 1 of the main
    // matrix (sources 3073 and 3074) feed sum function 1, whose output is the LFE's.
    const std::string base = std::to_string(mon.GetSumSourceBase());
    auto field = [&](const std::string& word, const std::string& keys, size_t k) {
        const std::vector<std::string> f = SimFields(word, keys);
        return k < f.size() ? f[k] : std::string();
    };
    EXPECT_TRUE(Pump([&] {
        return field("gsumcross", "1", 1) == "3073" && field("gsumcross", "1", 2) == "1" &&
               field("gsumcross", "2", 1) == "3074" && field("gsumcross", "2", 2) == "1" &&
               field("gcross", "2050", 1) == base && field("gcross", "136", 1) == "2050";
    })) << "sum 1 "
        << m_vSims[0]->GetValue(0, "gsumcross", "1") << ", sum 2 "
        << m_vSims[0]->GetValue(0, "gsumcross", "2") << ", LFE stage "
        << m_vSims[0]->GetValue(0, "gcross", "2051") << ", LFE " << m_vSims[0]->GetValue(0, "gcross", "136");
    // Left and right keep their direct sources; the low passes take them from the matrix.
    EXPECT_EQ(field("gcross", "131", 1), "1");
    EXPECT_EQ(field("gcross", "133", 1), "2");
    EXPECT_EQ(field("gcross", "3073", 1), "1");
    EXPECT_EQ(field("gcross", "3074", 1), "2");
}

}  // namespace
