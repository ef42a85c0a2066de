/*
 * Checks the DA strips of the real section against fake units, which record every write the strip
 * sends and can play back the unit's value reports, capability changes, range changes and status.
 * The "Writing" tests drive the fader, the value field, the name field and the button row, then
 * read the last recorded set call. The "Showing" tests push reports into the fake and read the
 * controls or the rendered pixels back. Each test first adds its units and then calls Open, so the
 * section is built over exactly the units added before it.
 */
#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>

#include "tests/gui_da/DaFixture.h"

namespace {

using namespace datest;

class DaStrip : public DaFixture {
protected:
    // Returns null when nothing has been written, so every caller asserts non-null before it reads
    // the call.
    const CFakeVlParams::SET_PARAM_CALL* LastSet(const CFakeVlParams& p) const
    {
        return p.m_vSetCalls.empty() ? nullptr : &p.m_vSetCalls.back();
    }
};

// --- Writing -------------------------------------------------------------------------------

TEST_F(DaStrip, FaderDrag_WritesLevelRoundedToStepHalvesAwayFromZero)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CDAStrip* s = Strip(0);
    ASSERT_NE(s, nullptr);
    CVlVertSlider* pFader = s->GetFaderStrip()->GetFader();
    ASSERT_NE(pFader, nullptr);
    struct CASE {
        float fDragged;
        float fWritten;
    };
    // Each case pairs a dragged level with the level the unit must receive, one decimal: -12.34
    // gives -12.3, -0.26 gives -0.3, and -59.96 rounds up in magnitude to -60.0.
    const CASE aCases[] = {
        {-12.34f, -12.3f}, {7.06f, 7.1f}, {-0.26f, -0.3f}, {23.99f, 24.0f}, {-59.96f, -60.0f}};
    for (const CASE& c : aCases) {
        ClearWrites();
        // valueChanged is what sends the write, as at the end of a drag; ClearWrites beforehand
        // leaves only this case's call recorded.
        pFader->setValueRaw(c.fDragged);
        pFader->valueChanged();
        const auto* pSet = LastSet(p);
        ASSERT_NE(pSet, nullptr) << c.fDragged;
        // Channel 0 of the level parameter, since this is strip 0 of a default unit.
        EXPECT_EQ(pSet->index, p.IndexOf(kPidMaxOutputLevel, 0));
        EXPECT_NEAR(pSet->value, c.fWritten, 1e-4) << c.fDragged;
        EXPECT_FALSE(pSet->hasText);
        EXPECT_EQ(pSet->callerHandle, 0u);
        // All routing and flag fields stay at their defaults: a plain numeric write.
        EXPECT_FALSE(pSet->force || pSet->notify || pSet->noSend || pSet->forceNumeric || pSet->blockId != 0);
        // What the fader shows comes back from the unit.
        EXPECT_NEAR(s->GetFaderStrip()->GetGain(), c.fWritten, 1e-4);
    }
}

// Typing 30 and Return goes past the level's top of 24: the write, the field's value and its
// one-decimal text, and the fake's stored value all become 24.
TEST_F(DaStrip, ValueFieldTyped30_WritesTheUpperLimitAndShowsIt)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CVlTextEdit* pGain = Strip(0)->GetFaderStrip()->GetGainField();
    ASSERT_NE(pGain, nullptr);
    ClearWrites();
    Type(pGain, "30", Qt::Key_Return);
    const auto* pSet = LastSet(p);
    ASSERT_NE(pSet, nullptr);
    EXPECT_EQ(pSet->index, p.IndexOf(kPidMaxOutputLevel, 0));
    EXPECT_FLOAT_EQ(pSet->value, 24.0f);
    EXPECT_FLOAT_EQ(pGain->getValue(), 24.0f);
    EXPECT_EQ(pGain->valueToText(pGain->getValue()), "24.0");
    EXPECT_FLOAT_EQ(p.Value(p.IndexOf(kPidMaxOutputLevel, 0)), 24.0f);
}

