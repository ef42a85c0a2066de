// The monitor processing on a main unit: what reaches the unit, change by change, for levels,
// talkback, merged and summed contributions, sum allocation, outputs released by the group
// model, and the unit's resources by model class.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/profile/MonProcessingFixture.h"

namespace {

// Stereo sources A (1, 2) and B (3, 4, each -6 dB) switched onto speakers 11 and 12 of monitor 0
// ("Dim Level" lives on monitor 0's row).
class StereoMonitor : public MonProcessing {
protected:
    // Groups are built before Start() so the monitor finds them when it is switched on; the
    // speaker level is written after Start() because it is a monitor row. B's -6 dB element levels
    // are why every later switch to B lands on the unit at -16 dB (-10 monitor, -6 element).
    void SetUp() override
    {
        m_nA = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
        m_nB = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {3, 4});
        // The elements of B are its own channels (ports 3 and 4), not the source container's
        // elements.
        SetElem(m_nB, 0, ELEM_PAR_LEVEL, -6.0f);
        SetElem(m_nB, 1, ELEM_PAR_LEVEL, -6.0f);
        m_nSpk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {11, 12});
        // Creates the source container in switched mode and the monitor container for speaker set
        // m_nSpk, both numbered 0; m_aSrc[0] and m_aMon[0] keep their ids.
        Monitor(0, {m_nA, m_nB}, m_nSpk);
        Start();
        SetMon(kPidMonSpeakerLevel, 0, -10.0f);
    }
    uint32_t m_nA = 0;
    uint32_t m_nB = 0;
    uint32_t m_nSpk = 0;
};

// Unit port 11 takes port 1, so A is the active source after Start(). The gain is -10 because A's
// elements are at 0 dB.
TEST_F(StereoMonitor, SwitchedOn_RoutesTheActiveSourceAtTheMonitorLevel)
{
    // Cross() and OutGain() take the unit's port number, while the Changes strings index outputs
    // from zero: port 11 appears there as Output[10] and Cross point[10].
    EXPECT_EQ(m_pUnit->Cross(11), 1.0f);
    EXPECT_EQ(m_pUnit->Cross(12), 2.0f);
    EXPECT_EQ(m_pUnit->OutGain(11), -10.0f);
    EXPECT_EQ(m_pUnit->OutGain(12), -10.0f);
    EXPECT_EQ(m_pUnit->Get(kPidMinSystemDelay, 0), 7.0f);
    EXPECT_EQ(m_pUnit->Get(kPidSystemDelay, 0), 7.0f);
    EXPECT_TRUE(m_pUnit->Dangling().empty());
}

// The steps run in order on one monitor, so each expected value builds on the state the earlier
// steps left behind.
TEST_F(StereoMonitor, Levels_EachChangeReachesTheUnitAsOneChange)
{
    struct STEP {
        const char* what;
        uint32_t id;
        // Any value of 0 or more addresses an element of the speaker set. The step's id then picks
        // ELEM_PAR_LEVEL or ELEM_PAR_ACTIVE.
        int32_t elem;  // -1: a monitor row of monitor 0
        float value;
        Changes expected;
    };
    // Dim on gives -10 + -20 = -30 on both outputs. Element 0 at +1 gives -29. With the dim level
    // at -30, element 0 gets -10 - 30 + 1 = -39 and element 1 gets -40. A dim level already in
    // force writes nothing. Mute writes only the mute flag.
    const STEP aSteps[] = {
        {"dim on",
         kPidMonDimSpeakers,
         -1,
         1.0f,
         {"Output[10] Gain=-30 Phase=0", "Output[11] Gain=-30 Phase=0"}},
        {"dim level", kPidMonDimLevel, -1, -20.0f, {}},  // already -20
        {"element level +1", kPidMonElementLevel, 0, 1.0f, {"Output[10] Gain=-29 Phase=0"}},
        {"mute", kPidMonMuteSpeakers, -1, 1.0f, {"Output[10] Mute=1 Phase=0", "Output[11] Mute=1 Phase=0"}},
        {"unmute", kPidMonMuteSpeakers, -1, 0.0f, {"Output[10] Mute=0 Phase=0", "Output[11] Mute=0 Phase=0"}},
        {"dim level -30",
         kPidMonDimLevel,
         -1,
         -30.0f,
         {"Output[10] Gain=-39 Phase=0", "Output[11] Gain=-40 Phase=0"}},
    };
    for (const STEP& s : aSteps) {
        // A fresh mark per step limits Changes() and Dangling() to what that single step wrote.
        const size_t mark = m_pUnit->Mark();
        if (s.elem >= 0)
            SetElem(m_nSpk, static_cast<uint32_t>(s.elem),
                    kPidMonElementLevel == s.id ? ELEM_PAR_LEVEL : ELEM_PAR_ACTIVE, s.value);
        else
            SetMon(s.id, 0, s.value);
        EXPECT_EQ(m_pUnit->Changes(mark), s.expected) << s.what;
        EXPECT_TRUE(m_pUnit->Dangling(mark).empty()) << s.what;
    }
    // Dim stays on to the end: -10 speaker, -30 dim, +1 element.
    EXPECT_EQ(m_pUnit->OutGain(11), -39.0f);
}

