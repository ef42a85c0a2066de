// Speaker groups and elements: IDs, numbers, format changes and what the listeners are told.
#include <gtest/gtest.h>

#include "tests/profile/ProfileTestSupport.h"
#include "tests/support/RegistryContract.h"

namespace {

// Exercises the group model through the fixture's Groups() and Mon(): groups are made with
// AddGroup or AddGroupDef, filled with elements that are channels or references to other groups,
// renumbered, reformatted and removed, and each test checks the model afterwards together with the
// notices the recorder m_Rec collected. Most tests clear m_Rec.m_vEvents just before the step
// under test, so only that step's notices are compared. Parameter indices held by elements are
// read back through Mon(), and a removed row shows as GetParam answering PR_BAD_INDEX. Add, Ref
// and Count wrap the calls the tests repeat.
class Groups_ : public CProfileFixtureBase, public testing::Test {
protected:
    // Adds a group named G with no output format; num -1 asks for the first free number of that
    // type, and VL_INVALID_ID comes back when none can be given.
    uint32_t Add(uint32_t type, uint32_t fmt = 0, int32_t num = -1, uint32_t mode = 0, bool silent = false)
    {
        return Groups().AddGroup(L"G", type, fmt, 0, mode, num, silent);
    }
    // Appends a reference to group set in container; the AddElement result is dropped, so a
    // refused reference goes unnoticed here.
    void Ref(uint32_t container, uint32_t set, bool silent = false)
    {
        GROUP_ELEM e;
        e.kind = ELEM_KIND_GROUP;
        e.ref = set;
        Groups().AddElement(container, &e, silent);
    }
    // Only the count is used; the list GetGroupList returns is ignored.
    uint32_t Count()
    {
        uint32_t n = 0;
        Groups().GetGroupList(&n);
        return n;
    }
};

TEST_F(Groups_, Talkback_AlwaysThereAndAddedOnce)
{
    // A fresh profile holds exactly one group, the talkback input, at index 0 of the list.
    ASSERT_EQ(Count(), 1u);
    GROUP_DEF* tb = Groups().GetGroupList(nullptr)[0];
    EXPECT_EQ(tb->type, GROUP_TYPE_TALKBACK);
    EXPECT_EQ(tb->fmtIn, FORMAT_MULTI);
    EXPECT_EQ(*tb->name, L"Talk back input");
    EXPECT_EQ(Mon().TalkbackGroup(), static_cast<int32_t>(tb->grID));
    // Asking for a second talkback returns the existing ID instead of adding a group, on every
    // try.
    EXPECT_EQ(Add(GROUP_TYPE_TALKBACK, FORMAT_MULTI), tb->grID);
    EXPECT_EQ(Add(GROUP_TYPE_TALKBACK, FORMAT_MULTI), tb->grID);
    EXPECT_EQ(Count(), 1u);
}

TEST_F(Groups_, FreeNumbers_FourthMonitorGetsThree_SeventeenthNone)
{
    // Monitors take numbers 0 to 15 in order of creation; after that both a free-number request
    // and an explicit 16 are refused.
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t id = Add(GROUP_TYPE_MONITOR, 0, -1, GROUP_MODE_MONITOR);
        ASSERT_NE(id, VL_INVALID_ID);
        EXPECT_EQ(Groups().GetGroup(id, nullptr)->num, k);
    }
    EXPECT_EQ(Add(GROUP_TYPE_MONITOR, 0, -1), VL_INVALID_ID);
    EXPECT_EQ(Add(GROUP_TYPE_MONITOR, 0, 16), VL_INVALID_ID);
    // Other container types have numbers of their own.
    EXPECT_EQ(Groups().GetGroup(Add(GROUP_TYPE_METERS, 0, -1), nullptr)->num, 0u);
    // 16 monitors, one meter container and the talkback make 18; the two refused adds left nothing
    // behind.
    EXPECT_EQ(Count(), 18u);
}