// With the field's own clamp removed and its range widened to plus or minus 1000, any limit still
// applied comes from the strip.
TEST_F(DaStrip, ValueFieldBeyondItsOwnRange_IsClampedToTheUnitsLimitsAndEchoed)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CVlTextEdit* pGain = Strip(0)->GetFaderStrip()->GetGainField();
    // A field that lets anything through: the strip itself must keep to the definition.
    pGain->ClearClamp();
    pGain->setMin(-1000);
    pGain->setMax(1000);
    struct CASE {
        float fTyped;
        float fWritten;
    };
    // 30 becomes 24 and -70 becomes -60 at the ends of the range, and 3.04 inside it is still
    // rounded to 3.0.
    for (const CASE& c : {CASE{30, 24}, CASE{-70, -60}, CASE{3.04f, 3.0f}}) {
        ClearWrites();
        pGain->setValue(c.fTyped);
        pGain->valueChanged();
        const auto* pSet = LastSet(p);
        ASSERT_NE(pSet, nullptr);
        EXPECT_NEAR(pSet->value, c.fWritten, 1e-4) << c.fTyped;
        EXPECT_NEAR(pGain->getValue(), c.fWritten, 1e-4) << c.fTyped;
    }
}

// Strip 1 of a default unit covers channel index 1, so its name shows "Out 2", and its write goes
// to the channel-name parameter at index 1.
TEST_F(DaStrip, ChannelName_ReturnWritesTextLeavingRestoresUnitsName)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CVlTextEdit* pName = Strip(1)->GetFaderStrip()->GetNameField(0);
    ASSERT_NE(pName, nullptr);
    EXPECT_STREQ(pName->getText(), "Out 2");
    const uint32_t nIndex = p.IndexOf(kPidOutChannelName, 1);

    ClearWrites();
    // Key 0 stands for leaving the field without Return: nothing is written and the unit's name is
    // put back.
    Type(pName, "Sub", 0);
    EXPECT_TRUE(p.m_vSetCalls.empty());
    EXPECT_STREQ(pName->getText(), "Out 2");

    Type(pName, "Sub", Qt::Key_Return);
    ASSERT_EQ(p.m_vSetCalls.size(), 1u);
    EXPECT_EQ(p.m_vSetCalls[0].index, nIndex);
    EXPECT_TRUE(p.m_vSetCalls[0].hasText);
    EXPECT_EQ(p.m_vSetCalls[0].text, L"Sub");
    EXPECT_EQ(p.Text(nIndex), L"Sub");
}

TEST_F(DaStrip, MuteAndFilterButtons_WriteTheirOwnParameters)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CButArr* pRow = Strip(1)->GetButtons();
    ASSERT_NE(pRow, nullptr);
    struct CASE {
        uint32_t nButton;
        int32_t nTag;
        const char* pText;
        uint32_t id;
    };
    // Each case gives the row position, the expected tag and caption, and the parameter a click on
    // it must write 1.0 to on channel 1.
    for (const CASE& c : {CASE{CDAStrip::kButtonMute, CDAStrip::kTagMute, "M", kPidDaMute},
                          CASE{CDAStrip::kButtonFilter, CDAStrip::kTagFilter, "SD", kPidDaFilter}}) {
        CVlButton* pButton = pRow->GetButton(c.nButton);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->getTag(), c.nTag);
        EXPECT_EQ(pButton->GetOffText(), c.pText);
        ClearWrites();
        pButton->setValue(1.0f);
        pButton->valueChanged();
        ASSERT_EQ(p.m_vSetCalls.size(), 1u) << c.pText;
        EXPECT_EQ(p.m_vSetCalls[0].index, p.IndexOf(c.id, 1)) << c.pText;
        EXPECT_FLOAT_EQ(p.m_vSetCalls[0].value, 1.0f);
    }
    EXPECT_FALSE(pRow->GetButtonAvail(0));
    EXPECT_FALSE(pRow->GetButtonAvail(1));
}

