// Equaliser chains of speaker outputs: equaliser channel records, bands on biquad slots, the
// chain from the channel's input through its bands to its output stage, bass-management feeds
// of LFE channels, the delay, and band values written straight to their slots.
#include <algorithm>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/processing/MonUnitBlocks.h"

using namespace MonUnitBlocks;

namespace {

// Delay rows are numbered per equaliser block: block b, channel k is delay row b * 128 + k, as
// RunChain writes it.
constexpr uint32_t kBlockDelays = 128;
constexpr uint32_t kBlockSumSource = 128;  // inside a block: source of sum function f is 128 + f
// WriteBand sets the filter calculator to this rate before asking how many biquads a band's filter
// takes. Only that count is used; the coefficient array is deleted unread.
constexpr float kDesignRate = 48000.0f;
// "Eq Scope" codes: low three bits 0 free, 1 held by a band that is off; 2 and 10 a band's
// first and second biquad.
constexpr uint32_t kScopeSecond = 8;
// These are the five rows that follow a band's "Eq Active" row in table order. WriteBand first
// looks for each one at activeRow + 1 + k and searches for it only when that guess misses.
constexpr uint32_t kBandRows[5] = {kPidMonEqType, kPidMonEqFrequency, kPidMonEqQ, kPidMonEqGain,
                                   kPidMonEqSlope};
// These are the unit's per-slot band rows, in the same order as kBandRows, so value k of a band
// goes to row k of each of its slots.
constexpr uint32_t kUnitBandRows[5] = {kPidEqType, kPidEqFrequency, kPidEqQ, kPidEqGain, kPidEqSlope};

// Mask 6 is set for the codes of an on band, 2 and 10 (2 & 6 = 2, 10 & 6 = 2), and clear for 0
// (free) and 1 (held by a band that is off). So a held slot counts as reusable.
bool ScopeHeldByOnBand(float code)
{
    return (static_cast<uint32_t>(code) & 6) != 0;
}

}  // namespace

// The matrix block maps to the mixer's table. An equaliser block maps to its own table when one
// was discovered. Any other block, "none" included, gives null.
CMonProcProf::SUM_TABLE* CMonProcProf::EqSums(uint32_t block)
{
    if (block == kMatrixBlock)
        return MixerSums();
    for (SUM_TABLE& t : m_vSumTables)
        if (t.block == block && block < kMatrixBlock)
            return &t;
    return nullptr;
}

bool CMonProcProf::GroupSwitch(uint32_t id, uint32_t grID)
{
    uint32_t i = 0;
    // A group-wide switch row sits on channel grID << 16, which is element 0 as ElemChannel builds
    // it.
    return !FindRow(id, grID << 16, &i) || ReadValue(i) > 0.5f;  // a missing switch is at its default, on
}

uint32_t CMonProcProf::NodeBand(const BAND_NODE& node) const
{
    const MON_PARAM* r = Row(node.activeRow);
    // The band is read from bits 10..15 of the channel, in the EqChannel layout. For example,
    // EqChannel(3, 2, 5) gives band 2. The result is ~0u when the row was freed or reused for
    // another id, so the node no longer matches any band.
    return r && r->def.id == kPidMonEqActive ? (r->def.channel >> 10) & 0x3F : ~0u;
}

uint32_t CMonProcProf::SlotCount(uint32_t block) const
{
    // An equaliser block has slots only after discovery has marked it seen. The matrix has the
    // discovered biquad count. Every other block has none.
    if (block < kMatrixBlock)
        return m_aEqBlockSeen[block] ? kBlockSlots : 0;
    return block == kMatrixBlock ? m_nMatrixBiquads : 0;
}

// Source number of a slot's output, as the chain inside its block sees it.
uint32_t CMonProcProf::SlotSource(uint32_t slot) const
{
    const uint32_t i = slot % kBlockSlots;
    // A slot numbers as block * kBlockSlots + i. On class A the matrix slots are seen from 3073,
    // and everything else from 1025. For example, slot index 4 of a class C unit is source 1029.
    if (slot / kBlockSlots == kMatrixBlock && m_eClass == CLASS_A)
        return 3073 + i;
    return 1025 + i;
}

