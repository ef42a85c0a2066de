#pragma once
// The root the application drives: Initialize makes the main object (kept also when it failed,
// so Terminate can end it), Terminate ends it.
#include "shared/VlRoots.h"

class CEuConMain;

class CEuConMasterImpl : public CEuConMaster {
public:
    CEuConMasterImpl() = default;
    ~CEuConMasterImpl() override = default;

    bool Initialize(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pContext) override;
    bool Terminate() override;
    bool FreezeNode(bool bFreeze) override;
    bool FreezeMon(bool bFreeze) override;
    bool StartMon(bool bStart) override;

    CEuConMain* Main() const { return m_pMain; }

private:
    CEuConMain* m_pMain = nullptr;
};
