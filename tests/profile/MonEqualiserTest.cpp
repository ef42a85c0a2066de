// Speaker outputs through the main unit's equaliser channels: bands on biquad slots, the chain
// from the channel's input to its output stage, bass-management sums of LFE channels, delays,
// band values written straight to their slots, and monitors short of biquads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/profile/MonProcessingFixture.h"

namespace {

// Format id of a three-element speaker set whose third element is the Sub. The bass-management
// test needs that LFE element for its low pass to feed a sum.
constexpr uint32_t kFmt21 = 33;  // L, R, Sub

// Test helper on top of CMonProfile. It builds one monitor from a stereo source and a speaker set,
// offers two main-unit specs, and reaches band rows by set, element and band. m_nSrc and m_nSpk
// only hold group ids after StartWith has run.
class CEqProfile : public CMonProfile {
public:
    // Stereo source 1, 2 onto the speakers of monitor 0.
    void StartWith(const MAIN_UNIT_SPEC& spec, uint32_t fmt, const std::vector<uint32_t>& ports)
    {
        // The source and speaker set ids are kept so that later band, element and all-EQ calls can
        // address them.
        m_nSrc = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
        m_nSpk = Set(GROUP_TYPE_OUTPUT_SET, fmt, ports);
        // Start runs only after monitor 0 is defined, so the unit starts with the given spec and
        // the finished monitor layout.
        Monitor(0, {m_nSrc}, m_nSpk);
        Start(spec);
    }
    // Three equaliser channels in block 1 (ports 201 to 203, channels 72 to 74) of a SABA.
    static MAIN_UNIT_SPEC Saba()
    {
        MAIN_UNIT_SPEC s;
        // Each entry is a port and its type. As in Kalo, type 55 marks an equaliser channel. The
        // tests below route outputs from 201 and 202 for the channels written as Eq delay 200 and
        // 201.
        s.destTypes = {{200, 55}, {201, 55}, {202, 55}};
        return s;
    }
    // Two equaliser channels without a block (ports 513 and 514) and two main-matrix biquad slots.
    static MAIN_UNIT_SPEC Kalo(uint32_t slots = 2)
    {
        MAIN_UNIT_SPEC s;
        s.type = L"KALO";
        s.destTypes = {{512, 55}, {513, 55}};
        // The slots take consecutive ports from 1024. Kalo() gives 1024 and 1025, and Kalo(1)
        // gives only 1024. Writes to their Eq scope appear under 8192 and 8193.
        for (uint32_t i = 0; i < slots; ++i)
            s.destTypes.push_back({1024 + i, 57});
        return s;
    }
    uint32_t Band(uint32_t set, uint32_t elem, uint32_t band, uint32_t id)
    {
        // The argument order differs between the two: EqChannel takes the band before the element,
        // while Band takes the element first.
        return Index(id, EqChannel(set, band, elem));
    }
    PARAM_RESULT SetBand(uint32_t elem, uint32_t band, uint32_t id, float value)
    {
        // This works only on the speaker set, so it needs StartWith first. It returns the row's
        // result unchanged.
        return SetIndex(Band(m_nSpk, elem, band, id), value);
    }
    // The set-wide switch lives on channel m_nSpk << 16. The group bass-management row in the
    // table tests uses the same set-shifted channel.
    PARAM_RESULT SetAllEq(float value) { return SetIndex(Index(kPidMonAllEqActive, m_nSpk << 16), value); }
    const CMonProcProf::BAND_NODE& Node(uint32_t rec, uint32_t k = 0)
    {
        // This uses at() on both levels, so a missing record or band stops the test instead of
        // being read.
        return Mon().EqChannels().at(rec).vNodes.at(k);
    }

