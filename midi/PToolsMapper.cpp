/*
 * Turns MIDI input into parameter writes on one AD channel of one unit. ProcessMidiIn collects
 * bytes into three-byte control changes and hands each one to ProcessMidiCommand. That method
 * echoes the message through PToolsReply, looks the controller up in a 128-entry table, converts
 * the value by kind, clamps it to the parameter's usable range and writes it. Where the unit has
 * an instrument gain, it is written alongside. Input takes effect only after Initialize.
 */
#include "midi/PToolsMapper.h"

#include "midi/MidiMain.h"
#include "midi/MidiUnit.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

constexpr unsigned char CONTROLLER_ANSWERS_127 = 10;
constexpr uint32_t PAIR_GROUPING = 3;  // one value per channel pair
constexpr float PAD_DB = 18.0f;
constexpr float PAD_TOP_DB = 61.0f;  // above this the pad can only lower the gain
constexpr float LEVEL_DB_PER_STEP = 3.0f;
constexpr float SOURCE_LINE = 0.0f;
constexpr float SOURCE_MIC = 1.0f;
constexpr float SOURCE_INST = 2.0f;
constexpr float SOURCE_OUT_OF_TABLE = 14.0f;  // clamped to the highest source the unit has

bool IsControlChange(unsigned char status)
{
    return (status & 0xF0) == STATUS_CONTROL;
}

// The function of controller k within each block of 16.
constexpr PT_MAP_ENTRY kBlock[16] = {
    {kPidAdInput, 0, 0, PT_KIND_SOURCE},
    {},
    {kPidMicGain, 0, 0, PT_KIND_SWITCH},  // the pad
    {},
    {kPidPhantomPower, 0, 0, PT_KIND_SWITCH},
    {kPidPhaseInversion, 0, 0, PT_KIND_SWITCH},
    {kPidLowCut, 0, 0, PT_KIND_SWITCH},
    {kPidAdMute, 0, 0, PT_KIND_SWITCH},
    {},
    {kPidMicGain, 0, 0, PT_KIND_LEVEL},
    {},
    {},
    {},
    {},
    {},
    {},
};

// Entry 16 * b + k copies block entry k and records b as its preamp channel; for example,
// controller 37 is block 2, entry 5, so phase inversion on preamp channel 2.
std::array<PT_MAP_ENTRY, 128> MakeMap()
{
    std::array<PT_MAP_ENTRY, 128> a{};
    for (uint32_t b = 0; b < 8; ++b)
        for (uint32_t k = 0; k < 16; ++k) {
            a[16 * b + k] = kBlock[k];
            a[16 * b + k].channel = b;
        }
    return a;
}

// The parameter's own channel for a unit channel: a value per pair serves both channels.
uint32_t ChannelOf(const PARAM_DEF& def, uint32_t nUnitChan)
{
    return (def.flags & 0x0F) == PAIR_GROUPING ? nUnitChan / 2 : nUnitChan;
}

// The index of a parameter for a unit channel, by the parameter's channel grouping.
bool IndexAt(IVlParams* pParams, uint32_t id, uint32_t nUnitChan, uint32_t& nIndex)
{
    // Channel 0's index is looked up only to read the definition, whose grouping decides which
    // channel's index is then fetched; the result is false when any step fails.
    PARAM_DEF def;
    return pParams->GetParamIndex(id, 0, &nIndex) == PR_DONE &&
           pParams->GetParamDef(nIndex, &def) == PR_DONE &&
           pParams->GetParamIndex(id, ChannelOf(def, nUnitChan), &nIndex) == PR_DONE;
}

bool IsLyrast(IVlParams* pParams)
{
    uint32_t nIndex = 0;
    std::wstring sType;
    if (pParams->GetParamIndex(kPidDeviceType, 0, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, nullptr, &sType) != PR_DONE)
        return false;
    return sType == pwcDevType[DEVTYPE_LYRAST];
}

// Host value 0 gives microphone on every unit. Value 1 gives line, but microphone on a Lyrast
// unit. Value 2 gives microphone, but instrument on a Lyrast unit.
float SourceOf(uint32_t v, bool bLyrast)
{
    switch (v) {
    case 0: return SOURCE_MIC;
    case 1: return bLyrast ? SOURCE_MIC : SOURCE_LINE;
    case 2: return bLyrast ? SOURCE_INST : SOURCE_MIC;
    default: return SOURCE_OUT_OF_TABLE;
    }
}

