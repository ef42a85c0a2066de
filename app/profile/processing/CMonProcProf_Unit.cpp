// The monitor's main unit: writing its rows, discovering its mixer and equaliser resources,
// the registry of output ports, and switching the processing on and off.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/processing/MonUnitBlocks.h"
#include "shared/VlParamWrite.h"

using namespace MonUnitBlocks;

namespace {

// Drives the monitor's main unit through its parameter rows. Each write is looked up by id and
// channel, clamped to the row's range, and sent as held or final, so a group of rows lands as one
// change. SyncEqResources reads the unit's type to pick a size class, remakes the mixer sum table,
// and scans the routing destinations for equaliser channels, blocks and matrix biquads, carrying
// over or releasing earlier records. UpdatePortRegistry keeps the ports of used output sets and
// clears those no longer active, and SetMonitorActive runs the on or off step built from these.
// Unit() must run before the row helpers, which use the pointer it caches.
struct CLASS_SIZES {
    uint32_t sumFunctions;
    uint32_t sumInputs;
    float delayMax;
    float elemDelayMax;
};
// Indexed by the unit class ClassOf returns. The sums size the mixer table and its counters, and
// the delays are the row limits SetDelayLimits applies on a rebuild.
constexpr CLASS_SIZES kClassSizes[3] = {
    {64, 512, 800.0f, 200.0f},  // A
    {32, 256, 200.0f, 100.0f},  // B "LYRAST"
    {32, 256, 800.0f, 200.0f},  // C
};

// Ports of the unit's input and output rows, walked by ResetUnitMixer. In class A it also splits
// equaliser ports (below it) from matrix ones.
constexpr uint32_t kUnitPorts = 2048;
constexpr uint32_t kDestIndexes = 4096;
constexpr uint32_t kBlockSums = 256;
constexpr uint32_t kBlockSumFunctions = 32;
// EqBlockOf's result for a destination with no block. Being one past the matrix block, it also
// fails every b < kMatrixBlock and b <= kMatrixBlock test.
constexpr uint32_t kNoBlock = 9;
// Route type values of the destinations SyncEqResources handles; any other type is skipped.
constexpr float kDestEqChannel = 55.0f;
constexpr float kDestEqOther = 56.0f;
constexpr float kDestBiquad = 57.0f;

// A write counts as accepted when it is done or returns any result from PR_NO_EFFECT_VALUE through
// PR_OUTSIDE_USABLE. This relies on those results being numbered consecutively.
bool Accepted(PARAM_RESULT r)
{
    return r == PR_DONE || (r >= PR_NO_EFFECT_VALUE && r <= PR_OUTSIDE_USABLE);
}

}  // namespace

// Six type names give class A and one gives class B. Every other type falls into class C, whose
// sizes are then used.
CMonProcProf::UNIT_CLASS CMonProcProf::ClassOf(const std::wstring& t)
{
    if (t == L"SABA" || t == L"VOLHUB" || t == L"NOVA" || t == L"LYRAII" || t == L"MIRHUB" || t == L"ZENHUB")
        return CLASS_A;
    if (t == L"LYRAST")
        return CLASS_B;
    return CLASS_C;
}

// Class A has 128 ports per block: port 300 maps to block 2, and any port from 2048 up maps to the
// matrix block. Class B puts everything in the matrix block. Other classes take bits 6 to 9: port
// 130 gives block 2, port 512 gives 8 (the matrix block), and port 704 gives 11, which becomes
// kNoBlock.
uint32_t CMonProcProf::EqBlockOf(UNIT_CLASS cls, uint32_t p)
{
    switch (cls) {
    case CLASS_A: return p < kUnitPorts ? p >> 7 : kMatrixBlock;
    case CLASS_B: return kMatrixBlock;
    default: {
        // Blocks above 8 have no tables: such a destination has no equaliser block.
        const uint32_t b = (p >> 6) & 15;
        return b <= kMatrixBlock ? b : kNoBlock;
    }
    }
}