TEST_F(Groups_, SetGroupNum_TakesTheNumberFromOthersOfTheType)
{
    const uint32_t a = Add(GROUP_TYPE_MONITOR, 0, 3);
    const uint32_t b = Add(GROUP_TYPE_MONITOR, 0, 5);
    const uint32_t meters = Add(GROUP_TYPE_METERS, 0, 3);
    m_Rec.m_vEvents.clear();
    // Giving b the number 3 takes it from a, which ends with 0; the meter container with number 3
    // is of another type and keeps it. Both monitors are notified, a before b.
    ASSERT_EQ(Groups().SetGroupNum(b, 3), VL_OK);
    EXPECT_EQ(Groups().GetGroup(a, nullptr)->num, 0u);
    EXPECT_EQ(Groups().GetGroup(b, nullptr)->num, 3u);
    EXPECT_EQ(Groups().GetGroup(meters, nullptr)->num, 3u);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(2, a), GroupEvent(2, b)}));
    // An unknown group ID fails.
    EXPECT_EQ(Groups().SetGroupNum(999, 1), VL_E_FAIL);
}

TEST_F(Groups_, GroupIds_NeverRepeatWhileAGroupLives)
{
    // keep and the talkback stay alive while 70000 groups are added and removed one at a time, so
    // the ID counter wraps past 65535; every new ID must stay in 1..65535 and avoid both live IDs.
    const uint32_t keep = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t tb = Groups().GetGroupList(nullptr)[0]->grID;
    // Run the counter round past 65535: no new ID equals a live group's.
    for (uint32_t k = 0; k < 70000; ++k) {
        const uint32_t id = Add(GROUP_TYPE_INPUT_SET);
        ASSERT_NE(id, VL_INVALID_ID);
        ASSERT_NE(id, keep);
        ASSERT_NE(id, tb);
        ASSERT_NE(id, 0u);
        ASSERT_LE(id, 65535u);
        ASSERT_EQ(Groups().RemoveGroup(id, true), VL_OK);
    }
    GROUP_DEF* kept = Groups().GetGroup(keep, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->fmtIn, FORMAT_STEREO);
}

TEST_F(Groups_, StereoTo51AndBack_KeepsTwoDropsFourWithTheirRows)
{
    const uint32_t set = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    GROUP_DEF* g = Groups().GetGroup(set, nullptr);
    // Written directly into the element so the format change below can be seen to keep it.
    g->elems[0].kind = ELEM_KIND_CHANNEL;
    g->elems[0].ref = 17;
    const uint32_t level0 = g->elems[0].aParIdx[ELEM_PAR_LEVEL];
    Mon().SetParam(level0, -4.0f, nullptr, 0, false, false, 0, false, false);

    m_Rec.m_vEvents.clear();
    // Stereo to 80, 5.1: the two existing elements keep place, reference and level parameter, four
    // empty ones are appended with rows of their own, and one notice goes out.
    ASSERT_EQ(Groups().SetGroupFormat(set, 80, 0, false), VL_OK);
    g = Groups().GetGroup(set, nullptr);
    ASSERT_EQ(g->numElems, 6u);
    EXPECT_EQ(g->elems[0].ref, 17u);
    EXPECT_EQ(g->elems[0].aParIdx[ELEM_PAR_LEVEL], level0);
    EXPECT_EQ(Read(level0), -4.0f);
    for (uint32_t e = 2; e < 6; ++e) {
        EXPECT_EQ(g->elems[e].kind, ELEM_KIND_EMPTY);
        EXPECT_EQ(g->elems[e].state & 0xFF, 1u);  // rows made for the new elements
    }
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(132, set)}));

    // Rows and bands of elements 2..5 must go with them.
    std::vector<uint32_t> vDropped;
    for (uint32_t e = 2; e < 6; ++e) {
        // A crosspoint on each new element, so dropping the elements must also drop their
        // crosspoints.
        Groups().AddXpoint(set, e, 2);
        for (uint32_t p = 0; p < ELEM_PAR_COUNT; ++p)
            vDropped.push_back(g->elems[e].aParIdx[p]);
    }
    m_Rec.m_vEvents.clear();
    // Back to stereo: elements 2..5 go with all their parameter rows and crosspoints, while
    // element 0 keeps its level of -4.
    ASSERT_EQ(Groups().SetGroupFormat(set, FORMAT_STEREO, 0, false), VL_OK);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(132, set)}));
    g = Groups().GetGroup(set, nullptr);
    EXPECT_EQ(g->numElems, 2u);
    EXPECT_EQ(Read(level0), -4.0f);
    float v = 0.0f;
    for (uint32_t i : vDropped)
        EXPECT_EQ(Mon().GetParam(i, &v, nullptr), PR_BAD_INDEX) << i;
    for (uint32_t e = 2; e < 6; ++e)
        EXPECT_EQ(Groups().GetXpointCount(set, e, nullptr, nullptr), 0u) << e;
    // Same formats again: nothing happens.
    m_Rec.m_vEvents.clear();
    EXPECT_EQ(Groups().SetGroupFormat(set, FORMAT_STEREO, 0, false), VL_OK);
    EXPECT_TRUE(m_Rec.m_vEvents.empty());
}