// A level written while the reference lock holds the outputs at 0 dB is stored; releasing the
// lock brings the outputs to it.
TEST_F(StereoMonitor, ReferenceLockReleased_OutputsTakeTheStoredLevel)
{
    SetMon(kPidMonSpeakerLevel, 0, -6.0f);
    ASSERT_EQ(m_pUnit->OutGain(11), -6.0f);
    SetMon(kPidMonReferenceLock, 0, 1.0f);
    EXPECT_EQ(m_pUnit->OutGain(11), 0.0f);
    SetMon(kPidMonSpeakerLevel, 0, -20.0f);
    EXPECT_EQ(m_pUnit->OutGain(11), 0.0f);
    SetMon(kPidMonReferenceLock, 0, 0.0f);
    // Reading the row proves the -20 written under the lock was kept, not dropped.
    EXPECT_EQ(Read(Index(kPidMonSpeakerLevel, 0)), -20.0f);
    EXPECT_EQ(m_pUnit->OutGain(11), -20.0f);
    EXPECT_EQ(m_pUnit->OutGain(12), -20.0f);
    EXPECT_TRUE(m_pUnit->Dangling().empty());
}

// A main unit still starting is found by its connection (its serial number is not told yet).
// One that has not told its boards either cannot take the channels over: the change fails
// before the running monitor or the old unit is touched.
TEST_F(StereoMonitor, MainUnitStillStarting_FoundByItsConnectionOrRefusedUntouched)
{
    // The unit is made with no serial and no boards, but the inventory lists it under 700009 as
    // still initialising.
    m_vUnits.push_back(MakeUnit(L"", L"SABA", 9));
    m_Invent.AddConnectedUnit(L"700009", L"SABA", 9, VL_STATUS_INITIALIZING, m_vUnits.back().get());
    const size_t mark = m_pUnit->Mark();
    // Cleared so that the emptiness check below sees only what this refused attempt would have
    // recorded.
    m_Rec.m_vEvents.clear();
    std::wstring key = L"700009";
    EXPECT_EQ(Groups().SetMainUnit(key, false, 0), VL_E_INVALIDARG);
    EXPECT_EQ(m_pUnit->Changes(mark), Changes{});
    // An unmoved mark means nothing at all was written to the old unit, not merely nothing that
    // shows as a change.
    EXPECT_EQ(m_pUnit->Mark(), mark);
    EXPECT_TRUE(m_pProf->IsMonitorEnabled(0));
    // 700001 is the serial of the default MAIN_UNIT_SPEC that Start() bound.
    EXPECT_EQ(Groups().GetMainUnit(), L"700001");
    EXPECT_EQ(m_pProf->GetMainUnitType(), L"SABA");
    EXPECT_TRUE(m_Rec.m_vEvents.empty());
    EXPECT_EQ(m_pUnit->OutGain(11), -10.0f);

    // The same kind of unit with a main board is accepted even though its serial is still untold,
    // because the connection finds it.
    m_vUnits.push_back(MakeUnit(L"", L"SABA", 10, {Board(0, BOARD_MAIN_SABA)}));
    m_Invent.AddConnectedUnit(L"700010", L"SABA", 10, VL_STATUS_INITIALIZING, m_vUnits.back().get());
    key = L"700010";
    EXPECT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
    EXPECT_EQ(Groups().GetMainUnit(), L"700010");
    // The speaker set's channels now point at the new unit's id.
    EXPECT_EQ(Groups().GetGroup(m_nSpk, nullptr)->elems[0].unitId, 10u);
    EXPECT_TRUE(m_pProf->IsMonitorEnabled(0));
}

