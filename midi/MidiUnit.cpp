/*
 * Bridges one inventory unit to the active mapper. Initialize binds the unit's parameter object,
 * reads which AD and DA channels are present and registers for parameter changes. A change to
 * either presence parameter rereads that list and has the engine renumber all bridges before the
 * mapper hears the change.
 */
#include "midi/MidiUnit.h"

#include "midi/IMidiMapper.h"
#include "midi/MidiMain.h"
#include "shared/vocab/VlParamIds.h"

CMidiUnit::CMidiUnit(CMidiMain* pMidiMain) : m_pMidiMain(pMidiMain) {}

CMidiUnit::~CMidiUnit()
{
    // Handle 0 means no registration was made, so nothing is released.
    if (m_pParams && m_nParHandle != 0)
        m_pParams->ReleaseVlParCallback(m_nParHandle);
}

bool CMidiUnit::Initialize(IVlParams* pParams)
{
    // A bridge binds one parameter object for its whole life: a different one is refused, while
    // the same one again rereads the channels without registering a second time.
    if (!pParams || (m_pParams && m_pParams != pParams))
        return false;
    m_pParams = pParams;
    m_pAdChans.fill(MAX_CHANS);
    m_pDaChans.fill(MAX_CHANS);
    UpdNumAdChans();
    UpdNumDaChans();
    m_pPadFlags.fill(0);
    if (m_nParHandle == 0)
        m_nParHandle = m_pParams->SetVlParCallback(this);
    return true;
}

uint32_t CMidiUnit::ReadChans(uint32_t nId, std::array<uint32_t, MAX_CHANS>& aChans)
{
    uint32_t nFound = 0;
    // A channel counts as present when its parameter exists and is nonzero after truncation;
    // present channels are packed in ascending order. Example: values 1, 0, 0.7 and 3 for channels
    // 0 to 3 give the list [0, 3] and a count of 2.
    for (uint32_t c = 0; c < MAX_CHANS; ++c) {
        uint32_t nIndex = 0;
        if (m_pParams->GetParamIndex(nId, c, &nIndex) != PR_DONE)
            continue;
        float fValue = 0.0f;
        if (m_pParams->GetParam(nIndex, &fValue, nullptr) != PR_DONE)
            continue;
        // Truncated like an integer cast; NaN and huge values count as absent.
        if (!(fValue > -2147483648.0f && fValue < 2147483648.0f) || static_cast<int32_t>(fValue) == 0)
            continue;
        aChans[nFound++] = c;
    }
    return nFound;
}

bool CMidiUnit::UpdNumAdChans()
{
    if (!m_pParams)
        return false;
    m_nNumAdChans = ReadChans(kPidAdPresent, m_pAdChans);
    return true;
}

bool CMidiUnit::UpdNumDaChans()
{
    if (!m_pParams)
        return false;
    m_nNumDaChans = ReadChans(kPidDaPresent, m_pDaChans);
    return true;
}

tVlResult CMidiUnit::SetMidiMapper(IMidiMapper* pMapper)
{
    m_pMapper = pMapper;
    return VL_OK;
}

tVlResult CMidiUnit::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Without a mapper or parameters the change is refused, and the channels are not reread
    // either.
    if (!m_pMapper || !m_pParams)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (m_pParams->GetParamDef(index, &def) == PR_DONE) {
        if (def.id == kPidDaPresent) {
            UpdNumDaChans();
            if (m_pMidiMain)
                m_pMidiMain->UpdateChans();
        } else if (def.id == kPidAdPresent) {
            UpdNumAdChans();
            if (m_pMidiMain)
                m_pMidiMain->UpdateChans();
        }
    }
    // UpdateChans may have changed the mode's layout, never the mapper itself.
    return m_pMapper ? m_pMapper->UnitParamChanged(this, reason, index, value, text) : PR_BAD_INDEX;
}
