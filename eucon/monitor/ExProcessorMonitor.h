#pragma once
// The monitor processor. Until its controls are built it publishes one fader (id 1) and a
// switch array (id 2) of three speaker switches, and hands their surface events over to the
// main thread; handled events are kept for inspection.
#include <atomic>
#include <memory>
#include <vector>

#include "eucon/core/EuEventQueue.h"
#include "platform/eucon/EuConSdk.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CEuConNode;

class ExProcessorMonitor : public EuProcessor {
public:
    struct SHandled {
        MesPrimitiveCallback m_Rec;
        bool m_bFollowed = false;
    };

    ExProcessorMonitor(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages* pMessages, void* pContext);
    ~ExProcessorMonitor() override;

    void OnPrimitiveCallback(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId,
                             uint32_t primitive, EuPrimitiveControl* pPrimitive, uint16_t valueIndex,
                             void* pData) override;
    void HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bFollowed);
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam);

    const std::vector<SHandled>& Handled() const { return m_vHandled; }

private:
    CEuConNode* m_pNode;
    std::unique_ptr<CEuEventQueue> m_pQueue;
    EuControlFader m_Fader;
    EuControlSwitchArray m_Speakers;
    EuControlSwitch m_aSpeaker[3];
    std::vector<SHandled> m_vHandled;
    std::atomic<bool> m_bActive{false};  // read on the client's thread
};