// Switching to a quieter source lowers the gain before rerouting. Switching to a louder one
// reroutes first and raises the gain after. Either way, no source is heard above the level it ends
// at.
TEST_F(StereoMonitor, LowerLevelCommitsBeforeTheRouting_HigherAfter)
{
    size_t mark = m_pUnit->Mark();
    // Element 1 of the source container is B. Setting it active replaces A in switched mode.
    SetElem(m_aSrc[0], 1, ELEM_PAR_ACTIVE, 1.0f);  // B at -6 dB replaces A
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Output[10] Gain=-16 Phase=0", "Cross point[10]=3",
                                               "Output[11] Gain=-16 Phase=0", "Cross point[11]=4"}));
    mark = m_pUnit->Mark();
    SetElem(m_aSrc[0], 0, ELEM_PAR_ACTIVE, 1.0f);  // back to A: louder
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Cross point[10]=1", "Output[10] Gain=-10 Phase=0",
                                               "Cross point[11]=2", "Output[11] Gain=-10 Phase=0"}));
    EXPECT_TRUE(m_pUnit->Dangling(mark).empty());
}

TEST_F(StereoMonitor, Talkback_ByMode)
{
    // The talkback group belongs to the monitor processing. Its single channel, unit port 9,
    // becomes the talkback source.
    const uint32_t tb = Mon().TalkbackGroup();
    GROUP_ELEM el;
    el.kind = ELEM_KIND_CHANNEL;
    el.ref = 9;
    Groups().AddElement(tb, &el, false);

    struct CASE {
        float mode;
        Changes expected;  // when "TBack Active" goes on
    };
    // Mode 2 only mutes. Mode 1 writes -10 - 20 = -30 with no routing change. Mode 5 puts port 9
    // on both outputs at -10 - 20 - 3.0103 dB.
    const CASE aCases[] = {
        {2, {"Output[10] Mute=1 Phase=0", "Output[11] Mute=1 Phase=0"}},
        // Program muted, talkback (-20 dB) into Left and Right at -3.0103 dB each.
        {5,
         {"Output[10] Gain=-33.0103 Phase=0", "Cross point[10]=9", "Output[11] Gain=-33.0103 Phase=0",
          "Cross point[11]=9"}},
        {1, {"Output[10] Gain=-30 Phase=0", "Output[11] Gain=-30 Phase=0"}},
    };
    for (const CASE& c : aCases) {
        // The mode is set before the mark, so only the writes caused by switching talkback on are
        // compared.
        SetMon(kPidMonTBackMode, 0, c.mode);
        const size_t mark = m_pUnit->Mark();
        SetMon(kPidMonTBackActive, 0, 1.0f);
        EXPECT_EQ(m_pUnit->Changes(mark), c.expected) << "mode " << c.mode;
        // Switching talkback off in each mode must restore A on port 1 at -10 dB, unmuted.
        SetMon(kPidMonTBackActive, 0, 0.0f);
        EXPECT_EQ(m_pUnit->Cross(11), 1.0f);
        EXPECT_EQ(m_pUnit->OutGain(11), -10.0f);
        EXPECT_EQ(m_pUnit->OutMute(11), 0.0f);
    }
}

TEST_F(StereoMonitor, Meters_PreFaderAtTheirOwnLevel_PostFaderFollowTheMonitor)
{
    // The meter set uses ports 21 and 22. Its container is number 0 and follows monitor 0's
    // meter-mode row.
    const uint32_t meters = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {21, 22});
    Container(GROUP_TYPE_METERS, GROUP_MODE_METERS, 0, {meters});
    // Pre-fader meters carry the active source at 0 dB, before any monitor write.
    EXPECT_EQ(m_pUnit->Cross(21), 1.0f);
    EXPECT_EQ(m_pUnit->Cross(22), 2.0f);
    EXPECT_EQ(m_pUnit->OutGain(21), 0.0f);

    struct STEP {
        const char* what;
        uint32_t id;
        float value;
        Changes expected;
    };
    // Post-fader meters take the speaker level (-10) and share the speakers' mute. Going back to
    // pre-fader writes 0 dB and unmute together, one write per output.
    const STEP aSteps[] = {
        {"post-fader",
         kPidMonMeterMode,
         1.0f,
         {"Output[20] Gain=-10 Phase=0", "Output[21] Gain=-10 Phase=0"}},
        {"mute",
         kPidMonMuteSpeakers,
         1.0f,
         {"Output[10] Mute=1 Phase=0", "Output[11] Mute=1 Phase=0", "Output[20] Mute=1 Phase=0",
          "Output[21] Mute=1 Phase=0"}},
        {"pre-fader",
         kPidMonMeterMode,
         0.0f,
         {"Output[20] Gain=0 Mute=0 Phase=0", "Output[21] Gain=0 Mute=0 Phase=0"}},
    };
    for (const STEP& s : aSteps) {
        const size_t mark = m_pUnit->Mark();
        SetMon(s.id, 0, s.value);
        EXPECT_EQ(m_pUnit->Changes(mark), s.expected) << s.what;
    }
}