// Class A keeps the low 7 bits. Other classes keep bits 0 to 5, drop the block bits 6 to 9 and
// move bits 10 and up down to bit 6: port 1100 gives 64 | 12 = 76.
uint32_t CMonProcProf::EqChannelOf(UNIT_CLASS cls, uint32_t p)
{
    if (cls == CLASS_A)
        return p & 127;
    return ((p >> 4) & ~63u) | (p & 63);
}

// Re-reads the main unit on every call and passes m_nUnitBlock for the call to fill. Without
// groups the cached pointer is cleared, so the row helpers below find nothing.
IVlParams* CMonProcProf::Unit()
{
    m_pUnit = m_pGroups ? m_pGroups->GetMainUnitParams(&m_nUnitBlock) : nullptr;
    return m_pUnit;
}

// False when no unit is cached, or when the lookup returns anything other than PR_DONE.
bool CMonProcProf::UnitIndex(uint32_t id, uint32_t channel, uint32_t* pIndex)
{
    return m_pUnit && m_pUnit->GetParamIndex(id, channel, pIndex) == PR_DONE;
}

// Returns the fallback when the row is missing or unreadable. Callers can therefore pass the very
// value they compare against.
float CMonProcProf::UnitValue(uint32_t id, uint32_t channel, float fallback)
{
    uint32_t i = 0;
    float v = fallback;
    if (!UnitIndex(id, channel, &i) || m_pUnit->GetParam(i, &v, nullptr) != PR_DONE)
        return fallback;
    return v;
}

// Returns PR_NOT_FOUND without writing when the row or its definition is missing. Otherwise the
// value is clamped to the definition, so 12 on a row of -10 to 10 writes 10. hold, forced and
// forceNumeric go to WriteParam together with the unit block Unit() last stored.
PARAM_RESULT CMonProcProf::WriteRow(const WRITE& w, bool hold, bool forced, bool forceNumeric)
{
    uint32_t i = 0;
    PARAM_DEF def;
    if (!UnitIndex(w.id, w.channel, &i) || m_pUnit->GetParamDef(i, &def) != PR_DONE)
        return PR_NOT_FOUND;
    // NaN stands for minus infinity (a merged amplitude of 0): the lowest value the row accepts.
    const float v = std::isnan(w.value) ? def.min : std::fmin(std::fmax(w.value, def.min), def.max);
    return WriteParam(m_pUnit, i, v, nullptr,
                      {.force = forced, .block = m_nUnitBlock, .hold = hold, .numeric = forceNumeric});
}

// Every row is written held, and none of them finishes the change. The write stands first in the
// ||, so each row is still sent after one has been accepted.
bool CMonProcProf::WriteHeld(const WRITE* pWrites, size_t count)
{
    bool changed = false;
    for (size_t k = 0; k < count; ++k)
        changed = Accepted(WriteRow(pWrites[k], true, false, false)) || changed;
    return changed;
}

// Writes rows as one change: all but the last held, the last one final. The last row carries the
// numeric flag when an earlier row was accepted or when forced or always is set. Returns whether
// any row was accepted; an empty list writes nothing and returns false.
bool CMonProcProf::WriteChange(const WRITE* pWrites, size_t count, bool forced, bool always)
{
    if (count == 0)
        return false;
    bool changed = false;
    // k + 1 < count stops before the last row. It cannot wrap, since count is at least 1 here.
    for (size_t k = 0; k + 1 < count; ++k)
        changed = Accepted(WriteRow(pWrites[k], true, forced, false)) || changed;
    return Accepted(WriteRow(pWrites[count - 1], false, forced, changed || forced || always)) || changed;
}

bool CMonProcProf::WriteOne(uint32_t id, uint32_t channel, float value, bool forced, bool always)
{
    const WRITE w{id, channel, value};
    return WriteChange(&w, 1, forced, always);
}

