// The configuration section over a TARVO with a MADI interface, as the unit library makes it
// from the serial peer on a pseudo-terminal: the channel-range menus of its MADI port follow
// the unit's own limits, and a choice reaches the unit's memory.
#include <functional>
#include <string>
#include <vector>

#include "tests/gui_config/ConfFixture.h"
#include "tests/support/SerialUnitRig.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace conftest;

// Counts the unit's property events, which follow each configuration report of the unit.
struct CPropertyWatch : IVlParCallback {
    uint32_t m_nIndex = 0;
    int m_nEvents = 0;
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float, std::wstring*) override
    {
        if (reason == PCR_VALUE && index == m_nIndex)
            ++m_nEvents;
        return VL_OK;
    }
};

// Memory addresses of the peer's MADI settings.
constexpr uint32_t kMemFirstOut = 190;
constexpr uint32_t kMemFrameUsage = 192;
constexpr uint32_t kMemEnableIns = 194;

class ConfSerial : public ConfFixture {
protected:
    void SetUp() override
    {
        CSerialSim::SConfig config;
        config.heartbeatSeconds = 0.2;
        // Processor, front panel, an AD/DD module, a DA module and the MADI interface; every AD
        // and DA pair switched on.
        config.modules = {
            {0, 0, 0, 2, 20}, {1, 0, 0, 1, 0}, {3, 0x20, 0, 2, 5}, {12, 0, 0, 3, 32}, {15, 0, 0, 1, 0}};
        config.config = {0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2, 9, 0, 0, 0};
        ASSERT_NO_FATAL_FAILURE(m_Serial.Start(config));
        m_Invent.AddUnit(L"T", VL_STATUS_READY, m_Serial.Params());
        Open();
        ASSERT_EQ(View().GetNumUnits(), 1u);
    }
    void TearDown() override
    {
        Close();
        m_Invent.RemoveUnit(L"T");
        m_Serial.Stop();
    }
    // Runs the unit's messages and the editor's idle step until cond holds.
    bool Until(const std::function<bool()>& cond)
    {
        return WaitUntil([&] {
            m_pEditor->idle();
            return cond();
        });
    }

    CSerialUnitRig m_Serial;
};

// A normal frame at 48 kHz carries 56 channels, an extended one 64: the insert blocks end where
// the frame does, and follow the frame size chosen in the panel.
TEST_F(ConfSerial, AdInsertChannels_EndWhereTheUnitsFrameEnds)
{
    CConfUnit& panel = Panel(0);
    Choose(panel.GetViewRow(), "Madi");
    ASSERT_EQ(Titles(panel)[1], "Madi coax");
    CVlOptionMenu* pInsert = MenuOf(panel, "AD insert channels");
    ASSERT_NE(pInsert, nullptr);
    const std::vector<std::string> vNormal{"None",  "1-8",   "9-16",  "17-24",
                                           "25-32", "33-40", "41-48", "49-56"};
    EXPECT_EQ(Entries(pInsert), vNormal);

    Pick(MenuOf(panel, "Output frame size"), "Extended");
    ASSERT_TRUE(WaitUntil([&] { return m_Serial.Sim().Memory(kMemFrameUsage) == 1; }));
    std::vector<std::string> vExtended = vNormal;
    vExtended.push_back("57-64");
    EXPECT_TRUE(Until([&] { return Entries(MenuOf(panel, "AD insert channels")) == vExtended; }));

    Pick(MenuOf(panel, "AD insert channels"), "57-64");
    EXPECT_TRUE(WaitUntil([&] { return m_Serial.Sim().Memory(kMemFirstOut) == 56; }))
        << "first out " << int(m_Serial.Sim().Memory(kMemFirstOut));
    EXPECT_EQ(m_Serial.Sim().Memory(kMemEnableIns), 1);
}

// The unit reports its configuration again while the user looks at its MADI port: the panel
// rebuilds and stays on the view and port the user chose.
TEST_F(ConfSerial, ConfigurationReport_KeepsTheViewTheUserChose)
{
    CConfUnit& panel = Panel(0);
    Choose(panel.GetViewRow(), "Madi");
    ASSERT_EQ(Titles(panel)[1], "Madi coax");
    const std::vector<std::string> vBefore = Entries(MenuOf(panel, "AD insert channels"));
    ASSERT_FALSE(vBefore.empty());

    CPropertyWatch watch;
    IVlParams* pParams = m_Serial.Params();
    ASSERT_EQ(pParams->GetParamIndex(kPidPropertyEvent, 0, &watch.m_nIndex), PR_DONE);
    const uint32_t hWatch = pParams->SetVlParCallback(&watch);
    std::vector<uint8_t> report{0xF0, 0x7D, 9};
    const std::vector<uint8_t> config = m_Serial.Sim().Config();
    report.insert(report.end(), config.begin(), config.end());
    report.push_back(0xF7);
    m_Serial.Sim().SendRaw(report);
    EXPECT_TRUE(Until([&] { return watch.m_nEvents > 0; }));
    pParams->ReleaseVlParCallback(hWatch);

    EXPECT_EQ(panel.GetCurrentView(), CConfUnit::kTagView + CONF_VIEW_MADI);
    EXPECT_EQ(Titles(panel)[1], "Madi coax");
    EXPECT_EQ(Entries(MenuOf(panel, "AD insert channels")), vBefore);
}

}  // namespace
