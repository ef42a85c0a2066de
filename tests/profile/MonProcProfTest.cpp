// The monitor parameter table as the GUI, EuCon and the editor see it: fixed positions of the
// monitor-wide rows, the interlocks between rows, what reads back, and the element and band
// rows that follow the groups.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>
#include "app/profile/VlMonNames.h"

#include "tests/profile/ProfileTestSupport.h"
#include "tests/support/ParamIdNames.h"
#include "tests/support/RegistryContract.h"

namespace {

TEST(MonProcTable, ParamIds_EveryIdNamedOnce_EveryMonitorNameAnId)
{
    const std::vector<uint32_t> ids = CMonProcProf::ParamIds();
    const std::set<uint32_t> table(ids.begin(), ids.end());
    std::map<uint32_t, int> named;
    for (const auto& [name, id] : ReadParamIdNames()) {
        // Only names whose upper 16 bits are 0x302 belong to the monitor table. Each of them must
        // be an id of it.
        if ((id >> 16) != 0x302)
            continue;
        ++named[id];
        EXPECT_EQ(table.count(id), 1u) << name << " is no id of the monitor table";
    }
    // named[id] gives 0 for a table id that has no name, so a missing name fails the same way as a
    // double one.
    for (uint32_t id : table)
        EXPECT_EQ(named[id], 1) << "0x" << std::hex << id << " not named exactly once";
}

TEST(MonProcTable, NewTable_PositionsAndNamesAreStable)
{
    // A table with no group interface and no groups. It holds only the monitor-wide rows: 201,
    // with Eq biquads last at 200.
    CMonProcProf mon(nullptr, {});
    EXPECT_EQ(mon.GetNumberParams(), 201u);
    struct CASE {
        uint32_t id;
        uint32_t channel;
        uint32_t index;
        const char* label;
    };
    // Speaker Level takes one row per channel from index 0, so channel 15 sits at 15. Dim Level is
    // at 48 and Reference Lock at 49.
    const CASE aCases[] = {
        {kPidMonSpeakerLevel, 0, 0, "Speaker Level"}, {kPidMonSpeakerLevel, 15, 15, "Speaker Level"},
        {kPidMonDimLevel, 0, 48, "Dim Level"},        {kPidMonReferenceLock, 0, 49, "Reference Lock"},
        {kPidMonTBackLevel, 0, 161, "TBack Level"},   {kPidMonTBackActive, 0, 162, "TBack Active"},
        {kPidMonEqBiquads, 0, 200, "Eq biquads"},
    };
    for (const CASE& c : aCases) {
        uint32_t index = 0;
        EXPECT_EQ(mon.GetParamIndex(c.id, c.channel, &index), PR_DONE) << c.label;
        EXPECT_EQ(index, c.index) << c.label;
        EXPECT_EQ(mon.GetParamLabel(index), c.label);
    }
    uint32_t index = 0;
    // Dim Level has only channel 0. A lookup that fails writes the row count, 201, into the index.
    EXPECT_EQ(mon.GetParamIndex(kPidMonDimLevel, 1, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, 201u);
}

TEST(MonProcTable, Definitions_LimitsDefaultsAndLabels)
{
    CMonProcProf mon(nullptr, {});
    PARAM_DEF def;
    // Row 48 is Dim Level: real, from -60 to 0 dB, with a default of -20 that a fresh table reads
    // back.
    ASSERT_EQ(mon.GetParamDef(48, &def), PR_DONE);
    EXPECT_EQ(def.kind, PARAM_KIND_REAL);
    EXPECT_EQ(def.min, -60.0f);
    EXPECT_EQ(def.max, 0.0f);
    EXPECT_EQ(def.def, -20.0f);
    EXPECT_EQ(*def.unit, L"dB");
    float v = 0.0f;
    ASSERT_EQ(mon.GetParam(48, &v, nullptr), PR_DONE);
    EXPECT_EQ(v, -20.0f);

    uint32_t i = 0;
    // TBack Mode has one row per channel. The definition reports channel 4 and carries its label
    // list.
    ASSERT_EQ(mon.GetParamIndex(kPidMonTBackMode, 4, &i), PR_DONE);
    ASSERT_EQ(mon.GetParamDef(i, &def), PR_DONE);
    EXPECT_EQ(def.flags, 0x10010u);
    EXPECT_EQ(def.channel, 4u);
    ASSERT_NE(def.labels, nullptr);
    EXPECT_EQ(def.labels[5], L"TB, Cut");

    ASSERT_EQ(mon.GetParamDef(196, &def), PR_DONE);  // "Sum functions"
    EXPECT_EQ(def.flags, 0x100001u);
    // Index 201 is one past the last row. A null definition pointer gets the same refusal.
    EXPECT_EQ(mon.GetParamDef(201, &def), PR_BAD_INDEX);
    EXPECT_EQ(mon.GetParamDef(0, nullptr), PR_BAD_INDEX);
}

TEST(MonProcTable, Refusals_ByKindAndFlag)
{
    CMonProcProf mon(nullptr, {});
    struct CASE {
        uint32_t id;
        uint32_t channel;
        float value;
        PARAM_RESULT result;
    };
    const CASE aCases[] = {
        {kPidMonSumInputs, 0, 3.0f, PR_NOT_SETTABLE},   // counters are read-only
        {kPidMonDimLevel, 0, -6.0f, PR_NOT_PRESENT},    // no monitor to dim
        {kPidMonTBackLevel, 0, 5.0f, PR_OUT_OF_RANGE},  // above 0 dB
        {kPidMonTBackLevel, 0, -101.0f, PR_OUT_OF_RANGE}, {kPidMonTBackMode, 2, 6.0f, PR_BAD_ENUM},
        {kPidMonTBackMode, 2, -1.0f, PR_BAD_ENUM},        {kPidMonDelayTime, 1, 801.0f, PR_OUT_OF_RANGE},
    };
    for (const CASE& c : aCases) {
        uint32_t i = 0;
        ASSERT_EQ(mon.GetParamIndex(c.id, c.channel, &i), PR_DONE);
        // The fourth argument is the writer's handle and the eighth is the store-only switch, as
        // the tests below show. All cases here go through processing.
        EXPECT_EQ(mon.SetParam(i, c.value, nullptr, 0, false, false, 0, false, false), c.result)
            << std::hex << c.id;
    }
    float v = 0.0f;
    // 500 is beyond the table. A null value pointer is refused like a bad index.
    EXPECT_EQ(mon.SetParam(500, 0.0f, nullptr, 0, false, false, 0, false, false), PR_BAD_INDEX);
    EXPECT_EQ(mon.GetParam(500, &v, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(mon.GetParam(0, nullptr, nullptr), PR_BAD_INDEX);
}

TEST(MonProcTable, StoreOnly_NotifiesEveryoneButTheWriter)
{
    CMonProcProf mon(nullptr, {});
    CParRecorder a, b;
    // a's handle is passed as the writer below, so a must never hear its own writes.
    const uint32_t ha = mon.SetVlParCallback(&a);
    mon.SetVlParCallback(&b);
    uint32_t i = 0;
    ASSERT_EQ(mon.GetParamIndex(kPidMonTBackLevel, 0, &i), PR_DONE);
    // No group interface: the processing step answers 11 and nobody hears of the change.
    EXPECT_EQ(mon.SetParam(i, -12.0f, nullptr, ha, false, false, 0, false, false), PR_BAD_INDEX);
    EXPECT_TRUE(a.m_vEvents.empty());
    // Store only: no processing, listeners other than the writer hear it.
    EXPECT_EQ(mon.SetParam(i, -10.0f, nullptr, ha, false, false, 0, true, false), PR_DONE);
    EXPECT_TRUE(a.m_vEvents.empty());
    ASSERT_EQ(b.m_vEvents.size(), 1u);
    EXPECT_EQ(b.m_vEvents.back().value, -10.0f);
    // Real rows compare exactly: a thousandth of a dB is a change, the same value again is not.
    EXPECT_EQ(mon.SetParam(i, -10.001f, nullptr, 0, false, false, 0, true, false), PR_DONE);
    // The change from -10 to -10.001 is one more notification for b.
    ASSERT_EQ(b.m_vEvents.size(), 2u);
    EXPECT_EQ(b.m_vEvents.back().value, -10.001f);
    EXPECT_EQ(mon.SetParam(i, -10.001f, nullptr, 0, false, false, 0, true, false), PR_UNCHANGED);
}

TEST(MonProcTable, Callbacks_FollowTheRegistryContract)
{
    CMonProcProf mon(nullptr, {});
    TAGGED_SET<CTaggedParListener> tagged;
    uint32_t i = 0;
    ASSERT_EQ(mon.GetParamIndex(kPidMonTBackLevel, 0, &i), PR_DONE);
    float fLevel = -11.5f;
    // The contract gets the table's name, a register call for the k-th tagged listener, a release
    // by handle, and a trigger that returns what the listeners logged.
    ExpectRegistryContract({"monitor processing", [&](int k) { return mon.SetVlParCallback(tagged(k)); },
                            [&](int64_t h) { return mon.ReleaseVlParCallback(static_cast<uint32_t>(h)); },
                            [&] {
                                // Store only: every listener hears it.
                                tagged.log.clear();
                                // The value alternates between two levels, so each trigger is a
                                // real change. Writing the same value again would return
                                // PR_UNCHANGED with no notification.
                                fLevel = fLevel == -11.5f ? -12.5f : -11.5f;
                                EXPECT_EQ(mon.SetParam(i, fLevel, nullptr, 0, false, false, 0, true, false),
                                          PR_DONE);
                                return tagged.log;
                            }});
}

// A profile with a speaker set and monitors, for the rows that depend on groups.
class MonProcWithGroups : public CProfileFixtureBase, public testing::Test {
protected:
    // Creates a monitor group with the given number and mode, then adds each set as a group
    // element in order.
    uint32_t AddMonitor(uint32_t num, std::vector<uint32_t> sets, uint32_t mode = GROUP_MODE_MONITOR)
    {
        const uint32_t id =
            Groups().AddGroup(L"Monitor", GROUP_TYPE_MONITOR, 0, 0, mode, static_cast<int32_t>(num), false);
        for (uint32_t s : sets) {
            GROUP_ELEM e;
            e.kind = ELEM_KIND_GROUP;
            e.ref = s;
            Groups().AddElement(id, &e, false);
        }
        return id;
    }
    uint32_t AddSet(uint32_t fmt, uint32_t type = GROUP_TYPE_OUTPUT_SET)
    {
        // Sets get number -1. Only monitors carry a number here.
        return Groups().AddGroup(L"Set", type, fmt, 0, 0, -1, false);
    }
};

TEST_F(MonProcWithGroups, ReferenceLock_LevelReadsZeroAndReturnsWhenUnlocked)
{
    const uint32_t set = AddSet(FORMAT_STEREO);
    AddMonitor(3, {set});
    // Monitor rows are addressed by the monitor number as the channel, here 3.
    const uint32_t level = Index(kPidMonSpeakerLevel, 3);
    const uint32_t lock = Index(kPidMonReferenceLock, 3);

    Mon().SetParam(level, -10.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(level), -10.0f);
    // Locking first brings the level to 0 dB.
    Mon().SetParam(lock, 1.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(level), 0.0f);

    // While locked, a level write is reported as having no effect. It is still stored, and it
    // comes back on unlock.
    EXPECT_EQ(Mon().CheckCaps(level, -6.0f, 0), PR_NO_EFFECT_PARAM);
    Mon().SetParam(level, -6.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(level), 0.0f);  // stored, but locked

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    Mon().SetParam(lock, 0.0f, nullptr, 0, false, false, 0, false, false);
    // Unlocking sends a caps notification for the level row before the stored -6 reads back.
    EXPECT_TRUE(rec.Heard(PCR_CAPS, level));
    EXPECT_EQ(Read(level), -6.0f);
}

TEST_F(MonProcWithGroups, MonitorRows_NotPresentWithoutAMonitorGroup)
{
    // Channel 2 has no monitor yet, so the level row is not present.
    const uint32_t level = Index(kPidMonSpeakerLevel, 2);
    EXPECT_EQ(Mon().CheckCaps(level, 0.0f, 0), PR_NOT_PRESENT);
    const uint32_t set = AddSet(FORMAT_STEREO);
    const uint32_t mon = AddMonitor(2, {set});
    EXPECT_EQ(Mon().CheckCaps(Index(kPidMonDimSpeakers, 2), 1.0f, 0), PR_DONE);

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    ASSERT_EQ(Groups().RemoveGroup(mon, false), VL_OK);
    // Removing the monitor sends caps notifications for the level, dim and mute rows of channel 2,
    // and each row stops being present.
    for (uint32_t id : {kPidMonSpeakerLevel, kPidMonDimSpeakers, kPidMonMuteSpeakers}) {
        EXPECT_TRUE(rec.Heard(PCR_CAPS, Index(id, 2))) << std::hex << id;
        EXPECT_FALSE(Mon().IsPresent(Index(id, 2)));
    }
    EXPECT_EQ(Mon().CheckCaps(level, 0.0f, 0), PR_NOT_PRESENT);
}

TEST_F(MonProcWithGroups, EuConOutput_BelongsToOneMonitorAtATime)
{
    const uint32_t m0 = Index(kPidMonEuConMode, 0);
    const uint32_t m1 = Index(kPidMonEuConMode, 1);
    Mon().SetParam(m0, 2.0f, nullptr, 0, false, false, 0, false, false);
    Mon().SetParam(m1, 2.0f, nullptr, 0, false, false, 0, false, false);
    // Giving monitor 1 the output 2 that monitor 0 held takes it away: monitor 0 falls back to 0.
    EXPECT_EQ(Read(m0), 0.0f);
    EXPECT_EQ(Read(m1), 2.0f);
    Mon().SetParam(m0, 3.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(m1), 2.0f);  // a different output leaves the other monitor alone
}

TEST_F(MonProcWithGroups, MonitorGroup_OneActiveElementAndItStays)
{
    const uint32_t a = AddSet(FORMAT_STEREO);
    const uint32_t b = AddSet(FORMAT_STEREO);
    const uint32_t mon = AddMonitor(0, {a, b});
    const uint32_t actA = ElemIndex(mon, 0, ELEM_PAR_ACTIVE);
    const uint32_t actB = ElemIndex(mon, 1, ELEM_PAR_ACTIVE);
    // In monitor mode, only the first element starts active.
    EXPECT_EQ(Read(actA), 1.0f);
    EXPECT_EQ(Read(actB), 0.0f);

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    // Activating B switches A off, and listeners hear A's value change.
    Mon().SetParam(actB, 1.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(actA), 0.0f);
    EXPECT_EQ(Read(actB), 1.0f);
    EXPECT_TRUE(rec.Heard(PCR_VALUE, actA));

    // The only active element cannot be switched off. The write reports no change and B stays on.
    EXPECT_EQ(Mon().SetParam(actB, 0.0f, nullptr, 0, false, false, 0, false, false), PR_UNCHANGED);
    EXPECT_EQ(Read(actB), 1.0f);
}

TEST_F(MonProcWithGroups, ModeBecomesMonitor_FirstActiveElementWins)
{
    const uint32_t s = AddSet(FORMAT_STEREO);
    const uint32_t t = AddSet(FORMAT_STEREO);
    const uint32_t u = AddSet(FORMAT_STEREO);
    const uint32_t mon = AddMonitor(1, {s, t, u}, GROUP_MODE_NONE);
    // In GROUP_MODE_NONE several elements can be active at once: 0 by default and 2 set here.
    Mon().SetParam(ElemIndex(mon, 2, ELEM_PAR_ACTIVE), 1.0f, nullptr, 0, false, false, 0, false, false);
    ASSERT_EQ(Read(ElemIndex(mon, 0, ELEM_PAR_ACTIVE)), 1.0f);
    ASSERT_EQ(Read(ElemIndex(mon, 2, ELEM_PAR_ACTIVE)), 1.0f);

    // Switching to monitor mode keeps the first active element, 0, and clears the rest.
    Groups().SetGroupMode(mon, GROUP_MODE_MONITOR, false);
    EXPECT_EQ(Read(ElemIndex(mon, 0, ELEM_PAR_ACTIVE)), 1.0f);
    EXPECT_EQ(Read(ElemIndex(mon, 1, ELEM_PAR_ACTIVE)), 0.0f);
    EXPECT_EQ(Read(ElemIndex(mon, 2, ELEM_PAR_ACTIVE)), 0.0f);
}

TEST_F(MonProcWithGroups, EqBands_TypeLimitsAndSlopeReadback)
{
    const uint32_t set = AddSet(FORMAT_STEREO);
    // Each explicit band number is returned as the band added.
    for (int32_t band : {0, 1, 2, 3})
        ASSERT_EQ(Groups().AddXpoint(set, 0, band), static_cast<uint32_t>(band));
    auto idx = [&](uint32_t id, uint32_t band) { return Index(id, EqChannel(set, band, 0)); };

    // Defaults: band 0 type 32 at 80 Hz, band 1 type 40, user band 2 type 8.
    EXPECT_EQ(Read(idx(kPidMonEqType, 0)), 32.0f);
    EXPECT_EQ(Read(idx(kPidMonEqType, 1)), 40.0f);
    EXPECT_EQ(Read(idx(kPidMonEqFrequency, 0)), 80.0f);
    EXPECT_EQ(Read(idx(kPidMonEqType, 2)), 8.0f);

    // Band 0 is a low pass: a parametric type has no effect there, but is stored.
    EXPECT_EQ(Mon().CheckCaps(idx(kPidMonEqType, 0), 8.0f, 0), PR_NO_EFFECT_PARAM);
    Mon().SetParam(idx(kPidMonEqType, 0), 8.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(idx(kPidMonEqType, 0)), 8.0f);

    struct CASE {
        uint32_t id;
        uint32_t band;
        float value;
        PARAM_RESULT result;
    };
    // 9 falls between the allowed types and 0 is none of them. 25000 Hz is beyond the frequency
    // range of a user band.
    const CASE aRefused[] = {
        {kPidMonEqType, 2, 9.0f, PR_BAD_ENUM},  // between the filter types
        {kPidMonEqType, 2, 0.0f, PR_BAD_ENUM},
        {kPidMonEqFrequency, 2, 25000.0f, PR_OUT_OF_RANGE},
    };
    for (const CASE& c : aRefused)
        EXPECT_EQ(Mon().SetParam(idx(c.id, c.band), c.value, nullptr, 0, false, false, 0, false, false),
                  c.result);

    // A Butterworth user band keeps any slope; band 0 reads in 12 dB steps.
    Mon().SetParam(idx(kPidMonEqType, 3), 32.0f, nullptr, 0, false, false, 0, false, false);
    Mon().SetParam(idx(kPidMonEqSlope, 3), 18.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(idx(kPidMonEqSlope, 3)), 18.0f);
    // Band 0's slope of 18 reads back as 24, the next 12 dB step above it.
    Mon().SetParam(idx(kPidMonEqType, 0), 34.0f, nullptr, 0, false, false, 0, false, false);
    Mon().SetParam(idx(kPidMonEqSlope, 0), 18.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(idx(kPidMonEqSlope, 0)), 24.0f);
    // Q follows the type: only shelving and parametric bands use it.
    EXPECT_EQ(Mon().CheckCaps(idx(kPidMonEqQ, 3), 1.0f, 0), PR_NO_EFFECT_PARAM);
    EXPECT_EQ(Mon().CheckCaps(idx(kPidMonEqQ, 2), 1.0f, 0), PR_DONE);
}

TEST_F(MonProcWithGroups, EqType_ToLinkwitzRiley_ResetsAnUnusableSlope)
{
    const uint32_t set = AddSet(FORMAT_STEREO);
    // Band 2 is added on element 1. The band and element then go into EqChannel in that order.
    ASSERT_EQ(Groups().AddXpoint(set, 1, 2), 2u);
    const uint32_t type = Index(kPidMonEqType, EqChannel(set, 2, 1));
    const uint32_t slope = Index(kPidMonEqSlope, EqChannel(set, 2, 1));
    // Parametric band: the slope has no effect, a stored 18 stays as it is.
    Mon().SetParam(slope, 18.0f, nullptr, 0, true, false, 0, false, false);
    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    // Type 42 cannot use the stored 18. The slope row gets a caps notification and reads 24.
    Mon().SetParam(type, 42.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_TRUE(rec.Heard(PCR_CAPS, slope));
    EXPECT_EQ(Read(slope), 24.0f);
}

TEST_F(MonProcWithGroups, AddXpoint_NextFreeAndUpperBound)
{
    const uint32_t set = AddSet(FORMAT_STEREO);
    for (int32_t band : {0, 1, 2})
        Groups().AddXpoint(set, 1, band);
    const uint32_t before = Mon().GetNumberParams();
    // After bands 0 to 2, -1 gives 3. Asking for 3 again returns 3 without adding rows, so the row
    // count grows by one band's six rows only.
    EXPECT_EQ(Groups().AddXpoint(set, 1, -1), 3u);
    EXPECT_EQ(Groups().AddXpoint(set, 1, 3), 3u);
    EXPECT_EQ(Mon().GetNumberParams(), before + 6);  // band 3 once
    // Band 18 is above the upper bound. A stereo set has no element 2.
    EXPECT_EQ(Groups().AddXpoint(set, 1, 18), VL_INVALID_ID);
    EXPECT_EQ(Groups().AddXpoint(set, 2, 0), VL_INVALID_ID);  // no element 2
    bool b0 = false, b1 = false;
    // The two flags report that bands 0 and 1 exist. The count covers all four bands.
    EXPECT_EQ(Groups().GetXpointCount(set, 1, &b0, &b1), 4u);
    EXPECT_TRUE(b0 && b1);
    uint32_t count = 0;
    XPOINT_DESC* list = Groups().GetXpointList(set, 1, &count);
    // The list has two entries for the four bands. Its second entry carries type 8, the type band
    // 2 also starts with.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0].ids[0], kPidMonEqActive);
    EXPECT_EQ(list[1].ids[1], kPidMonEqType);
    EXPECT_EQ(list[1].values[1], 8.0f);
    // The list array belongs to the caller and is freed with delete[].
    delete[] list;
}

TEST_F(MonProcWithGroups, RemoveBand_RenumbersTheHigherBands)
{
    const uint32_t set = AddSet(FORMAT_STEREO);
    for (int32_t band : {2, 3, 4})
        Groups().AddXpoint(set, 0, band);
    const uint32_t freq4 = Index(kPidMonEqFrequency, EqChannel(set, 4, 0));
    Mon().SetParam(freq4, 4000.0f, nullptr, 0, false, false, 0, false, false);
    // Removing band 2 moves band 4 down to 3 with its 4000 Hz. Band 4's channel is no longer
    // found.
    ASSERT_EQ(Groups().RemoveXpoint(set, 0, 2), VL_OK);
    EXPECT_EQ(Read(Index(kPidMonEqFrequency, EqChannel(set, 3, 0))), 4000.0f);
    uint32_t i = 0;
    EXPECT_EQ(Mon().GetParamIndex(kPidMonEqActive, EqChannel(set, 4, 0), &i), PR_NOT_FOUND);
    EXPECT_EQ(Groups().GetXpointCount(set, 0, nullptr, nullptr), 2u);
    // Element -1 is refused with VL_E_FAIL.
    EXPECT_EQ(Groups().RemoveXpoint(set, -1, 2), VL_E_FAIL);
}

TEST_F(MonProcWithGroups, LowPassBand_OfATwoLfeFormat_AddsBassManagement)
{
    const uint32_t roles[4] = {0x100, 0x200, 0x600, 0x601};
    const uint32_t fmt = Groups().AddFormat(4, L"2.2", roles);
    ASSERT_NE(fmt, VL_INVALID_ID);
    const uint32_t set = AddSet(fmt);
    const uint32_t before = Mon().GetNumberParams();
    ASSERT_EQ(Groups().AddXpoint(set, 0, 0), 0u);
    // Band 0 brings more than its own six rows. A bass-management level turns up on band 1's
    // channel, plus a group switch on channel set << 16.
    EXPECT_EQ(Mon().GetNumberParams(), before + 6 + 6 + 1);
    uint32_t i = 0;
    EXPECT_EQ(Mon().GetParamIndex(kPidMonBassMngtLevel, EqChannel(set, 1, 0), &i), PR_DONE);
    EXPECT_EQ(Mon().GetParamIndex(kPidMonGroupBassMngtActive, set << 16, &i), PR_DONE);
    // Band 1 of an LFE channel starts off.
    ASSERT_EQ(Groups().AddXpoint(set, 3, 1), 1u);
    EXPECT_EQ(Read(Index(kPidMonEqActive, EqChannel(set, 1, 3))), 0.0f);
    // Without band 0 anywhere the group switch goes.
    ASSERT_EQ(Groups().RemoveXpoint(set, 0, 0), VL_OK);
    EXPECT_EQ(Mon().GetParamIndex(kPidMonGroupBassMngtActive, set << 16, &i), PR_NOT_FOUND);
}

TEST_F(MonProcWithGroups, FormatWithoutLfe_RemovesHighAndLowPassBands)
{
    const uint32_t set = AddSet(33);  // 2.1
    ASSERT_EQ(Groups().AddXpoint(set, 0, 0), 0u);
    ASSERT_EQ(Groups().AddXpoint(set, 0, 1), 1u);
    ASSERT_EQ(Groups().AddXpoint(set, 0, -1), 2u);
    // Changing 2.1 to stereo removes both crossover bands, so the user band is the only one left.
    ASSERT_EQ(Groups().SetGroupFormat(set, FORMAT_STEREO, 0, false), VL_OK);
    bool b0 = true;
    bool b1 = true;
    EXPECT_EQ(Groups().GetXpointCount(set, 0, &b0, &b1), 1u);
    EXPECT_FALSE(b0);
    EXPECT_FALSE(b1);
    uint32_t i = 0;
    // The bass-management rows go with band 0, while the user band's rows stay.
    EXPECT_EQ(Mon().GetParamIndex(kPidMonBassMngtActive, EqChannel(set, 0, 0), &i), PR_NOT_FOUND);
    EXPECT_EQ(Mon().GetParamIndex(kPidMonGroupBassMngtActive, set << 16, &i), PR_NOT_FOUND);
    EXPECT_EQ(Mon().GetParamIndex(kPidMonEqActive, EqChannel(set, 2, 0), &i), PR_DONE);
}

TEST_F(MonProcWithGroups, RetiredElementRows_AnswerBadIndexAndSlotsAreReused)
{
    const uint32_t set = Groups().AddGroup(L"Multi", GROUP_TYPE_OUTPUT_SET, FORMAT_MULTI, 0, 0, -1, false);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_CHANNEL;
    e.ref = 5;
    // A channel element in a FORMAT_MULTI set. AddElement returns the new element count, 1.
    ASSERT_EQ(Groups().AddElement(set, &e, false), 1u);
    const uint32_t level = ElemIndex(set, 0, ELEM_PAR_LEVEL);
    const uint32_t channel = ElemChannel(set, 0);
    ASSERT_EQ(Index(kPidMonElementLevel, channel), level);

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    ASSERT_EQ(Groups().RemoveElementAt(set, 0, false), VL_OK);
    // Removing the element sends a caps notification for its level row.
    EXPECT_TRUE(rec.Heard(PCR_CAPS, level));
    uint32_t i = 0;
    EXPECT_EQ(Mon().GetParamIndex(kPidMonElementLevel, channel, &i), PR_NOT_FOUND);
    // A failed lookup writes the row count into the index, as in the fixed table.
    EXPECT_EQ(i, Mon().GetNumberParams());
    float v = 0.0f;
    PARAM_DEF def;
    EXPECT_EQ(Mon().GetParam(level, &v, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(Mon().GetParamDef(level, &def), PR_BAD_INDEX);
    // The retired row answers PR_BAD_INDEX to every call: read, definition, write and caps check.
    EXPECT_EQ(Mon().SetParam(level, 1.0f, nullptr, 0, false, false, 0, false, false), PR_BAD_INDEX);
    EXPECT_EQ(Mon().CheckCaps(level, 1.0f, 0), PR_BAD_INDEX);

    // The next element takes the freed slots in the same order.
    const uint32_t count = Mon().GetNumberParams();
    ASSERT_EQ(Groups().AddElement(set, &e, false), 1u);
    // The new element reuses the freed rows, so the row count does not grow, and its level row
    // sits where the old one was.
    EXPECT_EQ(Mon().GetNumberParams(), count);
    EXPECT_EQ(ElemIndex(set, 0, ELEM_PAR_LEVEL), level);
}

// Rows are placed in the first free entries from the start, else appended; renumbered
// elements are found under their new channels, retired ones no more.
TEST_F(MonProcWithGroups, FreedRowsReusedInOrder_RenumberedRowsFoundByTheirNewChannel)
{
    const uint32_t set = Groups().AddGroup(L"Multi", GROUP_TYPE_OUTPUT_SET, FORMAT_MULTI, 0, 0, -1, false);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_CHANNEL;
    for (uint32_t c : {5u, 6u, 7u}) {
        e.ref = c;
        Groups().AddElement(set, &e, false);
    }
    std::vector<uint32_t> first, third;
    // Rows of the first and third elements are kept for comparison after the removal.
    for (uint32_t k = 0; k < ELEM_PAR_COUNT; ++k) {
        first.push_back(ElemIndex(set, 0, k));
        third.push_back(ElemIndex(set, 2, k));
    }
    const uint32_t count = Mon().GetNumberParams();
    ASSERT_EQ(Groups().RemoveElementAt(set, 0, false), VL_OK);
    // The third element is the second now, its rows where they were.
    EXPECT_EQ(Index(kPidMonElementLevel, ElemChannel(set, 1)), third[ELEM_PAR_LEVEL]);
    uint32_t i = 0;
    // After the removal only two elements are left, so element 2's channel has no row.
    EXPECT_EQ(Mon().GetParamIndex(kPidMonElementLevel, ElemChannel(set, 2), &i), PR_NOT_FOUND);
    for (uint32_t c : {8u, 9u}) {
        e.ref = c;
        // The first new element fills the first element's freed rows. The second is appended from
        // the old count.
        Groups().AddElement(set, &e, false);
    }
    for (uint32_t k = 0; k < ELEM_PAR_COUNT; ++k) {
        EXPECT_EQ(ElemIndex(set, 2, k), first[k]) << k;
        EXPECT_EQ(ElemIndex(set, 3, k), count + k) << k;
    }
    EXPECT_EQ(Index(kPidMonElementLevel, ElemChannel(set, 2)), first[ELEM_PAR_LEVEL]);
    EXPECT_EQ(Index(kPidMonElementLevel, ElemChannel(set, 3)), count + ELEM_PAR_LEVEL);
    EXPECT_EQ(Mon().GetNumberParams(), count + ELEM_PAR_COUNT);
}

TEST_F(MonProcWithGroups, SourcesElements_SecondStartsInactive_PanOnlyForMono)
{
    const uint32_t mono = AddSet(FORMAT_MONO, GROUP_TYPE_INPUT_SET);
    const uint32_t stereo = AddSet(FORMAT_STEREO, GROUP_TYPE_INPUT_SET);
    // A Sources group in summed mode with a mono and a stereo input set.
    const uint32_t src = Groups().AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, 0, GROUP_MODE_SUMMED, 0, false);
    for (uint32_t ref : {mono, stereo}) {
        GROUP_ELEM e;
        e.kind = ELEM_KIND_GROUP;
        e.ref = ref;
        Groups().AddElement(src, &e, false);
    }
    EXPECT_EQ(Read(ElemIndex(src, 0, ELEM_PAR_ACTIVE)), 1.0f);
    // Only the first element starts active. Pan is present only for the mono set.
    EXPECT_EQ(Read(ElemIndex(src, 1, ELEM_PAR_ACTIVE)), 0.0f);
    const uint32_t pan0 = ElemIndex(src, 0, ELEM_PAR_PAN);
    EXPECT_TRUE(Mon().IsPresent(pan0));
    EXPECT_FALSE(Mon().IsPresent(ElemIndex(src, 1, ELEM_PAR_PAN)));
    EXPECT_EQ(Read(Index(kPidMonSourcesSummed, 0)), 1.0f);

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    // Making the mono set stereo sends a caps notification for its pan row, which is then not
    // present.
    Groups().SetGroupFormat(mono, FORMAT_STEREO, 0, false);
    EXPECT_TRUE(rec.Heard(PCR_CAPS, pan0));
    EXPECT_EQ(Mon().CheckCaps(pan0, 0.0f, 0), PR_NOT_PRESENT);

    // "Sources Summed" and the Sources group mode follow each other.
    Mon().SetParam(Index(kPidMonSourcesSummed, 0), 0.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Groups().GetGroup(src, nullptr)->mode, GROUP_MODE_SWITCHED);
}

TEST_F(MonProcWithGroups, CueMonitorAsSource_OnlyForAMasterMonitor)
{
    const uint32_t set = AddSet(FORMAT_STEREO);
    AddMonitor(0, {set});
    // Monitor 1 becomes an element of the Sources group below.
    const uint32_t cue = AddMonitor(1, {AddSet(FORMAT_STEREO)});
    const uint32_t src =
        Groups().AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, 0, GROUP_MODE_SWITCHED, 0, false);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_GROUP;
    e.ref = cue;
    Groups().AddElement(src, &e, false);
    const uint32_t active = ElemIndex(src, 0, ELEM_PAR_ACTIVE);
    const uint32_t mode0 = Index(kPidMonMonitorMode, 0);

    // Monitor 0 is a cue monitor: another monitor is no source for it.
    EXPECT_EQ(Mon().CheckCaps(active, 1.0f, 0), PR_NO_EFFECT_PARAM);
    EXPECT_EQ(Read(active), 0.0f);

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    // Mode 1 makes monitor 0 a master monitor. The element then sends a caps notification, becomes
    // usable, and, as the only element, reads active.
    Mon().SetParam(mode0, 1.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_TRUE(rec.Heard(PCR_CAPS, active));
    EXPECT_EQ(Mon().CheckCaps(active, 1.0f, 0), PR_DONE);
    EXPECT_EQ(Read(active), 1.0f);
    // A master monitor is no source either.
    Mon().SetParam(Index(kPidMonMonitorMode, 1), 1.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Read(active), 0.0f);
}

TEST_F(MonProcWithGroups, SoloAndPan_OnlyWhileSourcesAreSummed)
{
    const uint32_t mono = AddSet(FORMAT_MONO, GROUP_TYPE_INPUT_SET);
    const uint32_t src =
        Groups().AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, 0, GROUP_MODE_SWITCHED, 0, false);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_GROUP;
    e.ref = mono;
    Groups().AddElement(src, &e, false);
    const uint32_t solo = ElemIndex(src, 0, ELEM_PAR_SOLO);
    const uint32_t pan = ElemIndex(src, 0, ELEM_PAR_PAN);
    // In switched mode, pan is stored but reads 0, and solo has no effect.
    Mon().SetParam(pan, 40.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(Mon().CheckCaps(solo, 1.0f, 0), PR_NO_EFFECT_PARAM);
    EXPECT_EQ(Read(pan), 0.0f);

    CParRecorder rec;
    Mon().SetVlParCallback(&rec);
    // Summed mode sends caps notifications for solo and pan. The stored pan of 40 then reads back,
    // and Sources Summed reads 1.
    Groups().SetGroupMode(src, GROUP_MODE_SUMMED, false);
    EXPECT_TRUE(rec.Heard(PCR_CAPS, solo));
    EXPECT_TRUE(rec.Heard(PCR_CAPS, pan));
    EXPECT_EQ(Mon().CheckCaps(solo, 1.0f, 0), PR_DONE);
    EXPECT_EQ(Read(pan), 40.0f);
    EXPECT_EQ(Read(Index(kPidMonSourcesSummed, 0)), 1.0f);
}

TEST_F(MonProcWithGroups, SwitchingOffWithReset_ReturnsRowsToDefaults)
{
    // A KALO unit with serial 555 is registered as connected and ready, so SetMainUnit can find it
    // by that key.
    auto pUnit = MakeUnit(L"555", L"KALO", 3);
    SDevInfo* dev = m_Invent.AddDevice(L"555", L"KALO", 3, L"unit");
    dev->connected = true;
    m_Invent.AddUnit(L"555", VL_STATUS_READY, pUnit.get());
    std::wstring key = L"555";
    ASSERT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    const uint32_t tb = Index(kPidMonTBackLevel, 0);
    EXPECT_EQ(Mon().SetParam(tb, -30.0f, nullptr, 0, false, false, 0, false, false), PR_DONE);
    // Switching off without reset keeps the TBack level at -30.
    m_pProf->EnableMonitor(0, false, false);
    EXPECT_EQ(Read(tb), -30.0f);
    m_pProf->EnableMonitor(0, true, false);
    // Switching off with the third argument true returns the row to -20.
    m_pProf->EnableMonitor(0, false, true);
    EXPECT_EQ(Read(tb), -20.0f);
    m_pProf.reset();  // before the unit goes
}

}  // namespace
