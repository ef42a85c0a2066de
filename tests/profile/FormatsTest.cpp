// Channel formats and fold-down matrices.
#include <gtest/gtest.h>

#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/profile/ProfileTestSupport.h"

namespace {

// Tests the format table and fold-down groups of the fixture's Groups() model: custom formats are
// added, changed and removed, fold-down definitions are built from two formats and added, and
// their cells are read back by role. AddFoldDown wraps building and adding a fold-down, and Cell
// finds one cell of a fold-down by its input and output role and reads its active flag and level
// through the fixture's Read. The tests check codes and counts of the format table, which groups
// lose their format or are told of a change, and the limits on channels and cells.
class Formats : public CProfileFixtureBase, public testing::Test {
protected:
    // The definition is deleted right after AddGroupDef, so the test relies on the model holding
    // what it needs of it. A pair NewFoldDown refuses gives VL_INVALID_ID and adds nothing.
    uint32_t AddFoldDown(uint32_t fmtIn, uint32_t fmtOut)
    {
        GROUP_DEF* def = Groups().NewFoldDown(L"fold", fmtIn, fmtOut);
        if (!def)
            return VL_INVALID_ID;
        const uint32_t id = Groups().AddGroupDef(def);
        DeleteGroupDef(def);
        return id;
    }
    // Active flag and level of the cell from input role to output role.
    struct CELL {
        bool active;
        float level;
    };
    // Finds the group's input and output formats, then the row of role rIn and the column of role
    // rOut. Cells are stored row by row with g->chans columns, so the cell is elems[r * chans +
    // c]. Example: 5.1 to Stereo has chans 2, so Lfe in row 5 and R in column 1 give element 11.
    CELL Cell(uint32_t grID, uint32_t rIn, uint32_t rOut)
    {
        GROUP_DEF* g = Groups().GetGroup(grID, nullptr);
        const CHAN_FRM* formats = Groups().GetFormats(nullptr);
        const CHAN_FRM* in = nullptr;
        const CHAN_FRM* out = nullptr;
        // Only the first 17 entries, the predefined formats, are searched; every fold-down this
        // helper is used on has predefined formats.
        for (uint32_t i = 0; i < 17; ++i) {
            if (formats[i].code == g->fmtIn)
                in = &formats[i];
            if (formats[i].code == g->fmtOut)
                out = &formats[i];
        }
        uint32_t r = 0, c = 0;
        while (r < in->chans && in->roles[r].code != rIn)
            ++r;
        while (c < out->chans && out->roles[c].code != rOut)
            ++c;
        const GROUP_ELEM& e = g->elems[r * g->chans + c];
        return {Read(e.aParIdx[ELEM_PAR_ACTIVE]) > 0.5f, Read(e.aParIdx[ELEM_PAR_LEVEL])};
    }
};

TEST_F(Formats, AddFormat_RoleLimitsNamesAndCodes)
{
    // Each of these four calls breaks one rule: a refused role code, a role of a refused kind,
    // zero channels, or no role array. None may add a format, so the count afterwards is still 17.
    const uint32_t bad[2] = {0x100, 0x80D};
    EXPECT_EQ(Groups().AddFormat(2, L"bad", bad), VL_INVALID_ID);
    const uint32_t badKind[1] = {0xE00};
    EXPECT_EQ(Groups().AddFormat(1, L"bad", badKind), VL_INVALID_ID);
    EXPECT_EQ(Groups().AddFormat(0, L"none", bad), VL_INVALID_ID);
    EXPECT_EQ(Groups().AddFormat(2, L"null", nullptr), VL_INVALID_ID);
    uint32_t count = 0;
    Groups().GetFormats(&count);
    EXPECT_EQ(count, 17u);

    const uint32_t roles[4] = {0x100, 0x80C, 0x601, 0xD00};
    const uint32_t code = Groups().AddFormat(4, L"Custom", roles);
    // The first custom format gets code 0x10001 and sits at index 17, after the predefined ones;
    // its roles carry their long and short names.
    EXPECT_EQ(code, 0x10001u);
    const CHAN_FRM* f = Groups().GetFormats(&count);
    ASSERT_EQ(count, 18u);
    EXPECT_EQ(f[17].name, L"Custom");
    struct NAMES {
        const wchar_t* longName;
        const wchar_t* shortName;
    };
    const NAMES aNames[4] = {{L"Left", L"L"},
                             {L"Left side 13", L"Ls13"},
                             {L"Low freq. effect 2", L"Lfe2"},
                             {L"Right top 1", L"Rt1"}};
    for (uint32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(f[17].roles[c].longName, aNames[c].longName);
        EXPECT_EQ(f[17].roles[c].shortName, aNames[c].shortName);
    }
    // The last edited flag the fixture saw must be set once a format is added.
    EXPECT_EQ(m_vEdited.back(), true);

    EXPECT_TRUE(Groups().RemoveFormat(static_cast<int32_t>(code)));
    EXPECT_EQ(Groups().AddFormat(4, L"Next", roles), 0x10002u);  // codes are not reused
}

TEST_F(Formats, TableFull_At128)
{
    const uint32_t roles[1] = {0x300};
    // FORMAT_MAX counts the 17 predefined formats too, so FORMAT_MAX - 17 custom formats fit
    // before the next is refused.
    for (uint32_t k = 17; k < FORMAT_MAX; ++k)
        ASSERT_NE(Groups().AddFormat(1, L"f", roles), VL_INVALID_ID);
    EXPECT_EQ(Groups().AddFormat(1, L"f", roles), VL_INVALID_ID);
}

TEST_F(Formats, RemoveFormat_PredefinedRefused_CustomTakesItsGroups)
{
    const uint32_t stereoSet = Groups().AddGroup(L"s", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    // Predefined formats such as 32 cannot be removed, nor can a negative code or a custom code
    // never issued; the stereo set built on a predefined format survives all three.
    EXPECT_FALSE(Groups().RemoveFormat(32));
    EXPECT_FALSE(Groups().RemoveFormat(-1));
    EXPECT_FALSE(Groups().RemoveFormat(0x10005));
    EXPECT_NE(Groups().GetGroup(stereoSet, nullptr), nullptr);

    const uint32_t roles[2] = {0x100, 0x200};
    const uint32_t code = Groups().AddFormat(2, L"Pair", roles);
    const uint32_t set = Groups().AddGroup(L"p", GROUP_TYPE_OUTPUT_SET, code, 0, 0, -1, false);
    const uint32_t mon = Groups().AddGroup(L"m", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, 0, false);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_GROUP;
    e.ref = set;
    Groups().AddElement(mon, &e, false);
    // The set has two elements because its format has two roles.
    ASSERT_EQ(Groups().GetGroup(set, nullptr)->numElems, 2u);

    // Removing a custom format removes each group on it and the references to those groups, here
    // the monitor's only element; groups on other formats stay.
    ASSERT_TRUE(Groups().RemoveFormat(static_cast<int32_t>(code)));
    EXPECT_EQ(Groups().GetGroup(set, nullptr), nullptr);
    EXPECT_EQ(Groups().GetGroup(mon, nullptr)->numElems, 0u);
    EXPECT_NE(Groups().GetGroup(stereoSet, nullptr), nullptr);
    uint32_t count = 0;
    Groups().GetFormats(&count);
    EXPECT_EQ(count, 17u);
}

TEST_F(Formats, SetFormatRole_TellsTheGroupsThatUseIt)
{
    const uint32_t roles[2] = {0x100, 0x200};
    const uint32_t code = Groups().AddFormat(2, L"Pair", roles);
    const uint32_t set = Groups().AddGroup(L"p", GROUP_TYPE_OUTPUT_SET, code, 0, 0, -1, false);
    Groups().AddGroup(L"other", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    // Cleared so that only the notices of the role changes below are compared.
    m_Rec.m_vEvents.clear();

    const uint32_t three[3] = {0x100, 0x300, 0x200};
    EXPECT_TRUE(Groups().SetFormatRole(static_cast<int32_t>(code), 3, L"Trio", three));
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(132, set)}));
    m_Rec.m_vEvents.clear();
    // A count of zero with no roles only renames: the three roles set above stay, as the checks at
    // the end show, and the group gets a different notice than for the role change.
    EXPECT_TRUE(Groups().SetFormatRole(static_cast<int32_t>(code), 0, L"Renamed", nullptr));
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{GroupEvent(4, set)}));

    const uint32_t invalid[3] = {0x100, 0x90D, 0x200};
    // Both refused calls, a bad role code and a predefined format, leave name, channel count and
    // roles as they were.
    EXPECT_FALSE(Groups().SetFormatRole(static_cast<int32_t>(code), 3, L"x", invalid));
    EXPECT_FALSE(Groups().SetFormatRole(32, 2, L"x", roles));
    const CHAN_FRM* f = Groups().GetFormats(nullptr);
    EXPECT_EQ(f[17].name, L"Renamed");
    EXPECT_EQ(f[17].chans, 3u);
    EXPECT_EQ(f[17].roles[1].code, 0x300u);
}