TEST_F(Groups_, RemovingAMonitor_RemovesItsContainersNotItsSets)
{
    const uint32_t set = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t in = Add(GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 2, GROUP_MODE_MONITOR);
    const uint32_t src = Add(GROUP_TYPE_SOURCES, 0, 2, GROUP_MODE_SWITCHED);
    const uint32_t met = Add(GROUP_TYPE_METERS, 0, 2, GROUP_MODE_METERS);
    const uint32_t fold = Add(GROUP_TYPE_FOLDDOWNS, 0, 2, GROUP_MODE_SWITCHED);
    const uint32_t otherSrc = Add(GROUP_TYPE_SOURCES, 0, 1, GROUP_MODE_SWITCHED);
    Ref(mon, set);
    Ref(src, in);
    Ref(met, set);
    // A delay of 12 on monitor number 2, so that removing the monitor can be seen to reset that
    // number's rows.
    Mon().SetParam(Index(kPidMonDelayTime, 2), 12.0f, nullptr, 0, false, false, 0, false, false);

    // Removing monitor 2 also removes the sources, meters and fold-downs containers of number 2; a
    // container of another number and the sets they referenced stay.
    ASSERT_EQ(Groups().RemoveGroup(mon, false), VL_OK);
    for (uint32_t gone : {mon, src, met, fold})
        EXPECT_EQ(Groups().GetGroup(gone, nullptr), nullptr) << gone;
    for (uint32_t kept : {set, in, otherSrc})
        EXPECT_NE(Groups().GetGroup(kept, nullptr), nullptr) << kept;
    EXPECT_EQ(Read(Index(kPidMonDelayTime, 2)), 0.0f);  // the number's rows start afresh
    EXPECT_EQ(Mon().MonitorGroup(2), -1);
    EXPECT_EQ(Mon().SourcesGroup(2), -1);
}

TEST_F(Groups_, RemovingASet_RemovesItsReferences)
{
    const uint32_t a = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t b = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR);
    Ref(mon, a);
    Ref(mon, b);
    m_Rec.m_vEvents.clear();
    // Removing a referenced set strips it from each container first, so the monitor's element
    // notice comes before the set's own removal notice.
    ASSERT_EQ(Groups().RemoveGroup(a, false), VL_OK);
    GROUP_DEF* m = Groups().GetGroup(mon, nullptr);
    ASSERT_EQ(m->numElems, 1u);
    EXPECT_EQ(m->elems[0].ref, b);
    // The monitor keeps a selected set: b becomes active.
    EXPECT_EQ(Read(m->elems[0].aParIdx[ELEM_PAR_ACTIVE]), 1.0f);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(192, mon, 0), GroupEvent(512, a)}));
}

