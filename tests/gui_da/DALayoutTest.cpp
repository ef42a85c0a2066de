// What a user reads off a DA strip: a level on its meter meets the same value on the scale
// beside it, and the channel number and every scale are visible. Checked on the pixels of the
// real section over fake units.
#include "tests/gui_da/DaFixture.h"
#include "tests/support/StripPixels.h"

namespace datest {
namespace {

struct LAYOUT_CASE {
    const char* name;
    DA_UNIT unit;
};

// Strips of one and two channels, and a unit without meters (LEDs in the box).
const LAYOUT_CASE kCases[] = {
    {"OneAndTwoChannels", {.type = L"SABA", .strips = 3, .counts = {1, 2, 1}}},
    {"NoMeters", {.strips = 2, .meters = false}},
};

class DaLayout : public DaFixture, public ::testing::WithParamInterface<LAYOUT_CASE> {
protected:
    void OpenAtMinus20()
    {
        CFakeVlParams& p = AddUnit(GetParam().unit);
        Open();
        std::vector<SPpmBuffer> v;
        for (uint32_t g = 0; Strip(g); ++g)
            for (uint32_t k = 0; k < Strip(g)->GetFaderStrip()->GetNumMeters(); ++k)
                v.push_back({.secondSet = 1, .channel = Strip(g)->GetMeterRoute() + 1 + k, .level = -20.f});
        p.Ppm().Deliver(v);
    }
    std::string What(uint32_t g) const
    {
        return std::string(GetParam().name) + " strip " + std::to_string(g);
    }
};

TEST_P(DaLayout, MeterAtMinus20EndsOnTheMinus20OfItsOwnScale)
{
    if (!GetParam().unit.meters)
        GTEST_SKIP() << "no meters";
    OpenAtMinus20();
    const QImage frame = strippix::FrameImage(Frame());
    for (uint32_t g = 0; Strip(g); ++g)
        strippix::ExpectMinus20OnItsMark(Frame(), frame, m_pEditor->Bitmaps(), Strip(g)->GetFaderStrip(),
                                         What(g));
}

TEST_P(DaLayout, ChannelNumberAndEveryScaleAreVisible)
{
    OpenAtMinus20();
    const QImage frame = strippix::FrameImage(Frame());
    for (uint32_t g = 0; Strip(g); ++g)
        strippix::ExpectNumberAndScalesVisible(Frame(), frame, Strip(g)->GetFaderStrip(), What(g));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DaLayout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LAYOUT_CASE>& i) { return i.param.name; });

}  // namespace
}  // namespace datest