// The gain after the pad switch: the pad lowers by 18 dB when switched on and raises by 18 dB
// when switched off, as far as the gain range lets the step be undone.
float PaddedGain(float fCur, bool bOn, bool bWasOn)
{
    // Worked values: at 30 dB, switching on from off gives 12 and switching off from on gives 48;
    // -6 dB switched off gives 12 but switched on stays -6; 70 dB switched on gives 52 but
    // switched off stays 70.
    if (fCur < 0.0f)
        return bOn ? fCur : fCur + PAD_DB;
    if (fCur > PAD_TOP_DB)
        return bOn ? fCur - PAD_DB : fCur;
    if (bWasOn == bOn)
        return fCur;
    return bOn ? fCur - PAD_DB : fCur + PAD_DB;
}

}  // namespace

const std::array<PT_MAP_ENTRY, 128> CPToolsMapper::m_aPTMap = MakeMap();

CPToolsMapper::CPToolsMapper() = default;

tVlResult CPToolsMapper::Initialize(CMidiMain* pMidiMain)
{
    if (!pMidiMain)
        return VL_E_POINTER;
    m_pMidiMain = pMidiMain;
    m_pBuf = std::make_unique<unsigned char[]>(BUF_SIZE);
    m_nLen = 0;
    m_nState = STATE_IDLE;
    m_aMap = m_aPTMap;
    return VL_OK;
}

// Freeing the buffer switches input handling off: ProcessMidiIn returns at once until Initialize
// allocates it again.
tVlResult CPToolsMapper::Terminate()
{
    m_pBuf.reset();
    m_nLen = 0;
    m_nState = STATE_IDLE;
    return VL_OK;
}

tVlResult CPToolsMapper::GetAddMidi(uint32_t* pCount, unsigned char** /*ppData*/)
{
    if (!pCount)
        return VL_E_POINTER;
    *pCount = 0;
    return VL_OK;
}

// A partial message and its state persist between calls, so bytes may arrive split across calls. A
// status byte inside a message drops it without starting a new one: in control-change status, data
// byte, control-change status, data, data, the second status abandons the first message and the
// following data bytes are skipped while idle.
tVlResult CPToolsMapper::ProcessMidiIn(uint32_t nCount, unsigned char* pBytes)
{
    if (!pBytes && nCount != 0)
        return VL_E_POINTER;
    if (!m_pBuf)
        return VL_OK;
    for (uint32_t i = 0; i < nCount; ++i) {
        const unsigned char b = pBytes[i];
        if (m_nState == STATE_IDLE) {
            // No running status: only a control-change status starts a message.
            if (IsControlChange(b)) {
                m_pBuf[0] = b;
                m_nLen = 1;
                m_nState = STATE_CONTROL;
            }
            continue;
        }
        if (b & 0x80 || m_nLen >= BUF_SIZE) {
            // Any status byte, real-time ones included, ends the message unprocessed.
            m_nState = STATE_IDLE;
            continue;
        }
        m_pBuf[m_nLen++] = b;
        if (m_nLen == 3) {
            m_nState = STATE_IDLE;
            ProcessMidiCommand(3, m_pBuf.get());
        }
    }
    return VL_OK;
}

tVlResult CPToolsMapper::PToolsReply(uint32_t nLength, unsigned char* pMsg)
{
    if (nLength != 3 || !pMsg)
        return VL_E_INVALIDARG;
    if (!IsControlChange(pMsg[0]) || !m_pMidiMain)
        return VL_OK;
    unsigned char aReply[3] = {pMsg[0], pMsg[1], pMsg[2]};
    // Only the value byte is replaced; every other controller goes back exactly as received.
    if ((aReply[1] & 0x7F) == CONTROLLER_ANSWERS_127)
        aReply[2] = 127;
    m_pMidiMain->QueueOutData(3, aReply);
    return VL_OK;
}