TEST_F(Groups_, SilentEdits_TellNoListener)
{
    // Every call from creation to removal passes silent = true, so not one notice reaches the
    // recorder.
    const uint32_t set = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, -1, 0, true);
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 4, GROUP_MODE_MONITOR, true);
    Ref(mon, set, true);
    Groups().SetGroupFormat(set, 80, 0, true);
    Groups().SetGroupMode(mon, GROUP_MODE_SWITCHED, true);
    Groups().RenameGroup(mon, L"quiet", true);  // no set references a monitor here
    GROUP_ELEM e;
    e.kind = ELEM_KIND_CHANNEL;
    e.ref = 3;
    Groups().SetElement(set, 0, &e, true);
    Groups().RemoveElementAt(mon, 0, true);
    Groups().RemoveGroup(set, true);
    EXPECT_TRUE(m_Rec.m_vEvents.empty());
    // The monitor processing still follows the model.
    EXPECT_EQ(Mon().MonitorGroup(4), static_cast<int32_t>(mon));
    EXPECT_EQ(Mon().CheckCaps(Index(kPidMonSpeakerLevel, 4), 0.0f, 0), PR_NOT_PRESENT);
}

TEST_F(Groups_, NoticesThatAlwaysGoOut)
{
    const uint32_t set = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR);
    Ref(mon, set);
    m_Rec.m_vEvents.clear();

    // Renaming a referenced set notifies its container even with silent = true; the set itself is
    // not told.
    Groups().RenameGroup(set, L"Near field", true);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(64, mon, 0)}));
    EXPECT_EQ(*Groups().GetGroup(set, nullptr)->name, L"Near field");

    m_Rec.m_vEvents.clear();
    // Setting a monitor's number, even to the one it already holds, sends a notice.
    Groups().SetGroupNum(mon, 0);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(2, mon)}));

    m_Rec.m_vEvents.clear();
    GROUP_DEF* def = Groups().NewFoldDown(L"5.1>St", 80, 32);
    ASSERT_NE(def, nullptr);
    // Adding a fold-down definition notifies the new group.
    const uint32_t id = Groups().AddGroupDef(def);
    DeleteGroupDef(def);
    ASSERT_NE(id, VL_INVALID_ID);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(384, id)}));
}