void CMonProcProf::WriteSlotInput(uint32_t slot, float src, bool forced)
{
    // Slots at NO_SLOT and above are "none", so callers can pass a node's unused second slot
    // unchecked.
    if (slot >= NO_SLOT)
        return;
    const uint32_t b = slot / kBlockSlots;
    const uint32_t i = slot % kBlockSlots;
    // Inside an equaliser block, slot i's input cross point follows the block's first kBlockSlots
    // cross points. Matrix slot inputs start at 3072 on class A and at 1024 otherwise.
    if (b < kMatrixBlock)
        WriteOne(kPidEqCrossPoint, b * kBlockCrossPoints + kBlockSlots + i, src, forced);
    else
        WriteOne(kPidCrossPoint, (m_eClass == CLASS_A ? 3072 : 1024) + i, src, forced);
}

float CMonProcProf::SlotScope(uint32_t slot)
{
    // The value is -1 both for "none" and when the unit lacks the row. Callers treat any negative
    // code as a slot they cannot use.
    return slot < NO_SLOT ? UnitValue(kPidEqScope, slot, -1.0f) : -1.0f;
}

void CMonProcProf::WriteOutputStage(const EQ_CHANNEL& rec, float src, bool forced)
{
    // The record's port counts from 1, so the destination index is port - 1.
    const uint32_t d = rec.port - 1;
    if (rec.block < kMatrixBlock)
        WriteOne(kPidEqCrossPoint, rec.block * kBlockCrossPoints + EqChannelOf(m_eClass, d), src, forced);
    else
        WriteOne(kPidCrossPoint, m_eClass == CLASS_B ? rec.port + 31 : d, src, forced);
}

// Preference order: first the element's own record when it is free or already owned by num; then a
// free record in the block where the group's first record sits; then a free never-assigned record
// in the block with the most of them; finally any free record.
uint32_t CMonProcProf::FindEqChannel(uint32_t grID, uint32_t elem, uint32_t num, uint32_t* pBlock)
{
    const auto n = static_cast<uint32_t>(m_vEqChannels.size());
    uint32_t found = n;
    auto own = [&](const EQ_CHANNEL& r) {
        return r.group == static_cast<int32_t>(grID) && r.element == static_cast<int32_t>(elem);
    };
    // The loop stops at the first match, because found leaves n.
    for (uint32_t r = 0; r < n && found == n; ++r)
        if (own(m_vEqChannels[r]) && (m_vEqChannels[r].free || m_vEqChannels[r].owner == num))
            found = r;
    // This takes the block of the group's first record, whether free or in use, so an element
    // lands beside its group's other records.
    uint32_t groupBlock = 9;
    for (uint32_t r = 0; r < n && groupBlock == 9; ++r)
        if (m_vEqChannels[r].group == static_cast<int32_t>(grID))
            groupBlock = m_vEqChannels[r].block;
    auto firstIn = [&](uint32_t block, bool unowned) {
        for (uint32_t r = 0; r < n; ++r) {
            const EQ_CHANNEL& rec = m_vEqChannels[r];
            if (rec.free && rec.block == block && (!unowned || rec.group < 0))
                return r;
        }
        return n;
    };
    // A record never given to a group (group < 0) is preferred, so records still tagged with
    // another element stay for that element.
    if (found == n && groupBlock != 9) {
        found = firstIn(groupBlock, true);
        if (found == n)
            found = firstIn(groupBlock, false);
    }
    // Ties go to the lower block because only a strictly larger count wins. For example, counts of
    // 2 in block 0 and 5 in blocks 3 and the matrix pick block 3.
    if (found == n) {
        uint32_t aUnowned[kMatrixBlock + 1] = {};
        for (const EQ_CHANNEL& rec : m_vEqChannels)
            if (rec.free && rec.group < 0 && rec.block <= kMatrixBlock)
                ++aUnowned[rec.block];
        uint32_t best = 0;
        for (uint32_t b = 1; b <= kMatrixBlock; ++b)
            if (aUnowned[b] > aUnowned[best])
                best = b;
        if (aUnowned[best] > 0)
            found = firstIn(best, true);
    }
    // This is the last resort: any free record, even one tagged with another element or block.
    for (uint32_t r = 0; r < n && found == n; ++r)
        if (m_vEqChannels[r].free)
            found = r;
    if (pBlock)
        *pBlock = found < n ? m_vEqChannels[found].block : 9;
    return found;
}

