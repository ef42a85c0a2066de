// The monitor processing: a monitor's groups and rows become a mix of contributions per
// output, levels, shared mixer sums and meter feeds, written to the main unit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/processing/MonUnitBlocks.h"
#include "shared/VlGroupFormats.h"

using namespace MonUnitBlocks;

namespace {

// Pan amplitudes below this count as silence: the contribution gets kSilentGain and is muted, so
// no logarithm of a near-zero amplitude is taken.
constexpr float kSilentAmplitude = 0.00001f;
constexpr float kSilentGain = -100.0f;
constexpr float kGainTolerance = 0.001f;  // dB: equal offsets of sums shared between outputs

// Linear amplitude to dB: 0.5 gives about -6.02 dB and sqrt(0.5) about -3.01 dB; an amplitude of 0
// would give minus infinity, which MapSource avoids through kSilentAmplitude.
float AmplitudeGain(float a)
{
    return 20.0f * std::log10(a);
}

}  // namespace

// A monitor mode above 0.5 puts the monitor on bus 1, the master case tested in BuildSourceMix;
// any other value puts it on bus 2, the cue bus.
uint32_t CMonProcProf::BusOf(uint32_t num)
{
    return MonValue(kPidMonMonitorMode, num) > 0.5f ? 1 : 2;
}

// Yields 0 unless the element's low state byte is 1, the parameter index is in range and the
// element's row exists; levels read this way add 0 dB when absent.
float CMonProcProf::ElemValue(const GROUP_ELEM& el, uint32_t par)
{
    if ((el.state & 0xFF) != 1 || par >= ELEM_PAR_COUNT)
        return 0.0f;
    const MON_PARAM* r = Row(el.aParIdx[par]);
    return r ? ReadValue(el.aParIdx[par]) : 0.0f;
}

// Returns the first element whose ACTIVE parameter is on. On a null group, no elements or no
// active element it returns nullptr and leaves *pIndex untouched.
const GROUP_ELEM* CMonProcProf::ActiveElement(const GROUP_DEF* g, uint32_t* pIndex)
{
    for (uint32_t e = 0; g && g->elems && e < g->numElems; ++e) {
        if (ElemOn(g->elems[e], ELEM_PAR_ACTIVE)) {
            if (pIndex)
                *pIndex = e;
            return &g->elems[e];
        }
    }
    return nullptr;
}

// The format and channel count a monitor's sources are mixed into: the active fold-down's input,
// else the speaker set's.
bool CMonProcProf::TargetFormat(uint32_t num, uint32_t* pFmt, uint32_t* pChans)
{
    // The monitor's active element must name an output set; otherwise the result is false and
    // *pFmt and *pChans are not written.
    GROUP_DEF* mon = num < MON_NUMBERS && m_nMonGrp[num] >= 0 ? FindGroup(m_nMonGrp[num]) : nullptr;
    const GROUP_ELEM* act = ActiveElement(mon);
    GROUP_DEF* speakers = act && act->kind == ELEM_KIND_GROUP ? FindGroup(act->ref) : nullptr;
    if (!speakers || speakers->type != GROUP_TYPE_OUTPUT_SET)
        return false;
    GROUP_DEF* folds = m_nFoldGrp[num] >= 0 ? FindGroup(m_nFoldGrp[num]) : nullptr;
    const GROUP_ELEM* fa = ActiveElement(folds);
    GROUP_DEF* matrix = fa && fa->kind == ELEM_KIND_GROUP ? FindGroup(fa->ref) : nullptr;
    // A fold-down matrix stores numElems coefficients as rows of matrix->chans columns, one row
    // per input channel: 12 elements in 2 columns mean 6 input channels. Zero columns give 0
    // channels.
    if (matrix && matrix->type == GROUP_TYPE_FOLDDOWN) {
        *pFmt = matrix->fmtIn;
        *pChans = matrix->chans ? matrix->numElems / matrix->chans : 0;
    } else {
        *pFmt = speakers->fmtIn;
        *pChans = speakers->numElems;
    }
    return true;
}

// Builds chans empty channels and copies roles from the format table by index, up to the shorter
// of the two; channels past the table keep the default role of MIX_CHAN{}.
void CMonProcProf::InitMix(MIX* pMix, uint32_t fmt, uint32_t chans)
{
    pMix->fmt = fmt;
    pMix->ch.assign(chans, MIX_CHAN{});
    const CHAN_FRM* f = FindFormat(m_pGroups, fmt);
    for (uint32_t c = 0; f && f->roles && c < chans && c < f->chans; ++c)
        pMix->ch[c].role = f->roles[c].code;
}

// One source channel onto the mix's channels: by role, by index for "Multi", panned for "Mono".
void CMonProcProf::MapSource(MIX* pMix, uint32_t srcFmt, uint32_t srcChan, uint32_t srcRole,
                             const CONTRIB& base, float pan)
{
    // Either side "Multi": the channel index carries over, and a source channel past the mix's
    // width is dropped.
    if (pMix->fmt == FORMAT_MULTI || srcFmt == FORMAT_MULTI) {
        if (srcChan < pMix->ch.size())
            pMix->ch[srcChan].v.push_back(base);
        return;
    }
    // Any other non-mono source goes to every mix channel with the same role; role 0 never
    // matches, and a role the mix lacks drops the source.
    if (srcFmt != FORMAT_MONO) {
        for (MIX_CHAN& c : pMix->ch)
            if (srcRole != 0 && c.role == srcRole)
                c.v.push_back(base);
        return;
    }
    // Mono sources use constant-power pan laws. Without a centre, L=sqrt((1-x)/2) and
    // R=sqrt((1+x)/2), so x=0 gives 0.707 (-3.01 dB) on each. With a centre, x=0.25 gives
    // C=sqrt(0.75) (-1.25 dB), R=0.5 (-6.02 dB) and L=0, which is muted.
    bool hasCenter = false;
    for (const MIX_CHAN& c : pMix->ch)
        hasCenter = hasCenter || c.role == ROLE_CENTER;
    const float x = std::clamp(pan, -1.0f, 1.0f);
    for (MIX_CHAN& c : pMix->ch) {
        float a = -1.0f;
        if (!hasCenter && c.role == ROLE_LEFT)
            a = std::sqrt((1.0f - x) / 2.0f);
        else if (!hasCenter && c.role == ROLE_RIGHT)
            a = std::sqrt((1.0f + x) / 2.0f);
        else if (hasCenter && c.role == ROLE_CENTER)
            a = std::sqrt(1.0f - std::fabs(x));
        else if (hasCenter && c.role == ROLE_RIGHT)
            a = x > 0.0f ? std::sqrt(x) : 0.0f;
        else if (hasCenter && c.role == ROLE_LEFT)
            a = x < 0.0f ? std::sqrt(-x) : 0.0f;
        // Channels with roles outside these cases keep a=-1 and get no contribution.
        if (a < 0.0f)
            continue;
        CONTRIB k = base;
        // For example, a hard-right pan (x=1) without a centre gives L an amplitude of 0, so L
        // gets a muted contribution at kSilentGain instead of none.
        if (a < kSilentAmplitude) {
            k.gain = kSilentGain;
            k.mute = true;
        } else {
            k.gain += AmplitudeGain(a);
        }
        c.v.push_back(k);
    }
}