TEST_F(Formats, NewFoldDown_AcceptsOnlyShrinkingPredefinedBeds)
{
    struct CASE {
        uint32_t in;
        uint32_t out;
        uint32_t cells;  // 0: refused
    };
    const uint32_t roles[1] = {0x300};
    const uint32_t custom = Groups().AddFormat(1, L"c", roles);
    // Accepted pairs give input channels times output channels cells. Example: 80 to 32, 5.1 to
    // Stereo, is 6 x 2 = 12; 32 to 32 gives 4, so equal formats are taken too. A bigger output
    // than input, a custom input or an output of 7 are refused here, though SetGroupFormat later
    // accepts a growing fold-down.
    const CASE aCases[] = {
        {80, 32, 12}, {96, 80, 48},  {115, 112, 160}, {32, 16, 2},     {32, 32, 4}, {32, 80, 0},
        {128, 32, 0}, {112, 115, 0}, {80, 128, 0},    {custom, 16, 0}, {80, 7, 0},
    };
    for (const CASE& c : aCases) {
        GROUP_DEF* def = Groups().NewFoldDown(L"x", c.in, c.out);
        SCOPED_TRACE(std::to_string(c.in) + ">" + std::to_string(c.out));
        if (c.cells == 0) {
            EXPECT_EQ(def, nullptr);
            continue;
        }
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->numElems, c.cells);
        EXPECT_EQ(def->type, GROUP_TYPE_FOLDDOWN);
        EXPECT_EQ(def->grID, VL_INVALID_ID);
        for (uint32_t k = 0; k < def->numElems; ++k)
            EXPECT_EQ(def->elems[k].kind, ELEM_KIND_COEFFICIENT);
        DeleteGroupDef(def);
    }
}

