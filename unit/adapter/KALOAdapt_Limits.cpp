// Dependencies between parameters that the unit does not report: usable ranges that follow other
// settings, the values readers see instead of the stored ones, and the settings a set drags
// along (sync priorities, group gains and mutes, Dante frames per packet, preset channels).
#include <algorithm>
#include <cmath>

#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"

using KaloRules::Whole;

namespace {

constexpr uint32_t kSyncPriorities = 26;
constexpr uint32_t kAdChannels = 64;
constexpr uint32_t kPresetSlots = 256;
constexpr float kMicGainMaxPcm = 71.0f;
constexpr float kMicGainMaxDsd = 47.0f;  // "DSD 64 fs" to "384 kHz"
constexpr float kDa6dB = 6.0f;
constexpr uint32_t kFirstAliasLabel = 1936;  // the two inputs whose label may fall back to an alias
constexpr uint32_t kLastAliasLabel = 1937;

// Frames per packet the Dante interface uses at a latency (microseconds).
float DanteFpp(float latency)
{
    if (latency < 500.0f)
        return 4.0f;
    if (latency < 1000.0f)
        return 8.0f;
    if (latency < 2000.0f)
        return 16.0f;
    return 32.0f;
}

}  // namespace

void CKALOAdaptCore::Notify(uint32_t reason, uint32_t index, float value)
{
    if (m_pParCallback != nullptr)
        m_pParCallback->UnitParamChanged(reason, index, value, nullptr);
}

bool CKALOAdaptCore::IsPresentEntry(uint32_t id, uint32_t channel) const
{
    return Exists(id, channel) && IsPresent(IndexOf(id, channel));
}

bool CKALOAdaptCore::LyraStDa6dB(uint32_t channel) const
{
    return LyraSt() && channel >= 1 && channel <= 16 && ValueOf(kPidDa6dBGain, 0) != 0.0f;
}

int CKALOAdaptCore::SyncWinner(uint32_t changed, float value) const
{
    // The present priority with the lowest value above 0 wins; the changed one is looked at first,
    // so it wins a tie with its new value.
    int winner = -1;
    float best = 0.0f;
    if (value > 0.0f) {
        winner = static_cast<int>(changed);
        best = value;
    }
    for (uint32_t ch = 0; ch < kSyncPriorities; ++ch) {
        if (ch == changed || !IsPresentEntry(kPidSyncPriority, ch))
            continue;
        const float v = ValueOf(kPidSyncPriority, ch);
        if (v > 0.0f && (winner < 0 || v < best)) {
            winner = static_cast<int>(ch);
            best = v;
        }
    }
    return winner < 0 ? 0 : winner;
}

void CKALOAdaptCore::RaisePresetChannels(uint32_t outChannel, float value)
{
    if (!(value > 0.0f) || !Exists(kPidPresetChannels, outChannel / kPresetSlots))
        return;
    const uint32_t pc = IndexOf(kPidPresetChannels, outChannel / kPresetSlots);
    const float m = static_cast<float>(outChannel % kPresetSlots + 1);
    if (m > Value(pc)) {
        SetValue(pc, m);
        Notify(PCR_VALUE, pc, m);
    }
}

PARAM_RESULT CKALOAdaptCore::UpdParamLim(uint32_t index)
{
    if (!IsBuilt() || index >= Layout()->Count())
        return PR_BAD_INDEX;
    const uint32_t id = EntryId(index);
    const uint32_t c = EntryChannel(index);
    const float n = Value(index);
    switch (id) {
    case kPidDanteMaxLatency: {
        if (!Exists(kPidDanteLatency, c))
            break;
        const uint32_t latency = IndexOf(kPidDanteLatency, c);
        PARAM_DEF def;
        if (GetParamDef(latency, &def) == PR_DONE && SetUsableRange(latency, def.usableMin, n))
            Notify(PCR_RANGE, latency, std::min(Value(latency), n));
        break;
    }
    case kPidSampleRate: {
        const int rate = Whole(n);
        const bool saba = SabaGroup();
        for (uint32_t ch = 0; ch < kAdChannels && Exists(kPidMicGain, ch); ++ch) {
            const uint32_t gain = IndexOf(kPidMicGain, ch);
            PARAM_DEF def;
            if (GetParamDef(gain, &def) != PR_DONE)
                continue;
            float h = rate >= 6 && rate <= 9 ? kMicGainMaxDsd : kMicGainMaxPcm;
            // The analog base boards of the SABA group keep their range at every rate.
            if (saba && SlotKindAnyStatus((ch >> 3) + 7) == BOARD_ANALOG_BASE)
                h = def.usableMax;
            if (h == def.usableMax)
                continue;
            SetUsableRange(gain, def.usableMin, h);
            if (Value(gain) > h)
                SetParam(gain, h, nullptr, false, true, 0, false, false);
            Notify(PCR_RANGE, gain, Value(gain));
        }
        break;
    }
    case kPidDa6dBGain: {
        for (uint32_t ch = 1; ch <= 16 && Exists(kPidMaxOutputLevel, ch); ++ch) {
            // The entry's own range (a model may set it): off gives back min .. max - 6.
            const uint32_t level = IndexOf(kPidMaxOutputLevel, ch);
            PARAM_DEF def;
            if (GetParamDef(level, &def) != PR_DONE)
                continue;
            const bool changed = n == 0.0f ? SetUsableRange(level, def.min, def.max - kDa6dB)
                                           : SetUsableRange(level, def.min + kDa6dB, def.max);
            if (!changed)
                continue;
            float shown = Value(level);
            GetModParam(level, &shown, nullptr);
            Notify(PCR_RANGE, level, shown);
        }
        break;
    }
    default: break;
    }
    return PR_DONE;
}

