#pragma once
// Mode "ProTools PRE": a host that speaks the control-change protocol of a Pro Tools preamp
// controller sets the analog inputs of the units. Each control change is echoed at once, then
// mapped through a fixed controller table to a parameter of one AD channel, converted and set.
// Nothing else is sent: changes made elsewhere are not reported to the host.
//
// Controller 16 * b + k on MIDI channel n addresses global AD channel b + 8 * n; k picks the
// function (source, pad, phantom power, phase, high-pass filter, mute, gain). Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "midi/IMidiMapper.h"

// One controller of the table.
struct PT_MAP_ENTRY {
    uint32_t id = 0;       // parameter id, 0 for an unassigned controller
    uint32_t channel = 0;  // preamp channel within the MIDI channel's block (0..7)
    uint32_t reserved = 0;
    uint32_t kind = 0;  // PT_MAP_KIND
};

enum PT_MAP_KIND : uint32_t {
    PT_KIND_NONE = 0,
    PT_KIND_LEVEL = 2,   // gain, 3 dB per step from 0
    PT_KIND_SOURCE = 3,  // input source
    PT_KIND_SWITCH = 6,  // on from 64; on the microphone gain: the pad
};

class CPToolsMapper : public IMidiMapper {
public:
    static constexpr uint32_t BUF_SIZE = 512;

    CPToolsMapper();
    ~CPToolsMapper() override = default;
    CPToolsMapper(const CPToolsMapper&) = delete;
    CPToolsMapper& operator=(const CPToolsMapper&) = delete;

    tVlResult Initialize(CMidiMain* pMidiMain) override;
    tVlResult Terminate() override;
    tVlResult Synchronize() override { return VL_OK; }
    tVlResult ChanAllocChngd() override { return VL_OK; }
    tVlResult ProcessMidiIn(uint32_t nCount, unsigned char* pBytes) override;
    tVlResult UnitParamChanged(CMidiUnit*, uint32_t, uint32_t, float, std::wstring*) override
    {
        return VL_OK;
    }
    tVlResult ProcessTimer() override { return VL_OK; }
    // No additional data: the count is 0.
    tVlResult GetAddMidi(uint32_t* pCount, unsigned char** ppData) override;
    tVlResult SetAddMidi(uint32_t, unsigned char*) override { return VL_OK; }

    // One complete control change: echoed, then applied.
    tVlResult ProcessMidiCommand(uint32_t nLength, unsigned char* pMsg);
    // The echo: the three bytes unchanged, except that controller 10 answers 127.
    tVlResult PToolsReply(uint32_t nLength, unsigned char* pMsg);

    // The controller table by controller number.
    static const std::array<PT_MAP_ENTRY, 128> m_aPTMap;

private:
    enum : uint32_t {
        STATE_IDLE = 0,
        STATE_CONTROL = 2
    };

    CMidiMain* m_pMidiMain = nullptr;  // not owned
    std::unique_ptr<unsigned char[]> m_pBuf;
    uint32_t m_nLen = 0;
    uint32_t m_nState = STATE_IDLE;
    std::array<PT_MAP_ENTRY, 128> m_aMap{};
};
