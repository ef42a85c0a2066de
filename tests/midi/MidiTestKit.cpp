#include "tests/midi/MidiTestKit.h"
#include "shared/vocab/VlParamIds.h"

#include "midi/ModeMappers.h"

namespace {

// Identity and channel presence only.
std::unique_ptr<CFakeVlParams> MakePresence(const std::vector<uint32_t>& vAd,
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
    return pUnit;
}

}  // namespace

std::unique_ptr<CFakeVlParams> MakeMidiUnit(const std::vector<uint32_t>& vAd,
                                            const std::vector<uint32_t>& vDa, const std::wstring& sDevType,
                                            float fUnitId)
{
    auto pUnit = MakePresence(vAd, vDa, sDevType, fUnitId);
    pUnit->AddRow(
        {.id = kPidMicGain, .kind = PARAM_KIND_REAL, .min = -18.0f, .max = 71.0f, .name = L"Mic Gain"});
    return pUnit;
}

std::unique_ptr<CFakeVlParams> MakeConverter(const CONVERTER_SHAPE& shape)
{
    auto pUnit = MakePresence(shape.ad, shape.da, shape.devType, shape.unitId);
    auto onOff = [&](uint32_t id, uint32_t c, const wchar_t* name) {
        pUnit->AddRow({.id = id, .channel = c, .kind = PARAM_KIND_ONOFF, .name = name, .flags = 2});
    };
    for (uint32_t c : shape.ad) {
        pUnit->AddRow({.id = kPidAdInput,
                       .channel = c,
                       .kind = PARAM_KIND_ENUM,
                       .max = static_cast<float>(
                           (shape.inputValues ? shape.inputValues : shape.inputLabels.size()) - 1),
                       .value = 1,
                       .name = L"AD Input",
                       .labels = shape.inputLabels,
                       .flags = shape.inputGrouping});
        const FAKE_PARAM_ROW gain{.id = kPidMicGain,
                                  .channel = c,
                                  .kind = PARAM_KIND_REAL,
                                  .min = -18.0f,
                                  .max = 71.0f,
                                  .name = L"Mic Gain",
                                  .flags = 2,
                                  .step = 0.1f};
        pUnit->AddRow(gain);
        if (shape.bInstGain) {
            FAKE_PARAM_ROW inst = gain;
            inst.id = kPidInstGain;
            inst.name = L"Inst Gain";
            pUnit->AddRow(inst);
        }
        pUnit->AddRow({.id = kPidAdDelay,
                       .channel = c,
                       .kind = PARAM_KIND_INT,
                       .max = 100,
                       .name = L"Delay",
                       .flags = 2});
        onOff(kPidPhantomPower, c, L"48V");
        onOff(kPidPhaseInversion, c, L"Phase");
        onOff(kPidLowCut, c, L"Low Cut");
        onOff(kPidAdMute, c, L"Mute");
        onOff(kPidAdOverload, c, L"Overload");
        pUnit->AddRow({.id = kPidLineClipLevel,
                       .channel = c,
                       .kind = PARAM_KIND_ENUM,
                       .max = 2,
                       .name = L"Line Clip Level",
                       .labels = {L"+24", L"+18", L"+15"},
                       .flags = 2});
    }
    for (uint32_t c : shape.da) {
        onOff(kPidDaMute, c, L"DA Mute");
        pUnit->AddRow({.id = kPidMaxOutputLevel,
                       .channel = c,
                       .kind = PARAM_KIND_REAL,
                       .min = -20.0f,
                       .max = 24.0f,
                       .value = 24.0f,
                       .name = L"Max Level",
                       .flags = 2,
                       .step = 0.5f});
    }
    if (!shape.da.empty())
        pUnit->AddRow({.id = kPidDaSource,
                       .kind = PARAM_KIND_ENUM,
                       .max = 1,
                       .name = L"DA Source",
                       .labels = {L"Analog", L"Digital"},
                       .flags = 1});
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

void MidiModeFixture::SetUp()
{
    MidiFixture::SetUp();
    m_idSurfaceOut = m_pBus->AddEndpoint("Surface", "Out", MIDI_ENDPOINT_SOURCE);
    m_idSurfaceIn = m_pBus->AddEndpoint("Surface", "In", MIDI_ENDPOINT_DESTINATION);
}

CFakeVlParams* MidiModeFixture::AddUnit(const std::wstring& key, const CONVERTER_SHAPE& shape)
{
    CFakeVlParams* pUnit = Keep(MakeConverter(shape));
    m_Invent.AddUnit(key, VL_STATUS_READY, pUnit);
    return pUnit;
}

void MidiModeFixture::MakeLiveRoot()
{
    MIDI_ENGINE_ENV env;
    CLoopbackMidiBus* pBus = m_pBus.get();
    env.fnOpenClient = [pBus](const std::string& sName) { return pBus->CreateClient(sName); };
    env.fnCreateMapper = [](MIDI_COMP_MODE eMode) { return CreateModeMapper(eMode); };
    m_pRoot = std::make_unique<CMidiMasterImpl>(env);
    ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, nullptr));
    ASSERT_EQ(m_pRoot->SetMidiInputID(m_idSurfaceOut, false), VL_OK);
    ASSERT_EQ(m_pRoot->SetMidiOutputID(m_idSurfaceIn, false), VL_OK);
    m_pBus->ClearSent();
}

void MidiModeFixture::Play(const std::vector<uint8_t>& vBytes)
{
    m_pBus->Feed(m_idSurfaceOut, vBytes);
    DeliverInput();
}

std::vector<std::vector<uint8_t>> MidiModeFixture::TakeSent()
{
    std::vector<std::vector<uint8_t>> v = m_pBus->Sent(m_idSurfaceIn);
    m_pBus->ClearSent();
    return v;
}

void MidiModeFixture::Tick(uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        const double dDue = m_pLoop->NextDue();
        ASSERT_GE(dDue, 0.0);
        m_pLoop->Advance(dDue - m_pLoop->NowSeconds());
    }
}