// The matrix block uses the mixer rows with s as the channel. An equaliser block uses its own
// rows, numbered 256 per block, so block 3, sum 10 is channel 778. The five rows go as one change.
void CMonProcProf::WriteSumInput(uint32_t block, uint32_t s, float src, float fn, float gain, bool mute,
                                 bool inv)
{
    const bool mixer = block == kMatrixBlock;
    const uint32_t c = mixer ? s : block * kBlockSums + s;
    const WRITE aW[] = {{mixer ? kPidSumInput : kPidEqSumInp, c, src},
                        {mixer ? kPidSumOutput : kPidEqSumOut, c, fn},
                        {mixer ? kPidSumInpMute : kPidEqSumMute, c, mute ? 1.0f : 0.0f},
                        {mixer ? kPidSumInpGain : kPidEqSumGain, c, gain},
                        {mixer ? kPidSumInpPhase : kPidEqSumPhase, c, inv ? 1.0f : 0.0f}};
    WriteChange(aW, 5);
}

void CMonProcProf::ClearSumInput(SUM_TABLE& t, uint32_t s)
{
    WriteSumInput(t.block, s, 0.0f, 0.0f, 0.0f, false, false);
}

// port is 1-based and must be at least 1; port 1 clears channel 0. The cross point goes as its own
// change, ahead of gain, mute and phase.
void CMonProcProf::ClearOutputPort(uint32_t port)
{
    WriteOne(kPidCrossPoint, port - 1, 0.0f);
    const WRITE aW[] = {
        {kPidOutputGain, port - 1, 0}, {kPidOutputMute, port - 1, 0}, {kPidOutputPhase, port - 1, 0}};
    WriteChange(aW, 3);
}

// Mask bit 1 resets input gain, mute and phase on all 2048 ports, bit 2 does the same for outputs,
// and bit 4 clears every mixer sum input together with its record. With all false, outputs a group
// still uses are skipped. Nothing happens when no unit is found.
void CMonProcProf::ResetUnitMixer(uint32_t mask, bool all)
{
    if (!Unit())
        return;
    if (mask & 1) {
        for (uint32_t c = 0; c < kUnitPorts; ++c) {
            const WRITE aW[] = {{kPidInputGain, c, 0}, {kPidInputMute, c, 0}, {kPidInputPhase, c, 0}};
            WriteChange(aW, 3);
        }
    }
    if (mask & 2) {
        for (uint32_t c = 0; c < kUnitPorts; ++c) {
            bool used = false;
            // IsUsed is asked with the 1-based port.
            if (!all && m_pGroups)
                used = m_pGroups->IsUsed(c + 1, 1, nullptr, nullptr);
            if (used)
                continue;
            const WRITE aW[] = {{kPidOutputGain, c, 0}, {kPidOutputMute, c, 0}, {kPidOutputPhase, c, 0}};
            WriteChange(aW, 3);
        }
    }
    if (mask & 4) {
        if (SUM_TABLE* t = MixerSums()) {
            for (uint32_t s = 0; s < t->recs.size(); ++s) {
                ClearSumInput(*t, s);
                t->recs[s] = SUM_REC{};
            }
        }
    }
}

