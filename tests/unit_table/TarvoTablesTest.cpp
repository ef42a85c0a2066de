// The older family's constant tables, checked against each other and by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "unit/table/KaloProtoTables.h"
#include "unit/table/UnitLabels.h"
#include "unit/tarvo/TarvoTables.h"

namespace {

using namespace TarvoTables;

// Pins the older family's constant tables against each other and against hand-written values.
// These are the ParamMap rows, the MIDI and event controller tables that map controller numbers to
// unit byte addresses, the cross-reference from prototype ids to link records, the externally
// named defs, the module names and the label texts. Cross-checks require each ParamMap byte to be
// reachable through its controller table and each cross-reference entry to follow the prototype
// order. ExpectSameDef compares every PARAM_DEF field except channel, so a copied record must
// match the row in all of those fields.
void ExpectSameDef(const PARAM_DEF& a, const PARAM_DEF& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
    EXPECT_EQ(a.usableMin, b.usableMin);
    EXPECT_EQ(a.usableMax, b.usableMax);
    EXPECT_EQ(a.def, b.def);
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.labels, b.labels);
}

TEST(TarvoTables, ParamMap_RowsAreTheirIdsAnd147Instances)
{
    ASSERT_EQ(ParamMap.size(), 47u);
    ASSERT_EQ(m_aParamDefStr.size(), ParamMap.size());
    ASSERT_EQ(m_aParamDefProto.size(), ParamMap.size());
    uint32_t instances = 0;
    for (uint32_t k = 0; k < ParamMap.size(); ++k) {
        // Row k carries id k, which lets later tests index ParamMap directly by id.
        EXPECT_EQ(ParamMap[k].def.id, k);
        EXPECT_EQ(ParamMap[k].def.channel, 0u);
        // The name is a pointer into m_aParamDefStr[k], so the address is compared, not the text.
        EXPECT_EQ(ParamMap[k].def.name, &m_aParamDefStr[k].name);
        // The instance count comes from the row's flags through GroupInstances. Every row must
        // have at least one instance, and all rows together must total 147.
        EXPECT_NE(GroupInstances(ParamMap[k].def.flags), 0u) << k;
        instances += GroupInstances(ParamMap[k].def.flags);
        // Link record k is a copy of row k.
        SCOPED_TRACE(k);
        ExpectSameDef(m_aParamDefProto[k], ParamMap[k].def);
    }
    EXPECT_EQ(instances, 147u);
}

// One hand-written expected row. base is the first unit byte address, bytes is the byte count per
// instance, and ctl selects the controller table (0 for MIDI, 1 for event) or is kNoTable.
// usableMin and labels are not part of it.
struct ROW_CASE {
    uint32_t id;
    const wchar_t* name;
    const wchar_t* unit;
    uint32_t kind;
    float min, max, usableMax, def, step;
    uint32_t flags;
    uint32_t base;
    uint32_t bytes;
    uint8_t ctl;
};