    // A group id of zero means StartWith has not run.
    uint32_t m_nSrc = 0;
    uint32_t m_nSpk = 0;
};

class MonEqualiser : public CEqProfile, public testing::Test {};

TEST_F(MonEqualiser, SwitchingOn_ClearsFreeChannelsAndSlotsThatNoBandUses)
{
    // The unit is built by hand instead of through StartWith, so that stale values can be stored
    // on it before the monitor is switched on.
    MAIN_UNIT_SPEC s = Kalo();
    m_vMainUnits.push_back(std::make_unique<CFakeMainUnit>(s));
    CFakeMainUnit& unit = *m_vMainUnits.back();
    // Slot 8192 holds a band that is on, slot 8193 one that is off: only the latter loses its input.
    unit.Store(unit.IndexOf(kPidEqScope, 8192), 2.0f);
    unit.Store(unit.IndexOf(kPidEqScope, 8193), 1.0f);
    // Stale cross points are left on both slots and on cross point 512. Cross(513) reads that same
    // 512 entry further down.
    unit.Store(unit.IndexOf(kPidCrossPoint, 1024), 7.0f);
    unit.Store(unit.IndexOf(kPidCrossPoint, 1025), 7.0f);
    unit.Store(unit.IndexOf(kPidCrossPoint, 512), 9.0f);
    m_pUnit = &unit;
    // The unit is registered under its serial, so SetMainUnit can find it by that key.
    m_Invent.AddConnectedUnit(s.serial, s.type, 1, VL_STATUS_READY, m_pUnit);
    std::wstring key = s.serial;
    ASSERT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
    // Mark notes how long the unit's write log is. WritesTo and Changes then count only later
    // writes.
    const size_t mark = unit.Mark();
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    EXPECT_EQ(unit.Cross(513), 0.0f);  // the free channel's output stage
    EXPECT_EQ(unit.Get(kPidCrossPoint, 1025), 0.0f);
    EXPECT_EQ(unit.Get(kPidCrossPoint, 1024), 7.0f);
    // The active band's slot is not even rewritten with the same 7.
    EXPECT_EQ(unit.WritesTo(kPidCrossPoint, 1024, mark), 0u);
}

TEST_F(MonEqualiser, Delay_MonitorAndElementDelaysRouteTheOutputThroughItsChannel)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    size_t mark = m_pUnit->Mark();
    // A monitor delay routes each output that gets a channel through it. The order is delay,
    // channel input, channel's cross point from the source, then the output from the channel.
    // Left: 200 gets delay 10, Eq cross point 2120 = 73, cross point 200 from source 1, and output
    // 11 (index 10) from 201. Right: the same with 201, 2121 = 74, source 2 and output 12 from
    // 202. The Sub output is not touched.
    ASSERT_EQ(SetMon(kPidMonDelayTime, 0, 10.0f), PR_DONE);
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Eq delay[200]=10", "Eq cross point[2120]=73", "Cross point[200]=1",
                       "Cross point[10]=201", "Eq delay[201]=10", "Eq cross point[2121]=74",
                       "Cross point[201]=2", "Cross point[11]=202"}));
    mark = m_pUnit->Mark();
    // The element delay adds to the monitor delay: 10 + 5 = 15. It is written only to the left
    // channel 200.
    ASSERT_EQ(SetElem(m_nSpk, 0, ELEM_PAR_DELAY, 5.0f), PR_DONE);
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Eq delay[200]=15"}));
    // Two channels are in use and no biquads, since no band exists yet.
    EXPECT_EQ(Counter(kPidMonEqChannels), 2.0f);
    EXPECT_EQ(Counter(kPidMonEqBiquads), 0.0f);
    // The delay off again: both outputs go back to their sources, the channels are released.
    mark = m_pUnit->Mark();
    // Both the monitor switch and the element delay go off before the checks, so no delay is left
    // on either output.
    ASSERT_EQ(SetMon(kPidMonDelayEnable, 0, 0.0f), PR_DONE);
    ASSERT_EQ(SetElem(m_nSpk, 0, ELEM_PAR_DELAY, 0.0f), PR_DONE);
    EXPECT_EQ(m_pUnit->Cross(11), 1.0f);
    EXPECT_EQ(m_pUnit->Cross(12), 2.0f);
    EXPECT_EQ(m_pUnit->Get(kPidEqCrossPoint, 2120), 0.0f);
    EXPECT_EQ(m_pUnit->Get(kPidCrossPoint, 200), 0.0f);
    EXPECT_EQ(Counter(kPidMonEqChannels), 0.0f);
    // Dangling() must come back empty after each release in these tests.
    EXPECT_TRUE(m_pUnit->Dangling().empty());
}

