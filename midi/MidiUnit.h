#pragma once
// The bridge between one unit and the MIDI engine: which AD and DA channels the unit has, the
// unit's place in the engine's global channel numbering, the Pro Tools pad state of its AD
// channels, and every parameter change of the unit passed on to the active mapper.
//
// Global AD number g belongs to the bridge with GetAdChan() <= g < GetAdChan() +
// GetNumAdChans(); the unit's own channel is GetAdChanAt(g - GetAdChan()). DA likewise.
// Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"
#include "shared/VlResult.h"

class CMidiMain;
class IMidiMapper;

// The two channel groups of the global numbering.
typedef int32_t MIDI_CHAN_GROUP;
enum : int32_t {
    MIDI_GROUP_AD = 0,
    MIDI_GROUP_DA = 1,
};

class CMidiUnit : public IVlParCallback {
public:
    static constexpr uint32_t MAX_CHANS = 64;

    explicit CMidiUnit(CMidiMain* pMidiMain);
    // Releases the parameter registration while parameters are known.
    virtual ~CMidiUnit();
    CMidiUnit(const CMidiUnit&) = delete;
    CMidiUnit& operator=(const CMidiUnit&) = delete;

    // Binds the unit's parameters, reads its channels, clears the pad flags and registers for
    // changes. False for null or for parameters other than those already bound.
    bool Initialize(IVlParams* pParams);
    bool UpdNumAdChans();
    bool UpdNumDaChans();
    tVlResult SetMidiMapper(IMidiMapper* pMapper);

    // IVlParCallback: 11 without a mapper or parameters; a change of the channel equipment
    // renumbers all units first; then the mapper's answer.
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    uint32_t GetNumAdChans() const { return m_nNumAdChans; }
    bool SetAdChan(uint32_t nChan)
    {
        m_nAdChan = nChan;
        return true;
    }
    uint32_t GetNumDaChans() const { return m_pParams ? m_nNumDaChans : 0; }
    bool SetDaChan(uint32_t nChan)
    {
        m_nDaChan = nChan;
        return true;
    }

    // For the mappers.
    IVlParams* GetParams() const { return m_pParams; }
    uint32_t GetAdChan() const { return m_nAdChan; }
    uint32_t GetDaChan() const { return m_nDaChan; }
    // The unit's own channel at a position of its list; MAX_CHANS past the end.
    uint32_t GetAdChanAt(uint32_t nPos) const { return nPos < m_nNumAdChans ? m_pAdChans[nPos] : MAX_CHANS; }
    uint32_t GetDaChanAt(uint32_t nPos) const { return nPos < m_nNumDaChans ? m_pDaChans[nPos] : MAX_CHANS; }
    // The same by group.
    uint32_t GetFirstChan(MIDI_CHAN_GROUP eGroup) const
    {
        return eGroup == MIDI_GROUP_DA ? GetDaChan() : GetAdChan();
    }
    uint32_t GetNumChans(MIDI_CHAN_GROUP eGroup) const
    {
        return eGroup == MIDI_GROUP_DA ? GetNumDaChans() : GetNumAdChans();
    }
    uint32_t GetChanAt(MIDI_CHAN_GROUP eGroup, uint32_t nPos) const
    {
        return eGroup == MIDI_GROUP_DA ? GetDaChanAt(nPos) : GetAdChanAt(nPos);
    }
    // Pad state by AD position (0..63).
    std::array<uint8_t, MAX_CHANS>& PadFlags() { return m_pPadFlags; }
    IMidiMapper* GetMidiMapper() const { return m_pMapper; }
    uint32_t GetParHandle() const { return m_nParHandle; }

private:
    uint32_t ReadChans(uint32_t nId, std::array<uint32_t, MAX_CHANS>& aChans);

    IVlParams* m_pParams = nullptr;  // not owned
    std::array<uint8_t, MAX_CHANS> m_pPadFlags{};
    uint32_t m_nNumAdChans = 0;
    uint32_t m_nAdChan = 0;
    uint32_t m_nNumDaChans = 0;
    uint32_t m_nDaChan = 0;
    std::array<uint32_t, MAX_CHANS> m_pAdChans{};
    std::array<uint32_t, MAX_CHANS> m_pDaChans{};
    uint32_t m_nParHandle = 0;
    IMidiMapper* m_pMapper = nullptr;  // not owned
    CMidiMain* m_pMidiMain;            // not owned
};