TEST(TarvoTables, ParamMap_RowsByHand)
{
    const ROW_CASE cases[] = {
        {0, L"AD-DD Source", L"", PARAM_KIND_ENUM, 0, 13, 13, 0, 1, 0x3, 18, 1, 0},
        {1, L"AD Input", L"", PARAM_KIND_ENUM, 0, 1, 1, 0, 1, 0x3, kNoAddress, 0, kNoTable},
        {2, L"Mic Gain", L"dB", PARAM_KIND_REAL, -18, 72, 72, -18, 0.5f, 0x2, 42, 2, 0},
        {3, L"Delay", L"ms", PARAM_KIND_REAL, 0, 100, 100, 0, 0.1f, 0x2, 82, 2, 0},
        {23, L"MADI 1st Out Ch", L"", PARAM_KIND_INT, 0, 63, 63, 0, 8, 0x1, 190, 1, 0},
        {29, L"Model Number", L"", PARAM_KIND_INT, 0, 127, 127, 0, 1, 0x400001, 2, 1, 0},
        {33, L"Unit Name", L"", PARAM_KIND_TEXT, 0, 1, 0, 0, 0, 0x1, 6, 0, kNoTable},
        {35, L"AD/DD Overload", L"", PARAM_KIND_ONOFF, 0, 1, 1, 0, 1, 0x100002, 213, 1, 1},
        {42, L"Madi ch. count", L"", PARAM_KIND_INT, 0, 64, 64, 64, 1, 0x100001, 248, 1, 1},
        {45, L"Sample Rate support", L"", PARAM_KIND_ENUM, 0, 9, 9, 9, 1, 0x100001, kNoAddress, 0, kNoTable},
    };
    // Indexing by c.id relies on the id-equals-index rule checked above.
    for (const ROW_CASE& c : cases) {
        SCOPED_TRACE(c.id);
        const PARAM_MAP& row = ParamMap[c.id];
        EXPECT_EQ(*row.def.name, c.name);
        EXPECT_EQ(*row.def.unit, c.unit);
        EXPECT_EQ(row.def.kind, c.kind);
        EXPECT_FLOAT_EQ(row.def.min, c.min);
        EXPECT_FLOAT_EQ(row.def.max, c.max);
        EXPECT_FLOAT_EQ(row.def.usableMax, c.usableMax);
        EXPECT_FLOAT_EQ(row.def.def, c.def);
        EXPECT_FLOAT_EQ(row.def.step, c.step);
        EXPECT_EQ(row.def.flags, c.flags);
        EXPECT_EQ(row.base, c.base);
        EXPECT_EQ(row.bytes, c.bytes);
        EXPECT_EQ(row.ctl, c.ctl);
    }
    // Row 45 is an enumeration with no label list, unlike row 1, which points at the shared input
    // labels.
    EXPECT_EQ(ParamMap[45].def.labels, nullptr);
    EXPECT_EQ(ParamMap[1].def.labels, UnitLabels::pwcInputs);
}

// Instance j, byte b of a row lives at base + bytes*j + b. For Mic Gain (base 42, 2 bytes),
// instance 0 is bytes 42 and 43 and instance 1 is bytes 44 and 45. Each such address must appear
// in the table the row's ctl selects.
TEST(TarvoTables, EveryUnitByte_IsReachableThroughItsControllerTable)
{
    const uint32_t* tables[] = {aMidiCntl, aEventCntl};
    for (const PARAM_MAP& row : ParamMap) {
        // Rows with no controller table, or with zero bytes such as Unit Name, have nothing to
        // reach.
        if (row.ctl == kNoTable || row.bytes == 0)
            continue;
        // Only indexes 0 and 1 exist in tables, so a larger ctl would read out of bounds.
        ASSERT_LT(row.ctl, 2);
        const uint32_t* table = tables[row.ctl];
        for (uint32_t j = 0; j < GroupInstances(row.def.flags); ++j)
            for (uint32_t b = 0; b < row.bytes; ++b) {
                const uint32_t address = row.base + row.bytes * j + b;
                bool found = false;
                // This is a linear scan over all kControllers entries, because a table maps
                // controller to address and not the other way round.
                for (uint32_t c = 0; c < kControllers; ++c)
                    found = found || table[c] == address;
                EXPECT_TRUE(found) << *row.def.name << " instance " << j << " byte " << b;
            }
    }
}