TEST_F(MonEqualiser, UserBand_OnIsChained_AllEqOffHoldsItsSlotAndBypassesIt)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    // The element delay comes first, so the left output already runs through channel 200, whose
    // cross point 2120 holds 73.
    ASSERT_EQ(SetElem(m_nSpk, 0, ELEM_PAR_DELAY, 5.0f), PR_DONE);
    size_t mark = m_pUnit->Mark();
    // With -1, AddXpoint takes the next free band. Bands 0 and 1 are the crossover bands, so the
    // first user band is 2.
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, -1), 2u);
    // The band is spliced in. Slot 1024 goes to scope 2, and its input cross point 3072 takes the
    // 73 the channel held. The channel's cross point 2120 then takes 1025, the slot's output.
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Eq scope[1024]=2", "Eq[1024] Slope=12",
                                               "Eq cross point[3072]=73", "Eq cross point[2120]=1025"}));
    EXPECT_EQ(Counter(kPidMonEqBiquads), 1.0f);

    mark = m_pUnit->Mark();
    // With the set's switch off, scope 1 keeps the slot for the band. Its input is cleared and
    // 2120 goes back to 73, so the channel bypasses the slot. The biquad counter drops to 0.
    ASSERT_EQ(SetAllEq(0.0f), PR_DONE);
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Eq scope[1024]=1", "Eq cross point[3072]=0", "Eq cross point[2120]=73"}));
    EXPECT_EQ(Counter(kPidMonEqBiquads), 0.0f);
    EXPECT_EQ(Node(0).slot[0], 1024u);

    // Its own "Eq Active" on changes nothing while the set's switch is off.
    mark = m_pUnit->Mark();
    SetBand(0, 2, kPidMonEqActive, 0.0f);
    SetBand(0, 2, kPidMonEqActive, 1.0f);
    EXPECT_EQ(m_pUnit->Changes(mark), Changes{});
    EXPECT_TRUE(m_pUnit->Dangling().empty());
}

TEST_F(MonEqualiser, RemovedBand_FreesItsSlot)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    ASSERT_EQ(SetElem(m_nSpk, 0, ELEM_PAR_DELAY, 5.0f), PR_DONE);
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, -1), 2u);
    const size_t mark = m_pUnit->Mark();
    // The order is: the slot's input is cleared, then scope goes to 0 (free, unlike 1 for held),
    // then the channel is bypassed back to 73.
    ASSERT_EQ(Groups().RemoveXpoint(m_nSpk, 0, 2), VL_OK);
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Eq cross point[3072]=0", "Eq scope[1024]=0", "Eq cross point[2120]=73"}));
    EXPECT_TRUE(Mon().EqChannels().at(0).vNodes.empty());
}

TEST_F(MonEqualiser, SwitchingOff_FreesTheSlotsOfBands)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, -1), 2u);
    // No element delay here: adding the band alone gives the output a channel and puts the slot in
    // scope 2.
    ASSERT_EQ(m_pUnit->Get(kPidEqScope, 1024), 2.0f);
    ASSERT_EQ(m_pProf->EnableMonitor(0, false, false), VL_OK);
    EXPECT_EQ(m_pUnit->Get(kPidEqScope, 1024), 0.0f);
    EXPECT_EQ(m_pUnit->Get(kPidEqCrossPoint, 3072), 0.0f);
    EXPECT_EQ(m_pUnit->Get(kPidEqCrossPoint, 2120), 0.0f);
    EXPECT_TRUE(Mon().EqChannels().at(0).vNodes.empty());
}

