// The channel strips and group bars of the detail: positions and labels when scrolled, use
// and block marks, input status, meters with peak hold, label edits, group boxes and names.

#include <string>
#include <vector>

#include "tests/gui_matrix/MatFixture.h"

namespace {

using namespace mattest;

// Fixture helpers that read a channel strip's rendered sign color and its tooltip texts, so the
// tests below check what the user sees rather than only the strip's state.
class MatStrips : public MatFixture {
protected:
    // The sign rectangle is relative to the strip's group, so it is shifted by the group's
    // top-left to get frame coordinates; its center pixel is then sampled. Every test here calls
    // Render() before using this.
    QColor SignPixel(CMatChan* pStrip)
    {
        CRect r = pStrip->SignRect();
        r.offset(pStrip->GetGroupRect().getTopLeft());
        return Pixel(r.getCenter().x, r.getCenter().y);
    }
    // Tooltip title and text both come from the strip's back view, which holds the channel number
    // and the use, block or status text.
    std::string TipTitle(CMatChan* pStrip) { return pStrip->GetBack()->getTooltipTitle(); }
    std::string TipText(CMatChan* pStrip) { return pStrip->GetBack()->getTooltipText(); }
};

// 64 outputs start at global channel 8 on interface 3, with 32 strips per page. The block is 32
// strips × 20 = 640 wide, and GetStrip(32) is null. One horizontal scroll step moves a whole page,
// so strip 0 then shows output 33 (global channel 8 + 32 = 40).
TEST_F(MatStrips, OutputStripsFollowTheScrolledPosition)
{
    AddUnit({.type = L"LYRAST", .runs = {{0, 8, 2, -1}, {8, 64, -1, 3}}});
    Unit().StoreText(Idx(kPidOutputLabel, 8 + 32), L"Out 33");
    CMatDet& det = Open(3, 2, 32);
    CMatChanBlck* pBlock = det.GetDestBlock();
    EXPECT_EQ(pBlock->GetVisibleCount(), 32u);
    EXPECT_EQ(pBlock->GetStrip(32), nullptr);
    CRect r;
    pBlock->GetGroupSize(r);
    EXPECT_EQ(r.getWidth(), 640);
    EXPECT_EQ(r.getHeight(), 120);
    det.GetGrid()->GetHorizontalBar()->setValueRaw(1);
    det.GetGrid()->valueChanged(det.GetGrid()->GetHorizontalBar());
    EXPECT_EQ(pBlock->GetStrip(0)->GetBack()->GetTitle(), "33");
    EXPECT_EQ(pBlock->GetStrip(0)->GetBack()->GetLabel(), "Out 33");
    // The edit's tag carries the position within the interface (32), not the global channel (40).
    EXPECT_EQ(pBlock->GetStrip(0)->GetLabelEdit()->getTag(), CMatChanBlck::kTagOutputLabel + 32);
    // The unit's later label reaches the strip that shows it.
    Unit().UnitReportsText(Idx(kPidOutputLabel, 8 + 32), L"Mon");
    // A label reported by the unit after opening must update the edit of the strip that currently
    // shows that channel.
    EXPECT_STREQ(pBlock->GetStrip(0)->GetLabelEdit()->getText(), "Mon");
}

TEST_F(MatStrips, UseAndBlockMarks)
{
    // Inputs 1..4 on interface 2, outputs on interface 3, a source of another interface at 900.
    AddUnit({.type = L"LYRAST", .runs = {{0, 4, 2, -1}, {4, 6, -1, 3}, {899, 1, 4, -1}}});
    // Cross point of output k, whose global channel is 4 + k because the outputs start after the
    // four inputs.
    auto xp = [&](uint32_t k) { return Idx(kPidCrossPoint, 4 + k); };
    // Source value 2 is input 2 (global channel 1) on interface 2, which is the group shown, hence
    // "this group".
    Unit().Store(xp(0), 2);
    // 900 is global channel 899, which the run puts on interface 4, so it counts as another group.
    Unit().Store(xp(1), 900);
    Unit().BlockParam(xp(3), kMatBlockRoutingPreset);
    Unit().Store(xp(4), 1);
    Unit().BlockParam(xp(4), 5);
    Unit().Store(xp(5), 7000);  // beyond every table: a source of another group
    CMatDet& det = Open(3, 2, 32);
    Render();
    struct CASE {
        uint32_t use;
        uint32_t block;
        const char* text;
    } aCases[] = {
        {kMatUseThisGroup, 0, "Used by this input group."},
        {kMatUseOtherGroup, 0, "Used by another input group."},
        {kMatUseNone, 0, ""},
        {kMatUseNone, kMatBlockRoutingPreset, "Blocked by a routing preset"},
        {kMatUseThisGroup, 5, "Used by this input group.\nBlocked by a monitor profile"},
        {kMatUseOtherGroup, 0, "Used by another input group."},
    };
    // Outputs 0..5 follow the cases above: unset (output 3) gives no use and an empty tip, and a
    // block adds its own line after the use text. The tooltip title is the 1-based position.
    for (uint32_t k = 0; k < 6; ++k) {
        CMatChan* s = det.GetDestBlock()->GetStrip(k);
        EXPECT_EQ(s->GetUse(), aCases[k].use) << k;
        EXPECT_EQ(s->GetBlockId(), aCases[k].block) << k;
        EXPECT_EQ(TipText(s), aCases[k].text) << k;
        EXPECT_EQ(TipTitle(s), std::to_string(k + 1));
    }
    const QColor blue = SignPixel(det.GetDestBlock()->GetStrip(0));
    const QColor cyan = SignPixel(det.GetDestBlock()->GetStrip(1));
    const QColor none = SignPixel(det.GetDestBlock()->GetStrip(2));
    // A source in this group draws a bluish sign, one from another group draws cyan, and an unused
    // output's sign differs from both.
    EXPECT_GT(blue.blue(), 2 * blue.green());
    EXPECT_GT(cyan.green(), 150);
    EXPECT_GT(cyan.blue(), 150);
    EXPECT_NE(none, blue);
    // The "X" stands below the mark of the blocked output only.
    auto xArea = [&](uint32_t k) {
        CMatChan* s = det.GetDestBlock()->GetStrip(k);
        CRect r = s->SignRect();
        r.offset(s->GetGroupRect().getTopLeft());
        r.offset(0, r.getHeight() + 3);
        const QImage img = VSTGUI::GetBackingImage(Frame()).copy(
            QRect(static_cast<int>(r.left), static_cast<int>(r.top), 10, 10));
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += img.pixelColor(x, y).lightness() < 60 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(xArea(3), 0);
    EXPECT_EQ(xArea(2), 0);

    // The echo of a new source moves the mark.
    Unit().UnitReports(xp(2), 3);
    EXPECT_EQ(det.GetDestBlock()->GetStrip(2)->GetUse(), kMatUseThisGroup);
    EXPECT_TRUE(det.GetGrid()->GetMatrix()->GetState().Get(2, 2));
}

// 16 Madi inputs from global channel 512 on interface 27. The status row reports 2 and the channel
// count row reports 8. Only the first 8 strips take the reported status; the other 8 show 1,
// "Input loss", whatever the row says.
TEST_F(MatStrips, InputStatusWithActiveChannels)
{
    // A Madi interface (27) of 16 channels: status item 2 (sync loss), 8 channels active.
    AddUnit({.type = L"KALO", .runs = {{512, 16, 27, -1}, {600, 4, -1, 1}}});
    Unit().AddUnitRow(kPidMadiInputStatus, 0, 2);
    Unit().AddUnitRow(kPidMadiChannelCount, 3, 8);
    CMatDet& det = Open(1, 27, 32);
    Render();
    CMatChanBlck* pBlock = det.GetSrcBlock();
    ASSERT_EQ(pBlock->GetVisibleCount(), 16u);
    EXPECT_EQ(pBlock->GetActiveCount(), 8u);
    const QColor yellow = SignPixel(pBlock->GetStrip(0));
    const QColor red = SignPixel(pBlock->GetStrip(15));
    for (uint32_t i = 0; i < 16; ++i) {
        CMatChan* s = pBlock->GetStrip(i);
        // Positions below 8 must carry the unit's status, the rest input loss, each with the
        // matching tooltip and sign color.
        EXPECT_EQ(s->GetSrcStatus(), i < 8 ? 2u : 1u) << i;
        EXPECT_EQ(TipText(s), i < 8 ? "Sync loss" : "Input loss") << i;
        EXPECT_EQ(SignPixel(s), i < 8 ? yellow : red) << i;
    }
    EXPECT_GT(yellow.green(), 150);
    EXPECT_LT(red.green(), 60);
    EXPECT_GT(red.red(), 100);

    // The unit reports the signal back: every active channel shows it, the others stay lost.
    Unit().UnitReports(Unit().IndexOf(kPidMadiInputStatus, 0), 0);
    EXPECT_EQ(pBlock->GetStrip(0)->GetSrcStatus(), 0u);
    EXPECT_EQ(pBlock->GetStrip(9)->GetSrcStatus(), 1u);
}

TEST_F(MatStrips, MetersHoldTheHigherOfTwoRefreshes)
{
    AddUnit({.type = L"LYRAST", .runs = {{0, 2, 2, -1}, {2, 2, -1, 3}}});
    CMatDet& det = Open(3, 2, 32);
    Render();
    // The strips asked for their channels' meters: inputs in the first set, outputs in the second.
    const auto& enabled = Unit().Ppm().m_vEnabled;
    // Each call is a (second set, channel) pair. The deliveries below show that channel 1 of the
    // first set is the first input's meter.
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), CFakePpmCntl::ENABLE_CALL{false, 1}), enabled.end());
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), CFakePpmCntl::ENABLE_CALL{true, 3}), enabled.end());
    CVlPpmBar* pMeter = det.GetSrcBlock()->GetStrip(0)->GetMeter();
    struct STEP {
        float level;
        float shown;
    } aSteps[] = {{0, 0}, {-20, 0}, {-30, -20}, {-40, -20}, {-50, -40}};
    for (const STEP& s : aSteps) {
        const auto kept = Unit().Ppm().Deliver({{.secondSet = 0, .channel = 1, .level = s.level}});
        EXPECT_EQ(pMeter->GetLevel(), s.shown) << s.level;
        // Deliver returns one entry per delivered level; keep == 1 tells the meter stream to stay
        // enabled while the strip shows it.
        EXPECT_EQ(kept[0].keep, 1) << "the shown input keeps its stream";
    }
}

