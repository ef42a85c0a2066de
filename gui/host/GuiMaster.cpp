/*
 * Owns the editor from a successful Initialize until Terminate or destruction; every other call is
 * passed on to it and does nothing while there is none.
 */
#include "gui/host/GuiMaster.h"

#include "gui/host/VstEditor.h"

CVlGuiMaster::CVlGuiMaster() = default;

CVlGuiMaster::~CVlGuiMaster() = default;

bool CVlGuiMaster::Initialize(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pParentView, IGuiCont* pHost,
                              const ProgramSettings& settings)
{
    if (!pInvent || !pProfMan || !pParentView || !pHost)
        return false;
    // A second Initialize keeps the running editor and ignores its new arguments.
    if (IsInitialized())
        return true;
    m_pEditor.reset();
    auto pEditor = std::make_unique<CVstEditor>(pHost, pInvent, pProfMan, settings);
    pEditor->open(pParentView);
    // open makes the frame; without one, the new editor is destroyed here.
    if (!pEditor->getFrame())
        return false;  // the editor closes itself and leaves the inventory on deletion
    m_pEditor = std::move(pEditor);
    return true;
}

bool CVlGuiMaster::IsInitialized()
{
    return m_pEditor != nullptr;
}

bool CVlGuiMaster::Terminate()
{
    m_pEditor.reset();
    return true;
}

void CVlGuiMaster::DoIdle()
{
    if (m_pEditor)
        m_pEditor->idle();
}

void CVlGuiMaster::TimerTick()
{
    if (m_pEditor)
        m_pEditor->TimerTick();
}

ILOParams* CVlGuiMaster::GetLOParamsIntf()
{
    // Returns null without an editor.
    return m_pEditor ? static_cast<ILOParams*>(m_pEditor.get()) : nullptr;
}

void CVlGuiMaster::SetScrollOffset(int32_t x, int32_t y)
{
    if (m_pEditor)
        m_pEditor->SetScrollOffset(x, y);
}
