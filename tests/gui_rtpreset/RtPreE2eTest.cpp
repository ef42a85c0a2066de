// The routing preset section against an emulated unit: presets the unit enables and routes
// appear as strips, the unit's meter datagrams reach their meters, and a picture for people.
#include <QDir>
#include <QImage>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/rtpreset/RtPreView.h"
#include "tests/gui_e2e/GuiE2eFixture.h"

namespace {

class RtPreE2e : public GuiE2eFixture {
protected:
    CRtPreView* View() const { return dynamic_cast<CRtPreView*>(m_pEditor->GetSection(SECTION_RTPRESET)); }
    CRtPreStrip* Strip(uint32_t g) const
    {
        const auto& v = View()->GetStrips();
        return g < v.size() ? v[g].get() : nullptr;
    }
    void OneUnitReady()
    {
        // Routing presets belong to the SABA group.
        StartRig(1, "SABA");
        ASSERT_FALSE(HasFatalFailure());
        Connect(0);
        ASSERT_FALSE(HasFatalFailure());
        Settle();
        ASSERT_NE(View(), nullptr) << "the editor made no routing preset section";
    }
    // Preset p (from 0) of the emulated unit: its name, one destination and one source per row
    // of set 0, set names, and enabled last, as a unit's editor would make it.
    void MakePreset(uint32_t p, const std::string& name, uint32_t nRows, uint32_t firstChannel)
    {
        const std::string n = std::to_string(p + 1);
        Sim(0).ReportValue(0, "srtprename", n + ",'" + name + "'");
        Sim(0).ReportValue(0, "srtpreinname", n + ",1,'Main'");
        for (uint32_t r = 0; r < nRows; ++r) {
            const std::string row = std::to_string(r + 1);
            Sim(0).ReportValue(0, "srtpreoutch", n + "," + row + "," + std::to_string(firstChannel + r));
            Sim(0).ReportValue(0, "srtpreinch",
                               n + ",1," + row + "," + std::to_string(firstChannel + 16 + r));
        }
        Sim(0).ReportValue(0, "srtpreena", n + ",1");
    }
    bool PumpMeters(const std::function<bool()>& cond)
    {
        auto next = std::chrono::steady_clock::now();
        return Pump([&] {
            if (std::chrono::steady_clock::now() >= next) {
                Sim(0).SendMetersNow(0);
                next = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            }
            return cond();
        });
    }
};

TEST_F(RtPreE2e, UnitEnablesARoutedPreset_ItsStripShows_AndMetersFollowTheDatagrams)
{
    OneUnitReady();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(View()->GetNumStrips(), 0u);
    VSTGUI::CRect r;
    View()->GetGroupSize(r);
    EXPECT_EQ(r.getHeight(), 0);

    MakePreset(0, "Stage", 2, 3);
    ASSERT_TRUE(Pump([&] { return View()->GetNumStrips() == 1; })) << Diagnose(0);
    CRtPreStrip* pStrip = Strip(0);
    ASSERT_NE(pStrip, nullptr);
    EXPECT_EQ(pStrip->GetPreset(), 0u);
    EXPECT_STREQ(pStrip->GetNameField()->getText(), "Stage");
    EXPECT_EQ(pStrip->GetOutputMap(), (std::map<uint32_t, uint32_t>{{0, 3}, {1, 4}}));
    EXPECT_EQ(pStrip->GetInputMap(0), (std::map<uint32_t, uint32_t>{{0, 19}, {1, 20}}));
    ASSERT_NE(pStrip->GetSetButtons(0)->GetButton(0), nullptr);
    EXPECT_EQ(pStrip->GetSetButtons(0)->GetButton(0)->GetOffText(), "Main");

    Sim(0).SetMeterLevel(0, 0, -6.f, -6.f);
    ASSERT_TRUE(PumpMeters([&] {
        return std::fabs(pStrip->GetOutputLevel(1) + 6.f) < 1.f &&
               std::fabs(pStrip->GetInputLevel(0, 1) + 6.f) < 1.f;
    })) << "levels "
        << pStrip->GetOutputLevel(1) << ", " << pStrip->GetInputLevel(0, 1) << "; " << Diagnose(0);
    CVlPpmMulti* pOut = pStrip->GetOutputMeters()->GetMeter();
    EXPECT_EQ(pOut->GetChannelCount(), 2u);
    EXPECT_EQ(pStrip->GetSetMeters(0)->GetMeter()->GetChannelCount(), 2u);
    Grab();
    const float fLoud = pOut->GetLastUnlit(1);

    Sim(0).SetMeterLevel(0, 0, -50.f, -50.f);
    ASSERT_TRUE(PumpMeters([&] { return std::fabs(pStrip->GetOutputLevel(1) + 50.f) < 1.f; }));
    Grab();
    EXPECT_GT(pOut->GetLastUnlit(1), fLoud) << "a quieter channel is drawn lit less far";

    // The strip's set button chooses the set on the unit.
    CVlButton* pMain = pStrip->GetSetButtons(0)->GetButton(0);
    pMain->setValue(1.0f);
    pMain->valueChanged();
    ASSERT_TRUE(SyncUnit(0));
    EXPECT_EQ(ReceivedOf(0, "%srtpreactin"), std::vector<std::string>{"%srtpreactin,1,1"}) << Diagnose(0);
}

// A picture for people: two presets, the second with a trigger on its backup set that the unit
// reports unmet while it has chosen that set.
TEST_F(RtPreE2e, Screenshot_TwoPresetsOneWithArmedTriggers)
{
    OneUnitReady();
    ASSERT_FALSE(HasFatalFailure());
    MakePreset(0, "Stage", 8, 1);
    MakePreset(2, "Booth", 20, 40);
    Sim(0).ReportValue(0, "srtpreinname", "3,2,'Backup'");
    Sim(0).ReportValue(0, "srtprintrg", "3,2,1,2,0,0");
    Sim(0).ReportValue(0, "srtprintrg", "3,2,2,2,0,0");
    Sim(0).ReportValue(0, "grtprintrgst", "3,2,1,1");
    Sim(0).ReportValue(0, "grtpreactinst", "3,2");
    ASSERT_TRUE(Pump([&] {
        return View()->GetNumStrips() == 2 && Strip(1)->GetTriggerRow(1)->GetNumButtons() == 2;
    })) << Diagnose(0);
    Sim(0).SetMeterRamp(0, 0, -60.f, 0.f, 400);
    ASSERT_TRUE(PumpMeters([&] { return Strip(1)->GetOutputMeters()->GetMeter()->GetChannelCount() == 20; }));
    CVlButton* pBackup = Strip(1)->GetSetButtons(1)->GetButton(0);
    ASSERT_NE(pBackup, nullptr);
    EXPECT_EQ(pBackup->getBackground(), m_pEditor->Bitmaps().m_pBtnRedSel70x22) << "chosen, armed, one unmet";

    const QImage image = Crop(Grab(), View());
    ASSERT_TRUE(IsNotBlank(image));
    QDir().mkpath(VELMAR_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QString(VELMAR_SCREENSHOT_DIR) + "/routing-presets.png"));
}

}  // namespace