// The button rows of the strip's binding table, both ways, with real mouse clicks.
TEST_F(DaStrip, BoundButtons_RealClickWritesItsRowAndTheReportMovesIt)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CButArr* pRow = Strip(1)->GetButtons();
    ASSERT_NE(pRow, nullptr);
    for (const auto& [nButton, id] :
         {std::pair{CDAStrip::kButtonMute, kPidDaMute}, std::pair{CDAStrip::kButtonFilter, kPidDaFilter}}) {
        const uint32_t nIndex = p.IndexOf(id, 1);
        ClearWrites();
        // A real mouse click, so it runs through the button's own event handling, not just
        // valueChanged.
        ClickButton(pRow, nButton);
        ASSERT_EQ(p.m_vSetCalls.size(), 1u) << nButton;
        EXPECT_EQ(p.m_vSetCalls[0].index, nIndex) << nButton;
        EXPECT_FLOAT_EQ(p.m_vSetCalls[0].value, 1.0f) << nButton;
        // The unit's reports of 0 and then 1 must move the same button off and on again.
        p.UnitReports(nIndex, 0.0f);
        EXPECT_FALSE(pRow->GetButtonVal(nButton)) << nButton;
        p.UnitReports(nIndex, 1.0f);
        EXPECT_TRUE(pRow->GetButtonVal(nButton)) << nButton;
    }
}

TEST_F(DaStrip, Initialize_FailsWithoutUnitEditorOrLocalChannel)
{
    AddUnit({});
    Open(false);
    // A strip built by hand outside the section, so Initialize can be called with bad input.
    auto pStrip = VSTGUI::makeOwned<CDAStrip>(CRect(), Frame(), m_pEditor.get());
    EXPECT_FALSE(pStrip->Initialize(nullptr, 0, 0));
    // A unit model without a strip 7 makes Initialize fail.
    EXPECT_FALSE(pStrip->Initialize(Model(L"A"), 7, 0)) << "no such strip";
    auto pNoEditor = VSTGUI::makeOwned<CDAStrip>(CRect(), Frame(), nullptr);
    EXPECT_FALSE(pNoEditor->Initialize(Model(L"A"), 0, 0));
    // A strip that never initialized has no unit to react to, so a change from a model still
    // returns PR_DONE.
    EXPECT_EQ(pNoEditor->ParamChanged(Model(L"A"), false, 0, 0, 0.f, nullptr), PR_DONE) << "not its unit";
}

// --- Showing -------------------------------------------------------------------------------

TEST_F(DaStrip, UnitReport_MovesFaderAndValueField)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CVlStrip* pFader = Strip(1)->GetFaderStrip();
    // The report is for channel 1, so only strip 1's fader and value field move.
    p.UnitReports(p.IndexOf(kPidMaxOutputLevel, 1), -6.5f);
    EXPECT_FLOAT_EQ(pFader->GetFader()->getValue(), -6.5f);
    EXPECT_FLOAT_EQ(pFader->GetGainField()->getValue(), -6.5f);
    // The other strip keeps its level.
    EXPECT_FLOAT_EQ(Strip(0)->GetFaderStrip()->GetFader()->getValue(), 0.0f);
}

TEST_F(DaStrip, UsableRangeChange_ReappliesFaderLimits)
{
    CFakeVlParams& p = AddUnit({});
    Open();
    CVlStrip* pFader = Strip(0)->GetFaderStrip();
    // The fake narrows the level's usable range to -30..12; the fader's limits, the field's upper
    // clamp and the top label of the scale all follow it.
    p.ChangeUsableRange(p.IndexOf(kPidMaxOutputLevel, 0), -30, 12);
    EXPECT_FLOAT_EQ(pFader->GetFader()->getMin(), -30);
    EXPECT_FLOAT_EQ(pFader->GetFader()->getMax(), 12);
    EXPECT_FLOAT_EQ(pFader->GetGainField()->GetClampHigh(), 12);
    EXPECT_EQ(pFader->GetFader()->ScaleLabels().front(), "12");
}

TEST_F(DaStrip, Width_FollowsMeterCount)
{
    struct CASE {
        const wchar_t* key;
        bool bMeters;
        uint32_t nCount;
        double dWidth;
        uint32_t nMeters;
    };
    // Ids 1 to 3 put the strips in case order. One channel with a meter and two channels without
    // meters are both 73 wide, while a second meter makes the strip 79.
    const CASE aCases[] = {
        {L"A", true, 1, 73, 1},   // one channel with meters
        {L"B", true, 2, 79, 2},   // two channels with meters
        {L"C", false, 2, 73, 0},  // two channels without meters
    };
    uint32_t nId = 1;
    for (const CASE& c : aCases)
        AddUnit({.key = c.key, .id = nId++, .strips = 1, .meters = c.bMeters, .counts = {c.nCount}});
    Open();
    for (uint32_t g = 0; g < 3; ++g) {
        const CASE& c = aCases[g];
        CDAStrip* s = Strip(g);
        ASSERT_NE(s, nullptr) << g;
        EXPECT_EQ(s->GetUnitMan(), Model(c.key));
        CRect r;
        s->GetGroupSize(r);
        EXPECT_EQ(r.getWidth(), c.dWidth) << g;
        EXPECT_EQ(r.getHeight(), 260) << g;
        EXPECT_EQ(s->GetNumChannels(), c.nCount) << g;
        EXPECT_EQ(s->GetFaderStrip()->GetNumMeters(), c.nMeters) << g;
    }
}

