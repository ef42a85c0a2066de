// The settings tests' units, their rows from their family's own table (kept apart from the
// host stand-ins: a program that takes only those needs neither the unit tables nor gtest).
#include "tests/core_settings/SettingsFakes.h"

namespace {

// One parameter object serves as both the VL and the GUI parameters; the unit takes ownership in
// pParams, and the raw pointers stay valid because moving the unique_ptr does not move the object.
std::unique_ptr<FAKE_UNIT> Held(std::unique_ptr<CFakeVlParams> pParams)
{
    auto pUnit = std::make_unique<FAKE_UNIT>();
    pUnit->info.pVlParams = pParams.get();
    pUnit->info.pGuiParams = pParams.get();
    pUnit->info.nLinkState = ULS_READY;
    pUnit->pParams = std::move(pParams);
    return pUnit;
}

}  // namespace

// Adds one mic-gain row per channel but channel names only for the first two, e.g. nChannels 3
// gives three gain rows and two name rows, then a single input-gain row.
std::unique_ptr<FAKE_UNIT> MakeNetworkUnit(const std::wstring& sSerial, uint32_t nUnitId,
                                           const std::wstring& sName, uint32_t nChannels,
                                           const std::wstring& sDevType)
{
    auto pParams = std::make_unique<CFakeVlParams>();
    pParams->AddUnitText(kPidDeviceType, 0, sDevType);
    pParams->AddUnitRow(kPidModelNumber, 0, 12);
    pParams->AddUnitText(kPidSerialNumber, 0, sSerial);
    pParams->AddUnitRow(kPidUnitId, 0, static_cast<float>(nUnitId));
    pParams->AddUnitText(kPidUnitName, 0, sName);
    pParams->AddUnitText(kPidIpAddress, 0, L"10.77.0.2");
    for (uint32_t c = 0; c < nChannels; ++c)
        pParams->AddUnitRow(kPidMicGain, c, 0.0f);
    for (uint32_t c = 0; c < 2 && c < nChannels; ++c)
        pParams->AddUnitText(kPidInChannelName, c, L"");
    pParams->AddUnitRow(kPidInputGain, 0, 0.0f);
    return Held(std::move(pParams));
}

// The serial unit uses older rows only, and its preset bytes follow i * 7 + 1, e.g. nPresetSize 8
// gives 1, 8, 15, 22, 29, 36, 43, 50.
std::unique_ptr<FAKE_UNIT> MakeSerialUnit(float fDevType, uint32_t nPresetSize)
{
    auto pParams = std::make_unique<CFakeVlParams>();
    pParams->AddOlderRow(kPidDeviceType, 0, fDevType);
    pParams->AddOlderRow(kPidMicGain, 0, 0.0f);
    for (uint32_t i = 0; i < nPresetSize; ++i)
        pParams->m_vPreset.push_back(static_cast<uint8_t>(i * 7 + 1));
    return Held(std::move(pParams));
}
