/*
 * Checks the command word table _CmdStrTRI against the codec's lookup: each word maps to its tag
 * by GetStrIxToTag with TagAt, and by WordToTag. Further tests cover the round trip through
 * encoding and decoding, uniqueness and first-letter classes, fixed tag numbers, byte-wise sorting
 * of the lookup index, and where unknown words would be inserted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/unit_codec/CodecTestUtil.h"

namespace {

TEST(CodecWords, EveryWord_LooksUpToItsTag)
{
    CTRIProtIF codec;
    for (uint16_t tag = 0; tag < TRI_TAG_COUNT; ++tag) {
        const char* word = _CmdStrTRI[tag];
        int pos = -1;
        // pos is an index into the sorted lookup, not the tag itself; TagAt turns it back into the
        // tag.
        ASSERT_TRUE(codec.GetStrIxToTag(word, pos)) << word;
        EXPECT_EQ(codec.TagAt(pos), tag) << word;
        EXPECT_EQ(codec.WordToTag(word, std::strlen(word)), tag) << word;
    }
}

TEST(CodecWords, EveryWord_ThroughTheWireAndBack)
{
    // A request of every word, encoded and decoded again, names the same tag.
    CTRIProtIF codec;
    for (uint16_t tag = 0; tag < TRI_TAG_COUNT; ++tag) {
        tsROBMsg msg = RequestRecord(tag, 0x10);
        // Zeroed parameters keep every word encodable as a plain request, whatever layout its tag
        // expects.
        std::memset(msg.parm, 0, sizeof msg.parm);
        const std::string wire = EncodeToString(codec, msg);
        ASSERT_FALSE(wire.empty()) << _CmdStrTRI[tag];
        // Offset 1 skips the start character, so the word must follow it directly.
        EXPECT_EQ(wire.compare(1, std::strlen(_CmdStrTRI[tag]), _CmdStrTRI[tag]), 0) << wire;
        const DECODED d = DecodeWire(codec, wire);
        EXPECT_EQ(d.consumed, static_cast<int>(wire.size()));
        EXPECT_EQ(d.msg.tag, tag) << wire;
    }
}

TEST(CodecWords, WordsUniqueAndClassifiedByFirstLetter)
{
    std::set<std::string> seen;
    for (uint16_t tag = 0; tag < TRI_TAG_COUNT; ++tag) {
        const std::string w = _CmdStrTRI[tag];
        EXPECT_TRUE(seen.insert(w).second) << w;
        EXPECT_LE(w.size(), static_cast<size_t>(CTRIProtIF::MAX_WORD)) << w;
        // Tag ranges set the class: from TRI_FIRST_LIST words start with 'l', from TRI_FIRST_SET
        // with 's', from TRI_FIRST_GET with 'g', and lower tags are unchecked.
        const char expect = tag >= TRI_FIRST_LIST  ? 'l'
                            : tag >= TRI_FIRST_SET ? 's'
                            : tag >= TRI_FIRST_GET ? 'g'
                                                   : 0;
        if (expect) {
            EXPECT_EQ(w[0], expect) << w;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(TRI_TAG_COUNT));
}

TEST(CodecWords, TagsOfWellKnownWords)
{
    const struct {
        uint16_t tag;
        const char* word;
    } rows[] = {
        {0, "aliverequest"}, {1, "error"},    {7, "sidentify"}, {8, "gtotopertime"},
        {15, "ghwconf"},     {16, "gswver"},  {65, "ggain"},    {90, "gppmid"},
        {203, "gfpppmmode"}, {204, "scmd"},   {248, "sgain"},   {265, "sppmcreate"},
        {345, "sfpppmmode"}, {346, "lcross"}, {355, "lppmid"},  {373, "lrtprintrgst"},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(_CmdStrTRI[r.tag], r.word) << r.tag;
    EXPECT_EQ(TRI_GGAIN, 65);
    EXPECT_EQ(TRI_SCMD, 204);
    EXPECT_EQ(TRI_LCROSS, 346);
}

TEST(CodecWords, IndexSortedByteWise)
{
    CTRIProtIF codec;
    // A strictly rising strcmp through the index proves both byte-wise order and the absence of
    // duplicates.
    for (int i = 1; i < TRI_TAG_COUNT; ++i)
        EXPECT_LT(std::strcmp(_CmdStrTRI[codec.TagAt(i - 1)], _CmdStrTRI[codec.TagAt(i)]), 0) << i;
    EXPECT_EQ(codec.TagAt(-1), TRI_TAG_NONE);
    EXPECT_EQ(codec.TagAt(TRI_TAG_COUNT), TRI_TAG_NONE);
}

TEST(CodecWords, UnknownWords_InsertionPosition)
{
    CTRIProtIF codec;
    // The cases cover the empty word, prefixes and extensions of a real word, wrong case and a
    // trailing space, each of which must miss.
    const char* unknown[] = {"", "a", "aaa", "ggai", "ggainx", "gzzz", "zzz", "GGAIN", "sgain ", "l"};
    for (const char* w : unknown) {
        int pos = -1;
        EXPECT_FALSE(codec.GetStrIxToTag(w, pos)) << w;
        ASSERT_GE(pos, 0);
        ASSERT_LE(pos, static_cast<int>(TRI_TAG_COUNT));
        // Its neighbours must bracket the word: "ggai" gets the position just before "ggain".
        if (pos > 0) {
            EXPECT_LT(std::strcmp(_CmdStrTRI[codec.TagAt(pos - 1)], w), 0) << w;
        }
        if (pos < TRI_TAG_COUNT) {
            EXPECT_GT(std::strcmp(_CmdStrTRI[codec.TagAt(pos)], w), 0) << w;
        }
        EXPECT_EQ(codec.WordToTag(w, std::strlen(w)), TRI_TAG_NONE) << w;
    }
    int pos = -1;
    EXPECT_FALSE(codec.GetStrIxToTag(nullptr, pos));
    EXPECT_EQ(codec.WordToTag(nullptr, 3), TRI_TAG_NONE);
    EXPECT_EQ(codec.WordToTag("ggainxxx", 5), TRI_GGAIN) << "only len bytes count";
}

}  // namespace