// Discovery of the mixer and the equaliser channels of the main unit.
void CMonProcProf::SyncEqResources(bool rebuild, bool activeCall)
{
    // rebuild discards all equaliser records and block sum tables; without it, earlier records
    // whose port is still found keep their nodes. m_bActive gates the destination cross point
    // writes, and activeCall must also be set for the block-wide clearing.
    if (!Unit())
        return;
    uint32_t iType = 0;
    std::wstring type;
    // When the type row is missing, type is left as constructed and ClassOf falls through to class
    // C.
    if (UnitIndex(kPidDeviceType, 0, &iType))
        m_pUnit->GetParam(iType, nullptr, &type);
    m_sUnitType = type;
    m_eClass = ClassOf(type);
    const CLASS_SIZES& sizes = kClassSizes[m_eClass];

    // The mixer belongs to every main unit, with or without equaliser blocks.
    if (rebuild || m_vSumTables.empty() || m_vSumTables.front().recs.size() != sizes.sumInputs) {
        // The mixer is the front entry of m_vSumTables. It is remade on a rebuild, when the list
        // is empty, or when the class changes its input count, for example from 512 to 256.
        SUM_TABLE mixer;
        mixer.block = kMatrixBlock;
        mixer.functions = sizes.sumFunctions;
        mixer.recs.assign(sizes.sumInputs, SUM_REC{});
        if (m_vSumTables.empty())
            m_vSumTables.push_back(std::move(mixer));
        else if (m_vSumTables.front().recs.size() != sizes.sumInputs || rebuild)
            m_vSumTables.front() = std::move(mixer);
    }
    // The counters follow the class on every call; the delay limits change only on a rebuild.
    SetCounter(kPidMonSumFunctions, -1.0f, static_cast<float>(sizes.sumFunctions));
    SetCounter(kPidMonSumInputs, -1.0f, static_cast<float>(sizes.sumInputs));
    if (rebuild)
        SetDelayLimits(sizes.delayMax, sizes.elemDelayMax);

    uint32_t iAvail = 0;
    // Without an available equaliser the method stops here, and the equaliser records, blocks and
    // block tables stay as they were.
    if (!UnitIndex(kPidEqAvailable, 0, &iAvail) || ParamUnavailable(m_pUnit->CheckCaps(iAvail, 1.0f, 0)))
        return;

    if (rebuild) {
        // A rebuild releases each record that still has band nodes and starts empty, so nothing
        // carries over below.
        for (uint32_t r = 0; r < m_vEqChannels.size(); ++r)
            if (!m_vEqChannels[r].vNodes.empty())
                ReleaseEqChannel(r, true, 0);
        m_vEqChannels.clear();
    }
    std::vector<EQ_CHANNEL> vFound;
    bool aBlockSeen[kMatrixBlock] = {};
    uint32_t nBiquads = 0;
    // Each destination of the three types has its cross point blocked before its availability is
    // checked. Unavailable ones are then skipped, biquads are only counted, and the other type
    // goes no further.
    for (uint32_t d = 0; d < kDestIndexes; ++d) {
        uint32_t iDest = 0;
        if (!UnitIndex(kPidRouteDestType, d, &iDest))
            continue;
        float t = 0.0f;
        m_pUnit->GetParam(iDest, &t, nullptr);
        if (t != kDestEqChannel && t != kDestEqOther && t != kDestBiquad)
            continue;
        uint32_t iCross = 0;
        if (UnitIndex(kPidCrossPoint, d, &iCross))
            m_pUnit->BlockParam(iCross, 0);
        if (ParamUnavailable(m_pUnit->CheckCaps(iDest, t, 0)))
            continue;
        if (t == kDestBiquad) {
            ++nBiquads;
            continue;
        }
        if (t != kDestEqChannel)
            continue;
        const uint32_t b = EqBlockOf(m_eClass, d);
        if (b == kNoBlock)
            continue;
        EQ_CHANNEL rec;
        rec.port = d + 1;
        rec.block = b;
        // A record for the same port is copied whole, nodes included; only its block is refreshed.
        for (const EQ_CHANNEL& old : m_vEqChannels)
            if (old.port == rec.port)
                rec = old;
        rec.block = b;
        vFound.push_back(rec);
        if (m_bActive)
            WriteOne(kPidCrossPoint, d, 0.0f);
        // The first destination seen in each of blocks 0 to 7 marks that block. When both
        // m_bActive and activeCall are set, the block's 2048 cross points and 1024 scopes are
        // zeroed, once per block.
        if (b < kMatrixBlock && !aBlockSeen[b]) {
            aBlockSeen[b] = true;
            if (m_bActive && activeCall) {
                for (uint32_t k = 0; k < kBlockCrossPoints; ++k)
                    WriteOne(kPidEqCrossPoint, b * kBlockCrossPoints + k, 0.0f);
                for (uint32_t k = 0; k < kBlockSlots; ++k)
                    WriteOne(kPidEqScope, b * kBlockSlots + k, 0.0f);
            }
        }
    }
    // Records the unit no longer offers are released, then dropped.
    std::vector<EQ_CHANNEL> vStale;
    // ReleaseEqChannel is called here with an index into m_vEqChannels. The stale records are
    // therefore placed there first and released by index, and only then replaced by the found
    // ones.
    for (const EQ_CHANNEL& old : m_vEqChannels)
        if (std::none_of(vFound.begin(), vFound.end(),
                         [&](const EQ_CHANNEL& f) { return f.port == old.port; }))
            vStale.push_back(old);
    m_vEqChannels = std::move(vStale);
    for (uint32_t r = 0; r < m_vEqChannels.size(); ++r)
        ReleaseEqChannel(r, true, 0);
    m_vEqChannels = std::move(vFound);
    // Block 8 numbers its slots like the blocks: more than 1024 would collide with "none".
    m_nMatrixBiquads = nBiquads < kBlockSlots ? nBiquads : kBlockSlots;
    // m_aEqBlockSeen and the block count come from this scan alone, so a block with no equaliser
    // destination left drops out.
    m_nEqBlocks = 0;
    for (uint32_t b = 0; b < kMatrixBlock; ++b) {
        m_aEqBlockSeen[b] = aBlockSeen[b];
        m_nEqBlocks += aBlockSeen[b] ? 1 : 0;
    }
    // Slots the unit no longer offers are none.
    for (EQ_CHANNEL& rec : m_vEqChannels)
        for (BAND_NODE& node : rec.vNodes)
            for (uint32_t& slot : node.slot)
                if (slot < NO_SLOT &&
                    (slot / kBlockSlots != rec.block || slot % kBlockSlots >= SlotCount(rec.block)))
                    slot = NO_SLOT;
    SetCounter(kPidMonEqChannels, -1.0f, static_cast<float>(m_vEqChannels.size()));
    // One biquad count per seen block of 1024, plus the matrix ones: 3 blocks and 40 matrix
    // biquads give 3112.
    SetCounter(kPidMonEqBiquads, -1.0f, static_cast<float>(kBlockSlots * m_nEqBlocks + m_nMatrixBiquads));

    if (rebuild) {
        // A rebuild keeps only the mixer and adds one 256-sum table per seen block, in block
        // order. When both m_bActive and activeCall are set, each new table's sums are also
        // cleared on the unit.
        m_vSumTables.resize(1);
        for (uint32_t b = 0; b < kMatrixBlock; ++b) {
            if (!aBlockSeen[b])
                continue;
            SUM_TABLE t;
            t.block = b;
            t.functions = kBlockSumFunctions;
            t.recs.assign(kBlockSums, SUM_REC{});
            m_vSumTables.push_back(std::move(t));
            if (m_bActive && activeCall)
                for (uint32_t s = 0; s < kBlockSums; ++s)
                    ClearSumInput(m_vSumTables.back(), s);
        }
    }
}

