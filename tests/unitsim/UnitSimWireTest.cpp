// The emulator's own reading of the protocol: framing faults here would make every transcript
// test lie, so the cases that differ from a naive split are pinned.
#include <gtest/gtest.h>

#include "tests/peers/unitsim/UnitSimWire.h"

namespace {

// Describes one framing case: whether a message is taken from `input`, whether it decodes, the
// word, parameters and message number it should yield, and `left`, the text still unread after the
// call.
struct SFrameCase {
    const char* label;
    std::string input;
    bool taken;
    bool decoded;
    std::string word;
    std::vector<std::string> params;
    uint32_t msgNo;
    std::string left;  // what stays buffered
};

class Framing : public ::testing::TestWithParam<SFrameCase> {};

TEST_P(Framing, TakesOneMessage)
{
    const SFrameCase& c = GetParam();
    std::size_t pos = 0;
    SUnitSimMsg msg;
    bool decoded = false;
    // `pos` moves past all that was consumed. When nothing is taken, noise before a start
    // character is still dropped: "ab?gip" keeps only "?gip", and "xyz\r" keeps nothing.
    ASSERT_EQ(UnitSimTakeMessage(c.input, pos, msg, decoded), c.taken);
    EXPECT_EQ(c.input.substr(pos), c.left);
    if (!c.taken)
        return;
    // A message can be taken and still fail to decode, as with message number zero. Its bytes are
    // consumed either way, so one bad message does not block the ones after it.
    EXPECT_EQ(decoded, c.decoded);
    if (!c.decoded)
        return;
    EXPECT_EQ(msg.word, c.word);
    EXPECT_EQ(msg.params, c.params);
    EXPECT_EQ(msg.msgNo, c.msgNo);
}

// A reply's first field, the result, is not among the parameters: ":ggain,0,0,3,..." gives
// {"0","3",...}. "*n" becomes the message number, and text after '#' in a programming line is not
// split.
INSTANTIATE_TEST_SUITE_P(
    Cases, Framing,
    ::testing::Values(
        SFrameCase{"NoiseThenIncomplete", "ab?gip", false, false, "", {}, 0, "?gip"},
        SFrameCase{"NoStartAtAll", "xyz\r", false, false, "", {}, 0, ""},
        SFrameCase{"EmptyCommasGiveNoToken",
                   "%sgain,0,,1,0.00,,0,0\rX",
                   true,
                   true,
                   "sgain",
                   {"0", "1", "0.00", "0", "0"},
                   0,
                   "X"},
        SFrameCase{"MessageNumber", "?gdevid,*7\r", true, true, "gdevid", {}, 7, ""},
        SFrameCase{"MessageNumberZeroIsBad", "?gdevid,*0\r", true, false, "", {}, 0, ""},
        SFrameCase{
            "StartInsideIsText", "%slabel,0,1,'a?b'\r", true, true, "slabel", {"0", "1", "'a?b'"}, 0, ""},
        SFrameCase{"ReplyCarriesResult",
                   ":ggain,0,0,3,-6.50,1,0\r",
                   true,
                   true,
                   "ggain",
                   {"0", "3", "-6.50", "1", "0"},
                   0,
                   ""},
        SFrameCase{"ProgrammingLineAfterHash", "&sprog,1,*3#S1,2\r", true, true, "sprog", {"1"}, 3, ""},
        SFrameCase{"HashInANameIsText", "%sdevid,1,'A#B'\r", true, true, "sdevid", {"1", "'A#B'"}, 0, ""},
        SFrameCase{"WordTooLong", "?g1234567890123456789012345\r", true, false, "", {}, 0, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Layouts, EveryQueryAddressIsShorterThanItsLayout)
{
    for (const char* w : {"ggain", "gcross", "gccross", "gsdirxaudstat", "grtprintrg", "gbiquad", "gcbiquad",
                          "ghwconf", "gswver", "gpsustatus"}) {
        const SUnitSimLayout* layout = UnitSimLayout(w);
        ASSERT_NE(layout, nullptr) << w;
        // The address fields (`keyCount`) never cover the whole layout, so every query answer
        // carries at least one value after its address.
        EXPECT_LT(layout->keyCount, layout->fields.size()) << w;
    }
    EXPECT_EQ(UnitSimLayout("ggain")->keyCount, 2u);
    EXPECT_EQ(UnitSimLayout("gcbiquad")->keyCount, 2u);  // the rate code is no address
    EXPECT_EQ(UnitSimLayout("gsyncstat")->keyCount, 0u);
    EXPECT_FALSE(UnitSimKnownWord("gnothing"));
    for (const char* w : {"aliverequest", "sprog", "scmd", "lppmid", "lcross", "sppmcreate", "gfpppmmode"})
        EXPECT_TRUE(UnitSimKnownWord(w)) << w;
}

TEST(Layouts, DecimalsAsUnitsWriteThem)
{
    // Values are written with two decimals and rounded. A small negative value comes out as
    // "0.00", not "-0.00", and 3.456 becomes "3.46".
    EXPECT_EQ(UnitSimDecimal(-6.5), "-6.50");
    EXPECT_EQ(UnitSimDecimal(-0.004), "0.00");
    EXPECT_EQ(UnitSimDecimal(3.456), "3.46");
    EXPECT_EQ(UnitSimVersionNumber("2.0.9.0"), 2000900u);
}

}  // namespace