TEST_F(StereoMonitor, MasterMonitor_HearsTheCueMonitorsSources)
{
    // The master's speakers are ports 21 and 22. Monitor 1's only source is monitor 0's container.
    const uint32_t masterSpk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {21, 22});
    Monitor(1, {m_aMon[0]}, masterSpk);
    EXPECT_EQ(m_pUnit->Cross(21), 0.0f);  // a cue monitor does not feed a cue monitor
    // After the monitor-mode row of monitor 1 is set, the master routes the cue monitor's active
    // source A.
    SetMon(kPidMonMonitorMode, 1, 1.0f);
    EXPECT_EQ(m_pUnit->Cross(21), 1.0f);
    EXPECT_EQ(m_pUnit->Cross(22), 2.0f);
    EXPECT_EQ(m_pUnit->OutGain(21), 0.0f);  // the master's own level, not the cue's

    // The cue monitor switches to B (-6 dB): the master follows.
    const size_t mark = m_pUnit->Mark();
    SetElem(m_aSrc[0], 1, ELEM_PAR_ACTIVE, 1.0f);
    // The master's outputs (20, 21) are written before the cue's (10, 11). Each output still
    // lowers its gain before its cross point because B is quieter.
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Output[20] Gain=-6 Phase=0", "Cross point[20]=3", "Output[21] Gain=-6 Phase=0",
                       "Cross point[21]=4", "Output[10] Gain=-16 Phase=0", "Cross point[10]=3",
                       "Output[11] Gain=-16 Phase=0", "Cross point[11]=4"}));
}

TEST_F(MonProcessing, SwitchingOn_UnassignsPortsTheUnitDoesNotRoute)
{
    // Ports 400 and 500 are ones the default unit does not route. Start() resets those element
    // refs to 0 in the groups while ports 1 and 11 stay.
    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 400});
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {11, 500});
    Monitor(0, {src}, spk);
    Start();
    EXPECT_EQ(Groups().GetGroup(src, nullptr)->elems[0].ref, 1u);
    EXPECT_EQ(Groups().GetGroup(src, nullptr)->elems[1].ref, 0u);
    EXPECT_EQ(Groups().GetGroup(spk, nullptr)->elems[0].ref, 11u);
    EXPECT_EQ(Groups().GetGroup(spk, nullptr)->elems[1].ref, 0u);
    EXPECT_EQ(m_pUnit->Cross(11), 1.0f);
}

TEST_F(StereoMonitor, MutedSourceElement_LeavesNoCrossPointAndUnityGain)
{
    // Summed mode is set first so the test shows that element mute removes a source there too.
    SetMon(kPidMonSourcesSummed, 0, 1.0f);  // "Element Mute" counts in either mode
    const size_t mark = m_pUnit->Mark();
    // A is muted while it is the only active source, so the outputs get no cross point and 0 dB,
    // and the mute flag stays off.
    SetElem(m_aSrc[0], 0, ELEM_PAR_MUTE, 1.0f);
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Cross point[10]=0", "Output[10] Gain=0 Phase=0",
                                               "Cross point[11]=0", "Output[11] Gain=0 Phase=0"}));
    EXPECT_EQ(m_pUnit->OutMute(11), 0.0f);
}

