/*
 * Checks how list replies are decoded into the codec's internal stores and read back through its
 * Get…Lst accessors. A parameterized suite runs one shared set of count, capacity and
 * malformed-item cases over every integer list word, using a table of header, capacity and
 * accessor. Standalone tests then cover lists with their own item layouts: input status, channel
 * labels, preset names and meter ids. Every test decodes wire text through DecodeWire on a fresh
 * CTRIProtIF, or on one primed by an earlier reply. It then checks either the returned record or
 * the store, which persists between replies.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/unit_codec/CodecTestUtil.h"

namespace {

// Builds the item tail of a reply, each value preceded by a comma: Items(3, 5) gives ",5,6,7", and
// any n of zero or below gives an empty string.
std::string Items(int n, int base = 1)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "," + std::to_string(base + i);
    return s;
}

// Presets every slot to -7 so an entry the accessor leaves untouched stands out from a stored 0.
std::vector<int> Cross(const CTRIProtIF& codec)
{
    std::vector<int> v(TRI_LST_CROSS, -7);
    codec.GetCrossLst(TRI_LST_CROSS, v.data());
    return v;
}

// Which store an integer list reply fills, read back through its accessor.
struct INT_LIST {
    const char* name;
    // Every header here ends in the result 0, so a reply built from it decodes as a success and
    // fills the store.
    std::string header;  // word, result and header fields up to and including the count
    int capacity;
    // Accessor for the store this word fills; several words share one store and so one accessor,
    // such as the ten preset words on GetRoutePreChns.
    void (CTRIProtIF::*get)(int, int*) const;
};

// Test names carry the case; print only that.
void PrintTo(const INT_LIST& c, std::ostream* os)
{
    *os << c.name;
}

// Capacities come from the TRI_LST_* constants, so the boundary tests follow them if a store is
// resized.
const INT_LIST kIntLists[] = {
    {"CrossPoints", ":lcross,0,1", TRI_LST_CROSS, &CTRIProtIF::GetCrossLst},
    {"CardCrossPoints", ":lccross,0,1,1", TRI_LST_CROSS, &CTRIProtIF::GetCrossLst},
    {"SyncPriorities", ":lsyncprio,0,1", TRI_LST_SYNCPRIO, &CTRIProtIF::GetSyncPrioLst},
    {"LevelDetectorStates", ":llevdetstate,0,1,1", TRI_LST_LEVDET, &CTRIProtIF::GetLevDetLst},
    {"LevelDetectorStatus", ":llevdetstatus,0,1,1", TRI_LST_LEVDET, &CTRIProtIF::GetLevDetLst},
    {"CardDelays", ":lcdelay,0,1,1", TRI_LST_DELAY, &CTRIProtIF::GetCardDelayLst},
    {"Delays", ":ldelay,0,1", TRI_LST_DELAY, &CTRIProtIF::GetCardDelayLst},
    {"PresetEnables", ":lrtpreena,0,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetSortKeys", ":lrtpresort,0,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetTriggerModes", ":lrtpretrgmode,0,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetActiveInputs", ":lrtpreactin,0,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetActiveInputStates", ":lrtpreactinst,0,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetOutputChannels", ":lrtpreoutch,0,1,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetTriggerPriorities", ":lrtpretrgprio,0,1,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetInputChannels", ":lrtpreinch,0,1,1,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
    {"PresetTriggerStates", ":lrtprintrgst,0,1,1,1", TRI_LST_ROUTEPRE, &CTRIProtIF::GetRoutePreChns},
};

class CodecIntList : public ::testing::TestWithParam<INT_LIST> {
protected:
    // Requests the full capacity so the whole store is visible; -7 marks any slot the accessor did
    // not write.
    std::vector<int> Read(const CTRIProtIF& codec) const
    {
        std::vector<int> v(static_cast<size_t>(GetParam().capacity), -7);
        (codec.*GetParam().get)(GetParam().capacity, v.data());
        return v;
    }
    // Assembles header, count and items, then the CR: with header ":lcross,0,1", count 2 and base
    // 5 the wire is ":lcross,0,1,2,5,6\r".
    DECODED Reply(CTRIProtIF& codec, int count, int base = 1) const
    {
        return DecodeWire(codec, GetParam().header + "," + std::to_string(count) + Items(count, base) + "\r");
    }
};

// Base 100 keeps every expected value clear of the 0 of a cleared slot and the -7 of an unwritten
// one.
TEST_P(CodecIntList, FullCapacity_EveryItemStored)
{
    CTRIProtIF codec;
    const int cap = GetParam().capacity;
    const DECODED d = Reply(codec, cap, 100);
    ASSERT_NE(d.msg.tag, TRI_TAG_NONE);
    const std::vector<int> v = Read(codec);
    for (int i = 0; i < cap; ++i)
        EXPECT_EQ(v[static_cast<size_t>(i)], 100 + i) << i;
}

// One item over capacity turns the reply into an error record: tag TRI_TAG_NONE, with GetI(14)
// holding 1.
TEST_P(CodecIntList, CountAboveCapacity_ErrorRecord)
{
    CTRIProtIF codec;
    const DECODED d = Reply(codec, GetParam().capacity + 1);
    EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
    EXPECT_EQ(d.msg.GetI(14), 1);
}

// Only the count is sent, so the rejection rests on the sign of the count alone and not on any
// item.
TEST_P(CodecIntList, NegativeCount_ErrorRecord)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, GetParam().header + ",-1\r");
    EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
}

// The first reply fills five slots from 40, the second only two from 70; slot 2 must read 0, not
// the stale 42.
TEST_P(CodecIntList, ShorterReply_ClearsStaleEntries)
{
    CTRIProtIF codec;
    Reply(codec, 5, 40);
    const DECODED d = Reply(codec, 2, 70);
    ASSERT_NE(d.msg.tag, TRI_TAG_NONE);
    const std::vector<int> v = Read(codec);
    EXPECT_EQ(v[0], 70);
    EXPECT_EQ(v[1], 71);
    EXPECT_EQ(v[2], 0) << "the store is cleared at the start of each reply";
}

// The count promises 3 items but the CR follows after 2, so the reply is rejected rather than
// stored short.
TEST_P(CodecIntList, FewerItemsThanCount_ErrorRecord)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, GetParam().header + ",3,1,2\r");
    EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
}

TEST_P(CodecIntList, BadItem_ErrorRecord)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, GetParam().header + ",2,1,x\r");
    EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
}

INSTANTIATE_TEST_SUITE_P(Lists, CodecIntList, ::testing::ValuesIn(kIntLists),
                         [](const auto& info) { return std::string(info.param.name); });

// A count of 0 still yields a valid TRI_LCROSS record; the header field lands in GetI(14), the
// count in GetI(18), and the store is zeroed.
TEST(CodecLists, CrossCountZero_ClearsAndIsValid)
{
    CTRIProtIF codec;
    DecodeWire(codec, ":lcross,0,1,2,5,6\r");
    const DECODED d = DecodeWire(codec, ":lcross,0,1,0\r");
    EXPECT_EQ(d.msg.tag, TRI_LCROSS);
    EXPECT_EQ(d.msg.GetI(14), 1);
    EXPECT_EQ(d.msg.GetI(18), 0);
    EXPECT_EQ(Cross(codec), std::vector<int>(TRI_LST_CROSS, 0));
}

// This word carries two header fields before the count, so 4 and 7 land in GetI(14) and GetI(22),
// the count 2 in GetI(26), and only 11 and 12 reach the store.
TEST(CodecLists, HeaderFieldsStayInRecord)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lrtpreoutch,0,4,7,2,11,12\r");
    EXPECT_EQ(d.msg.tag, TRI_LRTPREOUTCH);
    EXPECT_EQ(d.msg.GetI(14), 4);
    EXPECT_EQ(d.msg.GetI(22), 7);
    EXPECT_EQ(d.msg.GetI(26), 2);
    std::vector<int> v(TRI_LST_ROUTEPRE);
    codec.GetRoutePreChns(2, v.data());
    EXPECT_EQ(v[0], 11);
    EXPECT_EQ(v[1], 12);
}

// The trailing "*4" is taken as the message number, not as a third item, while both real items are
// still stored.
TEST(CodecLists, ListReplyWithMessageNumber)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lcross,0,1,2,5,6,*4\r");
    EXPECT_EQ(d.msg.tag, TRI_LCROSS);
    EXPECT_EQ(d.msg.msgNo, 4);
    EXPECT_EQ(Cross(codec)[1], 6);
}

// Each item gets an input number counted up from the first-input field 3; the status "Exyz" keeps
// three characters plus a NUL, and the unused third entry reads as zeroed.
TEST(CodecLists, InputStatus_NumbersFromFirstInput)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lmaininpstatus,0,3,2,aS,Exyz\r");
    ASSERT_EQ(d.msg.tag, TRI_LMAININPSTATUS);
    std::vector<tsInpSt> v(TRI_LST_INPST);
    codec.GetInpStLst(TRI_LST_INPST, v.data());
    EXPECT_EQ(v[0].input, 3u);
    EXPECT_STREQ(v[0].status, "aS");
    EXPECT_EQ(v[1].input, 4u);
    EXPECT_EQ(std::string(v[1].status, 3), "Exy");
    EXPECT_EQ(v[1].status[3], '\0');
    EXPECT_EQ(v[2].input, 0u);
}

// The rows show that the first input plus the count may be at most 15 for both words, so "2,13"
// passes but "2,14" and "3,13" fail.
TEST(CodecLists, InputLists_FirstPlusCountLimit)
{
    const struct {
        const char* wire;
        bool ok;
    } rows[] = {
        {":lmaininprate,0,1,14" /* inputs 1..14 */, true},
        {":lmaininprate,0,2,13", true},
        {":lmaininprate,0,2,14", false},
        {":lmaininprate,0,1,15", false},
        {":lmaininpstatus,0,2,13", true},
        {":lmaininpstatus,0,3,13", false},
    };
    for (const auto& r : rows) {
        CTRIProtIF codec;
        std::string wire = r.wire;
        // The count is the last comma field of each row, so exactly that many items are appended
        // to give a well-formed item part.
        const int count = std::stoi(wire.substr(wire.rfind(',') + 1));
        wire += Items(count) + "\r";
        const DECODED d = DecodeWire(codec, wire);
        EXPECT_EQ(d.msg.tag != TRI_TAG_NONE, r.ok) << r.wire;
    }
}