// Returns a mix with no channels when no target format exists, and one with empty channels when
// the monitor has no source group.
CMonProcProf::MIX CMonProcProf::BuildSourceMix(uint32_t bus, uint32_t num)
{
    MIX mix;
    mix.num = num;
    uint32_t fmt = 0;
    uint32_t chans = 0;
    if (!TargetFormat(num, &fmt, &chans))
        return mix;
    InitMix(&mix, fmt, chans);
    GROUP_DEF* src = m_nSrcGrp[num] >= 0 ? FindGroup(m_nSrcGrp[num]) : nullptr;
    if (!src || !src->elems)
        return mix;
    // Any soloed element mutes every element that is not soloed (see the mute computed below),
    // even if the soloed element is inactive.
    bool anySolo = false;
    for (uint32_t e = 0; e < src->numElems; ++e)
        anySolo = anySolo || ElemOn(src->elems[e], ELEM_PAR_SOLO);
    // Only a master monitor on bus 1 pulls in the mixes of cue monitors.
    const bool master = bus == 1 && MonValue(kPidMonMonitorMode, num) > 0.5f;
    const uint32_t srcId = src->grID;
    // The group is looked up again by id on each step, so no group pointer is held across the
    // nested BuildSourceMix call, and the loop ends if the group is no longer found.
    for (uint32_t e = 0; (src = FindGroup(srcId)) != nullptr && e < src->numElems; ++e) {
        const GROUP_ELEM el = src->elems[e];
        if (el.kind != ELEM_KIND_GROUP || !ElemOn(el, ELEM_PAR_ACTIVE))
            continue;
        GROUP_DEF* ref = FindGroup(el.ref);
        if (!ref)
            continue;
        const float level = ElemValue(el, ELEM_PAR_LEVEL);
        const bool inv = ElemOn(el, ELEM_PAR_PHASE);
        const bool mute = ElemOn(el, ELEM_PAR_MUTE) || (anySolo && !ElemOn(el, ELEM_PAR_SOLO));
        float pan = 0.0f;
        // Pan is the element's value divided by the row's usableMax: with usableMax 100, a value
        // of -50 gives -0.5. A non-positive usableMax leaves the source centred.
        if (const MON_PARAM* p = Row(el.aParIdx[ELEM_PAR_PAN]); p && (el.state & 0xFF) == 1)
            pan = p->def.usableMax > 0.0f ? ElemValue(el, ELEM_PAR_PAN) / p->def.usableMax : 0.0f;
        // Each input with a nonzero ref becomes one contribution. Element and input levels add in
        // dB, their phase inversions combine by exclusive or, and their mutes combine by or.
        if (ref->type == GROUP_TYPE_INPUT_SET) {
            const CHAN_FRM* f = FindFormat(m_pGroups, ref->fmtIn);
            for (uint32_t i = 0; ref->elems && i < ref->numElems; ++i) {
                const GROUP_ELEM& in = ref->elems[i];
                if (in.ref == 0)
                    continue;
                CONTRIB k;
                k.src = in.ref;
                k.gain = level + ElemValue(in, ELEM_PAR_LEVEL);
                k.inv = ElemOn(in, ELEM_PAR_PHASE) != inv;
                k.mute = mute || ElemOn(in, ELEM_PAR_MUTE);
                // The channel's role comes from the input format by index, and is 0 when the
                // format has no entry for it.
                const uint32_t role = f && f->roles && i < f->chans ? f->roles[i].code : 0;
                MapSource(&mix, ref->fmtIn, i, role, k, pan);
            }
        } else if (ref->type == GROUP_TYPE_MONITOR && master && ref->num < MON_NUMBERS && ref->num != num &&
                   MonValue(kPidMonMonitorMode, ref->num) < 0.5f) {
            const MIX cue = BuildSourceMix(2, ref->num);
            for (uint32_t i = 0; i < cue.ch.size(); ++i) {
                for (CONTRIB k : cue.ch[i].v) {
                    k.gain += level;
                    k.mute = k.mute || mute;
                    // Sum assignments of the cue's contributions are cleared, so AllocateSums
                    // treats them as new inputs of this monitor.
                    k.sumIn = NO_SUM;
                    // Cue channels are mapped onto the master's channels by role, and this
                    // element's pan takes effect only when the cue's format is mono.
                    MapSource(&mix, cue.fmt, i, cue.ch[i].role, k, pan);
                }
            }
        }
    }
    return mix;
}