TEST_F(StereoMonitor, RemovingTheMonitorGroup_ClearsItsOutputs)
{
    // The outputs are muted first, so the clearing below must also write Mute=0.
    SetMon(kPidMonMuteSpeakers, 0, 1.0f);
    const size_t mark = m_pUnit->Mark();
    ASSERT_EQ(Groups().RemoveGroup(m_aMon[0], false), VL_OK);
    for (uint32_t port : {11u, 12u}) {
        EXPECT_EQ(m_pUnit->Cross(port), 0.0f) << port;
        EXPECT_EQ(m_pUnit->OutGain(port), 0.0f) << port;
        EXPECT_EQ(m_pUnit->OutMute(port), 0.0f) << port;
    }
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Cross point[10]=0", "Output[10] Gain=0 Mute=0 Phase=0",
                                               "Cross point[11]=0", "Output[11] Gain=0 Mute=0 Phase=0"}));
    // The monitor's rows go away with its group.
    EXPECT_FALSE(Mon().IsPresent(Index(kPidMonSpeakerLevel, 0)));
}

// Contributions of one source into one output merge by amplitude: a fold-down of a stereo
// source whose both channels are unit input 1 onto a mono speaker.
class FoldedMonitor : public MonProcessing {
protected:
    void SetUp() override
    {
        // Both channels of the stereo source are unit input 1. The speaker is mono port 11.
        const uint32_t src = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 1});
        const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {11});
        // A fold-down group from stereo to mono. Both of its coefficients are set active at 0 dB
        // before the monitor starts.
        m_nFold = Groups().AddGroup(L"fd", GROUP_TYPE_FOLDDOWN, FORMAT_STEREO, FORMAT_MONO, 0, -1, false);
        for (uint32_t k = 0; k < 2; ++k) {
            SetElem(m_nFold, k, ELEM_PAR_ACTIVE, 1.0f);
            SetElem(m_nFold, k, ELEM_PAR_LEVEL, 0.0f);
        }
        Monitor(0, {src}, spk);
        // The fold-downs container is number 0, so it serves monitor 0.
        Container(GROUP_TYPE_FOLDDOWNS, GROUP_MODE_SWITCHED, 0, {m_nFold});
        Start();
    }
    uint32_t m_nFold = 0;
};

TEST_F(FoldedMonitor, TwoCoefficientsAtUnity_MergeToSixDecibels)
{
    EXPECT_EQ(m_pUnit->Cross(11), 1.0f);
    // Two unity contributions of the same input add by amplitude: 20·log10(1 + 1) = 6.0206 dB.
    EXPECT_NEAR(m_pUnit->OutGain(11), 6.0206f, 0.0001f);
    // Both contributions come from one unit input, so a gain merge suffices and no sum function is
    // used.
    EXPECT_EQ(Counter(kPidMonSumFunctions), 0.0f);  // one source: no sum
}

TEST_F(FoldedMonitor, OneInverted_WritesTheLowestGainTheUnitAccepts)
{
    const size_t mark = m_pUnit->Mark();
    // Inverting one coefficient gives 1 + (-1) = 0 amplitude. The unit gets its floor of -128 dB,
    // and the phase stays 0 because the merge is not inverted. SetElem passes force for the phase
    // parameter.
    SetElem(m_nFold, 1, ELEM_PAR_PHASE, 1.0f);
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Output[10] Gain=-128 Phase=0"}));  // "Output Gain" -128..127 dB
}

class SummedMonitor : public MonProcessing {
protected:
    void SetUp() override
    {
        // Left (0, -6) and Right (-3, -9) dB of inputs 1 and 3.
        m_nA = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 1});
        // B uses input 3 on both channels, with left at -6 and right at -9 dB.
        m_nB = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {3, 3});
        SetElem(m_nA, 1, ELEM_PAR_LEVEL, -3.0f);
        SetElem(m_nB, 0, ELEM_PAR_LEVEL, -6.0f);
        SetElem(m_nB, 1, ELEM_PAR_LEVEL, -9.0f);
        m_nSpk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {11, 12});
        // Summed mode with only A active at first, so no sum is needed until B is switched on.
        Monitor(0, {m_nA, m_nB}, m_nSpk, GROUP_MODE_SUMMED);
        Start();
        SetMon(kPidMonSpeakerLevel, 0, -10.0f);
    }
    uint32_t m_nA = 0;
    uint32_t m_nB = 0;
    uint32_t m_nSpk = 0;
};

