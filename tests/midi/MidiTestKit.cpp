#include "tests/midi/MidiTestKit.h"
#include "shared/vocab/VlParamIds.h"

std::unique_ptr<CFakeVlParams> MakeMidiUnit(const std::vector<uint32_t>& vAd,
                                            const std::vector<uint32_t>& vDa, const std::wstring& sDevType,
                                            float fUnitId)
{
    auto pUnit = std::make_unique<CFakeVlParams>();
    pUnit->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = sDevType, .name = L"Device Type"});
    pUnit->AddRow(
        {.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = fUnitId, .name = L"Unit ID"});
    for (uint32_t c = 0; c < CMidiUnit::MAX_CHANS; ++c) {
        float fAd = 0.0f;
        float fDa = 0.0f;
        for (uint32_t a : vAd)
            fAd = a == c ? 1.0f : fAd;
        for (uint32_t d : vDa)
            fDa = d == c ? 1.0f : fDa;
        pUnit->AddRow({.id = kPidAdPresent,
                       .channel = c,
                       .kind = PARAM_KIND_ONOFF,
                       .value = fAd,
                       .name = L"AD configuration"});
        pUnit->AddRow({.id = kPidDaPresent,
                       .channel = c,
                       .kind = PARAM_KIND_ONOFF,
                       .value = fDa,
                       .name = L"DA configuration"});
    }
    pUnit->AddRow(
        {.id = kPidMicGain, .kind = PARAM_KIND_REAL, .min = -18.0f, .max = 71.0f, .name = L"Mic Gain"});
    return pUnit;
}

std::vector<uint32_t> FirstChans(uint32_t n)
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

void MidiFixture::SetUp()
{
    m_pLoop = std::make_unique<CManualMainLoop>();
    m_pBus = std::make_unique<CLoopbackMidiBus>();
}

void MidiFixture::TearDown()
{
    m_pRoot.reset();
    m_pLoop->RunPending();
    m_pBus.reset();
    m_pLoop.reset();
}

void MidiFixture::MakeRoot()
{
    MIDI_ENGINE_ENV env;
    CLoopbackMidiBus* pBus = m_pBus.get();
    env.fnOpenClient = [pBus](const std::string& sName) { return pBus->CreateClient(sName); };
    env.fnCreateMapper = [this](MIDI_COMP_MODE eMode) -> IMidiMapper* {
        auto* p = new CRecordingMapper(eMode);
        (eMode == MIDI_COMP_PROTOOLS_PRE ? m_pPTools : m_pC4) = p;
        return p;
    };
    m_pRoot = std::make_unique<CMidiMasterImpl>(env);
    ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, nullptr));
    ASSERT_NE(m_pPTools, nullptr);
    ASSERT_NE(m_pC4, nullptr);
}

CMidiUnit* MidiFixture::Bridge(const std::wstring& key) const
{
    CMidiMain* pMain = Engine();
    for (uint32_t i = 0; pMain && i < pMain->GetNumUnits(); ++i)
        if (pMain->GetUnit(i)->key == key)
            return pMain->GetUnit(i)->pUnit.get();
    return nullptr;
}

void MidiFixture::DeliverInput()
{
    ASSERT_TRUE(m_pBus->WaitDelivered());
    m_pLoop->RunPending();
}
