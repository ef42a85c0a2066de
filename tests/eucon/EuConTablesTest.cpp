// The five value tables as the client holds them after the start-up.
#include "tests/eucon/EuConTestKit.h"

namespace {

// Each case names a table and a step, and gives the expected text as the value followed by the
// short, medium and long labels, joined by '|'. An empty string means the client has no such step.
struct SStep {
    const char* table;
    uint32_t step;
    const char* expected;  // value|short|medium|long
};

// The gain table goes up 0.1 dB per step from -18 dB at step 0. Step 180 therefore reads 0.0, step
// 900 reads 72.0, and step 901 lies past the end and reads empty. The pan table is centred at step
// 100 and moves 1% per step to either side.
TEST_F(EuConRootTest, TableStepsReadAsTheSurfacesShowThem)
{
    ASSERT_TRUE(Start());
    const SStep cases[] = {
        {"VlSwitch", 0, "0|||"},
        {"VlSwitch", 1, "1|||"},
        {"VlGainTable", 0, "0|-18.0|-18.0|-18.0 dB"},
        {"VlGainTable", 1, "0|-17.9|-17.9|-17.9 dB"},
        {"VlGainTable", 180, "0|0.0|0.0|0.0 dB"},
        {"VlGainTable", 899, "0|71.9|71.9|71.9 dB"},
        {"VlGainTable", 900, "0|72.0|72.0|72.0 dB"},
        {"VlGainTable", 901, ""},
        {"VlGainTableEmpty", 900, "0|||"},
        {"VlMixGainTable", 0, "-100|||"},
        {"VlMixGainTable", 1000, "0|||"},
        {"VlMixGainTable", 1120, "12|||"},
        {"VlPanTable", 0, "-100|100L|100L|100% L"},
        {"VlPanTable", 99, "-1|1L|1L|1% L"},
        {"VlPanTable", 100, "0|C|Center|Center"},
        {"VlPanTable", 101, "1|1R|1R|1% R"},
        {"VlPanTable", 200, "100|100R|100R|100% R"},
    };
    for (const SStep& c : cases)
        EXPECT_EQ(m_pClient->TableStep(c.table, c.step), c.expected) << c.table << " step " << c.step;
}

// Walks all 901 gain steps. Each step's text must differ from the step before it, and no step may
// show "-0.0", which matters for the steps near 180 where the table crosses 0 dB.
TEST_F(EuConRootTest, EveryStepOfTheGainTableHasItsOwnText)
{
    ASSERT_TRUE(Start());
    std::string previous;
    for (uint32_t step = 0; step <= 900; ++step) {
        const std::string s = m_pClient->TableStep("VlGainTable", step);
        ASSERT_NE(s, previous) << step;
        ASSERT_EQ(s.find("-0.0"), std::string::npos) << step;
        previous = s;
    }
}

}  // namespace