TEST(TarvoTables, ControllerTables_ByHand)
{
    const struct {
        uint32_t controller;
        uint32_t address;
    } midi[] = {{0, kNoAddress},  {3, kNoAddress},  {4, 42},    {11, 56},   {12, 82},         {19, 96},
                {20, kNoAddress}, {35, kNoAddress}, {36, 43},   {43, 57},   {44, 83},         {51, 97},
                {52, kNoAddress}, {63, kNoAddress}, {64, 58},   {87, 81},   {88, 106},        {95, 113},
                {96, 25},         {97, 26},         {102, 212}, {103, 18},  {106, 21},        {108, 99},
                {110, 101},       {115, 5},         {121, 2},   {126, 114}, {127, kNoAddress}};
    for (const auto& c : midi)
        EXPECT_EQ(aMidiCntl[c.controller], c.address) << c.controller;
    // Event controllers 64 to 99 map to addresses 213 to 248 and all others to kNoAddress. For
    // example, 64 maps to 213, AD/DD Overload's base, and 99 maps to 248, the base of Madi ch.
    // count; both rows use table 1.
    for (uint32_t c = 0; c < kControllers; ++c)
        EXPECT_EQ(aEventCntl[c], c >= 64 && c <= 99 ? c + 149 : kNoAddress) << c;
}

// m_aParamXref holds one entry for each prototype row with a nonzero olderCode, in prototype
// order. Its instance counts must add up to 188.
TEST(TarvoTables, CrossReference_FollowsThePrototypeOrderAndGroups)
{
    std::vector<const KaloTables::PARAM_PROTO*> older;
    for (const KaloTables::PARAM_PROTO& p : KaloTables::UnitParamProto)
        if (p.olderCode != 0)
            older.push_back(&p);
    ASSERT_EQ(older.size(), m_aParamXref.size());
    uint32_t entries = 0;
    for (uint32_t r = 0; r < m_aParamXref.size(); ++r) {
        const PARAM_XREF& x = m_aParamXref[r];
        SCOPED_TRACE(testing::Message() << std::hex << x.id);
        EXPECT_EQ(x.id, older[r]->id);
        // FindXref must return the table entry itself, not an equal copy.
        EXPECT_EQ(FindXref(x.id), &x);
        const uint32_t n = KaloTables::OlderInstances(older[r]->olderCode);
        entries += n;
        // An entry without links takes its def either from m_SerialNumber or from FindExtOnly, and
        // that def's instance count must match the prototype's older count.
        if (x.links == 0) {
            EXPECT_EQ(x.link, nullptr);
            const PARAM_DEF* def = x.id == kPidSerialNumber ? &m_SerialNumber : FindExtOnly(x.id);
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(GroupInstances(def->flags), n);
        } else {
            ASSERT_NE(x.link, nullptr);
            // Each link record must be a full copy of the ParamMap row its id names.
            for (uint32_t l = 0; l < x.links; ++l) {
                const uint32_t internal = x.link[l].id;
                ASSERT_LT(internal, ParamMap.size());
                ExpectSameDef(x.link[l], ParamMap[internal].def);
            }
        }
    }
    EXPECT_EQ(entries, 188u);
}

// Link ids are compared in order, which is not sorted (Sample Rate uses 10, 8, 9, 41, 11, 40). An
// empty list marks an id that exists only externally.
TEST(TarvoTables, MultiLinkTables_ByHand)
{
    const struct {
        uint32_t id;
        std::vector<uint32_t> links;
        PARAM_SET_CAT cat;
    } cases[] = {
        {kPidAdSource, {0, 2, 3, 6}, 2},
        {kPidAdInput, {0, 1}, 2},
        {kPidPhantomPower, {0, 4}, 2},
        {kPidSampleRate, {10, 8, 9, 41, 11, 40}, 2},
        {kPidSyncInput, {12, 11, 13}, 2},
        {kPidSerialNumber, {28, 29, 30, 31}, 0},
        {kPidMicGain, {2}, 2},
        {kPidUnitName, {33}, 1},
        {kPidPropertyEvent, {46}, 0},
        {kPidAdOutputs, {}, 2},
        {kPidEnablePropPage, {}, 0},
    };
    for (const auto& c : cases) {
        const PARAM_XREF* x = FindXref(c.id);
        ASSERT_NE(x, nullptr) << std::hex << c.id;
        ASSERT_EQ(x->links, c.links.size()) << std::hex << c.id;
        for (uint32_t l = 0; l < x->links; ++l)
            EXPECT_EQ(x->link[l].id, c.links[l]) << std::hex << c.id << " link " << l;
        EXPECT_EQ(x->cat, c.cat) << std::hex << c.id;
    }
}