TEST_F(MatStrips, LabelEditsAreWrittenAtEveryPosition)
{
    // 320 inputs (global 0..319) on interface 2 and 320 outputs (global 320..639) on interface 3.
    AddUnit({.type = L"LYRAST", .runs = {{0, 320, 2, -1}, {320, 320, -1, 3}}});
    CMatDet& det = Open(3, 2, 32);
    Render();
    // Scrolling both bars to 9 pages of 32 makes position 288 the first strip, so strip 12 shows
    // channel 300, titled "301".
    det.GetGrid()->GetVerticalBar()->setValueRaw(9);
    det.GetGrid()->valueChanged(det.GetGrid()->GetVerticalBar());
    det.GetGrid()->GetHorizontalBar()->setValueRaw(9);
    det.GetGrid()->valueChanged(det.GetGrid()->GetHorizontalBar());
    Render();
    CMatChan* pIn = det.GetSrcBlock()->GetStrip(300 - 288);
    CMatChan* pOut = det.GetDestBlock()->GetStrip(300 - 288);
    EXPECT_EQ(pIn->GetBack()->GetTitle(), "301");
    EXPECT_EQ(pIn->GetLabelEdit()->getTag(), CMatChanBlck::kTagInputLabel + 300);
    EXPECT_EQ(pOut->GetLabelEdit()->getTag(), CMatChanBlck::kTagOutputLabel + 300);
    // Clears earlier writes so that the typing below is the only thing m_vSetCalls records.
    ClearWrites();
    Type(pIn->GetLabelEdit(), "Vox");
    Type(pOut->GetLabelEdit(), "Mon");
    ASSERT_EQ(Unit().m_vSetCalls.size(), 2u);
    const auto& in = Unit().m_vSetCalls[0];
    // The input label is written at the input's global channel 300. The output label goes to 320 +
    // 300, because the tag's interface position is mapped back to the global channel.
    EXPECT_EQ(in.index, Idx(kPidInputLabel, 300));
    EXPECT_TRUE(in.hasText);
    EXPECT_EQ(in.text, L"Vox");
    EXPECT_EQ(in.callerHandle, 0u);
    const auto& out = Unit().m_vSetCalls[1];
    EXPECT_EQ(out.index, Idx(kPidOutputLabel, 320 + 300));
    EXPECT_EQ(out.text, L"Mon");
}