// A monitor whose speakers are gone keeps no equaliser channel routed.
TEST_F(MonEqualiser, RemovedMonitorGroup_ReleasesItsEqualiserChannels)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    ASSERT_EQ(SetMon(kPidMonDelayTime, 0, 10.0f), PR_DONE);
    ASSERT_EQ(Counter(kPidMonEqChannels), 2.0f);
    // The monitor group itself is removed, not just switched off.
    ASSERT_EQ(Groups().RemoveGroup(m_aMon[0], false), VL_OK);
    // For both channels, the Eq cross point, the channel input and the output all go to 0. The
    // outputs do not return to their sources, because no monitor uses them any more.
    for (uint32_t k : {0u, 1u}) {
        EXPECT_EQ(m_pUnit->Get(kPidEqCrossPoint, 2120 + k), 0.0f) << k;
        EXPECT_EQ(m_pUnit->Get(kPidCrossPoint, 200 + k), 0.0f) << k;
        EXPECT_EQ(m_pUnit->Cross(11 + k), 0.0f) << k;
    }
    EXPECT_EQ(Counter(kPidMonEqChannels), 0.0f);
    EXPECT_TRUE(m_pUnit->Dangling().empty());
}

TEST_F(MonEqualiser, TwoBiquadBand_TakesTheFreeSlotFirstThenTheOneOfABandThatIsOff)
{
    // A Kalo unit has two slots, 8192 and 8193, and no block, so routing uses plain cross points.
    StartWith(Kalo(), FORMAT_STEREO, {11, 12});
    ASSERT_EQ(SetElem(m_nSpk, 0, ELEM_PAR_DELAY, 5.0f), PR_DONE);
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, -1), 2u);
    ASSERT_EQ(Node(0).slot[0], 8192u);
    // Switching the left band off puts its slot 8192 in scope 1, held for it.
    ASSERT_EQ(SetBand(0, 2, kPidMonEqActive, 0.0f), PR_DONE);
    ASSERT_EQ(m_pUnit->Get(kPidEqScope, 8192), 1.0f);
    // The right speaker's band waits, off, for the set's switch: a 24 dB/octave high pass.
    ASSERT_EQ(SetAllEq(0.0f), PR_DONE);
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 1, -1), 2u);
    // The slope's result is not checked. The type write after it must succeed.
    SetBand(1, 2, kPidMonEqSlope, 24.0f);
    ASSERT_EQ(SetBand(1, 2, kPidMonEqType, 40.0f), PR_DONE);

    const size_t mark = m_pUnit->Mark();
    // The right band's type 40 at slope 24 needs two biquads. It takes the free 8193 first, then
    // the held 8192. The chain is written as source 2 into slot port 1025, 1024 from 1026, channel
    // 513 from 1025, and output 12 (index 11) from 514.
    ASSERT_EQ(SetAllEq(1.0f), PR_DONE);
    EXPECT_EQ(m_pUnit->Changes(mark),
              (Changes{"Eq scope[8193]=2", "Eq[8193] Type=40 Slope=24", "Eq scope[8192]=10",
                       "Eq[8192] Type=40 Slope=24", "Cross point[1025]=2", "Cross point[1024]=1026",
                       "Cross point[513]=1025", "Cross point[11]=514"}));
    EXPECT_EQ(Node(0).slot[0], CMonProcProf::NO_SLOT);  // the left band lost its held slot
    EXPECT_EQ(Node(1).slot[0], 8193u);
    EXPECT_EQ(Node(1).slot[1], 8192u);
    EXPECT_EQ(Counter(kPidMonEqBiquads), 2.0f);
    // Both biquads are found, so no error is counted.
    EXPECT_EQ(Counter(kPidMonEqError), 0.0f);
}