// Returns false and leaves the mix unchanged when there is no active fold-down or when the
// matrix's input format or row count differs from the mix. Otherwise the mix is replaced by one in
// the speaker set's format.
bool CMonProcProf::ApplyFoldDown(MIX* pMix, uint32_t num, const GROUP_DEF& speakers)
{
    GROUP_DEF* folds = m_nFoldGrp[num] >= 0 ? FindGroup(m_nFoldGrp[num]) : nullptr;
    const GROUP_ELEM* fa = ActiveElement(folds);
    GROUP_DEF* matrix = fa && fa->kind == ELEM_KIND_GROUP ? FindGroup(fa->ref) : nullptr;
    if (!matrix || matrix->type != GROUP_TYPE_FOLDDOWN || !matrix->elems || matrix->chans == 0)
        return false;
    const uint32_t cols = matrix->chans;
    if (matrix->fmtIn != pMix->fmt || matrix->numElems / cols != pMix->ch.size())
        return false;
    MIX out;
    out.num = num;
    InitMix(&out, speakers.fmtIn, speakers.numElems);
    const CHAN_FRM* fOut = FindFormat(m_pGroups, matrix->fmtOut);
    bool spkCenter = false;
    for (const MIX_CHAN& c : out.ch)
        spkCenter = spkCenter || c.role == ROLE_CENTER;
    // With "Multi" on either side, column c feeds output c. A mono fold-down feeds the speakers'
    // centre if there is one, and otherwise both L and R at full level. Any other format matches
    // columns to outputs by role.
    const bool byIndex = speakers.fmtIn == FORMAT_MULTI || matrix->fmtOut == FORMAT_MULTI;
    for (uint32_t o = 0; o < out.ch.size(); ++o) {
        const uint32_t ro = out.ch[o].role;
        for (uint32_t c = 0; c < cols; ++c) {
            const uint32_t rc = fOut && fOut->roles && c < fOut->chans ? fOut->roles[c].code : 0;
            bool match = false;
            if (byIndex)
                match = o == c;
            else if (matrix->fmtOut == FORMAT_MONO)
                match = spkCenter ? ro == ROLE_CENTER : (ro == ROLE_LEFT || ro == ROLE_RIGHT);
            else
                match = rc != 0 && ro == rc;
            if (!match)
                continue;
            // Coefficient element r*cols+c links mix row r to column c. Each active coefficient
            // adds its level to every contribution of that row and flips their inversion if its
            // phase is on, so a -3 dB coefficient on a -6 dB contribution gives -9 dB.
            for (uint32_t r = 0; r < pMix->ch.size(); ++r) {
                const GROUP_ELEM& coef = matrix->elems[r * cols + c];
                if (!ElemOn(coef, ELEM_PAR_ACTIVE))
                    continue;
                const float g = ElemValue(coef, ELEM_PAR_LEVEL);
                const bool inv = ElemOn(coef, ELEM_PAR_PHASE);
                for (CONTRIB k : pMix->ch[r].v) {
                    k.gain += g;
                    k.inv = k.inv != inv;
                    out.ch[o].v.push_back(k);
                }
            }
        }
    }
    *pMix = std::move(out);
    return true;
}

void CMonProcProf::ComputeLevels(MIX* pMix, uint32_t num, const GROUP_DEF& speakers, float tbDim, bool tbCut)
{
    uint32_t iLevel = 0;
    // Output level is the monitor's speaker level (0 dB if the row is missing), plus the global
    // dim level when dimming is on, plus the talkback dim; each speaker element's own level is
    // added per output.
    float g = FindRow(kPidMonSpeakerLevel, num, &iLevel) ? ReadValue(iLevel) : 0.0f;
    if (MonValue(kPidMonDimSpeakers, num) > 0.5f)
        g += MonValue(kPidMonDimLevel, 0);
    g += tbDim;
    const bool monMute = MonValue(kPidMonMuteSpeakers, num) > 0.5f || tbCut;

    // Channels past speakers.numElems keep their default gain, mute, flags and port.
    for (uint32_t c = 0; c < pMix->ch.size(); ++c) {
        MIX_CHAN& ch = pMix->ch[c];
        ch.type = GROUP_TYPE_MONITOR;
        ch.setId = speakers.grID;
        ch.elem = c;
        if (c < speakers.numElems && speakers.elems) {
            const GROUP_ELEM& el = speakers.elems[c];
            ch.gain = g + ElemValue(el, ELEM_PAR_LEVEL);
            ch.mute = ElemOn(el, ELEM_PAR_MUTE) || monMute;
            ch.inv = ElemOn(el, ELEM_PAR_PHASE);
            // Flag bit 2 marks an active speaker element. Later code routes a source to the output
            // and lets a reference output be reused only when this bit is set.
            ch.flags = ElemOn(el, ELEM_PAR_ACTIVE) ? 2u : 0u;
            ch.port = el.ref;
        }
        // Muted contributions go; those of one source merge by amplitude.
        std::vector<CONTRIB> merged;
        std::vector<double> amps;
        std::vector<uint32_t> counts;
        // Duplicates of a source arise from the matrix or talkback. They are summed as signed
        // linear amplitudes: two non-inverted -6 dB copies make 0.501+0.501=1.002, about +0.02 dB,
        // and an inverted and a non-inverted copy cancel to minus infinity. Single contributions
        // keep their gain and inversion.
        for (const CONTRIB& k : ch.v) {
            if (k.mute)
                continue;
            const double a = std::pow(10.0, k.gain / 20.0) * (k.inv ? -1.0 : 1.0);
            size_t i = 0;
            while (i < merged.size() && merged[i].src != k.src)
                ++i;
            if (i == merged.size()) {
                merged.push_back(k);
                amps.push_back(a);
                counts.push_back(1);
            } else {
                amps[i] += a;
                ++counts[i];
            }
        }
        for (size_t i = 0; i < merged.size(); ++i) {
            if (counts[i] < 2)
                continue;
            const double m = std::fabs(amps[i]);
            merged[i].gain =
                m > 0.0 ? static_cast<float>(20.0 * std::log10(m)) : -std::numeric_limits<float>::infinity();
            merged[i].inv = amps[i] < 0.0;
        }
        ch.v = std::move(merged);
        // The output's own level and mute are kept apart before a channel with no contributions is
        // reset to a neutral 0 dB, unmuted output.
        ch.levelGain = ch.gain;
        ch.levelMute = ch.mute;
        if (ch.v.empty()) {
            ch.gain = 0.0f;
            ch.mute = false;
        }
        // More than one distinct source left means the output needs a mixer sum.
        ch.needsSum = ch.v.size() > 1;
    }

    // A summed output whose contributions equal an earlier one's but for one common offset
    // takes that output's sum.
    for (uint32_t c = 0; c < pMix->ch.size(); ++c) {
        MIX_CHAN& ch = pMix->ch[c];
        if (!ch.needsSum)
            continue;
        for (uint32_t u = 0; u < c; ++u) {
            const MIX_CHAN& uc = pMix->ch[u];
            // The reference must itself build a sum, be active and not reuse another output's sum,
            // so reuse never chains.
            if (!uc.needsSum || uc.reuse >= 0 || !(uc.flags & 2) || uc.v.size() != ch.v.size())
                continue;
            const float d = ch.v[0].gain - uc.v[0].gain;
            // An infinite offset, when either first gain is minus infinity, rules the match out.
            bool same = std::isfinite(d);
            bool allEqual = true;
            bool allOpposite = true;
            for (size_t k = 0; same && k < ch.v.size(); ++k) {
                same = ch.v[k].src == uc.v[k].src && ch.v[k].mute == uc.v[k].mute &&
                       std::fabs(ch.v[k].gain - (uc.v[k].gain + d)) < kGainTolerance;
                allEqual = allEqual && ch.v[k].inv == uc.v[k].inv;
                allOpposite = allOpposite && ch.v[k].inv != uc.v[k].inv;
            }
            // Inversions must agree everywhere or differ everywhere; the second case flips the
            // output's phase instead of needing a sum of its own.
            if (!same || (!allEqual && !allOpposite))
                continue;
            ch.needsSum = false;
            ch.reuse = static_cast<int32_t>(u);
            ch.reuseOffset = d;
            ch.reuseInv = allOpposite;
            break;
        }
    }
}