TEST_F(MatStrips, OutputsPastTheLabelRowsShowNoLabel)
{
    // A 4096-channel unit's outputs run across channel 2048, where the table's "Output Label"
    // instances end: the outputs from there on have no label to show or write.
    AddUnit({.type = L"SABA", .runs = {{0, 8, 2, -1}, {2040, 16, -1, 3}}});
    // Labels go only on channels 2040..2047; the assertion below shows the label rows end exactly
    // at the last parameter, so channel kLabelChannels has no row.
    for (uint32_t c = 2040; c < kLabelChannels; ++c)
        Unit().StoreText(Idx(kPidOutputLabel, c), L"Out " + std::to_wstring(c + 1));
    ASSERT_EQ(Idx(kPidOutputLabel, kLabelChannels), Unit().GetNumberParams());
    CMatDet& det = Open(3, 2, 32);
    Render();
    CMatChanBlck* pBlock = det.GetDestBlock();
    ASSERT_EQ(pBlock->GetVisibleCount(), 16u);
    for (uint32_t p = 0; p < 16; ++p) {
        CMatChan* pStrip = pBlock->GetStrip(p);
        // Strips 0..7 show "Out 2041".."Out 2048". Strips 8..15 fall past the label rows, so they
        // show an empty label but still keep their position tag.
        const std::string sLabel = p < 8 ? "Out " + std::to_string(2041 + p) : "";
        EXPECT_EQ(pStrip->GetBack()->GetLabel(), sLabel) << p;
        EXPECT_EQ(pStrip->GetLabelEdit()->getTag(), CMatChanBlck::kTagOutputLabel + static_cast<int32_t>(p))
            << p;
    }
    // An edit there writes nothing, least of all another channel's label.
    ClearWrites();
    // Strip 10 is past the label rows, so typing there must write nothing. Strip 7 (global channel
    // 2047) still writes its own row.
    Type(pBlock->GetStrip(10)->GetLabelEdit(), "Mon");
    EXPECT_TRUE(Unit().m_vSetCalls.empty());
    Type(pBlock->GetStrip(7)->GetLabelEdit(), "Mon");
    ASSERT_EQ(Unit().m_vSetCalls.size(), 1u);
    EXPECT_EQ(Unit().m_vSetCalls[0].index, Idx(kPidOutputLabel, 2047));
}