TEST_F(Groups_, Elements_AddSetFindMoveRemove)
{
    const uint32_t a = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t b = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t c = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_MONO);
    const uint32_t met = Add(GROUP_TYPE_METERS, 0, 0, GROUP_MODE_METERS);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_GROUP;
    e.ref = a;
    // AddElement returns the element count after adding, or for a group already held the index
    // where it sits; a null element gives VL_INVALID_ID.
    EXPECT_EQ(Groups().AddElement(met, &e, false), 1u);
    e.ref = b;
    EXPECT_EQ(Groups().AddElement(met, &e, false), 2u);
    e.ref = a;
    EXPECT_EQ(Groups().AddElement(met, &e, false), 0u);  // already there: its index
    e.ref = c;
    EXPECT_EQ(Groups().AddElement(met, &e, false), 3u);
    EXPECT_EQ(Groups().AddElement(met, nullptr, false), VL_INVALID_ID);

    uint32_t index = 0;
    ASSERT_EQ(Groups().FindElement(met, static_cast<int32_t>(c), &index), VL_OK);
    // c was added third, so it sits at index 2.
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(Groups().FindElement(met, 9999, &index), VL_E_INVALIDARG);

    const uint32_t levelC = Groups().GetGroup(met, nullptr)->elems[2].aParIdx[ELEM_PAR_LEVEL];
    m_Rec.m_vEvents.clear();
    // Moving c to index 0 shifts a and b down by one; one notice names the container and c's old
    // index 2.
    ASSERT_EQ(Groups().MoveElement(met, static_cast<int32_t>(c), 0, false), VL_OK);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(192, met, 2)}));
    GROUP_DEF* g = Groups().GetGroup(met, nullptr);
    EXPECT_EQ(g->elems[0].ref, c);
    EXPECT_EQ(g->elems[1].ref, a);
    EXPECT_EQ(g->elems[2].ref, b);
    // Its rows travel and are re-keyed to the new position.
    EXPECT_EQ(g->elems[0].aParIdx[ELEM_PAR_LEVEL], levelC);
    EXPECT_EQ(Index(kPidMonElementLevel, ElemChannel(met, 0)), levelC);
    EXPECT_EQ(Groups().MoveElement(a, 17, 0, false), VL_E_FAIL);  // sets hold no references
    // Index 3 is past the last of three elements.
    EXPECT_EQ(Groups().MoveElement(met, static_cast<int32_t>(c), 3, false), VL_E_INVALIDARG);

    // All elements of a meter container start active; the whole set counts once per element.
    GROUP_ELEM* all = nullptr;
    // GetGroupElems hands over a new[] array the caller deletes; 5 is the two stereo sets' two
    // elements each plus the mono set's one.
    EXPECT_EQ(Groups().GetGroupElems(static_cast<int32_t>(met), &all), 5u);
    delete[] all;

    // Takes out the reference to a, leaving b and c; on a set, which holds no references, the call
    // fails.
    ASSERT_EQ(Groups().RemoveSet(met, static_cast<int32_t>(a), false), VL_OK);
    EXPECT_EQ(Groups().GetGroup(met, nullptr)->numElems, 2u);
    EXPECT_EQ(Groups().RemoveSet(a, 1, false), VL_E_FAIL);
    // With two elements left, 2 and -1 are both out of range.
    EXPECT_EQ(Groups().RemoveElementAt(met, 2, false), VL_E_INVALIDARG);
    EXPECT_EQ(Groups().RemoveElementAt(met, -1, false), VL_E_INVALIDARG);
}

TEST_F(Groups_, MultiSet_SetElementAppendsAndRemoves)
{
    const uint32_t tb = Groups().GetGroupList(nullptr)[0]->grID;
    GROUP_ELEM e;
    e.kind = ELEM_KIND_CHANNEL;
    e.ref = 9;
    // On the talkback group, SetElement at the end appends and returns the new count; at an
    // existing index it changes the element in place.
    EXPECT_EQ(Groups().SetElement(tb, 0, &e, false), 1u);
    e.ref = 10;
    EXPECT_EQ(Groups().SetElement(tb, 1, &e, false), 2u);
    e.ref = 11;
    EXPECT_EQ(Groups().SetElement(tb, 0, &e, false), VL_INVALID_ID);  // changed in place
    EXPECT_EQ(Groups().GetGroup(tb, nullptr)->elems[0].ref, 11u);
    // A channel reference of 0 removes the element, so element 1 moves down to 0; a negative index
    // is refused.
    e.ref = 0;
    Groups().SetElement(tb, 0, &e, false);
    ASSERT_EQ(Groups().GetGroup(tb, nullptr)->numElems, 1u);
    EXPECT_EQ(Groups().GetGroup(tb, nullptr)->elems[0].ref, 10u);
    EXPECT_EQ(Groups().SetElement(tb, -1, &e, false), VL_INVALID_ID);
}

TEST_F(Groups_, FullTable_RefusesWithoutChange)
{
    // Fills the table to GROUP_MAX, the talkback included; then AddGroup, AddGroupDef and a null
    // definition are all refused and the count stays.
    while (Count() < GROUP_MAX)
        ASSERT_NE(Add(GROUP_TYPE_INPUT_SET, FORMAT_MONO), VL_INVALID_ID);
    EXPECT_EQ(Add(GROUP_TYPE_INPUT_SET), VL_INVALID_ID);
    GROUP_DEF def;
    def.type = GROUP_TYPE_OUTPUT_SET;
    EXPECT_EQ(Groups().AddGroupDef(&def), VL_INVALID_ID);
    EXPECT_EQ(Groups().AddGroupDef(nullptr), VL_INVALID_ID);
    EXPECT_EQ(Count(), GROUP_MAX);
}