// Sets max and usable max on every valid delay time row and element delay row. A range change is
// notified only for rows whose limits differ. The element limit is also kept in m_fElemDelayMax.
void CMonProcProf::SetDelayLimits(float monMax, float elemMax)
{
    auto limit = [&](uint32_t index, MON_PARAM& r, float max) {
        if (r.def.max == max && r.def.usableMax == max)
            return;
        r.def.max = max;
        r.def.usableMax = max;
        Notify(0, PCR_RANGE, index, ReadValue(index), nullptr);
    };
    for (uint32_t i = 0; i < m_vTable.size(); ++i) {
        MON_PARAM& r = m_vTable[i];
        if (!r.valid)
            continue;
        if (r.def.id == kPidMonDelayTime)
            limit(i, r, monMax);
        else if (r.def.id == kPidMonElementDelay)
            limit(i, r, elemMax);
    }
    m_fElemDelayMax = elemMax;
}

// Turning on sets the minimum to 7 when the unit offers equalisers and 5 otherwise, and lifts a
// lower system delay to it (3 becomes 7). An unreadable system delay is left alone, since the
// fallback equals the minimum. Turning off writes a minimum of 0 and leaves the system delay as it
// is.
void CMonProcProf::SetMinSystemDelay(bool on)
{
    if (!Unit())
        return;
    float minDelay = 0.0f;
    if (on) {
        uint32_t iAvail = 0;
        const bool eq =
            UnitIndex(kPidEqAvailable, 0, &iAvail) && !ParamUnavailable(m_pUnit->CheckCaps(iAvail, 1.0f, 0));
        minDelay = eq ? 7.0f : 5.0f;
        if (UnitValue(kPidSystemDelay, 0, minDelay) < minDelay)
            WriteOne(kPidSystemDelay, 0, minDelay);
    }
    WriteOne(kPidMinSystemDelay, 0, minDelay);
}

