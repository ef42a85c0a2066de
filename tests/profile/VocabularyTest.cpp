// The speaker and monitor vocabulary: the readers loop over these tables with fixed bounds
// and take role names from the format's own table, so a wrong row shows up in every menu.
#include <gtest/gtest.h>

#include <set>

#include "app/profile/VlMonNames.h"
#include "app/profile/VlSpeakerRoles.h"

TEST(SpeakerRoles, PredefinedFormats_CodesNamesCountsInOrder)
{
    // Each expected row gives a predefined format's code, display name and channel count, in the
    // order the table must keep.
    struct ROW {
        uint32_t code;
        const wchar_t* name;
        uint32_t chans;
    };
    // Sized by the table's count: an extra row will not compile, and a missing one is zero-filled
    // and fails against the real row.
    const ROW aRows[PRE_CHAN_FRM_COUNT] = {
        {16, L"Mono", 1},    {32, L"Stereo", 2}, {33, L"2.1", 3},    {48, L"LCR", 3},     {64, L"LCRS", 4},
        {80, L"5.1", 6},     {81, L"5.1.2", 8},  {82, L"5.1.4", 10}, {96, L"7.1", 8},     {97, L"7.1.2", 10},
        {98, L"7.1.4", 12},  {99, L"7.1.6", 14}, {112, L"9.1", 10},  {113, L"9.1.2", 12}, {114, L"9.1.4", 14},
        {115, L"9.1.6", 16}, {128, L"Multi", 0},
    };
    for (uint32_t i = 0; i < PRE_CHAN_FRM_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pPreChanFrm[i].code, aRows[i].code);
        EXPECT_EQ(pPreChanFrm[i].name, aRows[i].name);
        EXPECT_EQ(pPreChanFrm[i].chans, aRows[i].chans);
        // Only a row with zero channels, Multi here, may lack a role table; every other row must
        // have one.
        EXPECT_EQ(pPreChanFrm[i].roles == nullptr, aRows[i].chans == 0);
    }
}

TEST(SpeakerRoles, RoleTexts_ComeFromTheFormatNotTheCode)
{
    struct CASE {
        uint32_t format;
        uint32_t channel;
        uint32_t code;
        const wchar_t* longName;
        const wchar_t* shortName;
    };
    // The same role code gets different texts per format, e.g. 0x800 is "Left side" in 5.1 but
    // "Left side 1" in 9.1, so each case looks up names through its format's table.
    const CASE aCases[] = {
        {16, 0, 0x300, L"Center", L"C"},  // Mono is Center, not Left
        {33, 2, 0x600, L"Low freq. effect", L"Lfe"},
        {80, 3, 0x800, L"Left side", L"Ls"},      // 5.1 sides
        {112, 3, 0x800, L"Left side 1", L"Ls1"},  // the same code in 9.1
        {112, 5, 0x801, L"Left side 2", L"Ls2"},
        {81, 6, 0xC00, L"Left top", L"Lt"},
        {82, 6, 0xC00, L"Left top 1", L"Lt1"},
        {99, 13, 0xD02, L"Right top 3", L"Rt3"},
        {96, 7, 0x600, L"Low freq. effect", L"Lfe"},  // Lfe after the sides and rears
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.format);
        // Finds the format by code with a linear scan; if two rows shared a code, the last one
        // would win.
        const CHAN_FRM* f = nullptr;
        for (const CHAN_FRM& row : pPreChanFrm)
            if (row.code == c.format)
                f = &row;
        ASSERT_NE(f, nullptr);
        // Keeps the roles index inside the format's channel count, so a bad case fails instead of
        // reading past the table.
        ASSERT_LT(c.channel, f->chans);
        EXPECT_EQ(f->roles[c.channel].code, c.code);
        EXPECT_EQ(f->roles[c.channel].longName, c.longName);
        EXPECT_EQ(f->roles[c.channel].shortName, c.shortName);
    }
}