void CMonProcProf::CountEqUsage(uint32_t num, uint32_t* pChannels, uint32_t* pBiquads) const
{
    uint32_t channels = 0;
    uint32_t biquads = 0;
    for (const EQ_CHANNEL& rec : m_vEqChannels) {
        // A num of MON_NUMBERS or more counts every monitor's records.
        if (rec.free || (num < MON_NUMBERS && rec.owner != num))
            continue;
        ++channels;
        for (const BAND_NODE& node : rec.vNodes)
            if (!node.off)
                biquads += (node.slot[0] < NO_SLOT ? 1 : 0) + (node.slot[1] < NO_SLOT ? 1 : 0);
    }
    if (pChannels)
        *pChannels = channels;
    if (pBiquads)
        *pBiquads = biquads;
}

void CMonProcProf::ReleaseEqChannel(uint32_t r, bool write, uint32_t mode)
{
    // Nothing is written without a main unit.
    if (r >= m_vEqChannels.size() || !Unit())
        return;
    EQ_CHANNEL& rec = m_vEqChannels[r];
    for (BAND_NODE& node : rec.vNodes) {
        // num MON_NUMBERS keeps WriteBand from flagging any monitor as short of biquads.
        if (write)
            WriteBand(node, rec.block, mode, MON_NUMBERS);
        for (uint32_t slot : node.slot) {
            const float code = SlotScope(slot);
            // After WriteBand a released band's slots read 0 or 1, so their inputs are cut. A slot
            // already taken by an on band elsewhere reads 2 or 10 and keeps its input.
            if (code >= 0.0f && !ScopeHeldByOnBand(code))
                WriteSlotInput(slot, 0.0f, true);
        }
    }
    // Only a full free (mode 0) drops the nodes. Holding keeps them, so the bands can return to
    // the same slots.
    if (write && mode == 0)
        rec.vNodes.clear();
    WriteOutputStage(rec, 0.0f, true);
    // The feed cross point of the record's port is cleared too, forced even when unchanged.
    WriteOne(kPidCrossPoint, rec.port - 1, 0.0f, true);
}