// Header fields 2, 9 and 3 are group, first channel and count; the channel rises by one per item,
// and the 19-letter label is cut.
TEST(CodecLists, ChannelLabels_GroupAndChannelPerItem)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":llabel,0,2,9,3,'In 9','ABCDEFGHIJKLMNOPQRS',''\r");
    ASSERT_EQ(d.msg.tag, TRI_LLABEL);
    std::vector<tsChnLabel> v(TRI_LST_CHNLABEL);
    codec.GetChnLabelLst(3, v.data());
    EXPECT_EQ(v[0].group, 2u);
    EXPECT_EQ(v[0].channel, 9u);
    EXPECT_STREQ(v[0].label, "In 9");
    EXPECT_EQ(v[1].channel, 10u);
    EXPECT_STREQ(v[1].label, "ABCDEFGHIJKLMNOP") << "16 characters and the NUL";
    EXPECT_EQ(v[2].channel, 11u);
    EXPECT_STREQ(v[2].label, "");
}

// The count of 33 is matched by 33 items, so the rejection is due to the count limit alone.
TEST(CodecLists, ChannelLabels_CountAbove32_ErrorRecord)
{
    CTRIProtIF codec;
    std::string wire = ":llabel,0,1,1,33";
    for (int i = 0; i < 33; ++i)
        wire += ",'x'";
    const DECODED d = DecodeWire(codec, wire + "\r");
    EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
}