TEST_F(MonEqualiser, LowPassBand_TypeSentByItsSlope)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    // Band 0 is added explicitly. AddXpoint returns the band number, 0.
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, 0), 0u);
    struct STEP {
        float slope;
        float type;
        float sent;
    };
    // What is sent depends on the slope. At slope 12, types 34 and 32 go out as 49 and 48. At
    // slope 24 they go out as set. The slope itself is always sent as written.
    const STEP aSteps[] = {{12, 34, 49}, {24, 32, 32}, {24, 34, 34}, {12, 32, 48}};
    for (const STEP& st : aSteps) {
        // The slope is written first. The checked type write is where the slot receives the type
        // and slope for that pair.
        SetBand(0, 0, kPidMonEqSlope, st.slope);
        ASSERT_EQ(SetBand(0, 0, kPidMonEqType, st.type), PR_DONE);
        EXPECT_EQ(m_pUnit->Get(kPidEqType, Node(0).slot[0]), st.sent) << st.type << " at " << st.slope;
        EXPECT_EQ(m_pUnit->Get(kPidEqSlope, Node(0).slot[0]), st.slope);
    }
}

TEST_F(MonEqualiser, BassManagementOnly_KeepsTheDirectSourceAndFeedsTheLfeSum)
{
    struct CASE {
        const char* what;
        MAIN_UNIT_SPEC spec;
        Changes expected;  // of adding the left speaker's low pass ("base": the first sum's source)
    };
    const CASE aCases[] = {
        {"block 1",
         Saba(),
         {"Eq scope[1024]=2", "Eq[1024] Type=48 Freq=80 Slope=12", "Eq sum[256] Input=1025 Output=1 Phase=0",
          "Eq cross point[3072]=73", "Cross point[200]=1", "Eq cross point[2121]=129",
          "Cross point[12]=202"}},
        {"main matrix",
         Kalo(),
         {"Eq scope[8192]=2", "Eq[8192] Type=48 Freq=80 Slope=12", "Sum[0] Input=1025 Output=1 Phase=0",
          "Cross point[1024]=1", "Cross point[513]=base", "Cross point[12]=514"}},
    };
    // Each case uses its own CEqProfile, since each one starts its own unit from its spec.
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.what);
        CEqProfile p;
        p.StartWith(c.spec, kFmt21, {11, 12, 13});
        Changes expected = c.expected;
        // Any expected entry ending in "=base" gets the profile's sum source base in place of
        // those four characters, because only the profile knows that number. A base of 300 turns
        // "Cross point[513]=base" into "Cross point[513]=300".
        for (std::string& e : expected)
            if (e.ends_with("=base"))
                e.replace(e.size() - 4, 4, std::to_string(p.Mon().GetSumSourceBase()));
        const size_t mark = p.m_pUnit->Mark();
        // The low pass on the left speaker feeds the first sum. The Sub output 13 (index 12) is
        // then routed through a channel from that sum.
        ASSERT_EQ(p.Groups().AddXpoint(p.m_nSpk, 0, 0), 0u);
        EXPECT_EQ(p.m_pUnit->Changes(mark), expected);
        // The left output keeps source 1 directly. Only the sum takes the band's output.
        EXPECT_EQ(p.m_pUnit->Cross(11), 1.0f);
        EXPECT_TRUE(p.m_pUnit->Dangling().empty());
    }
}