// Bass management and the equaliser need of a monitor's speaker channels, and their records.
void CMonProcProf::PlanEqualisers(MIX* pMix, uint32_t num, const GROUP_DEF& speakers)
{
    // Without discovered equaliser records, a monitor gets neither bass management nor equaliser
    // chains.
    if (m_vEqChannels.empty())
        return;
    const uint32_t g = speakers.grID;
    // Only channels that are both in the mix and elements of the speaker set are planned.
    const auto nSpeakers = static_cast<uint32_t>(std::min<size_t>(pMix->ch.size(), speakers.numElems));
    const bool setBm = GroupSwitch(kPidMonGroupBassMngtActive, g);
    bool hasLfe = false;
    for (uint32_t c = 0; c < nSpeakers; ++c)
        hasLfe = hasLfe || (pMix->ch[c].role & 0xFF00) == ROLE_LFE;
    uint32_t i = 0;
    // Unlike GroupSwitch, bass management needs the group's switch row to exist.
    if (hasLfe && setBm && FindRow(kPidMonGroupBassMngtActive, g << 16, &i)) {
        pMix->bassMngt = true;
        for (uint32_t c = 0; c < nSpeakers; ++c) {
            MIX_CHAN& lfe = pMix->ch[c];
            // Only LFE channels whose element is active (flags bit 1) collect feeds.
            if ((lfe.role & 0xFF00) != ROLE_LFE || !(lfe.flags & 2))
                continue;
            // The LFE's ordinal fills the band field of the bass-management rows' channel,
            // EqChannel(group, ordinal, source element).
            const uint32_t ord = lfe.role - ROLE_LFE;
            for (uint32_t c2 = 0; c2 < nSpeakers; ++c2) {
                MIX_CHAN& src = pMix->ch[c2];
                if (src.v.empty() || !FindRow(kPidMonBassMngtActive, EqChannel(g, ord, c2), &i) ||
                    ReadValue(i) < 0.5f)
                    continue;
                src.flags |= 1;
                MIX_CHAN::FEED f;
                f.port = src.port;
                f.gain = FindRow(kPidMonBassMngtLevel, EqChannel(g, ord, c2), &i) ? ReadValue(i) : 0.0f;
                f.inv = FindRow(kPidMonBassMngtPhase, EqChannel(g, ord, c2), &i) && ReadValue(i) > 0.5f;
                // A source fed straight from a single input, with no sum or shared sum, folds that
                // input's gain into the feed's gain. An LFE source's own direct share is zeroed so
                // it is not counted twice.
                if (!src.needsSum && src.reuse < 0 && src.v.size() == 1) {
                    f.gain += src.v[0].gain;
                    if ((src.role & 0xFF00) == ROLE_LFE)
                        src.v[0].gain = 0.0f;
                }
                lfe.feeds.push_back(f);
            }
            // An LFE with no direct sources was silenced. Its saved level and mute come back
            // because its feeds now give it signal.
            if (lfe.v.empty() && !lfe.feeds.empty()) {
                lfe.gain = lfe.levelGain;
                lfe.mute = lfe.levelMute;
            }
        }
    }

    // The monitor's records are set free first, so FindEqChannel can hand each one back to its own
    // element. Those not claimed again stay free and are released below.
    std::vector<uint32_t> vHeld;
    for (uint32_t r = 0; r < m_vEqChannels.size(); ++r) {
        if (m_vEqChannels[r].owner == num && !m_vEqChannels[r].free) {
            m_vEqChannels[r].free = true;
            vHeld.push_back(r);
        }
    }
    const bool allEq = GroupSwitch(kPidMonAllEqActive, g);
    const bool monDelay = MonValue(kPidMonDelayTime, num) > 0.0f && MonValue(kPidMonDelayEnable, num) > 0.5f;
    for (uint32_t c = 0; c < nSpeakers; ++c) {
        MIX_CHAN& ch = pMix->ch[c];
        if ((ch.v.empty() || ch.flags == 0) && ch.feeds.empty())
            continue;
        bool band0 = false;
        bool band1 = false;
        bool userOn = false;
        // Band 0 counts as soon as its row exists. Band 1 counts only when on with the group's
        // bass-management switch. User bands count only when on with the all-equaliser switch.
        for (uint32_t k = 0; k < m_vTable.size(); ++k) {
            const MON_PARAM& r = m_vTable[k];
            if (!r.valid || r.def.id != kPidMonEqActive || (r.def.channel >> 16) != g ||
                (r.def.channel & 0x3FF) != c)
                continue;
            const uint32_t band = (r.def.channel >> 10) & 0x3F;
            const bool on = ReadValue(k) > 0.5f;
            band0 = band0 || band == 0;
            band1 = band1 || (band == 1 && on && setBm);
            userOn = userOn || (band >= 2 && on && allEq);
        }
        // A channel needs its own chain for an element delay, a monitor delay, an on
        // bass-management high band, or an on user band.
        ch.needsEq = ElemValue(speakers.elems[c], ELEM_PAR_DELAY) > 0.0f || monDelay || band1 || userOn;
        // A channel that owns a band 0 and whose port appears among some LFE's feeds needs a chain
        // for the low pass that feeds the LFE sum.
        for (uint32_t l = 0; band0 && pMix->bassMngt && l < nSpeakers && !ch.lowPassFeed; ++l)
            for (const MIX_CHAN::FEED& f : pMix->ch[l].feeds)
                ch.lowPassFeed = ch.lowPassFeed || (f.port == ch.port && ch.port != 0);
        if (!ch.needsEq && !ch.lowPassFeed && ch.feeds.empty())
            continue;
        const uint32_t r = FindEqChannel(g, c, num);
        // With no record left the monitor is marked short and is retried once another monitor
        // frees records.
        if (r >= m_vEqChannels.size()) {
            m_bEqChanShort[num] = true;
            continue;
        }
        EQ_CHANNEL& rec = m_vEqChannels[r];
        rec.free = false;
        rec.releasePending = false;
        rec.owner = num;
        rec.speakerPort = ch.port;
        rec.group = static_cast<int32_t>(g);
        rec.element = static_cast<int32_t>(c);
        ch.eqRec = r;
    }
    // Records the monitor no longer uses keep their bands, held off; their routing is cleared
    // with the monitor's other released outputs.
    for (uint32_t r : vHeld) {
        EQ_CHANNEL& rec = m_vEqChannels[r];
        if (!rec.free)
            continue;
        rec.releasePending = true;
        for (BAND_NODE& node : rec.vNodes)
            WriteBand(node, rec.block, 1, num);
    }
}