// Mixer sums for the outputs that need them: records the monitor holds stay where they still
// fit, the rest are handed out from the free ones.
void CMonProcProf::AllocateSums(MIX* pMix, uint32_t num, bool* pFreed)
{
    *pFreed = false;
    SUM_TABLE* t = MixerSums();
    // Only outputs that need a sum, have a port and have nonzero flags take part.
    auto takesPart = [](const MIX_CHAN& c) { return c.needsSum && c.port != 0 && c.flags != 0; };
    // Without a mixer sum table, every such output falls back to its first contribution in
    // WriteMix.
    if (!t) {
        for (MIX_CHAN& c : pMix->ch)
            if (takesPart(c))
                c.needsSum = false;
        return;
    }
    // Records held before and after are counted so *pFreed can report a net release.
    uint32_t heldBefore = 0;
    for (const SUM_REC& r : t->recs)
        heldBefore += r.inUse && r.owner == num ? 1 : 0;

    // A record this monitor already holds is kept when an output with the same destination port,
    // and with no function or the record's own, still has an unassigned contribution of the
    // record's source. That contribution takes the record and the output takes its function.
    // Unmatched records are marked unused, and ClearMonitorOutputs clears them on the unit at the
    // end of WriteMix.
    for (uint32_t s = 0; s < t->recs.size(); ++s) {
        SUM_REC& r = t->recs[s];
        if (!r.inUse || r.eqSum || r.owner != num)
            continue;
        bool kept = false;
        for (MIX_CHAN& c : pMix->ch) {
            if (kept || !takesPart(c) || c.port != r.dest || (c.sumFn != 0 && c.sumFn != r.fn))
                continue;
            for (CONTRIB& k : c.v) {
                if (k.src == r.src && k.sumIn == NO_SUM) {
                    k.sumIn = s;
                    c.sumFn = r.fn;
                    kept = true;
                    break;
                }
            }
        }
        if (!kept)
            r.inUse = false;
    }
    // Functions are numbered from 1; 0 means the output has none yet.
    std::vector<bool> taken(t->functions + 1, false);
    for (const SUM_REC& r : t->recs)
        if (r.inUse && r.fn >= 1 && r.fn <= t->functions)
            taken[r.fn] = true;

    bool failed = false;
    for (MIX_CHAN& c : pMix->ch) {
        if (!takesPart(c))
            continue;
        bool fnNew = false;
        bool ok = true;
        // The first new record of an output without a function picks the lowest free one, and
        // later records join it.
        for (CONTRIB& k : c.v) {
            if (k.sumIn != NO_SUM)
                continue;
            const bool hadFn = c.sumFn != 0;
            if (!TakeSum(*t, taken, SUM_REC{true, false, num, k.src, c.port, 0}, &c.sumFn, &k.sumIn)) {
                ok = false;
                break;
            }
            fnNew = fnNew || !hadFn;
        }
        if (ok)
            continue;
        // Short of sums: the output is written from its first source alone.
        failed = true;
        for (CONTRIB& k : c.v) {
            if (k.sumIn != NO_SUM && k.sumIn < t->recs.size())
                t->recs[k.sumIn].inUse = false;
            k.sumIn = NO_SUM;
        }
        if (fnNew || c.sumFn != 0) {
            bool stillUsed = false;
            for (const SUM_REC& r : t->recs)
                stillUsed = stillUsed || (r.inUse && r.fn == c.sumFn);
            if (!stillUsed && c.sumFn <= t->functions)
                taken[c.sumFn] = false;
        }
        c.sumFn = 0;
        c.needsSum = false;
    }
    // The short flag puts the monitor in line for RetryShortMonitors once another update frees
    // sums; a short feed sum sets it as well.
    m_bSumShort[num] = failed;
    if (!AllocateFeedSums(pMix, num))
        m_bSumShort[num] = true;

    // An output whose reference got a sum takes the sum's output as its only source: with
    // m_nSumSourceBase 200 and function 3 that is source 202. If the reference lost its sum, this
    // output keeps its contributions and is written from its first.
    for (MIX_CHAN& c : pMix->ch) {
        if (c.reuse < 0)
            continue;
        const MIX_CHAN& u = pMix->ch[c.reuse];
        if (u.sumFn == 0 || !u.needsSum)
            continue;
        CONTRIB k;
        k.src = m_nSumSourceBase + u.sumFn - 1;
        c.v.assign(1, k);
        c.gain += c.reuseOffset;
        c.inv = c.inv != c.reuseInv;
    }

    uint32_t heldAfter = 0;
    for (const SUM_REC& r : t->recs)
        heldAfter += r.inUse && r.owner == num ? 1 : 0;
    *pFreed = heldAfter < heldBefore;
}