struct DEFAULT_CASE {
    uint32_t in;
    uint32_t out;
    uint32_t rIn;
    uint32_t rOut;
    bool active;
    float level;
};

TEST_F(Formats, FoldDownDefaults_FollowTheRoles)
{
    const DEFAULT_CASE aCases[] = {
        // 5.1 to Stereo, all twelve cells.
        {80, 32, 0x100, 0x100, true, 0.0f},
        {80, 32, 0x100, 0x200, false, 0.0f},
        {80, 32, 0x300, 0x100, true, -3.0f},
        {80, 32, 0x300, 0x200, true, -3.0f},
        {80, 32, 0x200, 0x100, false, 0.0f},
        {80, 32, 0x200, 0x200, true, 0.0f},
        {80, 32, 0x800, 0x100, true, -6.0f},
        {80, 32, 0x800, 0x200, false, 0.0f},
        {80, 32, 0x900, 0x100, false, 0.0f},
        {80, 32, 0x900, 0x200, true, -6.0f},
        {80, 32, 0x600, 0x100, true, -6.0f},
        {80, 32, 0x600, 0x200, true, -6.0f},
        // Deeper beds lower the sides further.
        {96, 32, 0x800, 0x100, true, -9.0f},
        {96, 32, 0xB00, 0x200, true, -9.0f},
        {112, 32, 0x801, 0x100, true, -12.0f},
        {112, 32, 0xA00, 0x100, true, -12.0f},
        {112, 48, 0x900, 0x200, true, -12.0f},
        {112, 48, 0x300, 0x300, true, 0.0f},
        // 7.1 to 5.1: sides and rears into the sides.
        {96, 80, 0x800, 0x800, true, -3.0f},
        {96, 80, 0xA00, 0x800, true, -3.0f},
        {96, 80, 0xB00, 0x900, true, -3.0f},
        {96, 80, 0xA00, 0x900, false, 0.0f},
        {96, 80, 0x600, 0x600, true, 0.0f},
        // Into a mono surround, and LCR targets.
        {96, 64, 0xA00, 0x700, true, -6.0f},
        {80, 64, 0x800, 0x700, true, -3.0f},
        {64, 48, 0x700, 0x300, true, -3.0f},
        {64, 48, 0x700, 0x100, false, 0.0f},
        {64, 32, 0x700, 0x100, true, -6.0f},
        {48, 32, 0x300, 0x200, true, -3.0f},
        {80, 48, 0x600, 0x300, true, -3.0f},
        {80, 48, 0x600, 0x100, false, 0.0f},
    };
    for (const DEFAULT_CASE& c : aCases) {
        SCOPED_TRACE(std::to_string(c.in) + ">" + std::to_string(c.out) + " " + std::to_string(c.rIn) + ">" +
                     std::to_string(c.rOut));
        // A fresh fold-down for each case, removed at the end, so no case sees cells left by
        // another.
        const uint32_t id = AddFoldDown(c.in, c.out);
        ASSERT_NE(id, VL_INVALID_ID);
        // Writes active flag and level of every cell from the formats' roles, which Cell then
        // reads back by role.
        ASSERT_TRUE(Groups().SetFoldDownDefaults(id));
        const CELL cell = Cell(id, c.rIn, c.rOut);
        EXPECT_EQ(cell.active, c.active);
        EXPECT_FLOAT_EQ(cell.level, c.level);
        Groups().RemoveGroup(id, true);
    }
}