// Left needs (0, -6) and right (-3, -9), the same shape 3 dB lower. One sum function of two inputs
// feeds both outputs, and the right output takes the extra -3 in its gain: -10 and -13.
TEST_F(SummedMonitor, CommonOffset_SharesOneSumFunction)
{
    // A summed source container reports summed on monitor 0's row without that row ever being
    // written.
    EXPECT_EQ(Read(Index(kPidMonSourcesSummed, 0)), 1.0f);
    const size_t mark = m_pUnit->Mark();
    SetElem(m_aSrc[0], 1, ELEM_PAR_ACTIVE, 1.0f);
    // The mixer's first sum function is unit source 2497 on a SABA.
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Sum[0] Input=1 Output=1 Phase=0", "Sum[1] Input=3 Output=1 Gain=-6 Phase=0",
                       "Cross point[10]=2497", "Cross point[11]=2497"}));
    EXPECT_EQ(m_pUnit->OutGain(11), -10.0f);
    EXPECT_EQ(m_pUnit->OutGain(12), -13.0f);
    EXPECT_EQ(Counter(kPidMonSumFunctions), 1.0f);
    EXPECT_EQ(Counter(kPidMonSumInputs), 2.0f);

    // Back to one source: the sums are freed on the unit.
    const size_t back = m_pUnit->Mark();
    SetElem(m_aSrc[0], 1, ELEM_PAR_ACTIVE, 0.0f);
    // The outputs are rerouted to input 1 before the sums are cleared, so no output is left on a
    // freed sum function.
    EXPECT_EQ(m_pUnit->Changes(back),
              (Changes{"Cross point[10]=1", "Cross point[11]=1", "Sum[0] Input=0 Output=0 Phase=0",
                       "Sum[1] Input=0 Output=0 Gain=0 Phase=0"}));
    EXPECT_EQ(Counter(kPidMonSumInputs), 0.0f);
}

// Monitors of 20 outputs that each sum two inputs, on a class C unit (32 sum functions).
class ShortOfSums : public MonProcessing {
protected:
    // Monitor num takes inputs firstPort.. and the next outputs ports as its two sources, with
    // speakers from 200 + 40·num. Activating element 1 makes both sources sum on every output, so
    // each output needs one sum function.
    void AddMonitor(uint32_t num, uint32_t firstPort, uint32_t outputs)
    {
        std::vector<uint32_t> a, b, spk;
        for (uint32_t i = 0; i < outputs; ++i) {
            a.push_back(firstPort + i);
            b.push_back(firstPort + outputs + i);
            spk.push_back(200 + num * 40 + i);
        }
        Monitor(num, {Set(GROUP_TYPE_INPUT_SET, FORMAT_MULTI, a), Set(GROUP_TYPE_INPUT_SET, FORMAT_MULTI, b)},
                Set(GROUP_TYPE_OUTPUT_SET, FORMAT_MULTI, spk), GROUP_MODE_SUMMED);
        SetElem(m_aSrc[num], 1, ELEM_PAR_ACTIVE, 1.0f);
    }
    // 300 ports cover every input and speaker port the monitors use. KALO is the class with 32 sum
    // functions.
    MAIN_UNIT_SPEC Spec()
    {
        MAIN_UNIT_SPEC s;
        s.type = L"KALO";
        s.ports = 300;
        return s;
    }
};

TEST_F(ShortOfSums, FreeingSums_RetriesTheShortMonitorOnce)
{
    // Each monitor needs 20 sum functions, 40 in all, so after Start() all 32 are taken and the
    // error is set.
    AddMonitor(0, 1, 20);
    AddMonitor(1, 41, 20);
    Start(Spec());
    EXPECT_EQ(Counter(kPidMonSumFunctions), 32.0f);
    EXPECT_EQ(Counter(kPidMonSumError), 1.0f);

    // Monitor 0 drops to one source per output: its 20 functions are free, monitor 1 tries once.
    const uint64_t before = Mon().UpdatesRun();
    SetElem(m_aSrc[0], 1, ELEM_PAR_ACTIVE, 0.0f);
    // Two updates: monitor 0's own update and a single retry of monitor 1, which now fits in the
    // 20 freed functions.
    EXPECT_EQ(Mon().UpdatesRun() - before, 2u);
    EXPECT_EQ(Counter(kPidMonSumError), 0.0f);
    EXPECT_EQ(Counter(kPidMonSumFunctions), 20.0f);
    // Every output of monitor 1 now comes from a sum function of its own.
    std::set<float> sums;
    for (uint32_t i = 0; i < 20; ++i)
        sums.insert(m_pUnit->Cross(240 + i));
    EXPECT_EQ(sums.size(), 20u);
    // The Cross() values of monitor 1's speakers are unit sources of sum functions, all at or
    // above the base.
    EXPECT_GE(*sums.begin(), static_cast<float>(Mon().GetSumSourceBase()));
}