TEST_F(MonEqualiser, BandValue_WrittenStraightToBothSlotsWithoutAnUpdate)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, 0), 0u);
    // Slope 24 with type 34 makes band 0 use two slots, 1024 and 1025, which the next asserts
    // check.
    SetBand(0, 0, kPidMonEqSlope, 24.0f);
    ASSERT_EQ(SetBand(0, 0, kPidMonEqType, 34.0f), PR_DONE);
    ASSERT_EQ(Node(0).slot[0], 1024u);
    ASSERT_EQ(Node(0).slot[1], 1025u);
    const uint64_t updates = Mon().UpdatesRun();
    const size_t mark = m_pUnit->Mark();
    // A frequency change goes straight to both slots, with no update run, as the unchanged
    // UpdatesRun shows.
    ASSERT_EQ(SetBand(0, 0, kPidMonEqFrequency, 100.0f), PR_DONE);
    EXPECT_EQ(m_pUnit->Changes(mark), (Changes{"Eq[1024] Freq=100", "Eq[1025] Freq=100"}));
    EXPECT_EQ(Mon().UpdatesRun(), updates);
}

// The crossover bands work up to 200 Hz: a frequency beyond it is refused (4), not stored and
// not sent; a user band keeps the whole range.
TEST_F(MonEqualiser, CrossoverFrequency_RefusedOutsideItsUsableRange)
{
    StartWith(Saba(), kFmt21, {11, 12, 13});
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, 0), 0u);
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, 1), 1u);
    ASSERT_EQ(Groups().AddXpoint(m_nSpk, 0, -1), 2u);
    // The same checks run for both crossover bands.
    for (uint32_t band : {0u, 1u}) {
        SCOPED_TRACE(band);
        const uint32_t freq = Band(m_nSpk, 0, band, kPidMonEqFrequency);
        const size_t mark = m_pUnit->Mark();
        // CheckCaps gives the same refusal as SetIndex, without writing anything.
        EXPECT_EQ(Mon().CheckCaps(freq, 2000.0f, 0), PR_OUTSIDE_USABLE);
        EXPECT_EQ(SetIndex(freq, 2000.0f), PR_OUTSIDE_USABLE);
        // 19 Hz is below the row's hard limit, so it gets the out-of-range result instead of the
        // usable-range one.
        EXPECT_EQ(SetIndex(freq, 19.0f), PR_OUT_OF_RANGE);
        // After both refusals the band still holds its default of 80.
        EXPECT_EQ(Read(freq), 80.0f);
        // An unchanged mark means the unit's write log did not grow, so neither refusal reached
        // the unit.
        EXPECT_EQ(m_pUnit->Mark(), mark);
        EXPECT_EQ(SetIndex(freq, 200.0f), PR_DONE);
        EXPECT_EQ(Read(freq), 200.0f);
    }
    // The user band accepts 2000, which the crossover bands refuse.
    EXPECT_EQ(SetBand(0, 2, kPidMonEqFrequency, 2000.0f), PR_DONE);
    EXPECT_EQ(Read(Band(m_nSpk, 0, 2, kPidMonEqFrequency)), 2000.0f);
}

TEST_F(MonEqualiser, ExhaustedBiquads_ReportedAndRetriedOnceWhenSlotsComeFree)
{
    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, FORMAT_MONO, {1});
    const uint32_t a = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {11});
    const uint32_t b = Set(GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {12});
    Monitor(0, {src}, a);
    Monitor(1, {src}, b);
    // Kalo(1) has only slot 8192, while two monitors each add one band.
    Start(Kalo(1));
    ASSERT_EQ(Groups().AddXpoint(a, 0, -1), 2u);
    ASSERT_EQ(Groups().AddXpoint(b, 0, -1), 2u);
    ASSERT_EQ(Mon().EqChannels().size(), 2u);
    // The second band gets no slot. It is reported in the error counter, yet both monitors still
    // hold a channel.
    EXPECT_EQ(Node(1).slot[0], CMonProcProf::NO_SLOT);
    EXPECT_EQ(Counter(kPidMonEqError), 1.0f);
    EXPECT_EQ(Counter(kPidMonEqChannels), 2.0f);
    EXPECT_EQ(Counter(kPidMonEqBiquads), 1.0f);

    // Monitor 0's band goes off: its slot is only held, and monitor 1 takes it on its one retry.
    const uint64_t updates = Mon().UpdatesRun();
    ASSERT_EQ(SetIndex(Index(kPidMonEqActive, EqChannel(a, 2, 0)), 0.0f), PR_DONE);
    // One update for the change plus a single retry makes two, so the retry happens once.
    EXPECT_EQ(Mon().UpdatesRun(), updates + 2);
    EXPECT_EQ(Node(1).slot[0], 8192u);
    EXPECT_EQ(Node(0).slot[0], CMonProcProf::NO_SLOT);
    EXPECT_EQ(m_pUnit->Get(kPidEqScope, 8192), 2.0f);
    EXPECT_EQ(Counter(kPidMonEqError), 0.0f);
    // Monitor 0 gives up its channel once its only band is off, leaving one channel in use.
    EXPECT_EQ(Counter(kPidMonEqChannels), 1.0f);
    EXPECT_EQ(Counter(kPidMonEqBiquads), 1.0f);
}

