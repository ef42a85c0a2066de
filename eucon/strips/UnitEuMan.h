#pragma once
// One unit's manager: publishes each configured analog input channel of the unit (up to 64) as
// an input strip, numbers the strips for the surfaces, forwards the unit's parameter changes
// to them, turns its meter levels into meter records for the node and freezes the strips while
// the unit is not ready. Main thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "shared/IVlParams.h"
#include "shared/VlInvent.h"

class IEuConMainLink;
class CEuConNode;
class CInputStripProc;

class CUnitEuMan : public IVlParCallback, public IPpmCallback {
public:
    static constexpr uint32_t kMaxAdChans = 64;

    CUnitEuMan(void* pContext, IEuConMainLink* pMain);
    ~CUnitEuMan();
    CUnitEuMan(const CUnitEuMan&) = delete;
    CUnitEuMan& operator=(const CUnitEuMan&) = delete;

    // Adds strips for newly configured channels and removes those of channels no longer
    // configured. False for a null argument or a unit other than the one served.
    bool Initialize(IVlParams* pParams, IVlMessages* pMessages, CEuConNode* pNode);
    bool IsInitialized() const { return m_pParams != nullptr; }
    IVlParams* Params() const { return m_pParams; }
    IEuConMainLink* Main() const { return m_pEuConMain; }

    void FreezeProc(bool bFreeze);
    bool IsFrozen() const { return m_bFrozen; }
    bool SetAdChan(uint32_t nFirst);
    uint32_t GetAdChan() const { return m_nFirstChan; }
    uint32_t GetNumAdChans() const { return m_nNumAdChans; }
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    // The strip of an input channel, or null.
    CInputStripProc* Strip(uint32_t nChannel) const
    {
        return nChannel < kMaxAdChans ? m_aStrips[nChannel].get() : nullptr;
    }

    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    // IPpmCallback
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override;

private:
    // Off the node, its meter out of the visible list, then deleted.
    void RetireStrip(std::unique_ptr<CInputStripProc>& s);

    IVlParams* m_pParams = nullptr;
    IVlMessages* m_pMessages = nullptr;
    IEuConMainLink* m_pEuConMain;
    void* m_pContext;
    uint32_t m_hParCb = 0;
    uint32_t m_hPpmCb = 0;
    IPpmCntl* m_pPpm = nullptr;  // where the meter callback is registered
    std::array<std::unique_ptr<CInputStripProc>, kMaxAdChans> m_aStrips;
    bool m_bHaveStrips = false;  // from the first Initialize on
    uint32_t m_nNumAdChans = 0;
    CEuConNode* m_pNode = nullptr;
    uint32_t m_nFirstChan = 0;
    bool m_bFrozen = false;
};
