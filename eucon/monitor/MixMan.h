#pragma once
// The monitor-mix manager: the "Monitors" processor. Until its soft keys and mix strips are
// built it publishes the processor alone.
#include "platform/eucon/EuConSdk.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CEuConMain;
class CEuConNode;

class CMixMan : public EuProcessor {
public:
    CMixMan(void* pContext, CEuConMain* pMain);
    ~CMixMan() override;

    tVlResult Initialize(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages* pMessages);
    EuProcessor* Processor() { return this; }
    void ProcMessage(uint32_t, uint64_t, int64_t) {}

private:
    CEuConNode* m_pNode = nullptr;
};