// The element's bands onto nodes of its record: new bands are placed and written, existing ones
// again with what 4, nodes of bands that are gone free their slots.
void CMonProcProf::PlaceBands(EQ_CHANNEL& rec, uint32_t num, uint32_t what)
{
    if (rec.group < 0 || rec.element < 0)
        return;
    const auto g = static_cast<uint32_t>(rec.group);
    const auto e = static_cast<uint32_t>(rec.element);
    std::vector<std::pair<uint32_t, uint32_t>> vBands;  // band, "Eq Active" row
    for (uint32_t k = 0; k < m_vTable.size(); ++k) {
        const MON_PARAM& r = m_vTable[k];
        if (r.valid && r.def.id == kPidMonEqActive && (r.def.channel >> 16) == g &&
            (r.def.channel & 0x3FF) == e)
            vBands.emplace_back((r.def.channel >> 10) & 0x3F, k);
    }
    std::sort(vBands.begin(), vBands.end());
    bool lowBands = false;
    bool userBands = false;
    for (const auto& [band, row] : vBands) {
        lowBands = lowBands || band < 2;
        userBands = userBands || band >= 2;
    }
    const bool setBm = lowBands && GroupSwitch(kPidMonGroupBassMngtActive, g);
    const bool allEq = userBands && GroupSwitch(kPidMonAllEqActive, g);

    // Old nodes are moved out. Those whose "Eq Active" row still exists with the same band are
    // kept; the others have their inputs cut and their slots freed.
    std::vector<BAND_NODE> vOld = std::move(rec.vNodes);
    rec.vNodes.clear();
    for (BAND_NODE& node : vOld) {
        const bool kept = std::any_of(vBands.begin(), vBands.end(), [&](const auto& b) {
            return b.second == node.activeRow && NodeBand(node) == b.first;
        });
        if (kept)
            continue;
        WriteSlotInput(node.slot[0], 0.0f);
        WriteSlotInput(node.slot[1], 0.0f);
        WriteBand(node, rec.block, 0, num);
    }
    for (const auto& [band, row] : vBands) {
        // Bands 0 and 1 follow the group's bass-management switch and user bands follow the
        // all-equaliser switch. A band that is off still holds its slots (mode 1).
        const bool on = ReadValue(row) > 0.5f && (band < 2 ? setBm : allEq);
        const uint32_t mode = on ? 2 : 1;
        auto it = std::find_if(vOld.begin(), vOld.end(),
                               [r = row](const BAND_NODE& n) { return n.activeRow == r; });
        if (it == vOld.end()) {
            BAND_NODE node;
            node.activeRow = row;
            rec.vNodes.push_back(node);
            WriteBand(rec.vNodes.back(), rec.block, mode, num);
        } else {
            rec.vNodes.push_back(*it);
            if (what & 4)
                WriteBand(rec.vNodes.back(), rec.block, mode, num);
        }
    }
}