// The first unused record of a table, with the function *pFn (the first untaken one when 0).
bool CMonProcProf::TakeSum(SUM_TABLE& t, std::vector<bool>& taken, const SUM_REC& rec, uint32_t* pFn,
                           uint32_t* pRec)
{
    // Fails without touching the table when no record is free. When a function is needed and none
    // is left, it also fails, and no record is written.
    uint32_t s = 0;
    while (s < t.recs.size() && t.recs[s].inUse)
        ++s;
    if (s == t.recs.size())
        return false;
    if (*pFn == 0) {
        uint32_t f = 1;
        while (f <= t.functions && taken[f])
            ++f;
        if (f > t.functions)
            return false;
        taken[f] = true;
        *pFn = f;
    }
    t.recs[s] = rec;
    t.recs[s].fn = *pFn;
    *pRec = s;
    return true;
}

// Sums of the bass-management feeds of LFE channels, in the table of the block where the
// speaker set's equaliser channels lie (the mixer's for block 8). False when one was short.
bool CMonProcProf::AllocateFeedSums(MIX* pMix, uint32_t num)
{
    // The last monitor channel with an equaliser record decides the block; without one the block
    // stays 9. There is a feed table only when the mix uses bass management.
    uint32_t block = 9;
    for (const MIX_CHAN& c : pMix->ch)
        if (c.type == GROUP_TYPE_MONITOR && c.eqRec < m_vEqChannels.size())
            block = m_vEqChannels[c.eqRec].block;
    SUM_TABLE* ft = pMix->bassMngt ? EqSums(block) : nullptr;
    // An LFE output takes part when it is active, has a port and has bass-management feeds.
    auto lfeTakesPart = [](const MIX_CHAN& c) { return (c.flags & 2) && c.port != 0 && !c.feeds.empty(); };
    // Feed records this monitor holds are kept only in the current feed table, matched by
    // destination port and feed source port. Records in any other table, such as one from an
    // earlier block, are released.
    for (SUM_TABLE& t : m_vSumTables) {
        for (SUM_REC& r : t.recs) {
            if (!r.inUse || !r.eqSum || r.owner != num)
                continue;
            bool kept = false;
            for (MIX_CHAN& c : pMix->ch) {
                if (&t != ft || kept || !lfeTakesPart(c) || c.port != r.dest ||
                    (c.feedFn != 0 && c.feedFn != r.fn))
                    continue;
                for (MIX_CHAN::FEED& f : c.feeds) {
                    if (f.port == r.src && f.sumIn == NO_SUM) {
                        // The record's index is its offset from the start of the table's record
                        // array.
                        f.sumIn = static_cast<uint32_t>(&r - t.recs.data());
                        c.feedFn = r.fn;
                        kept = true;
                        break;
                    }
                }
            }
            if (!kept)
                r.inUse = false;
        }
    }
    if (!ft)
        return true;
    std::vector<bool> taken(ft->functions + 1, false);
    for (const SUM_REC& r : ft->recs)
        if (r.inUse && r.fn >= 1 && r.fn <= ft->functions)
            taken[r.fn] = true;
    // Unlike AllocateSums, a failure rolls nothing back: feeds already given sums keep them, the
    // remaining feeds are still tried, and only the result reports the shortage.
    bool ok = true;
    for (MIX_CHAN& c : pMix->ch) {
        if (!lfeTakesPart(c))
            continue;
        for (MIX_CHAN::FEED& f : c.feeds)
            if (f.sumIn == NO_SUM &&
                !TakeSum(*ft, taken, SUM_REC{true, true, num, f.port, c.port, 0}, &c.feedFn, &f.sumIn))
                ok = false;
    }
    return ok;
}

void CMonProcProf::AddMeters(MIX* pMix, uint32_t num, const GROUP_DEF& speakers)
{
    GROUP_DEF* meters = m_nMeterGrp[num] >= 0 ? FindGroup(m_nMeterGrp[num]) : nullptr;
    if (!meters || !meters->elems)
        return;
    // The speaker count is taken before meter channels are appended, so meters map only to speaker
    // outputs.
    const size_t nSpeakers = pMix->ch.size();
    const bool post = MonValue(kPidMonMeterMode, num) > 0.5f;
    const CHAN_FRM* fSpk = FindFormat(m_pGroups, speakers.fmtIn);
    for (uint32_t m = 0; m < meters->numElems; ++m) {
        const GROUP_ELEM& me = meters->elems[m];
        GROUP_DEF* set = me.kind == ELEM_KIND_GROUP ? FindGroup(me.ref) : nullptr;
        if (!set || set->type != GROUP_TYPE_OUTPUT_SET || !set->elems)
            continue;
        const CHAN_FRM* fMet = FindFormat(m_pGroups, set->fmtIn);
        bool metCenter = false;
        for (uint32_t j = 0; fMet && fMet->roles && j < fMet->chans; ++j)
            metCenter = metCenter || fMet->roles[j].code == ROLE_CENTER;
        // Each meter channel finds its speaker by index when either format is "Multi"; by the
        // centre meter, or else L and R, when the speakers are mono; and otherwise by the first
        // speaker channel with the same role.
        for (uint32_t j = 0; j < set->numElems; ++j) {
            const uint32_t rj = fMet && fMet->roles && j < fMet->chans ? fMet->roles[j].code : 0;
            int64_t e = -1;
            if (speakers.fmtIn == FORMAT_MULTI || set->fmtIn == FORMAT_MULTI)
                e = j;
            else if (speakers.fmtIn == FORMAT_MONO)
                e = (metCenter ? rj == ROLE_CENTER : (rj == ROLE_LEFT || rj == ROLE_RIGHT)) ? 0 : -1;
            else
                for (uint32_t k = 0; e < 0 && fSpk && fSpk->roles && k < fSpk->chans; ++k)
                    if (rj != 0 && fSpk->roles[k].code == rj)
                        e = k;
            if (e < 0 || static_cast<size_t>(e) >= nSpeakers)
                continue;
            // Taken by value: pushing meter channels onto pMix->ch can reallocate the vector and
            // would invalidate a reference.
            const MIX_CHAN spk = pMix->ch[static_cast<size_t>(e)];
            MIX_CHAN mc;
            mc.type = GROUP_TYPE_METERS;
            mc.port = set->elems[j].ref;
            mc.setId = set->grID;
            mc.elem = j;
            mc.flags = spk.flags;
            mc.inv = spk.inv;
            mc.gain = ElemValue(set->elems[j], ELEM_PAR_LEVEL);
            // Post-fader meters follow the monitor-wide level and mute: a speaker at -10 dB whose
            // own element level is -2 gives a 0 dB meter -8 dB.
            if (post) {
                mc.gain += spk.gain - ElemValue(speakers.elems[e], ELEM_PAR_LEVEL);
                mc.mute = spk.mute;
            }
            if (!spk.v.empty()) {
                CONTRIB k;
                // A meter reads the speaker's sum output when it has one, and otherwise the same
                // first contribution WriteMix routes to the speaker, with no sum input of its own.
                if (spk.needsSum && spk.sumFn != 0) {
                    k.src = m_nSumSourceBase + spk.sumFn - 1;
                } else {
                    k = spk.v[0];
                    k.sumIn = NO_SUM;
                }
                mc.v.push_back(k);
            } else {
                mc.gain = 0.0f;
                mc.mute = false;
            }
            pMix->ch.push_back(mc);
        }
    }
}

