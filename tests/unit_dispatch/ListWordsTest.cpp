// List words both ways: the run the status poll asks for with one list word, as it leaves on the
// wire, and the list replies applied to the table item by item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_dispatch/DispatchRig.h"

namespace {

// One run of three entries of id, starting at channel first, on a unit of the given type, and the
// single list word expected on the wire.
struct LIST_ASK_CASE {
    const char* name;
    const wchar_t* type;
    uint32_t id;
    uint32_t first;
    const char* expected;  // "" when no list word asks for the run
};

void PrintTo(const LIST_ASK_CASE& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const LIST_ASK_CASE kAskCases[] = {
    {"CrossPoint", L"KALO", kPidCrossPoint, 4, "?lcross,5,3\r"},
    {"InputLabel", L"KALO", kPidInputLabel, 2, "?llabel,0,3,3\r"},
    {"OutputLabel", L"KALO", kPidOutputLabel, 2, "?llabel,1,3,3\r"},
    {"InputGain", L"KALO", kPidInputGain, 7, "?lgain,0,8,3\r"},
    {"OutputGain", L"KALO", kPidOutputGain, 7, "?lgain,1,8,3\r"},
    {"SumInput", L"KALO", kPidSumInput, 1, "?lsumcross,2,3\r"},
    {"EqCrossPoint", L"KALO", kPidEqCrossPoint, 2049, "?lccross,2,2,3\r"},
    {"EqStatCardKalo", L"KALO", kPidEqStat, 2 * 1024 + 4, "?lcbiquad,3,8,5,3\r"},
    {"EqStatCardSaba", L"SABA", kPidEqStat, 1024 + 4, "?lcbiquad,2,8,5,3\r"},
    {"EqStatOwnBlockSaba", L"SABA", kPidEqStat, 8 * 1024 + 4, "?lbiquad,8,5,3\r"},
    {"EqStatLyraSt", L"LYRAST", kPidEqStat, 8 * 1024 + 4, "?lbiquad,6,5,3\r"},
    {"EqDelayCardKalo", L"KALO", kPidEqDelay, 130, "?lcdelay,2,3,3\r"},
    {"EqDelayCardSaba", L"SABA", kPidEqDelay, 130, "?lcdelay,2,3,3\r"},
    {"EqDelayOwnBlockSaba", L"SABA", kPidEqDelay, 1024 + 3, "?ldelay,4,3\r"},
    {"EqDelayLyraSt", L"LYRAST", kPidEqDelay, 1024 + 2, "?ldelay,3,3\r"},
    {"EqSumInp", L"KALO", kPidEqSumInp, 257, "?lcsumcross,2,2,3\r"},
    {"PresetEnable", L"KALO", kPidPresetEnable, 3, "?lrtpreena,4,3\r"},
    {"PresetSort", L"KALO", kPidPresetSort, 3, "?lrtpresort,4,3\r"},
    {"PresetName", L"KALO", kPidPresetName, 3, "?lrtprename,4,3\r"},
    {"PresetActIn", L"KALO", kPidPresetActIn, 3, "?lrtpreactin,4,3\r"},
    {"PresetActInSt", L"KALO", kPidPresetActInSt, 3, "?lrtpreactinst,4,3\r"},
    {"PresetOutChan", L"KALO", kPidPresetOutChan, 256 + 5, "?lrtpreoutch,2,6,3\r"},
    {"PresetInName", L"KALO", kPidPresetInName, 4 + 2, "?lrtpreinname,2,3,3\r"},
    {"PresetInChan", L"KALO", kPidPresetInChan, 1024 + 256 + 5, "?lrtpreinch,2,2,6,3\r"},
    {"PresetInPriority", L"KALO", kPidPresetInPriority, 6, "?lrtpretrgprio,2,3,3\r"},
    {"PresetTrgModeIn", L"KALO", kPidPresetTrgModeIn, 16 + 4 + 2, "?lrtprintrg,2,2,3,3\r"},
    {"PresetTrgInState", L"KALO", kPidPresetTrgInState, 16 + 4 + 2, "?lrtprintrgst,2,2,3,3\r"},
    // Runs of other parameters are asked for entry by entry.
    {"MicGainHasNoListWord", L"KALO", kPidMicGain, 0, ""},
    {"OutputMuteHasNoListWord", L"KALO", kPidOutputMute, 0, ""},
};
// clang-format on

class ListAsk : public ::testing::TestWithParam<LIST_ASK_CASE> {};

// A CrossPoint run starting at channel 4 is expected as "?lcross,5,3": the start is one higher
// than the channel, and the count of 3 comes last.
TEST_P(ListAsk, RunOfThreeLeavesAsOneListWord)
{
    const LIST_ASK_CASE& c = GetParam();
    SDispatchRig rig(c.type);
    const uint32_t index = rig.Index(c.id, c.first);
    // The whole run must lie inside the table and be one id, otherwise SendListMsg would be asked
    // about a mixed or overlong run.
    ASSERT_LT(index + 2, rig.unit->GetNumberParams());
    ASSERT_EQ(rig.unit->EntryId(index + 2), c.id);
    // The return value counts the entries the list word covers; 0 means no list word exists, and
    // such runs are asked for entry by entry.
    const uint32_t covered = rig.unit->Req()->SendListMsg(false, index, 3);
    EXPECT_EQ(rig.Take(), c.expected);
    // A non-empty expected text means all 3 entries are covered.
    EXPECT_EQ(covered, *c.expected != 0 ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Words, ListAsk, ::testing::ValuesIn(kAskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One list reply and, for each item, the value or text expected in consecutive channels from
// first.
struct LIST_REPLY_CASE {
    const char* name;
    const char* message;
    uint32_t id;
    uint32_t first;                   // where the first item goes
    std::vector<float> values;        // one per item, for number lists
    std::vector<std::wstring> texts;  // one per item, for name lists
};

void PrintTo(const LIST_REPLY_CASE& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const LIST_REPLY_CASE kReplyCases[] = {
    {"CrossPoint", ":lcross,0,5,3,7,8,9\r", kPidCrossPoint, 4, {7, 8, 9}, {}},
    {"EqCrossPoint", ":lccross,0,2,5,2,7,8\r", kPidEqCrossPoint, 2052, {7, 8}, {}},
    {"EqDelayCardThousandths", ":lcdelay,0,2,1,2,1500,250\r", kPidEqDelay, 128, {1.5f, 0.25f}, {}},
    {"EqDelayOwnBlock", ":ldelay,0,3,2,4000,20\r", kPidEqDelay, 1026, {4.0f, 0.02f}, {}},
    {"PresetEnable", ":lrtpreena,0,1,2,1,1\r", kPidPresetEnable, 0, {1, 1}, {}},
    {"PresetSort", ":lrtpresort,0,2,2,5,6\r", kPidPresetSort, 1, {5, 6}, {}},
    {"PresetActIn", ":lrtpreactin,0,3,2,1,2\r", kPidPresetActIn, 2, {1, 2}, {}},
    {"PresetActInSt", ":lrtpreactinst,0,3,2,1,0\r", kPidPresetActInSt, 2, {1, 0}, {}},
    {"PresetOutChan", ":lrtpreoutch,0,2,3,2,5,6\r", kPidPresetOutChan, 256 + 2, {5, 6}, {}},
    {"PresetInChan", ":lrtpreinch,0,2,3,4,2,9,10\r", kPidPresetInChan, 1024 + 512 + 3, {9, 10}, {}},
    {"PresetInPriority", ":lrtpretrgprio,0,2,3,2,1,2\r", kPidPresetInPriority, 4 + 2, {1, 2}, {}},
    {"PresetTrgInState", ":lrtprintrgst,0,2,3,4,2,1,3\r", kPidPresetTrgInState, 16 + 8 + 3, {1, 3}, {}},
    {"InputLabel", ":llabel,0,0,3,2,'In3','In4'\r", kPidInputLabel, 2, {}, {L"In3", L"In4"}},
    {"OutputLabel", ":llabel,0,1,3,2,'Out3','Out4'\r", kPidOutputLabel, 2, {}, {L"Out3", L"Out4"}},
    {"PresetName", ":lrtprename,0,2,2,'Live','Mix'\r", kPidPresetName, 1, {}, {L"Live", L"Mix"}},
    // Four names a preset: the second item is the next preset's first.
    {"PresetInName", ":lrtpreinname,0,2,4,2,'x','y'\r", kPidPresetInName, 7, {}, {L"x", L"y"}},
};
// clang-format on

class ListReply : public ::testing::TestWithParam<LIST_REPLY_CASE> {};

// Every item's entry is first set to -999 so that an applied item shows as a change. Each item
// must get its value and exactly one note, and the neighbours before and after the run get none.
// For example, ":lcross,0,5,3,7,8,9" puts 7, 8 and 9 on channels 4, 5 and 6, and card delays 1500
// and 250 become 1.5 and 0.25.
TEST_P(ListReply, EachItemReachesItsEntry)
{
    const LIST_REPLY_CASE& c = GetParam();
    SDispatchRig rig(L"KALO");
    // A case fills either values or texts, so the item count comes from whichever is non-empty.
    const size_t items = c.values.empty() ? c.texts.size() : c.values.size();
    for (size_t i = 0; i < items; ++i)
        rig.Set(c.id, c.first + static_cast<uint32_t>(i), -999.0f);
    rig.Rx(c.message);
    for (size_t i = 0; i < items; ++i) {
        const uint32_t ch = c.first + static_cast<uint32_t>(i);
        if (c.values.empty())
            EXPECT_EQ(rig.Text(c.id, ch), c.texts[i]) << "item " << i;
        else
            EXPECT_FLOAT_EQ(rig.Get(c.id, ch), c.values[i]) << "item " << i;
        EXPECT_EQ(rig.NotesFor(c.id, ch), 1u) << "item " << i;
    }
    // Nothing beside the run.
    if (c.first > 0) {
        EXPECT_EQ(rig.NotesFor(c.id, c.first - 1), 0u);
    }
    EXPECT_EQ(rig.NotesFor(c.id, c.first + static_cast<uint32_t>(items)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Words, ListReply, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies to words whose runs are asked for entry by entry are parsed but change no entry. The
// final lcross reply, applied as channel 0, proves that parsing continued, since it leaves exactly
// one note.
TEST(ListReply, WordsAnsweredEntryByEntry_ChangeNothingThemselves)
{
    SDispatchRig rig(L"KALO");
    for (const char* message : {":lgain,0,0,1,2\r", ":lsumcross,0,1,2\r", ":lcsumcross,0,1,1,2\r",
                                ":lbiquad,0,8,1,2\r", ":lcbiquad,0,1,8,1,2\r", ":lrtprintrg,0,1,1,1,2\r"})
        rig.Rx(message);
    // A later reply proves the earlier ones were read.
    rig.Rx(":lcross,0,1,1,4\r");
    ASSERT_EQ(rig.facade.m_vNotes.size(), 1u);
    EXPECT_EQ(rig.facade.m_vNotes[0].index, rig.Index(kPidCrossPoint, 0));
}

// Label group 2 is neither the input (0) nor the output (1) group, so its reply applies nothing,
// and only the following lcross note appears.
TEST(ListReply, LabelsOfAnUnknownGroup_ChangeNothing)
{
    SDispatchRig rig(L"KALO");
    rig.Rx(":llabel,0,2,3,1,'x'\r");
    rig.Rx(":lcross,0,1,1,4\r");
    ASSERT_EQ(rig.facade.m_vNotes.size(), 1u);
    EXPECT_EQ(rig.facade.m_vNotes[0].index, rig.Index(kPidCrossPoint, 0));
}

}  // namespace
