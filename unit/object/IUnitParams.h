#pragma once
// The adapter side of a unit's parameter facade: the facade (CVlParams) reaches a family
// adapter's table through IUnitParams, and the adapter reports changes back through
// IUnitParCallback. Main thread only.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"

class IUnitParams {
public:
    virtual uint32_t GetNumberParams() = 0;
    virtual PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) = 0;
    virtual PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) = 0;
    virtual PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) = 0;
    virtual PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) = 0;
    // dependent: apply the rules for linked parameters first (the facade always asks for it).
    virtual PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, bool force, bool dependent,
                                  uint32_t blockId, bool noSend, bool forceNumeric) = 0;
    virtual PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) = 0;
    // true when the entry's block id changed.
    virtual bool BlockParam(uint32_t index, uint32_t blockId) = 0;
    virtual uint32_t GetParamBlock(uint32_t index) = 0;
    virtual bool GetUnitProperties(uint32_t* count, PROP_STRUCT** props) = 0;
    virtual bool GetConfigInfo(CONF_INFO** info, uint32_t* count) = 0;
    virtual bool SetConfigInfo(CONF_INFO* info, uint32_t count) = 0;
    virtual tVlResult GetPreset(uint32_t* size, uint8_t** data) = 0;
    virtual tVlResult SetPreset(uint32_t size, uint8_t* data) = 0;
    virtual ~IUnitParams() = default;
};

// What an adapter calls on its facade.
class IUnitParCallback {
public:
    // Reasons as IVlParCallback (PCR_...); text is null except for text parameters.
    virtual tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) = 0;
    virtual tVlResult FlashResponse(uint32_t response, uint32_t action) = 0;

protected:
    ~IUnitParCallback() = default;  // the facade is never deleted through this interface
};

// Block ids handed out by the facade run 1..255 and start again at 1: 0 means "no block", and
// 256 is the routing presets' reservation of a cross point.
inline uint32_t VlNextBlockId(uint32_t& counter)
{
    counter = counter % 255u + 1u;
    return counter;
}
