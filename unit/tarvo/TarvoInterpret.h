#pragma once
// The unit model of the older converter family (TARVO, TARVO-r, BRISA, KELP, Lotus2): the 47
// internal parameter kinds, how their bytes encode values, and which parameters and choices a
// unit offers by its modules, configuration, family and processor firmware.
// Main thread only.
#include <cstdint>
#include <string>

#include "unit/tarvo/UnitInterpreter.h"

class CTarvoInterpret : public CUnitInterpreter {
public:
    // Internal parameter ids (rows of TarvoTables::ParamMap).
    enum : uint32_t {
        kAdddSource = 0,
        kAdInput = 1,
        kMicGain = 2,
        kDelay = 3,
        kPhantom = 4,
        kPhase = 5,
        kLowCut = 6,
        kAdMute = 7,
        kSampleRate = 8,
        kSampleRateMode = 9,
        kAudioMode = 10,
        kSyncInput = 11,
        kDigInSync = 12,
        kVideoSync = 13,
        kClockOutput = 14,
        kSrAdapt = 15,
        kDither = 16,
        kLineLevel = 17,
        kDaSource = 18,
        kDaMute = 19,
        kTdifMode = 20,
        kMadiFrameRate = 21,
        kMadiFrameUsage = 22,
        kMadiFirstOut = 23,
        kMadiEnableIns = 24,
        kMadiFirstIn = 25,
        kMadiRxMode = 26,
        kProToolsHd = 27,
        kFamilyId = 28,
        kModelNumber = 29,
        kSeriesNumber = 30,
        kRunNumber = 31,
        kUnitId = 32,
        kUnitName = 33,
        kAdddSignal = 34,
        kAdddOverload = 35,
        kDdCarrier = 36,
        kDaSignal = 37,
        kDaCarrier = 38,
        kDaUnlock = 39,
        kExternalSync = 40,
        kActSampleRate = 41,
        kMadiChCount = 42,
        kAdConfig = 43,
        kDaConfig = 44,
        kSrSupport = 45,
        kPropertyEvent = 46,
    };
    static constexpr uint32_t kNameLength = 12;

    CTarvoInterpret();

    bool InitNumParams() override;
    bool InitParams() override;
    bool SetProperties(UNIT_IDENTITY* pIdentity, PROP_STRUCT* pList, uint32_t nCount) override;
    bool UpdateCaps() override;
    bool DataToFloat(uint32_t nIndex, const uint8_t* pBytes, float* pValue) override;
    PARAM_RESULT GenerateData(uint32_t nIndex, float value, std::wstring* pText, bool bSend) override;

    // The processor firmware in hundredths (2.20 is 220); false without a processor record.
    bool Firmware(uint32_t* pHundredths) const;
    // The last configuration entry with this code, or null.
    const CONF_ENTRY* Config(uint8_t code) const;
    // The last property record with this module ID, or null.
    const PROP_STRUCT* Module(uint8_t moduleId) const;
    // The current value of instance nInstance of an internal id, read from the preset image.
    bool Current(uint32_t id, uint32_t nInstance, float* pValue);

private:
    uint8_t m_aMessage[16] = {};
};
