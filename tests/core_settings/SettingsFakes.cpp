#include "tests/core_settings/SettingsFakes.h"

std::unique_ptr<FAKE_UNIT> MakeNetworkUnit(const std::wstring& sSerial, uint32_t nUnitId,
                                           const std::wstring& sName, uint32_t nChannels,
                                           const std::wstring& sDevType)
{
    auto pUnit = std::make_unique<FAKE_UNIT>();
    auto pParams = std::make_unique<CFakeVlParams>();
    pParams->AddRow(
        {.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = sDevType, .setCat = PARAM_SET_NONE});
    pParams->AddRow(
        {.id = kPidModelNumber, .kind = PARAM_KIND_INT, .max = 1000, .value = 12, .setCat = PARAM_SET_NONE});
    pParams->AddRow(
        {.id = kPidSeriesNumber, .kind = PARAM_KIND_INT, .max = 1000, .value = 3, .setCat = PARAM_SET_NONE});
    pParams->AddRow(
        {.id = kPidRunNumber, .kind = PARAM_KIND_INT, .max = 1000, .value = 7, .setCat = PARAM_SET_NONE});
    pParams->AddRow(
        {.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = sSerial, .setCat = PARAM_SET_NONE});
    pParams->AddRow({.id = kPidUnitId,
                     .kind = PARAM_KIND_INT,
                     .max = 255,
                     .value = static_cast<float>(nUnitId),
                     .setCat = PARAM_SET_IDENTITY});
    pParams->AddRow(
        {.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = sName, .setCat = PARAM_SET_IDENTITY});
    pParams->AddRow(
        {.id = kPidIpAddress, .kind = PARAM_KIND_TEXT, .text = L"10.77.0.2", .setCat = PARAM_SET_IDENTITY});
    for (uint32_t c = 0; c < nChannels; ++c)
        pParams->AddRow({.id = kPidMicGain, .channel = c, .kind = PARAM_KIND_REAL, .min = -60, .max = 12});
    for (uint32_t c = 0; c < 2 && c < nChannels; ++c)
        pParams->AddRow({.id = kPidInChannelName, .channel = c, .kind = PARAM_KIND_TEXT});
    pParams->AddRow(
        {.id = kPidInputGain, .kind = PARAM_KIND_REAL, .min = -100, .max = 100, .setCat = PARAM_SET_NONE});
    pUnit->info.pVlParams = pParams.get();
    pUnit->info.pGuiParams = pParams.get();
    pUnit->info.nLinkState = ULS_READY;
    pUnit->pParams = std::move(pParams);
    return pUnit;
}

std::unique_ptr<FAKE_UNIT> MakeSerialUnit(float fDevType, uint32_t nPresetSize)
{
    auto pUnit = std::make_unique<FAKE_UNIT>();
    auto pParams = std::make_unique<CFakeVlParams>();
    pParams->AddRow({.id = kPidDeviceType,
                     .kind = PARAM_KIND_INT,
                     .max = 255,
                     .value = fDevType,
                     .setCat = PARAM_SET_NONE});
    pParams->AddRow({.id = kPidMicGain, .kind = PARAM_KIND_REAL, .min = -60, .max = 12});
    for (uint32_t i = 0; i < nPresetSize; ++i)
        pParams->m_vPreset.push_back(static_cast<uint8_t>(i * 7 + 1));
    pUnit->info.pVlParams = pParams.get();
    pUnit->info.pGuiParams = pParams.get();
    pUnit->info.nLinkState = ULS_READY;
    pUnit->pParams = std::move(pParams);
    return pUnit;
}

SSerialInfo* CFakeSetupHost::AddPort(const std::wstring& sPath, const std::wstring& sTty)
{
    auto pPort = std::make_unique<SSerialInfo>();
    pPort->path = sPath;
    pPort->name = sPath;
    pPort->description = sTty;
    pPort->ttyName = sTty;
    pPort->available = true;
    m_vPorts.push_back(std::move(pPort));
    return m_vPorts.back().get();
}

SDevInfo* CFakeSetupHost::AddDevice(const std::wstring& sSerial, const std::wstring& sAddress)
{
    auto pDevice = std::make_unique<SDevInfo>();
    pDevice->serial = sSerial;
    pDevice->address = sAddress;
    pDevice->devType = L"KALO";
    SDevInfo* p = pDevice.get();
    m_mDevices[sSerial] = std::move(pDevice);
    return p;
}
