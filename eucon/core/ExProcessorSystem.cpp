/*
 * Builds the "System" processor with one switch (id 0, layout 24, mode 3, which is kModeKey in
 * ExUtils). The switch is a member, so the destructor removes it from the processor first.
 */
#include "eucon/core/ExProcessorSystem.h"

ExProcessorSystem::ExProcessorSystem()
{
    SetAttribute(17, 7, 0);
    SetAttribute(5, tEuString("System"), 0);
    SetPersistenceID("System");
    InitSwitch(&m_OptionAlt, 0, 24, 3, this);
}

ExProcessorSystem::~ExProcessorSystem()
{
    RemoveControl(&m_OptionAlt);
}

void ExProcessorSystem::InitSwitch(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, tSWITCH mode,
                                   EuProcessor* pProcessor)
{
    pSwitch->SetId(id);
    pSwitch->SetAttribute(35, layout, 0);
    EuPrimitiveControl* pPrim = pSwitch->GetPrimitive(0);
    // Two integer steps, 0 and 1.
    pPrim->Initialize(0, 2);
    pPrim->LoadValueTableInterpolated(0, 1);
    pPrim->SetSwitchMode(mode);
    pProcessor->AddControl(pSwitch);
}

bool ExProcessorSystem::GetOptionAlt()
{
    int32_t nValue = 0;
    // A failed read looks the same as the key being up.
    if (m_OptionAlt.GetPrimitive(0)->GetCurrentValue(nValue) != EU_OK)
        return false;
    return nValue != 0;
}