PARAM_RESULT CKALOAdaptCore::GetModParam(uint32_t index, float* value, std::wstring* text)
{
    if (!IsBuilt() || index >= Layout()->Count())
        return PR_DONE;
    const uint32_t id = EntryId(index);
    const uint32_t c = EntryChannel(index);
    const bool isText = EntryGroup(index)->def.kind == PARAM_KIND_TEXT;
    if (isText ? text == nullptr : value == nullptr)
        return PR_DONE;

    if (id >= kPidBrantLinkSn && id <= kPidBrantLinkIfLabel) {
        // With redundancy on, an inactive link shows what the active one is connected to.
        const uint32_t other = c == 0 ? 1 : 0;
        if (ValueOf(kPidRedundancy, 0) != 0.0f && ValueOf(kPidInputActiveStatus, c) == 0.0f &&
            ValueOf(kPidInputActiveStatus, other) != 0.0f && Exists(id, other)) {
            if (isText)
                *text = Text(IndexOf(id, other));
            else
                *value = Value(IndexOf(id, other));
        }
        return PR_DONE;
    }
    switch (id) {
    case kPidDanteSrControl: {
        const int policy = IntOf(kPidDdmPolicy, c);
        if (ValueOf(kPidDanteLock, c) > 0.5f ||
            (IntOf(kPidDdmEnrollment, c) == 3 && (policy == 1 || policy == 2)))
            *value = 2.0f;
        break;
    }
    case kPidInputLabel:
        if (c >= kFirstAliasLabel && c <= kLastAliasLabel && text->empty() && Exists(kPidInputAlias, c))
            *text = Text(IndexOf(kPidInputAlias, c));
        break;
    case kPidMaxOutputLevel:
        if (LyraStDa6dB(c))
            *value += kDa6dB;
        break;
    case kPidSampleRate: *value = ValueOf(kPidActSampleRate, 0); break;
    case kPidMadiFrameRate: {
        bool found = false;
        const int dsd = IntOf(kPidMadiDsdMode, c, &found);
        if (IntOf(kPidActSampleRate, 0) == 6 && (!found || dsd != 1))
            *value = 0.0f;
        break;
    }
    case kPidMadiTxSrcRate: {
        const int src = IntOf(kPidMadiTxSrc, c);
        if (src == 1 && c >= 3 && Exists(kPidMadiInputRate, c - 3))
            *value = ValueOf(kPidMadiInputRate, c - 3);
        else if (src == 0)
            *value = ValueOf(kPidActSampleRate, 0);
        break;
    }
    default: break;
    }
    return PR_DONE;
}

PARAM_RESULT CKALOAdaptCore::SetSlaveParam(uint32_t index, float& value, std::wstring*, bool force,
                                           uint32_t blockId)
{
    if (!IsBuilt() || index >= Layout()->Count())
        return PR_BAD_INDEX;
    const uint32_t id = EntryId(index);
    const uint32_t c = EntryChannel(index);
    // Linked sets pass dependent false: they never drag further settings along.
    const auto setLinked = [&](uint32_t target, float v) {
        if (ParamAccepted(SetParam(target, v, nullptr, force, false, blockId, false, false)))
            Notify(PCR_VALUE, target, v);
    };
    switch (id) {
    case kPidSyncInput: {
        const int chosen = Whole(value);
        for (uint32_t k = 0; k < kSyncPriorities; ++k) {
            if (!IsPresentEntry(kPidSyncPriority, k))
                continue;
            const uint32_t prio = IndexOf(kPidSyncPriority, k);
            const float t = static_cast<int>(k) == chosen ? 1.0f : 0.0f;
            if (Value(prio) != t)
                setLinked(prio, t);
        }
        break;
    }
    case kPidSyncPriority: {
        const int chosen = SyncWinner(c, value);
        if (Exists(kPidSyncInput, 0) && chosen != IntOf(kPidSyncInput, 0))
            setLinked(IndexOf(kPidSyncInput, 0), static_cast<float>(chosen));
        break;
    }
    case kPidDanteLatency:
        if (Exists(kPidDanteFpp, c))
            SetValue(IndexOf(kPidDanteFpp, c), DanteFpp(value));
        break;
    case kPidPresetOutChan: RaisePresetChannels(c, value); break;
    case kPidMaxOutputLevel:
        // The reader sees the level 6 dB up (GetModParam); the unit gets it as stored.
        if (LyraStDa6dB(c))
            value -= kDa6dB;
        break;
    case kPidAdGroupGain:
    case kPidAdGroupMute: {
        const bool mute = id == kPidAdGroupMute;
        for (uint32_t a = 0; a < kAdChannels && Exists(kPidAdGroup, a); ++a) {
            const int input = IntOf(kPidAdInput, a);
            if (IntOf(kPidAdGroup, a) != static_cast<int>(c) + 1 || input == 0)
                continue;
            const uint32_t targetId = mute ? kPidAdMute : input == 2 ? kPidInstGain : kPidMicGain;
            if (!Exists(targetId, a))
                continue;
            const uint32_t target = IndexOf(targetId, a);
            PARAM_DEF def;
            if (GetParamDef(target, &def) != PR_DONE)
                continue;
            const float v = mute ? value : value + Value(target);
            setLinked(target, std::clamp(v, def.usableMin, def.usableMax));
        }
        // A group gain is a step for its members and a group mute a one-time command: the
        // group entry itself always holds 0.
        value = 0.0f;
        break;
    }
    default: break;
    }
    return PR_DONE;
}