void CMonProcProf::WriteMix(MIX* pMix, uint32_t what)
{
    SUM_TABLE* t = MixerSums();
    // Routing is written only when bit 2 or bit 4 of what is set. Equaliser bands are placed
    // first, before any crosspoint points at them.
    if (what & 6)
        for (const MIX_CHAN& c : pMix->ch)
            if (c.type == GROUP_TYPE_MONITOR && c.eqRec < m_vEqChannels.size())
                PlaceBands(m_vEqChannels[c.eqRec], pMix->num, what);
    for (MIX_CHAN& c : pMix->ch) {
        uint32_t src = 0;
        float gain = c.gain;
        bool mute = c.mute;
        bool summed = false;
        // A summed output writes each of its sum inputs with the contribution's own gain, mute and
        // phase, and its output level is then only c.gain. An unsummed output adds its first
        // contribution's gain and mute to its own.
        if (c.needsSum && c.sumFn != 0 && t) {
            for (const CONTRIB& k : c.v) {
                if (k.sumIn == NO_SUM || k.sumIn >= t->recs.size())
                    continue;
                WriteSumInput(kMatrixBlock, k.sumIn, static_cast<float>(k.src), static_cast<float>(c.sumFn),
                              k.gain, k.mute, k.inv);
                summed = true;
            }
        }
        if (summed) {
            src = m_nSumSourceBase + c.sumFn - 1;
        } else if (!c.v.empty()) {
            src = c.v[0].src;
            gain = c.gain + c.v[0].gain;
            mute = c.v[0].mute || c.mute;
        }
        // Channels without a port are skipped after their sum inputs are written.
        if (c.port == 0)
            continue;
        const uint32_t o = c.port - 1;
        if (std::isinf(gain) && gain < 0.0f)
            gain = std::numeric_limits<float>::quiet_NaN();  // the row's lowest value
        // A level going down reaches the unit before the routing changes, one going up after.
        const float current = UnitValue(kPidOutputGain, o, gain);
        // Muting, going to the lowest level or lowering the level writes all three stage values at
        // once. Raising the level holds gain and mute, and they are committed by the phase write
        // after the crosspoint.
        const bool lowerFirst = mute || std::isnan(gain) || gain < current;
        const WRITE aStage[] = {
            {kPidOutputGain, o, gain}, {kPidOutputMute, o, mute ? 1.0f : 0.0f}, {kPidOutputPhase, o, 0.0f}};
        bool stageChanged = false;
        if (lowerFirst)
            WriteChange(aStage, 3);
        else
            stageChanged = WriteHeld(aStage, 2);  // committed after the routing
        if (what & 6) {
            // Inactive channels, those with zero flags, route source 0. An output with an
            // equaliser chain has the source fed to the chain's input when the chain's block lies
            // before kMatrixBlock; the output then takes the chain's port when the chain has an
            // output and there is a source or a feed.
            uint32_t s = c.flags != 0 ? src : 0;
            if (c.type == GROUP_TYPE_MONITOR && c.eqRec < m_vEqChannels.size()) {
                bool output = false;
                const uint32_t port = RunChain(*pMix, c, s, &output);
                if (m_vEqChannels[c.eqRec].block < kMatrixBlock)
                    WriteOne(kPidCrossPoint, port - 1, static_cast<float>(s));
                if (output && (s != 0 || !c.feeds.empty()))
                    s = port;
            }
            WriteOne(kPidCrossPoint, o, (c.flags & 2) ? static_cast<float>(s) : 0.0f);
        }
        if (!lowerFirst)
            WriteOne(kPidOutputPhase, o, 0.0f, false, stageChanged);
    }
    // With the mix given, ClearMonitorOutputs clears the sum records released above and the
    // monitor's ports that no active channel uses.
    ClearMonitorOutputs(pMix, pMix->num);
}