TEST_F(Groups_, Usage_ChannelsSetsAndAssignability)
{
    const uint32_t set0 = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t loose = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_MONO);
    GROUP_ELEM ch;
    ch.kind = ELEM_KIND_CHANNEL;
    ch.ref = 21;
    Groups().SetElement(set0, 0, &ch, false);
    Groups().SetElement(loose, 0, &ch, false);
    const uint32_t mon0 = Add(GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR);
    const uint32_t mon1 = Add(GROUP_TYPE_MONITOR, 0, 1, GROUP_MODE_MONITOR);
    const uint32_t met1 = Add(GROUP_TYPE_METERS, 0, 1, GROUP_MODE_METERS);
    Ref(mon0, set0);

    uint32_t num = 99;
    // A second argument of 1 asks about a channel, 2 about a group, as the calls below use it.
    EXPECT_TRUE(Groups().IsUsed(21, 1, &num, nullptr));  // any output set holds it
    bool active = false;
    // Passing active also asks whether a holding set is selected in a monitor; set0 is monitor 0's
    // only element.
    EXPECT_TRUE(Groups().IsUsed(21, 1, &num, &active));  // set0 is selected in monitor 0
    EXPECT_TRUE(active);
    EXPECT_FALSE(Groups().IsUsed(22, 1, nullptr, nullptr));
    // num receives the number of the monitor that holds the set.
    EXPECT_TRUE(Groups().IsUsed(set0, 2, &num, nullptr));
    EXPECT_EQ(num, 0u);
    EXPECT_FALSE(Groups().IsUsed(loose, 2, nullptr, nullptr));

    GROUP_DEF* pMon0 = Groups().GetGroup(mon0, nullptr);
    GROUP_DEF* pMon1 = Groups().GetGroup(mon1, nullptr);
    GROUP_DEF* pMet1 = Groups().GetGroup(met1, nullptr);
    EXPECT_TRUE(Groups().IsAssignable(loose, 1, 21, pMon0, false));
    EXPECT_FALSE(Groups().IsAssignable(loose, 1, 21, pMon1, false));
    EXPECT_FALSE(Groups().IsAssignable(loose, 1, 21, pMet1, false));
    EXPECT_FALSE(Groups().IsAssignable(set0, 1, 21, pMon0, true));
    EXPECT_TRUE(Groups().IsAssignable(loose, 1, 0, pMet1, false));
    EXPECT_FALSE(Groups().IsAssignable(set0, 2, 0, pMon1, false));  // already in a monitor
    EXPECT_FALSE(Groups().IsAssignable(loose, 2, 0, pMon1, false));
    EXPECT_TRUE(Groups().IsAssignable(loose, 2, 0, pMon0, false));
    EXPECT_FALSE(Groups().IsAssignable(loose, 2, 0, nullptr, false));

    // loose is the only set no container references; once meter container 1 holds it, none is
    // unused.
    EXPECT_EQ(Groups().GetUnusedGroups(), (std::vector<int32_t>{static_cast<int32_t>(loose)}));
    Ref(met1, loose);
    EXPECT_TRUE(Groups().GetUnusedGroups().empty());
}

TEST_F(Groups_, RemoveUnusedGroups_KeepsReferencedSetsAndFoldDowns)
{
    const uint32_t used = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t unusedOut = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t unusedIn = Add(GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
    GROUP_DEF* def = Groups().NewFoldDown(L"f", 48, 32);
    const uint32_t fold = Groups().AddGroupDef(def);
    DeleteGroupDef(def);
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR);
    Ref(mon, used);
    // The fold-down survives though nothing references it; unreferenced input and output sets go.
    ASSERT_EQ(Groups().RemoveUnusedGroups(), VL_OK);
    EXPECT_NE(Groups().GetGroup(used, nullptr), nullptr);
    EXPECT_NE(Groups().GetGroup(fold, nullptr), nullptr);
    EXPECT_EQ(Groups().GetGroup(unusedOut, nullptr), nullptr);
    EXPECT_EQ(Groups().GetGroup(unusedIn, nullptr), nullptr);
}

