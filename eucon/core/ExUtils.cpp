/*
 * Control set-up helpers; all but the array-member soft key take the control's id and end with
 * AddControl, so the control belongs to the processor afterwards.
 */
#include "eucon/core/ExUtils.h"

#include "eucon/core/ExProcessorSystem.h"

namespace ExUtils {

namespace {

void IdAndLayout(EuControl* pControl, uint32_t id, int32_t layout)
{
    pControl->SetId(id);
    pControl->SetAttribute(35, layout, 0);
}

void SingleText(EuPrimitiveControl* pPrim, const tEuString& text)
{
    pPrim->Initialize(kTypeText, 1);
    pPrim->LoadValueAt(0, text, text, text);
}

void NamedKey(EuControlSwitch* pSwitch, const tEuString& name)
{
    pSwitch->SetAttribute(5, name, 0);
    pSwitch->SetPersistenceID(name);
}

}  // namespace

uint32_t MeterFormat(uint32_t legs, bool b0, bool b1, bool b3, bool b13)
{
    // Legs are masked to 5 bits, so 32 becomes 0. Example: 2 legs with b0 and b13 gives (2 << 27)
    // | 1 | 0x2000 = 0x10002001.
    return ((legs & 0x1Fu) << 27) | (b0 ? 1u : 0u) | (b1 ? 2u : 0u) | (b3 ? 8u : 0u) | (b13 ? 0x2000u : 0u);
}

void InitSwitch(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, tSWITCH mode, EuProcessor* pProcessor)
{
    ExProcessorSystem::InitSwitch(pSwitch, id, layout, mode, pProcessor);
}

void InitFader(EuControlFader* pFader, uint32_t id, EuProcessor* pProcessor, bool bUseTable,
               const tEuString& table)
{
    IdAndLayout(pFader, id, 6);
    EuPrimitiveControl* pValue = pFader->GetPrimitive(0);
    // Table faders share a registered table, so InitGenTables must run first; an unknown name
    // leaves the value primitive without a table.
    if (bUseTable) {
        if (EuPrimitiveTable* pTable = EuTableManager::GetInstance()->GetTableByName(table))
            pValue->SetAlternateTable(pTable);
    } else {
        // 512 steps from -100 to 12.
        pValue->Initialize(kTypeReal, 512);
        pValue->LoadValueTableInterpolated(-100.0, 12.0, 2);
    }
    EuPrimitiveControl* pTouch = pFader->GetPrimitive(7);
    // The touch primitive 7 is a two-step switch in mode 2, which is kModeToggle.
    pTouch->Initialize(kTypeInt, 2);
    pTouch->LoadValueTableInterpolated(0, 1);
    pTouch->SetSwitchMode(2);
    pProcessor->AddControl(pFader);
}

void InitKnob(EuControlKnob* pKnob, uint32_t id, int32_t layout, const tEuString& label,
              EuProcessor* pProcessor)
{
    IdAndLayout(pKnob, id, layout);
    EuPrimitiveControl* pValue = pKnob->GetPrimitive(0);
    // 101 steps from 0 to 1; primitive 1 holds the label.
    pValue->Initialize(kTypeReal, 101);
    pValue->LoadValueTableInterpolated(0.0, 1.0, 2);
    SingleText(pKnob->GetPrimitive(1), label);
    pProcessor->AddControl(pKnob);
}

void InitTextDisplay(EuControlTextDisplay* pDisplay, uint32_t id, int32_t layout, const tEuString& text,
                     EuProcessor* pProcessor)
{
    IdAndLayout(pDisplay, id, layout);
    SingleText(pDisplay->GetPrimitive(0), text);
    pProcessor->AddControl(pDisplay);
}

void InitMeter(EuControlMultiMeter* pMeter, uint32_t id, EuProcessor* pProcessor)
{
    // 101 steps from -120 (kMeterFloor) to 0; meters always use layout 63.
    IdAndLayout(pMeter, id, 63);
    EuPrimitiveControl* pValue = pMeter->GetPrimitive(0);
    pValue->Initialize(kTypeReal, 101);
    pValue->LoadValueTableInterpolated(-120.0, 0.0, 2);
    pMeter->SetAttribute(54, 1, 0);
    pProcessor->AddControl(pMeter);
}

uint32_t SetMeterFormat(EuControlMultiMeter* pMeter, uint32_t legs, bool b0, bool b1, bool b3, bool b13)
{
    const uint32_t nWord = MeterFormat(legs, b0, b1, b3, b13);
    const uint32_t aList[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    pMeter->SetFormat(nWord, aList);
    return nWord;
}

void InitKnobCellArray(EuControlKnobCellArray* pArray, uint32_t id, int32_t layout, EuProcessor* pProcessor)
{
    pArray->SetId(id);
    // A layout of 0 leaves attribute 35 unset.
    if (layout != 0)
        pArray->SetAttribute(35, layout, 0);
    pArray->Freeze();
    pProcessor->AddControl(pArray);
}

void InitSoftKeyContainer(EuControlSwitchArray* pArray, uint32_t id, const tEuString& name,
                          EuProcessor* pProcessor)
{
    pArray->SetId(id);
    pArray->SetAttribute(5, name, 0);
    pArray->SetAttribute(56, 1, 0);
    pArray->SetPersistenceID(name);
    pProcessor->AddControl(pArray);
}

void InitSoftKey(EuControlSwitch* pSwitch, const tEuString& name, uint32_t& index,
                 EuControlSwitchArray* pArray)
{
    // Keys inside an array get no id or layout; the array places them.
    NamedKey(pSwitch, name);
    EuPrimitiveControl* pPrim = pSwitch->GetPrimitive(0);
    pPrim->Initialize(kTypeInt, 1);
    pPrim->SetSwitchMode(0);
    pArray->PushBack(pSwitch, index);
}

void InitSoftKey(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, const tEuString& name,
                 EuProcessor* pProcessor)
{
    // Mode 0 and colour 0.
    InitSoftKey(pSwitch, id, layout, name, 0, 0, pProcessor);
}

void InitSoftKey(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, const tEuString& name, tSWITCH mode,
                 tLEDColor colour, EuProcessor* pProcessor)
{
    IdAndLayout(pSwitch, id, layout);
    NamedKey(pSwitch, name);
    EuPrimitiveControl* pPrim = pSwitch->GetPrimitive(0);
    // Mode 0 gives a one-step primitive with no value table; any other mode gives two steps, 0 and
    // 1.
    if (mode != 0) {
        pPrim->Initialize(kTypeInt, 2);
        pPrim->LoadValueTableInterpolated(0, 1);
    } else {
        pPrim->Initialize(kTypeInt, 1);
    }
    pPrim->SetSwitchMode(mode);
    // The colour goes to attribute 25 of primitive 1.
    pSwitch->GetPrimitive(1)->SetAttribute(25, static_cast<int32_t>(colour), 0);
    pProcessor->AddControl(pSwitch);
}

void InitWheel(EuControlWheel* pWheel, uint32_t id, EuProcessor* pProcessor)
{
    // Wheels always use layout 1.
    IdAndLayout(pWheel, id, 1);
    pProcessor->AddControl(pWheel);
}

}  // namespace ExUtils