tVlResult CMonProcProf::UpdateOne(uint32_t bus, uint32_t num, bool keep, uint32_t what)
{
    if (num >= MON_NUMBERS)
        return PR_BAD_INDEX;
    ++m_nUpdatesRun;
    uint32_t eqBefore[2] = {};
    // Equaliser usage is counted before the update so a net release can trigger retries of other
    // monitors.
    CountEqUsage(num, &eqBefore[0], &eqBefore[1]);
    if (m_nEqBlocks > 0 || !m_vEqChannels.empty()) {
        m_bEqChanShort[num] = false;
        m_bBiquadShort[num] = false;
    }
    GROUP_DEF* src = m_nSrcGrp[num] >= 0 ? FindGroup(m_nSrcGrp[num]) : nullptr;
    GROUP_DEF* mon = m_nMonGrp[num] >= 0 ? FindGroup(m_nMonGrp[num]) : nullptr;
    // Without a source or monitor group the outputs are left as they are.
    if (!src || !mon)
        return VL_OK;
    const GROUP_ELEM* act = ActiveElement(mon);
    GROUP_DEF* speakers = act && act->kind == ELEM_KIND_GROUP ? FindGroup(act->ref) : nullptr;
    // Without an active output set the monitor is cleared fully, as with no mix.
    if (!speakers || speakers->type != GROUP_TYPE_OUTPUT_SET) {
        ClearMonitorOutputs(nullptr, num);
        UpdateUsage();
        return VL_OK;
    }
    const uint32_t monId = mon->grID;
    const uint32_t speakerId = speakers->grID;

    // A cue monitor heard by master monitors changes their mixes too.
    if (bus == 2 && m_pGroups) {
        for (uint32_t m = 0; m < MON_NUMBERS; ++m) {
            if (m == num || MonValue(kPidMonMonitorMode, m) < 0.5f || m_nSrcGrp[m] < 0)
                continue;
            GROUP_DEF* ms = FindGroup(m_nSrcGrp[m]);
            bool hears = false;
            for (uint32_t e = 0; ms && ms->elems && e < ms->numElems; ++e)
                hears = hears || (ms->elems[e].kind == ELEM_KIND_GROUP && ms->elems[e].ref == monId);
            if (hears)
                UpdateOne(1, m, keep, 7);
        }
    }

    // With keep set the mix is not rebuilt and only the usage counters are refreshed.
    if (!keep) {
        MIX mix = BuildSourceMix(bus, num);
        // Looked up again by id, since the pointer is not held across BuildSourceMix.
        speakers = FindGroup(speakerId);
        if (!speakers)
            return VL_OK;
        ApplyFoldDown(&mix, num, *speakers);

        // Talkback mode 1 dims the outputs and mode 2 cuts them, both through ComputeLevels. Mode
        // 4 dims and mode 5 mutes every programme contribution. Modes 3 and above also add the
        // talkback sources. The dim amount is the global dim level, on top of any speaker dimming.
        const uint32_t tbMode = static_cast<uint32_t>(MonValue(kPidMonTBackMode, num) + 0.5f);
        const bool tbOn = MonValue(kPidMonTBackActive, 0) > 0.5f;
        const float dim = MonValue(kPidMonDimLevel, 0);
        float tbDim = 0.0f;
        bool tbCut = false;
        if (tbOn) {
            if (tbMode == 1)
                tbDim = dim;
            else if (tbMode == 2)
                tbCut = true;
            for (MIX_CHAN& c : mix.ch) {
                for (CONTRIB& k : c.v) {
                    if (tbMode == 4)
                        k.gain += dim;
                    else if (tbMode == 5)
                        k.mute = true;
                }
            }
            GROUP_DEF* tb = m_nTbGrp >= 0 ? FindGroup(m_nTbGrp) : nullptr;
            if (tbMode >= 3 && tb && tb->elems) {
                const float tLevel = MonValue(kPidMonTBackLevel, 0);
                int32_t center = -1;
                int32_t left = -1;
                int32_t right = -1;
                for (uint32_t c = 0; c < mix.ch.size(); ++c) {
                    const uint32_t r = mix.ch[c].role;
                    if (r == ROLE_CENTER && center < 0)
                        center = static_cast<int32_t>(c);
                    if (r == ROLE_LEFT && left < 0)
                        left = static_cast<int32_t>(c);
                    if (r == ROLE_RIGHT && right < 0)
                        right = static_cast<int32_t>(c);
                }
                // Talkback sources are added after the mode 4 and 5 loop, so they are never dimmed
                // or muted by it. Each goes to channel 0 for "Multi", to the first centre, or else
                // to the first L and R at -3.01 dB each; with none of these it is dropped.
                for (uint32_t e = 0; e < tb->numElems; ++e) {
                    const GROUP_ELEM& el = tb->elems[e];
                    if (!ElemOn(el, ELEM_PAR_ACTIVE) || el.ref == 0)
                        continue;
                    CONTRIB k;
                    k.src = el.ref;
                    k.gain = ElemValue(el, ELEM_PAR_LEVEL) + tLevel;
                    k.inv = ElemOn(el, ELEM_PAR_PHASE);
                    k.mute = ElemOn(el, ELEM_PAR_MUTE);
                    if (mix.fmt == FORMAT_MULTI) {
                        if (!mix.ch.empty())
                            mix.ch[0].v.push_back(k);
                    } else if (center >= 0) {
                        mix.ch[center].v.push_back(k);
                    } else {
                        k.gain += AmplitudeGain(std::sqrt(0.5f));
                        if (left >= 0)
                            mix.ch[left].v.push_back(k);
                        if (right >= 0)
                            mix.ch[right].v.push_back(k);
                    }
                }
            }
        }

        // Order matters: merging decides needsSum before equalisers and sums are planned, and
        // meters need the sum functions before everything is written.
        ComputeLevels(&mix, num, *speakers, tbDim, tbCut);
        PlanEqualisers(&mix, num, *speakers);
        bool freed = false;
        AllocateSums(&mix, num, &freed);
        AddMeters(&mix, num, *speakers);
        WriteMix(&mix, what);
        uint32_t eqAfter[2] = {};
        CountEqUsage(num, &eqAfter[0], &eqAfter[1]);
        const bool eqFreed = eqAfter[0] < eqBefore[0] || eqAfter[1] < eqBefore[1];
        // A release of sums or equaliser resources queues every other monitor flagged short, each
        // at most once.
        for (uint32_t m = 0; m < MON_NUMBERS; ++m) {
            const bool retry =
                (freed && m_bSumShort[m]) || (eqFreed && (m_bEqChanShort[m] || m_bBiquadShort[m]));
            if (m != num && retry && std::find(m_vRetry.begin(), m_vRetry.end(), m) == m_vRetry.end())
                m_vRetry.push_back(m);
        }
    }
    UpdateUsage();
    return VL_OK;
}