TEST_F(Formats, FoldDownDefaults_RefusedForSetsAndMismatchedCells)
{
    const uint32_t set = Groups().AddGroup(L"s", GROUP_TYPE_OUTPUT_SET, 80, 0, 0, -1, false);
    // Refused for a group that is not a fold-down and for an unknown ID.
    EXPECT_FALSE(Groups().SetFoldDownDefaults(set));
    EXPECT_FALSE(Groups().SetFoldDownDefaults(9999));
    const uint32_t fold = AddFoldDown(80, 32);
    // Mode and number are written straight into the group, bypassing the model's setters; the
    // defaults reset both to none and 0 as well as filling the cells.
    Groups().GetGroup(fold, nullptr)->mode = GROUP_MODE_SWITCHED;
    Groups().GetGroup(fold, nullptr)->num = 5;
    EXPECT_TRUE(Groups().SetFoldDownDefaults(fold));
    EXPECT_EQ(Groups().GetGroup(fold, nullptr)->mode, GROUP_MODE_NONE);
    EXPECT_EQ(Groups().GetGroup(fold, nullptr)->num, 0u);
}

// What the file could not hold back is refused by the model: a fold-down of more than 256
// cells, a format of more than 128 channels. The group stays. A fold-down with more outputs
// than inputs is taken.
TEST_F(Formats, FoldDownsAndFormats_BoundedAsTheFileIs)
{
    // 129 copies of one role, one more than a format may hold.
    std::vector<uint32_t> roles(129, 0x100);
    EXPECT_EQ(Groups().AddFormat(129, L"Too wide", roles.data()), VL_INVALID_ID);
    const uint32_t wide = Groups().AddFormat(128, L"Wide", roles.data());
    ASSERT_NE(wide, VL_INVALID_ID);
    EXPECT_FALSE(Groups().SetFormatRole(static_cast<int32_t>(wide), 129, L"Wider", roles.data()));
    // Big has 32 channels; fed into a 16-channel output it would need 32 x 16 = 512 cells, over
    // the 256 limit.
    const uint32_t big = Groups().AddFormat(32, L"Big", roles.data());

    const uint32_t fd = AddFoldDown(80, 32);  // 5.1 to Stereo
    ASSERT_NE(fd, VL_INVALID_ID);
    struct CASE {
        uint32_t in, out;
        tVlResult result;
        uint32_t cells;
    };
    // The cases run in order on one fold-down, so each starts from the format the last accepted
    // case left. The refused first case keeps 5.1 to Stereo's 12 cells, output 32 and 2 channels;
    // 128 x 2 = 256 is exactly at the limit and is taken.
    const CASE cases[] = {
        {big, 115, VL_E_INVALIDARG, 12},  // 32 x 16
        {wide, 32, VL_OK, 256},           // 128 x 2: the largest there is
        {80, 32, VL_OK, 12},
        {80, 96, VL_OK, 48},  // 7.1 out of 5.1: more outputs than inputs
    };
    m_Rec.m_vEvents.clear();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Groups().SetGroupFormat(fd, static_cast<int32_t>(c.in), static_cast<int32_t>(c.out), false),
                  c.result);
        const GROUP_DEF* g = Groups().GetGroup(fd, nullptr);
        EXPECT_EQ(g->numElems, c.cells);
        if (c.result != VL_OK) {
            EXPECT_EQ(g->fmtOut, 32u);
            EXPECT_EQ(g->chans, 2u);
        }
    }
    EXPECT_EQ(m_Rec.m_vEvents.size(), 3u);  // the refused change told nobody
}

