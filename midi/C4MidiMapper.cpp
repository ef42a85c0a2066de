/*
 * Drives the C4 surface. Initialize creates 32 knob cells, lays them out and sends an
 * identification request. ProcessMidiIn parses incoming bytes into SysEx or 3-byte messages: a
 * SysEx with the surface header marks the surface connected and refreshes everything, control
 * changes turn knobs, and notes push knobs or press navigation buttons. SetLayout is where knobs
 * are mapped to a type and a global channel through SetKnob; it rebuilds the top text lines and
 * resends every display line, while UpdateLine fills the bottom lines with value text. Type and
 * channel offsets are kept per group, and LED and display output is dropped until the surface
 * answers.
 */
#include "midi/C4MidiMapper.h"

#include "midi/MidiMain.h"
#include "shared/vocab/VlParamIds.h"

namespace {

constexpr unsigned char STATUS_NOTE = 0x90;
constexpr unsigned char SYSEX_START = 0xF0;
constexpr unsigned char SYSEX_END = 0xF7;
constexpr unsigned char DISPLAY_BASE = 0x30;
constexpr unsigned char LINE_TOP = 0x00;
constexpr unsigned char LINE_BOTTOM = 0x38;
// Note numbers: 7 is the layout button's LED, ClearLeds switches notes 0 to 8 off, and notes 32 to
// 63 are the pushes of knobs 0 to 31 in order.
constexpr unsigned char NOTE_LAYOUT = 7;
constexpr unsigned char NOTE_LAST_LED = 8;
constexpr unsigned char NOTE_PUSH_FIRST = 32;
constexpr unsigned char NOTE_PUSH_LAST = 63;
// Step of the bank buttons: one row of 8 channels in rows layout, all 32 knobs in the other
// layout.
constexpr uint32_t BANK_ROWS = 8;
constexpr uint32_t BANK_ALL = 32;
constexpr uint32_t MAX_DIGITS = 3;
// Values of the low four bits of a parameter definition's flags, as returned by Grouping.
constexpr uint32_t GROUPING_PER_UNIT = 1;
constexpr uint32_t GROUPING_PER_CHANNEL = 2;
constexpr uint32_t GROUPING_PAIR = 3;

enum C4_BUTTON : uint32_t {
    BUTTON_LAYOUT = 7,
    BUTTON_PREV_GROUP_A = 8,
    BUTTON_PREV_GROUP_B = 9,
    BUTTON_NEXT_GROUP = 10,
    // The case labels in PressButton also cover 14 and 15, so notes 8, 9 and 13 to 16 all step to
    // the other group.
    BUTTON_PREV_GROUP_C = 13,
    BUTTON_PREV_GROUP_F = 16,
    BUTTON_PREV_TYPE = 17,
    BUTTON_NEXT_TYPE = 18,
    BUTTON_PREV_BANK = 19,
    BUTTON_NEXT_BANK = 20,
};

// These values index kAdTypes and pwcAdParam, so their order must match both tables.
enum C4_AD_TYPE : uint32_t {
    AD_INPUT,
    AD_GAIN,
    AD_DELAY,
    AD_PHASE,
    AD_HPF,
    AD_LINELEV
};
enum C4_DA_TYPE : uint32_t {
    DA_MUTE,
    DA_LEVEL,
    DA_SOURCE
};

// One parameter type: what its knobs turn and how the ring shows it.
struct C4_TYPE_DEF {
    uint32_t id;
    uint32_t ringKind;
};
// Indexed by C4_AD_TYPE; the order also has to match the labels in pwcAdParam.
constexpr C4_TYPE_DEF kAdTypes[6] = {
    {kPidAdInput, KNOB_RING_PLAIN}, {kPidMicGain, KNOB_RING_PLAIN},
    {kPidAdDelay, KNOB_RING_PLAIN}, {kPidPhaseInversion, KNOB_RING_MODE},
    {kPidLowCut, KNOB_RING_MODE},   {kPidLineClipLevel, KNOB_RING_PLAIN},
};
constexpr C4_TYPE_DEF kDaTypes[3] = {
    {kPidDaMute, KNOB_RING_MODE}, {kPidMaxOutputLevel, KNOB_RING_PLAIN}, {kPidDaSource, KNOB_RING_PLAIN}};
const std::wstring kMuteText = L"Mute";

// The display carries 7-bit characters only: anything else would put status bytes into the
// SysEx.
unsigned char DisplayByte(wchar_t ch)
{
    // For example, L'A' (0x41) passes through unchanged and L'é' (0xE9) becomes '?'.
    return static_cast<uint32_t>(ch) < 0x80 ? static_cast<unsigned char>(ch) : '?';
}

// Looks up the channel-0 instance of the parameter and returns its flags' low nibble; a failed
// lookup gives 0, which matches none of the GROUPING values.
uint32_t Grouping(IVlParams* pParams, uint32_t nId)
{
    uint32_t nIndex = 0;
    PARAM_DEF def;
    if (pParams->GetParamIndex(nId, 0, &nIndex) != PR_DONE || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return 0;
    return def.flags & 0x0F;
}

}  // namespace

// Lines start as LINE_LEN spaces, so PutText and UpdateLine may index any column before the first
// layout.
CC4MidiMapper::CC4MidiMapper()
{
    for (uint32_t d = 0; d < NUM_DISPLAYS; ++d) {
        ClearLine(&m_pTopLines[d]);
        ClearLine(&m_pBottomLines[d]);
    }
}

// m_pCells[0] is set only between Initialize and Terminate, so Terminate runs at most once.
CC4MidiMapper::~CC4MidiMapper()
{
    // An inactive mapper leaves the surface to the mode that has it.
    if (m_pCells[0])
        Terminate();
}

const std::wstring& CC4MidiMapper::GetLine(uint32_t nDisplay, bool bTop) const
{
    // Out-of-range display numbers fall back to display 0, so the returned reference is always
    // valid.
    const uint32_t d = nDisplay < NUM_DISPLAYS ? nDisplay : 0;
    return bTop ? m_pTopLines[d] : m_pBottomLines[d];
}

tVlResult CC4MidiMapper::ClearLine(std::wstring* pLine)
{
    if (!pLine)
        return VL_E_POINTER;
    pLine->assign(LINE_LEN, L' ');
    return VL_OK;
}

// Writes the 5-byte header (F0 included), the n payload bytes and F7, so pOut must hold
// GetSysExSize(n) = n + 6 bytes; the 1-byte query becomes 7 bytes.
void CC4MidiMapper::CreateSysEx(uint32_t n, const unsigned char* pData, unsigned char* pOut)
{
    std::copy(std::begin(m_nSysexHead), std::end(m_nSysexHead), pOut);
    std::copy(pData, pData + n, pOut + sizeof m_nSysexHead);
    pOut[sizeof m_nSysexHead + n] = SYSEX_END;
}

// ---- lifecycle ----

tVlResult CC4MidiMapper::Initialize(CMidiMain* pMidiMain)
{
    if (!pMidiMain)
        return VL_E_POINTER;
    m_pMidiMain = pMidiMain;
    m_bConnected = false;  // nothing is shown before the surface answers again
    // Parse buffer for incoming bytes; while it is null, ProcessMidiIn ignores input.
    m_pBuf = std::make_unique<unsigned char[]>(BUF_SIZE);
    m_nLen = 0;
    m_nState = STATE_IDLE;
    for (uint32_t k = 0; k < NUM_KNOBS; ++k) {
        m_pCells[k] = std::make_unique<CC4KnobCell>(this, static_cast<uint8_t>(k));
        // Each cell starts blank with its own slot, in case SetLayout fails below.
        Blank(k);
    }
    // Uses the stored layout, group and offsets, which SetAddMidi may have set before this call.
    SetLayout(m_eLayout, m_eGroup, m_pTypeOffset[m_eGroup], m_pChanOffset[m_eGroup]);
    // Until the reply arrives, SendConnected drops the LED and display messages that the layout
    // above produced.
    Synchronize();
    return VL_OK;
}

tVlResult CC4MidiMapper::Terminate()
{
    // These messages go through SendConnected, so they reach the surface only while it is
    // connected.
    ClearLeds();
    for (uint32_t d = 0; d < NUM_DISPLAYS; ++d) {
        ClearLine(&m_pTopLines[d]);
        WriteLine(d, true);
        ClearLine(&m_pBottomLines[d]);
        WriteLine(d, false);
    }
    // Releasing the buffer and the cells makes input handling, ProcessMidiCommand and the
    // destructor treat the mapper as inactive.
    m_pBuf.reset();
    m_nLen = 0;
    m_nState = STATE_IDLE;
    for (auto& pCell : m_pCells)
        pCell.reset();
    return VL_OK;
}

tVlResult CC4MidiMapper::Synchronize()
{
    m_bConnected = false;
    unsigned char aRequest[GetSysExSize(1)];
    const unsigned char nQuery = 0x00;
    // The request's payload is the single byte 0x00.
    CreateSysEx(1, &nQuery, aRequest);
    return SendMidi(sizeof aRequest, aRequest);
}

tVlResult CC4MidiMapper::ChanAllocChngd()
{
    // Re-lays out with the current offsets, which SetLayout clamps to the new channel count.
    return SetLayout(m_eLayout, m_eGroup, m_pTypeOffset[m_eGroup], m_pChanOffset[m_eGroup]);
}

// ---- sending ----

tVlResult CC4MidiMapper::SendMidi(uint32_t nCount, unsigned char* pBytes)
{
    return m_pMidiMain ? m_pMidiMain->QueueOutData(nCount, pBytes) : VL_E_NOTREADY;
}

tVlResult CC4MidiMapper::SendConnected(uint32_t nCount, unsigned char* pBytes)
{
    // Dropped messages still report VL_OK.
    return m_bConnected ? SendMidi(nCount, pBytes) : VL_OK;
}

tVlResult CC4MidiMapper::CreateMidi(unsigned char status, unsigned char data1, unsigned char data2)
{
    unsigned char aMsg[3] = {status, data1, data2};
    // The send result is ignored; this always returns VL_OK.
    SendConnected(3, aMsg);
    return VL_OK;
}

tVlResult CC4MidiMapper::ClearLeds()
{
    // One ring controller per knob, at RING_CONTROLLER + k.
    for (uint32_t k = 0; k < NUM_KNOBS; ++k)
        CreateMidi(STATUS_CONTROL, static_cast<unsigned char>(RING_CONTROLLER + k), 0);
    for (unsigned char n = 0; n <= NOTE_LAST_LED; ++n)
        CreateMidi(STATUS_NOTE, n, 0);
    return VL_OK;
}

tVlResult CC4MidiMapper::WriteLine(uint32_t nDisplay, bool bTop)
{
    if (nDisplay >= NUM_DISPLAYS)
        return VL_E_INVALIDARG;
    const std::wstring& sLine = bTop ? m_pTopLines[nDisplay] : m_pBottomLines[nDisplay];
    // Display address, line selector and 55 characters: 57 bytes, which makes a 63-byte SysEx.
    unsigned char aData[2 + LINE_LEN];
    aData[0] = static_cast<unsigned char>(DISPLAY_BASE + nDisplay);
    aData[1] = bTop ? LINE_TOP : LINE_BOTTOM;
    for (uint32_t i = 0; i < LINE_LEN; ++i)
        aData[2 + i] = DisplayByte(i < sLine.size() ? sLine[i] : L' ');
    unsigned char aMsg[GetSysExSize(sizeof aData)];
    CreateSysEx(sizeof aData, aData, aMsg);
    SendConnected(sizeof aMsg, aMsg);
    return VL_OK;
}

void CC4MidiMapper::WriteAllLines()
{
    for (uint32_t d = 0; d < NUM_DISPLAYS; ++d) {
        WriteLine(d, true);
        WriteLine(d, false);
    }
}

// ---- layout ----

tVlResult CC4MidiMapper::SetLayout(C4_LAYOUT_MODE eMode, C4_PARAM_GROUP eGroup, uint32_t nTypeOffset,
                                   uint32_t nChanOffset)
{
    // The engine is needed for the channel count.
    if (!m_pMidiMain)
        return VL_E_NOTREADY;
    if (eMode < 0 || eMode > C4_LAYOUT_ALL || eGroup < 0 || eGroup > MIDI_GROUP_DA)
        return VL_E_INVALIDARG;
    m_eLayout = eMode;
    m_eGroup = eGroup;
    m_nNumTypes = NumTypes(eGroup);
    // An out-of-range offset restarts at 0; a DA type offset of 4 with 3 DA types becomes 0.
    TypeOffset() = nTypeOffset < m_nNumTypes ? nTypeOffset : 0;
    m_nNumChans = m_pMidiMain->CountChans(eGroup);
    ChanOffset() = nChanOffset < m_nNumChans ? nChanOffset : 0;
    // Both lines are rebuilt from scratch: SetKnob writes labels and numbers to the top lines, and
    // the bottom lines stay blank until UpdateLine fills them.
    for (uint32_t d = 0; d < NUM_DISPLAYS; ++d) {
        ClearLine(&m_pTopLines[d]);
        ClearLine(&m_pBottomLines[d]);
    }

    // The offsets passed in, not the ones just stored, place the knobs.
    unsigned char nLayoutLed = 0;
    if (eMode == C4_LAYOUT_ROWS) {
        for (uint32_t k = 0; k < NUM_KNOBS; ++k) {
            // Row = k / 8. With 6 AD types and type offset 4, rows show types 4, 5, 0 and 1. The 3
            // DA types are not rotated, so rows show types 0 to 3, and SetKnob blanks row 3.
            uint32_t nRow = k / 8;
            if (m_nNumTypes > 4)
                nRow = (nRow + nTypeOffset) % m_nNumTypes;
            SetKnob(k, eGroup, nRow, nChanOffset + k % 8);
        }
        nLayoutLed = 0x7F;
    } else {
        // The channel offset applies only when there are more channels than knobs; with 20
        // channels, knobs start at channel 0 and knobs 20 to 31 ask for channels 20 to 31.
        const uint32_t nFirst = m_nNumChans > NUM_KNOBS ? nChanOffset : 0;
        for (uint32_t k = 0; k < NUM_KNOBS; ++k)
            SetKnob(k, eGroup, nTypeOffset, nFirst + k);
    }
    // The layout LED gets 0x7F in rows layout and 0 otherwise.
    CreateMidi(STATUS_NOTE, NOTE_LAYOUT, nLayoutLed);
    WriteAllLines();
    return VL_OK;
}

// nKnob must be below NUM_KNOBS; it is not checked here.
void CC4MidiMapper::Blank(uint32_t nKnob)
{
    if (!m_pCells[nKnob])
        return;
    KNOB_CONFIG config = m_kcBlank;
    config.slot = nKnob;  // its own cell, not knob 0's
    m_pCells[nKnob]->ConfigKnob(&config);
}

void CC4MidiMapper::PutText(std::wstring& sLine, uint32_t nColumn, const std::wstring& sText)
{
    // Clips at LINE_LEN; sLine must already be LINE_LEN long, as ClearLine makes it.
    for (size_t i = 0; i < sText.size() && nColumn + i < LINE_LEN; ++i)
        sLine[nColumn + i] = sText[i];
}

tVlResult CC4MidiMapper::SetKnob(uint32_t nKnob, C4_PARAM_GROUP eGroup, uint32_t nType, uint32_t nChan)
{
    if (nKnob >= NUM_KNOBS)
        return VL_E_INVALIDARG;
    if (!m_pMidiMain || !m_pCells[nKnob]) {
        Blank(nKnob);
        return VL_E_NOTREADY;
    }
    // FindBridge is called only when the engine has units.
    CMidiUnit* pUnit = m_pMidiMain->GetNumUnits() ? m_pMidiMain->FindBridge(eGroup, nChan) : nullptr;
    // A channel without a bridge, or a type past the group's table, blanks the knob but still
    // returns VL_OK.
    if (!pUnit || nType >= NumTypes(eGroup)) {
        Blank(nKnob);
        return VL_OK;
    }
    IVlParams* pParams = pUnit->GetParams();
    if (!pParams) {
        Blank(nKnob);
        return VL_E_NOTREADY;
    }

    KNOB_CONFIG config = m_kcBlank;
    config.slot = nKnob;
    config.pParams = pParams;
    const uint32_t nNone = pParams->GetNumberParams();
    // The parameter count serves as the "no parameter" index, one past the last one.
    config.turn.index = config.push.index = config.indicatorIndex = nNone;
    const uint32_t nFirst = pUnit->GetFirstChan(eGroup);
    // Converts the global channel to the unit's own channel u.
    uint32_t u = pUnit->GetChanAt(eGroup, nChan - nFirst);
    const bool bAd = eGroup == MIDI_GROUP_AD;
    const C4_TYPE_DEF& type = bAd ? kAdTypes[nType] : kDaTypes[nType];
    bool bEnabled = true;
    auto indexOf = [&](uint32_t nId, uint32_t nChannel) {
        uint32_t nIndex = nNone;
        return pParams->GetParamIndex(nId, nChannel, &nIndex) == PR_DONE ? nIndex : nNone;
    };

    if (bAd && nType == AD_INPUT) {
        const uint32_t nGrouping = Grouping(pParams, type.id);
        // Paired inputs share one parameter: u = 5 becomes 2. Only even global channels, or
        // per-channel grouping, get a working knob.
        if (nGrouping == GROUPING_PAIR)
            u /= 2;
        bEnabled = nChan % 2 == 0 || nGrouping == GROUPING_PER_CHANNEL;
    } else if (bAd && nType == AD_LINELEV) {
        const uint32_t nGrouping = Grouping(pParams, type.id);
        // A per-unit line level lives on unit channel 0; only global channel 0, or per-channel
        // grouping, enables the knob.
        if (nGrouping == GROUPING_PER_UNIT)
            u = 0;
        bEnabled = nChan == 0 || nGrouping == GROUPING_PER_CHANNEL;
    } else if (!bAd && nType == DA_SOURCE) {
        // The DA source is always unit channel 0; only the unit's first global channel enables the
        // knob.
        u = 0;
        bEnabled = nChan == nFirst;
    }
    // A disabled knob keeps its turn invalid and its index at nNone.
    if (bEnabled) {
        config.enabled = true;
        config.turn.valid = true;
        config.turn.index = indexOf(type.id, u);
        config.turn.ringKind = type.ringKind;
    }
    // Gain knobs push to mute with the "Mute" text; the overload indicator counts as valid only if
    // its lookup succeeded.
    if (bAd && nType == AD_GAIN) {
        config.push.valid = true;
        config.push.index = indexOf(kPidAdMute, u);
        config.push.text = kMuteText;
        config.push.ringKind = KNOB_RING_MODE;
        config.indicatorIndex = indexOf(kPidAdOverload, u);
        config.indicatorValid = config.indicatorIndex != nNone;
    }
    m_pCells[nKnob]->ConfigKnob(&config);

    // Top line: the label sits across the boundary of an even channel's knob and the next one;
    // then the channel number.
    std::wstring& sTop = m_pTopLines[nKnob / 8];
    // Each knob owns 7 columns, and 8 knobs need 56 of the 55, so PutText clips knob 7's last
    // column.
    const uint32_t p = KNOB_COLS * (nKnob % 8);
    if (bEnabled && nChan % 2 == 0) {
        const std::wstring& sLabel = bAd ? pwcAdParam[nType] : pwcDaParam[nType];
        // Centres the label on column p + 6; "Gain" on knob 0 starts at column 4 and covers 4 to
        // 7, spilling into knob 1.
        PutText(sTop, p + 6 - static_cast<uint32_t>(sLabel.size()) / 2, sLabel);
    }
    // Channel numbers are shown 1-based and cut to 3 digits.
    std::wstring sNumber = std::to_wstring(static_cast<uint64_t>(nChan) + 1);
    if (sNumber.size() > MAX_DIGITS)
        sNumber.resize(MAX_DIGITS);
    // Odd channels at p + 4; even channels below 9 at p + 1, others at p. Channel 2 shows "3" at p
    // + 1, channel 10 shows "11" at p, channel 3 shows "4" at p + 4.
    const uint32_t nColumn = nChan % 2 == 1 ? p + 4 : nChan < 9 ? p + 1 : p;
    PutText(sTop, nColumn, sNumber);
    return VL_OK;
}

tVlResult CC4MidiMapper::UpdateLine(uint32_t nKnob, bool bSend)
{
    if (nKnob >= NUM_KNOBS)
        return VL_E_INVALIDARG;
    // A missing cell shows an empty value.
    const std::wstring sText = m_pCells[nKnob] ? m_pCells[nKnob]->GetText() : std::wstring();
    const int32_t nLen = static_cast<int32_t>(sText.size());
    // "-12.5" (5 characters) gets pad (7 - 5) / 2 = 1 and fills columns 1 to 5; text longer than 7
    // gets pad 0 and is cut at 7 columns.
    const int32_t nPad = std::max<int32_t>(0, (static_cast<int32_t>(KNOB_COLS) - nLen) / 2);
    std::wstring& sBottom = m_pBottomLines[nKnob / 8];
    const uint32_t p = KNOB_COLS * (nKnob % 8);
    for (int32_t j = 0; j < static_cast<int32_t>(KNOB_COLS) && p + j < LINE_LEN; ++j)
        sBottom[p + j] = j >= nPad && j < nPad + nLen ? sText[j - nPad] : L' ';
    // bSend false lets a caller change several knobs and send the line once.
    if (bSend)
        WriteLine(nKnob / 8, false);
    return VL_OK;
}

// ---- additional data ----

tVlResult CC4MidiMapper::GetAddMidi(uint32_t* pCount, unsigned char** ppData)
{
    if (!pCount)
        return VL_E_POINTER;
    *pCount = ADD_DATA_SIZE;
    if (ppData) {
        // Only the type offsets are kept; channel offsets are not part of the additional data.
        m_pAddData[0] = static_cast<unsigned char>(m_eLayout);
        m_pAddData[1] = static_cast<unsigned char>(m_eGroup);
        m_pAddData[2] = static_cast<unsigned char>(m_pTypeOffset[MIDI_GROUP_AD]);
        m_pAddData[3] = static_cast<unsigned char>(m_pTypeOffset[MIDI_GROUP_DA]);
        *ppData = m_pAddData;
    }
    return VL_OK;
}

tVlResult CC4MidiMapper::SetAddMidi(uint32_t nCount, unsigned char* pData)
{
    if (!pData)
        return VL_E_POINTER;
    if (nCount != ADD_DATA_SIZE)
        return VL_E_INVALIDARG;
    // An out-of-range layout or group keeps the current value; the offsets are taken as they come
    // and clamped by the next SetLayout.
    if (pData[0] <= C4_LAYOUT_ALL)
        m_eLayout = pData[0];
    if (pData[1] <= MIDI_GROUP_DA)
        m_eGroup = pData[1];
    m_pTypeOffset[MIDI_GROUP_AD] = pData[2];
    m_pTypeOffset[MIDI_GROUP_DA] = pData[3];
    return VL_OK;
}

// ---- input ----

tVlResult CC4MidiMapper::ProcessMidiIn(uint32_t nCount, unsigned char* pBytes)
{
    // A null pointer is allowed only with a zero count.
    if (!pBytes && nCount != 0)
        return VL_E_POINTER;
    if (!m_pBuf)
        return VL_OK;
    for (uint32_t i = 0; i < nCount; ++i) {
        const unsigned char b = pBytes[i];
        // Only the exact channel-1 note and control-change status bytes start a short message;
        // other status bytes fall through to the branch that ends the message.
        if (b == STATUS_NOTE || b == STATUS_CONTROL) {
            m_pBuf[0] = b;
            m_nLen = 1;
            m_nState = STATE_SHORT;
        } else if (b == SYSEX_START) {
            m_nLen = 0;
            m_nState = STATE_SYSEX;
        } else if (b == SYSEX_END) {
            // An F7 outside a SysEx is ignored.
            const bool bSysEx = m_nState == STATE_SYSEX;
            m_nState = STATE_IDLE;
            if (bSysEx) {
                // An error stops the rest of this piece unparsed.
                const tVlResult r = ProcessSysEx(m_nLen, m_pBuf.get());
                if (r != VL_OK)
                    return r;
            }
        } else if (m_nState == STATE_IDLE) {
            // Data bytes without a status byte are skipped; running status is not supported.
            continue;
        } else if (b & 0x80 || m_nLen >= BUF_SIZE) {
            // Any other status byte, real-time ones included, ends the message unprocessed.
            m_nState = STATE_IDLE;
        } else {
            // A short message keeps its status in byte 0 and its two data bytes after it.
            m_pBuf[m_nLen++] = b;
            if (m_nState == STATE_SHORT && m_nLen == 3) {
                m_nState = STATE_IDLE;
                ProcessMidiCommand(3, m_pBuf.get());
                // If handling the command released the buffer, the rest of the piece is dropped.
                if (!m_pBuf)
                    return VL_OK;
            }
        }
    }
    return VL_OK;
}

tVlResult CC4MidiMapper::ProcessSysEx(uint32_t nCount, unsigned char* pData)
{
    if (!pData)
        return VL_E_POINTER;
    // The buffer lacks F0, so it is compared with the header from its second byte; shorter or
    // foreign SysEx messages are ignored.
    if (nCount < 4 || !std::equal(pData, pData + 4, m_nSysexHead + 1))
        return VL_OK;
    // Any SysEx with the surface's header counts as the answer.
    m_bConnected = true;
    unsigned char aReply[GetSysExSize(sizeof m_nSysexGo)];
    CreateSysEx(sizeof m_nSysexGo, m_nSysexGo, aReply);
    // Sent directly, since the connection has just been set.
    SendMidi(sizeof aReply, aReply);
    // Every cell and every display line is resent, because earlier output was dropped.
    for (auto& pCell : m_pCells)
        if (pCell)
            pCell->UpdateKnob(true, true);
    WriteAllLines();
    return VL_OK;
}

tVlResult CC4MidiMapper::ProcessMidiCommand(uint32_t nLength, unsigned char* pMsg)
{
    if (!pMsg)
        return VL_E_POINTER;
    if (nLength != 3)
        return VL_E_INVALIDARG;
    if (!m_pCells[0])
        return VL_E_NOTREADY;
    const uint32_t n = pMsg[1];
    const uint32_t v = pMsg[2];
    // Only the status nibble is compared, so the channel is ignored.
    if ((pMsg[0] & 0xF0) == STATUS_CONTROL)
        return n < NUM_KNOBS ? m_pCells[n]->KnobOperate(KNOB_TURN, v) : VL_OK;
    if ((pMsg[0] & 0xF0) != STATUS_NOTE)
        return VL_OK;
    if (n >= NOTE_PUSH_FIRST && n <= NOTE_PUSH_LAST)
        return m_pCells[n - NOTE_PUSH_FIRST]->KnobOperate(KNOB_PUSH, v);
    // Other notes act only on a press at velocity PRESSED_FROM or above.
    return v >= PRESSED_FROM ? PressButton(n) : VL_OK;
}

tVlResult CC4MidiMapper::PressButton(uint32_t nNote)
{
    const uint32_t nBank = m_eLayout == C4_LAYOUT_ROWS ? BANK_ROWS : BANK_ALL;
    switch (nNote) {
    case BUTTON_LAYOUT:
        m_eLayout = m_eLayout == C4_LAYOUT_ROWS ? C4_LAYOUT_ALL : C4_LAYOUT_ROWS;
        // Switching layout resets the current group's channel offset.
        ChanOffset() = 0;
        break;
    case BUTTON_PREV_GROUP_A:
    case BUTTON_PREV_GROUP_B:
    case BUTTON_PREV_GROUP_C:
    case BUTTON_PREV_GROUP_C + 1:
    case BUTTON_PREV_GROUP_C + 2:
    // With two groups, both directions switch between AD and DA.
    case BUTTON_PREV_GROUP_F: m_eGroup = m_eGroup == MIDI_GROUP_AD ? MIDI_GROUP_DA : m_eGroup - 1; break;
    case BUTTON_NEXT_GROUP: m_eGroup = (m_eGroup + 1) % 2; break;
    // Wraps around: AD type 0 steps back to 5.
    case BUTTON_PREV_TYPE: TypeOffset() = TypeOffset() == 0 ? m_nNumTypes - 1 : TypeOffset() - 1; break;
    case BUTTON_NEXT_TYPE: TypeOffset() = (TypeOffset() + 1) % m_nNumTypes; break;
    case BUTTON_PREV_BANK: {
        uint32_t& nOffset = ChanOffset();
        // Rows layout with 20 channels: 0 goes to (19 / 8) * 8 = 16, then 8, then 0. In the other
        // layout, any offset below 32 goes to 0.
        if (m_nNumChans == 0)
            nOffset = 0;
        else if (nOffset == 0)
            nOffset = (m_nNumChans - 1) / nBank * nBank;
        else if (nOffset < nBank || (m_eLayout == C4_LAYOUT_ALL && nOffset < BANK_ALL))
            nOffset = 0;  // never below the first channel
        else
            nOffset -= nBank;
        break;
    }
    case BUTTON_NEXT_BANK: {
        uint32_t& nOffset = ChanOffset();
        // Rows layout with 20 channels: 0, 8, 16, then 24 % 20 = 4, which is below 8 and so
        // becomes 0.
        nOffset = m_nNumChans == 0 ? 0 : (nOffset + nBank) % m_nNumChans;
        if (nOffset < nBank)
            nOffset = 0;
        break;
    }
    default: return VL_OK;
    }
    // Applies the change; SetLayout clamps the offsets and redraws everything.
    return SetLayout(m_eLayout, m_eGroup, TypeOffset(), ChanOffset());
}

// ---- unit changes, timer ----

tVlResult CC4MidiMapper::UnitParamChanged(CMidiUnit* pUnit, uint32_t reason, uint32_t index, float value,
                                          std::wstring* text)
{
    // A null unit returns PR_BAD_INDEX, not a VL result.
    if (!pUnit)
        return PR_BAD_INDEX;
    IVlParams* pParams = pUnit->GetParams();
    for (auto& pCell : m_pCells) {
        if (!pCell)
            continue;
        const KNOB_CONFIG& config = pCell->Config();
        // Cells are matched by the params interface pointer; disabled cells get no updates.
        if (!config.enabled || config.pParams != pParams)
            continue;
        if ((config.turn.valid && config.turn.index == index) ||
            (config.push.valid && config.push.index == index) ||
            (config.indicatorValid && config.indicatorIndex == index))
            pCell->ParamChanged(reason, index, value, text);
    }
    return VL_OK;
}

tVlResult CC4MidiMapper::ProcessTimer()
{
    for (auto& pCell : m_pCells)
        if (pCell)
            pCell->ProcessTimer();
    return VL_OK;
}
