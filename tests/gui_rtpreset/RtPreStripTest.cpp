// The routing preset strip over a fake unit: its layout from the preset's sets, triggers and
// rows, the images of buttons and lamps by the trigger states, the set buttons' writes and its
// reactions to the unit's reports and meter deliveries.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/gui_rtpreset/RtFixture.h"

namespace {

using namespace rttest;

// Fixture for tests on a single strip; positions are read through InStrip against the strip passed
// in, so the tops and lefts compared below are taken in the same way for every case.
class RtStrip : public RtFixture {
protected:
    // Adds unit A with only this preset, opens the editor and returns the strip at 0. A count
    // other than one is reported as a failure, but the strip is still returned, so the caller
    // carries on.
    CRtPreStrip& OneStrip(const RT_PRESET& preset)
    {
        AddUnit(L"A", 1, {preset});
        Open();
        EXPECT_EQ(View().GetNumStrips(), 1u);
        return *Strip(0);
    }
    // Delivers one meter datagram; every routed channel reads its level.
    void DeliverMeters(CFakeVlParams& p, float fLevel)
    {
        // Two sides times 64 channels gives 128 buffers. A first field of 1 is the destinations'
        // side (the meter tests enable outputs with ENABLE_CALL{true, …} and read them back from
        // side 1), and 0 is the sources' side.
        std::vector<SPpmBuffer> v;
        for (uint8_t set = 0; set < 2; ++set)
            for (uint32_t c = 1; c <= 64; ++c)
                v.push_back({set, c, fLevel, -128.0f, 0});
        p.Ppm().Deliver(v);
    }
    static double Top(CRtPreStrip& s, VSTGUI::CView* pView) { return InStrip(&s, pView).top; }
    // Top of set s's button in the strip, -1 without one.
    static double SetTop(CRtPreStrip& s, uint32_t set)
    {
        // A set that is not in use has no button at 0, which is why -1 serves as the layout cases'
        // mark for an unused set.
        CVlButton* pButton = s.GetSetButtons(set)->GetButton(0);
        return pButton ? InStrip(&s, pButton).top - 2 : -1;  // the array's box is 2 above its button
    }
};

// Maps rows 0 to n-1 onto consecutive channels, e.g. Rows(3, 5) gives {0:5, 1:6, 2:7}; Rows(0, x)
// gives an empty map.
std::map<uint32_t, uint32_t> Rows(uint32_t n, uint32_t firstChannel)
{
    std::map<uint32_t, uint32_t> m;
    for (uint32_t r = 0; r < n; ++r)
        m[r] = firstChannel + r;
    return m;
}

// One expected layout: the preset to build, each set's top as SetTop reports it, and the top of
// the outputs box.
struct LAYOUT_CASE {
    const char* what;
    RT_PRESET preset;
    std::vector<double> setTops;  // per set: top of its line, -1 when not in use
    double outputsTop;
};

TEST_F(RtStrip, Layout_SetsInUseStackFromTheTitle_OutputsAndNameBelow)
{
    RT_PRESET named2;
    // A name alone puts set 2 in use, with no rows or triggers.
    named2.setNames[2] = L"Backup";
    RT_PRESET rowsAndName;
    // Twenty routed rows give set 0 meters, and their height decides where set 3's line can start.
    rowsAndName.ins[0] = Rows(20, 1);
    rowsAndName.setNames[3] = L"Spare";
    RT_PRESET lampsAndName = rowsAndName;
    // Triggers 0 and 2 both belong to set 0, because triggers fall under sets four at a time:
    // trigger k goes to set k / 4.
    lampsAndName.modes = {{0, 1.0f}, {2, 1.0f}};
    RT_PRESET triggersOnly;
    // Trigger 5 falls under set 1 (5 / 4), which puts that set in use through the trigger alone.
    triggersOnly.modes = {{5, 1.0f}};
    // The outputs box starts 6 below the last set line, e.g. set 2 alone gives 28 + 26 + 6 = 60,
    // and a lamp row under that set adds 8. With no set in use the outputs box moves up to 3.
    const LAYOUT_CASE aCases[] = {
        {"nothing in use", RT_PRESET{}, {-1, -1, -1, -1}, 3},
        // The first set in use stands at 28 whatever its number; its box is 26 high.
        {"only set 2 named", named2, {-1, -1, 28, -1}, 60},
        {"set 1 by a trigger alone", triggersOnly, {-1, 28, -1, -1}, 28 + 26 + 8 + 6},
        // Set 0's button (to 54) is lower than its 24-high meters; set 3 starts 3 below.
        {"set 0 routed, set 3 named", rowsAndName, {28, -1, -1, 57}, 57 + 26 + 6},
        // Two lamps under set 0's button reach 8 further down.
        {"set 0 with lamps", lampsAndName, {28, -1, -1, 65}, 65 + 26 + 6},
    };
    for (const LAYOUT_CASE& c : aCases) {
        SCOPED_TRACE(c.what);
        // Each case starts over: the fixture is torn down and unit A and its params are dropped,
        // so that OneStrip can add A again from nothing.
        TearDown();
        m_Invent.RemoveUnit(L"A");
        m_vParams.clear();
        CRtPreStrip& s = OneStrip(c.preset);
        // Meters are filled before measuring, since they take their size from the channels a
        // delivery brings, and set 0's meters are what push set 3 down in the routed case.
        DeliverMeters(*m_vParams.back(), -20.0f);
        for (uint32_t set = 0; set < 4; ++set)
            EXPECT_EQ(SetTop(s, set), c.setTops[set]) << "set " << set;
        EXPECT_EQ(Top(s, s.GetOutputsBox()), c.outputsTop);
        EXPECT_EQ(InStrip(&s, s.GetOutputsBox()).left, 3);
        const CRect name = InStrip(&s, s.GetNameField());
        EXPECT_GE(name.getWidth(), 73);
        EXPECT_GE(s.GetOutputsBox()->getWidth(), 73);
        EXPECT_GT(name.top, InStrip(&s, s.GetOutputsBox()).bottom) << "name field below the outputs box";
        const CRect sources = InStrip(&s, s.GetSourcesBox());
        // With no set in use the sources box shrinks to 0 by 0 and the output meters move up to 6.
        // Otherwise the box opens at 3,3 and must end above the outputs box.
        if (c.setTops == std::vector<double>{-1, -1, -1, -1}) {
            EXPECT_EQ(sources.getWidth(), 0);
            EXPECT_EQ(sources.getHeight(), 0);
            EXPECT_EQ(Top(s, s.GetOutputMeters()->GetMeter()), 6);
        } else {
            EXPECT_EQ(sources.getTopLeft(), CPoint(3, 3));
            EXPECT_LT(sources.bottom, c.outputsTop) << "the boxes do not overlap";
        }
        CRect strip;
        s.GetGroupSize(strip);
        // The strip's group has to reach at least 3 past the name field's bottom, so the field
        // lies wholly inside it.
        EXPECT_GE(strip.bottom, s.GetNameField()->getViewSize().bottom + 3);
    }
}

TEST_F(RtStrip, BoxesCarryThePresetNumberFromOne)
{
    RT_PRESET p;
    // Preset numbers count from zero, while the titles count from one, so number 0 shows as "1.".
    p.number = 0;
    p.outs = Rows(2, 1);
    CRtPreStrip& s = OneStrip(p);
    EXPECT_EQ(s.GetSourcesBox()->GetTitle(), "1. Sources");
    EXPECT_EQ(s.GetOutputsBox()->GetTitle(), "1. Outputs");
}

TEST_F(RtStrip, ConfiguredTriggersGiveLampsTaggedByTrigger)
{
    RT_PRESET p;
    // Triggers 1 and 3 fall under set 0, trigger 6 under set 1, and none under set 2. A lamp's tag
    // is 0x50004 plus the trigger's place in its set: 1 → 0x50005, 3 → 0x50007, 6 → 0x50006. A
    // mode of 2 gives a lamp just as a mode of 1 does.
    p.modes = {{1, 2.0f}, {3, 1.0f}, {6, 1.0f}};
    CRtPreStrip& s = OneStrip(p);
    CButArr* pLamps = s.GetTriggerRow(0);
    ASSERT_EQ(pLamps->GetNumButtons(), 2u);
    EXPECT_EQ(pLamps->GetButtonTag(0), 0x50005u);
    EXPECT_EQ(pLamps->GetButtonTag(1), 0x50007u);
    // Lamps only show state; with the mouse off, clicking one changes nothing.
    EXPECT_FALSE(pLamps->GetButton(0)->getMouseEnabled());
    ASSERT_EQ(s.GetTriggerRow(1)->GetNumButtons(), 1u);
    EXPECT_EQ(s.GetTriggerRow(1)->GetButtonTag(0), 0x50006u);
    EXPECT_EQ(s.GetTriggerRow(2)->GetNumButtons(), 0u);
}

struct IMAGE_CASE {
    const char* what;
    // actIn is the direct choice and actInSt the trigger choice. Both count sets from one, with 0
    // meaning none.
    float actIn, actInSt;
    std::map<uint32_t, float> modes, states;
    int setImage[4];  // 0 plain selector, 1 met, 2 unmet
    float pressed[4];
};

TEST_F(RtStrip, ButtonImagesFollowDirectChoiceTriggerChoiceAndTriggerStates)
{
    // actInSt 2 picks set 1, whose triggers are 4 and 5. The button turns green only when both are
    // met; one unmet trigger makes it red. In the direct-choice case, actIn 3 presses set 2 and
    // set 1 loses its colour.
    const IMAGE_CASE aCases[] = {
        {"set 1 chosen by triggers, one of two met",
         0,
         2,
         {{4, 1}, {5, 1}},
         {{4, 1}},
         {0, 2, 0, 0},
         {0, 0, 0, 0}},
        {"set 1 chosen by triggers, both met",
         0,
         2,
         {{4, 1}, {5, 1}},
         {{4, 1}, {5, 1}},
         {0, 1, 0, 0},
         {0, 0, 0, 0}},
        {"chosen set without triggers", 0, 3, {{4, 1}}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"a direct choice wins over the triggers", 3, 2, {{4, 1}}, {}, {0, 0, 0, 0}, {0, 0, 1, 0}},
        {"nothing chosen", 0, 0, {{4, 1}}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const IMAGE_CASE& c : aCases) {
        SCOPED_TRACE(c.what);
        // Same reset as in the layout cases, so each case builds its strip from a fresh unit.
        TearDown();
        m_Invent.RemoveUnit(L"A");
        m_vParams.clear();
        RT_PRESET p;
        p.setNames = {L"Main", L"Backup", L"Third", L"Fourth"};
        p.actIn = c.actIn;
        p.actInSt = c.actInSt;
        p.modes = c.modes;
        p.states = c.states;
        CRtPreStrip& s = OneStrip(p);
        CVlBitmaps& b = m_pEditor->Bitmaps();
        // Ordered to match the setImage codes: plain, met (green), unmet (red).
        CBitmap* aImages[] = {b.m_pBtn70x22, b.m_pBtnGreenSel70x22, b.m_pBtnRedSel70x22};
        for (uint32_t set = 0; set < 4; ++set) {
            CVlButton* pButton = s.GetSetButtons(set)->GetButton(0);
            ASSERT_NE(pButton, nullptr);
            EXPECT_EQ(pButton->getBackground(), aImages[c.setImage[set]]) << "set " << set;
            EXPECT_EQ(pButton->getValue(), c.pressed[set]) << "set " << set;
        }
        // Lamps: lit green when met, lit red when not.
        CButArr* pLamps = s.GetTriggerRow(1);
        for (uint32_t k = 0; k < pLamps->GetNumButtons(); ++k) {
            // The tag minus 0x50004 is the lamp's place in set 1, and set 1's triggers start at 4,
            // so 4 + t is the key looked up in states.
            const uint32_t t = pLamps->GetButtonTag(k) - 0x50004u;
            const bool bMet = c.states.count(4 + t) != 0;
            EXPECT_EQ(pLamps->GetButton(k)->getBackground(), bMet ? b.m_pLedGreenWide : b.m_pLedRedWide);
            // Every configured lamp is lit (value 1); only its image tells met from unmet.
            EXPECT_EQ(pLamps->GetButton(k)->getValue(), 1.0f);
        }
    }
}

TEST_F(RtStrip, UnitReportsTriggerStateAndChoice_ButtonsFollow)
{
    RT_PRESET p;
    p.setNames = {L"Main", L"Backup", L"", L""};
    p.modes = {{4, 1}};
    // Set 1 is chosen by triggers and its only trigger, 4, is not yet met, so its button starts
    // red.
    p.actInSt = 2;
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    CVlBitmaps& b = m_pEditor->Bitmaps();
    CVlButton* pBackup = s.GetSetButtons(1)->GetButton(0);
    EXPECT_EQ(pBackup->getBackground(), b.m_pBtnRedSel70x22);
    // The state report turns the button and the lamp green at once, with no idle pass in between.
    u.UnitReports(u.IndexOf(kPidPresetTrgInState, 4), 1.0f);
    EXPECT_EQ(pBackup->getBackground(), b.m_pBtnGreenSel70x22);
    EXPECT_EQ(s.GetTriggerRow(1)->GetButton(0)->getBackground(), b.m_pLedGreenWide);
    // Clearing the trigger choice brings back the plain image even though trigger 4 is still met.
    u.UnitReports(u.IndexOf(kPidPresetActInSt, 0), 1.0f);
    EXPECT_EQ(pBackup->getBackground(), b.m_pBtn70x22);
    // A direct choice of 2 presses set 1's button (sets count from one) and leaves set 0 released.
    u.UnitReports(u.IndexOf(kPidPresetActIn, 0), 2.0f);
    EXPECT_EQ(pBackup->getValue(), 1.0f);
    EXPECT_EQ(s.GetSetButtons(0)->GetButton(0)->getValue(), 0.0f);
}

TEST_F(RtStrip, ClickingASetWritesItsNumber_ClickingItAgainReleases)
{
    RT_PRESET p;
    p.setNames = {L"A", L"B", L"C", L""};
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    Render();
    const uint32_t nActIn = u.IndexOf(kPidPresetActIn, 0);
    CVlButton* pSet2 = s.GetSetButtons(2)->GetButton(0);
    ClickView(pSet2);
    ASSERT_EQ(u.m_vSetCalls.size(), 1u);
    // Set index 2 writes 3.0 to preset 0's direct choice, with caller handle 0.
    EXPECT_EQ(u.m_vSetCalls[0].index, nActIn);
    EXPECT_EQ(u.m_vSetCalls[0].value, 3.0f);
    EXPECT_EQ(u.m_vSetCalls[0].callerHandle, 0u);
    EXPECT_EQ(pSet2->getValue(), 1.0f);
    // A second click on the pressed set writes 0, which means nothing is chosen, and releases the
    // button.
    ClickView(pSet2);
    ASSERT_EQ(u.m_vSetCalls.size(), 2u);
    EXPECT_EQ(u.m_vSetCalls[1].value, 0.0f);
    EXPECT_EQ(pSet2->getValue(), 0.0f);
}

// Each set button writes its own number, and the strip shows that choice on every set at once.
TEST_F(RtStrip, EachSetButtonWritesItsNumber_AndReleasesThePressedOne)
{
    RT_PRESET p;
    p.setNames = {L"A", L"B", L"C", L"D"};
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    Render();
    // The sets are clicked out of order, so each click releases a different pressed set; after
    // every click only the clicked button has value 1.
    for (uint32_t set : {0u, 3u, 1u, 2u}) {
        SCOPED_TRACE("set " + std::to_string(set));
        const size_t nBefore = u.m_vSetCalls.size();
        ClickView(s.GetSetButtons(set)->GetButton(0));
        ASSERT_EQ(u.m_vSetCalls.size(), nBefore + 1);
        EXPECT_EQ(u.m_vSetCalls.back().index, u.IndexOf(kPidPresetActIn, 0));
        EXPECT_EQ(u.m_vSetCalls.back().value, static_cast<float>(set + 1));
        for (uint32_t other = 0; other < 4; ++other)
            EXPECT_EQ(s.GetSetButtons(other)->GetButton(0)->getValue(), other == set ? 1.0f : 0.0f)
                << "set " << other;
    }
}

// The unit's reports for the last trigger, set, destination and source row of a later preset
// reach that preset's strip and no other.
TEST_F(RtStrip, LaterPreset_LastOfEachBlockReachesItsOwnStrip)
{
    RT_PRESET first;
    first.setNames = {L"Main", L"", L"", L""};
    RT_PRESET third = first;
    // Preset 1 is absent, so strip 1 holds preset 2: strip index and preset number differ from
    // here on.
    third.number = 2;
    AddUnit(L"A", 1, {first, third});
    Open();
    ASSERT_EQ(View().GetNumStrips(), 2u);
    CRtPreStrip& s0 = *Strip(0);
    CRtPreStrip& s2 = *Strip(1);
    ASSERT_EQ(s2.GetPreset(), 2u);
    CFakeVlParams& u = *m_vParams.back();
    CVlBitmaps& b = m_pEditor->Bitmaps();

    // Blocks per preset: 4 set names, 16 triggers, 256 output rows, and 4 × 256 = 1024 input rows.
    // 2 * 4 + 3 is preset 2's set 3 name, the last of its block.
    u.UnitReportsText(u.IndexOf(kPidPresetInName, 2 * 4 + 3), L"Last");
    ASSERT_NE(s2.GetSetButtons(3)->GetButton(0), nullptr);
    EXPECT_EQ(s2.GetSetButtons(3)->GetButton(0)->GetOffText(), "Last");
    // Trigger 15 falls under set 3 (15 / 4) at place 3, giving tag 0x50007. Its lamp stays red
    // until the state is reported.
    u.UnitReports(u.IndexOf(kPidPresetTrgModeIn, 2 * 16 + 15), 1.0f);
    ASSERT_EQ(s2.GetTriggerRow(3)->GetNumButtons(), 1u);
    EXPECT_EQ(s2.GetTriggerRow(3)->GetButtonTag(0), 0x50007u);
    EXPECT_EQ(s2.GetTriggerRow(3)->GetButton(0)->getBackground(), b.m_pLedRedWide);
    u.UnitReports(u.IndexOf(kPidPresetTrgInState, 2 * 16 + 15), 1.0f);
    EXPECT_EQ(s2.GetTriggerRow(3)->GetButton(0)->getBackground(), b.m_pLedGreenWide);
    u.UnitReports(u.IndexOf(kPidPresetOutChan, 2 * 256 + 255), 7.0f);
    EXPECT_EQ(s2.GetOutputMap(), (std::map<uint32_t, uint32_t>{{255, 7}}));
    // 2 * 1024 + 3 * 256 + 255 is preset 2, set 3, row 255.
    u.UnitReports(u.IndexOf(kPidPresetInChan, 2 * 1024 + 3 * 256 + 255), 9.0f);
    EXPECT_EQ(s2.GetInputMap(3), (std::map<uint32_t, uint32_t>{{255, 9}}));

    // Preset 1 has no strip; its first rows follow preset 0's last.
    u.UnitReports(u.IndexOf(kPidPresetTrgModeIn, 16), 1.0f);
    u.UnitReports(u.IndexOf(kPidPresetOutChan, 256), 3.0f);
    u.UnitReports(u.IndexOf(kPidPresetInChan, 1024), 4.0f);
    u.UnitReportsText(u.IndexOf(kPidPresetInName, 4), L"Other");
    for (CRtPreStrip* pStrip : {&s0, &s2}) {
        EXPECT_EQ(pStrip->GetTriggerRow(0)->GetNumButtons(), 0u);
        EXPECT_EQ(pStrip->GetOutputMap().count(0), 0u);
        EXPECT_TRUE(pStrip->GetInputMap(0).empty());
        EXPECT_EQ(pStrip->GetSetButtons(0)->GetButton(0)->GetOffText(), "Main");
    }
    EXPECT_TRUE(s0.GetOutputMap().empty());
    // s0 never had set 3 named, so it has no button there.
    EXPECT_EQ(s0.GetSetButtons(3)->GetButton(0), nullptr);
}

TEST_F(RtStrip, MeterStreamsOfRoutedRowsAreEnabledAndKept)
{
    RT_PRESET p;
    // Outputs route rows 0 and 3 to channels 5 and 9. Inputs route set 0 row 0 to channel 17 and
    // set 2 row 1 to channel 30. Outputs are enabled on the second side (true), inputs on the
    // first.
    p.outs = {{0, 5}, {3, 9}};
    p.ins[0] = {{0, 17}};
    p.ins[2] = {{1, 30}};
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    using E = CFakePpmCntl::ENABLE_CALL;
    const auto& v = u.Ppm().m_vEnabled;
    for (const E& e : {E{true, 5}, E{true, 9}, E{false, 17}, E{false, 30}})
        EXPECT_NE(std::find(v.begin(), v.end(), e), v.end()) << e.secondSet << " " << e.channel;

    // Side 1 channel 9 reaches output row 3, and side 0 channel 30 reaches set 2 row 1. Channel 31
    // matches no row and is dropped from what is kept.
    u.Ppm().Deliver({{1, 9, -6.0f, -128.0f, 0}, {0, 30, -12.0f, -128.0f, 0}, {0, 31, -3.0f, -128.0f, 0}});
    EXPECT_EQ(s.GetOutputLevel(3), -6.0f);
    EXPECT_EQ(s.GetInputLevel(2, 1), -12.0f);
    const auto kept = u.Ppm().KeptInLastDelivery();
    EXPECT_EQ(kept, (std::vector<E>{{true, 9}, {false, 30}})) << "channel 31 is routed nowhere";
    // Meters count rows up to the highest routed one: output rows 0 to 3 give 4 channels, and set
    // 2's rows 0 to 1 give 2.
    EXPECT_EQ(s.GetOutputMeters()->GetMeter()->GetChannelCount(), 4u);
    EXPECT_EQ(s.GetSetMeters(2)->GetMeter()->GetChannelCount(), 2u);
}

TEST_F(RtStrip, DestinationSetToZero_LeavesTheMapAndItsLevelFalls)
{
    RT_PRESET p;
    p.outs = {{0, 5}, {3, 9}};
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    u.Ppm().Deliver({{1, 5, -6.0f, -128.0f, 0}, {1, 9, -6.0f, -128.0f, 0}});
    ASSERT_EQ(s.GetOutputLevel(0), -6.0f);
    // A destination of 0 unroutes row 0: it leaves the map, its level resets to kNoLevel, and
    // later deliveries for channel 5 no longer reach it.
    u.UnitReports(u.IndexOf(kPidPresetOutChan, 0), 0.0f);
    EXPECT_EQ(s.GetOutputMap().count(0), 0u);
    EXPECT_EQ(s.GetOutputLevel(0), CRtPreStrip::kNoLevel);
    u.Ppm().Deliver({{1, 5, -6.0f, -128.0f, 0}, {1, 9, -6.0f, -128.0f, 0}});
    EXPECT_EQ(s.GetOutputLevel(0), CRtPreStrip::kNoLevel);
    EXPECT_EQ(s.GetOutputMeters()->GetMeter()->GetChannelCount(), 4u) << "row 3 still routed";

    // A new destination enables its stream; the meters grow at the next delivery.
    u.UnitReports(u.IndexOf(kPidPresetOutChan, 40), 12.0f);
    EXPECT_EQ(u.Ppm().m_vEnabled.back(), (CFakePpmCntl::ENABLE_CALL{true, 12}));
    u.Ppm().Deliver({{1, 12, -1.0f, -128.0f, 0}});
    // Row 40 is now the highest routed output row, so the count becomes 40 + 1 = 41.
    EXPECT_EQ(s.GetOutputMeters()->GetMeter()->GetChannelCount(), 41u);
}

TEST_F(RtStrip, SetNameAppearingOrVanishing_RebuildsTheLine_ElseOnlyTheText)
{
    RT_PRESET p;
    p.setNames = {L"Main", L"", L"", L""};
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    // Renaming a set that is already in use only changes the button text.
    u.UnitReportsText(u.IndexOf(kPidPresetInName, 0), L"Stage");
    EXPECT_EQ(s.GetSetButtons(0)->GetButton(0)->GetOffText(), "Stage");
    u.UnitReportsText(u.IndexOf(kPidPresetInName, 1), L"Backup");
    ASSERT_NE(s.GetSetButtons(1)->GetButton(0), nullptr);
    EXPECT_EQ(SetTop(s, 1), 28 + 26 + 3);
    // Emptying set 0's name removes its button, and set 1 moves up to 28, the first line's place.
    u.UnitReportsText(u.IndexOf(kPidPresetInName, 0), L"");
    EXPECT_EQ(s.GetSetButtons(0)->GetButton(0), nullptr);
    EXPECT_EQ(SetTop(s, 1), 28);
    // kPidPresetName index 0 is preset 0's own name, shown in the name field.
    u.UnitReportsText(u.IndexOf(kPidPresetName, 0), L"Show");
    EXPECT_STREQ(s.GetNameField()->getText(), "Show");
}

TEST_F(RtStrip, TriggerModeReported_AddsItsLamp)
{
    RT_PRESET p;
    p.setNames = {L"Main", L"", L"", L""};
    CRtPreStrip& s = OneStrip(p);
    CFakeVlParams& u = *m_vParams.back();
    EXPECT_EQ(s.GetTriggerRow(0)->GetNumButtons(), 0u);
    // Trigger 2 falls under set 0 at place 2, giving tag 0x50006. The new lamp must be on the
    // frame as well as in the strip's array.
    u.UnitReports(u.IndexOf(kPidPresetTrgModeIn, 2), 1.0f);
    ASSERT_EQ(s.GetTriggerRow(0)->GetNumButtons(), 1u);
    EXPECT_EQ(s.GetTriggerRow(0)->GetButtonTag(0), 0x50006u);
    EXPECT_TRUE(OnFrame(s.GetTriggerRow(0)->GetButton(0)));
}

}  // namespace