tVlResult CMonProcProf::UpdateMonitor(uint32_t bus, uint32_t num, bool keep, uint32_t what)
{
    // Does nothing while the profile is inactive. Bus 0 rebuilds every monitor on its own bus with
    // all write bits, and num is then not checked.
    if (!m_bActive)
        return VL_OK;
    if (bus != 0 && num >= MON_NUMBERS)
        return PR_BAD_INDEX;
    Unit();
    ++m_nUpdateDepth;
    if (bus == 0) {
        for (uint32_t n = 0; n < MON_NUMBERS; ++n)
            UpdateOne(BusOf(n), n, keep, 7);
    } else {
        UpdateOne(bus, num, keep, what);
    }
    // Retries run only when the outermost update returns, never in the middle of a nested one.
    --m_nUpdateDepth;
    if (m_nUpdateDepth == 0)
        RetryShortMonitors();
    return VL_OK;
}

// Monitors short of sums, equaliser channels or biquads get another try after a net freeing: one
// pass over the work list, each monitor once; another pass only when that pass freed some again.
void CMonProcProf::RetryShortMonitors()
{
    // The raised depth keeps updates made during retries from starting retries of their own. Each
    // pass takes the queue that earlier updates built, skips monitors no longer short and lets the
    // updates queue the next pass; there are at most MON_NUMBERS passes, and anything still queued
    // is dropped.
    ++m_nUpdateDepth;
    for (uint32_t pass = 0; pass < MON_NUMBERS && !m_vRetry.empty(); ++pass) {
        const std::vector<uint32_t> vList = std::move(m_vRetry);
        m_vRetry.clear();
        for (uint32_t m : vList)
            if (IsShort(m))
                UpdateOne(BusOf(m), m, false, 7);
    }
    m_vRetry.clear();
    --m_nUpdateDepth;
}

void CMonProcProf::ClearMonitorOutputs(const MIX* pMix, uint32_t num, bool single, uint32_t entry)
{
    if (!m_pUnit)
        Unit();
    // Mode single clears only the port of entry `entry` and touches no sum records or equaliser
    // channels.
    if (!single) {
        for (SUM_TABLE& t : m_vSumTables) {
            for (uint32_t s = 0; s < t.recs.size(); ++s) {
                SUM_REC& r = t.recs[s];
                // With a mix, only this monitor's records no longer in use are cleared on the
                // unit; without one, all its records are cleared and reset.
                if (r.owner != num || (pMix && r.inUse))
                    continue;
                ClearSumInput(t, s);
                r = SUM_REC{};
            }
        }
    }
    // Ports mapped to this monitor are cleared unless an active channel of the mix still drives
    // them.
    for (size_t k = 0; k < m_vPorts.size(); ++k) {
        if (single ? k != entry : m_vPorts[k].num != num)
            continue;
        const uint32_t port = m_vPorts[k].port;
        bool used = false;
        for (size_t c = 0; pMix && c < pMix->ch.size() && !used; ++c)
            used = (pMix->ch[c].flags & 2) && pMix->ch[c].port == port;
        if (!used && port != 0)
            ClearOutputPort(port);
    }
    if (single)
        return;
    // Without a mix the monitor keeps no equaliser channel: its bands are held off.
    for (uint32_t r = 0; r < m_vEqChannels.size(); ++r) {
        EQ_CHANNEL& rec = m_vEqChannels[r];
        if (rec.owner != num)
            continue;
        if (!pMix && !rec.free) {
            rec.free = true;
            rec.releasePending = true;
            for (BAND_NODE& node : rec.vNodes)
                WriteBand(node, rec.block, 1, num);
        }
        // Releases still pending are completed in both cases.
        if (rec.free && rec.releasePending) {
            rec.releasePending = false;
            ReleaseEqChannel(r, false, 0);
        }
    }
}

// A negative value or capacity leaves that part unchanged. Range and value changes are notified
// only when they differ from the row's current ones.
void CMonProcProf::SetCounter(uint32_t id, float value, float capacity)
{
    uint32_t i = 0;
    if (!FindRow(id, 0, &i))
        return;
    MON_PARAM& r = m_vTable[i];
    if (capacity >= 0.0f && r.def.usableMax != capacity) {
        r.def.usableMax = capacity;
        Notify(0, PCR_RANGE, i, r.value, nullptr);
    }
    if (value >= 0.0f && r.value != value) {
        r.value = value;
        Notify(0, PCR_VALUE, i, value, nullptr);
    }
}

void CMonProcProf::UpdateUsage()
{
    uint32_t inputs = 0;
    std::vector<bool> fns;
    // Sum inputs count the in-use records of the mixer table; functions count the distinct
    // function numbers among them.
    if (const SUM_TABLE* t = MixerSums()) {
        fns.assign(t->functions + 1, false);
        for (const SUM_REC& r : t->recs) {
            if (!r.inUse)
                continue;
            ++inputs;
            if (r.fn < fns.size())
                fns[r.fn] = true;
        }
    }
    const auto functions = static_cast<float>(std::count(fns.begin(), fns.end(), true));
    bool sumError = false;
    bool eqError = false;
    // An error counter shows 1 when any monitor is short of that resource.
    for (uint32_t n = 0; n < MON_NUMBERS; ++n) {
        sumError = sumError || m_bSumShort[n];
        eqError = eqError || m_bEqChanShort[n] || m_bBiquadShort[n];
    }
    uint32_t eqInUse = 0;
    uint32_t biquads = 0;
    CountEqUsage(MON_NUMBERS, &eqInUse, &biquads);
    SetCounter(kPidMonSumFunctions, functions, -1.0f);
    SetCounter(kPidMonSumInputs, static_cast<float>(inputs), -1.0f);
    SetCounter(kPidMonSumError, sumError ? 1.0f : 0.0f, -1.0f);
    // The equaliser channel counter's capacity is the number of equaliser channel records.
    SetCounter(kPidMonEqChannels, static_cast<float>(eqInUse), static_cast<float>(m_vEqChannels.size()));
    SetCounter(kPidMonEqBiquads, static_cast<float>(biquads), -1.0f);
    SetCounter(kPidMonEqError, eqError ? 1.0f : 0.0f, -1.0f);
}