TEST_F(MonEqualiser, ExhaustedChannels_TheOutputWithoutOneStaysDirect)
{
    MAIN_UNIT_SPEC s;
    // A single equaliser channel, 200, for a stereo set.
    s.destTypes = {{200, 55}};
    StartWith(s, FORMAT_STEREO, {11, 12});
    ASSERT_EQ(SetMon(kPidMonDelayTime, 0, 10.0f), PR_DONE);
    // The left output runs through channel 200 (from 201). The right output stays on source 2 and
    // counts as one error.
    EXPECT_EQ(m_pUnit->Cross(11), 201.0f);
    EXPECT_EQ(m_pUnit->Cross(12), 2.0f);
    EXPECT_EQ(Counter(kPidMonEqError), 1.0f);
    EXPECT_EQ(Counter(kPidMonEqChannels), 1.0f);
    // Removing the delay clears the error and releases the channel. The left output goes back to
    // source 1.
    ASSERT_EQ(SetMon(kPidMonDelayTime, 0, 0.0f), PR_DONE);
    EXPECT_EQ(Counter(kPidMonEqError), 0.0f);
    EXPECT_EQ(Counter(kPidMonEqChannels), 0.0f);
    EXPECT_EQ(m_pUnit->Cross(11), 1.0f);
}

TEST_F(MonEqualiser, MainMatrixSlotsAndOutputStages_ByUnitClass)
{
    struct CASE {
        const char* what;
        MAIN_UNIT_SPEC spec;
        bool band;  // a user band on the left speaker, else an element delay
        Changes expected;
    };
    MAIN_UNIT_SPEC saba;
    // A block-less unit whose slots are ports 3072 and 3073. Their Eq scope writes show up as
    // 8192.
    saba.destTypes = {{2100, 55}, {3072, 57}, {3073, 57}};
    MAIN_UNIT_SPEC lyrast;
    lyrast.type = L"LYRAST";
    // A LYRAST spec with one type-55 channel at 100 and a port 132 of type 1.
    lyrast.destTypes = {{100, 55}, {132, 1}};
    const CASE aCases[] = {
        {"class A block 8",
         saba,
         true,
         {"Eq scope[8192]=2", "Eq[8192] Slope=12", "Cross point[3072]=1", "Cross point[2100]=3073",
          "Cross point[10]=2101"}},
        {"LYRAST", lyrast, false, {"Eq delay[1060]=5", "Cross point[132]=1", "Cross point[10]=101"}},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.what);
        CEqProfile p;
        p.StartWith(c.spec, FORMAT_STEREO, {11, 12});
        const size_t mark = p.m_pUnit->Mark();
        if (c.band)
            ASSERT_EQ(p.Groups().AddXpoint(p.m_nSpk, 0, -1), 2u);
        else
            ASSERT_EQ(p.SetElem(p.m_nSpk, 0, ELEM_PAR_DELAY, 5.0f), PR_DONE);
        EXPECT_EQ(p.m_pUnit->Changes(mark), c.expected);
    }
}

}  // namespace