TEST_F(MatStrips, GroupBoxesFollowTheirChannels)
{
    AddUnit({.type = L"LYRAST", .runs = {{0, 2, 2, -1}, {2, 2, -1, 3}}});
    Open(3, 2, 32);
    // A standalone bar 480 wide with two groups of 8 and 16 channels. At 20 px a channel, the
    // boxes span 0..160 and 160..480. SetGroup(2, …) is past the two groups set and leaves the
    // count at 2.
    CMatChanGr bar(CRect(0, 0, 480, 28), m_pEditor.get(), true);
    bar.SetNumGroups(2);
    bar.SetGroup(0, 8, nullptr);
    bar.SetGroup(1, 16, nullptr);
    bar.SetGroup(2, 99, "ignored");
    bar.SetSize(CRect(0, 0, 480, 28), CRect(0, 0, 480, 28));
    // The bar is drawn inside the frame's offscreen context, so it is added to the frame first.
    Frame()->addView(&bar);
    bar.draw(Frame()->getOffscreenContext());
    ASSERT_NE(bar.GetImage(), nullptr);
    const QImage img = VSTGUI::GetBitmapImage(bar.GetImage());
    const double s = img.devicePixelRatio();
    // The dark rim where a box ends: at 0, 159 | 160 and 479.
    auto rim = [&](double x) {
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(14 * s)).lightness();
    };
    const int inside = rim(80);
    EXPECT_LT(rim(159.5), inside);
    EXPECT_LT(rim(160.5), inside);
    EXPECT_NEAR(rim(240), inside, 4);
    EXPECT_LT(rim(479.5), inside);
    EXPECT_LT(rim(0.5), inside);
    EXPECT_EQ(bar.GetNumGroups(), 2u);
    // The bar lives on the stack, so it is removed without forget, and the frame does not release
    // it.
    Frame()->removeView(&bar, false);
}