// Returns PR_BAD_INDEX without groups. For a given output set in use, its non-zero ports are added
// under the set's number, skipping pairs already present and stopping at PORT_REGISTRY_MAX. Every
// entry is then either cleared and kept (release) or cleared and dropped once its port is no
// longer used and active. Each entry's cross point is blocked in both cases, and usage is
// refreshed only on change.
tVlResult CMonProcProf::UpdatePortRegistry(const GROUP_DEF* pSet, bool release)
{
    if (!m_pGroups)
        return PR_BAD_INDEX;
    // Called for the pointer it caches; UnitIndex below fails when there is none.
    Unit();
    const size_t before = m_vPorts.size();
    bool changed = false;
    uint32_t num = 0;
    if (pSet && pSet->type == GROUP_TYPE_OUTPUT_SET && pSet->numElems &&
        m_pGroups->IsUsed(pSet->grID, 2, &num, nullptr)) {
        for (uint32_t e = 0; e < pSet->numElems && m_vPorts.size() < PORT_REGISTRY_MAX; ++e) {
            const uint32_t port = pSet->elems[e].ref;
            if (port == 0)
                continue;
            bool known = false;
            for (const PORT_ENTRY& p : m_vPorts)
                known = known || (p.num == num && p.port == port);
            if (!known) {
                m_vPorts.push_back({num, port});
                changed = true;
            }
        }
    }
    for (size_t k = 0; k < m_vPorts.size();) {
        // entry is a copy, so the cross point can still be blocked after erase removes it. k is
        // not advanced after a removal, because the next entry has moved into slot k.
        const PORT_ENTRY entry = m_vPorts[k];
        bool removed = false;
        if (release) {
            ClearMonitorOutputs(nullptr, entry.num, true, static_cast<uint32_t>(k));
        } else {
            bool active = false;
            if (!m_pGroups->IsUsed(entry.port, 1, nullptr, &active) || !active) {
                ClearMonitorOutputs(nullptr, entry.num, true, static_cast<uint32_t>(k));
                m_vPorts.erase(m_vPorts.begin() + static_cast<std::ptrdiff_t>(k));
                removed = changed = true;
            }
        }
        uint32_t iCross = 0;
        if (entry.port && UnitIndex(kPidCrossPoint, entry.port - 1, &iCross))
            m_pUnit->BlockParam(iCross, 0);
        if (!removed)
            ++k;
    }
    if (changed || before != m_vPorts.size())
        UpdateUsage();
    return VL_OK;
}

// Runs only while active, and only on input and output sets. Each channel element with a port must
// have a route type that reads back. When the unit has a source or destination range row, the type
// must also lie within that row and not be refused as a bad enum or as not present. Failing
// elements get ref 0. If the range row exists but its definition can't be read, nothing is
// checked.
void CMonProcProf::ValidateSetPorts(GROUP_DEF* g)
{
    if (!m_bActive || !g || !g->elems || !Unit())
        return;
    if (g->type != GROUP_TYPE_INPUT_SET && g->type != GROUP_TYPE_OUTPUT_SET)
        return;
    const bool input = g->type == GROUP_TYPE_INPUT_SET;
    uint32_t iRange = 0;
    const bool hasRange = UnitIndex(input ? kPidRouteSources : kPidRouteDestinations, 0, &iRange);
    PARAM_DEF range;
    if (hasRange && m_pUnit->GetParamDef(iRange, &range) != PR_DONE)
        return;
    // The port's type must be one the unit's selection row offers.
    for (uint32_t e = 0; e < g->numElems; ++e) {
        const uint32_t p = g->elems[e].ref;
        if (p == 0 || g->elems[e].kind != ELEM_KIND_CHANNEL)
            continue;
        uint32_t iType = 0;
        float t = 0.0f;
        bool ok = UnitIndex(input ? kPidRouteSrcType : kPidRouteDestType, p - 1, &iType) &&
                  m_pUnit->GetParam(iType, &t, nullptr) == PR_DONE;
        if (ok && hasRange) {
            const PARAM_RESULT r = m_pUnit->CheckCaps(iRange, t, 0);
            ok = t >= range.min && t <= range.max && r != PR_BAD_ENUM && r != PR_NOT_PRESENT;
        }
        if (!ok)
            g->elems[e].ref = 0;
    }
}