// Messages that cannot be applied still return VL_OK: no units, no unit for the channel, an
// unassigned controller or an unknown kind. Only a definition that cannot be re-read gives
// VL_E_NOTREADY.
tVlResult CPToolsMapper::ProcessMidiCommand(uint32_t nLength, unsigned char* pMsg)
{
    if (nLength != 3 || !pMsg)
        return VL_E_INVALIDARG;
    if (!IsControlChange(pMsg[0]))
        return VL_OK;
    // The echo comes before every check below, so the host is answered even when nothing is
    // applied; its result is not examined.
    PToolsReply(nLength, pMsg);
    if (!m_pMidiMain || m_pMidiMain->GetNumUnits() == 0)
        return VL_OK;

    const uint32_t c = pMsg[1] & 0x7F;
    const uint32_t v = pMsg[2] & 0x7F;
    const PT_MAP_ENTRY& entry = m_aMap[c];
    // Example: controller 53 with channel nibble 2 is block 3, entry 5, so g = 3 + 8 * 2 = 19 and
    // the function is phase inversion.
    const uint32_t g = entry.channel + 8 * (pMsg[0] & 0x0F);

    CMidiUnit* pUnit = m_pMidiMain->FindBridge(MIDI_GROUP_AD, g);
    IVlParams* pParams = pUnit ? pUnit->GetParams() : nullptr;
    if (!pParams)
        return VL_OK;
    const uint32_t nPos = g - pUnit->GetAdChan();

    uint32_t nIndex = 0;
    PARAM_DEF def;
    if (pParams->GetParamIndex(entry.id, 0, &nIndex) != PR_DONE ||
        pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return VL_OK;  // unassigned controllers end here
    const uint32_t nUnitChan = pUnit->GetAdChanAt(nPos);
    const uint32_t nChan = ChannelOf(def, nUnitChan);
    if (pParams->GetParamIndex(entry.id, nChan, &nIndex) != PR_DONE)
        return VL_OK;

    const bool bLyrast = IsLyrast(pParams);
    float fValue = 0.0f;
    bool bGain = false;
    if (entry.kind == PT_KIND_SOURCE) {
        fValue = SourceOf(v, bLyrast);
    } else if (entry.kind == PT_KIND_LEVEL) {
        // Example: value 20 gives 60 dB, or 42 dB while the position's pad flag is set.
        fValue = static_cast<float>(v) * LEVEL_DB_PER_STEP;
        if (pUnit->PadFlags()[nPos])
            fValue -= PAD_DB;
        bGain = true;
    } else if (entry.kind == PT_KIND_SWITCH && entry.id == kPidMicGain) {
        const bool bOn = v >= 64;
        float fCur = 0.0f;
        if (pParams->GetParam(nIndex, &fCur, nullptr) != PR_DONE)
            fCur = 0.0f;
        fValue = PaddedGain(fCur, bOn, pUnit->PadFlags()[nPos] != 0);
        // The flag changes only after PaddedGain has seen the old state, so a repeated on or off
        // message leaves a gain between 0 and 61 dB unchanged.
        pUnit->PadFlags()[nPos] = bOn ? 1 : 0;
        bGain = true;
    } else if (entry.kind == PT_KIND_SWITCH) {
        fValue = v >= 64 ? 1.0f : 0.0f;
    } else {
        return VL_OK;
    }

    // The instrument gain follows the microphone gain where the unit has it; the flag sends the
    // value through the unit's dependent-parameter handling for the gain the source uses.
    bool bMicFlag = false;
    bool bInst = false;
    bool bInstFlag = false;
    uint32_t nInstIndex = 0;
    // Only the level and pad cases mirror to the instrument gain. The instrument gain is left out
    // when the capability check reports it as not present, at a bad index or not found.
    if (bGain && IndexAt(pParams, kPidInstGain, nUnitChan, nInstIndex)) {
        const PARAM_RESULT caps = pParams->CheckCaps(nInstIndex, fValue, 0);
        bInst = caps != PR_NOT_PRESENT && caps != PR_BAD_INDEX && caps != PR_NOT_FOUND;
    }
    if (bInst) {
        uint32_t nSrcIndex = 0;
        if (IndexAt(pParams, kPidAdInput, nUnitChan, nSrcIndex)) {
            float fSource = SOURCE_MIC;
            if (pParams->GetParam(nSrcIndex, &fSource, nullptr) != PR_DONE)
                fSource = SOURCE_MIC;
            bMicFlag = fSource == SOURCE_INST;
            bInstFlag = fSource == SOURCE_MIC;
        }
    }

    // The definition is re-read for the target channel's index, and its usable range then bounds
    // the value written to both gains.
    if (pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return VL_E_NOTREADY;
    if (fValue < def.usableMin)
        fValue = def.usableMin;
    if (fValue > def.usableMax)
        fValue = def.usableMax;
    WriteParam(pParams, nIndex, fValue, nullptr, {.force = bMicFlag});
    if (bInst)
        WriteParam(pParams, nInstIndex, fValue, nullptr, {.force = bInstFlag});
    return VL_OK;
}