TEST_F(ShortOfSums, TwoShortMonitors_SettleWithoutUpdatingEachOther)
{
    // Monitor 0 alone needs 40 functions, more than the unit has, so the shortage cannot be
    // resolved by freeing the other monitor.
    AddMonitor(0, 1, 40);
    AddMonitor(1, 81, 20);
    Start(Spec());
    EXPECT_EQ(Counter(kPidMonSumError), 1.0f);
    struct STEP {
        uint32_t num;
        float level;
    };
    for (const STEP& s : {STEP{0, -3.0f}, STEP{1, -4.0f}, STEP{0, -5.0f}}) {
        const uint64_t before = Mon().UpdatesRun();
        SetElem(m_aSrc[s.num], 0, ELEM_PAR_LEVEL, s.level);
        // A level change updates only its own monitor. No retry of the other short monitor runs,
        // so the two never trigger each other.
        EXPECT_EQ(Mon().UpdatesRun() - before, 1u) << s.num;
    }
    EXPECT_EQ(Counter(kPidMonSumError), 1.0f);
    EXPECT_EQ(Counter(kPidMonSumFunctions), 32.0f);
}

TEST(MonUnitClasses, EqualiserBlocksOfDestinations)
{
    struct CASE {
        const wchar_t* type;
        uint32_t dest;
        uint32_t block;  // 9: none
        uint32_t channel;
    };
    // Block 9 means the destination has none. The channel is not always dest & 127, as LYRAST 100
    // gives 36.
    const CASE aCases[] = {
        {L"SABA", 300, 2, 44}, {L"SABA", 2100, 8, 2100 & 127}, {L"LYRAST", 100, 8, 36},
        {L"KALO", 100, 1, 36}, {L"KALO", 640, 9, 0},           {L"KALO", 575, 8, 63},
    };
    for (const CASE& c : aCases) {
        // ClassOf, EqBlockOf and EqChannelOf are static, so no profile or unit is needed.
        const auto cls = CMonProcProf::ClassOf(c.type);
        EXPECT_EQ(CMonProcProf::EqBlockOf(cls, c.dest), c.block) << c.dest;
        if (c.block != 9) {
            EXPECT_EQ(CMonProcProf::EqChannelOf(cls, c.dest), c.channel) << c.dest;
        }
    }
}

TEST_F(MonProcessing, Discovery_RecordsEqualiserChannelsWithBlocks)
{
    struct CASE {
        const wchar_t* type;
        uint32_t dest;
        bool record;
        uint32_t block;
        float biquads;  // "Eq biquads" capacity
    };
    const CASE aCases[] = {
        {L"SABA", 300, true, 2, 1024.0f}, {L"KALO", 640, false, 0, 0.0f},  // block 10 has no tables
    };
    uint32_t k = 0;
    for (const CASE& c : aCases) {
        MAIN_UNIT_SPEC s;
        s.type = c.type;
        // Earlier main units stay listed, so each pass uses a new serial.
        s.serial = L"80000" + std::to_wstring(k++);
        s.destTypes = {{c.dest, 55}};
        Start(s);
        const auto& recs = Mon().EqChannels();
        ASSERT_EQ(recs.size(), c.record ? 1u : 0u) << c.dest;
        if (c.record) {
            // The record's port is the unit destination plus one.
            EXPECT_EQ(recs[0].port, c.dest + 1);
            EXPECT_EQ(recs[0].block, c.block);
        }
        uint32_t i = Index(kPidMonEqBiquads, 0);
        PARAM_DEF def;
        Mon().GetParamDef(i, &def);
        EXPECT_EQ(def.usableMax, c.biquads) << c.dest;
        // Switched off so the next pass's Start() can enable the monitor on the new unit.
        m_pProf->EnableMonitor(0, false, false);
    }
}