TEST(TarvoTables, ExternalNames_ByHand)
{
    // Sample Rate takes its second link record; the serial its own row.
    EXPECT_EQ(*FindXref(kPidSampleRate)->link[1].name, L"Sample Rate");
    // The serial's own record carries a different name from its linked rows.
    EXPECT_EQ(*m_SerialNumber.name, L"Unit Serial");
    EXPECT_EQ(m_SerialNumber.id, kPidSerialNumber);
    EXPECT_EQ(*FindExtOnly(kPidInChannelMode)->name, L"Channel Mode");
    EXPECT_EQ(*FindExtOnly(kPidOutChannelMode)->name, L"Channel Mode");
    const PARAM_DEF* prop = FindExtOnly(kPidEnablePropPage);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(*prop->name, L"Enable Prop Page");
    // Besides the name, this external-only def's flags and default value are pinned.
    EXPECT_EQ(prop->flags, 0x800001u);
    EXPECT_FLOAT_EQ(prop->def, 2.0f);
    const PARAM_DEF* adOuts = FindExtOnly(kPidAdOutputs);
    ASSERT_NE(adOuts, nullptr);
    EXPECT_EQ(adOuts->labels, UnitLabels::pwcAdOuts);
    // An id that has links, such as Mic Gain, has no external-only def.
    EXPECT_EQ(FindExtOnly(kPidMicGain), nullptr);
}

TEST(TarvoTables, Modules_ByIdAndUnknown)
{
    // Known module codes 0 to 15 have names. Code 16 reads "Unknown", and ModuleCode maps an
    // out-of-range code such as 200 to 16 while passing 12 through unchanged.
    EXPECT_STREQ(ModuleName(0), "Processor");
    EXPECT_STREQ(ModuleName(9), "PHD IF");
    EXPECT_STREQ(ModuleName(15), "MADI IF");
    EXPECT_STREQ(ModuleName(16), "Unknown");
    EXPECT_EQ(ModuleCode(12), 12u);
    EXPECT_EQ(ModuleCode(200), 16u);
}

TEST(OlderLabelLists, CopiedRows_HoldTheTextsTheyCopy)
{
    using namespace UnitLabels;
    EXPECT_EQ(pwcDaSource[0], L"AD/DD");
    EXPECT_EQ(pwcDaSource[3], L"AES/EBU");
    EXPECT_EQ(pwcDaSource[11], L"Madi");
    // Indexes 12 and 13 of this copied list hold empty texts.
    EXPECT_EQ(pwcDaSource[12], L"");
    EXPECT_EQ(pwcDaSource[13], L"");
    EXPECT_EQ(pwcInputs[12], L"Multi 1");
    EXPECT_EQ(pwcInputs[13], L"Multi 2");
    EXPECT_EQ(pwcDigSync[0], L"None");
    EXPECT_EQ(pwcDigSync[1], L"AES/EBU");
    EXPECT_EQ(pwcDigSync[9], L"Madi");
    EXPECT_EQ(pwcSRate[5], L"192 kHz");
    EXPECT_EQ(pwcSRate[6], L"DSD 64 fs");
    EXPECT_EQ(pwcSRate[9], L"384 kHz");
    EXPECT_EQ(pwcSyncIn[4], L"Digital input");
    EXPECT_EQ(pwcVideoMode[1], L"Video, 29.97 Hz");
    EXPECT_EQ(pwcSyncOut[0], L"Word clock, base");
    EXPECT_EQ(pwcMaxLine[1], L"-9 dB");
}

}  // namespace
