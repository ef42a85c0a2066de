#pragma once
// A member of a strip-group header (CSimpleHeader) that follows the unit's parameter changes,
// the DA strip: the header passes every change on to it without knowing the section the member
// belongs to. Main thread only.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"

class CUnitMan;

class IVlHeaderMember {
public:
    // 11 without the unit's parameters; 0 otherwise.
    virtual PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                      float value, std::wstring* text) = 0;

protected:
    ~IVlHeaderMember() = default;
};