// One band on its slots. Mode 0 frees them, 1 holds them for a band that is off, 2 writes the
// band's filter (one or two biquads) onto slots of the block, searched when needed.
void CMonProcProf::WriteBand(BAND_NODE& node, uint32_t block, uint32_t mode, uint32_t num)
{
    // Modes 0 and 1 only rewrite the scope code of the slots the node has. The slot numbers stay
    // on the node, so it can try them again when switched on.
    if (mode < 2) {
        for (uint32_t slot : node.slot)
            if (slot < NO_SLOT)
                WriteOne(kPidEqScope, slot, static_cast<float>(mode));
        node.off = true;
        return;
    }
    const MON_PARAM* pActive = Row(node.activeRow);
    if (!pActive)
        return;
    const uint32_t ch = pActive->def.channel;
    float aValues[5] = {};
    // Any missing band row leaves the node as it was, with nothing written.
    for (uint32_t k = 0; k < 5; ++k) {
        uint32_t i = node.activeRow + 1 + k;
        const MON_PARAM* r = Row(i);
        if ((!r || r->def.id != kBandRows[k] || r->def.channel != ch) && !FindRow(kBandRows[k], ch, &i))
            return;
        aValues[k] = ReadValue(i);
    }
    const uint32_t band = (ch >> 10) & 0x3F;
    // Band 0 at 12 dB/octave goes out with the polarity inverted (type 48 or 49).
    const int type = static_cast<int>(aValues[0]);
    if (band == 0 && aValues[4] == 12.0f && (type == FILTER_LP_BUTTERWORTH || type == FILTER_LP_LINKWITZ))
        aValues[0] = static_cast<float>(type == FILTER_LP_BUTTERWORTH ? FILTER_LP_BUTTERWORTH_INV
                                                                      : FILTER_LP_LINKWITZ_INV);
    m_Filter.SetSampleRate(kDesignRate);
    unsigned count = 0;
    delete[] m_Filter.GetBiquads(aValues[0], aValues[1], aValues[2], aValues[3], aValues[4], count);
    if (count == 0)
        return;
    // At most two slots are used. A filter reported as three biquads gets only its first two.
    count = std::min(count, 2u);

    for (uint32_t j = 0; j < count; ++j) {
        uint32_t slot = node.slot[j];
        const float code = SlotScope(slot);
        bool searched = false;
        // The current slot is kept when its scope is readable and either no on band holds it or
        // this node was on, so the on band holding it is this one. Otherwise a slot is searched.
        if (!(code >= 0.0f && (!ScopeHeldByOnBand(code) || !node.off))) {
            searched = true;
            slot = NO_SLOT;
            uint32_t held = NO_SLOT;
            const uint32_t n = SlotCount(block);
            // The first free slot wins. Failing that, the first slot held by an off band is taken.
            // The second biquad never takes the node's first slot.
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t s = block * kBlockSlots + i;
                if (j == 1 && s == node.slot[0])
                    continue;
                const float c = SlotScope(s);
                if (c < 0.0f)
                    continue;
                const uint32_t low = static_cast<uint32_t>(c) & 7;
                if (low == 0) {
                    slot = s;
                    break;
                }
                if (low == 1 && held == NO_SLOT)
                    held = s;
            }
            if (slot == NO_SLOT && held != NO_SLOT) {
                slot = held;
                // The band that is off loses the slot it held.
                for (EQ_CHANNEL& other : m_vEqChannels)
                    for (BAND_NODE& n2 : other.vNodes)
                        for (uint32_t& s2 : n2.slot)
                            if (s2 == held && &n2 != &node)
                                s2 = NO_SLOT;
            }
            // Only a real monitor number is flagged short, so releases with MON_NUMBERS flag
            // nothing.
            if (slot == NO_SLOT && num < MON_NUMBERS)
                m_bBiquadShort[num] = true;
        }
        node.slot[j] = slot;
        if (slot == NO_SLOT)
            continue;
        // The scope code is the mode, plus 8 on the second biquad: 2 for the first slot, 10 for
        // the second.
        WriteOne(kPidEqScope, slot, static_cast<float>(mode + (j == 1 ? kScopeSecond : 0)));
        const WRITE aW[] = {{kUnitBandRows[0], slot, aValues[0]},
                            {kUnitBandRows[1], slot, aValues[1]},
                            {kUnitBandRows[2], slot, aValues[2]},
                            {kUnitBandRows[3], slot, aValues[3]},
                            {kUnitBandRows[4], slot, aValues[4]}};
        // A freshly searched slot gets all five rows sent even where the values look unchanged.
        WriteChange(aW, 5, false, searched);
    }
    // A filter that now takes one biquad frees the second slot it held before.
    if (count == 1 && node.slot[1] < NO_SLOT) {
        WriteOne(kPidEqScope, node.slot[1], 0.0f);
        node.slot[1] = NO_SLOT;
    }
    node.off = false;
}