TEST(SpeakerRoles, EveryRoleOfEveryFormat_HasAGenericRowAndAnAllowedInstance)
{
    for (const CHAN_FRM& f : pPreChanFrm) {
        for (uint32_t c = 0; c < f.chans; ++c) {
            // The high byte picks the generic row and the low byte is the instance: 0x801 gives
            // row 8, and instance 1 must stay below pGenRoleMaxInst[8], which is 12.
            const int row = GenRoleRow(f.roles[c].code);
            // Row 0 is "None" and -1 means no row, so either result for a format's role fails
            // here.
            ASSERT_GE(row, 1) << f.roles[c].code;
            EXPECT_LT(f.roles[c].code & 0xFF, pGenRoleMaxInst[row]);
        }
    }
}

TEST(SpeakerRoles, GenericRows_LimitsAndLookup)
{
    EXPECT_EQ(pGenRoles[0].code, 0u);
    EXPECT_EQ(pGenRoles[0].longName, L"None");
    EXPECT_EQ(pGenRoles[0].shortName, L"");
    const uint32_t aMax[GEN_ROLE_COUNT] = {1, 1, 1, 1, 1, 1, 8, 1, 12, 12, 8, 8, 12, 12};
    for (uint32_t i = 0; i < GEN_ROLE_COUNT; ++i) {
        // Row i carries code i << 8, so row 8 is 0x800; 0xE00 would be row 14, past the 14 rows
        // 0..13, hence -1 below.
        EXPECT_EQ(pGenRoles[i].code, i << 8);
        EXPECT_EQ(pGenRoleMaxInst[i], aMax[i]);
    }
    EXPECT_EQ(GenRoleRow(0x801), 8);
    EXPECT_EQ(GenRoleRow(0xE00), -1);
    EXPECT_EQ(pwcGrModes[0], L"Switched");
    EXPECT_EQ(pwcGrModes[1], L"Summed");
    EXPECT_EQ(wcPultUnAtt, L"<unattached>");
}

TEST(MonitorNames, FoldDownChoices_ShrinkFromABedOnly)
{
    std::set<uint32_t> sources;
    for (const FOLD_DOWN_FRM& f : pFoldDownFrm) {
        const CHAN_FRM* pIn = nullptr;
        const CHAN_FRM* pOut = nullptr;
        for (const CHAN_FRM& row : pPreChanFrm) {
            if (row.code == f.fmtIn)
                pIn = &row;
            if (row.code == f.fmtOut)
                pOut = &row;
        }
        ASSERT_TRUE(pIn && pOut) << f.fmtIn << ">" << f.fmtOut;
        // Every fold-down must lose channels, e.g. 7.1 with 8 going to 5.1 with 6.
        EXPECT_LT(pOut->chans, pIn->chans);
        sources.insert(f.fmtIn);
    }
    // Only the LCR, LCRS, 5.1, 7.1 and 9.1 beds appear as fold-down sources; no format with height
    // channels does.
    EXPECT_EQ(sources, (std::set<uint32_t>{48, 64, 80, 96, 112}));
    // Pins entry 9 of the fold-down table to 7.1>5.1.
    EXPECT_EQ(pFoldDownFrm[9].name, L"7.1>5.1");
}

TEST(MonitorNames, ValueLabelsAndParameterNames)
{
    EXPECT_EQ(pwcTbModes[0], L"No TB");
    EXPECT_EQ(pwcTbModes[5], L"TB, Cut");
    EXPECT_EQ(pwcMonOutputs[0], L"None");
    EXPECT_EQ(pwcMonOutputs[1], L"Control Room");
    EXPECT_EQ(pwcBusType[1], L"Master");
    EXPECT_EQ(pwcFaderPos[1], L"Post-fader");
    EXPECT_EQ(m_aMonParDefStr[3].name, L"Dim Level");
    EXPECT_EQ(m_aMonParDefStr[3].unit, L"dB");
    EXPECT_EQ(m_aElemParDefStr[6].unit, L"ms");
    EXPECT_EQ(m_aEqParDefStr[5].unit, L"dB");  // "Eq Slope" carries dB
    // Eq parameters 6 and 10 must carry the same name.
    EXPECT_EQ(m_aEqParDefStr[6].name, m_aEqParDefStr[10].name);
    EXPECT_EQ(pEqTypes[4].code, 34u);
    EXPECT_EQ(pPultLayerColours[7], (CVlColour{180, 50, 0, 255}));
    EXPECT_EQ(kPultOnColour.toUint24(kPultFullColour), 0x00C800u);
}
