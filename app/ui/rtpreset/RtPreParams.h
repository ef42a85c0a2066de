#pragma once
// Routing presets in a unit's parameter table: how preset, output row, source set and trigger
// pack into channel numbers, the trigger port numbering, when a preset counts as in use, and
// the writes every editor operation makes. Nothing here keeps state; every value lives in the
// unit's table and is read and written through its IVlParams. Main thread only.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"

inline constexpr uint32_t kRtPreMaxPresets = 32;
inline constexpr uint32_t kRtPreRows = 256;
inline constexpr uint32_t kRtPreSets = 4;
inline constexpr uint32_t kRtPreTriggers = 4;
inline constexpr uint32_t kRtPreMatrixChannels = 2048;  // sources and destinations of the matrix

// Trigger modes (value of kPidPresetTrgModeIn).
enum : uint32_t {
    RTPRE_TRG_DISABLED = 0,
    RTPRE_TRG_AE6 = 1,     // an input channel that passes the capability list kPidAe6Valid
    RTPRE_TRG_SIGNAL = 2,  // any valid input channel
    RTPRE_TRG_PORT = 3,    // an entry of kPidTriggerPort
};

// Channel of output row r of preset n (kPidPresetOutChan).
constexpr uint32_t RtPreOutChannel(uint32_t n, uint32_t r)
{
    return n * kRtPreRows + r;
}
// Channel of the source of row r in set s of preset n (kPidPresetInChan).
constexpr uint32_t RtPreInChannel(uint32_t n, uint32_t s, uint32_t r)
{
    return n * kRtPreSets * kRtPreRows + s * kRtPreRows + r;
}
// Channel of set s of preset n (kPidPresetInName, kPidPresetInPriority).
constexpr uint32_t RtPreSetChannel(uint32_t n, uint32_t s)
{
    return n * kRtPreSets + s;
}
// Channel of trigger t of set s of preset n (kPidPresetTrgModeIn .. kPidPresetTrgInState).
constexpr uint32_t RtPreTriggerChannel(uint32_t n, uint32_t s, uint32_t t)
{
    return n * kRtPreSets * kRtPreTriggers + s * kRtPreTriggers + t;
}

// Entry of kPidTriggerPort for a port trigger: the main board (slot 0) has ports 1..9 at
// entries 0..8, option slot k ports 1..8 at entries k * 8 + 1 .. k * 8 + 8.
constexpr uint32_t RtPreTriggerPortEntry(uint32_t slot, uint32_t port)
{
    return slot == 0 ? port - 1 : slot * 8 + port;
}
struct SRtPreTriggerPort {
    uint32_t slot = 0;
    uint32_t port = 1;
};
constexpr SRtPreTriggerPort RtPreTriggerPortOf(uint32_t entry)
{
    return entry + 1 < 10 ? SRtPreTriggerPort{0, entry + 1}
                          : SRtPreTriggerPort{(entry - 9) / 8 + 1, (entry - 9) % 8 + 1};
}

// A preset is listed when it has a name or is enabled.
inline bool RtPreIsInUse(const std::wstring& name, float enable)
{
    return !name.empty() || enable > 0.5f;
}

// Reads: each false (value 0, text empty) when (id, channel) does not exist or cannot be read.
bool RtPreRead(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue);
bool RtPreReadText(IVlParams* pParams, uint32_t id, uint32_t channel, std::wstring* pText);
float RtPreValue(IVlParams* pParams, uint32_t id, uint32_t channel);
// The value as a whole number (0 when unreadable or negative).
uint32_t RtPreWhole(IVlParams* pParams, uint32_t id, uint32_t channel);
std::wstring RtPreText(IVlParams* pParams, uint32_t id, uint32_t channel);

// Writes (flag, notify and block id off). A missing (id, channel) answers PR_NOT_FOUND and
// writes nothing. Caller handle 0 echoes the change to every listener, the writer included.
PARAM_RESULT RtPreWrite(IVlParams* pParams, uint32_t id, uint32_t channel, float value,
                        uint32_t callerHandle = 0);
PARAM_RESULT RtPreWriteText(IVlParams* pParams, uint32_t id, uint32_t channel, const std::wstring& text);
// A trigger: mode and slot are held in the table without a request, then the port carries the
// trigger to the unit, forced when the mode or slot write answered anything but "unchanged" so
// that a new mode or slot reaches the unit even when the port is the same.
void RtPreWriteTrigger(IVlParams* pParams, uint32_t channel, uint32_t mode, uint32_t slot, uint32_t port);

// Output rows and the sources of all four sets of preset n from firstRow to the last row are
// cleared; a first row above the last clears nothing.
void RtPreClearRows(IVlParams* pParams, uint32_t n, uint32_t firstRow);
// The cleared preset, in this order: disabled, no name, every row cleared, every set nameless
// with priority 1 and its four triggers disabled, one channel.
void RtPreClearPreset(IVlParams* pParams, uint32_t n);

// A unit takes part in the editor when it has preset names.
bool RtPreHasPresets(IVlParams* pParams);
// Presets may be reordered when the unit has the sort order and offers it.
bool RtPreCanOrder(IVlParams* pParams);