TEST_F(DaStrip, TwoChannelStrip_HasTwoMetersNumberedAfterTheOffsetAndTwoCarriers)
{
    // Counts {1, 2, 1} give strip 1 channels 2 and 3 (1-based), after strip 0's single channel.
    CFakeVlParams& p = AddUnit({.strips = 3, .counts = {1, 2, 1}});
    Open();
    CDAStrip* s = Strip(1);
    CVlStrip* pFader = s->GetFaderStrip();
    EXPECT_EQ(pFader->GetBackground()->ChanNumText(), "2,3") << "after strip 0's one channel";
    ASSERT_NE(pFader->GetLedRow1(), nullptr);
    EXPECT_EQ(pFader->GetLedRow1()->GetNumButtons(), 2u);
    EXPECT_EQ(pFader->GetLed2(), nullptr) << "a strip with meters has no signal lamp";
    // Carriers by output: strip 1 of a KALO starts at output 1.
    p.UnitReports(p.IndexOf(kPidDaCarrier, 2), 1.0f);
    EXPECT_FLOAT_EQ(pFader->GetLed1(1)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(pFader->GetLed1(0)->getValue(), 0.0f);
    // Two meter streams of outputs, from cross point 1.
    const auto& v = p.Ppm().m_vEnabled;
    // Enabled meter streams 2 and 3 are strip 1's two channels; the fake records each enable call.
    EXPECT_NE(std::find(v.begin(), v.end(), CFakePpmCntl::ENABLE_CALL{true, 2}), v.end());
    EXPECT_NE(std::find(v.begin(), v.end(), CFakePpmCntl::ENABLE_CALL{true, 3}), v.end());
}

TEST_F(DaStrip, WithoutMeterFeature_ShowsCarrierAndSignalLampsCaptioned)
{
    // Without meters the strip shows a carrier LED and a separate signal lamp, and enables no
    // meter streams.
    CFakeVlParams& p = AddUnit({.strips = 1, .meters = false});
    Open();
    CVlStrip* pFader = Strip(0)->GetFaderStrip();
    EXPECT_EQ(pFader->GetNumMeters(), 0u);
    EXPECT_EQ(pFader->GetBackground()->GetLedText(0), "car");
    EXPECT_EQ(pFader->GetBackground()->GetLedText(1), "sig");
    ASSERT_NE(pFader->GetLed1(0), nullptr);
    ASSERT_NE(pFader->GetLed2(), nullptr);
    EXPECT_TRUE(OnFrame(pFader->GetLed2()));
    EXPECT_EQ(pFader->GetLed2()->getTooltipTitle(), "DA Signal");
    p.UnitReports(p.IndexOf(kPidDaSignal, 0), 1.0f);
    EXPECT_FLOAT_EQ(pFader->GetLed2()->getValue(), 1.0f);
    p.UnitReports(p.IndexOf(kPidDaCarrier, 0), 1.0f);
    EXPECT_FLOAT_EQ(pFader->GetLed1(0)->getValue(), 1.0f);
    EXPECT_TRUE(p.Ppm().m_vEnabled.empty()) << "no meter streams without meters";
}

TEST_F(DaStrip, WithoutLevelParameter_FaderAndValueFieldAreNotShown)
{
    // Without a level parameter the fader and the value field are left off the frame, while the
    // name field still shows.
    AddUnit({.strips = 1, .level = false});
    Open();
    CVlStrip* pFader = Strip(0)->GetFaderStrip();
    EXPECT_FALSE(OnFrame(pFader->GetFader()));
    EXPECT_FALSE(OnFrame(pFader->GetGainField()));
    EXPECT_TRUE(OnFrame(pFader->GetNameField(0)));
}

TEST_F(DaStrip, ReusedForAnotherUnit_FaderShownAndPlacedByTheNewUnitsLevel)
{
    struct CASE {
        const char* name;
        bool bFirstLevel;
        bool bSecondLevel;
    };
    // Each case says whether the first unit and the second unit have a level parameter.
    const CASE aCases[] = {
        {"hidden, then a unit with a level", false, true},
        {"shown, then a unit without a level", true, false},
        {"shown, then shown again", true, true},
    };
    for (const CASE& c : aCases) {
        // From the second case on, the previous editor and units are torn down first; the first
        // pass has no editor yet.
        if (m_pEditor) {
            TearDown();
            m_Invent.RemoveUnit(L"A");
            m_Invent.RemoveUnit(L"B");
            m_vParams.clear();
        }
        AddUnit({.key = L"A", .id = 1, .strips = 1, .level = c.bFirstLevel});
        AddUnit({.key = L"B", .id = 2, .strips = 1, .level = c.bSecondLevel});
        Open();
        // The shared pointer keeps strip 0 alive while it is set up again for unit B.
        SharedPointer<CDAStrip> s(Strip(0));
        CDAStrip* pFresh = Strip(1);
        ASSERT_TRUE(s && pFresh) << c.name;
        // The fader's offset from the strip background, which the reused strip must match in the
        // strip freshly built for B.
        auto faderAt = [](CDAStrip* p) {
            CVlStrip* f = p->GetFaderStrip();
            return f->GetFader()->getViewSize().getTopLeft() - f->GetBackground()->getViewSize().getTopLeft();
        };

        // Strip 0 takes over the second unit's strip, as a rebuild that reuses strips does.
        ASSERT_TRUE(s->Initialize(Model(L"B"), 1, 0)) << c.name;
        s->ShowGroup(true);
        CVlStrip* f = s->GetFaderStrip();
        EXPECT_EQ(OnFrame(f->GetFader()), c.bSecondLevel) << c.name;
        EXPECT_EQ(OnFrame(f->GetGainField()), c.bSecondLevel) << c.name;
        EXPECT_EQ(faderAt(s), faderAt(pFresh)) << c.name;
    }
}

TEST_F(DaStrip, Names_FromOutputLabelWhenOfferedElseFromChannelName)
{
    CFakeVlParams& p =
        AddUnit({.key = L"A", .id = 1, .type = L"SABA", .strips = 2, .counts = {2, 1}, .outputLabels = true});
    CFakeVlParams& q = AddUnit({.key = L"B", .id = 2, .strips = 1, .outputLabels = true});
    // Unit B refuses its output label, so its strip falls back to the channel name and keeps the
    // name parameter's index.
    q.SetCaps(q.IndexOf(kPidOutputLabel, 0), PR_NOT_PRESENT);
    Open();
    CVlStrip* pFader = Strip(0)->GetFaderStrip();
    EXPECT_STREQ(pFader->GetNameField(0)->getText(), "Label 0");
    EXPECT_STREQ(pFader->GetNameField(1)->getText(), "Label 1");
    p.UnitReportsText(p.IndexOf(kPidOutputLabel, 1), L"Right");
    EXPECT_STREQ(pFader->GetNameField(1)->getText(), "Right");
    EXPECT_STREQ(Strip(1)->GetFaderStrip()->GetNameField(0)->getText(), "Label 2")
        << "strip 1 starts at output 2";

    ASSERT_EQ(Strip(2)->GetUnitMan(), Model(L"B"));
    EXPECT_STREQ(Strip(2)->GetFaderStrip()->GetNameField(0)->getText(), "Out 1");
    EXPECT_EQ(Strip(2)->GetNameIndices()[0], q.IndexOf(kPidOutChannelName, 0));
}

TEST_F(DaStrip, RefusedButtons_AreHiddenAndComeBackOnAvailabilityChange)
{
    CFakeVlParams& p = AddUnit({.strips = 1});
    // Both refusals, PR_NOT_PRESENT and PR_NO_EFFECT_PARAM, make the button unavailable and take
    // it off the frame.
    p.SetCaps(p.IndexOf(kPidDaMute, 0), PR_NOT_PRESENT);
    p.SetCaps(p.IndexOf(kPidDaFilter, 0), PR_NO_EFFECT_PARAM);
    Open();
    CButArr* pRow = Strip(0)->GetButtons();
    EXPECT_FALSE(pRow->GetButtonAvail(CDAStrip::kButtonMute));
    EXPECT_FALSE(pRow->GetButtonAvail(CDAStrip::kButtonFilter));
    EXPECT_FALSE(OnFrame(pRow->GetButton(CDAStrip::kButtonMute)));

    // The value is stored before the capability change, so the mute button comes back already
    // showing 1.0.
    p.Store(p.IndexOf(kPidDaMute, 0), 1.0f);
    p.ChangeCaps(p.IndexOf(kPidDaMute, 0), PR_DONE);
    EXPECT_TRUE(pRow->GetButtonAvail(CDAStrip::kButtonMute));
    EXPECT_TRUE(OnFrame(pRow->GetButton(CDAStrip::kButtonMute)));
    EXPECT_FLOAT_EQ(pRow->GetButton(CDAStrip::kButtonMute)->getValue(), 1.0f);
    EXPECT_FALSE(pRow->GetButtonAvail(CDAStrip::kButtonFilter));
    // A value report moves the button but leaves availability alone.
    p.UnitReports(p.IndexOf(kPidDaFilter, 0), 1.0f);
    EXPECT_FLOAT_EQ(pRow->GetButton(CDAStrip::kButtonFilter)->getValue(), 1.0f);
    EXPECT_FALSE(pRow->GetButtonAvail(CDAStrip::kButtonFilter));
}

TEST_F(DaStrip, MuteReport_DrawsTheButtonLit)
{
    CFakeVlParams& p = AddUnit({.strips = 1});
    Open();
    // Draws the mute button with the unit reporting off and then on, and returns the face colour
    // of each: the lit face is more than 40 redder and less green.
    const auto [off, on] = MuteFaceOffOn(p, Strip(0), 0);
    EXPECT_GT(on.red(), off.red() + 40);
    EXPECT_LT(on.green(), off.green());
}

TEST_F(DaStrip, UnitNotReady_DisablesControlsUntilReady)
{
    CFakeVlParams& p = AddUnit({.strips = 1});
    Open();
    CVlVertSlider* pFader = Strip(0)->GetFaderStrip()->GetFader();
    EXPECT_TRUE(pFader->getEnabled());
    // While the unit does not respond, the fader, the value field and the mute button are
    // disabled; a report arriving meanwhile does not enable them.
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    EXPECT_FALSE(pFader->getEnabled());
    EXPECT_FALSE(Strip(0)->GetFaderStrip()->GetGainField()->getEnabled());
    EXPECT_FALSE(Strip(0)->GetButtons()->GetButton(CDAStrip::kButtonMute)->getEnabled());
    p.UnitReports(p.IndexOf(kPidMaxOutputLevel, 0), -3.0f);
    // Only the ready status enables the fader again.
    m_Invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_TRUE(pFader->getEnabled());
}

TEST_F(DaStrip, MeterLevels_AreDrawnInTheStripsMeter)
{
    CFakeVlParams& p = AddUnit({.strips = 1});
    Open();
    CVlPpmBar* pMeter = Strip(0)->GetFaderStrip()->GetMeter(0);
    ASSERT_NE(pMeter, nullptr);
    ASSERT_TRUE(OnFrame(pMeter));
    Render();
    const CRect r = pMeter->getViewSize();
    // A pixel three above the meter's bottom edge, centred across its width, in the bottom
    // segment.
    const QColor before = Pixel(r.left + r.getWidth() / 2, r.bottom - 3);
    SPpmBuffer rec;
    rec.secondSet = 1;
    rec.channel = 1;
    rec.level = 0.0f;
    // A record for channel 1 in the second set at level 0 must reach strip 0's first meter and
    // light that segment.
    p.Ppm().Deliver({rec});
    Render();
    const QColor after = Pixel(r.left + r.getWidth() / 2, r.bottom - 3);
    EXPECT_FLOAT_EQ(pMeter->GetLevel(), 0.0f);
    EXPECT_GT(after.green(), before.green() + 60) << "the bottom segment lights up";
}

}  // namespace