TEST_F(Groups_, SumUsage_ReadsTheCounters)
{
    uint32_t fu = 9, fm = 9, iu = 9, im = 9;
    // Every out-parameter starts at 9 so each one is seen to be written; the return and both usage
    // counts come back 0.
    EXPECT_EQ(Groups().GetSumUsage(&fu, &fm, &iu, &im), 0u);
    EXPECT_EQ(fu, 0u);
    EXPECT_EQ(fm, 32u);
    EXPECT_EQ(iu, 0u);
    EXPECT_EQ(im, 256u);
}

TEST_F(Groups_, Callbacks_FollowTheRegistryContract)
{
    struct CTagged : IVlGrpCallback, TAGGED_LISTENER {
        tVlResult GroupChanged(uint32_t, int32_t, int32_t) override
        {
            Heard();
            return VL_OK;
        }
        tVlResult ProfileChanged(uint32_t, tProfiles) override { return VL_OK; }
    };
    TAGGED_SET<CTagged> tagged;
    // The fixture's recorder and the profile's own listeners keep their places.
    const uint32_t nFirstFree = Groups().SetGrpCallback(tagged(16));
    // The first free handle is taken and released at once, and nFirstFree - 1 is passed on to the
    // contract check.
    ASSERT_TRUE(Groups().ReleaseGrpCallback(static_cast<int32_t>(nFirstFree)));
    ExpectRegistryContract({"groups", [&](int k) { return Groups().SetGrpCallback(tagged(k)); },
                            [&](int64_t h) { return Groups().ReleaseGrpCallback(static_cast<int32_t>(h)); },
                            [&] {
                                // Each trigger adds a group, so every registered listener should
                                // hear one GroupChanged.
                                tagged.log.clear();
                                Add(GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
                                return tagged.log;
                            },
                            nFirstFree - 1});
}

TEST_F(Groups_, IsUsed_WithActiveFlag_IgnoresSetsNoMonitorSelects)
{
    const uint32_t set = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    GROUP_ELEM ch;
    ch.kind = ELEM_KIND_CHANNEL;
    ch.ref = 40;
    Groups().SetElement(set, 1, &ch, false);
    // active starts true so the call can be seen to clear it.
    bool active = true;
    EXPECT_TRUE(Groups().IsUsed(40, 1, nullptr, nullptr));
    // Asking for the active flag makes IsUsed require a monitor that holds the set; with none, the
    // channel counts as unused.
    EXPECT_FALSE(Groups().IsUsed(40, 1, nullptr, &active));
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 6, GROUP_MODE_MONITOR);
    const uint32_t other = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    Ref(mon, other);
    Ref(mon, set);  // referenced but not selected
    uint32_t num = 0;
    // set is monitor 6's second element and other, added first, the selected one, so active comes
    // back false.
    EXPECT_TRUE(Groups().IsUsed(set, 2, &num, &active));
    EXPECT_FALSE(active);
    EXPECT_EQ(num, 6u);
    // Now a monitor holds the set: the channel counts as used, but not as selected.
    active = true;
    EXPECT_TRUE(Groups().IsUsed(40, 1, nullptr, &active));
    EXPECT_FALSE(active);
}