TEST_F(Formats, FoldDownFormatChange_KeepsCellsByRole)
{
    const uint32_t fold = AddFoldDown(80, 32);
    ASSERT_TRUE(Groups().SetFoldDownDefaults(fold));
    GROUP_DEF* g = Groups().GetGroup(fold, nullptr);
    // The parameter index is kept so the same cell can be found again after the format change.
    const uint32_t lfeRightLevel = g->elems[5 * 2 + 1].aParIdx[ELEM_PAR_LEVEL];  // Lfe > R
    Mon().SetParam(lfeRightLevel, -10.0f, nullptr, 0, false, false, 0, false, false);

    // From 5.1 to 7.1 with the same stereo output gives 8 x 2 = 16 cells, matched to the old ones
    // by role rather than by position, so Lfe moves from row 5 to row 7.
    ASSERT_EQ(Groups().SetGroupFormat(fold, 96, 32, false), VL_OK);
    g = Groups().GetGroup(fold, nullptr);
    ASSERT_EQ(g->numElems, 16u);
    EXPECT_EQ(g->chans, 2u);
    // 7.1 puts Lfe last: row 7.
    EXPECT_EQ(g->elems[7 * 2 + 1].aParIdx[ELEM_PAR_LEVEL], lfeRightLevel);
    // The moved cell's parameter is re-keyed to its new element position, so looking it up by
    // element channel gives the same index.
    EXPECT_EQ(Index(kPidMonElementLevel, ElemChannel(fold, 7 * 2 + 1)), lfeRightLevel);
    EXPECT_FLOAT_EQ(Cell(fold, 0x600, 0x200).level, -10.0f);
    EXPECT_TRUE(Cell(fold, 0x300, 0x100).active);
    // The rear rows are new and start off.
    EXPECT_FALSE(Cell(fold, 0xA00, 0x100).active);
    EXPECT_EQ(m_Rec.m_vEvents.back(), GroupEvent(132, fold));

    // Back to a smaller bed: the rear cells and their rows go.
    const uint32_t rearLevel = g->elems[5 * 2].aParIdx[ELEM_PAR_LEVEL];
    ASSERT_EQ(Groups().SetGroupFormat(fold, 80, 32, false), VL_OK);
    float v = 0.0f;
    // Element 10 of the 7.1 layout is row 5; after the change back to 5.1 its parameter no longer
    // exists, while the Lfe cell keeps its -10.
    EXPECT_EQ(Mon().GetParam(rearLevel, &v, nullptr), PR_BAD_INDEX);
    EXPECT_FLOAT_EQ(Cell(fold, 0x600, 0x200).level, -10.0f);
}

}  // namespace
