/*
 * Tests a mixer strip, a row of such strips with mute/solo button pairs, and how both draw. A
 * strip holds a background, a fader, a gain field, name fields, meters, optional LEDs and an
 * optional pan control. The Strip fixture initialises a strip at (10, 20)-(110, 348), giving it
 * the pan handle and LED bitmaps only when asked. The StripArr fixture builds a row from a vector
 * of meter counts. StripDraw renders the frame and compares pixels or whole images, including
 * against a drawing made after the picture cache is cleared.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/strips/VlStrip.h"
#include "gui/strips/VlStripArr.h"
#include "tests/gui_model/GuiModelFixture.h"
#include "viewkit/draw/CPictureCache.h"

namespace {

using namespace gmtest;

constexpr double W = 26;    // fader handle width
constexpr double Hh = 40;   // fader handle height
constexpr double mw = 6;    // meter width
constexpr double mh = 200;  // meter height
constexpr double L = 230;   // fader length

class Strip : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_pStrip = makeOwned<CVlStrip>(m_pFrame);
    }
    void TearDown() override
    {
        m_pStrip = nullptr;
        FrameFixture::TearDown();
    }
    // One LED bitmap serves both LED slots, and only when bLeds is set.
    bool Init(uint32_t nMeters, const std::vector<uint32_t>& vChans, bool bPan = true, bool bLeds = false,
              double dLength = L)
    {
        // The rectangle is the strip's group area; the listener and handle bitmap are required, as
        // Initialize_RefusesWithoutRequiredBitmapsOrListener shows.
        return m_pStrip->Initialize(CRect(10, 20, 110, 348), &m_Listener, dLength, m_pHandle, nMeters,
                                    m_pMeter1, m_pMeter2, bLeds ? m_pLed.get() : nullptr,
                                    bLeds ? m_pLed.get() : nullptr, vChans, true,
                                    bPan ? m_pPanHandle.get() : nullptr);
    }
    CRecordingListener m_Listener;
    SharedPointer<CBitmap> m_pHandle = makeBitmap(W, Hh);
    SharedPointer<CBitmap> m_pMeter1 = makeBitmap(mw, mh);
    SharedPointer<CBitmap> m_pMeter2 = makeBitmap(mw, mh);
    SharedPointer<CBitmap> m_pPanHandle = makeBitmap(20, 12);
    SharedPointer<CBitmap> m_pLed = makeBitmap(8, 16);
    SharedPointer<CVlStrip> m_pStrip;
};

TEST_F(Strip, Layout_ChildrenAtTheirOffsetsFromStripOrigin)
{
    ASSERT_TRUE(Init(2, {1, 2}));
    struct CASE {
        const char* name;
        CView* pView;
        CRect expected;
    };
    // Two name fields share the fader-plus-meter width of 81 less a 2-pixel gap: 81 / 2 - 1 = 39.5
    // each.
    const double nameW = (W + 23 + 2 * mw + 20) / 2 - 1;
    // Fader at the origin, W + 20 wide and L + 4 tall; gain field below it; name fields below
    // that; meters side by side at x W + 25 with their bottom at L + 2; pan 76 by 29 at the
    // origin.
    const CASE aCases[] = {
        {"background", m_pStrip->GetBackground(), CRect(10, 20, 110, 348)},
        {"fader", m_pStrip->GetFader(), CRect(10, 20, 10 + W + 20, 20 + L + 4)},
        {"gain", m_pStrip->GetGainField(), CRect(10, 20 + L + 6, 10 + W + 20, 20 + L + 20)},
        {"name 0", m_pStrip->GetNameField(0), CRect(10, 20 + L + 22, 10 + nameW, 20 + L + 36)},
        {"name 1", m_pStrip->GetNameField(1),
         CRect(10 + nameW + 2, 20 + L + 22, 10 + 2 * nameW + 2, 20 + L + 36)},
        {"meter 0", m_pStrip->GetMeter(0), CRect(10 + W + 25, 20 + L + 2 - mh, 10 + W + 25 + mw, 20 + L + 2)},
        {"meter 1", m_pStrip->GetMeter(1),
         CRect(10 + W + 25 + mw, 20 + L + 2 - mh, 10 + W + 25 + 2 * mw, 20 + L + 2)},
        {"pan", m_pStrip->GetPan(), CRect(10, 20, 10 + 20 + 56, 20 + 12 + 17)},
    };
    for (const CASE& c : aCases) {
        ASSERT_NE(c.pView, nullptr) << c.name;
        EXPECT_EQ(c.pView->getViewSize(), c.expected) << c.name;
    }
    CRect area;
    m_pStrip->GetPpmSize(area);
    // The meter area is relative to the strip origin: top L + 4 - mh - 4 = 30, right 49 + 12 + 20
    // = 81.
    EXPECT_EQ(area, CRect(W + 23, L + 4 - mh - 4, W + 23 + 2 * mw + 20, L + 4));
    // Channel numbers are shown joined by commas.
    EXPECT_EQ(m_pStrip->GetBackground()->ChanNumText(), "1,2");
    CRect group;
    m_pStrip->GetGroupSize(group);
    EXPECT_EQ(group, CRect(10, 20, 110, 348));
}

TEST_F(Strip, Tags_FromTagOffsetByKindOfChild)
{
    ASSERT_TRUE(Init(1, {3, 4}));
    // With an offset, tags are offset plus 0x1000 for the fader, 0x1100 for gain, 0x1200 + i for
    // names and 0x1300 for pan.
    m_pStrip->SetTagOffset(0x20000);
    int32_t nFader = 0, nGain = 0, nPan = 0, nSpare = 77;
    std::vector<int32_t> vNames;
    // GetTags leaves the last argument untouched, so it keeps its 77.
    m_pStrip->GetTags(nFader, nGain, vNames, nPan, nSpare);
    EXPECT_EQ(nFader, 0x21000);
    EXPECT_EQ(nGain, 0x21100);
    EXPECT_EQ(vNames, (std::vector<int32_t>{0x21200, 0x21201}));
    EXPECT_EQ(nPan, 0x21300);
    EXPECT_EQ(nSpare, 77);

    // Explicit tags; name tags count up from the given name tag, 10 and 11.
    m_pStrip->SetTags(5, 6, 10, 8, 9);
    m_pStrip->GetTags(nFader, nGain, vNames, nPan, nSpare);
    EXPECT_EQ(nFader, 5);
    EXPECT_EQ(nGain, 6);
    EXPECT_EQ(vNames, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(nPan, 8);
    EXPECT_EQ(nSpare, 77);

    // Explicit tags clear the offset: initialising again tags by the rule from 0.
    ASSERT_TRUE(Init(1, {3, 4}));
    m_pStrip->GetTags(nFader, nGain, vNames, nPan, nSpare);
    EXPECT_EQ(nFader, 0x1000);
    EXPECT_EQ(vNames, (std::vector<int32_t>{0x1200, 0x1201}));
}

TEST_F(Strip, NoMetersNoLeds_SingleNameFieldSpansFaderAndMeterWidth)
{
    // No meters and no channels still give one name field.
    ASSERT_TRUE(Init(0, {}, false));
    CRect area;
    m_pStrip->GetPpmSize(area);
    EXPECT_EQ(area.getWidth(), 0);
    ASSERT_EQ(m_pStrip->GetNumNames(), 1u);
    // The single name field is W + 23 + mw + 20 = 75 wide, as for one meter.
    EXPECT_EQ(m_pStrip->GetNameField(0)->getWidth(), W + 23 + mw + 20);
    EXPECT_EQ(m_pStrip->GetMeter(0), nullptr);
    EXPECT_EQ(m_pStrip->GetPan(), nullptr);
    EXPECT_FALSE(m_pStrip->GetBackground()->GetHasMeters());
}

TEST_F(Strip, LedsWithoutMeters_AreaSizedForTheLedRows)
{
    // LEDs without meters: the area is 26 wide from top 30 and 29 tall, and row 1 has one LED that
    // does not take the mouse.
    ASSERT_TRUE(Init(0, {}, false, true));
    CRect area;
    m_pStrip->GetPpmSize(area);
    const double top = L + 4 - mh - 4;
    EXPECT_EQ(area, CRect(W + 23, top, W + 23 + mw + 20, top + 3 + 8 + 8 + 10));
    ASSERT_NE(m_pStrip->GetLedRow1(), nullptr);
    EXPECT_EQ(m_pStrip->GetLedRow1()->GetNumButtons(), 1u);
    EXPECT_FALSE(m_pStrip->GetLedRow1()->GetButtonMouseable(0));
    ASSERT_NE(m_pStrip->GetLed2(), nullptr);
    // LED row 1 right-aligned inside the area: x = area width + W + 23 - row width - 4.
    EXPECT_EQ(m_pStrip->GetLed1(0)->getViewSize().left, 10 + (mw + 20) + W + 23 - 8 - 4 + 2);
}

TEST_F(Strip, Leds_OnePerMeterAndOutOfRangeIndexIgnored)
{
    // One LED per meter; index 3 is past the end, so it is ignored and its getter gives null.
    ASSERT_TRUE(Init(3, {1}, false, true));
    ASSERT_EQ(m_pStrip->GetLedRow1()->GetNumButtons(), 3u);
    m_pStrip->SetLed1(2, true);
    m_pStrip->SetLed1(3, true);
    EXPECT_EQ(m_pStrip->GetLed1(2)->getValue(), 1.0f);
    EXPECT_EQ(m_pStrip->GetLed1(3), nullptr);
    m_pStrip->SetLed2(true);
    EXPECT_EQ(m_pStrip->GetLed2()->getValue(), 1.0f);
}

TEST_F(Strip, Reinitialize_KeepsChildrenOnSameLayoutRebuildsOnOtherMeterCountOrLength)
{
    struct CASE {
        const char* name;
        uint32_t nMeters;
        std::vector<uint32_t> vChans;
        double dLength;
        bool bKeeps;
    };
    const CASE aCases[] = {
        {"same", 2, {1}, L, true},
        {"other meter count", 3, {1}, L, false},
        {"other fader length", 2, {1}, L + 10, false},
        {"other number of names", 2, {1, 2}, L, false},
    };
    for (const CASE& c : aCases) {
        // A fresh strip for each case, so each starts from the same first layout.
        m_pStrip = makeOwned<CVlStrip>(m_pFrame);
        ASSERT_TRUE(Init(2, {1}));
        // Held, so a rebuilt fader cannot reuse the old one's address.
        SharedPointer<CVlVertSlider> pFader(m_pStrip->GetFader());
        CVlStripBack* pBack = m_pStrip->GetBackground();
        // The offset is set before reinitialising; the fader's 0x1100 afterwards shows the offset
        // survives Initialize, unlike explicit tags.
        m_pStrip->SetTagOffset(0x100);
        ASSERT_TRUE(Init(c.nMeters, c.vChans, true, false, c.dLength));
        EXPECT_EQ(m_pStrip->GetFader() == pFader.get(), c.bKeeps) << c.name;
        EXPECT_EQ(m_pStrip->GetBackground(), pBack) << c.name;  // the background always stays
        EXPECT_EQ(m_pStrip->GetFader()->getTag(), 0x1100) << c.name;
        EXPECT_EQ(m_pStrip->GetNumMeters(), c.nMeters) << c.name;
        EXPECT_EQ(m_pStrip->GetNumNames(), c.vChans.size()) << c.name;
        // The fader is always L + 4 tall for the given length.
        EXPECT_EQ(m_pStrip->GetFader()->getHeight(), c.dLength + 4) << c.name;
    }
}

TEST_F(Strip, Initialize_RefusesWithoutRequiredBitmapsOrListener)
{
    // A null handle bitmap, a null second meter bitmap and a null listener are each refused.
    EXPECT_FALSE(m_pStrip->Initialize(CRect(0, 0, 73, 328), &m_Listener, L, nullptr, 1, m_pMeter1, m_pMeter2,
                                      nullptr, nullptr, {}, true, nullptr));
    EXPECT_FALSE(m_pStrip->Initialize(CRect(0, 0, 73, 328), &m_Listener, L, m_pHandle, 1, m_pMeter1, nullptr,
                                      nullptr, nullptr, {}, true, nullptr));
    EXPECT_FALSE(m_pStrip->Initialize(CRect(0, 0, 73, 328), nullptr, L, m_pHandle, 1, m_pMeter1, m_pMeter2,
                                      nullptr, nullptr, {}, true, nullptr));
    // After the refusals no fader has been built.
    EXPECT_EQ(m_pStrip->GetFader(), nullptr);
}

TEST_F(Strip, SliderPos_MovesAllButBackgroundAndPanSitsAbove)
{
    ASSERT_TRUE(Init(1, {1}, true, true));
    const CRect gain0 = m_pStrip->GetGainField()->getViewSize();
    const CRect meter0 = m_pStrip->GetMeter(0)->getViewSize();
    const CRect led0 = m_pStrip->GetLed1(0)->getViewSize();
    // Position (3, 41) moves fader and gain by that amount; the shift (1, 2) adds only its x to
    // the meters and LEDs.
    m_pStrip->SetSliderPos(CPoint(3, 41), false, CPoint(1, 2));
    // Strip origin (10, 20) plus (3, 41).
    EXPECT_EQ(m_pStrip->GetFader()->getViewSize().getTopLeft(), CPoint(13, 61));
    EXPECT_EQ(m_pStrip->GetGainField()->getViewSize().getTopLeft(), gain0.getTopLeft() + CPoint(3, 41));
    // With meters the box and all in it follow the shift only sideways: the bars stay level
    // with the fader, and the box and its LEDs with them.
    EXPECT_EQ(m_pStrip->GetMeter(0)->getViewSize().getTopLeft(), meter0.getTopLeft() + CPoint(4, 41));
    EXPECT_EQ(m_pStrip->GetLed1(0)->getViewSize().getTopLeft(), led0.getTopLeft() + CPoint(4, 41));
    // Pan follows the position sideways and sits 3 below the strip top.
    EXPECT_EQ(m_pStrip->GetPan()->getViewSize().getTopLeft(), CPoint(13, 23));
    EXPECT_EQ(m_pStrip->GetBackground()->getViewSize().getTopLeft(), CPoint(10, 20));
    CRect area;
    m_pStrip->GetPpmSize(area);
    // Meter area x = 3 + 49 + 1 = 53, y = 41 + 30 = 71, still relative to the strip origin.
    EXPECT_EQ(area.getTopLeft(), CPoint(3 + W + 23 + 1, 41 + L + 4 - mh - 4));

    // Hiding the fader keeps it hidden when the group is shown.
    m_pStrip->SetSliderPos(CPoint(3, 41), true, CPoint(0, 0));
    m_pStrip->ShowGroup(true);
    EXPECT_FALSE(m_pFrame->isChild(m_pStrip->GetFader()));
    EXPECT_FALSE(m_pFrame->isChild(m_pStrip->GetGainField()));
    EXPECT_TRUE(m_pFrame->isChild(m_pStrip->GetNameField(0)));
}

// Every place SetSliderPos decides: the views' rectangles and the meter area.
struct STRIP_PLACES {
    // Rectangles in PlacesOf's fixed view order.
    std::vector<CRect> vRects;
    CRect area;
    bool operator==(const STRIP_PLACES&) const = default;
};

// Null views are recorded as (-1, -1, -1, -1), so two snapshots still line up view by view when a
// strip has no pan or LEDs.
STRIP_PLACES PlacesOf(CVlStrip& strip)
{
    STRIP_PLACES places;
    std::vector<CView*> vViews = {strip.GetBackground(), strip.GetFader(), strip.GetGainField(),
                                  strip.GetPan(),        strip.GetLed1(0), strip.GetLed2()};
    for (uint32_t i = 0; i < strip.GetNumNames(); ++i)
        vViews.push_back(strip.GetNameField(i));
    for (uint32_t j = 0; j < strip.GetNumMeters(); ++j)
        vViews.push_back(strip.GetMeter(j));
    for (CView* pView : vViews)
        places.vRects.push_back(pView ? pView->getViewSize() : CRect(-1, -1, -1, -1));
    strip.GetPpmSize(places.area);
    return places;
}

TEST_F(Strip, SliderPos_RepeatedCallsDoNotDriftLedsOrViews)
{
    // One meter, two names, pan and LEDs, so every kind of view is in the snapshot.
    ASSERT_TRUE(Init(1, {1, 2}, true, true));
    const double dLedTop0 = m_pStrip->GetLed1(0)->getViewSize().top;
    const CPoint p(3, 45), s(0, 7);
    m_pStrip->SetSliderPos(p, false, s);
    const STRIP_PLACES first = PlacesOf(*m_pStrip);
    // The LED row of a strip with meters stays in its box, level with the bars: s moves it
    // only sideways.
    const double dLedTop = m_pStrip->GetLed1(0)->getViewSize().top;
    // The shift's y of 7 does not move the LED; only p.y does.
    EXPECT_EQ(dLedTop, dLedTop0 + p.y);

    struct CASE {
        const char* name;
        std::vector<std::pair<CPoint, CPoint>> vBefore;  // earlier calls (position, shift)
    };
    const CASE aCases[] = {
        {"same call again", {{p, s}}},
        {"same call three times", {{p, s}, {p, s}}},
        {"after another position and shift", {{CPoint(3, 195), CPoint(0, 0)}, {CPoint(9, 2), CPoint(4, 4)}}},
    };
    // Each case first makes other calls, then repeats the first one; the places must match, so
    // they must come from the initial layout and not pile up from earlier calls.
    for (const CASE& c : aCases) {
        for (const auto& [pos, shift] : c.vBefore)
            m_pStrip->SetSliderPos(pos, false, shift);
        m_pStrip->SetSliderPos(p, false, s);
        EXPECT_EQ(PlacesOf(*m_pStrip), first) << c.name;
        EXPECT_EQ(m_pStrip->GetLed1(0)->getViewSize().top, dLedTop) << c.name;
    }
}

TEST_F(Strip, SliderPos_HideThenShowBringsFaderAndGainFieldBack)
{
    ASSERT_TRUE(Init(1, {1}));
    m_pStrip->ShowGroup(true);
    const CPoint p(3, 195);
    // Hide the fader and gain field, then show the group so they are really off the frame.
    m_pStrip->SetSliderPos(p, true, CPoint(0, 0));
    m_pStrip->ShowGroup(true);
    ASSERT_FALSE(m_pFrame->isChild(m_pStrip->GetFader()));
    ASSERT_FALSE(m_pFrame->isChild(m_pStrip->GetGainField()));

    // Unhiding does not by itself put the views back on the frame.
    m_pStrip->SetSliderPos(p, false, CPoint(0, 0));
    // Shown again once the group is shown; until then the strip knows views are missing.
    EXPECT_FALSE(m_pStrip->IsOnFrame());
    m_pStrip->ShowGroup(true);
    EXPECT_TRUE(m_pStrip->IsOnFrame());
    EXPECT_TRUE(m_pFrame->isChild(m_pStrip->GetFader()));
    EXPECT_TRUE(m_pFrame->isChild(m_pStrip->GetGainField()));
    // The unhidden fader and gain field land at their first places plus p.
    EXPECT_EQ(m_pStrip->GetFader()->getViewSize().getTopLeft(), CPoint(10, 20) + p);
    EXPECT_EQ(m_pStrip->GetGainField()->getViewSize().getTopLeft(), CPoint(10, 20 + L + 6) + p);
}

TEST_F(Strip, Reinitialize_SameLayoutKeepsPlacesHiddenFaderAndNameFocus)
{
    ASSERT_TRUE(Init(1, {1}, false, true));
    m_pStrip->ShowGroup(true);
    // Fader hidden and moved with a shift, then shown, before the snapshot.
    m_pStrip->SetSliderPos(CPoint(3, 195), true, CPoint(0, 7));
    m_pStrip->ShowGroup(true);
    const STRIP_PLACES before = PlacesOf(*m_pStrip);
    CVlTextEdit* pName = m_pStrip->GetNameField(0);
    ASSERT_TRUE(m_pFrame->setFocusView(pName));

    // Same layout: same name field object, same places, still on the frame, focus kept and fader
    // still hidden.
    ASSERT_TRUE(Init(1, {1}, false, true));
    EXPECT_EQ(m_pStrip->GetNameField(0), pName);
    EXPECT_EQ(PlacesOf(*m_pStrip), before);
    EXPECT_TRUE(m_pStrip->IsOnFrame());
    m_pStrip->ShowGroup(true);
    EXPECT_EQ(m_pFrame->getFocusView(), pName);
    EXPECT_FALSE(m_pFrame->isChild(m_pStrip->GetFader()));

    // Another fader length rebuilds: new views at the plain layout, not yet on the frame.
    ASSERT_TRUE(Init(1, {1}, false, true, L - 150));
    EXPECT_FALSE(m_pStrip->IsOnFrame());
    EXPECT_EQ(m_pStrip->GetFader()->getViewSize().getTopLeft(), CPoint(10, 20));
    CRect area;
    m_pStrip->GetPpmSize(area);
    EXPECT_EQ(area.getTopLeft(), CPoint(W + 23, L - 150 + 4 - mh - 4));
}

TEST_F(Strip, Gain_FaderLawPositionsAndReadsBack)
{
    ASSERT_TRUE(Init(1, {1}));
    // With the fader law the fader runs from -230 to 0, one unit per pixel of length, the default
    // lands near -58.2 and the wheel step is 5.
    m_pStrip->SetSliderLim(-100, 12, 0.5f, 0, -100, 12, true);
    EXPECT_NEAR(m_pStrip->GetFader()->getMin(), -230.0f, 1e-3);
    EXPECT_NEAR(m_pStrip->GetFader()->getMax(), 0.0f, 1e-6);
    EXPECT_NEAR(m_pStrip->GetFader()->getDefaultValue(), -58.2f, 0.05);
    EXPECT_EQ(m_pStrip->GetFader()->getWheelInc(), 5.0f);
    // Gain -12 puts the fader near -116.3; the field shows -11.5, the gain plus the second
    // argument; GetGain gives -12 back.
    m_pStrip->SetGain(-12.0f, 0.5f, true);
    EXPECT_NEAR(m_pStrip->GetFader()->getValue(), -116.3f, 0.05);
    EXPECT_NEAR(m_pStrip->GetGainField()->getValue(), -11.5f, 1e-5);
    EXPECT_NEAR(m_pStrip->GetGain(), -12.0f, 1e-3);

    // Clamp -40 maps to about -190.3 on the fader, while the field clamps at -40 itself.
    m_pStrip->SetSliderClamp(-40, 6);
    EXPECT_NEAR(m_pStrip->GetFader()->GetClampLow(), -190.3f, 0.05);
    EXPECT_EQ(m_pStrip->GetGainField()->GetClampLow(), -40.0f);
    // The extra pair sets the field's clamp on its own: -30 to 5.
    m_pStrip->SetSliderClamp(-40, 6, -30, 5);
    EXPECT_EQ(m_pStrip->GetGainField()->GetClampLow(), -30.0f);
    EXPECT_EQ(m_pStrip->GetGainField()->GetClampHigh(), 5.0f);
}

TEST_F(Strip, Gain_LinearWithoutFaderLaw)
{
    ASSERT_TRUE(Init(1, {1}));
    // Without the law, fader values are the gain values themselves.
    m_pStrip->SetSliderLim(-60, 10, 1, 0, -60, 10, false);
    m_pStrip->SetGain(-20.0f, 0.0f, true);
    EXPECT_EQ(m_pStrip->GetFader()->getValue(), -20.0f);
    EXPECT_EQ(m_pStrip->GetGain(), -20.0f);
    m_pStrip->SetSliderClamp(-40, 6);
    EXPECT_EQ(m_pStrip->GetFader()->GetClampLow(), -40.0f);
}

TEST_F(Strip, PanAvail_ShowsAndHidesOnlyOnChange)
{
    ASSERT_TRUE(Init(1, {1}));
    m_pStrip->ShowGroup(true);
    EXPECT_TRUE(m_pFrame->isChild(m_pStrip->GetPan()));
    // Turning pan off takes only the pan off the frame.
    m_pStrip->SetPanAvail(false);
    EXPECT_FALSE(m_pFrame->isChild(m_pStrip->GetPan()));
    EXPECT_TRUE(m_pFrame->isChild(m_pStrip->GetFader()));
    // Unchanged state: the group is left alone, so a view taken off by hand stays off.
    m_pFrame->removeView(m_pStrip->GetFader(), true);
    // Repeating false is no change, so the group is not shown again and the removed fader stays
    // off.
    m_pStrip->SetPanAvail(false);
    EXPECT_FALSE(m_pFrame->isChild(m_pStrip->GetFader()));
    m_pStrip->SetPanAvail(true);
    EXPECT_TRUE(m_pFrame->isChild(m_pStrip->GetPan()));
}

TEST_F(Strip, ChanName_SetsTextOfExistingFieldOnly)
{
    ASSERT_TRUE(Init(1, {1, 2}));
    // The return is the number of name fields, 2, for a valid and an out-of-range index alike;
    // wide text is stored as UTF-8.
    EXPECT_EQ(m_pStrip->SetChanName(1, L"Dr\u00fcm"), 2u);
    EXPECT_EQ(std::string(m_pStrip->GetNameField(1)->getText()), "Dr\xc3\xbcm");
    EXPECT_EQ(m_pStrip->SetChanName(2, L"x"), 2u);
}

TEST_F(Strip, Ppm_OnlyWhileVisibleAndForExistingMeter)
{
    ASSERT_TRUE(Init(2, {1}));
    // While not shown SetPpm returns an empty rectangle and the meter keeps its starting level of
    // -127.5.
    EXPECT_TRUE(m_pStrip->SetPpm(0, -10.0f, -5.0f).isEmpty());  // not visible yet
    EXPECT_EQ(m_pStrip->GetMeter(0)->GetLevel(), -127.5f);
    m_pStrip->ShowGroup(true);
    // Once shown, meter 1 takes both level and peak.
    m_pStrip->SetPpm(1, -10.0f, -5.0f);
    EXPECT_EQ(m_pStrip->GetMeter(1)->GetLevel(), -10.0f);
    EXPECT_EQ(m_pStrip->GetMeter(1)->GetPeak(), -5.0f);
    // Index 2 is past two meters and gives an empty rectangle.
    EXPECT_TRUE(m_pStrip->SetPpm(2, -10.0f, -5.0f).isEmpty());
}

TEST_F(Strip, TabRefs_ByRowOfKindAndColumnOfName)
{
    ASSERT_TRUE(Init(1, {1, 2, 3}));
    // Rows are the base plus 1 for fader, 2 for gain and 3 for names; name columns run 4, 5, 6,
    // and the return 7 is the column after the last.
    EXPECT_EQ(m_pStrip->SetTabRef(0x10, 4), 7u);
    uint32_t r = 0, c = 0;
    EXPECT_TRUE(m_pStrip->GetFader()->GetTabRef(r, c));
    EXPECT_EQ(r, 0x11u);
    EXPECT_EQ(c, 4u);
    m_pStrip->GetGainField()->GetTabRef(r, c);
    EXPECT_EQ(r, 0x12u);
    m_pStrip->GetNameField(2)->GetTabRef(r, c);
    EXPECT_EQ(r, 0x13u);
    EXPECT_EQ(c, 6u);
    // The strip itself has no tab reference.
    EXPECT_FALSE(m_pStrip->GetTabRef(r, c));

    m_pStrip->ShowGroup(true);
    // Row 3 column 5 is the name field whose column is 5, name 1.
    m_pStrip->SetFocus(3, 5, true);
    EXPECT_EQ(m_pFrame->getFocusView(), m_pStrip->GetNameField(1));
    m_pStrip->SetFocus(2, 0, true);
    EXPECT_EQ(m_pFrame->getFocusView(), m_pStrip->GetGainField());
    // With false the focus stays where it was.
    m_pStrip->SetFocus(4, 0, false);
    EXPECT_EQ(m_pFrame->getFocusView(), m_pStrip->GetGainField());
}

class StripArr : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_pArr = makeOwned<CVlStripArr>(m_pFrame);
    }
    void TearDown() override
    {
        m_pArr = nullptr;
        FrameFixture::TearDown();
    }
    bool Init(const std::vector<uint32_t>& vCounts)
    {
        // The meter-count vector gives both the number of strips and each one's meters.
        return m_pArr->Initialize(CPoint(0, 0), &m_Listener, L, m_pHandle,
                                  static_cast<uint32_t>(vCounts.size()), vCounts.data(), m_pMeter1, m_pMeter2,
                                  m_pMute, m_pSolo, m_pPanHandle);
    }
    CRecordingListener m_Listener;
    SharedPointer<CBitmap> m_pHandle = makeBitmap(W, Hh);
    SharedPointer<CBitmap> m_pMeter1 = makeBitmap(mw, mh);
    SharedPointer<CBitmap> m_pMeter2 = makeBitmap(mw, mh);
    SharedPointer<CBitmap> m_pMute = makeBitmap(18, 28);
    SharedPointer<CBitmap> m_pSolo = makeBitmap(18, 28);
    SharedPointer<CBitmap> m_pPanHandle = makeBitmap(20, 12);
    SharedPointer<CVlStripArr> m_pArr;
};

TEST_F(StripArr, Geometry_WidthsByMeterCountSharingBorderPixels)
{
    ASSERT_TRUE(Init({1, 2, 4}));
    struct CASE {
        double left, width;
    };
    // A strip is 73 wide plus mw per meter past the first; each strip starts one pixel before the
    // previous one ends, so neighbours share a border pixel.
    const CASE aCases[] = {{0, 73}, {72, 73 + mw}, {72 + 73 + mw - 1, 73 + 3 * mw}};
    for (uint32_t i = 0; i < 3; ++i) {
        CRect r;
        m_pArr->GetStrip(i)->GetGroupSize(r);
        EXPECT_EQ(r, CRect(aCases[i].left, 0, aCases[i].left + aCases[i].width, 328)) << i;
        // The fader sits at (3, 41) in its strip; the M/S pair right of the fader handle.
        EXPECT_EQ(m_pArr->GetStrip(i)->GetFader()->getViewSize().getTopLeft(), CPoint(aCases[i].left + 3, 41))
            << i;
        // Mute at x W + 26 + 2 = 54 into the strip, y 43; solo 15 below it at 58.
        EXPECT_EQ(m_pArr->GetButtons(i)->GetButton(0)->getViewSize().getTopLeft(),
                  CPoint(aCases[i].left + W + 26 + 2, 41 + 2))
            << i;
        EXPECT_EQ(m_pArr->GetButtons(i)->GetButton(1)->getViewSize().top, 41 + 2 + 14 + 1) << i;
        EXPECT_EQ(m_pArr->GetStrip(i)->GetNumMeters(), std::vector<uint32_t>({1, 2, 4})[i]);
    }
    CRect group;
    m_pArr->GetGroupSize(group);
    EXPECT_EQ(group.bottom, 328);
    // The group's right edge is one less than the last strip's, 72 + 79 - 1 + 91 - 1 = 240.
    EXPECT_EQ(group.right, 72 + 73 + mw - 1 + 73 + 3 * mw - 1);
}

TEST_F(StripArr, Buttons_MuteAboveSoloWithTextsAndTags)
{
    ASSERT_TRUE(Init({1, 1}));
    CButArr* pPair = m_pArr->GetButtons(1);
    EXPECT_EQ(pPair->GetButton(0)->GetOffText(), "M");
    EXPECT_EQ(pPair->GetButton(1)->GetOffText(), "S");
    // For strip 1, 0x13 and 0x14 go to the mute and solo buttons and 0x15 to the pan.
    m_pArr->SetTags(1, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0);
    EXPECT_EQ(pPair->GetButtonTag(0), 0x13u);
    EXPECT_EQ(pPair->GetButtonTag(1), 0x14u);
    EXPECT_EQ(m_pArr->GetStrip(1)->GetFader()->getTag(), 0x10);
    EXPECT_EQ(m_pArr->GetStrip(1)->GetPan()->getTag(), 0x15);

    m_pArr->SetSliderLim(-100, 12, 0.5f, 0, -100, 12, true);
    // Gain -12 and pan 0.25 with mute on and solo off.
    m_pArr->SetParameters(1, -12.0f, 0.25f, true, false, 0, true);
    EXPECT_NEAR(m_pArr->GetGain(1), -12.0f, 1e-3);
    EXPECT_EQ(m_pArr->GetStrip(1)->GetPan()->getValue(), 0.25f);
    EXPECT_TRUE(pPair->GetButtonVal(0));
    EXPECT_FALSE(pPair->GetButtonVal(1));
    // A bad strip index gives gain 0.
    EXPECT_EQ(m_pArr->GetGain(5), 0.0f);
    m_pArr->SetParameters(5, 0, 0, true, true, 0, true);  // bad index: nothing
}

TEST_F(StripArr, Reinitialize_SameCountKeepsStripsOtherCountRebuilds)
{
    ASSERT_TRUE(Init({1, 2}));
    SharedPointer<CVlStrip> pFirst(m_pArr->GetStrip(0));
    // The same counts keep the strip objects.
    ASSERT_TRUE(Init({1, 2}));
    EXPECT_EQ(m_pArr->GetStrip(0), pFirst.get());
    ASSERT_TRUE(Init({1, 2, 1}));
    EXPECT_EQ(m_pArr->GetNumStrips(), 3u);
    // Three strips report six controls.
    EXPECT_EQ(m_pArr->GetControlCount(), 6u);
    // A zero count or a null count array is refused.
    EXPECT_FALSE(m_pArr->Initialize(CPoint(0, 0), &m_Listener, L, m_pHandle, 0, nullptr, m_pMeter1, m_pMeter2,
                                    m_pMute, m_pSolo, nullptr));
    EXPECT_FALSE(m_pArr->Initialize(CPoint(0, 0), &m_Listener, L, m_pHandle, 2, nullptr, m_pMeter1, m_pMeter2,
                                    m_pMute, m_pSolo, nullptr));
}

TEST_F(StripArr, Tab_MovesToSameFieldOfNextStripAndWraps)
{
    ASSERT_TRUE(Init({1, 1, 1}));
    m_pArr->ShowGroup(true);
    struct CASE {
        uint32_t row;
        uint32_t from;
        bool backwards;
        uint32_t to;
    };
    // Rows 0x5001, 0x5002 and 0x5003 move focus to fader, gain field and first name field; forward
    // from strip 2 wraps to 0 and backward from 0 wraps to 2.
    const CASE aCases[] = {
        {0x5002, 0, false, 1}, {0x5002, 2, false, 0}, {0x5002, 0, true, 2},
        {0x5003, 1, false, 2}, {0x5001, 2, true, 1},
    };
    for (const CASE& c : aCases) {
        m_pArr->TabCallback(c.row, c.from, c.backwards);
        CVlStrip* pTo = m_pArr->GetStrip(c.to);
        CView* pExpected = c.row == 0x5002   ? static_cast<CView*>(pTo->GetGainField())
                           : c.row == 0x5003 ? static_cast<CView*>(pTo->GetNameField(0))
                                             : static_cast<CView*>(pTo->GetFader());
        EXPECT_EQ(m_pFrame->getFocusView(), pExpected) << c.row << " " << c.from;
    }
}

TEST_F(StripArr, Shown_PutsEveryStripChildOnTheFrame)
{
    ASSERT_TRUE(Init({2, 1}));
    m_pArr->ShowGroup(true);
    for (uint32_t i = 0; i < 2; ++i) {
        CVlStrip* p = m_pArr->GetStrip(i);
        EXPECT_TRUE(m_pFrame->isChild(p->GetBackground())) << i;
        EXPECT_TRUE(m_pFrame->isChild(p->GetFader())) << i;
        EXPECT_TRUE(m_pFrame->isChild(p->GetMeter(0))) << i;
        EXPECT_TRUE(m_pFrame->isChild(m_pArr->GetButtons(i)->GetButton(1))) << i;
    }
    // Terminate takes every view of the row off the frame.
    m_pArr->Terminate();
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

}  // namespace

namespace {

using namespace gmtest;

class StripDraw : public FrameFixture {
protected:
    void TearDown() override
    {
        m_pStrip = nullptr;
        FrameFixture::TearDown();
    }
    CRecordingListener m_Listener;
    SharedPointer<CBitmap> m_pHandle = makeBitmap(W, Hh);
    SharedPointer<CBitmap> m_pMeter = makeBitmap(mw, mh);
    // Created without a frame; tests that draw replace it with a strip on the frame.
    SharedPointer<CVlStrip> m_pStrip = makeOwned<CVlStrip>(nullptr);
};

TEST_F(StripDraw, Background_PaintsMeterBoxAndChannelNumbers)
{
    m_pStrip = makeOwned<CVlStrip>(m_pFrame);
    ASSERT_TRUE(m_pStrip->Initialize(CRect(0, 0, 120, 328), &m_Listener, L, m_pHandle, 2, m_pMeter, m_pMeter,
                                     nullptr, nullptr, {7, 8}, true, nullptr));
    // The last colour, green, fills the meter box.
    m_pStrip->SetVlColor(CColor(90, 90, 90), kWhiteCColor, kWhiteCColor, kBlackCColor, kBlackCColor,
                         CColor(0, 200, 0));
    m_pStrip->ShowGroup(true);
    renderAll();
    CRect area;
    m_pStrip->GetPpmSize(area);
    // Right of the meters, inside the box, between the scale's -12 and -20.
    const QColor box = framePixel(area.right - 6, area.top + 80);
    EXPECT_GT(box.green(), 150);
    EXPECT_LT(box.red(), 40);
    // Outside the box: the strip background, not the box.
    const QColor back = framePixel(area.right + 8, (area.top + area.bottom) / 2);
    EXPECT_LT(back.green(), 150);

    // "7,8" right-aligned above the name fields: some dark ink near the box's right end.
    bool bInk = false;
    // Scan rows 293 to 310 over the 20 pixels left of the box's right edge for a dark pixel.
    for (double y = 328 - 35; y < 328 - 17 && !bInk; y += 1)
        for (double x = area.right - 20; x < area.right && !bInk; x += 1)
            bInk = framePixel(x + 0.5, y + 0.5).lightness() < 40;
    EXPECT_TRUE(bInk);
}

// The background and the fader's body and scale are copied from kept pictures: after each change
// of what they show, the frame must look exactly as when everything is drawn afresh, and not as
// before the change.
struct PICTURE_CHANGE {
    const char* pName;
    // The change also gets the frame and the pixel ratio, so a case can move focus or change the
    // scale.
    std::function<void(CVlStrip&, CFrame&, double& dRatio)> change;
};

TEST_F(StripDraw, KeptPictures_FollowWhatTheyShow)
{
    const CColor grey(90, 90, 90), green(0, 200, 0);
    auto init = [&](CVlStrip& s, const std::vector<uint32_t>& vChans) {
        return s.Initialize(CRect(0, 0, 120, 328), &m_Listener, L, m_pHandle, 2, m_pMeter, m_pMeter, nullptr,
                            nullptr, vChans, true, nullptr);
    };
    const PICTURE_CHANGE aCases[] = {
        {"channel numbers",
         [&](CVlStrip& s, CFrame&, double&) {
             // Reinitialising with other channel numbers changes only the background's text.
             ASSERT_TRUE(init(s, {3, 4}));
         }},
        {"meter box colour",
         [&](CVlStrip& s, CFrame&, double&) {
             s.SetVlColor(grey, kWhiteCColor, kWhiteCColor, kBlackCColor, kBlackCColor, CColor(200, 0, 0));
         }},
        {"back colour",
         [&](CVlStrip& s, CFrame&, double&) {
             s.SetVlColor(CColor(150, 120, 60), kWhiteCColor, kWhiteCColor, kBlackCColor, kBlackCColor,
                          green);
         }},
        {"transparent", [&](CVlStrip& s, CFrame&, double&) { s.SetTransparent(true); }},
        {"fader scale", [&](CVlStrip& s, CFrame&, double&) { s.SetSliderScale(6, false, 12, -6); }},
        {"no fader scale", [&](CVlStrip& s, CFrame&, double&) { s.SetSliderScale(0, false, 0, 0); }},
        {"group ring",
         [&](CVlStrip& s, CFrame&, double&) {
             s.SetGrpRing(CColor(0, 0, 230), true);
             s.HideGrpRing(false);
         }},
        {"handle colour",
         [&](CVlStrip& s, CFrame&, double&) {
             s.SetVlColor(grey, CColor(230, 200, 0), kWhiteCColor, kBlackCColor, kBlackCColor, green);
         }},
        {"fader focus",
         [&](CVlStrip& s, CFrame& f, double&) {
             s.SetFocus(1, 0, true);
             ASSERT_EQ(f.getFocusView(), s.GetFader());
         }},
        {"disabled", [&](CVlStrip& s, CFrame&, double&) { s.EnableGroup(false); }},
        {"scale",
         [&](CVlStrip&, CFrame& f, double& dRatio) {
             // The ratio source reads dRatio, so checkBackingScale picks up the new ratio of 2.
             dRatio = 2.0;
             f.checkBackingScale();
         }},
    };
    // Setters need not mark the background dirty: the whole frame is drawn each time.
    auto drawAll = [this]() {
        EXPECT_NE(m_pFrame->getOffscreenContext(), nullptr);
        // Marking the whole frame dirty and idling redraws everything; the copy keeps the image
        // from changing under later draws.
        m_pFrame->markAreaDirty(m_pFrame->getViewSize());
        m_pFrame->idle();
        return GetBackingImage(m_pFrame).copy();
    };
    for (const PICTURE_CHANGE& c : aCases) {
        SCOPED_TRACE(c.pName);
        double dRatio = 1.0;
        // Each case starts at ratio 1 with a fresh strip in the same colours, scale and channels.
        SetPixelRatioSource(m_pFrame, [&dRatio]() { return dRatio; });
        m_pFrame->checkBackingScale();
        m_pStrip = makeOwned<CVlStrip>(m_pFrame);
        ASSERT_TRUE(init(*m_pStrip, {7, 8}));
        m_pStrip->SetVlColor(grey, kWhiteCColor, kWhiteCColor, kBlackCColor, kBlackCColor, green);
        m_pStrip->SetSliderScale(6, false, 10, -10);
        m_pStrip->ShowGroup(true);
        const QImage before = drawAll();

        c.change(*m_pStrip, *m_pFrame, dRatio);
        const QImage kept = drawAll();
        // Clearing the cache makes the next draw build every kept picture afresh.
        ClearPictureCache();
        const QImage fresh = drawAll();

        // Equal means the kept pictures were brought up to date by the change.
        EXPECT_TRUE(kept == fresh) << "the kept picture shows something else than a fresh drawing";
        EXPECT_FALSE(kept == before) << "the change does not show";
        // Terminated and the ratio reset so the next case starts alike.
        m_pStrip->Terminate(false);
        m_pStrip = nullptr;
        dRatio = 1.0;
        m_pFrame->checkBackingScale();
        SetPixelRatioSource(m_pFrame, nullptr);
    }
    // The backing store scale is set back to 1 after the last case.
    SetBackingStoreScale(1);
}

TEST_F(StripDraw, Row_RendersWithoutLosingChildren)
{
    auto pArr = makeOwned<CVlStripArr>(m_pFrame);
    auto pButton = makeBitmap(18, 28);
    const uint32_t aCounts[] = {1, 2};
    ASSERT_TRUE(pArr->Initialize(CPoint(0, 0), &m_Listener, L, m_pHandle, 2, aCounts, m_pMeter, m_pMeter,
                                 pButton, pButton, nullptr));
    pArr->SetVlColor(CColor(90, 90, 90), kWhiteCColor, kWhiteCColor, kBlackCColor, kBlackCColor, kGreyCColor);
    pArr->ShowGroup(true);
    // Rendering must not add or remove views from the frame.
    const int32_t nViews = m_pFrame->getNbViews();
    renderAll();
    EXPECT_EQ(m_pFrame->getNbViews(), nViews);
    pArr->Terminate();
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

}  // namespace
