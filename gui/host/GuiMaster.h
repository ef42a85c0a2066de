#pragma once
// The GUI library's root object: owns the editor while the GUI is switched on.
#include <memory>

#include "shared/VlRoots.h"

class CVstEditor;

class CVlGuiMaster : public CGuiMaster {
public:
    CVlGuiMaster();
    ~CVlGuiMaster() override;
    CVlGuiMaster(const CVlGuiMaster&) = delete;
    CVlGuiMaster& operator=(const CVlGuiMaster&) = delete;

    // False also when no frame could be made in the parent view; nothing is kept then.
    bool Initialize(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pParentView, IGuiCont* pHost,
                    const ProgramSettings& settings) override;
    bool IsInitialized() override;
    bool Terminate() override;
    void DoIdle() override;
    void TimerTick() override;
    ILOParams* GetLOParamsIntf() override;
    void SetScrollOffset(int32_t x, int32_t y) override;

    CVstEditor* GetEditor() const { return m_pEditor.get(); }

private:
    std::unique_ptr<CVstEditor> m_pEditor;
};
