// What a user reads off an AD strip: a level on its meter meets the same value on the scale
// beside it, the channel number and every scale are visible, and the fader's handle stands out
// from its track. Checked on the pixels of the real section over fake units.
#include "tests/gui_ad/ADTestFixture.h"
#include "tests/support/StripPixels.h"

namespace adtest {
namespace {

struct LAYOUT_CASE {
    const char* name;
    UNIT_SPEC spec;
};

// Line and Mic strips, a linked pair (two meters) beside a single input, and a unit without
// meters (LEDs in the box).
const LAYOUT_CASE kCases[] = {
    {"Line", {.nChans = 2, .fType = 0}},
    {"Mic", {.nChans = 2, .fType = 1}},
    {"Inst", {.nChans = 2, .fType = 2}},
    {"LinkedPair", {.nChans = 3, .fType = 1, .mapLink = {{0, 1.0f}}}},
    {"UnlinkedPair", {.nChans = 2, .fType = 1, .mapLink = {{0, 0.0f}}}},
    {"NoMeters", {.nChans = 2, .bMeters = false, .fType = 1}},
};

class AdLayout : public AdFixture, public ::testing::WithParamInterface<LAYOUT_CASE> {
protected:
    // Every shown meter of every strip at level dB, through the unit's own delivery.
    void DeliverToAll(float level)
    {
        std::vector<SPpmBuffer> v;
        for (uint32_t j = 0; Strip(j); ++j)
            for (uint32_t k = 0; k < Strip(j)->GetFaderStrip()->GetNumMeters(); ++k)
                v.push_back({.secondSet = 0, .channel = Strip(j)->GetMeterIndex() + 1 + k, .level = level});
        P().Ppm().Deliver(v);
    }
    // Each strip's fader strip, and that of the strip it embeds, with a name for messages.
    template <class FN>
    void EachFaderStrip(FN fn) const
    {
        for (uint32_t j = 0; Strip(j); ++j) {
            const std::string what = std::string(GetParam().name) + " strip " + std::to_string(j);
            fn(Strip(j)->GetFaderStrip(), what);
            if (CADStrip* pEmbedded = Strip(j)->GetEmbeddedStrip())
                fn(pEmbedded->GetFaderStrip(), what + " (embedded)");
        }
    }
};

TEST_P(AdLayout, MeterAtMinus20EndsOnTheMinus20OfItsOwnScale)
{
    if (!GetParam().spec.bMeters)
        GTEST_SKIP() << "no meters";
    AddUnit(GetParam().spec);
    Open();
    DeliverToAll(-20.f);
    const QImage frame = strippix::FrameImage(Frame());
    EachFaderStrip([&](CVlStrip* pStrip, const std::string& what) {
        strippix::ExpectMinus20OnItsMark(Frame(), frame, m_pEditor->Bitmaps(), pStrip, what);
    });
}

TEST_P(AdLayout, ChannelNumberAndEveryScaleAreVisible)
{
    AddUnit(GetParam().spec);
    Open();
    DeliverToAll(-20.f);
    const QImage frame = strippix::FrameImage(Frame());
    EachFaderStrip([&](CVlStrip* pStrip, const std::string& what) {
        strippix::ExpectNumberAndScalesVisible(Frame(), frame, pStrip, what);
    });
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdLayout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LAYOUT_CASE>& i) { return i.param.name; });

TEST_F(AdFixture, FaderHandleStandsOutFromItsTrack)
{
    AddUnit({.nChans = 1, .fType = 1, .fMicGain = 30});
    Open();
    const QImage frame = strippix::FrameImage(Frame());
    CVlVertSlider* pFader = Strip(0)->GetFaderStrip()->GetFader();
    ASSERT_TRUE(OnFrame(pFader));
    CRect handle = pFader->getHandleRect();
    // The handle's face, and the track just above it along the same line.
    const CRect face = CRect(handle).inset(2, 3);
    const CRect track(face.left, handle.top - 14, face.right, handle.top - 4);
    ASSERT_GT(track.top, pFader->getViewSize().top + 7);
    const double dFace = strippix::MeanLuminance(frame, face);
    const double dTrack = strippix::MeanLuminance(frame, track);
    EXPECT_GT(std::abs(dFace - dTrack), 60.0) << "face " << dFace << ", track " << dTrack;
}

}  // namespace
}  // namespace adtest
