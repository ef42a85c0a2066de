#pragma once
// The library's main object: starts the EuCon client, owns the node, the value tables, the
// system processor, the monitor processor and mix manager while the monitor is on, and one unit
// manager per unit of the inventory, whose analog inputs it numbers 1, 2, 3 ... for the
// surfaces in inventory order. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eucon/core/EuConMainLink.h"
#include "platform/eucon/EuConSdk.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CEuConNode;
class CMixMan;
class CUnitEuMan;
class ExProcessorMonitor;
class ExProcessorSystem;

struct EU_UNIT_DESC {
    std::wstring key{};
    VL_STATUS status = VL_STATUS_PORT_CLOSED;
    IVlParams* params = nullptr;  // not owned
    std::unique_ptr<CUnitEuMan> man{};
};

class CEuConMain : public IVlInventCallback, public IVlMessages, public IEuConMainLink {
public:
    CEuConMain(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pContext, tERR& result);
    ~CEuConMain() override;
    CEuConMain(const CEuConMain&) = delete;
    CEuConMain& operator=(const CEuConMain&) = delete;

    tERR InitGenTables();
    bool StartMon(bool bStart);
    bool UpdateEuChans();
    bool FreezeNode(bool bFreeze);
    bool FreezeMon(bool bFreeze);

    // IVlInventCallback
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override;
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override;
    // IVlMessages
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;

    // For inspection.
    CEuConNode* Node() const { return m_pNode.get(); }
    // IEuConMainLink
    ExProcessorSystem* SystemProcessor() const override { return m_pSysProc.get(); }
    ExProcessorMonitor* MonitorProcessor() const { return m_pMonProc.get(); }
    CMixMan* MixManager() const { return m_pMixMan.get(); }
    const std::vector<EU_UNIT_DESC>* Units() const { return m_bHaveUnits ? &m_vUnits : nullptr; }

private:
    bool IsAdmitted(VL_STATUS status, IVlParams* pParams) const;
    void InitUnit(EU_UNIT_DESC& unit);
    void ReassertMonFreeze();

    std::unique_ptr<ExProcessorSystem> m_pSysProc;
    void* m_pContext = nullptr;
    uint32_t m_nMsgHandle = 0;
    std::unique_ptr<CEuConNode> m_pNode;
    IVlInvent* m_pInvent = nullptr;
    IVlProfMan* m_pProfMan = nullptr;
    uint32_t m_nInvHandle = 0;
    std::vector<EU_UNIT_DESC> m_vUnits;
    bool m_bHaveUnits = false;
    std::unique_ptr<ExProcessorMonitor> m_pMonProc;
    bool m_bMonFrozen = false;
    std::unique_ptr<CMixMan> m_pMixMan;

    EuPrimitiveTable m_SwitchTable;
    EuPrimitiveTable m_GainTable;
    EuPrimitiveTable m_GainTableEmpty;
    EuPrimitiveTable m_MixGainTable;
    EuPrimitiveTable m_PanTable;
};
