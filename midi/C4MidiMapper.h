#pragma once
// Mode "Mackie C4": the surface's 32 encoders (4 rows of 8, a display of two 55-character lines
// above each row) become a panel for the units' analog inputs (group AD) and outputs (group DA).
// Each encoder is a knob cell for one parameter type of one global channel; labels, channel
// numbers and values go to the displays by SysEx. Nothing but the identification request and
// reply is sent before the surface has answered the request.
//
// Layout 0: each row shows one parameter type for the same 8 channels. Layout 1: all 32 knobs
// show one type for 32 consecutive channels. The layout, group and type offsets are kept as the
// mode's 4 bytes of additional data. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "midi/C4KnobCell.h"
#include "midi/IMidiMapper.h"
#include "midi/MidiUnit.h"

typedef int32_t C4_LAYOUT_MODE;
enum : int32_t {
    C4_LAYOUT_ROWS = 0,  // a type per row, 8 channels
    C4_LAYOUT_ALL = 1,   // one type, 32 channels
};
typedef MIDI_CHAN_GROUP C4_PARAM_GROUP;

// Surface header of every SysEx, and the identification reply's body.
inline constexpr unsigned char m_nSysexHead[5] = {0xF0, 0x00, 0x00, 0x66, 0x17};
inline constexpr unsigned char m_nSysexGo[2] = {0x21, 0x00};

// Labels of the parameter types by group.
inline const std::wstring pwcAdParam[6] = {L"Input", L"Gain", L"Delay", L"Phase", L"HPF", L"LineLev"};
inline const std::wstring pwcDaParam[3] = {L"DA Mute", L"DA Lev.", L"DA Src"};

class CC4MidiMapper : public IMidiMapper {
public:
    static constexpr uint32_t BUF_SIZE = 512;
    static constexpr uint32_t NUM_KNOBS = 32;
    static constexpr uint32_t NUM_DISPLAYS = 4;
    static constexpr uint32_t LINE_LEN = 55;
    static constexpr uint32_t KNOB_COLS = 7;
    static constexpr uint32_t ADD_DATA_SIZE = 4;

    CC4MidiMapper();
    // Switches the surface off when still active.
    ~CC4MidiMapper() override;
    CC4MidiMapper(const CC4MidiMapper&) = delete;
    CC4MidiMapper& operator=(const CC4MidiMapper&) = delete;

    tVlResult Initialize(CMidiMain* pMidiMain) override;
    tVlResult Terminate() override;
    tVlResult Synchronize() override;
    tVlResult ChanAllocChngd() override;
    tVlResult ProcessMidiIn(uint32_t nCount, unsigned char* pBytes) override;
    tVlResult UnitParamChanged(CMidiUnit* pUnit, uint32_t reason, uint32_t index, float value,
                               std::wstring* text) override;
    tVlResult ProcessTimer() override;
    // Layout mode, group, AD type offset, DA type offset. The data stays owned by the mapper
    // and is overwritten by the next call.
    tVlResult GetAddMidi(uint32_t* pCount, unsigned char** ppData) override;
    // Takes effect at the next layout.
    tVlResult SetAddMidi(uint32_t nCount, unsigned char* pData) override;

    // Lays out all 32 knobs with the type and channel offsets passed in.
    tVlResult SetLayout(C4_LAYOUT_MODE eMode, C4_PARAM_GROUP eGroup, uint32_t nTypeOffset,
                        uint32_t nChanOffset);
    // Knob k shows type t of global channel c; blank for a channel or type the units lack.
    tVlResult SetKnob(uint32_t nKnob, C4_PARAM_GROUP eGroup, uint32_t nType, uint32_t nChan);
    // The knob cell's value text, centred in its 7 columns of the bottom line.
    tVlResult UpdateLine(uint32_t nKnob, bool bSend);
    tVlResult WriteLine(uint32_t nDisplay, bool bTop);
    // The knob cells' way to send a 3-byte message (only while connected).
    tVlResult CreateMidi(unsigned char status, unsigned char data1, unsigned char data2);
    tVlResult SendMidi(uint32_t nCount, unsigned char* pBytes);
    tVlResult ClearLeds();
    // The bytes between F0 and F7.
    tVlResult ProcessSysEx(uint32_t nCount, unsigned char* pData);
    tVlResult ProcessMidiCommand(uint32_t nLength, unsigned char* pMsg);

    static tVlResult ClearLine(std::wstring* pLine);
    static uint32_t GetSysExSize(uint32_t n) { return n + 6; }
    static void CreateSysEx(uint32_t n, const unsigned char* pData, unsigned char* pOut);

    // For tests and diagnostics.
    bool IsConnected() const { return m_bConnected; }
    C4_LAYOUT_MODE GetLayout() const { return m_eLayout; }
    C4_PARAM_GROUP GetGroup() const { return m_eGroup; }
    uint32_t GetChanOffset(C4_PARAM_GROUP eGroup) const { return m_pChanOffset[eGroup == 1 ? 1 : 0]; }
    const std::wstring& GetLine(uint32_t nDisplay, bool bTop) const;
    CC4KnobCell* GetCell(uint32_t nKnob) const { return nKnob < NUM_KNOBS ? m_pCells[nKnob].get() : nullptr; }

private:
    enum : uint32_t {
        STATE_IDLE = 0,
        STATE_SYSEX = 1,
        STATE_SHORT = 2
    };

    static uint32_t NumTypes(C4_PARAM_GROUP eGroup) { return eGroup == MIDI_GROUP_DA ? 3 : 6; }
    // Sends only while the surface is connected.
    tVlResult SendConnected(uint32_t nCount, unsigned char* pBytes);
    void WriteAllLines();
    void Blank(uint32_t nKnob);
    void PutText(std::wstring& sLine, uint32_t nColumn, const std::wstring& sText);
    tVlResult PressButton(uint32_t nNote);
    uint32_t& TypeOffset() { return m_pTypeOffset[m_eGroup]; }
    uint32_t& ChanOffset() { return m_pChanOffset[m_eGroup]; }

    bool m_bConnected = false;
    CMidiMain* m_pMidiMain = nullptr;  // not owned
    std::unique_ptr<unsigned char[]> m_pBuf;
    uint32_t m_nLen = 0;
    uint32_t m_nState = STATE_IDLE;
    std::array<std::unique_ptr<CC4KnobCell>, NUM_KNOBS> m_pCells;
    C4_LAYOUT_MODE m_eLayout = C4_LAYOUT_ROWS;
    C4_PARAM_GROUP m_eGroup = MIDI_GROUP_AD;
    uint32_t m_nNumTypes = 6;
    uint32_t m_nNumChans = 0;
    uint32_t m_pTypeOffset[2] = {0, 0};
    uint32_t m_pChanOffset[2] = {0, 0};
    unsigned char m_pAddData[ADD_DATA_SIZE] = {};
    std::wstring m_pTopLines[NUM_DISPLAYS];
    std::wstring m_pBottomLines[NUM_DISPLAYS];
};