// Turning on always runs the on step and passes whether the monitor was off. Turning off runs the
// off step only when it was on.
void CMonProcProf::SetMonitorActive(bool on, bool resetRows)
{
    if (on) {
        const bool changed = !m_bActive;
        m_bActive = true;
        MonitorOnStep(changed);
    } else if (m_bActive) {
        MonitorOffStep(resetRows);
    }
}

// When changed (off to on), the mixer sums are cleared and the resources rediscovered with a
// rebuild before routing. Later calls only redo the delay, the ports and the routing.
void CMonProcProf::MonitorOnStep(bool changed)
{
    m_bActive = true;
    if (changed) {
        ResetUnitMixer(4, true);
        SyncEqResources(true, true);
    }
    SetMinSystemDelay(true);
    UpdatePortRegistry(nullptr, false);
    UpdateMonitor(0, 0, false, 7);
    // Equaliser channels nobody uses pass nothing.
    if (Unit()) {
        for (const EQ_CHANNEL& r : m_vEqChannels) {
            if (!r.free)
                continue;
            const uint32_t d = r.port - 1;
            // Inside a block, both the channel's cross point in that block and its destination
            // cross point are zeroed. In the matrix block, class B writes at port + 31, so port 5
            // uses channel 36; other classes write at the destination itself.
            if (r.block < kMatrixBlock) {
                WriteOne(kPidEqCrossPoint, r.block * kBlockCrossPoints + EqChannelOf(m_eClass, d), 0.0f,
                         true);
                WriteOne(kPidCrossPoint, d, 0.0f, true);
            } else {
                WriteOne(kPidCrossPoint, m_eClass == CLASS_B ? r.port + 31 : d, 0.0f, true);
            }
        }
        // Slots no band that is on uses pass nothing.
        bool aBlocks[kMatrixBlock + 1] = {};
        // Only blocks 0 to 8 that hold a channel have their slots checked.
        for (const EQ_CHANNEL& r : m_vEqChannels)
            if (r.block <= kMatrixBlock)
                aBlocks[r.block] = true;
        for (uint32_t b = 0; b <= kMatrixBlock; ++b) {
            for (uint32_t i = 0; aBlocks[b] && i < SlotCount(b); ++i) {
                const float code = SlotScope(b * kBlockSlots + i);
                // Codes of 0 or more whose low 3 bits are 0 or 1 get input 0: code 9 does (9 & 7 =
                // 1), code 10 does not.
                if (code >= 0.0f && (static_cast<uint32_t>(code) & 7) <= 1)
                    WriteSlotInput(b * kBlockSlots + i, 0.0f, true);
            }
        }
    }
}

// Tears down in order: monitor outputs, the port registry with release, then rows back to their
// defaults, skipping text and read-only rows. The mixer sums, inputs and outputs, a rediscovery
// and a minimum system delay of 0 follow. m_bActive stays set through the early steps and is
// cleared at the end.
void CMonProcProf::MonitorOffStep(bool resetRows)
{
    UpdateMonitor(0, 0, true, 7);
    UpdatePortRegistry(nullptr, true);
    if (resetRows) {
        for (uint32_t i = 0; i < m_vTable.size(); ++i) {
            const MON_PARAM& r = m_vTable[i];
            if (!r.valid || r.def.kind == PARAM_KIND_TEXT || (r.def.flags & PARAM_FLAG_READONLY))
                continue;
            SetParamInternal(i, r.def.def, nullptr, 0, true, true, false, false);
        }
    }
    ResetUnitMixer(4, true);
    // Mask 3 resets inputs and outputs; all includes ports still in use.
    ResetUnitMixer(3, true);
    const bool was = m_bActive;
    m_bActive = false;  // the rediscovery writes nothing while off
    SyncEqResources(true, false);
    m_bActive = was;
    SetMinSystemDelay(false);
    m_bActive = false;
}