// Each name item is numbered first = 5 + index with second left 0, while the header values stay in
// GetI(14) and GetI(26).
TEST(CodecLists, PresetNames_FirstPlusIndex)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lrtprename,0,5,2,'Live','Mix'\r");
    ASSERT_EQ(d.msg.tag, TRI_LRTPRENAME);
    EXPECT_EQ(d.msg.GetI(14), 5);
    EXPECT_EQ(d.msg.GetI(26), 2);
    std::vector<tsRoutePreName> v(TRI_LST_ROUTEPRENAME);
    codec.GetRoutePreNameLst(2, v.data());
    EXPECT_EQ(v[0].first, 5u);
    EXPECT_EQ(v[0].second, 0u);
    EXPECT_STREQ(v[0].name, "Live");
    EXPECT_EQ(v[1].first, 6u);
    EXPECT_STREQ(v[1].name, "Mix");
}

TEST(CodecLists, PresetInputNames_FourInputsPerPreset)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lrtpreinname,0,1,3,4,'a','b','c','d'\r");
    ASSERT_EQ(d.msg.tag, TRI_LRTPREINNAME);
    std::vector<tsRoutePreName> v(TRI_LST_ROUTEPRENAME);
    codec.GetRoutePreNameLst(4, v.data());
    // The pairs match first = a + (b+i-1)/4 and second = (b+i-1)%4 + 1 with a = 1 and b = 3: item
    // 2 gives 4/4 = 1 and 0 + 1, so it reads (2, 1).
    const uint32_t expect[4][2] = {{1, 3}, {1, 4}, {2, 1}, {2, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[static_cast<size_t>(i)].first, expect[i][0]) << i;
        EXPECT_EQ(v[static_cast<size_t>(i)].second, expect[i][1]) << i;
    }
    EXPECT_STREQ(v[3].name, "d");
}