TEST_F(MonProcessing, MatrixBiquadSlots_CappedAtOneBlock)
{
    MAIN_UNIT_SPEC s;
    s.type = L"LYRAST";
    // 1030 destinations of type 57, more than one block's worth, on a LYRAST unit.
    for (uint32_t d = 100; d < 100 + 1030; ++d)
        s.destTypes.push_back({d, 57});
    Start(s);
    PARAM_DEF def;
    Mon().GetParamDef(Index(kPidMonEqBiquads, 0), &def);
    EXPECT_EQ(def.usableMax, 1024.0f);
}

TEST_F(MonProcessing, DelayLimits_FollowTheUnitClass)
{
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {11, 12});
    CParRecorder rec;
    // Registered before Start() so the range notifications sent on binding are heard.
    Mon().SetVlParCallback(&rec);
    struct CASE {
        const wchar_t* type;
        float delay;
        float elemDelay;
    };
    const CASE aCases[] = {{L"LYRAST", 200, 100}, {L"KALO", 800, 200}};
    uint32_t k = 0;
    for (const CASE& c : aCases) {
        MAIN_UNIT_SPEC s;
        s.type = c.type;
        s.serial = L"90000" + std::to_wstring(k++);
        // Cleared per pass so Heard() checks only notifications for the unit just started.
        rec.m_vEvents.clear();
        Start(s);
        PARAM_DEF def;
        Mon().GetParamDef(Index(kPidMonDelayTime, 5), &def);
        EXPECT_EQ(def.max, c.delay) << c.type;
        EXPECT_EQ(def.usableMax, c.delay) << c.type;
        Mon().GetParamDef(ElemIndex(spk, 1, ELEM_PAR_DELAY), &def);
        EXPECT_EQ(def.max, c.elemDelay) << c.type;
        EXPECT_TRUE(rec.Heard(PCR_RANGE, Index(kPidMonDelayTime, 5))) << c.type;
        EXPECT_TRUE(rec.Heard(PCR_RANGE, ElemIndex(spk, 0, ELEM_PAR_DELAY))) << c.type;
        m_pProf->EnableMonitor(0, false, false);
    }
    // An element added later takes the unit's limit too.
    const uint32_t other = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {20});
    PARAM_DEF def;
    Mon().GetParamDef(ElemIndex(other, 0, ELEM_PAR_DELAY), &def);
    EXPECT_EQ(def.max, 200.0f);
}

TEST_F(MonProcessing, MinSystemDelay_OnAndOff)
{
    struct CASE {
        bool eqAvailable;
        float onValue;
    };
    uint32_t k = 0;
    // A unit with the equaliser raises the minimum system delay to 7, one without raises it to 5.
    // The system delay is the larger of that and the unit's own 6.
    for (const CASE& c : {CASE{true, 7.0f}, CASE{false, 5.0f}}) {
        MAIN_UNIT_SPEC s;
        s.serial = L"60000" + std::to_wstring(k++);
        s.eqAvailable = c.eqAvailable;
        s.systemDelay = 6.0f;
        CFakeMainUnit& unit = Start(s);
        EXPECT_EQ(unit.Get(kPidMinSystemDelay, 0), c.onValue);
        EXPECT_EQ(unit.Get(kPidSystemDelay, 0), std::max(6.0f, c.onValue));
        m_pProf->EnableMonitor(0, false, false);
        // Switching off clears only the minimum. The system delay keeps the value it had while the
        // monitor was on.
        EXPECT_EQ(unit.Get(kPidMinSystemDelay, 0), 0.0f);
        EXPECT_EQ(unit.Get(kPidSystemDelay, 0), std::max(6.0f, c.onValue));
    }
}

TEST_F(MonProcessing, SwitchingOff_ZeroesTheUnitsStagesAndSums)
{
    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {11, 12});
    Monitor(0, {src}, spk);
    CFakeMainUnit& unit = Start();
    // Written straight into the unit's store, bypassing the profile. Its zeroing at switch-off
    // shows the unit's input stages are cleared as a whole.
    unit.Store(unit.IndexOf(kPidInputGain, 4), 5.0f);
    SetMon(kPidMonSpeakerLevel, 0, -10.0f);
    ASSERT_EQ(unit.Cross(11), 1.0f);
    m_pProf->EnableMonitor(0, false, false);
    EXPECT_EQ(unit.Cross(11), 0.0f);
    EXPECT_EQ(unit.OutGain(11), 0.0f);
    EXPECT_EQ(unit.Get(kPidInputGain, 4), 0.0f);
    EXPECT_TRUE(unit.Dangling().empty());
}

}  // namespace
