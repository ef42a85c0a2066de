#pragma once
// The older converter family's adapter: the external parameter table built from the shared
// prototype order and the family's cross reference, the conversions between external values
// and the internal parameters of CTarvoInterpret, the checks against the unit's state, limits
// that move with the sample rate, stereo coupling of channel pairs and the derived texts.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "unit/tarvo/TarvoInterpret.h"
#include "unit/tarvo/UnitAdapt.h"

class CTarvoAdapt : public CUnitAdapt {
public:
    CTarvoAdapt();
    ~CTarvoAdapt() override;

    bool ClearParamInfo();

    bool InitParamInfo() override;
    PARAM_RESULT DefaultString(uint32_t id, std::wstring* pText) override;
    PARAM_RESULT IntToExt(uint32_t nExt, uint32_t nInt, float intValue, float* pExtValue,
                          std::wstring* pText) override;
    PARAM_RESULT ExtToInt(uint32_t nExt, float value, float* pIntValues, bool* pSkip) override;
    PARAM_RESULT CheckDynCaps(uint32_t nExt, float value) override;
    PARAM_RESULT CheckExtCaps(uint32_t nExt, float value) override;
    void GenCapsCb(uint32_t nExt, float previous) override;
    void UpdParamLim(uint32_t nExt) override;
    PARAM_RESULT GetModParam(uint32_t nExt, float* pValue, std::wstring* pText) override;
    PARAM_RESULT SetSlaveParam(uint32_t nExt, float value, std::wstring* pText, bool bForce,
                               uint32_t blockId) override;

    CTarvoInterpret& Interpreter() { return m_Interp; }

private:
    uint32_t Family() const { return m_Interp.Identity().family; }
    // The external entry of (id, channel), or false.
    bool Entry(uint32_t id, uint32_t channel, uint32_t* pIndex);
    // The stored value of the external (id, channel); false when there is no such entry.
    bool Stored(uint32_t id, uint32_t channel, float* pValue);
    // The stored AD-DD Source of pair j (-1 when missing).
    int Source(uint32_t j);
    uint32_t IntId(uint32_t nInt);
    PARAM_RESULT SampleRateToExt(uint32_t nExt, uint32_t nInt, float v, float* pExt);
    PARAM_RESULT CheckSampleRate(float v);
    void ReportCaps(uint32_t id, uint32_t channel);
    void ReportRange(uint32_t nExt);

    CTarvoInterpret m_Interp;
    std::unique_ptr<std::wstring[]> m_pSyncTexts;  // choice texts of the combined sync entry
};