TEST(CodecLists, PresetInputNames_SecondIndexZero_TruncatesTowardZero)
{
    // b = 0: (b + i - 1) is -1 for the first item; truncating division gives 0 and remainder -1.
    CTRIProtIF codec;
    DecodeWire(codec, ":lrtpreinname,0,3,0,2,'a','b'\r");
    std::vector<tsRoutePreName> v(TRI_LST_ROUTEPRENAME);
    codec.GetRoutePreNameLst(2, v.data());
    EXPECT_EQ(v[0].first, 3u);
    EXPECT_EQ(v[0].second, 0u);
    EXPECT_EQ(v[1].first, 3u);
    EXPECT_EQ(v[1].second, 1u);
}

// Presets every slot to 99 so any slot the accessor leaves unwritten differs from a cleared 0.
std::vector<uint64_t> PpmIds(const CTRIProtIF& codec)
{
    std::vector<uint64_t> v(TRI_LST_PPMID, 99);
    codec.GetPPMIdLst(TRI_LST_PPMID, v.data());
    return v;
}

// No count field precedes the items: every token after the result is one id, 4294967295 survives
// intact in the 64-bit store, and the rest read as 0.
TEST(CodecLists, MeterIds_EveryTokenAnItem)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lppmid,0,5,4294967295,7\r");
    EXPECT_EQ(d.msg.tag, TRI_LPPMID);
    const auto v = PpmIds(codec);
    EXPECT_EQ(v[0], 5u);
    EXPECT_EQ(v[1], 4294967295u);
    EXPECT_EQ(v[2], 7u);
    EXPECT_EQ(v[3], 0u);
}

TEST(CodecLists, MeterIds_StopAtMessageNumber)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ":lppmid,0,5,6,*3\r");
    EXPECT_EQ(d.msg.tag, TRI_LPPMID);
    EXPECT_EQ(d.msg.msgNo, 3);
    const auto v = PpmIds(codec);
    EXPECT_EQ(v[1], 6u);
    EXPECT_EQ(v[2], 0u);
}

// Rows pair the number of id tokens with the number kept: 33 tokens keep the first 32 and 34 leave
// the store empty, yet every row decodes as TRI_LPPMID.
TEST(CodecLists, MeterIds_TokenCountLimits)
{
    const struct {
        int tokens;
        int stored;
    } rows[] = {{0, 0}, {1, 1}, {32, 32}, {33, 32}, {34, 0}};
    for (const auto& r : rows) {
        CTRIProtIF codec;
        const DECODED d = DecodeWire(codec, ":lppmid,0" + Items(r.tokens, 10) + "\r");
        EXPECT_EQ(d.msg.tag, TRI_LPPMID) << r.tokens << " tokens raise no error";
        const auto v = PpmIds(codec);
        for (int i = 0; i < TRI_LST_PPMID; ++i)
            EXPECT_EQ(v[static_cast<size_t>(i)], i < r.stored ? uint64_t(10 + i) : 0u)
                << r.tokens << "/" << i;
    }
}

// A reply with result 9 leaves the store from the earlier successful reply untouched, so slot 0
// still holds 5.
TEST(CodecLists, NonZeroResult_StoreKept)
{
    CTRIProtIF codec;
    DecodeWire(codec, ":lcross,0,1,2,5,6\r");
    const DECODED d = DecodeWire(codec, ":lcross,9,1,1,7\r");
    EXPECT_EQ(d.msg.GetResult(), 9);
    EXPECT_EQ(Cross(codec)[0], 5);
}

// A count above capacity copies nothing; a count within capacity copies the whole store, not just
// count entries.
TEST(CodecLists, Accessors_CountAboveCapacityOrNullOut_CopyNothing)
{
    CTRIProtIF codec;
    DecodeWire(codec, ":lcross,0,1,2,5,6\r");
    std::vector<int> v(TRI_LST_CROSS + 1, -7);
    codec.GetCrossLst(TRI_LST_CROSS + 1, v.data());
    EXPECT_EQ(v[0], -7);
    codec.GetCrossLst(1, nullptr);  // must not crash
    codec.GetCrossLst(1, v.data());
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[TRI_LST_CROSS - 1], 0) << "the whole store is copied";
    EXPECT_EQ(v[TRI_LST_CROSS], -7) << "nothing past the store";
}

// Even a count of 0 overwrites the caller's first entry, replacing the preset group 5 with the
// zero of a new store.
TEST(CodecLists, NewCodec_StoresEmpty)
{
    CTRIProtIF codec;
    EXPECT_EQ(Cross(codec), std::vector<int>(TRI_LST_CROSS, 0));
    std::vector<tsChnLabel> v(TRI_LST_CHNLABEL);
    v[0].group = 5;
    codec.GetChnLabelLst(0, v.data());
    EXPECT_EQ(v[0].group, 0u);
}

}  // namespace