// The chain of one speaker channel through its equaliser channel: feeds of LFE sums, slots in
// band order, delay and output stage. Returns the record's port; *pOutput tells whether the
// channel's output is taken from it.
uint32_t CMonProcProf::RunChain(const MIX& mix, const MIX_CHAN& ch, uint32_t s, bool* pOutput)
{
    const EQ_CHANNEL& rec = m_vEqChannels[ch.eqRec];
    const uint32_t b = rec.block;
    // k is the record's channel inside its block, derived from the destination index port - 1.
    const uint32_t k = EqChannelOf(m_eClass, rec.port - 1);
    const bool inBlock = b < kMatrixBlock;
    // The chain starts at the channel's own input: source k + 1 in an equaliser block, or the
    // caller's source s on the matrix.
    uint32_t init = inBlock ? k + 1 : s;
    const bool ownSum = !ch.feeds.empty() && ch.feeds[0].sumIn != NO_SUM && ch.feedFn != 0;
    // A channel with its own feed sum starts at that sum's output instead. For example, function 3
    // is source 131 inside a block, and 2050 on the matrix with base 2048.
    if (ownSum)
        init = inBlock ? kBlockSumSource + ch.feedFn : m_nSumSourceBase + ch.feedFn - 1;

    // This channel's share in the LFE sums it feeds.
    const BAND_NODE* pFirst = rec.vNodes.empty() ? nullptr : &rec.vNodes.front();
    // The share this channel sends to the LFE sums is taken after its band-0 low pass (its last
    // slot) when that band is on and placed. Otherwise it is the plain input.
    uint32_t feedSrc = inBlock ? k + 1 : s;
    if (pFirst && NodeBand(*pFirst) == 0 && !pFirst->off && pFirst->slot[0] < NO_SLOT && !ownSum)
        feedSrc = SlotSource(pFirst->slot[1] < NO_SLOT ? pFirst->slot[1] : pFirst->slot[0]);
    for (const MIX_CHAN& lfe : mix.ch) {
        for (const MIX_CHAN::FEED& f : lfe.feeds) {
            if (f.port != ch.port || f.sumIn == NO_SUM)
                continue;
            WriteSumInput(b, f.sumIn, static_cast<float>(feedSrc), static_cast<float>(lfe.feedFn), f.gain,
                          false, f.inv);
        }
    }

    uint32_t cur = init;
    bool anyOn = false;
    // Off bands have their inputs cut. A band without a first slot is bypassed.
    for (const BAND_NODE& node : rec.vNodes) {
        if (node.off) {
            WriteSlotInput(node.slot[0], 0.0f);
            WriteSlotInput(node.slot[1], 0.0f);
            continue;
        }
        if (node.slot[0] >= NO_SLOT)
            continue;
        WriteSlotInput(node.slot[0], static_cast<float>(cur));
        uint32_t out = SlotSource(node.slot[0]);
        if (node.slot[1] < NO_SLOT) {
            WriteSlotInput(node.slot[1], static_cast<float>(out));
            out = SlotSource(node.slot[1]);
        }
        // Without a feed sum of its own, the low pass only feeds the LFE sums.
        if (NodeBand(node) == 0 && !ownSum)
            continue;
        cur = out;
        anyOn = true;
    }
    // The output stage takes the last band's output, or the start when only a delay needs the
    // chain. With neither, it gets 0 and is silenced.
    uint32_t output = 0;
    if ((anyOn || ownSum) && cur != 0)
        output = cur;
    else if (ch.needsEq)
        output = init;

    // The monitor delay counts only when enabled. The element's own delay is added on top.
    float delay = MonValue(kPidMonDelayEnable, mix.num) > 0.5f ? MonValue(kPidMonDelayTime, mix.num) : 0.0f;
    GROUP_DEF* set = FindGroup(ch.setId);
    if (set && set->elems && ch.elem < set->numElems)
        delay += ElemValue(set->elems[ch.elem], ELEM_PAR_DELAY);
    WriteOne(kPidEqDelay, b * kBlockDelays + k, delay);
    WriteOutputStage(rec, static_cast<float>(output));
    *pOutput = ch.needsEq || !ch.feeds.empty();
    return rec.port;
}

// "Eq Frequency", "Eq Q" or "Eq Gain" of a band that sits on slots goes to both of them.
void CMonProcProf::WriteBandValue(uint32_t index)
{
    const MON_PARAM* r = Row(index);
    if (!r || !Unit())
        return;
    const uint32_t ch = r->def.channel;
    // Only the three rows named above reach this, so any id other than frequency or Q is treated
    // as gain.
    const uint32_t id = r->def.id == kPidMonEqFrequency ? kPidEqFrequency
                        : r->def.id == kPidMonEqQ       ? kPidEqQ
                                                        : kPidEqGain;
    const float value = ReadValue(index);
    // Every slot of a matching node is written, including the held slots of a band that is off, so
    // a band switched back on keeps its latest values.
    for (const EQ_CHANNEL& rec : m_vEqChannels) {
        if (rec.free || rec.group != static_cast<int32_t>(ch >> 16) ||
            rec.element != static_cast<int32_t>(ch & 0x3FF))
            continue;
        for (const BAND_NODE& node : rec.vNodes) {
            const MON_PARAM* a = Row(node.activeRow);
            if (!a || a->def.id != kPidMonEqActive || a->def.channel != ch)
                continue;
            for (uint32_t slot : node.slot)
                if (slot < NO_SLOT)
                    WriteOne(id, slot, value);
        }
    }
}