TEST_F(MatStrips, DetailNamesGroupsAndRates)
{
    // 32 SDI inputs on interface 2, and 8 channels that are both generators (source interface 53)
    // and outputs on interface 1.
    AddUnit({.type = L"KALO", .runs = {{0, 32, 2, -1}, {32, 8, 53, 1}}});
    const uint32_t sr = Unit().IndexOf(kPidSampleRate);
    CMatDet& det = Open(1, 2, 32);
    CMatChanGr* pSrc = det.GetSrcGroups();
    ASSERT_EQ(pSrc->GetNumGroups(), 2u);
    EXPECT_EQ(pSrc->GetGroupName(0), "SDI card 1 - 1");
    EXPECT_EQ(pSrc->GetGroupName(1), "SDI card 1 - 2");
    // 32 SDI channels split into two parts of 16, each named by card and part.
    EXPECT_EQ(pSrc->GetGroupChannels(1), 16u);
    EXPECT_EQ(det.GetDestGroups()->GetGroupName(0), "DA card 1");
    // 32 SDI inputs give 8 rate groups, 4 channels each.
    EXPECT_EQ(det.GetRates()->GetNumGroups(), 8u);

    // Generators read the unit's sample rate: "48" for "48 kHz", "N/A" once unavailable.
    ClickView(Overview()->GetElem(53, 1));
    ASSERT_EQ(det.GetRates()->GetNumGroups(), 1u);
    EXPECT_EQ(det.GetRates()->GetGroupName(0), "48");
    Unit().ChangeCaps(sr, PR_NO_EFFECT_PARAM);
    EXPECT_EQ(det.GetRates()->GetGroupName(0), "N/A");
    Unit().ChangeCaps(sr, PR_DONE);
    // After availability returns, the reported value 3 must replace the text, which shows that the
    // rate bar follows both caps and value changes.
    Unit().UnitReports(sr, 3);
    EXPECT_EQ(det.GetRates()->GetGroupName(0), "96");

    // Layout: bars, blocks and grid where the detail puts them.
    CRect d;
    det.GetGroupSize(d);
    // The expected offsets are 168 = 120 + 48 and 148 = 120 + 28, the strip areas plus the bar
    // widths. The total size adds the 160 px grid to each.
    EXPECT_EQ(det.GetDestGroups()->getViewSize().getTopLeft(), d.getTopLeft() + CPoint(168, 0));
    EXPECT_EQ(det.GetSrcGroups()->getViewSize().getTopLeft(), d.getTopLeft() + CPoint(0, 148));
    EXPECT_EQ(det.GetRates()->getViewSize().getTopLeft(), d.getTopLeft() + CPoint(28, 148));
    EXPECT_EQ(det.GetGrid()->GetMatrix()->getViewSize().getTopLeft(), d.getTopLeft() + CPoint(168, 148));
    EXPECT_EQ(d.getWidth(), 120 + 160 + 48);
    EXPECT_EQ(d.getHeight(), 120 + 160 + 28);

    // Closing hides everything; opening again rebuilds from the tables.
    det.SelectMatDet(false, 0, 0);
    EXPECT_FALSE(Frame()->isChild(det.GetSrcGroups()));
    EXPECT_EQ(det.GetDestBlock()->GetVisibleCount(), 0u);
    det.SelectMatDet(true, 1, 2);
    EXPECT_TRUE(Frame()->isChild(det.GetGrid()->GetMatrix()));
    EXPECT_EQ(det.GetSrcBlock()->GetVisibleCount(), 32u);
}

}  // namespace

namespace {

using namespace mattest;

TEST_F(MatStrips, ChannelLayoutChangesRebuildOnTheNextTick)
{
    AddUnit({.type = L"LYRAST", .runs = {{0, 4, 2, -1}, {4, 4, -1, 3}}});
    CMatDet& det = Open(3, 2, 32);
    ASSERT_EQ(det.GetSrcBlock()->GetVisibleCount(), 4u);
    // The unit drops input 2 and moves output 1 to another interface.
    Unit().ChangeCaps(Idx(kPidRouteSrcType, 1), PR_NOT_PRESENT);
    Unit().Store(Idx(kPidRouteDestType, 4), 5);
    Unit().ChangeCaps(Idx(kPidRouteDestType, 4), PR_DONE);
    EXPECT_TRUE(det.TablesStale());
    // Notifications only mark the tables stale. The rebuild waits for the editor's timer tick, so
    // the views stay unchanged until then.
    EXPECT_EQ(det.GetSrcBlock()->GetVisibleCount(), 4u) << "nothing rebuilt inside the notification";
    m_pEditor->TimerTick();
    EXPECT_FALSE(det.TablesStale());
    EXPECT_EQ(det.GetSrcBlock()->GetVisibleCount(), 3u);
    EXPECT_EQ(det.GetDestBlock()->GetVisibleCount(), 3u);
    // Titles are positions within the interface, so after input 2 drops out the strip at position
    // 1 is titled "2" again.
    EXPECT_EQ(det.GetSrcBlock()->GetStrip(1)->GetBack()->GetTitle(), "2");
    EXPECT_EQ(det.GetGrid()->GetMatrix()->GetState().size, (CMatrix::coordinate_t{3, 3}));
}

}  // namespace
