#pragma once
// The seven layout parameters: whether each section is expanded (0.5 or more) or collapsed.
// They live outside the sections so the application can store and restore them and every
// party sees one value. Shaped like a unit's parameter table: same definition record, same
// result codes, a 16-place listener registry with the caller's echo suppressed. The editor
// derives from this class and supplies CheckCaps. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "shared/CallbackRegistry.h"
#include "shared/SectionOrder.h"
#include "shared/VlGuiHost.h"

class CLOParams : public ILOParams {
public:
    CLOParams();
    virtual ~CLOParams();
    CLOParams(const CLOParams&) = delete;
    CLOParams& operator=(const CLOParams&) = delete;

    uint32_t GetNumberParams() override;
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override;
    // Results 0, 2, 3 and 4 of CheckCaps store the value and are answered; 1 and above 4
    // are answered without storing. An on/off value is stored rounded (0.7 -> 1.0), but the
    // listeners hear the value as passed in.
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                          bool reserved) override;
    uint32_t SetLOParCallback(ILOParCallback* callback) override;
    bool ReleaseLOParCallback(uint32_t handle) override;

private:
    struct LO_VALUE {
        float fValue = 1.0f;
        std::wstring sText;
    };

    std::array<PARAM_DEF, LO_PARAM_COUNT> m_aDefs{};
    std::array<LO_VALUE, LO_PARAM_COUNT> m_aValues{};
    CCallbackRegistry<ILOParCallback> m_Callbacks;
};
