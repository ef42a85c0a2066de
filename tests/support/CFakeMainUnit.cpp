/*
 * Builds the parameter table of one main unit from a MAIN_UNIT_SPEC and turns the writes the base
 * class records back into readable changes. The constructor adds identity rows, then routing rows
 * for every port and typed destination, summing-mixer rows, and equaliser rows only for the blocks
 * that type-55 destinations fall in, plus main-matrix biquad slots counted from type-57
 * destinations. Each SetParam lands in m_vSetCalls with its result. Changes and Dangling replay
 * that record from a mark, using the Stages table to join held writes to the next sent write of
 * the same stage and channel.
 */
#include "tests/support/CFakeMainUnit.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"

namespace {

constexpr uint32_t kBlockCrossPoints = 2048;
constexpr uint32_t kBlockSlots = 1024;
constexpr uint32_t kBlockSums = 256;
constexpr uint32_t kBlockDelays = 128;
constexpr uint32_t kMatrixBlock = 8;

// The class A types; BlockOf and ChannelOf number destinations one way for these and another way
// for the rest.
bool IsClassA(const std::wstring& t)
{
    return t == L"SABA" || t == L"VOLHUB" || t == L"NOVA" || t == L"LYRAII" || t == L"MIRHUB" ||
           t == L"ZENHUB";
}

// Equaliser block of a destination index as the unit numbers them (9: none).
uint32_t BlockOf(const std::wstring& t, uint32_t p)
{
    // Class A has 128 destinations per block, so p=300 gives 300>>7 = 2; every index from 2048 up
    // falls in block 8.
    if (IsClassA(t))
        return p < 2048 ? p >> 7 : 8;
    if (t == L"LYRAST")
        return 8;
    // Other types take bits 6..9 as the block: p=453 gives (453>>6)&15 = 7, while p=600 gives 9,
    // which means no block.
    const uint32_t b = (p >> 6) & 15;
    return b <= 8 ? b : 9;
}

uint32_t ChannelOf(const std::wstring& t, uint32_t p)
{
    // Class A keeps the low 7 bits; the others keep bits 0..5 and move bits 10 and up down by
    // four, dropping the block bits. For p=453 that gives 5, and p=1100 (block 1) gives 64|12 =
    // 76.
    return IsClassA(t) ? p & 127 : ((p >> 4) & ~63u) | (p & 63);
}

// One Stages entry: how Replay labels a parameter id and which commit closes its held writes.
struct STAGE {
    const char* label;  // of the change
    const char* field;  // of the write inside it
    uint32_t stage;     // writes of one stage and channel close together
};

// Writes that share a stage number and a channel are merged by Replay; an id missing from this map
// is shown as "Row" in stage 100.
const std::map<uint32_t, STAGE>& Stages()
{
    static const std::map<uint32_t, STAGE> m = {
        {kPidOutputGain, {"Output", "Gain", 1}},
        {kPidOutputMute, {"Output", "Mute", 1}},
        {kPidOutputPhase, {"Output", "Phase", 1}},
        {kPidInputGain, {"Input", "Gain", 2}},
        {kPidInputMute, {"Input", "Mute", 2}},
        {kPidInputPhase, {"Input", "Phase", 2}},
        {kPidSumInput, {"Sum", "Input", 3}},
        {kPidSumOutput, {"Sum", "Output", 3}},
        {kPidSumInpMute, {"Sum", "Mute", 3}},
        {kPidSumInpGain, {"Sum", "Gain", 3}},
        {kPidSumInpPhase, {"Sum", "Phase", 3}},
        {kPidEqSumInp, {"Eq sum", "Input", 4}},
        {kPidEqSumOut, {"Eq sum", "Output", 4}},
        {kPidEqSumMute, {"Eq sum", "Mute", 4}},
        {kPidEqSumGain, {"Eq sum", "Gain", 4}},
        {kPidEqSumPhase, {"Eq sum", "Phase", 4}},
        {kPidCrossPoint, {"Cross point", "", 5}},
        {kPidEqCrossPoint, {"Eq cross point", "", 6}},
        {kPidEqScope, {"Eq scope", "", 7}},
        {kPidEqType, {"Eq", "Type", 10}},
        {kPidEqFrequency, {"Eq", "Freq", 10}},
        {kPidEqQ, {"Eq", "Q", 10}},
        {kPidEqGain, {"Eq", "Gain", 10}},
        {kPidEqSlope, {"Eq", "Slope", 10}},
        {kPidEqDelay, {"Eq delay", "", 11}},
        {kPidSystemDelay, {"System delay", "", 8}},
        {kPidMinSystemDelay, {"Min system delay", "", 9}},
    };
    return m;
}

// Up to four decimals with trailing zeros and the point trimmed: -29.0 gives "-29", 0.5 gives
// "0.5", and -0.00001 gives "-0.0000", then "-0", then "0".
std::string Number(float v)
{
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// A write reached the unit when SetParam answered PR_DONE or a result from PR_NO_EFFECT_VALUE
// through PR_OUTSIDE_USABLE; this relies on the enum order of those results.
bool Sent(PARAM_RESULT r)
{
    return r == PR_DONE || (r >= PR_NO_EFFECT_VALUE && r <= PR_OUTSIDE_USABLE);
}

}  // namespace

CFakeMainUnit::CFakeMainUnit(const MAIN_UNIT_SPEC& spec) : m_Spec(spec)
{
    const bool classA = IsClassA(spec.type);
    const bool classB = spec.type == L"LYRAST";
    // Class A has 512 summing-mixer inputs, every other type 256.
    const uint32_t sumInputs = classA ? 512 : 256;
    // Every row as the network family's table defines it; only the values are the model's.
    auto row = [this](uint32_t id, uint32_t channel = 0, float value = 0.0f) {
        return AddUnitRow(id, channel, value);
    };
    AddUnitIdentity(*this, spec.type, spec.serial, spec.unitId);
    const uint32_t iEq = row(kPidEqAvailable, 0, 1.0f);
    // The row stays in the table, but SetParam and CheckCaps answer it with PR_NOT_PRESENT.
    if (!spec.eqAvailable)
        SetCaps(iEq, PR_NOT_PRESENT);
    row(kPidSystemDelay, 0, spec.systemDelay);
    row(kPidMinSystemDelay);
    row(kPidRouteSources);
    row(kPidRouteDestinations);

    // The map sorts the typed destinations and drops duplicate indexes, so a later pair for the
    // same index overrides the earlier one.
    std::map<uint32_t, uint32_t> mDestTypes;
    for (const auto& [index, type] : spec.destTypes)
        mDestTypes[index] = type;
    // Channels 0..ports-1 plus every typed index, even one beyond the ports. Each gets a dest-type
    // row (1 when untyped) and a cross-point row.
    std::set<uint32_t> dests;
    for (uint32_t c = 0; c < spec.ports; ++c)
        dests.insert(c);
    for (const auto& [index, type] : mDestTypes)
        dests.insert(index);
    for (uint32_t c : dests) {
        const auto it = mDestTypes.find(c);
        row(kPidRouteDestType, c, it != mDestTypes.end() ? static_cast<float>(it->second) : 1.0f);
        row(kPidCrossPoint, c);
    }
    for (uint32_t c = 0; c < spec.ports; ++c) {
        for (uint32_t id : {kPidRouteSrcType, kPidInputGain, kPidInputMute, kPidInputPhase, kPidOutputGain,
                            kPidOutputMute, kPidOutputPhase})
            row(id, c);
    }
    for (uint32_t s = 0; s < sumInputs; ++s)
        for (uint32_t id : {kPidSumInput, kPidSumOutput, kPidSumInpGain, kPidSumInpMute, kPidSumInpPhase})
            row(id, s);
    std::set<uint32_t> blocks;
    uint32_t matrixSlots = 0;
    for (const auto& [index, type] : mDestTypes) {
        // Class B puts every typed destination in the matrix block.
        const uint32_t b = classB ? kMatrixBlock : BlockOf(spec.type, index);
        // A type-55 destination gets a delay row at b*128 + channel, for example block 7 channel 5
        // gives row channel 901; blocks 0..7 also get their full equaliser rows, the matrix block
        // only the delay.
        if (type == 55 && b <= kMatrixBlock)
            row(kPidEqDelay, b * kBlockDelays + ChannelOf(spec.type, index));
        if (type == 55 && b < kMatrixBlock)
            blocks.insert(b);
        // Each type-57 destination adds one matrix biquad slot, up to 1024.
        matrixSlots += type == 57 && matrixSlots < kBlockSlots ? 1 : 0;
    }
    // The biquad slots at the table's defaults: 1024 per block, the type-57 destinations' on the
    // main matrix.
    auto addSlot = [this](uint32_t slot) {
        for (uint32_t id : {kPidEqScope, kPidEqType, kPidEqFrequency, kPidEqQ, kPidEqGain, kPidEqSlope})
            AddRow(UnitRow(id, slot));
    };
    // Matrix slots start after the eight blocks, at channel 8*1024 = 8192.
    for (uint32_t i = 0; i < matrixSlots; ++i)
        addSlot(kMatrixBlock * kBlockSlots + i);
    // Block b owns cross points b*2048.., biquad slots b*1024.. and sums b*256.., so blocks never
    // share a channel.
    for (uint32_t b : blocks) {
        for (uint32_t k = 0; k < kBlockCrossPoints; ++k)
            row(kPidEqCrossPoint, b * kBlockCrossPoints + k);
        for (uint32_t k = 0; k < kBlockSlots; ++k)
            addSlot(b * kBlockSlots + k);
        for (uint32_t k = 0; k < kBlockSums; ++k)
            for (uint32_t id : {kPidEqSumInp, kPidEqSumOut, kPidEqSumGain, kPidEqSumMute, kPidEqSumPhase})
                row(id, b * kBlockSums + k);
    }
}

float CFakeMainUnit::OutGain(uint32_t port) const
{
    // Ports are 1-based here, while the rows use channel = port-1.
    return Get(kPidOutputGain, port - 1);
}

float CFakeMainUnit::OutMute(uint32_t port) const
{
    return Get(kPidOutputMute, port - 1);
}

float CFakeMainUnit::Cross(uint32_t port) const
{
    return Get(kPidCrossPoint, port - 1);
}

size_t CFakeMainUnit::WritesTo(uint32_t id, uint32_t channel, size_t from) const
{
    // Counts recorded writes whose index equals this row's index, starting at position from.
    const uint32_t index = IndexOf(id, channel);
    size_t n = 0;
    for (size_t k = from; k < m_vSetCalls.size(); ++k)
        n += m_vSetCalls[k].index == index ? 1 : 0;
    return n;
}

namespace {

// A noSend write waiting for the commit of its stage and channel.
struct HELD {
    uint32_t stage;
    uint32_t channel;
    std::string text;
};

}  // namespace

// Walks the recorded writes from position from. A held write that was accepted waits in pHeld, and
// one that was refused is dropped. A sent write becomes a line "label[channel]", followed by every
// waiting write of the same stage and channel in their order, then the write itself. For example,
// held Output Gain=-29 and Mute=0 on channel 2 followed by a sent Phase=0 give "Output[2] Gain=-29
// Mute=0 Phase=0". A refused commit leaves its held writes waiting.
static void Replay(const CFakeVlParams& unit, const std::vector<CFakeVlParams::SET_PARAM_CALL>& calls,
                   size_t from, std::vector<std::string>* pChanges, std::vector<HELD>* pHeld)
{
    for (size_t k = from; k < calls.size(); ++k) {
        const CFakeVlParams::SET_PARAM_CALL& c = calls[k];
        PARAM_DEF def;
        // GetParamDef is not const in the interface; a write to an index without a row has no def
        // and is skipped.
        if (const_cast<CFakeVlParams&>(unit).GetParamDef(c.index, &def) != PR_DONE)
            continue;
        const auto it = Stages().find(def.id);
        const STAGE st = it != Stages().end() ? it->second : STAGE{"Row", "", 100};
        const std::string field = *st.field ? std::string(st.field) + "=" : std::string();
        const std::string write = field + Number(c.value);
        if (c.noSend) {
            if (Sent(c.result))
                pHeld->push_back({st.stage, def.channel, write});
            continue;
        }
        if (!Sent(c.result))
            continue;  // unchanged and not forced: nothing goes out
        std::string text = std::string(st.label) + "[" + std::to_string(def.channel) + "]";
        // With a field the writes follow after a space; without one the line reads "Cross
        // point[2]=5".
        text += *st.field ? " " : "=";
        for (auto h = pHeld->begin(); h != pHeld->end();) {
            if (h->stage == st.stage && h->channel == def.channel) {
                text += h->text + " ";
                h = pHeld->erase(h);
            } else {
                ++h;
            }
        }
        text += write;
        pChanges->push_back(text);
    }
}

std::vector<std::string> CFakeMainUnit::Changes(size_t from) const
{
    std::vector<std::string> v;
    std::vector<HELD> held;
    // Held writes that no commit closed are discarded here; Dangling reports them.
    Replay(*this, m_vSetCalls, from, &v, &held);
    return v;
}

std::vector<std::string> CFakeMainUnit::Dangling(size_t from) const
{
    std::vector<std::string> v;
    std::vector<HELD> held;
    Replay(*this, m_vSetCalls, from, &v, &held);
    std::vector<std::string> out;
    for (const HELD& h : held)
        out.push_back(std::to_string(h.stage) + "[" + std::to_string(h.channel) + "] " + h.text);
    return out;
}
