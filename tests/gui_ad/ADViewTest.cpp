/*
 * Tests for the analog-to-digital section view, driven through AdFixture. AddUnit registers fake
 * units before Open() builds the editor. Ad() returns the section, and Strip(j) returns the strip
 * for input j, or null when that input has no strip of its own. P() reaches a unit's fake
 * parameters: UnitReports plays a unit's report of a value, and Writes() lists the parameter
 * writes the view made since ClearWrites(). Each test builds first, then drives clicks, reports,
 * idles or meter deliveries, and checks the rebuilt strips, boxes, sizes and focus.
 */
#include "shared/vocab/VlParamIds.h"
#include "tests/gui_ad/ADTestFixture.h"

namespace adtest {
namespace {

// Counts the controls a header box holds from its first member on, which is the strips placed in
// that unit's box. With Pairs() this is 2 for four inputs, because input 2 is folded into strip 1
// and input 4 is embedded in strip 3.
uint32_t MemberCount(CHeader* pHeader)
{
    return pHeader->GetControlCount() - pHeader->GetFirstMember();
}

// Four inputs in two pairs: 1+2 linked, 3+4 not linked.
UNIT_SPEC Pairs()
{
    // mapLink is keyed by the left input of each pair: 1.0f links the pair, 0.0f leaves it
    // unlinked.
    return {.nChans = 4, .fType = 1, .mapLink = {{0, 1.0f}, {2, 0.0f}}};
}

// A strip's meter index comes from the unit model, which places no analog input past entry 903;
// the guard at the meter table's end is reached only by moving a strip there. An explicit
// instantiation may name a private member.
uint32_t CADStrip::*MeterIndexMember();
// The friend defined inside this template becomes the namespace-scope MeterIndexMember declared
// above, and its body returns the template argument. Only one instantiation may exist, or the
// friend would be defined twice.
template <uint32_t CADStrip::*pMember>
struct METER_INDEX_ACCESS {
    friend uint32_t CADStrip::*MeterIndexMember() { return pMember; }
};
// Instantiating with &CADStrip::m_nMeterIndex gives MeterIndexMember its body, so the test can
// reach the private field through a pointer to member.
template struct METER_INDEX_ACCESS<&CADStrip::m_nMeterIndex>;

// Writes the strip's meter index directly, without a rebuild from the unit model, so a strip can
// be placed at the meter table's end.
void MoveMeter(CADStrip* pStrip, uint32_t nIndex)
{
    pStrip->*MeterIndexMember() = nIndex;
}

// --- Building ---------------------------------------------------------------------------------

TEST_F(AdFixture, Build_OneBoxPerUnitOneStripPerInputInTheEditorsOrder)
{
    // Unit A has 2 inputs and unit B has 3, so there are 5 strips: strips 0 and 1 sit in box 0 and
    // strips 2 to 4 in box 1.
    AddUnit({.key = L"A", .id = 1, .nChans = 2});
    AddUnit({.key = L"B", .id = 2, .nChans = 3});
    Open();
    CADView* ad = Ad();
    EXPECT_EQ(ad->GetUnitCount(), 2u);
    EXPECT_EQ(ad->GetChanCount(), 5u);
    ASSERT_EQ(ad->GetHeaders().size(), 2u);
    EXPECT_EQ(MemberCount(ad->GetHeaders()[0]), 2u);
    EXPECT_EQ(MemberCount(ad->GetHeaders()[1]), 3u);
    ASSERT_EQ(ad->GetStrips().size(), 5u);
    for (uint32_t j = 0; j < 5; ++j) {
        ASSERT_NE(Strip(j), nullptr) << j;
        EXPECT_EQ(Strip(j)->GetAdChan(), j);
        EXPECT_EQ(Strip(j)->GetUnitMan(), ad->GetHeaders()[j < 2 ? 0 : 1]->GetUnitMan()) << j;
        // Label bases restart at zero in each unit, so strip 3 is B's second input and gets label
        // base 1.
        EXPECT_EQ(Strip(j)->GetLabelBase(), j < 2 ? j : j - 2) << j;
    }
    // Boxes side by side right of the title column, strips inside their box.
    CRect b0, b1, s4;
    ad->GetHeaders()[0]->GetGroupSize(b0);
    ad->GetHeaders()[1]->GetGroupSize(b1);
    Strip(4)->GetGroupSize(s4);
    // The first box starts right after the title column, and each following box starts at the
    // previous box's right edge.
    EXPECT_EQ(b0.left, CADView::kTitleWidth);
    EXPECT_EQ(b1.left, b0.right);
    EXPECT_GE(s4.left, b1.left);
    EXPECT_LE(s4.right, b1.right);
    CRect r;
    ad->GetGroupSize(r);
    EXPECT_EQ(r.right, b1.right);
    // The section is as tall as its tallest box, and the background view stretches to the same
    // bottom.
    EXPECT_EQ(r.bottom, std::max(b0.bottom, b1.bottom));
    EXPECT_EQ(ad->GetBackground()->getViewSize().bottom, r.bottom);
    // The host follows the section.
    ASSERT_FALSE(m_Host.m_vSizes.empty());
    // The last size reported to the host is at least as wide as the section.
    EXPECT_GE(m_Host.m_vSizes.back().first, static_cast<uint32_t>(r.right));
}

TEST_F(AdFixture, Build_HeaderBoxShowsStatusAndLineLevelMenu)
{
    AddUnit({.nChans = 1});
    Open();
    CHeader* h = Ad()->GetHeaders()[0];
    // The header mode combines two flags, and both of the controls they stand for must exist.
    EXPECT_EQ(h->GetMode(), static_cast<HEADER_MODE>(HM_STATUS | HM_LEVEL_MENU));
    EXPECT_NE(h->GetStatusText(), nullptr);
    EXPECT_NE(h->GetLevelMenu(), nullptr);
}

TEST_F(AdFixture, LinkedPair_OneStripForBothChannelsUnlinkedPairRightChannelEmbedded)
{
    AddUnit(Pairs());
    Open();
    CADStrip* s0 = Strip(0);
    CADStrip* s2 = Strip(2);
    ASSERT_NE(s0, nullptr);
    // Input 2 is linked into strip 0, so it has no strip of its own.
    EXPECT_EQ(Strip(1), nullptr);
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(Strip(3), nullptr);
    EXPECT_EQ(MemberCount(Ad()->GetHeaders()[0]), 2u);

    // Linked: two meters captioned 1 and 2, two name fields, a double row.
    EXPECT_TRUE(s0->IsLinked());
    EXPECT_EQ(s0->GetFaderStrip()->GetNumMeters(), 2u);
    // The caption uses one-based channel numbers joined by a comma, so the linked inputs 0 and 1
    // read "1,2".
    EXPECT_EQ(s0->GetFaderStrip()->GetBackground()->ChanNumText(), "1,2");
    EXPECT_EQ(s0->GetFaderStrip()->GetNumNames(), 2u);
    // A linked strip's type row holds two buttons, and the second one is the link button, set to
    // 1.
    ASSERT_EQ(s0->GetTypeRow()->GetNumButtons(), 2u);
    EXPECT_EQ(s0->GetTypeRow()->GetButton(1)->getTag(), CADStrip::kTagLink);
    EXPECT_FLOAT_EQ(s0->GetTypeRow()->GetButton(1)->getValue(), 1.0f);
    EXPECT_EQ(s0->GetEmbeddedStrip(), nullptr);

    // Not linked: the right channel lives in the left strip, which carries its type button.
    EXPECT_FALSE(s2->IsLinked());
    // Input 4 (index 3) is embedded in strip 2 rather than placed in the box, and it has no type
    // row of its own.
    EXPECT_EQ(s2->GetEmbeddedStrip(), Strip(3));
    EXPECT_TRUE(Strip(3)->IsEmbedded());
    EXPECT_EQ(Strip(3)->GetTypeRow(), nullptr);
    // The left strip carries three buttons: left type, link, and right type. The right type button
    // reports to the embedded strip 3.
    ASSERT_EQ(s2->GetTypeRow()->GetNumButtons(), 3u);
    EXPECT_EQ(s2->GetTypeRow()->GetButton(0)->getTag(), CADStrip::kTagInputType);
    EXPECT_EQ(s2->GetTypeRow()->GetButton(1)->getTag(), CADStrip::kTagLink);
    EXPECT_EQ(s2->GetTypeRow()->GetButton(2)->getTag(), CADStrip::kTagInputType);
    EXPECT_EQ(s2->GetTypeRow()->GetButton(2)->getListener(), Strip(3));
    // The embedded strip's caption is the single one-based channel number 4.
    EXPECT_EQ(Strip(3)->GetFaderStrip()->GetBackground()->ChanNumText(), "4");
    // Right-aligned inside the left strip.
    CRect left, right;
    s2->GetFaderStrip()->GetGroupSize(left);
    Strip(3)->GetFaderStrip()->GetGroupSize(right);
    // The embedded fader shares the left fader's right edge and starts further right, so it fills
    // the right part of the strip.
    EXPECT_EQ(right.right, left.right);
    EXPECT_GT(right.left, left.left);

    // Meter channels (cross point + 1) asked for every shown input.
    const auto& vEnabled = P().Ppm().m_vEnabled;
    // Each of the four inputs must have enabled its meter channel, its index plus 1, with the
    // first flag false, which is the same flag Deliver uses for secondSet 0.
    for (uint32_t ch = 1; ch <= 4; ++ch)
        EXPECT_NE(std::find(vEnabled.begin(), vEnabled.end(), CFakePpmCntl::ENABLE_CALL{false, ch}),
                  vEnabled.end())
            << ch;
}

TEST_F(AdFixture, LinkChange_RebuildsSectionRightChannelLosesItsStrip)
{
    AddUnit(Pairs());
    Open();
    // A click on the link button: the unit's echo rebuilds the section inside the click.
    ClearWrites();
    // Writes are cleared first so only the click's write is counted. setValue followed by
    // valueChanged stands in for a click.
    CVlButton* pLink = Strip(2)->GetTypeRow()->GetButton(1);
    pLink->setValue(1);
    pLink->valueChanged();
    ASSERT_EQ(Writes().size(), 1u);
    // Exactly one write: the link mode of the pair starting at input 2 is set to 1. The assertions
    // that follow run with no idle in between, so the echo rebuilt the section inside
    // valueChanged.
    EXPECT_EQ(Writes()[0], std::make_pair(Idx(kPidAdLinkMode, 2), 1.0f));
    EXPECT_TRUE(Strip(2)->IsLinked());
    EXPECT_EQ(Strip(3), nullptr);
    EXPECT_EQ(Strip(2)->GetEmbeddedStrip(), nullptr);
    EXPECT_EQ(Strip(2)->GetFaderStrip()->GetNumMeters(), 2u);

    // Unlinking the first pair brings channel 2 back, inside the first strip.
    P().UnitReports(Idx(kPidAdLinkMode, 0), 0);
    // The report unlinks the pair at input 0, and the rebuild gives input 1 (index 1) back a
    // strip, embedded in strip 0.
    ASSERT_NE(Strip(1), nullptr);
    EXPECT_TRUE(Strip(1)->IsEmbedded());
    EXPECT_EQ(Strip(0)->GetEmbeddedStrip(), Strip(1));
    // Both faders of the unlinked pair are attached to the frame again after the rebuild.
    EXPECT_TRUE(OnFrame(Strip(1)->GetFaderStrip()->GetFader()));
    EXPECT_TRUE(OnFrame(Strip(0)->GetFaderStrip()->GetFader()));
}

TEST_F(AdFixture, LinkChange_WaitsForAnOpenPopupMenuToClose)
{
    AddUnit(Pairs());
    Open();
    // Holds a reference to strip 3 so its address stays comparable while the popup delays the
    // rebuild.
    VSTGUI::SharedPointer<CADStrip> pRight(Strip(3));
    Frame()->beginPopup();
    // The report arrives while a popup is open, so strip 3 must survive until endPopup lets the
    // rebuild run.
    P().UnitReports(Idx(kPidAdLinkMode, 2), 1);
    EXPECT_EQ(Strip(3), pRight.get());
    Frame()->endPopup();
    // Closing the popup runs the waiting rebuild: the right strip is gone and the pair is linked.
    EXPECT_EQ(Strip(3), nullptr);
    EXPECT_TRUE(Strip(2)->IsLinked());
}

TEST_F(AdFixture, RightTypeButton_WritesTheRightChannelAndFollowsIt)
{
    AddUnit(Pairs());
    Open();
    // Button 2 of the left strip's type row is the right channel's type button, which reports to
    // the embedded strip.
    CVlButton* pRight = Strip(2)->GetTypeRow()->GetButton(2);
    ClearWrites();
    pRight->setValue(2);
    pRight->valueChanged();
    ASSERT_EQ(Writes().size(), 1u);
    // The write goes to the right input's own parameter (input index 3), not the left one's.
    EXPECT_EQ(Writes()[0], std::make_pair(Idx(kPidAdInput, 3), 2.0f));
    P().UnitReports(Idx(kPidAdInput, 3), 2);
    EXPECT_FLOAT_EQ(Strip(2)->GetTypeRow()->GetButton(2)->getValue(), 2.0f);
    // After the echo, the right button shows 2 and the left type button keeps its value of 1.
    EXPECT_FLOAT_EQ(Strip(2)->GetTypeRow()->GetButton(0)->getValue(), 1.0f);
}

TEST_F(AdFixture, PropertyEvent_RebuildsSectionFromTheUnitsState)
{
    CFakeVlParams& p = AddUnit(Pairs());
    // Adds a property-event row and returns its parameter index, which is used below to fire the
    // event.
    const uint32_t nEvent = p.AddOlderRow(kPidPropertyEvent, 0, 0);
    Open();
    ASSERT_NE(Strip(3), nullptr);
    // The link changed without its own report: only the event shows it.
    p.Store(Idx(kPidAdLinkMode, 2), 1);
    // Store changes the link mode without a report. An unrelated report (phantom power) must not
    // trigger a rebuild, so strip 3 stays.
    P().UnitReports(Idx(kPidPhantomPower, 0), 1);
    ASSERT_NE(Strip(3), nullptr);
    // Only the event row's report rebuilds the section from the stored state, linking the pair at
    // input 2.
    p.UnitReports(nEvent, 1);
    EXPECT_EQ(Strip(3), nullptr);
    ASSERT_NE(Strip(2), nullptr);
    EXPECT_TRUE(Strip(2)->IsLinked());
    EXPECT_EQ(Strip(2)->GetFaderStrip()->GetNumMeters(), 2u);
}

TEST_F(AdFixture, LinkOnAUnitsLastInput_NextUnitKeepsItsFirstStrip)
{
    // Input 2 is the last of unit A's three inputs, so a link there has no partner inside A.
    AddUnit({.key = L"A", .id = 1, .nChans = 3, .mapLink = {{2, 1.0f}}});
    AddUnit({.key = L"B", .id = 2, .nChans = 2});
    Open();
    ASSERT_EQ(Ad()->GetHeaders().size(), 2u);
    EXPECT_EQ(MemberCount(Ad()->GetHeaders()[0]), 3u);
    EXPECT_EQ(MemberCount(Ad()->GetHeaders()[1]), 2u);
    // Unit B's inputs 3 and 4 keep their own strips in B's box, labelled 0 and 1.
    for (uint32_t j = 3; j < 5; ++j) {
        ASSERT_NE(Strip(j), nullptr) << j;
        EXPECT_EQ(Strip(j)->GetUnitMan(), Ad()->GetHeaders()[1]->GetUnitMan()) << j;
        EXPECT_EQ(Strip(j)->GetLabelBase(), j - 3) << j;
    }
}

TEST_F(AdFixture, NoAnalogInputs_SectionEmptyAndHostResized)
{
    CFakeVlParams& p = AddUnit({.nChans = 2});
    CHarnessEditor& ed = Open();
    CRect r;
    Ad()->GetGroupSize(r);
    ASSERT_GT(r.getWidth(), 0);
    // Sizes are cleared so that only the resize caused by removing the inputs is seen.
    m_Host.m_vSizes.clear();
    // Both inputs report absent, and the checks follow ed.idle().
    p.UnitReports(p.IndexOf(kPidAdPresent, 0), 0);
    p.UnitReports(p.IndexOf(kPidAdPresent, 1), 0);
    ed.idle();
    Ad()->GetGroupSize(r);
    EXPECT_EQ(r.getWidth(), 0);
    EXPECT_EQ(r.getHeight(), 0);
    EXPECT_TRUE(Ad()->GetHeaders().empty());
    EXPECT_TRUE(Ad()->GetStrips().empty());
    // An empty section has no layout handle, no boxes and no strips, and the host is resized to 0
    // by 0.
    EXPECT_EQ(Ad()->GetLayoutHandle(), 0u);
    ASSERT_FALSE(m_Host.m_vSizes.empty());
    EXPECT_EQ(m_Host.m_vSizes.back(), std::make_pair(0u, 0u));
    // A layout notification for the empty section changes nothing.
    uint32_t nAd = 0;
    // Looks up the index of the AD layout parameter. With no inputs left, LayoutParamChanged
    // refuses it with PR_BAD_INDEX and the size stays 0 by 0.
    ed.GetParamIndex(LO_PARAM_AD, 0, &nAd);
    EXPECT_EQ(Ad()->LayoutParamChanged(0, nAd, 0, nullptr), PR_BAD_INDEX);
    Ad()->GetGroupSize(r);
    EXPECT_EQ(r.getWidth(), 0);
    EXPECT_EQ(r.getHeight(), 0);
}

// --- Collapse and expand ----------------------------------------------------------------------

TEST_F(AdFixture, CollapseButton_WritesLayoutParameterAndSectionFollows)
{
    AddUnit({.nChans = 2});
    CHarnessEditor& ed = Open();
    CVlButton* pButton = Ad()->GetCollapseButton();
    ASSERT_NE(pButton, nullptr);
    // The collapse button has tag 0. Its value 1 means expanded and 0 means collapsed.
    EXPECT_EQ(pButton->getTag(), 0);
    EXPECT_EQ(pButton->GetOffText(), "AD");
    EXPECT_EQ(pButton->getTooltipTitle(), "Analog to Digital Converter Section");
    EXPECT_EQ(pButton->getTooltipText(), "Click to collapse/expand.");
    CRect expanded;
    Ad()->GetGroupSize(expanded);
    CVlTextEdit* pGain = Strip(1)->GetFaderStrip()->GetGainField();
    // The gain field of strip 1 is used as a probe for whether the strip contents are on the
    // frame.
    ASSERT_TRUE(OnFrame(pGain));

    pButton->setValue(0);
    pButton->valueChanged();
    float fState = 1;
    // fState starts at 1, so reading 0 proves that the click wrote the layout parameter.
    ed.GetParam(LO_PARAM_AD, &fState, nullptr);
    EXPECT_FLOAT_EQ(fState, 0.0f);
    CRect r;
    Ad()->GetGroupSize(r);
    // Collapsed, the section keeps its top-left corner and shrinks to the title width by
    // kCollapsedHeight.
    EXPECT_EQ(r, CRect(expanded.left, expanded.top, expanded.left + CADView::kTitleWidth,
                       expanded.top + CADView::kCollapsedHeight));
    // Strip and box controls leave the frame, while the collapse button and background stay.
    EXPECT_FALSE(OnFrame(pGain));
    EXPECT_FALSE(OnFrame(Ad()->GetHeaders()[0]->GetBox()));
    EXPECT_TRUE(OnFrame(pButton));
    EXPECT_TRUE(OnFrame(Ad()->GetBackground()));
    // The sections below moved up.
    CRect da;
    // The DA section's top follows the collapsed AD bottom.
    ed.GetSection(SECTION_DA)->GetGroupSize(da);
    EXPECT_EQ(da.top, r.bottom);

    // A rebuild keeps it collapsed.
    ed.UpdViews();
    // A full view update rebuilds the section and keeps it at the collapsed height.
    Ad()->GetGroupSize(r);
    EXPECT_EQ(r.getHeight(), CADView::kCollapsedHeight);

    // The button is fetched again after the rebuild before it is used.
    pButton = Ad()->GetCollapseButton();
    pButton->setValue(1);
    pButton->valueChanged();
    Ad()->GetGroupSize(r);
    // Expanding restores exactly the rectangle the section had before collapsing.
    EXPECT_EQ(r, expanded);
    EXPECT_TRUE(OnFrame(Strip(1)->GetFaderStrip()->GetGainField()));
    EXPECT_TRUE(OnFrame(Ad()->GetHeaders()[0]->GetBox()));
}

TEST_F(AdFixture, LayoutParameter_SetByApplicationCollapsesOtherIndexIgnored)
{
    AddUnit({.nChans = 1});
    CHarnessEditor& ed = Open();
    CRect expanded, r;
    Ad()->GetGroupSize(expanded);
    uint32_t nDa = 0;
    // Setting the DA layout parameter must leave the AD section expanded.
    ed.GetParamIndex(LO_PARAM_DA, 0, &nDa);
    ed.SetParam(nDa, 0, nullptr, 0, false);
    Ad()->GetGroupSize(r);
    EXPECT_EQ(r, expanded);

    ed.SetParam(LO_PARAM_AD, 0, nullptr, 0, false);
    Ad()->GetGroupSize(r);
    EXPECT_EQ(r.getHeight(), CADView::kCollapsedHeight);
    // A collapse set from outside also moves the collapse button to 0.
    EXPECT_FLOAT_EQ(Ad()->GetCollapseButton()->getValue(), 0.0f);
    // Index 7 is not the AD parameter, yet the call still answers PR_DONE.
    EXPECT_EQ(Ad()->LayoutParamChanged(0, 7, 0, nullptr), PR_DONE);
}

TEST_F(AdFixture, NoEditor_NotificationsRefusedAndNoRebuild)
{
    // A view built with no editor refuses both kinds of notification with PR_BAD_INDEX and will
    // not rebuild.
    CADView view(nullptr, nullptr);
    EXPECT_EQ(view.LayoutParamChanged(0, 0, 0, nullptr), PR_BAD_INDEX);
    EXPECT_FALSE(view.Rebuild());
    EXPECT_EQ(view.ParamChanged(nullptr, false, 0, 0, 0, nullptr), PR_BAD_INDEX);
}

// --- Tab order ----------------------------------------------------------------------------------

TEST_F(AdFixture, TabOrder_MovesAlongTheRowAcrossUnitsAndWrapsAlsoAfterCollapse)
{
    // Three gain fields across two units take columns 0, 1 and 2 of the gain row.
    AddUnit({.key = L"A", .id = 1, .nChans = 2});
    AddUnit({.key = L"B", .id = 2, .nChans = 1});
    Open();
    auto gainOf = [this](uint32_t j) { return Strip(j)->GetFaderStrip()->GetGainField(); };
    const uint32_t nGainRow = CADStrip::kTabRow + 2;
    for (uint32_t nPass = 0; nPass < 2; ++nPass) {
        // Forward from column 0 goes to 1, from 1 to 2, and from 2 wraps to 0. Backward from 0
        // wraps to 2.
        Ad()->TabCallback(nGainRow, 0, false);
        EXPECT_EQ(Frame()->getFocusView(), gainOf(1)) << nPass;
        Ad()->TabCallback(nGainRow, 1, false);
        EXPECT_EQ(Frame()->getFocusView(), gainOf(2)) << nPass;
        Ad()->TabCallback(nGainRow, 2, false);
        EXPECT_EQ(Frame()->getFocusView(), gainOf(0)) << nPass;
        Ad()->TabCallback(nGainRow, 0, true);
        EXPECT_EQ(Frame()->getFocusView(), gainOf(2)) << nPass;
        // Collapse and expand, then the same again.
        CVlButton* pButton = Ad()->GetCollapseButton();
        // Collapsing and expanding rebuilds the tab references, so the second pass checks that the
        // same order survives.
        pButton->setValue(0);
        pButton->valueChanged();
        pButton->setValue(1);
        pButton->valueChanged();
    }
}

TEST_F(AdFixture, TabOrder_LinkedStripTakesTwoNameColumns)
{
    AddUnit(Pairs());
    Open();
    // Linked strip 0 has two name fields in columns 0 and 1, which pushes strip 2 to column 2 and
    // strip 3 to column 3.
    const uint32_t nNameRow = CADStrip::kTabRow + 3;
    Ad()->TabCallback(nNameRow, 0, false);
    EXPECT_EQ(Frame()->getFocusView(), Strip(0)->GetFaderStrip()->GetNameField(1));
    Ad()->TabCallback(nNameRow, 1, false);
    EXPECT_EQ(Frame()->getFocusView(), Strip(2)->GetFaderStrip()->GetNameField(0));
    Ad()->TabCallback(nNameRow, 2, false);
    EXPECT_EQ(Frame()->getFocusView(), Strip(3)->GetFaderStrip()->GetNameField(0));
}

// --- Meters and fan-out -------------------------------------------------------------------------

TEST_F(AdFixture, Meters_ShownStripsTakeTheirLevelsAndKeepTheirChannels)
{
    AddUnit(Pairs());
    Open();
    // Deliver returns one keep flag per entry. Channels 1, 2 and 4 of the first set belong to
    // shown meters, while channel 9 and the second-set entry are not kept.
    auto vOut = P().Ppm().Deliver({
        {.secondSet = 0, .channel = 1, .level = -10.f},
        {.secondSet = 0, .channel = 2, .level = -20.f},
        {.secondSet = 0, .channel = 4, .level = -40.f},
        {.secondSet = 0, .channel = 9, .level = -5.f},
        {.secondSet = 1, .channel = 1, .level = -5.f},
    });
    ASSERT_EQ(vOut.size(), 5u);
    EXPECT_EQ(vOut[0].keep, 1);
    EXPECT_EQ(vOut[1].keep, 1);
    EXPECT_EQ(vOut[2].keep, 1);
    EXPECT_EQ(vOut[3].keep, 0);
    EXPECT_EQ(vOut[4].keep, 0);
    // Strip 0's two meters take channels 1 and 2, and strip 3's meter takes channel 4.
    EXPECT_FLOAT_EQ(Strip(0)->GetFaderStrip()->GetMeter(0)->GetLevel(), -10.f);
    EXPECT_FLOAT_EQ(Strip(0)->GetFaderStrip()->GetMeter(1)->GetLevel(), -20.f);
    EXPECT_FLOAT_EQ(Strip(3)->GetFaderStrip()->GetMeter(0)->GetLevel(), -40.f);
    // Strip 2's meter index is 2, which is channel 3, because the channel is the index plus 1.
    EXPECT_EQ(Strip(2)->GetMeterIndex(), 2u);
}

TEST_F(AdFixture, MeterIndexAtTheTablesEnd_ReadsAndKeepsNothingBeyondIt)
{
    AddUnit(Pairs());
    Open();
    CADStrip* pLinked = Strip(0);
    CADStrip* pAbove = Strip(2);
    ASSERT_TRUE(pLinked->IsLinked());
    ASSERT_FALSE(pAbove->IsLinked());
    // The linked strip's left meter lands on the last channel, PPM_MAX_CHANNEL, and its right
    // meter would need the channel after that. The unlinked strip is moved one step further, onto
    // PPM_MAX_CHANNEL itself as its index.
    MoveMeter(pLinked, PPM_MAX_CHANNEL - 1);
    MoveMeter(pAbove, PPM_MAX_CHANNEL);
    // The assertion shows that PPM_MAX_CHANNEL - 1 is 2047.
    ASSERT_EQ(pLinked->GetMeterIndex(), 2047u);
    const float fRightBefore = pLinked->GetFaderStrip()->GetMeter(1)->GetLevel();
    const float fAboveBefore = pAbove->GetFaderStrip()->GetMeter(0)->GetLevel();

    // The second set's first entry lies in memory right after the first set's last one: a read
    // past the end shows its level and keeps it.
    P().Ppm().Deliver({
        {.secondSet = 0, .channel = PPM_MAX_CHANNEL, .level = -3.f},
        {.secondSet = 1, .channel = 1, .level = -7.f},
        {.secondSet = 0, .channel = 4, .level = -40.f},
    });
    // The left meter reads the last first-set entry.
    EXPECT_FLOAT_EQ(pLinked->GetFaderStrip()->GetMeter(0)->GetLevel(), -3.f);
    // The right meter keeps its earlier level, so the second set's entry at -7 did not reach it.
    EXPECT_FLOAT_EQ(pLinked->GetFaderStrip()->GetMeter(1)->GetLevel(), fRightBefore)
        << "there is no entry 2048";
    // A strip whose index is PPM_MAX_CHANNEL reads nothing.
    EXPECT_FLOAT_EQ(pAbove->GetFaderStrip()->GetMeter(0)->GetLevel(), fAboveBefore);
    EXPECT_FLOAT_EQ(Strip(3)->GetFaderStrip()->GetMeter(0)->GetLevel(), -40.f);
    // Only the last first-set channel and channel 4 are kept, and nothing from the second set.
    EXPECT_EQ(P().Ppm().KeptInLastDelivery(),
              (std::vector<CFakePpmCntl::ENABLE_CALL>{{false, PPM_MAX_CHANNEL}, {false, 4}}));
}

TEST_F(AdFixture, ParamChange_OfAnotherUnitLeavesStripsAlone)
{
    AddUnit({.key = L"A", .id = 1, .nChans = 1});
    AddUnit({.key = L"B", .id = 2, .nChans = 1});
    Open();
    // P(1) and the third Idx argument address unit B, so only strip 1's phantom switch turns on.
    P(1).UnitReports(Idx(kPidPhantomPower, 0, 1), 1);
    EXPECT_FALSE(Strip(0)->GetSwitchRow()->GetButtonVal(0));
    EXPECT_TRUE(Strip(1)->GetSwitchRow()->GetButtonVal(0));
}

}  // namespace
}  // namespace adtest