TEST_F(Groups_, AddGroupDef_TakesTheCallersFirstThreeWordsOnly)
{
    struct CASE {
        uint32_t fmt;
        uint32_t elems;
    };
    // Runs once with the stereo format and once with FORMAT_MULTI, where the caller's element
    // count of 3 is kept.
    for (const CASE& c : {CASE{FORMAT_STEREO, 2}, CASE{FORMAT_MULTI, 3}}) {
        SCOPED_TRACE(c.fmt);
        GROUP_DEF def;
        def.name = new std::wstring(L"Imported");
        def.type = GROUP_TYPE_OUTPUT_SET;
        def.fmtIn = c.fmt;
        def.numElems = c.elems;
        def.elems = new GROUP_ELEM[c.elems];
        for (uint32_t e = 0; e < c.elems; ++e) {
            def.elems[e].kind = ELEM_KIND_CHANNEL;
            def.elems[e].ref = 30 + e;
            def.elems[e].unitId = 7;
            def.elems[e].state = 1;  // another profile's processing words: never taken
            std::fill(std::begin(def.elems[e].aParIdx), std::end(def.elems[e].aParIdx), 99999u);
        }
        // The caller frees name and elements right after, so the model must hold its own copies.
        const uint32_t id = Groups().AddGroupDef(&def);
        delete def.name;
        delete[] def.elems;
        ASSERT_NE(id, VL_INVALID_ID);
        GROUP_DEF* g = Groups().GetGroup(id, nullptr);
        ASSERT_EQ(g->numElems, c.elems);
        EXPECT_EQ(*g->name, L"Imported");
        for (uint32_t e = 0; e < c.elems; ++e) {
            EXPECT_EQ(g->elems[e].ref, 30 + e);
            EXPECT_EQ(g->elems[e].unitId, 7u);
            // The level index is the profile's own, found by element channel, not the caller's
            // 99999, and the element starts active.
            EXPECT_EQ(g->elems[e].aParIdx[ELEM_PAR_LEVEL], Index(kPidMonElementLevel, ElemChannel(id, e)));
            EXPECT_EQ(Read(g->elems[e].aParIdx[ELEM_PAR_ACTIVE]), 1.0f);
        }
    }
}

TEST_F(Groups_, LoudEdits_TellEveryListenerWhatChanged)
{
    const uint32_t set = Add(GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    const uint32_t mon = Add(GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR);
    Ref(mon, set);
    m_Rec.m_vEvents.clear();
    Groups().RenameGroup(set, L"Main", false);
    Groups().SetGroupMode(mon, GROUP_MODE_SWITCHED, false);
    Groups().SetGroupMode(mon, GROUP_MODE_SWITCHED, false);  // unchanged: no notice
    GROUP_ELEM ch;
    ch.kind = ELEM_KIND_CHANNEL;
    ch.ref = 12;
    Groups().SetElement(set, 1, &ch, false);
    Groups().RemoveGroup(set, false);
    // Notices come in call order: the rename and the container's notice of it, the one mode
    // change, the element set, then removal telling the container before the set.
    const std::vector<GRP_EVENT> want = {
        GroupEvent(1, set),     GroupEvent(64, mon, 0),  GroupEvent(8, mon),
        GroupEvent(64, set, 1), GroupEvent(192, mon, 0), GroupEvent(512, set),
    };
    EXPECT_EQ(m_Rec.m_vEvents, want);
    // Once removed, each call on the ID is refused with VL_E_INVALIDARG, and GetGroupElems returns
    // 0.
    EXPECT_EQ(Groups().RenameGroup(set, L"gone", false), VL_E_INVALIDARG);
    EXPECT_EQ(Groups().SetGroupMode(set, 16, false), VL_E_INVALIDARG);
    EXPECT_EQ(Groups().SetGroupFormat(set, 32, 0, false), VL_E_INVALIDARG);
    EXPECT_EQ(Groups().RemoveGroup(set, false), VL_E_INVALIDARG);
    GROUP_ELEM* out = &ch;
    EXPECT_EQ(Groups().GetGroupElems(static_cast<int32_t>(set), &out), 0u);
    EXPECT_EQ(out, &ch);  // left alone
}

}  // namespace
