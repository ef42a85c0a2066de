// Mixer gain changes: the compact "scmd" word leaves at once, the full "sgain" 0.1 s after the
// last change of a burst, each queued channel once, ten per tick.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_sends/TestSendsUnit.h"

namespace {

// A ready KALO: main board and firmware reported, capabilities built, the gain feature on.
struct SGainRig : SSendsRig {
    // One converter card in slot 1: eight inputs, or eight outputs.
    explicit SGainRig(VL_BOARD_KIND card1 = BOARD_AD_MIC) : SSendsRig(L"KALO")
    {
        // The main board's version text carries the firmware the gain path is built against.
        Slot(0, BOARD_MAIN_KALO, L"cpufw: 2.4.4.3, recovery: 1.1.0.1");
        // The converter card goes into slot entry 7.
        Slot(7, card1);
        // The gain feature is switched on before UpdateCaps, so the capabilities are built with
        // it.
        Set(kPidGainSumFeature, 0, 1.0f);
        unit->UpdateCaps();
        unit->SetLinkStateQuiet(7);
    }
    void Slot(uint32_t slot, VL_BOARD_KIND kind, const std::wstring& version = L"")
    {
        Set(kPidModuleHwStatus, slot, 1.0f);  // fitted
        SetText(kPidModuleType, slot, BoardPartW(kind));
        SetText(kPidModuleSwVersion, slot, version);
    }
    // Through the facade, as a fader does: handle 0, no notify, force numeric.
    PARAM_RESULT Move(uint32_t id, uint32_t channel, float value)
    {
        return facade.SetParam(Index(id, channel), value, nullptr, 0, false, false, 0, false, true);
    }
    // Counts the messages that start with head, using rfind at position 0 as a prefix test.
    size_t CountStarting(const std::vector<std::string>& msgs, const std::string& head)
    {
        size_t n = 0;
        for (const std::string& m : msgs)
            n += m.rfind(head, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST(GainSends, InputGainZeroSendsScmdNowAndSgainAfterTick)
{
    SGainRig rig;
    ASSERT_TRUE(rig.unit->IsPresent(rig.Index(kPidInputGain, 0)));
    EXPECT_EQ(rig.Move(kPidInputGain, 0, 0.0f), PR_DONE);
    // The compact word leaves synchronously. 10020 is the 0 dB word explained in kWords.
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%scmd,c,0,10020\r"});
    // 0.099 s is just short of the delay, so nothing may leave yet.
    rig.loop.Advance(0.099);
    EXPECT_TRUE(rig.Take().empty());
    rig.loop.Advance(0.001);
    // The sgain fields are side (0 for input), channel counted from 1, gain with two decimals,
    // phase, then mute.
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%sgain,0,1,0.00,0,0\r"});
    // Once the queue is empty the timer is removed, both from the engine and from the loop.
    EXPECT_EQ(rig.unit->Req()->GainTimer(), 0u);
    EXPECT_EQ(rig.loop.TimerCount(), 0u);
}

TEST(GainSends, OutputGainRoundsToHundredths)
{
    SGainRig rig(BOARD_DA);
    ASSERT_TRUE(rig.unit->IsPresent(rig.Index(kPidOutputGain, 0)));
    EXPECT_EQ(rig.Move(kPidOutputGain, 0, -3.456f), PR_DONE);
    rig.Take();
    rig.loop.Advance(0.1);
    // -3.456 is rounded to two decimals as -3.46. Side 1 marks the output.
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%sgain,1,1,-3.46,0,0\r"});
}

TEST(GainSends, SgainCarriesPhaseThenMute)
{
    SGainRig rig;
    rig.Set(kPidInputPhase, 4, 1.0f);
    rig.Move(kPidInputMute, 4, 1.0f);
    rig.Take();
    rig.loop.Advance(0.1);
    // Channel 4 leaves as 5. Phase 1 comes before mute 1, which is the order the fields take.
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%sgain,0,5,0.00,1,1\r"});
}

// One gain word case: the entry and channel, the gain, mute and phase it is given, and the exact
// text expected.
struct SWordCase {
    const char* name;
    uint32_t id;
    uint32_t channel;
    float gain;
    float mute;
    float phase;
    const char* expected;
};

// The gain word: 14-bit signed mantissa in 1/1024 over a 6-bit exponent of 2 biased by 32.
const SWordCase kWords[] = {
    {"ZeroDb", kPidInputGain, 0, 0.0f, 0, 0, "%scmd,c,0,10020\r"},
    {"MutedSendsZeroWord", kPidInputGain, 0, 0.0f, 1, 0, "%scmd,c,0,0\r"},
    {"PhaseNegatesMantissa", kPidInputGain, 0, 0.0f, 0, 1, "%scmd,c,0,f0020\r"},
    {"HalfExponentStep", kPidInputGain, 0, 3.0103f, 0, 0, "%scmd,c,0,16a20\r"},
    {"NegativeQuotientRoundsExponentDown", kPidInputGain, 0, -3.0103f, 0, 0, "%scmd,c,0,16a1f\r"},
    {"OutputSideAndHexChannel", kPidOutputGain, 300, 0.0f, 0, 0, "%scmd,d,12c,10020\r"},
};

void PrintTo(const SWordCase& c, std::ostream* os)
{
    *os << c.name;
}

class GainWord : public testing::TestWithParam<SWordCase> {};

TEST_P(GainWord, EncodesGainMuteAndPhase)
{
    const SWordCase& c = GetParam();
    SGainRig rig;
    const bool output = c.id == kPidOutputGain;
    // Mute and phase are set before the gain, so the word encodes all three together.
    rig.Set(output ? kPidOutputMute : kPidInputMute, c.channel, c.mute);
    rig.Set(output ? kPidOutputPhase : kPidInputPhase, c.channel, c.phase);
    rig.Set(c.id, c.channel, c.gain);
    // SendMsg is called directly, so only the compact word is taken here. A queued sgain stays in
    // the queue.
    ASSERT_TRUE(rig.unit->Req()->SendMsg(true, rig.Index(c.id, c.channel)));
    EXPECT_EQ(rig.TakeText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Words, GainWord, testing::ValuesIn(kWords),
                         [](const testing::TestParamInfo<SWordCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GainSends, TenMovesWithinATickGiveOneSgainWithTheLastValue)
{
    SGainRig rig;
    for (int i = 1; i <= 10; ++i) {
        // The ten moves are 0.009 s apart. Each postpones the drain, so no sgain leaves during the
        // burst, and channel 2 is queued only once.
        rig.Move(kPidInputGain, 2, -1.0f * static_cast<float>(i));
        rig.loop.Advance(0.009);
    }
    const std::vector<std::string> now = rig.Take();
    EXPECT_EQ(rig.CountStarting(now, "%scmd,"), 10u);
    EXPECT_EQ(rig.CountStarting(now, "%sgain,"), 0u);
    EXPECT_EQ(rig.unit->Req()->GainQueued(), 1u);
    rig.loop.Advance(1.0);
    // Channel 2 leaves as 3, carrying only the last value, -10.
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%sgain,0,3,-10.00,0,0\r"});
}

TEST(GainSends, EachChangePostponesTheDrain)
{
    SGainRig rig;
    for (int i = 0; i < 6; ++i) {
        // The moves run 0.5, 1.0 and so on up to 3.0. They are 0.06 s apart, which is less than
        // the 0.1 s delay, so the drain keeps moving.
        rig.Move(kPidInputGain, 0, 0.5f * static_cast<float>(i + 1));
        rig.loop.Advance(0.06);
    }
    EXPECT_EQ(rig.CountStarting(rig.Take(), "%sgain,"), 0u);
    rig.loop.Advance(0.03);  // 0.09 s after the last change
    EXPECT_TRUE(rig.Take().empty());
    rig.loop.Advance(0.02);
    // 0.11 s after the last change only the final 3.00 leaves.
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%sgain,0,1,3.00,0,0\r"});
}

TEST(GainSends, TwelveKeysDrainTenThenTwo)
{
    SGainRig rig;
    // Twelve distinct channels are each queued once.
    for (uint32_t ch = 0; ch < 12; ++ch) {
        rig.Set(kPidInputGain, ch, -1.0f);
        ASSERT_TRUE(rig.unit->Req()->SendMsg(true, rig.Index(kPidInputGain, ch)));
    }
    rig.Take();
    rig.loop.Advance(0.1);
    // A tick drains at most ten keys, so the timer stays for the remaining two.
    EXPECT_EQ(rig.CountStarting(rig.Take(), "%sgain,"), 10u);
    EXPECT_NE(rig.unit->Req()->GainTimer(), 0u);
    rig.loop.Advance(0.1);
    EXPECT_EQ(rig.CountStarting(rig.Take(), "%sgain,"), 2u);
    EXPECT_EQ(rig.unit->Req()->GainTimer(), 0u);
    EXPECT_EQ(rig.loop.TimerCount(), 0u);
}

TEST(GainSends, FullQueueLosesNoChannel)
{
    // Every input and output at once: one more key than the ring holds.
    SGainRig rig;
    // Two entries times 2048 channels makes 4096 keys.
    CKALOReq& req = *rig.unit->Req();
    for (uint32_t id : {kPidInputGain, kPidOutputGain})
        for (uint32_t ch = 0; ch < 2048; ++ch) {
            rig.Set(id, ch, -2.0f);
            ASSERT_TRUE(req.SendMsg(true, rig.Index(id, ch)));
        }
    std::map<std::string, int> sent;  // "side,channel" -> sgain count
    const auto collect = [&] {
        for (const std::string& m : rig.Take())
            if (m.rfind("%sgain,", 0) == 0) {
                // "%sgain," is seven characters, so the key runs from index 7 to the second comma
                // after it, for example "0,3".
                const size_t second = m.find(',', m.find(',', 7) + 1);
                ++sent[m.substr(7, second - 7)];
            }
    };
    collect();
    // At ten keys per tick, 4096 keys need 410 ticks, which fits within the cap of 500.
    for (int tick = 0; tick < 500 && req.GainTimer() != 0; ++tick) {
        rig.loop.Advance(0.1);
        collect();
    }
    EXPECT_EQ(req.GainTimer(), 0u);
    ASSERT_EQ(sent.size(), 4096u);
    for (const auto& [key, times] : sent)
        EXPECT_EQ(times, 1) << key;
}

TEST(GainSends, TimerProcIgnoresForeignTimerAndNullEngine)
{
    SGainRig rig;
    rig.Move(kPidInputGain, 0, -1.0f);
    rig.Take();
    CKALOReq& req = *rig.unit->Req();
    // A timer id other than the engine's, or a null engine, makes the timer procedure return
    // without sending or draining.
    CKALOReq::GainUpdTimer(req.GainTimer() + 1000, &req);
    CKALOReq::GainUpdTimer(req.GainTimer(), nullptr);
    EXPECT_TRUE(rig.Take().empty());
    EXPECT_EQ(req.GainQueued(), 1u);
    // With the matching id and engine, the queued channel drains immediately.
    CKALOReq::GainUpdTimer(req.GainTimer(), &req);
    EXPECT_EQ(rig.Take().size(), 1u);
}

TEST(GainSends, EngineTeardownRemovesPendingTimers)
{
    SGainRig rig;
    rig.Move(kPidInputGain, 0, -1.0f);
    EXPECT_EQ(rig.loop.TimerCount(), 1u);
    // Destroying the engine has to remove its pending timer, or the later Advance would fire into
    // freed memory.
    rig.unit.reset();
    EXPECT_EQ(rig.loop.TimerCount(), 0u);
    rig.loop.Advance(1.0);  // nothing left to fire into a deleted engine
}

}  // namespace
